/*
 * Runs the tool's work for the Python module, each public entry point on a fresh Run: a headless
 * desktop and an App that reads the same settings file as sorvel-cli, opening the data set through
 * the tool's own open path. ReadDataSet fills a flat row-major buffer with every FID, reading FID
 * 1 through the open and the rest in parallel on copies of the reader, and records each row's
 * usable length. Process runs FID 1 through the tool and replays its recorded conditions on the
 * other stored rows on worker threads. Series, Fit and Process2D check their requests with the
 * tool's wording, then drive the series dialog, the line fitter and the 2D maker. Every failure is
 * thrown as Error carrying the tool's text.
 */
#include "PythonRuns.h"

#include <dlfcn.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <filesystem>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "Analysis.h"
#include "Batch.h"
#include "ProcessCommand.h"
#include "Process2DCommand.h"
#include "SeriesCommand.h"
#include "app/App.h"
#include "basics/TextFormat.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/RecordedConditions.h"
#include "dialogs/SeriesDialog.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/SpectrumAnalysis.h"
#include "dsp/AcquisitionMode.h"
#include "dsp/FourierTransform.h"
#include "dsp/LineFit.h"
#include "dsp/Parallel.h"
#include "dsp/Phase.h"
#include "dsp/ProcessingChain.h"
#include "session/Data2D.h"
#include "io/Acquisition2D.h"
#include "io/Formats.h"
#include "session/FidReader.h"
#include "session/TraceExport.h"

namespace sorvel::python {

namespace {

// The program the module stands in for: its settings file is the one the runs read, so a script
// and sorvel-cli start from the same settings. Beside the module in a build tree, else where the
// tool is installed.
std::string ToolPath() {
  // dladdr on a function of this module gives the file name of the shared object that holds it, so
  // the tool is looked for at ../bin/sorvel-cli beside that file's folder.
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&ToolPath), &info) && info.dli_fname) {
    // The error_code overload keeps exists from throwing; a folder that cannot be checked counts
    // as holding no tool.
    std::error_code ec;
    const auto beside = std::filesystem::path(info.dli_fname).parent_path() / ".." / "bin" / "sorvel-cli";
    if (std::filesystem::exists(beside, ec)) return beside.lexically_normal().string();
  }
  // Reached when dladdr gives no file name or nothing sits beside the module.
  return SORVEL_INSTALLED_CLI;
}

// One run of the tool on one data set: a desktop without a screen and the program around it.
struct Run {
  // D is declared before app, so it is constructed first and app is built holding it; swapping the
  // two members would hand App an unconstructed desktop.
  cli::BatchDesktop D;
  App app{D, ToolPath()};

  void Open(const std::string& path) {
    std::string err;
    if (!cli::OpenData(app, D, path, err)) throw Error(err);
  }
  // Joins the desktop's messages with "; " and clears them, so a later check sees only new
  // messages; gives `fallback` when there were none.
  std::string Messages(const std::string& fallback) {
    std::string r;
    for (const auto& m : D.messages) r += (r.empty() ? "" : "; ") + m;
    D.messages.clear();
    return r.empty() ? fallback : r;
  }
};

std::string FormatName(const std::string& mask) {
  const Format* f = FormatOf(mask);
  // Masks without a format entry are reported as "unknown" rather than failing.
  return f ? f->name : "unknown";
}

