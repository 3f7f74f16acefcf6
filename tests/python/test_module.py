"""The module against the command-line tool: the same data set and options give the same
spectrum, the same parameters and the same messages."""
import json
import subprocess
import sys
from pathlib import Path

import numpy as np
import pytest

import sorvel
from conftest import MALFORMED, SHARED_DATA, SOURCE, cli_info, real, run_cli

# Every real data set, named as a user would open it.
DATA_SETS = [
    "bruker/aspirin_1h_300_xwinnmr/1",
    "bruker/cadmium_113Cd_wsolids_dcoffset/100",
    "bruker/coffee_1h_400_topspin21",
    "bruker/h3po4_1h_wsolids_nodigfilter/4",
    "bruker/cp_contact_series_13C_xwinnmr/80",
    "bruker/inversion_recovery_1h_pseudo2d/1",
    "bruker/relax_29Si_satrec_dnp/100",
    "bruker/t1_15N_fir_lowfield_dnp/28",
    "bruker/cosy_hsqc_400/2",
    "bruker/cosy_hsqc_400/3",
    "bruker/cyclosporin_cosy_processed/1",
    "varian/1H.fid",
    "varian/13C.fid",
    "varian/proton.fid",
    "varian/2-Ketobutyric_acid_noesy.fid",
    "varian/PROTON_01.fid",
    "varian/satrec2D.fid",
    "varian/gDQCOSY.fid",
    "jeol/rutin_400/Rutin_3080ug200uL_DMSOd6_qHNMR_400MHz_Jeol.jdf",
    "jeol/rutin_400/Rutin_3080ug200uL_DMSOd6_13CNMR_400MHz_Jeol.jdf",
    "jeol/fluorine_phosphorus_500/fluorine.jdf",
    "jeol/fluorine_phosphorus_500/phosphorus.jdf",
    "jeol/chcl3_600_dnplab/50percCHCL3.jdf",
    "jeol/pm032220_fid_and_processed/PM032220_3000U200U_Bin_180218_qH-1-1.jdf",
    "jeol/pm032220_fid_and_processed/PM032220_3000U200U_Bin_180218_qH-1-4.jdf",
    "tecmag/dnplab_1d_and_t1/1D.tnt",
    "tecmag/dnplab_1d_and_t1/T1.tnt",
    "tecmag/pynmr_13C_cp_nutation/11-13C-FID-dnp-DO-CP-InverseNutPh3-10msSpinLock.tnt",
    "jcampdx/aspirin_1h_bruker/1h.fid.dx",
    "jcampdx/naphtoicAcid_1h_bruker/1h.fid.dx",
    "jcampdx/nanalysis_60mhz/1h.jdx",
    "jcampdx/oxford_60mhz/1h.jdx",
    "jcampdx/19f_baseline_bruker/19F_baseline_FID.dx",
    "jcampdx/nanalysis_60mhz/pseudoT1.jdx",
    "spinsolve/nmrpy_reaction_60mhz/00000",
    "spinsolve/nmrpy_reaction_60mhz",
]

# Options of process() and the same on the tool's command line.
CONDITIONS = {
    "defaults": ({}, []),
    "lb-phase": ({"lb": 1.5, "phase": (30, -12.5)}, ["--lb", "1.5", "--phase", "30,-12.5"]),
    "gauss-cut-ref": ({"gb": 2, "cut": 3, "dc": 64, "ref": (100, 4.5)},
                      ["--gb", "2", "--cut", "3", "--dc", "64", "--ref", "100=4.5"]),
    "qsine-magnitude": ({"window": "qsine,0.25", "dc": "off", "magnitude": True, "cut_end": 1024},
                        ["--window", "qsine,0.25", "--dc", "off", "--magnitude", "--cut-end", "1024"]),
    "auto-phase": ({"phase": "auto", "zf": 65536}, ["--phase", "auto", "--zf", "65536"]),
}


def tool_spectrum(path, args, out):
    """The tool's spectrum as it writes it with --format xy: ppm and intensity columns, or its
    message when it refuses."""
    code, _, err = run_cli("process", path, *args, "--unit", "ppm", "--format", "xy", "-o", out)
    if code != 0:
        return None, err.strip().removeprefix("sorvel-cli: ")
    xy = np.loadtxt(out)
    return xy.reshape(-1, 2), None


