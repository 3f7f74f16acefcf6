// The Python module "sorvel": the program's readers and its one processing chain with numpy
// arrays. Every spectrum is made by the functions sorvel-cli runs (the options resolved into the
// conditions the FT dialog records, the chain, the phase dialog, the shift dialog), so a script,
// the tool and the window agree to the last bit.
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <malloc.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <memory>

#include "PythonRuns.h"
#include "basics/TextFormat.h"

namespace py = pybind11;
using namespace sorvel;

namespace {

// Results handed to numpy without a copy.
template <class T>
py::array_t<T> ToArray(python::Zeros<T>&& v, std::vector<py::ssize_t> shape) {
  // The data pointer is read before Release, because Release swaps in a fresh, empty ZeroedMemory;
  // read afterwards, data() would point at that new object and not at the results.
  T* data = v.data();
  // From here the capsule's deleter is the only owner of the ZeroedMemory; the Zeros object is
  // left with size 0 and an empty allocation of its own.
  auto* memory = v.Release().release();
  // The capsule becomes the array's base object, so the memory is freed when numpy drops the last
  // array or view that refers to it.
  py::capsule owner(memory, [](void* p) { delete static_cast<dsp::ZeroedMemory*>(p); });
  // Given a base handle, pybind11 wraps the pointer without copying; the shape must not describe
  // more elements than Allocate gave.
  return py::array_t<T>(shape, data, owner);
}

// Owned storage handed to numpy without a copy.
template <class T>
py::array_t<T> ToArray(std::vector<T>&& v, std::vector<py::ssize_t> shape) {
  // The vector is moved onto the heap so its buffer outlives this call; moving a vector keeps the
  // same buffer, so heap->data() is the memory the results were written to.
  auto* heap = new std::vector<T>(std::move(v));
  py::capsule owner(heap, [](void* p) { delete static_cast<std::vector<T>*>(p); });
  return py::array_t<T>(shape, heap->data(), owner);
}

// Builds the params dict with Python-style key names; the f1_ keys and acquisition_mode appear
// only when the reader filled f1, so a script can test for "f1_width" to tell a 2D set.
py::dict ParamsDict(const python::DataSetInfo& i) {
  py::dict d;
  d["file"] = i.file;
  d["format"] = i.format;
  d["spectrum"] = i.spectrum;
  d["points"] = i.points;
  d["fids"] = i.fids;
  d["width"] = i.width;
  d["frequency"] = i.frequency;
  d["dwell_us"] = i.dwellUs;
  d["reference_ppm"] = i.referencePPM;
  d["reference_position"] = i.referencePosition;
  d["group_delay"] = i.groupDelay;
  d["filter_points"] = i.filterPoints;
  if (i.f1) {
    d["acquisition_mode"] = i.f1->mode;
    d["f1_increments"] = i.f1->increments;
    d["f1_width"] = i.f1->width;
    d["f1_frequency"] = i.f1->frequency;
    d["f1_dwell_us"] = i.f1->dwellUs;
  }
  return d;
}

// Copies the stored processing lines in order; a key that appears twice keeps the value of its
// last line, since each assignment overwrites the earlier one.
py::dict LinesDict(const std::vector<std::pair<std::string, double>>& lines) {
  py::dict d;
  for (const auto& [k, v] : lines) d[k.c_str()] = v;
  return d;
}

// The data set as Python sees it.
struct PyDataSet {
  // The reader's results, kept so every later call can run again from the same path and info.
  python::DataSet data;
  // Owns the FIDs read, shape (fids, points); Read marks it read-only because process() reads its
  // buffer in place.
  py::array_t<std::complex<double>> fid;
};

// Holds numpy arrays that own the vectors of a Matrix, so the Python object needs no copy of them.
struct PyMatrix {
  py::array matrix, f1ppm, f1hz, f2ppm, f2hz;
  std::string mode;
  std::vector<std::string> warnings;
};

// s keeps the scalars and notes of the run; Wrap moves its four buffers out into the arrays, so s
// itself no longer holds the data.
struct PySpectra {
  python::Spectra s;
  py::array real, imag, ppm, hz;
};

// process(..., phase=(p0, p1) | p0 | "auto" | "auto0" | "P0,P1")
std::string PhaseText(const py::object& phase) {
  // None gives an empty text, which the docstring of process() describes as keeping the phase
  // stored with the data set; a str is passed on unchanged for the tool to parse.
  if (phase.is_none()) return {};
  if (py::isinstance<py::str>(phase)) return phase.cast<std::string>();
  if (py::isinstance<py::tuple>(phase) || py::isinstance<py::list>(phase)) {
    // A tuple or list of one or two numbers becomes "P0" or "P0,P1", each number written by
    // FloatToStr, as the tool's phase option is typed.
    auto seq = phase.cast<std::vector<double>>();
    // Empty or longer sequences are refused here, so the tool never sees a three-value phase.
    if (seq.empty() || seq.size() > 2) throw python::Error("phase: expected (p0, p1), p0, \"auto\" or \"auto0\"");
    return FloatToStr(seq[0]) + (seq.size() == 2 ? "," + FloatToStr(seq[1]) : std::string());
  }
  // Any other object must convert to a float; it is taken as p0 alone.
  return FloatToStr(phase.cast<double>());
}

// Turns ref into the tool's "POINT=PPM" text: (812, 4.7) gives "812=" followed by FloatToStr(4.7),
// while (812.5, 4.7) is refused because the point must be whole.
std::string RefText(const py::object& ref) {
  if (ref.is_none()) return {};
  if (py::isinstance<py::str>(ref)) return ref.cast<std::string>();
  // A str returned above is not checked here; anything else must convert to a sequence of numbers.
  auto seq = ref.cast<std::vector<double>>();
  if (seq.size() != 2 || seq[0] != std::floor(seq[0]))
    throw python::Error("ref: expected (point, ppm) or \"POINT=PPM\"");
  return I(static_cast<long long>(seq[0])) + "=" + FloatToStr(seq[1]);
}

// Gathers the processing keywords that process, series, fit and process2d share into one Request,
// turning each Python value into the text the tool's options take.
python::Request MakeRequest(double lb, double gb, const std::string& window, int zf, int cut, int cutEnd,
                            const py::object& dc, const py::object& phase, std::optional<int> pivot, bool magnitude,
                            bool swapRI, bool filterCorrection, const py::object& ref) {
  python::Request r;
  r.lb = lb;
  r.gb = gb;
  r.window = window;
  r.zf = zf;
  r.cut = cut;
  r.cutEnd = cutEnd;
  // dc: None gives "off", a str passes as typed ("auto", "off"), and an integer gives its decimal
  // text, e.g. 64 becomes "64", the number of final points averaged.
  r.dc = dc.is_none() ? "off" : py::isinstance<py::str>(dc) ? dc.cast<std::string>() : I(dc.cast<long long>());
  r.phase = PhaseText(phase);
  r.pivot = pivot;
  r.magnitude = magnitude;
  r.swapRI = swapRI;
  r.filterCorrection = filterCorrection;
  r.ref = RefText(ref);
  return r;
}

// Packs a run's results for Python: a single spectrum becomes 1-D arrays of points, index="all"
// gives (rows, points); ppm and hz are always one axis of points.
PySpectra Wrap(python::Spectra&& s) {
  PySpectra p;
  const auto n = static_cast<py::ssize_t>(s.points);
  const auto rows = static_cast<py::ssize_t>(s.rows);
  std::vector<py::ssize_t> shape = s.single ? std::vector<py::ssize_t>{n} : std::vector<py::ssize_t>{rows, n};
  // real and imag are handed to numpy without a copy, so a large result costs no second buffer.
  p.real = ToArray(std::move(s.real), shape);
  p.imag = ToArray(std::move(s.imag), shape);
  p.ppm = ToArray(std::move(s.ppm), {n});
  p.hz = ToArray(std::move(s.hz), {n});
  // The buffers must be taken out before s is moved: moving it first would leave s.real and s.imag
  // with no ZeroedMemory, and data() would dereference a null pointer.
  p.s = std::move(s);
  return p;
}

// Reads the data set once into a shared object that later calls can reuse without opening the
// files again.
std::shared_ptr<PyDataSet> Read(const std::string& path) {
  auto ds = std::make_shared<PyDataSet>();
  python::Zeros<std::complex<double>> fid;
  {
    // The reader touches no Python object, so the lock is released while files are read and other
    // Python threads keep running; it is taken back at the closing brace, before any numpy object
    // is made.
    py::gil_scoped_release free;
    ds->data = python::ReadDataSet(path, fid);
  }
  // The shape comes from fids and points, matching the FIDs-by-points rows that ReadDataSet fills,
  // with shorter FIDs padded by zeros.
  ds->fid = ToArray(std::move(fid), {static_cast<py::ssize_t>(ds->data.info.fids),
                                     static_cast<py::ssize_t>(ds->data.info.points)});
  // The FIDs as read, which process() takes for the members of an array: not to be written to.
  ds->fid.attr("flags").attr("writeable") = false;
  // The shared_ptr holder lets process(), series(), fit() and process2d() keep this object alive
  // while they run with the lock released.
  return ds;
}

// A str or a path-like object (pathlib.Path).
std::string PathOf(const py::object& path) {
  // Takes a str or any object with __fspath__ (such as pathlib.Path) and turns it into text
  // through os.fspath; anything else is refused with the object's repr in the message.
  if (!py::isinstance<py::str>(path) && !py::hasattr(path, "__fspath__"))
    throw python::Error("expected a path, got " + py::repr(path).cast<std::string>());
  return py::str(py::module_::import("os").attr("fspath")(path)).cast<std::string>();
}

// A DataSet passed in is shared as it is, with no second read; anything else is taken for a path
// and read afresh on every call.
std::shared_ptr<PyDataSet> DataSetOf(const py::object& source) {
  if (py::isinstance<PyDataSet>(source)) return source.cast<std::shared_ptr<PyDataSet>>();
  return Read(PathOf(source));
}

// index: an FID number (1-based) or "all".
int IndexOf(const py::object& index) {
  // Of all strings only "all" is accepted, and it gives 0, the value Process takes to mean every
  // FID.
  if (py::isinstance<py::str>(index)) {
    if (index.cast<std::string>() == "all") return 0;
    throw python::Error("index: expected an FID number (from 1) or \"all\"");
  }
  const long long k = index.cast<long long>();
  if (k < 1) throw python::Error("index: FIDs are numbered from 1, got " + I(k));
  // Numbers below 1 are refused; larger ones are capped at 2^30 so the cast to int cannot
  // overflow, e.g. 5000000000 is passed on as 1073741824.
  return static_cast<int>(std::min<long long>(k, 1 << 30));
}

}  // namespace