// The options checked as the tool's command line checks them, with its words.
cli::ProcessOptions Options(const Request& r) {
  cli::ProcessOptions o;
  auto usage = [](const std::string& what) { throw Error(what); };
  // Written as !(x >= 0) so NaN is refused too, which x < 0 would let through.
  if (!(r.lb >= 0)) usage("lb: the broadening is a width in Hz, not below 0");
  if (!(r.gb >= 0)) usage("gb: the broadening is a width in Hz, not below 0");
  if (r.lb > 0 && r.gb > 0) usage("lb and gb exclude each other");
  // Zero means no size was asked for; any other value must lie in 4..MaxPoints.
  if (r.zf != 0 && (r.zf < 4 || r.zf > MaxPoints)) usage("zf: " + I(r.zf) + " lies outside 4.." + I(MaxPoints));
  if (r.cutEnd != 0 && (r.cutEnd < 4 || r.cutEnd > MaxPoints))
    usage("cut_end: " + I(r.cutEnd) + " lies outside 4.." + I(MaxPoints));
  if (r.zf != 0 && r.cutEnd != 0) usage("zf and cut_end exclude each other");
  if (r.cut < 0) usage("cut: a count of points, not below 0");
  if (r.pivot && *r.pivot < 1) usage("pivot: points are numbered from 1");
  o.lb = r.lb;
  o.gb = r.gb;
  o.zf = r.zf;
  o.cutEnd = r.cutEnd;
  o.cut = r.cut;
  o.pivot = r.pivot;
  o.magnitude = r.magnitude;
  o.swapRI = r.swapRI;
  // An automatic phase is not a phase text: an empty text goes to TakeConditions and the mode is
  // set afterwards, "auto" giving zero and first order, "auto0" zero order only.
  const bool autoPhase = r.phase == "auto" || r.phase == "auto0";
  std::string e;
  if (!cli::TakeConditions({r.dc, r.window, autoPhase ? "" : r.phase, r.ref}, o, e)) throw Error(e);
  o.filterCorrection = r.filterCorrection;
  if (autoPhase) o.autoPhase = r.phase == "auto" ? cli::AutoPhaseMode::ZeroAndFirst : cli::AutoPhaseMode::Zero;
  return o;
}

// The axis and the phased parts of the spectrum in the session (one row).
void TakeRow(const Session& S, Spectra& out, std::size_t row) {
  // Rotates the session's quadrature by the current phase; the session arrays are read from index
  // 1, the output from index 0 at offset row * n, so out.real and out.imag must hold at least (row
  // + 1) * n values.
  std::vector<double> cosv, sinv;
  PhaseRotations(S, cosv, sinv);
  const std::size_t n = static_cast<std::size_t>(S.points), at = row * n;
  for (std::size_t i = 1; i <= n; ++i) {
    out.real[at + i - 1] = S.yr[i] - S.baseline;
    out.imag[at + i - 1] = -sinv[i] * S.sigr[i] + cosv[i] * S.sigi[i];
  }
}

}  // namespace

