"""The FIDs the module reads equal nmrglue's reading of the same files, value for value, under
each format's convention for the sense of the imaginary part."""
import numpy as np
import pytest

import sorvel
from conftest import nmrglue, real


def rows(a):
    """nmrglue's data as FIDs x points."""
    a = np.asarray(a)
    return a.reshape(1, -1) if a.ndim == 1 else a.reshape(-1, a.shape[-1])


def read_bruker(ng, path):
    return rows(ng.bruker.read(path)[1])


def read_varian(ng, path):
    return rows(ng.varian.read(path)[1])


def read_jeol(ng, path):
    return rows(ng.jeol.read(path)[1])


def read_tecmag(ng, path):
    data = np.asarray(ng.tecmag.read(path)[1])  # points x FIDs x 1 x 1
    return data.reshape(data.shape[0], -1).T


def read_jcamp(ng, path):
    re, im = ng.jcampdx.read(path)[1]
    return rows(np.asarray(re) + 1j * np.asarray(im))


def read_spinsolve(ng, path):
    return rows(ng.spinsolve.read(path)[1])


# The program turns each format's FID so that its spectra run the same way: Varian, Tecmag and
# Spinsolve store the imaginary part with the other sign, JEOL Delta a quarter turn off.
SAME, CONJUGATE, QUARTER_TURN = (lambda z: z), np.conj, (lambda z: 1j * z)
CASES = [
    ("bruker/aspirin_1h_300_xwinnmr/1", read_bruker, SAME),
    ("bruker/coffee_1h_400_topspin21", read_bruker, SAME),
    ("bruker/cadmium_113Cd_wsolids_dcoffset/100", read_bruker, SAME),
    ("bruker/cp_contact_series_13C_xwinnmr/80", read_bruker, SAME),
    ("bruker/inversion_recovery_1h_pseudo2d/1", read_bruker, SAME),
    ("bruker/t1_15N_fir_lowfield_dnp/28", read_bruker, SAME),
    ("bruker/cosy_hsqc_400/3", read_bruker, SAME),
    ("varian/1H.fid", read_varian, CONJUGATE),
    ("varian/13C.fid", read_varian, CONJUGATE),
    ("varian/PROTON_01.fid", read_varian, CONJUGATE),
    ("varian/satrec2D.fid", read_varian, CONJUGATE),
    ("varian/gDQCOSY.fid", read_varian, CONJUGATE),
    ("jeol/chcl3_600_dnplab/50percCHCL3.jdf", read_jeol, QUARTER_TURN),
    ("jeol/rutin_400/Rutin_3080ug200uL_DMSOd6_qHNMR_400MHz_Jeol.jdf", read_jeol, QUARTER_TURN),
    ("tecmag/dnplab_1d_and_t1/1D.tnt", read_tecmag, CONJUGATE),
    ("tecmag/dnplab_1d_and_t1/T1.tnt", read_tecmag, CONJUGATE),
    ("jcampdx/aspirin_1h_bruker/1h.fid.dx", read_jcamp, SAME),
    ("jcampdx/naphtoicAcid_1h_bruker/1h.fid.dx", read_jcamp, SAME),
    ("spinsolve/nmrpy_reaction_60mhz/00000", read_spinsolve, CONJUGATE),
]


@pytest.mark.parametrize("rel,reader,turn", CASES, ids=[c[0] for c in CASES])
def test_fids_equal_nmrglues(rel, reader, turn):
    ng = nmrglue()
    path = real(rel)
    ours = sorvel.read(path).fid
    theirs = turn(reader(ng, path))
    assert ours.shape[0] == theirs.shape[0]
    # nmrglue keeps the padding of a block that the acquisition did not fill; the program reads
    # the points acquired.
    assert theirs.shape[1] >= ours.shape[1]
    np.testing.assert_array_equal(ours, theirs[:, : ours.shape[1]])
