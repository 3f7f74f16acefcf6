/*
 * Opens a data file through the window's own logic onto an invisible canvas, makes spectra with
 * the processing chain, and writes them as text files or pictures. OpenData must run first: it
 * records in the desktop the session state the open left, and each member read later starts again
 * from that state. ProcessFID then phases, baseline-corrects, references and checks the spectrum,
 * using the FT dialog's recorded conditions, before WriteOutput writes it. ProcessSeries makes FID
 * 1 that way, captures the conditions the dialogs applied, and replays them on the other FIDs. It
 * reads those FIDs on the calling thread and hands them to worker threads through a bounded queue.
 * Problems reach the desktop as messages, and each step turns them into one error text.
 */
#include "Batch.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

#include "PictureCanvas.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/PeakDialog.h"
#include "dialogs/ShiftDialog.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Plot1D.h"
#include "dsp/FourierTransform.h"
#include "dsp/ProcessingChain.h"
#include "session/FidReader.h"
#include "dialogs/OutputDialog.h"
#include "session/TraceExport.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/SessionTransform.h"
#include "io/ExportLayouts.h"
#include "FTRequest.h"
#include "session/ProcessingConditions.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/RecordedConditions.h"
#include "session/VendorReplay.h"
#include "dialogs/SeriesDialog.h"
#include "dialogs/StyleDialog.h"
#include "basics/Color.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"

namespace sorvel::cli {

namespace {

// Joins the collected messages with "; " (for example {"a", "b"} gives "a; b") and clears them, so
// the next step starts with none; gives `fallback` when there were none.
std::string joinMessages(BatchDesktop& D, const std::string& fallback) {
  std::string r;
  for (const auto& m : D.messages) r += (r.empty() ? "" : "; ") + m;
  D.messages.clear();
  return r.empty() ? fallback : r;
}

// The processing surface: nobody sees it, so nothing is drawn. Pictures are drawn afresh on
// their own canvas at the size asked for.
class NullCanvas : public Canvas {
 public:
  int width() const override { return w_; }
  int height() const override { return h_; }
  // The size is only stored, so width() and height() report whatever the layout last set.
  void resize(int w, int h) override { w_ = w; h_ = h; }
  void drawLine(int, int, int, int) override {}
  void setPixel(int, int, Color) override {}
  void rectangle(int, int, int, int) override {}
  void fillRect(int, int, int, int) override {}
  void ellipse(int, int, int, int) override {}
  void polyline(const std::vector<CanvasPoint>&) override {}
  void textOut(int, int, const std::string&) override {}
  // Estimates half the font height per character: 10 characters at height 16 give 80.
  int textWidth(const std::string& t) override { return static_cast<int>(t.size()) * font.height / 2; }
  int textHeight(const std::string&) override { return font.height; }