DataSet ReadDataSet(const std::string& path, Zeros<std::complex<double>>& fid) {
  Run run;
  run.Open(path);
  Session& S = run.app.S;
  const FidReader& reader = *run.app.reader;
  DataSet ds;
  ds.path = path;
  DataSetInfo& i = ds.info;
  i.file = S.DataFile;
  i.format = FormatName(S.mask);
  i.spectrum = reader.Value().spectrum;
  i.points = S.o_points;
  i.fids = S.todat;
  i.width = S.fr;
  i.frequency = S.obsrf;
  // Dwell in microseconds from the spectral width; a zero width gives 0 instead of a division by
  // zero.
  i.dwellUs = S.fr != 0 ? 1e6 / S.fr : 0.0;
  i.referencePPM = S.ppm0;
  i.referencePosition = S.rmp;
  i.groupDelay = reader.GroupDelay;
  i.filterPoints = S.LF_Point;
  // F1 information appears only when the parameter file holds F1 parameters; with no stated mode
  // hypercomplex is assumed, and the increment count is an integer division of todat by the FIDs
  // per increment.
  if (const F1Parameters f1 = ReadF1Parameters(reader.ParameterFile(), S.mask); f1.Found()) {
    const auto mode = f1.mode.value_or(dsp::AcquisitionMode::Hypercomplex);
    i.f1 = F1Info{std::string(dsp::ModeName(mode)), S.todat / dsp::FidsPerIncrement(mode), f1.sw, f1.frequency,
                  f1.IntervalUs()};
  }
  const DataSetValue& v = reader.Value();
  // Only the recorded processing values that are present are passed on, in this table's order,
  // under these names.
  const std::pair<const char*, const std::optional<double>*> lines[] = {
      {"phase0", &v.p0},           {"phase1", &v.p1},          {"pivot", &v.rpp},
      {"reference_position", &v.rmp}, {"reference_ppm", &v.ppm0}, {"f1_phase0", &v.p02},
      {"f1_phase1", &v.p12},       {"f1_pivot", &v.rpp2},      {"f1_reference_position", &v.rmp1},
      {"f1_reference_ppm", &v.ppm01}};
  for (const auto& [name, value] : lines)
    if (*value) ds.processing.emplace_back(name, **value);
  // The abscissa is kept only when the series dialog finds exactly one delay per FID.
  if (S.todat > 1) {
    SeriesDialog& P = *run.app.seriesDialog;
    P.FindDelays();
    if (static_cast<int>(P.Delays.values.size()) == S.todat) ds.abscissa = P.Delays;
  }

  // Every FID as the series commands read it, by copies of the open data set's reader (one per
  // core, each taking the next FID not yet read): the session's buffers (and their copies in and
  // out of the reader, sized for the longest trace) stay out of the way.
  const auto n = static_cast<std::size_t>(std::max(S.o_points, 0));
  // At least one row, so a data set reporting no FIDs still gets room for FID 1.
  const auto rows = static_cast<std::size_t>(std::max(S.todat, 1));
  fid.Allocate(rows * n);
  ds.lengths.assign(rows, 0);
  // Copies FID k (numbered from 1) into row k - 1 from a buffer indexed from 1, hence size() - 1.
  // The count is the least of the row width, the reported points and both buffers, so no trace
  // overruns; for n 1024, points 1000 and buffers of 2049 it copies 1000 and records 1000.
  auto take = [&](std::size_t k, const fid_data& re, const fid_data& im, std::int32_t points) {
    const std::size_t m = std::min({n, static_cast<std::size_t>(std::max(points, 0)), re.size() - 1, im.size() - 1});
    for (std::size_t j = 0; j < m; ++j) fid[(k - 1) * n + j] = {re[j + 1], im[j + 1]};
    ds.lengths[k - 1] = static_cast<std::int32_t>(m);
  };
  // FID 1 comes from the session as the open left it, its points clamped to the session's
  // capacity.
  take(1, S.sigr, S.sigi, std::clamp(S.o_points, 0, S.Capacity()));
  // The first FID that could not be read, and why: later ones are not read, earlier ones still
  // are (another may fail first, as reading them in order would have found).
  std::mutex lock;
  // rows + 1 stands for no failure; the lowest failing FID number is kept here.
  std::atomic<std::size_t> failedAt{rows + 1};
  std::string failure;
  const bool series = S.Array_Process;
  const int threads = dsp::Cores();
  std::vector<std::optional<DataReader>> readers(static_cast<std::size_t>(threads));
  // The range covers rows - 1 indices, index b being FID b + 2, since FID 1 is already taken.
  dsp::ParallelFor(static_cast<std::int64_t>(rows) - 1, threads, 8, [&](std::int64_t b, std::int64_t e, int worker) {
    std::optional<DataReader>& more = readers[static_cast<std::size_t>(worker)];
    // Each worker builds its reader once from the open reader, its buffers seeded with the first n
    // + 1 values of FID 1.
    if (!more) {
      more.emplace(reader.Reader());
      more->Out.sigr.assign(S.sigr.begin(), S.sigr.begin() + static_cast<std::ptrdiff_t>(std::min(n + 1, S.sigr.size())));
      more->Out.sigi.assign(S.sigi.begin(), S.sigi.begin() + static_cast<std::ptrdiff_t>(std::min(n + 1, S.sigi.size())));
    }
    // Stops at a FID at or above a known failure, but still reads earlier ones that another worker
    // may fail on first.
    for (auto k = static_cast<std::size_t>(b) + 2; k <= static_cast<std::size_t>(e) + 1 && k < failedAt; ++k) {
      more->ReadFID(static_cast<std::int32_t>(k), series);
      if (more->File_error) {
        std::string why;
        for (const auto& line : more->Out.messages) why += (why.empty() ? "" : "; ") + line;
        std::lock_guard<std::mutex> g(lock);
        // Rechecked under the lock so that only a lower FID number replaces the kept failure; the
        // worker then abandons the rest of its chunk.
        if (k < failedAt) {
          failedAt = k;
          failure = why.empty() ? S.DataFile + ": FID " + I(static_cast<long long>(k)) + " cannot be read" : why;
        }
        return;
      }
      take(k, more->Out.sigr, more->Out.sigi, more->Out.o_points);
    }
  });
  // Any failure discards the whole data set, though rows before the failure were filled.
  if (failedAt <= rows) throw Error(failure);
  return ds;
}

