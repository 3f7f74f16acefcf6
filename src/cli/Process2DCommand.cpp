#include "Process2DCommand.h"

#include <CLI/CLI.hpp>
#include <cmath>
#include <iostream>

#include "PictureCanvas.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "dsp/AcquisitionMode.h"
#include "FTRequest.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/RecordedConditions.h"
#include "dialogs/Slices2D.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/Transform2D.h"
#include "dsp/ProcessingChain.h"
#include "session/ProcessingConditions.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/ContourDialog.h"
#include "dialogs/OutputDialog2D.h"
#include "session/Data2D.h"
#include "dialogs/TwoDWindow.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"
#include "session/FidReader.h"
#include "session/VendorReplay.h"

namespace sorvel::cli {

namespace {

int Usage(const std::string& what) {
  std::cerr << "sorvel-cli: " << what << "\n";
  return 2;
}

int Failed(BatchDesktop& D, const std::string& fallback) {
  std::string r;
  for (const auto& m : D.messages) r += (r.empty() ? "" : "; ") + m;
  std::cerr << "sorvel-cli: " << (r.empty() ? fallback : r) << "\n";
  return 1;
}

}  // namespace

CLI::App* AddProcess2D(CLI::App& cl, Process2DArgs& a) {
  auto* c = cl.add_subcommand("process2d", "Both 2D transforms; a saved 2D spectrum, an XYZ table or a contour map");
  c->add_option("FILE", a.file, "Parameter or data file of a 2D data set")->required();
  c->add_option("-o,--output", a.out, "Output: .2dp (with .2dd), .xyz, or a .png/.svg/.pdf contour map")->required();
  // F2, as for "process"
  ProcessOptions& o = a.f2;
  c->add_option("--dc", a.f2Texts.dc, "F2 DC offset: auto, off or the number of final points averaged");
  c->add_option("--cut", o.cut, "Cut N head points of every FID (a Bruker filter's delay)")->check(CLI::NonNegativeNumber);
  auto* zf = c->add_option("--zf", o.zf, "F2 zero fill to N points")->check(CLI::Range(4, 65536));
  c->add_option("--cut-end", o.cutEnd, "F2 truncation to N points")->check(CLI::Range(4, 65536))->excludes(zf);
  auto* lb = c->add_option("--lb", o.lb, "F2 exponential broadening, Hz")->check(CLI::NonNegativeNumber);
  c->add_option("--gb", o.gb, "F2 Gaussian broadening, Hz")->check(CLI::NonNegativeNumber)->excludes(lb);
  c->add_option("--window", a.f2Texts.window, "F2 window: exp, gauss, sine[,OFFSET], qsine[,OFFSET] or a file");
  c->add_flag("--swap-ri", o.swapRI, "Swap real and imaginary parts");
  c->add_flag("--no-filter-correction", a.noFilterCorrection,
              "Keep the rest of a digital filter's delay (Bruker) instead of removing it with the transform");
  c->add_option("--phase", a.f2Texts.phase, "F2 phase P0[,P1] in degrees");
  c->add_option("--pivot", o.pivot, "F2 phase centre point")->check(CLI::PositiveNumber);
  c->add_flag("--magnitude", o.magnitude, "F2 in magnitude");
  c->add_option("--ref", a.f2Texts.ref, "F2 POINT=PPM reference");
  c->add_option("--unit", o.unit, "F2 axis unit")->check(CLI::IsMember({"ppm", "khz", "hz", "point"}));
  // F1
  c->add_option("--f1-zf", a.f1zf, "F1 zero fill to N points (default: the next power of two)")->check(CLI::Range(4, 65536));
  c->add_option("--f1-lb", a.f1lb, "F1 exponential broadening, Hz")->check(CLI::NonNegativeNumber);
  c->add_option("--f1-window", a.f1window, "F1 window: exp, gauss, sine[,OFFSET], qsine[,OFFSET]");
  c->add_option("--f1-phase", a.f1phase, "F1 phase P0[,P1] in degrees");
  c->add_flag("--f1-magnitude", a.f1magnitude, "F1 in magnitude (always for qf data)");
  c->add_option("--f1-dwell", a.f1dwell, "F1 sampling interval, us (default: the data set's)")->check(CLI::PositiveNumber);
  c->add_option("--f1-freq", a.f1freq, "F1 frequency, MHz (default: the data set's)")->check(CLI::PositiveNumber);
  c->add_option("--mode", a.mode, "Acquisition mode (default: the data set's)")
      ->check(CLI::IsMember({"auto", "hypercomplex", "t1-real", "states-tppi", "tppi", "echo-antiecho", "qf"}));
  // The map
  c->add_option("--levels", a.levels, "Contour levels POSITIVE[,NEGATIVE], or auto: the lowest five times the noise of the matrix");
  c->add_option("--lowest", a.lowest, "Lowest level, per cent of the largest peak")->check(CLI::Range(0.01, 99.99));
  c->add_option("--highest", a.highest, "Highest level, per cent of the largest peak")->check(CLI::Range(0.01, 99.99));
  c->add_option("--size", a.size, "Picture size WxH in pixels");
  auto* vendor = c->add_flag("--vendor-processing", a.vendorProcessing,
                             "Replay the processing the spectrometer stored with the data, in both dimensions");
  for (const char* name : {"--dc", "--cut", "--zf", "--cut-end", "--lb", "--gb", "--window", "--swap-ri",
                           "--no-filter-correction", "--phase", "--pivot", "--magnitude", "--f1-zf", "--f1-lb",
                           "--f1-window", "--f1-phase", "--f1-magnitude"})
    vendor->excludes(c->get_option(name));
  return c;
}

std::string Check2DOptions(Process2DArgs& a, Process2DPlan& plan) {
  std::string why;
  if (!TakeConditions(a.f2Texts, a.f2, why)) return why;
  a.f2.filterCorrection = !a.noFilterCorrection;
  plan.mode.reset();
  if (a.mode != "auto") plan.mode = dsp::ModeFromName(a.mode);
  ProcessOptions& f1 = plan.f1;
  f1 = ProcessOptions{};
  f1.lb = a.f1lb;
  f1.zf = a.f1zf;
  if (!TakeConditions({"off", a.f1window, a.f1phase, ""}, f1, why)) return "F1 " + why;
  if (!f1.windowFile.empty()) return "--f1-window: expected exp, gauss, sine[,OFFSET] or qsine[,OFFSET]";
  return {};
}

bool Make2D(App& app, BatchDesktop& D, const Process2DArgs& a, Process2DPlan& plan, std::string& error,
            std::vector<std::string>& warnings, std::vector<std::string>* notes) {
  Session& S = app.S;
  auto failed = [&](std::string fallback) {  // (a copy: it may be `error` itself)
    error.clear();
    for (const auto& m : D.messages) error += (error.empty() ? "" : "; ") + m;
    if (error.empty()) error = fallback;
    D.messages.clear();
    return false;
  };
  auto warn = [&] {
    warnings.insert(warnings.end(), D.messages.begin(), D.messages.end());
    D.messages.clear();
  };
  if (!OpenData(app, D, a.file, error)) return false;
  ProcessOptions f2 = a.f2;
  std::optional<StoredProcessing> storedF1;
  if (a.vendorProcessing) {
    f2.stored = ReadStoredProcessing(S.DataFile, S.mask, app.reader->Set, error);
    if (!f2.stored) return false;
    storedF1 = f2.stored->F1();
    std::vector<std::string> left;
    for (const std::string& n : ReplayOf(*f2.stored, S.o_points, S.fr).notReplayed) left.push_back("F2: " + n);
    if (storedF1) {
      for (const std::string& n : ReplayOf(*storedF1, 1, 1).notReplayed) left.push_back("F1: " + n);
    } else {
      left.push_back("F1: the data set stores no F1 processing; F1 is transformed as without --vendor-processing");
    }
    if (notes) notes->insert(notes->end(), left.begin(), left.end());
  }
  if (!ProcessFID(app, D, 1, f2, error)) return false;
  FidConditioning& cv = *app.conditioning;
  MainWindowLogic& M = *app.mainWindow;
  Transform2D T(S, D, *app.reader, cv, *app.data2D, app.phaseDialog->Absolute_Mode,
                app.shiftDialog->CurrentBaselineRegion());
  // The t2 pass, in the mode the data set states unless one is asked for.
  Pass2DSettings ps;
  const std::optional<dsp::AcquisitionMode> stated = T.Begin();
  ps.mode = plan.mode ? *plan.mode : stated.value_or(dsp::AcquisitionMode::Hypercomplex);
  ps.windowKind = cv.Record.windowKind;
  ps.secondSign = app.data2D->F1.secondSign;
  app.data2D->Imag_Scaling_Factor = 1;
  if (!T.Rows(ps)) return failed(a.file + ": not a 2D data set");
  warn();
  // The t1 interferogram at the F2 phase centre, as the window shows it after the pass.
  S.ON_Screen = 1;
  S.points = S.t1_points;
  S.datano = std::clamp(S.phase_center, 1, 65535);
  app.slices2D->ShowT1Slice(S.phase_center);
  S.o_points = S.Dim1.o_points0;
  S.status = status_type::FID;
  S.Pick_Phase_Center = true;
  S.Array_Process = false;
  // F1 set up on it: no DC correction, zero fill, window; the frequency and interval asked for.
  ProcessOptions f1 = plan.f1;
  int zf = f1.zf;
  if (zf == 0) {
    zf = 4;
    while (zf < S.Dim1.o_points0) zf *= 2;
  }
  f1.dc = "off";
  f1.swapRI = S.Swap_RI;  // the interferogram is transformed with the binding F2 left
  f1.zf = zf;
  f1.cutEnd = 0;
  D.windowFile.clear();
  ConditioningRecord record;
  std::int32_t length = 0;
  std::optional<VendorReplay> replayF1;
  if (storedF1) {
    // F1 as the spectrometer processed it: its size, window, phase (no filter in t1).
    replayF1 = ReplayOf(*storedF1, S.o_points, S.fr);
    record = replayF1->conditioning;
    length = replayF1->points;
  } else if (!RecordConditions(app, f1, record, error, &length)) {
    return failed(error);
  }
  cv.Record = record;
  F1Texts texts = F1TextsOf(S);
  if (a.f1freq > 0) texts.frequency = FloatToStr(a.f1freq);
  if (a.f1dwell > 0) texts.interval = FloatToStr(a.f1dwell);
  S.points = length;
  T.BeforeF1Transform(texts);
  // The F1 transform of the interferogram, as the FT command makes it.
  S.Recover_Par(S.Dim1);
  S.p0 = S.p02;
  S.p1 = S.p12;
  S.rpp = S.rpp2;
  S.rmp = S.rmp1;
  S.ppm0 = S.ppm01;
  if (replayF1) {
    // The window's times need F1's own width, known from here on.
    replayF1 = ReplayOf(*storedF1, S.o_points, S.fr);
    cv.UseWeights(replayF1->weights);
    S.p0 = replayF1->p0;
    S.p1 = replayF1->p1;
    S.rpp = replayF1->PivotFraction();
    S.Pick_Phase_Center = false;
    S.pdiz = 0;
    app.phaseDialog->Absolute_Mode = replayF1->magnitude;
  }
  const dsp::Conditions c = AsRunChain(CurrentConditions(S, cv, app.phaseDialog->Absolute_Mode), cv.UserWeights(),
                                       S.fr, S.obsrf, S.Pick_Phase_Center, S.pdiz, std::nullopt);
  dsp::Spectrum spec;
  if (const dsp::Status st = dsp::Process(FidOf(S, S.o_points), c, spec); !st) {
    D.messages.push_back(ChainFaultText(st, S.fr, S.obsrf));
    return failed(a.file + ": the F1 transform failed");
  }
  TakeSpectrum(S, spec, false);
  S.status = status_type::SPEC;
  S.phase_center = spec.pivot;
  S.Pick_Phase_Center = false;
  if (S.points > 0) S.rpp = static_cast<double>(S.phase_center - 1) / S.points;
  M.SpectrumReady(true);
  if (!D.messages.empty()) return failed(a.file + ": the F1 transform failed");
  if (f1.p0) S.p0 = *f1.p0;
  if (f1.p1) S.p1 = *f1.p1;
  if (a.f1magnitude) app.phaseDialog->Absolute_Mode = true;
  // The t1 pass, with the F1 page's frequency, interval and contour levels as shown.
  ps.mode = app.data2D->Mode;
  ps.windowKind = cv.Record.windowKind;
  ApplyF1Texts(S, F1TextsOf(S));
  // (The baseline region is F1's now.)
  Transform2D T1(S, D, *app.reader, cv, *app.data2D, app.phaseDialog->Absolute_Mode,
                 app.shiftDialog->CurrentBaselineRegion());
  if (!T1.Columns(ps)) return failed(a.file + ": the t1 transform failed");
  ContourTexts contour = ContourTextsOf(S);
  if (!TakeContourTexts(S, contour, error)) return failed(error);
  Create_Spec_2D(app);
  if (!app.window2D) return failed(a.file + ": the t1 transform failed");
  M.ShowMaxF1();
  warn();
  return true;
}

int RunProcess2D(Process2DArgs& a, const std::string& exe) {
  Process2DPlan plan;
  if (const std::string why = Check2DOptions(a, plan); !why.empty()) return Usage(why);
  int nPos = 0, nNeg = -1;
  const bool autoLevels = a.levels == "auto";
  if (!a.levels.empty() && !autoLevels) {
    const auto comma = a.levels.find(',');
    long long p = 0, n = 0;
    if (!StrToIntStrict(a.levels.substr(0, comma), p) || p < 1 || p > 100 ||
        (comma != std::string::npos && (!StrToIntStrict(a.levels.substr(comma + 1), n) || n < 0 || n > 100)))
      return Usage("--levels: expected POSITIVE[,NEGATIVE] from 1 (0) to 100, got '" + a.levels + "'");
    nPos = static_cast<int>(p);
    nNeg = comma == std::string::npos ? -1 : static_cast<int>(n);
  }
  const std::string ext = ToLower(ExtractFileExt(a.out));
  if (ext != ".2dp" && ext != ".xyz" && ext != ".png" && ext != ".svg" && ext != ".pdf")
    return Usage("-o: expected a .2dp, .xyz, .png, .svg or .pdf file, got '" + a.out + "'");
  long long w = 0, h = 0;
  {
    const auto x = a.size.find('x');
    if (x == std::string::npos || !StrToIntStrict(a.size.substr(0, x), w) || !StrToIntStrict(a.size.substr(x + 1), h) ||
        w < 200 || h < 200 || w > 20000 || h > 20000)
      return Usage("--size: expected WxH between 200 and 20000 pixels, got '" + a.size + "'");
  }

  BatchDesktop D;
  App app(D, exe);
  Session& S = app.S;
  std::string err;
  std::vector<std::string> warnings, notes;
  const bool made = Make2D(app, D, a, plan, err, warnings, &notes);
  for (const auto& m : notes) std::cerr << "sorvel-cli: note: " << m << "\n";
  for (const auto& m : warnings) std::cerr << "sorvel-cli: warning: " << m << "\n";
  if (!made) {
    std::cerr << "sorvel-cli: " << err << "\n";
    return 1;
  }
  TwoDWindow& W = *app.window2D;
  if (nPos > 0) S.No_of_Contour[1] = nPos;
  if (nNeg >= 0) S.No_of_Contour[2] = nNeg;
  if (a.highest > 0) S.UpperLevel = a.highest / 100;
  if (a.lowest > 0) S.LowerLevel = a.lowest / 100;
  if (S.LowerLevel > S.UpperLevel) std::swap(S.LowerLevel, S.UpperLevel);
  if (autoLevels) {
    // As the contour dialog's "Auto": from the noise up to the largest point.
    ContourDialog& C = *W.ContourDlg;
    C.FormShow();
    // Negative peaks as deep as a tenth of the highest (the CH2 groups of an edited HSQC, the
    // negative half of a phase-sensitive map) get as many levels as the positive ones; shallower
    // dips are artefacts. (In the dialog the user sets the negative count beside "Auto".)
    const Data2D& P = *app.data2D;
    if (P.Base_Value - P.Min_2D >= 0.1 * std::fabs(P.Max_2D - P.Base_Value)) C.ContourNoN.text = "10";
    C.AutoLevelsClick();
  }
  W.ContourDlg->SetUp_Contours();
  OutputDialog2D& O = *W.OutPut2DDlg;
  O.FormShow();
  bool ok = MakeFolderFor(a.out, err);
  if (ok && ext == ".2dp") {
    ok = O.SaveBinary(a.out, err);
  } else if (ok && ext == ".xyz") {
    ok = WriteFileAtomically(a.out, O.XYZText(), &err);
  } else if (ok) {
    // The page of the output dialog, sized to the picture: 17 cm wide, 16 cm high.
    O.DPcm = std::min(w / 17.0, h / 16.0);
    O.P_Width.text = I(std::max<long long>(1, std::llround(O.DPcm / 50)));
    O.P_Width2.text = O.P_Width.text;
    O.WritePicture = [&](const std::string& kind, int pw, int ph, const std::function<void(Canvas&)>& draw,
                         const std::string& path, std::string& error) {
      return WritePicture(kind, pw, ph, O.DPcm * 2.54, draw, path, error);
    };
    ok = O.SavePicture(a.out, err);
  }
  if (!ok || !D.messages.empty()) {
    if (!err.empty()) D.messages.push_back(err);
    return Failed(D, a.out + ": cannot be written");
  }
  return 0;
}

}  // namespace sorvel::cli