 private:
  int w_ = 1200, h_ = 600;
};
// The layout the work surface is returned to after a picture has been drawn at another size.
constexpr int WorkWidth = 1200, WorkHeight = 600;

// Lays the drawing surface out for a w x h picture exactly as the window does for its client area.
void layoutSurface(App& app, int w, int h) {
  MainWindowLogic& F = *app.mainWindow;
  // The strip below the plot is 28 units scaled by ScreenScale and rounded: at 1.5 it is 42, so an
  // h-high picture needs a client height of h + 42.
  const int strip = static_cast<int>(Round(app.S.ScreenScale * 28));
  F.ClientWidth = w + 3;
  F.ClientHeight = h + strip;
  // Called only after both client sizes are set.
  app.styleDialog->Reset_Image();
}

void remember(OpenedTrace& t, const Session& S) {
  // Aggregate initialisation: the values must stay in the order of OpenedTrace's members, and a
  // field added there needs adding here and in restore.
  t = {S.points, S.o_points, S.todat, S.ref_point, S.phase_center, S.LF_Point, S.fr, S.obsrf, S.ppm0, S.rmp,
       S.ppm01, S.rmp1, S.p0, S.p1, S.rpp, S.p02, S.p12, S.rpp2, S.pdiz, S.Pick_Phase_Center, S.Uaxis, S.Dim0};
}

void restore(const OpenedTrace& t, Session& S) {
  // The exact inverse of remember, field by field.
  S.points = t.points; S.o_points = t.o_points; S.todat = t.todat; S.ref_point = t.ref_point;
  S.phase_center = t.phase_center; S.LF_Point = t.LF_Point; S.fr = t.fr; S.obsrf = t.obsrf; S.ppm0 = t.ppm0;
  S.rmp = t.rmp; S.ppm01 = t.ppm01; S.rmp1 = t.rmp1; S.p0 = t.p0; S.p1 = t.p1; S.rpp = t.rpp; S.p02 = t.p02;
  S.p12 = t.p12; S.rpp2 = t.rpp2; S.pdiz = t.pdiz; S.Pick_Phase_Center = t.Pick_Phase_Center; S.Uaxis = t.Uaxis;
  S.Dim0 = t.Dim0;
}

// The member of an array whose FID reaches the largest magnitude (0 when none can be read).
int StrongestMember(App& app) {
  Session& S = app.S;
  // Starts at member 1 and returns the best found so far as soon as a member cannot be read, so 1
  // when the first cannot.
  int best = 1;
  double top = -1;
  for (int k = 1; k <= S.todat; ++k) {
    // Each read replaces the session's FID buffers, so afterwards they hold the last member read,
    // not the one the caller had.
    if (!app.seriesDialog->GetTheFID(k)) return best;
    for (std::int32_t j = 1; j <= S.points; ++j) {
      // The squared magnitude orders the points as the magnitude does, so no square root is
      // needed.
      const double m = S.sigr[j] * S.sigr[j] + S.sigi[j] * S.sigi[j];
      if (m > top) top = m, best = k;
    }
  }
  return best;
}

}  // namespace

std::optional<FileDialogResult> BatchDesktop::OpenFile(const FileDialogOptions&) {
  // With no window file set, this answers as a cancelled dialog would.
  if (windowFile.empty()) return std::nullopt;
  return FileDialogResult{windowFile, 1};
}

// Every modal dialog is answered with Cancel, as none can be shown.
ModalResult BatchDesktop::ShowModal(DialogBase&) { return ModalResult::Cancel; }

bool BatchDesktop::SavePicture(const std::string& path, int width, int height,
                               const std::function<void(Canvas&)>& draw, std::string& error) {
  return WritePicture(path, width, height, "Sorvel", draw, error);
}

namespace {
// "--window KIND[,SHIFT]" or a window file.
bool ParseWindow(const std::string& text, ProcessOptions& o, std::string& error) {
  // The kind is the text before the first comma, or all of it when there is none (substr with
  // npos).
  const auto comma = text.find(',');
  const std::string kind = text.substr(0, comma);
  double shift = 0;
  if (comma != std::string::npos && !StrToFloatStrict(text.substr(comma + 1), shift)) {
    error = "--window: the offset is not a number: '" + text + "'";
    return false;
  }
  if (kind == "sine" || kind == "qsine") {
    // Written as a negation so that NaN is refused as well: the offset must lie in [0, 1).
    if (!(shift >= 0 && shift < 1)) {
      error = "--window: the sine-bell offset lies from 0 up to 1 (in units of pi), got '" + text + "'";
      return false;
    }
    o.windowKind = kind == "sine" ? 3 : 4;
    o.windowShift = shift;
    return true;
  }
  if (kind == "exp" || kind == "gauss") {
    if (comma != std::string::npos) {
      error = "--window " + kind + " takes its width from --lb or --gb, not an offset";
      return false;
    }
    // The width may come with either option.
    if (kind == "gauss" && o.gb == 0) std::swap(o.gb, o.lb);
    if (kind == "exp" && o.lb == 0) std::swap(o.gb, o.lb);
    return true;
  }
  // Anything not a kind is taken as a window file, which must exist now.
  if (!FileExists(text)) {
    error = "--window: neither a window kind (exp, gauss, sine[,OFFSET], qsine[,OFFSET]) nor a file: '" + text + "'";
    return false;
  }
  o.windowFile = text;
  return true;
}
}  // namespace

// p0 and p1 are set only after every part has parsed, so a failure leaves both untouched; "30"
// sets p0 only and keeps p1 as it was.
bool ParsePhase(const std::string& text, std::optional<double>& p0, std::optional<double>& p1) {
  const auto comma = text.find(',');
  double a = 0, b = 0;
  if (!StrToFloatStrict(text.substr(0, comma), a)) return false;
  if (comma != std::string::npos && !StrToFloatStrict(text.substr(comma + 1), b)) return false;
  p0 = a;
  if (comma != std::string::npos) p1 = b;
  return true;
}

bool TakeConditions(const ConditionTexts& t, ProcessOptions& o, std::string& error) {
  if (!t.window.empty()) {
    if (!ParseWindow(t.window, o, error)) return false;
    // Sine bells and window files carry their own shape, so line broadening is refused for them;
    // exp and gauss keep it.
    if ((!o.windowFile.empty() || o.windowKind >= 3) && (o.lb > 0 || o.gb > 0)) {
      error = "--window " + t.window + " takes no --lb or --gb";
      return false;
    }
  }
  // --dc is "auto", "off" or a point count of 0 or more.
  if (t.dc != "auto" && t.dc != "off") {
    long long n = 0;
    if (!StrToIntStrict(t.dc, n) || n < 0) {
      error = "--dc: expected auto, off or a point count, got '" + t.dc + "'";
      return false;
    }
  }
  o.dc = t.dc;
  // n & (n - 1) clears the lowest set bit, so it is zero only for powers of two: 1024 & 1023 = 0
  // passes, 1000 & 999 = 992 fails; 0 means not given.
  for (int n : {o.zf, o.cutEnd})
    if (n != 0 && (n & (n - 1)) != 0) {
      error = "--zf/--cut-end: the transform needs a power of two, got " + I(n);
      return false;
    }
  if (!t.phase.empty() && !ParsePhase(t.phase, o.p0, o.p1)) {
    error = "--phase: not a number: '" + t.phase + "'";
    return false;
  }
  if (!t.ref.empty()) {
    const auto eq = t.ref.find('=');
    long long p = 0;
    double v = 0;
    // "812=7.26" gives point 812 at 7.26 ppm; the point must be at least 1, and its upper bound is
    // checked in ProcessFID, once the spectrum's size is known.
    if (eq == std::string::npos || !StrToIntStrict(t.ref.substr(0, eq), p) || p < 1 ||
        !StrToFloatStrict(t.ref.substr(eq + 1), v)) {
      error = "--ref: expected POINT=PPM, got '" + t.ref + "'";
      return false;
    }
    o.refPoint = static_cast<int>(p);
    o.refPPM = v;
  }
  return true;
}

void RestoreOpened(const OpenedTrace& t, Session& S) { restore(t, S); }

bool OpenData(App& app, BatchDesktop& D, const std::string& file, std::string& error) {
  // Turned off before the open, so that opening writes none of these files beside the data.
  app.S.WriteParamFiles = false;
  app.reader->WriteCompanionFiles = false;
  std::error_code ec;
  if (!std::filesystem::exists(file, ec)) {
    error = file + " does not exist!";
    return false;
  }
  // Only on the first open: the session draws on a NullCanvas owned by the desktop, and a window
  // logic closed by FormCreate means its initialisation failed.
  if (app.S.Bitmap == nullptr) {
    D.surface = std::make_unique<NullCanvas>();
    app.S.Bitmap = D.surface.get();
    app.mainWindow->FormCreate();
    if (app.mainWindow->Closed) {
      error = joinMessages(D, "Initialization error!!");
      return false;
    }
    layoutSurface(app, WorkWidth, WorkHeight);
    app.peakDialog->ShowPeaks = false;  // labels only when the command line asks for them
  }
  const std::string path = MainWindowLogic::ExpandShortName(file);
  // Opened as a dropped file would be.
  app.mainWindow->Droped_File(path);
  // A processed spectrum opens as a spectrum.
  const auto opened = [&] { return app.S.status == status_type::FID || (app.reader->Value().spectrum && app.S.status == status_type::SPEC); };
  // The open dialog's path is tried only when the drop opened nothing and said nothing; a drop
  // that complained is not retried.
  if (!opened() && D.messages.empty()) {
    // Not a name a drop opens: the open dialog's way, which names an unknown type.
    app.S.DataFile = path;
    app.mainWindow->OpenFID();
    app.mainWindow->NewFID();
  }
  if (app.reader->File_error || !opened()) {
    error = joinMessages(D, file + ": cannot be read");
    return false;
  }
  D.messages.clear();
  // The state after the open, kept for every later member; fresh tells ProcessFID that FID 1 is
  // still in the buffers and needs no second read.
  remember(D.opened, app.S);
  D.fresh = true;
  return true;
}


bool ProcessFID(App& app, BatchDesktop& D, int n, const ProcessOptions& o, std::string& error) {
  Session& S = app.S;
  const std::string file = S.DataFile;
  // Only for arrays: the strongest member is processed first, which stores its automatic phase.
  // Its own nested call finds k == n and does not recurse again. For example, with 8 members and
  // the strongest at 5, FID 5 is phased and then FID 1 takes its phase.
  if (o.autoPhase != AutoPhaseMode::Off && !o.magnitude && !D.autoPhase && S.todat > 1) {
    // The phase is found once, on the member with the most signal, and holds for all of them.
    const int k = StrongestMember(app);
    D.fresh = false;  // the buffers hold another member now
    if (k != n && !ProcessFID(app, D, k, o, error)) return false;
  }
  // The session is re-read unless it still holds FID 1 exactly as opened, and a re-read member
  // starts from the opened state, as the series commands do.
  if (!(D.fresh && n == 1)) {
    // Another member, read by number as the series commands do, with the state a new FID gets.
    restore(D.opened, S);
    S.datano = n;
    app.reader->ReadFID(n);
    if (app.reader->File_error) {
      error = joinMessages(D, file + ": FID " + I(n) + " cannot be read");
      return false;
    }
    app.mainWindow->ResetFTBool();
    S.Array_Process = false;
    // Cleared as for a new FID, so nothing from the previous member's transform carries over.
    S.baseline = S.DC_offset_i = S.DC_offset_r = 0;
    S.Signal0 = S.sigr[1];
    S.status = status_type::FID;
  }
  D.fresh = false;
  app.phaseDialog->Absolute_Mode = o.magnitude;
  // Phases given on the command line override those the data set brought.
  if (o.p0) S.p0 = *o.p0;
  if (o.p1) S.p1 = *o.p1;

  // The conditions as the FT dialog records them for these options, then the spectrum made by the
  // chain from the FID as read, as the FT command makes it.
  FidConditioning& cv = *app.conditioning;
  ConditioningRecord record;
  // Stored spectrometer processing replaces every conditioning option; otherwise the options are
  // recorded as the FT dialog records them.
  if (o.stored) {
    // The spectrometer's processing, replayed: its steps and window, its phase about the left
    // edge, the filter's whole delay as phase.
    const VendorReplay v = ReplayOf(*o.stored, S.o_points, S.fr);
    record = v.conditioning;
    cv.Record = record;
    cv.UseWeights(v.weights);
    S.p0 = v.p0;
    S.p1 = v.p1;
    S.rpp = v.PivotFraction();
    S.Pick_Phase_Center = false;
    S.Swap_RI = false;
    S.pdiz = v.filterPhase;
    app.phaseDialog->Absolute_Mode = v.magnitude;
  } else if (!RecordConditions(app, o, record, error)) {
    error = joinMessages(D, error);
    return false;
  }
  cv.Record = record;
  // The pivot rule at transform time, which ProcessSeries needs in order to replay the same
  // conditions on the other members.
  D.rppAtFT = S.rpp;
  D.pickAtFT = S.Pick_Phase_Center;
  S.ON_Screen = 0;
  const dsp::Conditions c = AsRunChain(CurrentConditions(S, cv, app.phaseDialog->Absolute_Mode), cv.UserWeights(), S.fr, S.obsrf,
                                       S.Pick_Phase_Center, S.pdiz, std::nullopt);
  dsp::Spectrum spec;
  // The chain works on the acquired length o_points, not on the current spectrum size.
  if (const dsp::Status st = dsp::Process(FidOf(S, S.o_points), c, spec); !st) {
    error = ChainFaultText(st, S.fr, S.obsrf);  // as the FT command says it
    return false;
  }
  // Whether a DC offset step ran decides what TakeSpectrum keeps of the offsets.
  const bool dcRan = std::any_of(record.asRun.begin(), record.asRun.end(),
                                 [](const dsp::Step& s) { return s.kind == dsp::Step::Kind::DcOffset; });
  TakeSpectrum(S, spec, dcRan);
  S.status = status_type::SPEC;
  S.phase_center = spec.pivot;
  S.Pick_Phase_Center = false;
  // The pivot as a fraction: pivot 513 of 1024 points gives 512 / 1024 = 0.5; the check keeps an
  // empty spectrum from dividing by zero.
  if (S.points > 0) S.rpp = static_cast<double>(S.phase_center - 1) / S.points;
  MainWindowLogic& M = *app.mainWindow;
  M.SpectrumReady(true);
  M.ResetReadouts();
  M.Set_Panels();
  // The first call that reaches this finds the phase and stores it; every later call applies the
  // stored pair, so all members share one phase. Magnitude spectra are not phased.
  if (o.autoPhase != AutoPhaseMode::Off && !o.magnitude) {
    if (!D.autoPhase) {
      if (!app.phaseDialog->AutoPhase(o.autoPhase == AutoPhaseMode::ZeroAndFirst)) {
        error = joinMessages(D, file + ": automatic phasing failed");
        return false;
      }
      D.autoPhase = std::make_pair(S.p0, S.p1);
    }
    S.p0 = D.autoPhase->first;
    S.p1 = D.autoPhase->second;
    app.phaseDialog->AcculatePhase();
  }
  if (o.refPoint) {
    // For example --ref 812=7.26 on a 512-point spectrum is refused here.
    if (*o.refPoint > S.points) {
      error = "--ref point " + I(*o.refPoint) + " lies outside the spectrum of " + I(S.points) + " points";
      return false;
    }
    ShiftDialog& sh = *app.shiftDialog;
    // The shift dialog's fields are filled in and its set button pressed, as a user would do it.
    sh.Ref_Po.text = I(*o.refPoint);
    sh.Shift_Val.text = FloatToStr(o.refPPM);
    sh.Reset_Ref(&sh.SetRefBtn);
  }
  // The baseline first: the solvent's line is found more surely on a flat spectrum.
  // A baseline the data set's processing lines state was subtracted with the phase; one asked
  // for takes its place.
  ShiftDialog& shift = *app.shiftDialog;
  if (o.baseline.applied) {
    std::string note;
    // The dialog's current curve is passed so that the one subtracted before is replaced, not
    // added to.
    if (!CorrectSpectrumBaseline(S, o.baseline, shift.CorrectionCurve, note, error)) {
      error = file + ": " + error;
      return false;
    }
    // Kept so that ProcessSeries subtracts the same baseline from every member.
    shift.Correction = o.baseline;
    D.notes.push_back(note);
  }
  if (!o.refSolvent.empty()) {
    std::string note;
    if (!ReferenceToSolvent(app, o.refSolvent, note, error)) {
      error = file + ": " + error;
      return false;
    }
    D.notes.push_back(note);
  } else if (!o.refPoint) {
    shift.ReplaySolvent();  // the solvent the processing lines name, when they name one
  }
  // An empty or unknown unit leaves the axis unit as it is.
  if (o.unit == "ppm") S.Uaxis = Axis_Unit::ppm;
  else if (o.unit == "khz") S.Uaxis = Axis_Unit::kHz;
  else if (o.unit == "hz") S.Uaxis = Axis_Unit::Hz;
  else if (o.unit == "point") S.Uaxis = Axis_Unit::pointNO;
  if (o.rangeStart) {
    // Assumes rangeStop is set whenever rangeStart is.
    if (*o.rangeStop > S.points) {
      error = "--range " + I(*o.rangeStart) + ":" + I(*o.rangeStop) + " exceeds the " + I(S.points) + " points";
      return false;
    }
    S.start_p = *o.rangeStart;
    S.stop_p = *o.rangeStop;
  }
  // Runs after the point range, so it overrides it; bare numbers are read as points.
  if (o.rangeOnAxis) {
    const auto r = PointsOf(S, *o.rangeOnAxis, PositionUnit::Point, "--range", error);
    if (!r) return false;
    if (r->first == r->last) {
      error = "--range holds a single point; a plot needs two";
      return false;
    }
    S.start_p = r->first;
    S.stop_p = r->last;
  }
  // A spectrum holding NaN, infinities or values too large to handle is no result: never written.
  const auto n0 = static_cast<std::size_t>(std::clamp(S.points, 0, S.Capacity()));
  const dsp::Status sound =
      n0 == 0 ? dsp::Ok() : dsp::CheckResult({&S.sigr[1], n0}, {&S.sigi[1], n0}, {&S.yr[1], n0});
  if (!sound) {
    error = file + ": " + ChainFaultText(sound, S.fr, S.obsrf);
    return false;
  }
  // The offsets the transform left are checked as well.
  if (!std::isfinite(S.baseline)) {
    error = file + ": " + NotFiniteText(S.points);
    return false;
  }
  // Messages of the run (a missing window file, say) are errors for a batch.
  if (!D.messages.empty()) {
    error = joinMessages(D, "");
    return false;
  }
  return true;
}

namespace {

SpcOptions SpcOptionsOf(const ProcessOptions& o) {
  SpcOptions so;
  // Any other text, such as the default "sequential", keeps SpcOptions' own default format.
  if (o.format == "column") so.format = SpcFormat::Column;
  else if (o.format == "xy") so.format = SpcFormat::XY;
  else if (o.format == "realimag") so.format = SpcFormat::RealImag;
  else if (o.format == "polar") so.format = SpcFormat::Polar;
  so.absoluteMode = o.magnitude;
  return so;
}

}  // namespace

bool MakeFolderFor(const std::string& out, std::string& error) {
  // A bare file name has no parent and needs no folder; "out/a/b.txt" makes out/a when it is
  // missing.
  const std::filesystem::path dir = std::filesystem::path(out).parent_path();
  std::error_code ec;
  if (dir.empty() || std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::create_directories(dir, ec);
  if (!ec) return true;
  error = dir.string() + ": the folder cannot be made (" + ec.message() + ")";
  return false;
}

bool WriteOutput(App& app, const ProcessOptions& o, const std::string& out, std::string& error, FileSync sync) {
  Session& S = app.S;
  // The data set is only read: an output named like one of its files is refused, not written.
  for (const std::string& f : app.reader->FilesOfDataSet()) {
    std::error_code ec;
    // For an output that does not exist yet, equivalent reports an error and false, so new files
    // pass.
    if (std::filesystem::equivalent(out, f, ec)) {
      error = out + " is a file of the data set " + S.DataFile + ": the output must go elsewhere";
      return false;
    }
  }
  // Lower-cased, so ".PNG" also gives a picture.
  const std::string ext = ToLower(ExtractFileExt(out));
  if (ext == ".png" || ext == ".svg" || ext == ".pdf") {
    // The session draws on the picture's canvas, laid out at the asked size, and afterwards gets
    // its own canvas and work layout back even if writing failed.
    Canvas* keep = S.Bitmap;
    const bool ok = WritePicture(out, o.width, o.height, "Sorvel spectrum", [&](Canvas& c) {
      S.Bitmap = &c;
      layoutSurface(app, o.width, o.height);
    }, error);
    S.Bitmap = keep;
    layoutSurface(app, WorkWidth, WorkHeight);
    return ok;
  }
  std::string why;
  // An empty text means the extension names no exchange format, and the spectrum text is written
  // instead.
  if (const std::string text = ExchangeFileText(S, out); !text.empty()) {
    // JCAMP-DX and NMRPipe spectra for other programs, by the output's extension.
    if (!WriteFileAtomically(out, text, &why, sync)) {
      error = "SPC FileOutput Access Error!! (" + why + ")";
      return false;
    }
    return true;
  }
  const SpcOptions so = SpcOptionsOf(o);
  // The baseline is computed before writing these two formats.
  if (so.format == SpcFormat::Sequential || so.format == SpcFormat::Column) app.shiftDialog->Calc_Baseline();
  if (!WriteFileAtomically(out, SpectrumText(S, so), &why, sync)) {
    error = "SPC FileOutput Access Error!! (" + why + ")";
    return false;
  }
  return true;
}

namespace {

// One FID as read, waiting for a worker.
struct RawFid {
  // The member's number; re and im hold the o_points values read, copied so that the reader can
  // reuse the session's buffers.
  int k = 0;
  std::vector<double> re, im;
  std::int32_t points = 0;
  double signal0 = 0;
};

// What the FT command leaves in the session for FID k, put into a worker's own session.
void PutSpectrum(Session& W, const dsp::Spectrum& s, double signal0) {
  // Reserve first so that the copies fit; the buffers are 1-based, hence the offset of 1.
  W.Reserve(s.points);
  std::copy(s.re.begin(), s.re.end(), W.sigr.begin() + 1);
  std::copy(s.im.begin(), s.im.end(), W.sigi.begin() + 1);
  std::copy(s.yr.begin(), s.yr.end(), W.yr.begin() + 1);
  W.points = s.points;
  W.o_points = s.acquired;
  W.baseline = s.baseline;
  W.DC_offset_r = s.dcRe;
  W.DC_offset_i = s.dcIm;
  W.Signal0 = signal0;
  W.max_i = s.largest;
  W.phase_center = s.pivot;
  W.rpp = static_cast<double>(s.pivot - 1) / s.points;
}

}  // namespace

bool ProcessSeries(App& app, BatchDesktop& D, const ProcessOptions& o, const std::string& out, int jobs,
                   std::string& error) {
  Session& S = app.S;
  const int todat = S.todat;
  const std::string ext = ExtractFileExt(out);
  // For "spec.txt" the stem is "spec", and member k is written as the stem, SeriesSuffix(k, todat)
  // and ".txt".
  const std::string stem = out.substr(0, out.size() - ext.size());
  auto target = [&](int k) { return stem + SeriesSuffix(k, todat) + ext; };
  // The folder is synced once for the whole series; a failure sets `error`.
  auto syncAll = [&] {
    std::string why;
    if (!SyncFolder(ExtractFileDir(out), &why)) error = "SPC FileOutput Access Error!! (" + why + ")";
    return error.empty();
  };
  // FID 1 takes the full path, dialogs included; a single FID ends here.
  if (!ProcessFID(app, D, 1, o, error) || !WriteOutput(app, o, target(1), error, FileSync::Later)) return false;
  if (todat < 2) return syncAll();

  // FID 1 as the dialogs processed it, as data: every further FID gets the same.
  const dsp::Conditions c = AppliedConditions(S, *app.conditioning, app.phaseDialog->Absolute_Mode,
                                              app.shiftDialog->CurrentBaselineRegion(), D.rppAtFT, D.pickAtFT);
  const SpcOptions so = SpcOptionsOf(o);
  // A template session that each worker copies; the correction is copied before any thread starts.
  const Session first = S;
  // Every FID gets the baseline FID 1 got (asked for, or stated by the processing lines).
  const BaselineRecord correction = app.shiftDialog->Correction;
  dsp::PlanFor(S.points, todat - 1);

  std::mutex lock;
  std::condition_variable changed;
  std::deque<RawFid> queue;
  bool reading = true;
  std::string failure;  // the first error of any thread; everything stops at it
  // Keeps only the first error and wakes every waiting thread so that all of them stop.
  auto fail = [&](const std::string& why) {
    std::lock_guard<std::mutex> g(lock);
    if (failure.empty()) failure = why;
    changed.notify_all();
  };
  // Each worker keeps its session, spectrum and text from FID to FID: the same sizes every time,
  // so after the first FID nothing is allocated or paged in again.
  auto work = [&](Session& W, dsp::Spectrum& spec, std::string& text, const RawFid& f) {
    const dsp::Status st = dsp::Process({f.re, f.im, f.points}, c, spec);
    if (!st) return fail(S.DataFile + ": FID " + I(f.k) + ": " + ChainFaultText(st, S.fr, S.obsrf));
    PutSpectrum(W, spec, f.signal0);
    std::string why;
    std::vector<double> curve;
    if (std::string note; correction.applied && !CorrectSpectrumBaseline(W, correction, curve, note, why))
      return fail(S.DataFile + ": FID " + I(f.k) + ": " + why);
    SpectrumText(W, so, text);
    if (!WriteFileAtomically(target(f.k), text, &why, FileSync::Later))
      fail("SPC FileOutput Access Error!! (" + why + ")");
  };
  auto worker = [&] {
    try {
      Session W = first;
      dsp::Spectrum spec;
      std::string text;
      for (;;) {
        RawFid f;
        {
          std::unique_lock<std::mutex> g(lock);
          // Wakes for work, for the end of reading, or for a failure.
          changed.wait(g, [&] { return !queue.empty() || !reading || !failure.empty(); });
          // Stops on failure, or once reading is over and the queue has been drained.
          if (!failure.empty() || queue.empty()) return;
          f = std::move(queue.front());
          queue.pop_front();
          // Wakes the reader when it is waiting for room in the queue.
          changed.notify_all();
        }
        work(W, spec, text, f);
      }
    } catch (const std::exception& e) {
      fail(e.what());
    }
  };
  // At least one job and no more than the FIDs left: 8 jobs for 4 FIDs give 3, and 0 gives 1.
  jobs = std::max(1, std::min(jobs, todat - 1));
  std::vector<std::thread> pool;
  if (jobs > 1)
    for (int j = 0; j < jobs; ++j) pool.emplace_back(worker);
  std::optional<Session> W1;
  // With one job no thread is started: each FID is processed here, right after it is read.
  if (jobs == 1) W1.emplace(first);
  dsp::Spectrum spec1;
  std::string text1;
  for (int k = 2; k <= todat; ++k) {
    {
      std::lock_guard<std::mutex> g(lock);
      if (!failure.empty()) break;
    }
    // Read FID k as the series commands do, from the state the open left.
    restore(D.opened, S);
    S.datano = k;
    app.reader->ReadFID(k);
    if (app.reader->File_error) {
      fail(joinMessages(D, S.DataFile + ": FID " + I(k) + " cannot be read"));
      break;
    }
    const auto n = static_cast<std::size_t>(std::clamp(S.o_points, 0, S.Capacity()));
    RawFid f{k, std::vector<double>(S.sigr.begin() + 1, S.sigr.begin() + 1 + static_cast<std::ptrdiff_t>(n)),
             std::vector<double>(S.sigi.begin() + 1, S.sigi.begin() + 1 + static_cast<std::ptrdiff_t>(n)), S.points,
             S.sigr[1]};
    if (jobs == 1) {
      work(*W1, spec1, text1, f);
      continue;
    }
    std::unique_lock<std::mutex> g(lock);
    // At most 2 x jobs FIDs wait (8 with 4 jobs), which bounds memory while the reader runs ahead.
    changed.wait(g, [&] { return queue.size() < static_cast<std::size_t>(2 * jobs) || !failure.empty(); });
    queue.push_back(std::move(f));
    changed.notify_all();
  }
  {
    std::lock_guard<std::mutex> g(lock);
    // Lets the workers drain the queue and return.
    reading = false;
    changed.notify_all();
  }
  // Every thread is joined before `failure` is read.
  for (auto& t : pool) t.join();
  if (!failure.empty()) {
    error = failure;
    return false;
  }
  return syncAll();
}

bool WriteFIDs(App& app, BatchDesktop& D, int n, bool all, const std::string& format, const std::string& out,
               std::string& error) {
  static const std::vector<std::string> formats = {"dat", "smd", "sm2d"};
  const auto f = std::find(formats.begin(), formats.end(), format);
  if (f == formats.end()) {
    error = "unknown FID format " + format;
    return false;
  }
  OutputDialog dlg(app.S, app.D, *app.Ini, *app.Plot, *app.shiftDialog, *app.seriesDialog, *app.notes, *app.mainWindow);
  dlg.FormShow();
  // The index follows the order of `formats`: dat 0, smd 1, sm2d 2.
  dlg.spc_format.itemIndex = static_cast<int>(f - formats.begin());
  dlg.spc_formatClick();
  const std::string dir = ExtractFileDir(out);
  // A bare name goes to "./".
  dlg.Out_Dir.text = dir.empty() ? "./" : dir + "/";
  dlg.spc_file_name.text = ExtractFileName(out);
  // Marked as edited, so the dialog keeps the name given.
  dlg.FName_Modified = true;
  D.messages.clear();
  // A single member is loaded only when it is not the one in the session.
  if (!all && n != app.S.datano && !dlg.LoadMember(n)) {
    error = joinMessages(D, "FID " + I(n) + " cannot be read");
    return false;
  }
  // Every FID is written only for an array.
  dlg.ProcessAllBox.checked = all && app.S.todat > 1;
  dlg.spc_saveClick();
  if (!D.messages.empty()) {
    error = joinMessages(D, "");
    return false;
  }
  return true;
}

bool IntegrateFIDs(App& app, BatchDesktop& D, int first, int last, double start, double step,
                   std::vector<std::string>& lines, std::string& error) {
  OutputDialog dlg(app.S, app.D, *app.Ini, *app.Plot, *app.shiftDialog, *app.seriesDialog, *app.notes, *app.mainWindow);
  dlg.FormShow();
  dlg.FID_P1_Edit.text = I(first);
  dlg.FID_P2_Edit.text = I(last);
  dlg.InitialEdit.text = FloatToStr(start);
  dlg.StepEdit.text = FloatToStr(step);
  // Notes the data set already has stay out of the table.
  NotesWindow& notes = app.notes->Open();
  // Lines already in the notes are counted so that only the new ones are returned; an empty memo
  // counts as none.
  const std::size_t before = notes.Memo.text.empty() ? 0 : notes.Lines().size();
  D.messages.clear();
  dlg.ProcessAll_BtnClick();
  if (!D.messages.empty()) {
    error = joinMessages(D, "");
    return false;
  }
  const auto all = notes.Lines();
  // The min keeps the start within the lines if the notes got shorter.
  lines.assign(all.begin() + static_cast<std::ptrdiff_t>(std::min(before, all.size())), all.end());
  return true;
}

}  // namespace sorvel::cli