Spectra Process(const DataSet& ds, std::span<const std::complex<double>> fid, const Request& r, int index, int jobs) {
  cli::ProcessOptions o = Options(r);
  Run run;
  run.Open(ds.path);
  Session& S = run.app.S;
  Spectra out;
  // The transform needs a power of two; like the tool, a length that is not one is zero-filled to
  // the next unless a size was asked for.
  if (o.zf == 0 && o.cutEnd == 0 && !std::has_single_bit(static_cast<unsigned>(S.points))) {
    o.zf = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(S.points, 4))));
    out.notes.push_back(I(S.points) + " points are zero-filled to " + I(o.zf) +
                        " (the transform needs a power of two; zf or cut_end sets another size)");
  }
  const int todat = S.todat;
  // Index 0 asks for every FID; any index above todat is refused.
  if (index > todat) throw Error("index " + I(index) + ": the data set holds " + I(todat) + " FID(s)");
  // Index 0 on a single FID gives FID 1 alone, with single false.
  const bool all = index == 0 && todat > 1;
  out.single = index != 0;
  out.first = index == 0 ? 1 : index;
  std::string err;
  // Row 0 comes from the tool's own processing of out.first.
  if (!cli::ProcessFID(run.app, run.D, out.first, o, err)) throw Error(err);

  const auto n = static_cast<std::size_t>(S.points);
  out.points = S.points;
  out.rows = all ? todat : 1;
  out.real.Allocate(static_cast<std::size_t>(out.rows) * n);
  out.imag.Allocate(out.real.size());
  out.ppm.resize(n);
  out.hz.resize(n);
  for (std::size_t i = 1; i <= n; ++i) {
    out.ppm[i - 1] = S.PointToPPM(static_cast<double>(i));
    out.hz[i - 1] = S.PointToHz(static_cast<double>(i));
  }
  out.p0 = S.p0;
  out.p1 = S.p1;
  out.pivot = S.phase_center;
  out.baseline = S.baseline;
  TakeRow(S, out, 0);
  if (!all) return out;

  // The other members with FID 1's conditions as data, as "--all" replays them.
  const dsp::Conditions c =
      AppliedConditions(S, *run.app.conditioning, run.app.phaseDialog->Absolute_Mode,
                        run.app.shiftDialog->CurrentBaselineRegion(), run.D.rppAtFT, run.D.pickAtFT);
  // Rows are stored ds.info.points apart; a data set now holding more FIDs than the buffer covers
  // is refused.
  const std::size_t stride = static_cast<std::size_t>(ds.info.points);
  if (fid.size() < static_cast<std::size_t>(todat) * stride || ds.lengths.size() < static_cast<std::size_t>(todat))
    throw Error(ds.path + ": the data set holds other FIDs than when it was read");
  // Done once on this thread before any worker starts.
  dsp::PlanFor(S.points, todat - 1);
  const dsp::PhaseAngles angles{S.p0, S.p1, 1, S.pdiz, 0};
  std::mutex lock;
  std::string failure;
  // Shared counter from which each worker takes the next FID number; setting it past todat stops
  // every worker.
  std::atomic<int> next{2};
  auto worker = [&] {
    try {
      dsp::Spectrum spec;
      std::vector<double> re(stride), im(stride), cosv(n), sinv(n);
      std::int32_t pivot = -1;
      for (int k; (k = next++) <= todat;) {
        const std::size_t at = static_cast<std::size_t>(k - 1) * stride;
        for (std::size_t j = 0; j < stride; ++j) {
          re[j] = fid[at + j].real();
          im[j] = fid[at + j].imag();
        }
        // Each FID goes in at its recorded length, not the row width, so a short FID is not padded
        // from the row's tail.
        const std::int32_t length = ds.lengths[static_cast<std::size_t>(k - 1)];
        const dsp::Status st = dsp::Process({{re.data(), static_cast<std::size_t>(length)},
                                             {im.data(), static_cast<std::size_t>(length)}, length},
                                            c, spec);
        // A refusal or a spectrum whose length differs from FID 1's stops every worker; only the
        // first failure is kept.
        if (!st || static_cast<std::size_t>(spec.points) != n) {
          std::lock_guard<std::mutex> g(lock);
          if (failure.empty())
            failure = S.DataFile + ": FID " + I(k) + ": " +
                      (st ? "its spectrum's length differs from FID 1's" : ChainFaultText(st, S.fr, S.obsrf));
          next = todat + 1;
          return;
        }
        // Rotation factors are recomputed only when the chain's pivot changes; pivot starts at -1,
        // so the first FID always computes them.
        if (spec.pivot != pivot) {  // the same for every member as a rule: turned once
          dsp::PhaseAngles a = angles;
          a.pivot = pivot = spec.pivot;
          dsp::RotationFactors(cosv, sinv, a);
        }
        // Each FID number is taken by one worker only, so the rows written never overlap.
        double* real = &out.real[static_cast<std::size_t>(k - 1) * n];
        double* imag = &out.imag[static_cast<std::size_t>(k - 1) * n];
        for (std::size_t i = 0; i < n; ++i) {
          real[i] = spec.yr[i] - spec.baseline;
          imag[i] = -sinv[i] * spec.re[i] + cosv[i] * spec.im[i];
        }
      }
    } catch (const std::exception& e) {
      std::lock_guard<std::mutex> g(lock);
      if (failure.empty()) failure = e.what();
      next = todat + 1;
    }
  };
  // No job count asks for one per hardware thread, at least 1, capped at the todat - 1 FIDs left:
  // 8 jobs on 3 FIDs give 2, one extra thread and the calling one.
  if (jobs <= 0) jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  jobs = std::max(1, std::min(jobs, todat - 1));
  std::vector<std::thread> pool;
  // Starts at 1 because the calling thread runs the worker itself.
  for (int j = 1; j < jobs; ++j) pool.emplace_back(worker);
  worker();
  for (auto& t : pool) t.join();
  if (!failure.empty()) throw Error(failure);
  return out;
}