def as_written(values):
    """The values as the tool writes them: correctly rounded to 15 significant digits."""
    return np.array([float("%.14e" % v) for v in values])


def assert_same_spectrum(spec_real, ppm, xy):
    # The intensities are the tool's to every digit the file holds; the axis is the program's
    # point-to-shift conversion, which the file writes as a start and a step.
    np.testing.assert_array_equal(as_written(spec_real), xy[:, 1])
    np.testing.assert_allclose(ppm, xy[:, 0], rtol=0, atol=1e-9 * max(1.0, np.abs(xy[:, 0]).max()))


@pytest.fixture(scope="module")
def opened():
    """Each data set read once for every test of this file."""
    cache = {}

    def get(rel):
        if rel not in cache:
            cache[rel] = sorvel.read(real(rel))
        return cache[rel]
    return get


@pytest.mark.parametrize("rel", DATA_SETS)
def test_read_states_what_the_tool_reports(rel, opened):
    ds = opened(rel)
    info = cli_info(real(rel))
    p = ds.params
    assert (p["format"], p["points"], p["fids"]) == (info["format"], info["points"], info["todat"])
    assert (p["width"], p["frequency"], p["dwell_us"]) == (info["fr"], info["obsrf"], info["dwell_us"])
    assert (p["reference_ppm"], p["reference_position"]) == (info["ppm0"], info["rmp"])
    assert ds.fid.dtype == np.complex128 and ds.fid.shape == (info["todat"], info["points"])
    if "f1_mode" in info:
        assert (p["acquisition_mode"], p["f1_increments"]) == (info["f1_mode"], info["f1_increments"])
    # A trace that is all zeros would hide a reader that copied nothing.
    assert np.abs(ds.fid[0]).max() > 0


@pytest.mark.parametrize("cond", CONDITIONS)
@pytest.mark.parametrize("rel", DATA_SETS)
def test_spectrum_equals_the_tools(rel, cond, opened, tmp_path):
    kwargs, args = CONDITIONS[cond]
    xy, message = tool_spectrum(real(rel), args, tmp_path / "s.xy")
    ds = opened(rel)
    if message is not None:
        with pytest.raises(sorvel.Error) as e:
            sorvel.process(ds, **kwargs)
        assert str(e.value) == message
        return
    s = sorvel.process(ds, **kwargs)
    assert s.real.shape == s.imag.shape == s.ppm.shape == s.hz.shape == (len(xy),)
    assert_same_spectrum(s.real, s.ppm, xy)


ARRAYS = ["bruker/inversion_recovery_1h_pseudo2d/1", "bruker/t1_15N_fir_lowfield_dnp/28",
          "varian/satrec2D.fid", "tecmag/dnplab_1d_and_t1/T1.tnt", "jcampdx/nanalysis_60mhz/pseudoT1.jdx",
          "spinsolve/nmrpy_reaction_60mhz"]


@pytest.mark.parametrize("cond", ["lb-phase", "auto-phase"])
@pytest.mark.parametrize("rel", ARRAYS)
def test_every_member_equals_the_tools(rel, cond, opened, tmp_path):
    kwargs, args = CONDITIONS[cond]
    ds = opened(rel)
    code, _, err = run_cli("process", real(rel), *args, "--all", "--unit", "ppm", "--format", "xy",
                           "-o", tmp_path / "s.xy")
    if code != 0:
        with pytest.raises(sorvel.Error) as e:
            sorvel.process(ds, index="all", **kwargs)
        assert str(e.value) == err.strip().removeprefix("sorvel-cli: ")
        return
    s = sorvel.process(ds, index="all", **kwargs)
    n = ds.params["fids"]
    assert s.real.shape == (n, len(s.ppm)) and s.index == "all"
    members = sorted(tmp_path.glob("s_*.xy"))  # s_01.xy ... in FID order
    assert len(members) == n
    for k, f in enumerate(members):
        assert_same_spectrum(s.real[k], s.ppm, np.loadtxt(f))
    # A member on its own is the tool's --fid (here: the last).
    code, _, err = run_cli("process", real(rel), *args, "--fid", n, "--unit", "ppm", "--format", "xy",
                           "-o", tmp_path / "last.xy")
    assert code == 0, err
    assert_same_spectrum(sorvel.process(ds, index=n, **kwargs).real, s.ppm, np.loadtxt(tmp_path / "last.xy"))


