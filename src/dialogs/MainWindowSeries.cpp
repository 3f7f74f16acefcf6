// Series navigation (">", "<", the index box), "=" (process another data set with the same
// conditions, in a second copy or here) with the hand-over start of that second copy, and "+"/"-"
// (add or subtract a scaled second FID).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>

#include "dialogs/ShiftDialog.h"
#include "session/HandOver.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/ExpandDialog.h"
#include "display/Plot1D.h"
#include "session/FidReader.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/RecordedConditions.h"
#include "dialogs/SeriesDialog.h"
#include "dialogs/StyleDialog.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"

namespace sorvel {

namespace {

const std::string Title = "  Sorvel (Ver.1.71)  ";

std::string IndexCaption(const Session& S, int n) {
  return Title + "：" + ExtractFileName(S.DataFile) + "（" + I(n) + "/" + I(S.todat) + "）";
}

// A hand-over file older than this was left by a start that never finished; its conditions
// belong to another moment and are not applied.
constexpr auto StaleAfter = std::chrono::minutes(10);

// The vertical window from the expand dialog's percentages of the data range.
void YFromPercentages(Session& S, const ExpandDialog& E) {
  double t = 100, b = 0;
  if (!StrToFloatStrict(E.Y_100.text, t)) t = 100;
  if (!StrToFloatStrict(E.Y_0.text, b)) b = 0;
  S.Y_top = S.min_sig + t * 0.01 * (S.max_sig - S.min_sig);
  S.Y_bottom = S.min_sig + b * 0.01 * (S.max_sig - S.min_sig);
}

// Puts the session back as it was before another data set was read into it; reading the old
// parameter file again also gives the readers back their state for it.
void Reopen(Session& S, FidReader& reader, const Session& before) {
  S = before;
  reader.get_FID_data();
  S = before;
}

// True when the vertical range is the automatic one of the trace on screen (all of it, or the
// part in view, as the "A" key fits it): the user has not fixed it.
bool AutomaticYRange(const Session& S) {
  if (S.points < 1) return true;
  auto same = [&](double hi, double lo) {
    const double tol = 1e-9 * std::max({std::fabs(hi), std::fabs(lo), 1e-300});
    return std::fabs(S.Y_top - hi) <= tol && std::fabs(S.Y_bottom - lo) <= tol;
  };
  auto extremes = [&](std::int32_t from, std::int32_t to, double& hi, double& lo) {
    hi = lo = S.yr[static_cast<std::size_t>(from)];
    for (std::int32_t i = from + 1; i <= to; ++i) {
      hi = std::max(hi, S.yr[static_cast<std::size_t>(i)]);
      lo = std::min(lo, S.yr[static_cast<std::size_t>(i)]);
    }
  };
  double hi = 0, lo = 0;
  extremes(1, S.points, hi, lo);
  if (same(hi, lo)) return true;
  const std::int32_t a = std::clamp(S.start_p, 1, S.points), b = std::clamp(S.stop_p, 1, S.points);
  if (a >= b) return false;
  extremes(a, b, hi, lo);
  return same(hi, lo);
}

}  // namespace

std::string MainWindowLogic::MemberDelayText(int n) {
  if (S.todat < 2 || S.Two_Dim) return {};
  const std::string key = S.DataFile + "\n" + S.mask + "\n" + I(S.todat);
  if (key != memberDelaysOf_) {
    memberDelaysOf_ = key;
    memberDelays_ = {};
    std::string error;
    if (S.mask == FidReader::BrukerFolder) DelaysOfDataSet(reader.Set.acquisition, ".dmp", S.todat, memberDelays_, error);
    else if (S.mask == FidReader::VarianFolder) DelaysOfDataSet(reader.Set.acquisition, ".vnp", S.todat, memberDelays_, error);
    else DelaysOfDataSet(S.DataFile, S.mask, S.todat, memberDelays_, error);
  }
  if (n < 1 || static_cast<std::size_t>(n) > memberDelays_.values.size()) return {};
  // The digits the list carries, not those of its binary form (0.1, not 0.10000000000000001).
  return memberDelays_.name + " = " + FloatToStrF(memberDelays_.values[static_cast<std::size_t>(n - 1)], FloatFormat::General, 12, 0) +
         (memberDelays_.unit.empty() ? "" : " " + memberDelays_.unit);
}

void MainWindowLogic::InitSeries() {
  NextBtn.OnClick = [this] { NextBtnClick(); };
  PrevBtn.OnClick = [this] { PrevBtnClick(); };
  datano_Edit.keyFilter = "0123456789";
  datano_Edit.OnEnter = [this] { datano_EditEnter(); };
  EqualBtn.OnClick = [this] { EqualBtnClick(); };
  SubtractBtn.OnClick = [this] { SubtractBtnClick(); };
  AddSubFactorEdit.keyFilter = "0123456789.-+eE";
  Param.OnClick = [this] { ParamClick(); };
}

// ---------------------------------------------------------------------------------------------
// Stepping

void MainWindowLogic::NextBtnClick() {
  if (S.datano >= S.todat) return;
  const int n = D.ShiftDown() ? S.todat : std::min<int>(S.datano + 1, S.todat);
  GoBack(n);
}

void MainWindowLogic::PrevBtnClick() {
  if (S.datano < 2) return;
  GoBack(D.ShiftDown() ? 1 : S.datano - 1);
}

void MainWindowLogic::datano_EditEnter() {
  const int old = S.datano;
  long long v = 0;
  if (!StrToIntStrict(datano_Edit.text, v)) v = old;
  v = std::clamp<long long>(v, 1, std::max(1, S.todat));
  datano_Edit.text = I(v);
  Changed();
  if (v != old) GoBack(static_cast<int>(v));
}

void MainWindowLogic::Reset_datano(int n) {
  S.datano = std::max(n, 1);
  datano_Edit.text = I(S.datano);
  Changed();
}

void MainWindowLogic::GoBack(int n) {
  // After the t2 pass the members are slices of the matrices, not FIDs of the file.
  if (S.Two_Dim && S.T2_FTed && TwoD.goBack) {
    TwoD.goBack(n);
    return;
  }
  Del_Line();
  plot.Del_Base();
  S.Array_Process = true;
  if (S.ShiftDlgFlag) shiftDialog.Hide();
  // A member that cannot be read or processed leaves the one on screen as it was.
  const std::vector<double> keepR(S.sigr.begin(), S.sigr.begin() + S.points + 1),
      keepI(S.sigi.begin(), S.sigi.begin() + S.points + 1), keepY(S.yr.begin(), S.yr.begin() + S.points + 1);
  const std::int32_t keepPoints = S.points;
  auto restore = [&] {
    std::copy(keepR.begin(), keepR.end(), S.sigr.begin());
    std::copy(keepI.begin(), keepI.end(), S.sigi.begin());
    std::copy(keepY.begin(), keepY.end(), S.yr.begin());
    S.points = keepPoints;
    datano_Edit.text = I(S.datano);
  };
  bool ok = true;
  // Unless the user fixed it, the vertical range follows the member: an inverted line of a
  // recovery series stays in view.
  const bool followY = S.AutoY || (S.status == status_type::SPEC && AutomaticYRange(S));
  if (S.status == status_type::FID) {
    ok = seriesDialog.GetTheFID(n);
    if (ok) {
      plot.cls();
      Image1.visible = true;
      plot.Plot_FID();
    }
  } else if (S.status == status_type::SPEC && !S.Two_Dim) {
    ok = seriesDialog.ProcessFID(n);
    if (ok) {
      plot.cls();
      S.GetMaxMin();
      if (followY) {
        S.Y_top = S.max_sig;
        S.Y_bottom = S.min_sig;
        expandDialog.Y_100.text = "100.0";
        expandDialog.Y_0.text = "0.0";
      } else if (S.ExpDlgFlag) {
        expandDialog.Calc_Y();
      }
      plot.Plot_Spec();
    }
  }
  if (ok) {
    Reset_datano(n);
    if (!S.Two_Dim) Caption = IndexCaption(S, n);
    XYBarPanels[4] = MemberDelayText(n);
  } else {
    restore();
  }
  S.Array_Process = false;
  plot.Plot_Base();
  D.Repaint();
  Changed();
}

// ---------------------------------------------------------------------------------------------
// "=": the same conditions on another data set

void MainWindowLogic::EqualBtnClick() {
  if (S.status == status_type::FID) {
    double x = 0;
    if (!StrToFloatStrict(AddSubFactorEdit.text, x) || !std::isfinite(x)) {
      D.ShowMessage("'" + AddSubFactorEdit.text + "' is not a valid floating point value");
      return;
    }
    Add_FID(x);
    return;
  }
  if (S.status != status_type::SPEC) return;
  ExpandDialog& E = expandDialog;
  E.Calc_Y();
  const double p0 = S.p0, p1 = S.p1, rpp = S.rpp, rmp = S.rmp, ppm0 = S.ppm0;
  const std::int32_t P = S.points;
  S.Array_Process = true;
  FidConditioning& cv = conditioning;

  if (!D.ShiftDown()) {
    S.Equal_Operation = true;
    HandOver h;
    h.conditions = CurrentConditions(S, cv, phaseDialog.Absolute_Mode);
    h.Equal_Phase = S.Equal_Phase;
    h.points = P;
    h.start_p = S.start_p;
    h.stop_p = S.stop_p;
    h.unit = UnitText(static_cast<int>(S.Uaxis));
    h.AbsOffset = S.AbsOffset;
    if (!StrToFloatStrict(E.Y_100.text, h.Y_100)) h.Y_100 = 100;
    if (!StrToFloatStrict(E.Y_0.text, h.Y_0)) h.Y_0 = 0;
    const std::string path = HandOverPath(exePath);
    std::string why;
    std::error_code ec;
    std::filesystem::create_directories(ExtractFileDir(path), ec);
    if (!WriteFileAtomically(path, HandOverText(h), &why)) {
      D.ShowMessage("Cannot write the hand-over file " + path + ": " + why);
      return;
    }
    if (!D.StartProcess(exePath, {"Open"})) {
      // Nobody will read it: a later copy must not take these conditions for its own.
      std::filesystem::remove(path, ec);
      D.ShowMessage("Cannot start a second copy of Sorvel (" + exePath + ")");
    }
    return;
  }

  // Shift: the other data set comes into this window.
  Del_Line();
  plot.Del_Base();
  const Session before = S;
  const bool keptCutEnd = cv.Record.tailCut.applied, keptZF = cv.Record.zeroFill.applied;
  const std::int32_t keptCutEndPoint = cv.Record.tailCut.points, keptZFPoint = cv.Record.zeroFill.points;
  GetFidFile();
  if (S.Equal_Phase) {
    S.p0 = p0;
    S.p1 = p1;
    S.rpp = rpp;
  }
  S.rmp = rmp;
  S.ppm0 = ppm0;
  if (reader.File_error || S.DataFile.empty()) {
    S.DataFile = S.Old_File;
    S.Array_Process = false;
    plot.Plot_Base();
    Changed();
    return;
  }
  if (S.ShiftDlgFlag) shiftDialog.Hide();
  plot.cls();
  plot.Clr_Axis();
  if (P < S.o_points) {
    cv.Record.tailCut.points = P;
    cv.Cut_End();
  } else {
    cv.Record.zeroFill.applied = true;
    cv.Record.zeroFill.points = P;
  }
  Reset_datano(1);
  if (!seriesDialog.ProcessFID(1)) {
    // the conditions do not fit the other data set: the spectrum on screen stays
    const std::string tried = S.DataFile;
    Reopen(S, reader, before);
    cv.Record.tailCut.applied = keptCutEnd;
    cv.Record.zeroFill.applied = keptZF;
    cv.Record.tailCut.points = keptCutEndPoint;
    cv.Record.zeroFill.points = keptZFPoint;
    S.Old_File = tried;
    datano_Edit.text = I(S.datano);
    plot.Plot_Axis();
    plot.Plot_Spec();
    plot.Plot_Base();
    D.Repaint();
    Changed();
    return;
  }
  S.Dim0.obsrf0 = S.obsrf;
  S.Dim0.fr0 = S.fr;
  S.SetPerPoint(S.Dim0);
  S.ppm_per_point = S.Dim0.ppm_per_point0;
  S.Hz_per_point = S.Dim0.Hz_per_point0;
  S.Array_Process = false;
  S.GetMaxMin();
  YFromPercentages(S, E);
  Set_Panels();
  if (S.todat > 1) Caption = IndexCaption(S, S.datano);
  plot.Plot_Spec();
  plot.Plot_Axis();
  if (S.todat <= 1) FT1.enabled = false;
  Phase.enabled = true;
  shiftDialog.Modify_Param_File();
  D.Repaint();
  Changed();
}

void MainWindowLogic::HandOverStart() {
  const std::string path = HandOverPath(exePath);
  // The conditions are checked before a data set is asked for: a copy that cannot use them says
  // so at once and stays an ordinary window.
  std::string text, why;
  if (!FileExists(path) || !ReadWholeFile(path, text)) {
    D.ShowMessage("No hand-over file " + path + ": this copy was started without conditions to take over.");
    return;
  }
  std::error_code ec;
  const auto age = std::filesystem::file_time_type::clock::now() - std::filesystem::last_write_time(path, ec);
  if (!ec && age > StaleAfter) {
    std::filesystem::remove(path, ec);
    D.ShowMessage("The hand-over file " + path + " is stale (written " +
                    I(std::chrono::duration_cast<std::chrono::minutes>(age).count()) +
                    " minutes ago) and was not used.");
    return;
  }
  HandOver h;
  if (!ParseHandOver(text, h, why)) {
    D.ShowMessage("The hand-over file " + path + " cannot be used: " + why);
    return;
  }
  // The data set: named before "Open" on the command line, or chosen now.
  std::string named;
  if (args.size() >= 2 && (FileExists(args.front()) || DirectoryExists(args.front())))
    named = ExpandShortName(args.front());
  args.clear();  // taken here; the show handler must not open it a second time
  if (!named.empty()) Droped_File(named);
  else FID1Click();
  if (reader.File_error || S.status != status_type::FID) return;  // the file stays for a later copy

  FidConditioning& cv = conditioning;
  S.Equal_Operation = true;
  S.Equal_Phase = h.Equal_Phase;
  // The phase only when the first copy asked for it; the steps are replayed in their fixed order.
  ApplyConditions(h.conditions, S, cv, phaseDialog.Absolute_Mode, h.Equal_Phase);
  if (h.Equal_Phase) S.Pick_Phase_Center = false;
  S.points = h.points;
  S.phase_center = static_cast<std::int32_t>(Round(S.points * S.rpp)) + 1;
  S.start_p = h.start_p;
  S.stop_p = h.stop_p;
  expandDialog.Y_100.text = Fw(h.Y_100, 0, 3);
  expandDialog.Y_0.text = Fw(h.Y_0, 0, 3);
  ftDialog.SwapRIBox.checked = h.conditions.swapRealImag;
  std::filesystem::remove(path, ec);

  S.get_maxi();
  S.baseline = 0;
  ShiftDialog& sh = shiftDialog;
  sh.Base_x0 = 1;
  sh.Base_x1 = std::max(1, S.points / 16);
  sh.Base_y0 = S.Yoff;
  sh.Base_y1 = S.Ymax + S.Yoff;
  Reset_datano(1);
  if (!seriesDialog.ProcessFID(1)) return;  // told why; the FID stays on screen
  S.status = status_type::SPEC;
  if (const int u = UnitOfText(h.unit); u >= 0) S.Uaxis = static_cast<Axis_Unit>(u);
  S.Dim0.obsrf0 = S.obsrf;
  S.Dim0.fr0 = S.fr;
  S.Dim0.points0 = S.points;
  S.Dim0.ppm00 = S.ppm0;
  S.Dim0.ref_point0 = static_cast<std::int32_t>(Round(S.points * S.rmp)) + 1;
  S.Dim0.UAxis0 = S.Uaxis;
  S.SetPerPoint(S.Dim0);
  S.ppm_per_point = S.Dim0.ppm_per_point0;
  S.Hz_per_point = S.Dim0.Hz_per_point0;
  S.Array_Process = false;
  S.GetMaxMin();
  YFromPercentages(S, expandDialog);
  Set_Panels();
  if (S.todat > 1) Caption = IndexCaption(S, S.datano);
  S.ref_point = static_cast<std::int32_t>(Round(S.points * S.rmp)) + 1;
  sh.RewriteShiftEdit();
  sh.Calc_Baseline();
  plot.cls();
  plot.Plot_Spec();
  plot.Plot_Axis();
  S.AbsOffset = h.AbsOffset;
  styleDialog.AbsOffsetBox.checked = h.AbsOffset;
  if (S.todat <= 1) FT1.enabled = false;
  Phase.enabled = true;
  sh.Modify_Param_File();
  D.Repaint();
  Changed();
}

// ---------------------------------------------------------------------------------------------
// "+" and "-"

void MainWindowLogic::SubtractBtnClick() {
  Del_Line();
  if (S.status != status_type::FID) return;
  double x = 0;
  if (!StrToFloatStrict(AddSubFactorEdit.text, x) || !std::isfinite(x)) {
    D.ShowMessage("'" + AddSubFactorEdit.text + "' is not a valid floating point value");
    return;
  }
  Add_FID(-x);
}

void MainWindowLogic::Add_FID(double x) {
  const std::string keptCaption = Caption, keptFile = S.DataFile;
  const Session before = S;
  const std::int32_t N = S.points;
  const double fr = S.fr, obsrf = S.obsrf;
  GetFidFile();
  if (!reader.File_error && !S.DataFile.empty()) {
    const std::string second = S.DataFile;
    // Adding FIDs of other spectral widths or nuclei would give a meaningless sum.
    const auto differs = [](double a, double b) { return std::abs(a - b) > 1e-6 * std::max(std::abs(a), std::abs(b)); };
    if (differs(S.fr, fr) || differs(S.obsrf, obsrf)) {
      D.ShowMessage(second + " was taken at " + FloatToStr(S.fr) + " Hz and " + FloatToStr(S.obsrf) + " MHz, " +
                      ExtractFileName(keptFile) + " at " + FloatToStr(fr) + " Hz and " + FloatToStr(obsrf) +
                      " MHz: nothing was added.");
      Reopen(S, reader, before);
    } else {
      S.points = std::min(N, S.points);
      for (std::int32_t k = 1; k <= S.points; ++k) {
        S.sigr[k] = x * S.sigr[k] + before.sigr[k];
        S.sigi[k] = x * S.sigi[k] + before.sigi[k];
      }
      plot.cls();
      plot.Plot_FID();
      GoBackPanel.visible = false;
      Caption = keptCaption + (x > 0 ? "+" : "-") + second;
    }
  }
  S.DataFile = keptFile;
  D.Repaint();
  Changed();
}

}  // namespace sorvel