SeriesTable Series(const DataSet& ds, const Request& r, const SeriesRequest& q) {
  const cli::ProcessOptions o = Options(r);
  cli::SeriesOptions s;
  s.at = q.at;
  s.area = q.area;
  s.unit = q.unit;
  s.abscissa = q.abscissa;
  s.fit = q.fit;
  // Unit and fit are checked before anything is opened.
  if (s.unit != "ppm" && s.unit != "hz" && s.unit != "point") throw Error("unit: expected ppm, hz or point, got '" + s.unit + "'");
  if (!s.fit.empty() && s.fit != "ir" && s.fit != "sr" && s.fit != "t2")
    throw Error("fit: expected ir, sr or t2, got '" + s.fit + "'");
  cli::SeriesSelection sel;
  if (const std::string e = cli::ParseSeries(s, sel); !e.empty()) throw Error(e);
  Run run;
  SeriesTable t;
  std::string err;
  // SelectSeries opens and picks the series, SetSeriesAbscissa sets x and may leave a note; either
  // failure is reported with err.
  if (!cli::SelectSeries(run.app, run.D, ds.path, o, s, sel, err) || !cli::SetSeriesAbscissa(run.app, sel, err, t.note))
    throw Error(err);
  SeriesDialog& P = *run.app.seriesDialog;
  // The position in this table is the fit group's item index, 0 being no fit.
  static const char* const names[] = {"", "ir", "sr", "t2"};
  int fit = 0;
  for (int k = 1; k <= 3; ++k)
    if (s.fit == names[k]) fit = k;
  // Cleared so that only messages from collecting the series count as a failure.
  run.D.messages.clear();
  // The series is collected with no fit selected; the fit is chosen and run afterwards.
  P.FitGrp.itemIndex = 0;
  P.Test_values2();
  P.CollectSeries();
  // The series must give one value per FID and leave no message.
  if (P.SeriesY.size() != static_cast<std::size_t>(run.app.S.todat) || !run.D.messages.empty())
    throw Error(run.Messages(ds.path + ": the series could not be processed"));
  if (fit != 0) {
    P.FitGrp.itemIndex = fit;
    P.FitSeries();
    // The fit's messages are dropped; its outcome is read from LastFit alone.
    run.D.messages.clear();
    t.fitModel = s.fit;
    if (P.LastFit && P.LastFit->ok) {
      t.fitted = true;
      t.T = P.LastFit->T;
      t.T_err = P.LastFit->T_err;
      t.I0 = P.LastFit->I0;
      t.B = P.LastFit->B;
      t.rms = P.LastFit->rms;
    } else {
      t.fitError = P.LastFit ? P.LastFit->error : std::string("no fit");
    }
  }
  t.x = P.SeriesX;
  t.y = P.SeriesY;
  t.xName = P.XName;
  t.xUnit = P.XUnit;
  return t;
}