def test_imaginary_part_is_the_phased_one(opened, tmp_path):
    # The tool's realimag layout writes the complex spectrum turned by the phase.
    rel = "varian/1H.fid"
    code, _, err = run_cli("process", real(rel), "--phase", "40,7", "--format", "realimag", "-o", tmp_path / "c.txt")
    assert code == 0, err
    ri = np.loadtxt(tmp_path / "c.txt", skiprows=8)
    s = sorvel.process(opened(rel), phase=(40, 7))
    np.testing.assert_array_equal(as_written(s.imag), ri[:, 1])
    assert s.phase == (40, 7)


def test_series_abscissa_and_processing_lines(opened):
    ds = opened("bruker/t1_15N_fir_lowfield_dnp/28")
    assert ds.abscissa is not None and len(ds.abscissa) == ds.params["fids"]
    assert ds.abscissa_name == "vdlist" and ds.abscissa_unit == "s"
    assert np.all(np.diff(ds.abscissa) != 0)
    # A single FID stores no series variable.
    assert opened("varian/1H.fid").abscissa is None


def test_stored_processing_lines_are_reported_and_used(tmp_path):
    # The example with a phase and a reference stored in its header, as the window saves them.
    head, data = (SOURCE / "examples" / "example.smd").read_bytes().split(b"#", 1)
    f = tmp_path / "lines.smd"
    f.write_bytes(head + b"p0 = 30.000\r\np1 = -5.000\r\nrmp= 2.50000000000000E-0001\r\n"
                  b"rmv= 1.00000000000000E+0000p\r\n#" + data)
    ds = sorvel.read(str(f))
    lines = ds.processing
    assert (lines["phase0"], lines["phase1"], lines["reference_position"], lines["reference_ppm"]) == (30, -5, 0.25, 1)
    s = sorvel.process(ds)
    assert s.phase == (30, -5) and s.ppm[1024] == pytest.approx(1.0, abs=1e-12)
    xy, _ = tool_spectrum(str(f), [], tmp_path / "s.xy")
    assert_same_spectrum(s.real, s.ppm, xy)


def test_path_in_place_of_a_data_set(tmp_path):
    path = real("varian/1H.fid")
    a = sorvel.process(path, lb=1)
    b = sorvel.process(sorvel.read(Path(path)), lb=1)
    np.testing.assert_array_equal(a.real, b.real)
    with pytest.raises(sorvel.Error, match="expected a path"):
        sorvel.read(42)


BAD_OPTIONS = [
    ({"lb": -1}, "lb: the broadening is a width in Hz, not below 0"),
    ({"lb": 1, "gb": 1}, "lb and gb exclude each other"),
    ({"zf": 3000}, "--zf/--cut-end: the transform needs a power of two, got 3000"),
    ({"window": "bogus"}, "--window: neither a window kind (exp, gauss, sine[,OFFSET], qsine[,OFFSET]) nor a file: 'bogus'"),
    ({"window": "sine,1.5"}, "--window: the sine-bell offset lies from 0 up to 1 (in units of pi), got 'sine,1.5'"),
    ({"dc": "some"}, "--dc: expected auto, off or a point count, got 'some'"),
    ({"phase": "ten"}, "--phase: not a number: 'ten'"),
    ({"ref": "x=1"}, "--ref: expected POINT=PPM, got 'x=1'"),
    ({"index": 2}, "index 2: the data set holds 1 FID(s)"),
    ({"index": 0}, "index: FIDs are numbered from 1, got 0"),
    ({"index": "every"}, 'index: expected an FID number (from 1) or "all"'),
    ({"ref": (10**7, 1.0)}, "--ref point 10000000 lies outside the spectrum of 16384 points"),
]


@pytest.mark.parametrize("kwargs,message", BAD_OPTIONS)
def test_refused_options_raise_with_the_reason(kwargs, message, opened):
    with pytest.raises(sorvel.Error) as e:
        sorvel.process(opened("varian/1H.fid"), **kwargs)
    assert str(e.value) == message


