#include "dialogs/PhaseDialog.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dialogs/ShiftDialog.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/ProcessingLines.h"
#include "display/Canvas.h"
#include "dialogs/ExpandDialog.h"
#include "display/Plot1D.h"
#include "dsp/Phase.h"
#include "session/FidReader.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"

namespace sorvel {

// ---------------------------------------------------------------------------------------------
// The dialog

PhaseDialog::PhaseDialog(App& app) : DialogBase(app.D, "Phasing"), A(app) {
  Width = 188;
  Height = 298;
  reg(Label1, "Label1").caption = "0-th";
  reg(p0value, "p0value", ControlKind::Edit).text = "0";
  reg(Label2, "Label2").caption = "1-st";
  reg(p1value, "p1value", ControlKind::Edit).text = "0";
  reg(LabelCoarse, "LabelCoarse").caption = "Coarse";
  reg(LabelFine, "LabelFine").caption = "Fine";
  reg(P0SpinCoarse, "P0SpinCoarse", ControlKind::SpinButton);
  reg(P0SpinFine, "P0SpinFine", ControlKind::SpinButton);
  reg(P1SpinCoarse, "P1SpinCoarse", ControlKind::SpinButton);
  reg(P1SpinFine, "P1SpinFine", ControlKind::SpinButton);
  // Each spin button says what one click does.
  P0SpinCoarse.caption = "10\u00B0";
  P0SpinCoarse.hint = "0-th order phase up or down by 10 degrees";
  P0SpinFine.caption = "1\u00B0";
  P0SpinFine.hint = "0-th order phase up or down by 1 degree";
  P1SpinCoarse.caption = "10";
  P1SpinCoarse.hint = "1-st order phase up or down by 10";
  P1SpinFine.caption = "1";
  P1SpinFine.hint = "1-st order phase up or down by 1";
  reg(OKBtn, "OKBtn", ControlKind::Button).caption = "OK";
  OKBtn.hint = "Set current values";
  reg(CancelBtn, "CancelBtn", ControlKind::Button).caption = "Cancel";
  CancelBtn.hint = "Abort current phasing";
  reg(OrgBtn, "OrgBtn", ControlKind::Button).caption = "Original";
  OrgBtn.hint = "Both values to be 0.0";
  reg(Abs_Mode, "Abs_Mode", ControlKind::Button).caption = "Absolute";
  Abs_Mode.hint = "sqrt(r*r+i*i)";
  reg(AutoBtn, "AutoBtn", ControlKind::Button).caption = "Auto";
  AutoBtn.hint = "Find the phases automatically";
  reg(AutoFirstBox, "AutoFirstBox", ControlKind::CheckBox).caption = "Auto: 1st order too";
  AutoFirstBox.checked = true;
  reg(Panel1, "Panel1", ControlKind::Panel);
  reg(Reset_Y_W_P, "Reset_Y_W_P", ControlKind::CheckBox, "Panel1").caption = "Reset Y when phasing";
  Reset_Y_W_P.hint = "Aadjust Y gains";
  reg(P_CenterChange, "P_CenterChange", ControlKind::CheckBox, "Panel1").caption = "Select Phase Center";
  P_CenterChange.hint = "Move phase center";
  reg(Show_AllBox, "Show_AllBox", ControlKind::CheckBox, "Panel1").caption = "Show All Points";
  Show_AllBox.hint = "To close looking";

  p0value.keyFilter = p1value.keyFilter = "0123456789-.";
  p0value.OnEnter = [this] { p0valueEnter(); };
  p1value.OnEnter = [this] { p1valueEnter(); };
  P0SpinCoarse.OnSpin = [this](int d) { P0SpinCoarseSpin(d); };
  P0SpinFine.OnSpin = [this](int d) { P0SpinFineSpin(d); };
  P1SpinCoarse.OnSpin = [this](int d) { P1SpinCoarseSpin(d); };
  P1SpinFine.OnSpin = [this](int d) { P1SpinFineSpin(d); };
  OKBtn.OnClick = [this] { OKBtnClick(); };
  CancelBtn.OnClick = [this] { CancelBtnClick(); };
  OrgBtn.OnClick = [this] { OrgBtnClick(); };
  Abs_Mode.OnClick = [this] { Abs_ModeClick(); };
  AutoBtn.OnClick = [this] { AutoBtnClick(); };
  Show_AllBox.OnClick = [this] { Show_AllBoxClick(); };
  Reset_Y_W_P.OnClick = [this] { Reset_Y_W_PClick(); };

  pyr.assign(2, 0.0);
  px.assign(2, 0);
}

void PhaseDialog::Do_Phase(double skew) {
  Session& S = A.S;
  const std::int32_t N = std::min(S.points, S.Capacity());
  if (N < 1) return;
  const auto n = static_cast<std::size_t>(N);
  const std::span<const double> sr(S.sigr.data() + 1, n), si(S.sigi.data() + 1, n);
  const std::span<double> yr(S.yr.data() + 1, n);
  if (Absolute_Mode) dsp::Magnitude(sr, si, yr);
  else dsp::Phase(sr, si, yr, {S.p0, S.p1, S.phase_center, S.pdiz, skew});
}

void PhaseDialog::AcculatePhase() {
  Session& S = A.S;
  A.Plot->cls();
  A.Plot->Del_Base();
  Do_Phase(0);
  p_center();
  S.GetMaxMin();
  if (!A.S.Reset_Y_When_Phasing) {
    S.Y_top = S.max_sig;
    S.Y_bottom = S.min_sig;
  }
  S.PhaseDlgFlag = false;
  if (A.shiftDialog) A.shiftDialog->SpectrumPhased();
  Hide();
}

void PhaseDialog::Setting() {
  Session& S = A.S;
  p0value.text = FloatToStr(S.p0);
  p1value.text = FloatToStr(S.p1);
  total_point = std::max(1, S.stop_p - S.start_p + 1);
  plot_point = Show_AllBox.checked ? total_point : S.ImageWidth / 2;
  plot_point = std::clamp(plot_point, 1, total_point);
  if (pyr.size() < static_cast<std::size_t>(plot_point) + 1) {
    pyr.resize(static_cast<std::size_t>(plot_point) + 1);
    px.resize(static_cast<std::size_t>(plot_point) + 1);
  }
  if (plot_point > 1) {
    previewStep = static_cast<double>(total_point - 1) / (plot_point - 1);
    const double xstep = S.Xmax * previewStep / (total_point - 1);
    for (std::int32_t i = 1; i <= plot_point; ++i) px[i] = static_cast<int>(Round((i - 1) * xstep));
  } else {
    // a single displayed point: the preview is that point
    previewStep = 0;
    px[1] = 0;
  }
  const double h = S.Y_top - S.Y_bottom;
  yScale = h != 0 ? S.Ymax / h : 0;
  Changed();
}

void PhaseDialog::Phasing() {
  Session& S = A.S;
  const std::int32_t N = S.points;
  Editing = false;
  A.Plot->cls();
  if (N < 1) return;
  const auto n = static_cast<std::size_t>(std::min(N, S.Capacity()));
  dsp::PhasePreview({S.sigr.data() + 1, n}, {S.sigi.data() + 1, n}, N, S.start_p, previewStep,
                    {pyr.data() + 1, static_cast<std::size_t>(plot_point)}, {S.p0, S.p1, S.phase_center, S.pdiz, 0});
  if (A.S.Reset_Y_When_Phasing) {
    A.Plot->Del_Base();
    S.Y_top = S.Y_bottom = pyr[1];
    for (std::int32_t i = 2; i <= plot_point; ++i) {
      if (pyr[i] > S.Y_top) S.Y_top = pyr[i];
      else if (pyr[i] < S.Y_bottom) S.Y_bottom = pyr[i];
    }
    const double h = S.Y_top - S.Y_bottom;
    yScale = h != 0 ? S.Ymax / h : 0;
  }
  Plot_out();
  A.Plot->Plot_Base();
}

void PhaseDialog::Plot_out() {
  Session& S = A.S;
  const int lo = S.Yoff, hi = S.Ymax + S.Yoff;
  const double ybase = S.Ymax + S.Yoff, ybottom = S.Y_bottom, scale = yScale;
  auto yOf = [=](double v) {
    // nearbyint rounds halves to even, as Round does
    const double y = ybase - std::nearbyint((v - ybottom) * scale);
    return !(y >= lo) ? lo : (y > hi ? hi : static_cast<int>(y));  // NaN goes to the top
  };
  // The trace goes into yp as drawn. Where several preview points fall on one pixel column only
  // the first, lowest, highest and last of them are kept: the line covers the same pixels.
  ScreenPoint* yp = S.yp.data();
  std::int32_t n = 0;
  std::int32_t i = 1;
  while (i <= plot_point) {
    const int x = px[i];
    const int y0 = yOf(pyr[i]);
    int ymin = y0, ymax = y0, ylast = y0;
    std::int32_t k = i + 1;
    for (; k <= plot_point && px[k] == x; ++k) {
      ylast = yOf(pyr[k]);
      ymin = std::min(ymin, ylast);
      ymax = std::max(ymax, ylast);
    }
    yp[++n] = {x, y0};
    if (k - i > 1) {
      // run within one column: order the extremes so the line passes each once
      if (ymin != y0 || ymax != y0) {
        const bool upFirst = std::abs(ymin - y0) <= std::abs(ymax - y0);
        yp[++n] = {x, upFirst ? ymin : ymax};
        yp[++n] = {x, upFirst ? ymax : ymin};
      }
      yp[++n] = {x, ylast};
    }
    i = k;
  }
  S.plot_point = std::max<std::int32_t>(n, 1);
  Canvas* C = S.Bitmap;
  if (!C) return;
  std::vector<CanvasPoint> pts(static_cast<std::size_t>(n));
  for (std::int32_t k = 1; k <= n; ++k) pts[static_cast<std::size_t>(k - 1)] = {yp[k].X, yp[k].Y};
  if (S.Plot_Mode == P_Mode::line) {
    C->polyline(pts);
    return;
  }
  if (C->penColor != S.Colors[0]) C->setPenColor(S.Colors[7]);
  C->polyline(pts);
  if (C->penColor == S.Colors[7]) C->setPenColor(S.Colors[8]);
  for (const auto& p : pts) C->setPixel(p.x, p.y, C->penColor);
}

void PhaseDialog::p_center() {
  Session& S = A.S;
  if (!(S.start_p < S.phase_center && S.phase_center < S.stop_p)) return;
  Canvas* C = S.Bitmap;
  if (!C) return;
  const int x = static_cast<int>(
      Round(static_cast<double>(S.phase_center - S.start_p) * S.ImageWidth / (S.stop_p - S.start_p)));
  C->setPen(S.NotXorColors[6], 1, PenStyle::Solid, PenMode::NotXor);
  C->moveTo(x, S.YAxis + 15);
  C->lineTo(x, S.YAxis);
  C->setPen(S.Colors[8], 1, PenStyle::Solid, PenMode::Copy);
}

void PhaseDialog::FormShow() {
  Session& S = A.S;
  Supress = true;
  Reset_Y_W_P.checked = A.S.Reset_Y_When_Phasing;
  Show_AllBox.checked = A.S.Show_All;
  Supress = false;
  A.Plot->cls();
  orig_phase_center = S.phase_center;
  S.PhaseDlgFlag = true;
  Editing = false;
  p_center();
  Setting();
  Phasing();
  p0_orig = S.p0;
  p1_orig = S.p1;
  P_CenterChange.checked = false;
  if (S.ExpDlgFlag && A.expandDialog) A.expandDialog->Hide();
  if (A.mainWindow) A.mainWindow->SetOrigin(*this);
  Changed();
}

void PhaseDialog::OKBtnClick() {
  Session& S = A.S;
  double v0 = 0, v1 = 0;
  if (!StrToFloatStrict(p0value.text, v0)) {
    D.ShowMessage("'" + p0value.text + "' is not a valid floating point value");
    return;
  }
  if (!StrToFloatStrict(p1value.text, v1)) {
    D.ShowMessage("'" + p1value.text + "' is not a valid floating point value");
    return;
  }
  Absolute_Mode = false;
  S.p0 = v0;
  S.p1 = v1;
  if (S.Two_Dim && S.T2_FTed) {
    S.p02 = S.p0;
    S.p12 = S.p1;
    S.rpp2 = S.rpp;
  }
  AcculatePhase();
}

void PhaseDialog::CancelBtnClick() {
  Session& S = A.S;
  S.p0 = p0_orig;
  S.p1 = p1_orig;
  S.phase_center = orig_phase_center;
  A.Plot->cls();
  A.Plot->Del_Base();
  AcculatePhase();
}

void PhaseDialog::OrgBtnClick() {
  Session& S = A.S;
  A.Plot->cls();
  p_center();
  S.p0 = 0;
  S.p1 = 0;
  S.phase_center = S.max_i;
  p0value.text = "0";
  p1value.text = "0";
  Phasing();
  p_center();
  Changed();
}

void PhaseDialog::Abs_ModeClick() {
  Absolute_Mode = true;
  AcculatePhase();
}

void PhaseDialog::p0valueEnter() {
  Session& S = A.S;
  double v = 0;
  if (!StrToFloatStrict(p0value.text, v)) {
    p0value.text = FloatToStr(S.p0);
    Changed();
    return;
  }
  if (v != S.p0) {
    S.p0 = v;
    Phasing();
  }
}

void PhaseDialog::p1valueEnter() {
  Session& S = A.S;
  double v = 0;
  if (!StrToFloatStrict(p1value.text, v)) {
    p1value.text = FloatToStr(S.p1);
    Changed();
    return;
  }
  if (v != S.p1) {
    S.p1 = v;
    Phasing();
  }
}

void PhaseDialog::stepP0(double d) {
  A.S.p0 += d;
  p0value.text = FloatToStr(A.S.p0);
  ActiveControl = "p0value";
  Phasing();
  Changed();
}

void PhaseDialog::stepP1(double d) {
  A.S.p1 += d;
  p1value.text = FloatToStr(A.S.p1);
  ActiveControl = "p1value";
  Phasing();
  Changed();
}

void PhaseDialog::P0SpinCoarseSpin(int dir) { stepP0(dir > 0 ? 10 : -10); }
void PhaseDialog::P0SpinFineSpin(int dir) { stepP0(dir > 0 ? 1 : -1); }
void PhaseDialog::P1SpinCoarseSpin(int dir) { stepP1(dir > 0 ? 10 : -10); }
void PhaseDialog::P1SpinFineSpin(int dir) { stepP1(dir > 0 ? 1 : -1); }

bool PhaseDialog::FormMouseWheel(int WheelDelta) {
  if (ActiveControl == "p1value") stepP1(WheelDelta > 0 ? 5 : -5);
  else stepP0(WheelDelta > 0 ? 1 : -1);
  return true;
}

void PhaseDialog::Show_AllBoxClick() {
  if (Supress) return;
  if (A.mainWindow) A.mainWindow->Del_Line();
  A.Plot->cls();
  A.S.Show_All = Show_AllBox.checked;
  Setting();
  Phasing();
}

void PhaseDialog::Reset_Y_W_PClick() {
  if (Supress) return;
  if (A.mainWindow) A.mainWindow->Del_Line();
  A.Plot->cls();
  A.S.Reset_Y_When_Phasing = Reset_Y_W_P.checked;
  Phasing();
}

void PhaseDialog::FormClick(bool onEdit) { Editing = onEdit; }

void PhaseDialog::FormMouseMove() {
  if (A.mainWindow) A.mainWindow->Del_Line();
}

bool PhaseDialog::WritePhaseLines() {
  const Session& S = A.S;
  const double rpp = S.points > 0 ? static_cast<double>(S.phase_center - 1) / S.points : 0;
  return WriteProcessingLines(S, D, *A.reader, LinesOf::Phase, PhaseLines(S.p0, S.p1, rpp, false),
                              PhaseLines(S.p0, S.p1, rpp, true));
}

void PhaseDialog::FormHide() {
  Session& S = A.S;
  A.Plot->Plot_Spec();
  if (S.points > 0) S.rpp = static_cast<double>(S.phase_center - 1) / S.points;
  WritePhaseLines();
  S.PhaseDlgFlag = false;
}

}  // namespace sorvel