// Defines the module: the allocator settings, the error type, the three result classes and the
// functions read, process, series, fit and process2d.
PYBIND11_MODULE(sorvel, m) {
  m.doc() = "Sorvel's readers and processing chain for Python: FIDs in, spectra out, as numpy arrays.\n\n"
            "A spectrum made here is the one sorvel-cli and the window make with the same options, to the last bit.";
  // SORVEL_VERSION is a macro the build supplies.
  m.attr("__version__") = SORVEL_VERSION;
  // Every call runs the tool afresh: a program of some megabytes of buffers is built, used and
  // freed. Kept by the allocator instead of being handed back to the system, the next call finds
  // that memory paged in already; a data set opened again then costs a few milliseconds less.
  mallopt(M_MMAP_THRESHOLD, 32 << 20);
  // Blocks under 32 MB come from the heap instead of their own mappings, and up to 64 MB free at
  // the top of the heap is kept instead of being given back; with a fixed M_MMAP_THRESHOLD, glibc
  // no longer adjusts that threshold by itself.
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
  // Each python::Error thrown through a binding reaches Python as sorvel.Error, a subclass of
  // Exception, carrying the what() text.
  py::register_exception<python::Error>(m, "Error", PyExc_Exception).attr("__doc__") =
      "A data set that cannot be read or processed; the message is the program's.";

  // Bound with a shared_ptr holder so DataSetOf can cast a Python DataSet back to the same shared
  // object.
  py::class_<PyDataSet, std::shared_ptr<PyDataSet>>(m, "DataSet",
                                                    "A data set as the spectrometer wrote it, read by sorvel.read().")
      .def_property_readonly("path", [](const PyDataSet& d) { return d.data.path; }, "The file or folder read.")
      .def_readonly("fid", &PyDataSet::fid,
                    "The FIDs as read: complex128, shape (FIDs, points); row k-1 is FID k. Read-only (copy it to change it).")
      .def_property_readonly("params", [](const PyDataSet& d) { return ParamsDict(d.data.info); },
                             "What the reader found: format, points, fids, width (Hz), frequency (MHz), dwell_us, "
                             "reference_ppm and reference_position (fraction of the width from the left), "
                             "group_delay and filter_points of a digital filter; acquisition_mode, f1_increments, "
                             "f1_width, f1_frequency, f1_dwell_us for a 2D set.")
      .def_property_readonly(
          "abscissa",
          [](const PyDataSet& d) -> py::object {
            // A data set that stores no series variable gives None rather than an empty array.
            if (d.data.abscissa.values.empty()) return py::none();
            // Made without a base object, so pybind11 copies the values: every access returns a
            // fresh array the script may change.
            return py::array_t<double>(static_cast<py::ssize_t>(d.data.abscissa.values.size()),
                                       d.data.abscissa.values.data());
          },
          "The series' variable as the data set stores it (delays in seconds, counts), one value per FID; "
          "None when it stores none.")
      .def_property_readonly("abscissa_name", [](const PyDataSet& d) { return d.data.abscissa.name; },
                             "What the data set calls its series' variable (\"vdlist\", \"d7\", ...).")
      .def_property_readonly("abscissa_unit", [](const PyDataSet& d) { return d.data.abscissa.unit; },
                             "\"s\" for delays, empty for plain numbers.")
      .def_property_readonly("processing", [](const PyDataSet& d) { return LinesDict(d.data.processing); },
                             "The processing lines stored with the data set (phase0, phase1, pivot, "
                             "reference_position, reference_ppm and their f1_ forms): only those it states.")
      .def("__repr__", [](const PyDataSet& d) {
        // Shows the format, the path and the counts of FIDs and points, from the reader's info.
        return "<sorvel.DataSet " + d.data.info.format + " '" + d.data.path + "': " + I(d.data.info.fids) +
               " FID(s) of " + I(d.data.info.points) + " points>";
      });

  // Spectrum objects are only made by process(), which returns them by value; the arrays inside
  // already own their memory.
  py::class_<PySpectra>(m, "Spectrum",
                        "Spectra made by sorvel.process(): one row, or one row per FID with index=\"all\".")
      .def_readonly("real", &PySpectra::real, "The phased real part less the baseline level, as the tool writes it.")
      .def_readonly("imag", &PySpectra::imag, "The phased imaginary part.")
      .def_readonly("ppm", &PySpectra::ppm, "The shift of each point, ppm.")
      .def_readonly("hz", &PySpectra::hz, "The offset of each point, Hz.")
      .def_property_readonly("phase", [](const PySpectra& p) { return py::make_tuple(p.s.p0, p.s.p1); },
                             "(p0, p1) applied, degrees (p1 in the program's units).")
      .def_property_readonly("pivot", [](const PySpectra& p) { return p.s.pivot; }, "The phase centre point (1-based).")
      .def_property_readonly("baseline", [](const PySpectra& p) { return p.s.baseline; },
                             "The baseline level taken off the real part (of FID index, or of the first row).")
      .def_property_readonly("index", [](const PySpectra& p) -> py::object {
        // A single spectrum reports the FID it came from; a run over every FID reports "all".
        if (p.s.single) return py::int_(p.s.first);
        return py::str("all");
      }, "The FID processed, or \"all\".")
      .def_property_readonly("notes", [](const PySpectra& p) { return p.s.notes; },
                             "What the tool would print as notes (a zero fill it chose, say).")
      .def("__repr__", [](const PySpectra& p) {
        // rows x points as the run produced them, also for a single spectrum.
        return "<sorvel.Spectrum " + I(p.s.rows) + " x " + I(p.s.points) + " points>";
      });

  // series: the processing keywords become a Request, the series keywords become the text options
  // of sorvel-cli series, and the table comes back as a dict.
  m.def(
      "series",
      [](const py::object& source, const py::object& at, const py::object& area, const std::string& unit,
         const py::object& abscissa, const std::string& fit, double lb, double gb, const std::string& window, int zf,
         int cut, int cut_end, const py::object& dc, const py::object& phase, std::optional<int> pivot, bool magnitude,
         bool swap_ri, bool filter_correction, const py::object& ref) {
        // Holding ds in this local shared_ptr keeps the data set alive while Series runs without
        // the lock.
        auto ds = DataSetOf(source);
        const python::Request r =
            MakeRequest(lb, gb, window, zf, cut, cut_end, dc, phase, pivot, magnitude, swap_ri, filter_correction, ref);
        python::SeriesRequest q;
        q.unit = unit;
        q.fit = fit;
        // at is written as one number; its unit is given by unit.
        if (!at.is_none()) q.at = FloatToStr(at.cast<double>());
        if (!area.is_none()) {
          auto ab = area.cast<std::vector<double>>();
          if (ab.size() != 2) throw python::Error("area: expected (from, to)");
          // A pair such as (1.2, 1.4) becomes the tool's "from:to" text built with FloatToStr.
          q.area = FloatToStr(ab[0]) + ":" + FloatToStr(ab[1]);
        }
        // A str passes as typed ("auto" or a delay-list file name); a pair (start, step) becomes
        // "start,step".
        if (py::isinstance<py::str>(abscissa)) {
          q.abscissa = abscissa.cast<std::string>();
        } else {
          auto se = abscissa.cast<std::vector<double>>();
          if (se.size() != 2) throw python::Error("abscissa: expected 'auto', (start, step) or a delay-list file");
          q.abscissa = FloatToStr(se[0]) + "," + FloatToStr(se[1]);
        }
        python::SeriesTable t;
        {
          py::gil_scoped_release free;
          // Series only reads ds->data, so no Python object is touched while the lock is free.
          t = python::Series(ds->data, r, q);
        }
        py::dict d;
        // x and y are copied, since t is a local that ends when the call returns.
        d["x"] = py::array_t<double>(static_cast<py::ssize_t>(t.x.size()), t.x.data());
        d["y"] = py::array_t<double>(static_cast<py::ssize_t>(t.y.size()), t.y.data());
        d["x_name"] = t.xName;
        d["x_unit"] = t.xUnit;
        d["note"] = t.note;
        // The fit entry appears only when a model was asked for; it holds either the fitted values
        // or the reason the fit failed.
        if (!t.fitModel.empty()) {
          py::dict f;
          f["model"] = t.fitModel;
          if (t.fitted) {
            f["T"] = t.T;
            f["T_err"] = t.T_err;
            f["I0"] = t.I0;
            // B is the fourth fitted constant: it is named P for inversion recovery ("ir") and c
            // for "sr" and "t2".
            f[t.fitModel == "ir" ? "P" : "c"] = t.B;
            f["rms"] = t.rms;
          } else {
            f["error"] = t.fitError;
          }
          d["fit"] = f;
        }
        return d;
      },
      py::arg("data"), py::kw_only(), py::arg("at") = py::none(), py::arg("area") = py::none(),
      py::arg("unit") = "ppm", py::arg("abscissa") = "auto", py::arg("fit") = "", py::arg("lb") = 0.0,
      py::arg("gb") = 0.0, py::arg("window") = "", py::arg("zf") = 0, py::arg("cut") = 0, py::arg("cut_end") = 0,
      py::arg("dc") = "auto", py::arg("phase") = py::none(), py::arg("pivot") = py::none(),
      py::arg("magnitude") = false, py::arg("swap_ri") = false, py::arg("filter_correction") = true,
      py::arg("ref") = py::none(),
      "series(data, *, at=None, area=None, unit='ppm', abscissa='auto', fit='', **processing) -> dict\n\n"
      "One point or area of the spectrum followed through every FID of an arrayed data set, as sorvel-cli series\n"
      "--json reports it: {'x', 'y', 'x_name', 'x_unit', 'note', and 'fit' when one was asked for}.\n"
      "at: the position followed; area: (from, to) integrated instead; both in `unit`: 'ppm', 'hz' or 'point'.\n"
      "abscissa: 'auto' (the delays the data set stores, else the FID number), (start, step) or a delay-list file.\n"
      "fit: '' (none), 'ir' (inversion recovery), 'sr' (saturation recovery) or 't2' (decay); a fit that fails\n"
      "     leaves its reason in fit['error'].\n"
      "The processing options are those of process(); every FID gets FID 1's.");

  // fit: resolves the region and line count into the tool's text options, runs the fit without the
  // lock and copies the table field by field into a dict.
  m.def(
      "fit",
      [](const py::object& source, const py::object& region, const py::object& lines, const std::string& shape,
         bool shared_width, int local_baseline, int fid, double lb, double gb, const std::string& window, int zf,
         int cut, int cut_end, const py::object& dc, const py::object& phase, std::optional<int> pivot, bool magnitude,
         bool swap_ri, bool filter_correction, const py::object& ref) {
        auto ds = DataSetOf(source);
        const python::Request r =
            MakeRequest(lb, gb, window, zf, cut, cut_end, dc, phase, pivot, magnitude, swap_ri, filter_correction, ref);
        python::FitRequest q;
        // A str region is passed as the tool takes it (units allowed, e.g. "812pt:900pt"); a pair
        // is written as "from:to" in ppm.
        if (py::isinstance<py::str>(region)) {
          q.region = region.cast<std::string>();
        } else {
          auto ab = region.cast<std::vector<double>>();
          if (ab.size() != 2) throw python::Error("region: expected (from, to) in ppm or \"A:B\"");
          q.region = FloatToStr(ab[0]) + ":" + FloatToStr(ab[1]);
        }
        // lines: "auto" or another str passes as typed; a number becomes its decimal text, e.g. 3
        // becomes "3".
        q.lines = py::isinstance<py::str>(lines) ? lines.cast<std::string>() : I(lines.cast<long long>());
        q.shape = shape;
        q.sharedWidth = shared_width;
        q.localBaseline = local_baseline;
        q.fid = fid;
        python::FitTable t;
        {
          py::gil_scoped_release free;
          // Fit reads only ds->data; the shared_ptr in ds keeps it valid while the lock is free.
          t = python::Fit(ds->data, r, q);
        }
        py::dict d;
        d["file"] = t.file;
        d["shape"] = t.shape;
        // The region as resolved by the fit, in ppm and in points.
        d["region_ppm"] = py::make_tuple(t.regionPPM[0], t.regionPPM[1]);
        d["region_points"] = py::make_tuple(t.regionPoints[0], t.regionPoints[1]);
        d["residual_rms"] = t.residualRms;
        d["noise"] = t.noise;
        d["iterations"] = t.iterations;
        // The local baseline's terms and errors are grouped in a sub-dict of their own.
        py::dict b;
        b["offset"] = t.offset;
        b["offset_error"] = t.offsetError;
        b["slope"] = t.slope;
        b["slope_error"] = t.slopeError;
        d["baseline"] = b;
        py::list ls;
        // One dict per fitted line, in the order the table lists them.
        for (const python::FittedLine& l : t.lines) {
          py::dict x;
          x["position_ppm"] = l.positionPPM;
          x["position_error_ppm"] = l.positionErrorPPM;
          x["position_point"] = l.positionPoint;
          x["width_hz"] = l.widthHz;
          x["width_error_hz"] = l.widthErrorHz;
          x["height"] = l.height;
          x["height_error"] = l.heightError;
          x["mixing"] = l.mixing;
          x["mixing_error"] = l.mixingError;
          x["area"] = l.area;
          x["area_error"] = l.areaError;
          x["area_percent"] = l.areaPercent;
          ls.append(x);
        }
        d["lines"] = ls;
        d["notes"] = t.notes;
        return d;
      },
      py::arg("data"), py::kw_only(), py::arg("region"), py::arg("lines") = "auto", py::arg("shape") = "lorentz",
      py::arg("shared_width") = false, py::arg("local_baseline") = 0, py::arg("fid") = 1, py::arg("lb") = 0.0,
      py::arg("gb") = 0.0, py::arg("window") = "", py::arg("zf") = 0, py::arg("cut") = 0, py::arg("cut_end") = 0,
      py::arg("dc") = "auto", py::arg("phase") = py::none(), py::arg("pivot") = py::none(),
      py::arg("magnitude") = false, py::arg("swap_ri") = false, py::arg("filter_correction") = true,
      py::arg("ref") = py::none(),
      "fit(data, *, region, lines='auto', shape='lorentz', shared_width=False, local_baseline=0, fid=1,\n"
      "    **processing) -> dict\n\n"
      "The lines of a region of the spectrum fitted as sorvel-cli fit --json reports them: {'file', 'shape',\n"
      "'region_ppm', 'region_points', 'residual_rms', 'noise', 'iterations', 'baseline' (offset, slope and their\n"
      "errors), 'lines', 'notes'}; each line a dict of position_ppm, position_point, width_hz, height, mixing, area\n"
      "and area_percent, with position_error_ppm, width_error_hz, height_error, mixing_error and area_error (standard\n"
      "errors).\n"
      "region: (from, to) in ppm, or 'A:B' as the tool takes it (ppm unless a unit is given: '812pt:900pt').\n"
      "lines: the number of lines (1 to 50) or 'auto' (added while the residual stands above the noise).\n"
      "shape: 'lorentz', 'gauss' or 'voigt' (pseudo-Voigt). shared_width: one width (and mixing) for all lines.\n"
      "local_baseline: under the lines -1 nothing, 0 a constant, 1 a straight line. fid: the FID of an array (from 1).\n"
      "The processing options are those of process().");

  // Spectrum2D objects are only made by process2d(); the arrays inside own the Matrix vectors.
  py::class_<PyMatrix>(m, "Spectrum2D", "A 2D spectrum made by sorvel.process2d().")
      .def_readonly("matrix", &PyMatrix::matrix, "The real 2D spectrum: shape (F1 points, F2 points).")
      .def_readonly("f1_ppm", &PyMatrix::f1ppm, "The F1 shift of each row, ppm.")
      .def_readonly("f1_hz", &PyMatrix::f1hz, "The F1 offset of each row, Hz.")
      .def_readonly("f2_ppm", &PyMatrix::f2ppm, "The F2 shift of each column, ppm.")
      .def_readonly("f2_hz", &PyMatrix::f2hz, "The F2 offset of each column, Hz.")
      .def_readonly("mode", &PyMatrix::mode, "The acquisition mode the passes took.")
      .def_readonly("warnings", &PyMatrix::warnings, "Messages that did not stop the transforms.")
      .def("__repr__", [](const PyMatrix& p) {
        // The size is read from the matrix array's shape, followed by the acquisition mode the
        // passes took.
        return "<sorvel.Spectrum2D " + I(static_cast<long long>(p.matrix.shape(0))) + " x " +
               I(static_cast<long long>(p.matrix.shape(1))) + " " + p.mode + ">";
      });

  // process2d: F2 options become a Request as in process(), F1 options a Request2D, and both
  // transforms run without the lock.
  m.def(
      "process2d",
      [](const py::object& source, double lb, double gb, const std::string& window, int zf, int cut, int cut_end,
         const py::object& dc, const py::object& phase, std::optional<int> pivot, bool magnitude, bool swap_ri,
         bool filter_correction, const py::object& ref, int f1_zf, double f1_lb, const std::string& f1_window,
         const py::object& f1_phase, bool f1_magnitude, double f1_dwell, double f1_freq, const std::string& mode) {
        auto ds = DataSetOf(source);
        const python::Request r =
            MakeRequest(lb, gb, window, zf, cut, cut_end, dc, phase, pivot, magnitude, swap_ri, filter_correction, ref);
        python::Request2D f1;
        f1.f1zf = f1_zf;
        f1.f1lb = f1_lb;
        f1.f1window = f1_window;
        // f1_phase is turned into text by the same rules as phase, so (p0, p1), p0 or a str are
        // all accepted here.
        f1.f1phase = PhaseText(f1_phase);
        f1.f1magnitude = f1_magnitude;
        f1.f1dwell = f1_dwell;
        f1.f1freq = f1_freq;
        f1.mode = mode;
        python::Matrix mx;
        {
          py::gil_scoped_release free;
          // Process2D reads only ds->data; the local shared_ptr keeps it alive until the results
          // are wrapped.
          mx = python::Process2D(ds->data, r, f1);
        }
        PyMatrix p;
        // The matrix buffer is moved into numpy uncopied; values must hold rows times cols entries
        // for the (rows, cols) shape.
        p.matrix = ToArray(std::move(mx.values), {mx.rows, mx.cols});
        p.f1ppm = ToArray(std::move(mx.f1ppm), {mx.rows});
        p.f1hz = ToArray(std::move(mx.f1hz), {mx.rows});
        p.f2ppm = ToArray(std::move(mx.f2ppm), {mx.cols});
        p.f2hz = ToArray(std::move(mx.f2hz), {mx.cols});
        p.mode = mx.mode;
        // The warnings are copied into the Python object for its read-only attribute.
        p.warnings = mx.warnings;
        return p;
      },
      py::arg("data"), py::kw_only(), py::arg("lb") = 0.0, py::arg("gb") = 0.0, py::arg("window") = "",
      py::arg("zf") = 0, py::arg("cut") = 0, py::arg("cut_end") = 0, py::arg("dc") = "auto",
      py::arg("phase") = py::none(), py::arg("pivot") = py::none(), py::arg("magnitude") = false,
      py::arg("swap_ri") = false, py::arg("filter_correction") = true, py::arg("ref") = py::none(),
      py::arg("f1_zf") = 0, py::arg("f1_lb") = 0.0, py::arg("f1_window") = "", py::arg("f1_phase") = py::none(),
      py::arg("f1_magnitude") = false, py::arg("f1_dwell") = 0.0, py::arg("f1_freq") = 0.0, py::arg("mode") = "auto",
      "process2d(data, *, <F2 options of process()>, f1_zf=0, f1_lb=0, f1_window='', f1_phase=None,\n"
      "          f1_magnitude=False, f1_dwell=0, f1_freq=0, mode='auto') -> Spectrum2D\n\n"
      "Both transforms of a 2D data set, as sorvel-cli process2d makes them.\n"
      "The F2 options are those of process() (phase: (p0, p1) or p0; no automatic phasing).\n"
      "f1_zf: F1 zero fill (0: the next power of two of the increments). f1_lb: F1 exponential broadening, Hz.\n"
      "f1_window: 'exp', 'gauss', 'sine[,OFFSET]' or 'qsine[,OFFSET]'. f1_phase: (p0, p1) or p0, degrees.\n"
      "f1_magnitude: F1 in magnitude (always for qf data). f1_dwell: F1 sampling interval, us; f1_freq: F1\n"
      "frequency, MHz (0: the data set's). mode: 'auto' (the data set's), 'hypercomplex', 't1-real',\n"
      "'states-tppi', 'tppi', 'echo-antiecho' or 'qf'.");

  // Opens the data set once; passing the returned DataSet to later calls spares a read per call.
  m.def("read", [](const py::object& path) { return Read(PathOf(path)); }, py::arg("path"),
        "read(path) -> DataSet\n\n"
        "Reads a data set in any format the program opens: path is its folder (Bruker experiment, Varian .fid, "
        "Spinsolve) or any of its files. Raises sorvel.Error with the program's message when it cannot.");

  // process: resolves the options, reads the FIDs straight from the DataSet's numpy buffer and
  // wraps the spectra without copying them.
  m.def(
      "process",
      [](const py::object& source, double lb, double gb, const std::string& window, int zf, int cut, int cut_end,
         const py::object& dc, const py::object& phase, std::optional<int> pivot, bool magnitude, bool swap_ri,
         bool filter_correction, const py::object& ref, const py::object& index, int jobs) {
        auto ds = DataSetOf(source);
        const python::Request r =
            MakeRequest(lb, gb, window, zf, cut, cut_end, dc, phase, pivot, magnitude, swap_ri, filter_correction, ref);
        // The index is checked while the lock is held, so a bad value raises before any processing
        // starts.
        const int k = IndexOf(index);
        // Points into the read-only fid array that ds owns; the span covers all fids times points
        // values.
        const auto* fid = static_cast<const std::complex<double>*>(ds->fid.data());
        python::Spectra s;
        {
          py::gil_scoped_release free;
          // With the lock released, ds keeps the array and its buffer alive for the whole run.
          s = python::Process(ds->data, {fid, static_cast<std::size_t>(ds->fid.size())}, r, k, jobs);
        }
        // Wrap runs after the lock is taken back, since it creates numpy arrays.
        return Wrap(std::move(s));
      },
      py::arg("data"), py::kw_only(), py::arg("lb") = 0.0, py::arg("gb") = 0.0, py::arg("window") = "",
      py::arg("zf") = 0, py::arg("cut") = 0, py::arg("cut_end") = 0, py::arg("dc") = "auto",
      py::arg("phase") = py::none(), py::arg("pivot") = py::none(), py::arg("magnitude") = false,
      py::arg("swap_ri") = false, py::arg("filter_correction") = true, py::arg("ref") = py::none(),
      py::arg("index") = 1, py::arg("jobs") = 0,
      "process(data, *, lb=0, gb=0, window='', zf=0, cut=0, cut_end=0, dc='auto', phase=None, pivot=None,\n"
      "        magnitude=False, swap_ri=False, filter_correction=True, ref=None, index=1, jobs=0) -> Spectrum\n\n"
      "The spectrum sorvel-cli process makes with the same options.\n"
      "data: a DataSet from sorvel.read() or a path.\n"
      "lb: exponential broadening, Hz. gb: Gaussian broadening, Hz (not with lb).\n"
      "window: 'exp', 'gauss', 'sine[,OFFSET]', 'qsine[,OFFSET]' (offset in units of pi) or a window file.\n"
      "zf: zero fill to this many points (a power of two); 0 zero-fills a length that is not one to the next.\n"
      "cut: points cut from the head. cut_end: truncate to this many points (a power of two).\n"
      "dc: DC offset: 'auto', 'off' (or None) or the number of final points averaged.\n"
      "phase: (p0, p1) in degrees (p1 in the program's units), p0 alone, 'auto' (zero and first order) or 'auto0'\n"
      "       (zero order); None keeps the phase stored with the data set.\n"
      "pivot: the phase centre point (1-based). magnitude: absolute-value spectrum. swap_ri: swap real and imaginary.\n"
      "filter_correction: remove the rest of a digital filter's delay (Bruker) with the transform.\n"
      "ref: (point, ppm) or 'POINT=PPM': the shift of a point.\n"
      "index: the FID (from 1), or 'all' for every FID of an array, each processed as the first.\n"
      "jobs: threads for index='all' (0: one per core).\n"
      "Raises sorvel.Error with the program's message when the data or the options are refused.");
}