FitTable Fit(const DataSet& ds, const Request& r, const FitRequest& q) {
  cli::ProcessOptions o = Options(r);
  cli::PositionRange region;
  if (!cli::ParsePositionRange(q.region, region)) throw Error("region: expected A:B, got '" + q.region + "'");
  dsp::LineFitSpec spec;
  // "auto" leaves the count of lines as the spec holds it by default.
  if (q.lines != "auto") {
    long long n = 0;
    if (!StrToIntStrict(q.lines, n) || n < 1 || n > 50) throw Error("lines: expected 1 to 50 or auto, got '" + q.lines + "'");
    spec.lines = static_cast<int>(n);
  }
  if (q.shape != "lorentz" && q.shape != "gauss" && q.shape != "voigt")
    throw Error("shape: expected lorentz, gauss or voigt, got '" + q.shape + "'");
  if (q.localBaseline < -1 || q.localBaseline > 1) throw Error("local_baseline: expected -1, 0 or 1");
  if (q.fid < 1) throw Error("fid: FIDs are numbered from 1, got " + I(q.fid));
  spec.shape = q.shape == "gauss" ? dsp::LineShape::Gaussian
               : q.shape == "voigt" ? dsp::LineShape::PseudoVoigt
                                    : dsp::LineShape::Lorentzian;
  spec.sharedWidth = q.sharedWidth;
  spec.baselineOrder = q.localBaseline;
  // The tool's steps: open, size for the transform, the spectrum of the FID, the fit.
  Run run;
  run.Open(ds.path);
  const Session& S = run.app.S;
  // Checked only after the open, which gives the FID count.
  if (q.fid > S.todat) throw Error("fid " + I(q.fid) + ": the data set holds " + I(S.todat) + " FID(s)");
  std::ostringstream said;
  cli::SizeForTransform(run.app, o, said);
  FitTable t;
  std::istringstream lines(said.str());
  // Each line the sizing step writes becomes a note, with the tool's note prefix removed.
  for (std::string line; std::getline(lines, line);) {
    const std::string prefix = "sorvel-cli: note: ";
    t.notes.push_back(line.rfind(prefix, 0) == 0 ? line.substr(prefix.size()) : line);
  }
  std::string err;
  if (!cli::ProcessFID(run.app, run.D, q.fid, o, err)) throw Error(err);
  // The region is turned from ppm into points on the processed spectrum.
  const auto points = cli::PointsOf(S, region, cli::PositionUnit::Ppm, "region", err);
  if (!points) throw Error(err);
  spec.region = *points;
  // The spectrum is passed from index 1, its length clamped to the session's capacity.
  const auto n = static_cast<std::size_t>(std::clamp(S.points, 0, S.Capacity()));
  const dsp::LineFitResult f = dsp::FitLines({S.yr.data() + 1, n}, spec);
  if (!f.status) throw Error("fit: " + dsp::AnalysisMessage(f.status));
  // The fields of the tool's JSON, from the same values.
  const dsp::PpmAxis axis = AxisOf(S);
  // Widths and position errors are in points; these factors turn them into Hz and ppm.
  const double hz = axis.HzPerPoint(), ppp = std::abs(axis.ppmPerPoint);
  t.file = S.DataFile;
  t.shape = q.shape;
  t.regionPPM[0] = axis.Ppm(f.region.first);
  t.regionPPM[1] = axis.Ppm(f.region.last);
  t.regionPoints[0] = f.region.first;
  t.regionPoints[1] = f.region.last;
  t.residualRms = f.residualRms;
  t.noise = f.noise;
  t.iterations = f.iterations;
  t.offset = f.offset;
  t.offsetError = f.offsetError;
  t.slope = f.slope;
  t.slopeError = f.slopeError;
  double total = 0;
  // Areas are summed first for the percentages; a zero total gives 0 percent for every line.
  for (const auto& l : f.lines) total += l.area;
  for (const auto& l : f.lines) {
    FittedLine x;
    x.positionPPM = axis.Ppm(l.line.position);
    x.positionErrorPPM = l.error.position * ppp;
    x.positionPoint = l.line.position;
    x.widthHz = l.line.width * hz;
    x.widthErrorHz = l.error.width * hz;
    x.height = l.line.height;
    x.heightError = l.error.height;
    // Only a pseudo-Voigt fit reports its own mixing; a Lorentzian reports 1 and a Gaussian 0.
    x.mixing = f.shape == dsp::LineShape::PseudoVoigt ? l.line.mixing : f.shape == dsp::LineShape::Lorentzian ? 1.0 : 0.0;
    x.mixingError = l.error.mixing;
    x.area = l.area;
    x.areaError = l.areaError;
    x.areaPercent = total != 0 ? 100 * l.area / total : 0.0;
    t.lines.push_back(x);
  }
  return t;
}