def test_unreadable_data_raise_the_tools_message(tmp_path):
    missing = tmp_path / "none.fid"
    with pytest.raises(sorvel.Error, match="does not exist"):
        sorvel.read(str(missing))
    assert issubclass(sorvel.Error, Exception)
    # A format the program refuses, and damaged files: the tool's message, word for word.
    refused = [SHARED_DATA / "jcampdx/t1_pseudo2d_bruker/1H_T1_2D.dx"]
    damaged = sorted(p for p in MALFORMED.glob("*") if p.is_file() and p.suffix in (".smd", ".vnp", ".opp"))
    if not damaged:
        pytest.skip(f"no damaged files in {MALFORMED}")
    for f in [p for p in refused if p.exists()] + damaged:
        code, _, err = run_cli("process", f, "-o", tmp_path / "x.xy", "--format", "xy")
        if code == 0:
            continue
        with pytest.raises(sorvel.Error) as e:
            sorvel.process(str(f))
        assert str(e.value) == err.strip().removeprefix("sorvel-cli: "), f


SERIES = [  # data set, series(), the same for the tool
    ("bruker/inversion_recovery_1h_pseudo2d/1", {"at": 1.0, "unit": "ppm", "fit": "ir"}, ["--at", "1", "--unit", "ppm", "--fit", "ir"]),
    ("bruker/t1_15N_fir_lowfield_dnp/28", {"area": (2000, 6000), "unit": "point", "zf": 8192},
     ["--area", "2000:6000", "--unit", "point", "--zf", "8192"]),
    ("varian/satrec2D.fid", {"at": 900, "unit": "point", "abscissa": (0.5, 0.25), "fit": "sr", "lb": 20, "zf": 2048},
     ["--at", "900", "--unit", "point", "--abscissa", "0.5,0.25", "--fit", "sr", "--lb", "20", "--zf", "2048"]),
    # Without a size the transform refuses a length that is not a power of two.
    ("varian/satrec2D.fid", {"at": 900, "unit": "point"}, ["--at", "900", "--unit", "point"]),
]


@pytest.mark.parametrize("rel,kwargs,args", SERIES)
def test_series_equals_the_tools(rel, kwargs, args, opened):
    code, out, err = run_cli("series", real(rel), *args, "--json")
    if not out:
        with pytest.raises(sorvel.Error) as e:
            sorvel.series(opened(rel), **kwargs)
        assert str(e.value) == err.strip().removeprefix("sorvel-cli: ")
        return
    want = json.loads(out)
    got = sorvel.series(opened(rel), **kwargs)
    np.testing.assert_array_equal(got["x"], want["x"])
    np.testing.assert_array_equal(got["y"], want["y"])
    assert got.get("fit") == want.get("fit")


def test_series_refuses_a_single_fid(opened):
    with pytest.raises(sorvel.Error, match="holds a single FID; a series needs an arrayed data set"):
        sorvel.series(opened("varian/1H.fid"), at=1.0)
    with pytest.raises(sorvel.Error, match="series: give --at POS or --area A:B"):
        sorvel.series(opened("varian/1H.fid"))


TWO_D = [
    ("bruker/cosy_hsqc_400/2", {"lb": 0}, []),
    ("varian/gDQCOSY.fid", {"zf": 1024, "f1_zf": 512, "f1_window": "sine", "window": "qsine", "f1_phase": (10, 0)},
     ["--zf", "1024", "--f1-zf", "512", "--f1-window", "sine", "--window", "qsine", "--f1-phase", "10,0"]),
]


@pytest.mark.parametrize("rel,kwargs,args", TWO_D)
def test_2d_spectrum_equals_the_tools(rel, kwargs, args, opened, tmp_path):
    out = tmp_path / "m.xyz"
    code, _, err = run_cli("process2d", real(rel), *args, "-o", out)
    assert code == 0, err
    xyz = np.array(out.read_text().split(), dtype=float).reshape(-1, 3)
    m = sorvel.process2d(opened(rel), **kwargs)
    rows, cols = m.matrix.shape
    assert len(xyz) == rows * cols and (len(m.f1_ppm), len(m.f2_ppm)) == (rows, cols)
    np.testing.assert_array_equal(as_written(m.matrix.ravel()), xyz[:, 2])
    np.testing.assert_allclose(np.tile(m.f2_ppm, rows), xyz[:, 0], rtol=0, atol=1e-9)
    np.testing.assert_allclose(np.repeat(m.f1_ppm, cols), xyz[:, 1], rtol=0, atol=1e-9)