Matrix Process2D(const DataSet& ds, const Request& f2, const Request2D& f1) {
  cli::Process2DArgs a;
  a.file = ds.path;
  a.f2 = Options(f2);  // checks the F2 options and the ranges as the tool's options do
  // A further cap on F2 sizes beyond the ranges Options checks.
  if (f2.zf > 65536 || f2.cutEnd > 65536) throw Error("zf/cut_end: at most 65536 points in F2");
  a.f2Texts = {f2.dc, f2.window, f2.phase, f2.ref};
  // Cleared so that Check2DOptions sets the window from f2Texts.
  a.f2.windowKind = -1;
  a.f2.windowShift = 0;
  a.f2.windowFile.clear();
  a.noFilterCorrection = !f2.filterCorrection;
  // Options accepts automatic phasing; the 2D path does not, so it is refused here.
  if (f2.phase == "auto" || f2.phase == "auto0") throw Error("phase: process2d takes P0[,P1], not automatic phasing");
  if (f1.f1zf != 0 && (f1.f1zf < 4 || f1.f1zf > 65536)) throw Error("f1_zf: " + I(f1.f1zf) + " lies outside 4..65536");
  if (!(f1.f1lb >= 0)) throw Error("f1_lb: the broadening is a width in Hz, not below 0");
  // The !(x >= 0) form refuses NaN; zero is let through.
  if (!(f1.f1dwell >= 0) || !(f1.f1freq >= 0)) throw Error("f1_dwell and f1_freq are positive");
  static const char* const modes[] = {"auto", "hypercomplex", "t1-real", "states-tppi", "tppi", "echo-antiecho", "qf"};
  if (std::find(std::begin(modes), std::end(modes), f1.mode) == std::end(modes))
    throw Error("mode: expected auto, hypercomplex, t1-real, states-tppi, tppi, echo-antiecho or qf, got '" + f1.mode + "'");
  a.f1zf = f1.f1zf;
  a.f1lb = f1.f1lb;
  a.f1window = f1.f1window;
  a.f1phase = f1.f1phase;
  a.f1magnitude = f1.f1magnitude;
  a.f1dwell = f1.f1dwell;
  a.f1freq = f1.f1freq;
  a.mode = f1.mode;
  // Options() took the texts already; the tool's check takes them again from the texts.
  a.f2.lb = f2.lb;
  a.f2.gb = f2.gb;
  cli::Process2DPlan plan;
  if (const std::string e = cli::Check2DOptions(a, plan); !e.empty()) throw Error(e);
  Run run;
  Matrix m;
  std::string err;
  if (!cli::Make2D(run.app, run.D, a, plan, err, m.warnings)) throw Error(err);
  const Session& S = run.app.S;
  const Data2D& P = *run.app.data2D;
  // Matrix rows and columns are numbered from 1; each row is copied from column 1 into row-major
  // values.
  m.rows = P.RR.Rows();
  m.cols = P.RR.Cols();
  m.mode = std::string(dsp::ModeName(P.Mode));
  m.values.resize(static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.cols));
  for (std::int32_t j = 1; j <= m.rows; ++j)
    std::copy_n(P.RR.Row(j) + 1, m.cols, m.values.begin() + static_cast<std::ptrdiff_t>(j - 1) * m.cols);
  // Each axis as the 2D window labels it.
  auto axis = [&](const Par& d, std::int32_t n, std::vector<double>& ppm, std::vector<double>& hz) {
    for (std::int32_t p = 1; p <= n; ++p) {
      const double v = (d.ref_point0 - p) * d.ppm_per_point0 + d.ppm00;
      ppm.push_back(v);
      hz.push_back(S.AbsOffset ? d.Hz_per_point0 * ((d.points0 / 2) + 1 - p) : v * d.obsrf0);
    }
  };
  // Matrix rows run along Dim1 (F1), columns along Dim2 (F2).
  axis(S.Dim1, m.rows, m.f1ppm, m.f1hz);
  axis(S.Dim2, m.cols, m.f2ppm, m.f2hz);
  return m;
}

}  // namespace sorvel::python