def test_the_example_runs(tmp_path):
    example = SOURCE / "examples" / "spectrum.py"
    p = subprocess.run([sys.executable, str(example), "--csv", str(tmp_path / "s.csv")],
                       capture_output=True, text=True)
    assert p.returncode == 0, p.stderr
    assert "SMD: 1 FID(s) of 4096 points" in p.stdout
    assert np.loadtxt(tmp_path / "s.csv", delimiter=",").shape == (4096, 2)


def test_threads_process_at_once_as_one_after_another(opened):
    # Processing runs without Python's lock: runs side by side must not disturb each other.
    from concurrent.futures import ThreadPoolExecutor
    jobs = [("varian/1H.fid", {"lb": 1}), ("bruker/inversion_recovery_1h_pseudo2d/1", {"index": "all", "gb": 2}),
            ("tecmag/dnplab_1d_and_t1/T1.tnt", {"index": "all", "phase": "auto0"}), ("varian/13C.fid", {"lb": 3})]
    sets = [opened(rel) for rel, _ in jobs]
    alone = [sorvel.process(ds, **kw).real for ds, (_, kw) in zip(sets, jobs)]
    with ThreadPoolExecutor(4) as pool:
        together = list(pool.map(lambda a: sorvel.process(a[0], **a[1][1]).real, zip(sets, jobs)))
    for a, b in zip(alone, together):
        np.testing.assert_array_equal(a, b)
    with pytest.raises(ValueError):
        sets[0].fid[0, 0] = 0  # the FIDs as read stay as read


FITS = [  # aspirin's 7.0-7.1 ppm multiplet: fit(), the same for the tool
    ({"region": (7.1, 7.0), "zf": 32768, "lb": 1, "phase": "auto", "shape": "voigt"},
     ["--region", "7.1:7.0", "--zf", "32768", "--lb", "1", "--phase", "auto", "--shape", "voigt"]),
    ({"region": "7.0:7.1", "lines": 4, "shape": "lorentz", "shared_width": True, "local_baseline": 1, "zf": 32768,
      "lb": 0.3, "phase": "auto"},
     ["--region", "7.0:7.1", "--lines", "4", "--shape", "lorentz", "--shared-width", "--local-baseline", "1",
      "--zf", "32768", "--lb", "0.3", "--phase", "auto"]),
    ({"region": (7.1, 7.0), "lines": 2, "shape": "gauss", "local_baseline": -1, "zf": 16384},
     ["--region", "7.1:7.0", "--lines", "2", "--shape", "gauss", "--local-baseline", "-1", "--zf", "16384"]),
]


@pytest.mark.parametrize("kwargs,args", FITS)
def test_fit_equals_the_tools(kwargs, args, opened):
    rel = "bruker/aspirin_1h_300_xwinnmr/1"
    code, out, err = run_cli("fit", real(rel), *args, "--json")
    assert code == 0, err
    want = json.loads(out)
    got = sorvel.fit(opened(rel), **kwargs)
    notes = got.pop("notes")
    assert notes == [], notes
    got["region_ppm"] = list(got["region_ppm"])
    got["region_points"] = list(got["region_points"])
    assert got == want


def test_fit_refuses_what_the_tool_refuses(opened):
    aspirin = opened("bruker/aspirin_1h_300_xwinnmr/1")
    with pytest.raises(sorvel.Error, match="lines: expected 1 to 50 or auto"):
        sorvel.fit(aspirin, region=(7.1, 7.0), lines=0)
    with pytest.raises(sorvel.Error, match="region: expected A:B"):
        sorvel.fit(aspirin, region="7.1")
    with pytest.raises(sorvel.Error, match="shape: expected lorentz, gauss or voigt"):
        sorvel.fit(aspirin, region=(7.1, 7.0), shape="cauchy")
