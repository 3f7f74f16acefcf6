/*
 * The phasing dialog turns the complex signal (sigr, sigi) into the real trace yr with zero- and
 * first-order angles about a pivot point, showing a live preview meanwhile. FormShow saves the
 * angles and pivot for Cancel, Setting maps each displayed point to a pixel column and sets the
 * vertical scale, and Phasing phases just the displayed range into pyr, which Plot_out draws. Spin
 * buttons, typed values, the wheel and mouse drags change p0 or p1 and rerun Phasing; a click
 * without a drag moves the pivot instead. OK, Cancel and Absolute end in AcculatePhase, which
 * phases all the data and hides the dialog. All state is shared through the Session S, where
 * PhaseDlgFlag marks the preview as live.
 */
#include "dialogs/PhaseDialog.h"

#include <fmt/format.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "dialogs/MainWindowLogic.h"
#include "dialogs/ProcessingLines.h"
#include "dialogs/ShiftDialog.h"
#include "display/Canvas.h"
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

PhaseDialog::PhaseDialog(Session& session, Desktop& desktop, Plot1D& mainPlot, FidReader& fidReader)
    : DialogBase(desktop, "Phasing"), S(session), plot(mainPlot), reader(fidReader) {
  Width = 188;
  Height = 298;
  // A row for each order: its angle, the angle's unit and the two spin buttons, each saying
  // what one click does.
  reg(Label1, "Label1").caption = "0-th";
  reg(p0value, "p0value", ControlKind::Edit).text = "0";
  reg(p0Unit, "p0Unit").caption = "\u00B0";
  p0Unit.hint = "Zero-order phase in degrees";
  reg(P0SpinCoarse, "P0SpinCoarse", ControlKind::SpinButton);
  reg(P0SpinFine, "P0SpinFine", ControlKind::SpinButton);
  reg(Label2, "Label2").caption = "1-st";
  reg(p1value, "p1value", ControlKind::Edit).text = "0";
  // The stored first-order value turns the two ends of the spectrum 5 degrees apart per unit.
  reg(p1Unit, "p1Unit").caption = "\u00D7 5\u00B0 over the width";
  p1Unit.hint = "First-order phase: 1 turns the two ends of the spectrum 5 degrees apart";
  reg(P1SpinCoarse, "P1SpinCoarse", ControlKind::SpinButton);
  reg(P1SpinFine, "P1SpinFine", ControlKind::SpinButton);
  P0SpinCoarse.caption = "10\u00B0";
  P0SpinCoarse.hint = "0-th order phase up or down by 10 degrees";
  P0SpinFine.caption = "1\u00B0";
  P0SpinFine.hint = "0-th order phase up or down by 1 degree";
  P1SpinCoarse.caption = "50\u00B0";
  P1SpinCoarse.hint = "1-st order phase up or down by 10 (50 degrees over the width)";
  P1SpinFine.caption = "5\u00B0";
  P1SpinFine.hint = "1-st order phase up or down by 1 (5 degrees over the width)";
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
  // The preview always draws every point: the box says so and cannot take it back.
  Show_AllBox.hint = "Every point is drawn: the lowest and highest of each pixel column";
  Show_AllBox.checked = true;
  Show_AllBox.enabled = false;

  // Only digits, minus and point can be typed; the text is still parsed strictly on Enter and OK,
  // so "1-2" is refused there.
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

  // pyr and px are 1-based like the session arrays: index 0 is unused, so two entries hold one
  // point until Setting grows them.
  pyr.assign(2, 0.0);
  px.assign(2, 0);
}

// Phases every point up to the capacity, not just the displayed range, writing yr from index 1 as
// the session arrays are 1-based; absolute mode takes the magnitude instead and ignores the
// angles.
void PhaseDialog::Do_Phase(double skew) {
  const std::int32_t N = std::min(S.points, S.Capacity());
  if (N < 1) return;
  const auto n = static_cast<std::size_t>(N);
  const std::span<const double> sr(S.sigr.data() + 1, n), si(S.sigi.data() + 1, n);
  const std::span<double> yr(S.yr.data() + 1, n);
  if (Absolute_Mode) dsp::Magnitude(sr, si, yr);
  else dsp::Phase(sr, si, yr, {S.p0, S.p1, S.phase_center, S.pdiz, skew});
}

// The plot and baseline are cleared before yr changes, the pivot mark is toggled off, and the flag
// is dropped so that mouse events arriving later do nothing.
void PhaseDialog::AcculatePhase() {
  plot.cls();
  plot.Del_Base();
  Do_Phase(0);
  p_center();
  S.GetMaxMin();
  if (!S.Reset_Y_When_Phasing) {
    S.Y_top = S.max_sig;
    S.Y_bottom = S.min_sig;
  }
  S.PhaseDlgFlag = false;
  if (Shift) Shift->SpectrumPhased();
  Hide();
}

void PhaseDialog::Setting() {
  p0value.text = FloatToStr(S.p0);
  p1value.text = FloatToStr(S.p1);
  // Displayed points start_p..stop_p, at least 1 even when the range is inverted.
  total_point = std::max(1, S.stop_p - S.start_p + 1);
  // Every displayed point, in the main plot's columns: the preview is what leaving gives.
  plot_point = std::clamp(total_point, 1, std::max(S.Capacity(), 1));
  if (pyr.size() < static_cast<std::size_t>(plot_point) + 1) {
    pyr.resize(static_cast<std::size_t>(plot_point) + 1);
    px.resize(static_cast<std::size_t>(plot_point) + 1);
  }
  if (plot_point > 1) {
    previewStep = 1;
    const double w = S.ImageWidth, last = plot_point - 1;
    // Point i goes to column round(w*(i-1)/(plot_point-1)): with an image 400 wide and 5 points
    // the columns are 0, 100, 200, 300 and 400, so the first and last points sit on the edges.
    for (std::int32_t i = 1; i <= plot_point; ++i) px[i] = static_cast<int>(Round(w * (i - 1) / last));
  } else {
    // a single displayed point: the preview is that point
    previewStep = 0;
    px[1] = 0;
  }
  const double h = S.Y_top - S.Y_bottom;
  // Pixels per intensity unit; a flat range gives 0, which puts every point on the bottom row
  // instead of dividing by zero.
  yScale = h != 0 ? S.Ymax / h : 0;
  Changed();
}

void PhaseDialog::Phasing() {
  const std::int32_t N = S.points;
  Editing = false;
  plot.cls();
  if (N < 1) return;
  const auto n = static_cast<std::size_t>(std::min(N, S.Capacity()));
  // The preview starts inside the data and stops at its end: with 1000 points, start_p 990 and 20
  // preview points, count is 11.
  const std::int32_t first = std::clamp(S.start_p, 1, static_cast<std::int32_t>(n));
  const std::int32_t count = std::min<std::int32_t>(plot_point, static_cast<std::int32_t>(n) - first + 1);
  dsp::PhaseRange({S.sigr.data() + 1, n}, {S.sigi.data() + 1, n}, N, first,
                  {pyr.data() + 1, static_cast<std::size_t>(count)}, {S.p0, S.p1, S.phase_center, S.pdiz, 0});
  // The range comes from the preview values alone; else-if is enough because a value above the top
  // cannot also be below the bottom.
  if (S.Reset_Y_When_Phasing) {
    plot.Del_Base();
    S.Y_top = S.Y_bottom = pyr[1];
    for (std::int32_t i = 2; i <= plot_point; ++i) {
      if (pyr[i] > S.Y_top) S.Y_top = pyr[i];
      else if (pyr[i] < S.Y_bottom) S.Y_bottom = pyr[i];
    }
    const double h = S.Y_top - S.Y_bottom;
    yScale = h != 0 ? S.Ymax / h : 0;
  }
  Plot_out();
  // The baseline and then the pivot guide go over the new trace.
  plot.Plot_Base();
  Draw();
}

void PhaseDialog::Plot_out() {
  // lo is the top row and hi the bottom one. With Ymax 300, Yoff 10, Y_bottom -1 and scale 100, a
  // value of 0 lands on row 310 - 100 = 210.
  const int lo = S.Yoff, hi = S.Ymax + S.Yoff;
  const double ybase = S.Ymax + S.Yoff, ybottom = S.Y_bottom, scale = yScale;
  auto yOf = [=](double v) {
    // nearbyint rounds halves to even, as Round does
    const double y = ybase - std::nearbyint((v - ybottom) * scale);
    return !(y >= lo) ? lo : (y > hi ? hi : static_cast<int>(y));  // NaN goes to the top
  };
  // The trace goes into yp as drawn. Where several preview points fall on one pixel column only
  // the first, lowest, highest and last of them are kept: the line covers the same pixels, and
  // drawing costs the width of the plot whatever the number of points.
  ScreenPoint* yp = S.yp.data();
  std::int32_t n = 0;
  std::int32_t i = 1;
  // Example: points in column 5 at rows 50, 20 and 80 give (5,50), (5,20), (5,80), (5,80), so each
  // column holds at most four entries.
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
        // The nearer extreme comes first so the stroke goes out and back once; ties go up first.
        const bool upFirst = std::abs(ymin - y0) <= std::abs(ymax - y0);
        yp[++n] = {x, upFirst ? ymin : ymax};
        yp[++n] = {x, upFirst ? ymax : ymin};
      }
      yp[++n] = {x, ylast};
    }
    i = k;
  }
  // From here plot_point in the session counts screen points, not preview points.
  S.plot_point = std::max<std::int32_t>(n, 1);
  Canvas* C = S.Bitmap;
  if (!C) return;
  std::vector<CanvasPoint> pts(static_cast<std::size_t>(n));
  for (std::int32_t k = 1; k <= n; ++k) pts[static_cast<std::size_t>(k - 1)] = {yp[k].X, yp[k].Y};
  // Line mode draws the polyline only; other modes then also set each kept point as a pixel in the
  // current pen colour.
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
  // The mark shows only for a pivot strictly inside the displayed range. It is drawn in NotXor
  // mode, so a second call removes it; callers pair the calls around any change of phase_center.
  if (!(S.start_p < S.phase_center && S.phase_center < S.stop_p)) return;
  Canvas* C = S.Bitmap;
  if (!C) return;
  // Example: start 1, stop 1001, pivot 501, width 400 gives column 200.
  const int x = static_cast<int>(
      Round(static_cast<double>(S.phase_center - S.start_p) * S.ImageWidth / (S.stop_p - S.start_p)));
  C->setPen(S.NotXorColors[6], 1, PenStyle::Solid, PenMode::NotXor);
  C->moveTo(x, S.YAxis + 15);
  C->lineTo(x, S.YAxis);
  C->setPen(S.Colors[8], 1, PenStyle::Solid, PenMode::Copy);
}

void PhaseDialog::FormShow() {
  // Supress keeps the check-box handlers from acting while the boxes are set from the session.
  Supress = true;
  Reset_Y_W_P.checked = S.Reset_Y_When_Phasing;
  Show_AllBox.checked = true;  // whatever the stored choice: every point is drawn
  Supress = false;
  plot.cls();
  // Saved for Cancel; Phasing leaves p0 and p1 unchanged, so saving them after it gives the same
  // values.
  orig_phase_center = S.phase_center;
  S.PhaseDlgFlag = true;
  Editing = false;
  p_center();
  Setting();
  Phasing();
  p0_orig = S.p0;
  p1_orig = S.p1;
  P_CenterChange.checked = false;
  if (S.ExpDlgFlag && Expand) Expand->Hide();
  if (MainWindow) MainWindow->SetOrigin(*this);
  Changed();
}

void PhaseDialog::OKBtnClick() {
  double v0 = 0, v1 = 0;
  // Both values are parsed before either is stored, so one bad value leaves both angles unchanged.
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
  // For a two-dimensional set whose T2 axis is transformed, the angles and pivot fraction are also
  // copied into the second set.
  if (S.Two_Dim && S.T2_FTed) {
    S.p02 = S.p0;
    S.p12 = S.p1;
    S.rpp2 = S.rpp;
  }
  AcculatePhase();
}

void PhaseDialog::CancelBtnClick() {
  S.p0 = p0_orig;
  S.p1 = p1_orig;
  // The pivot's mark moves back with the pivot, so that leaving takes it off where it stands.
  p_center();
  S.phase_center = orig_phase_center;
  p_center();
  plot.cls();
  plot.Del_Base();
  AcculatePhase();
}

void PhaseDialog::OrgBtnClick() {
  plot.cls();
  p_center();
  S.p0 = 0;
  S.p1 = 0;
  // Original puts the pivot back at max_i as well as zeroing both angles.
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
  double v = 0;
  if (!StrToFloatStrict(p0value.text, v)) {
    p0value.text = FloatToStr(S.p0);
    Changed();
    return;
  }
  // An unchanged value skips the redraw.
  if (v != S.p0) {
    S.p0 = v;
    Phasing();
  }
}

void PhaseDialog::p1valueEnter() {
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
  S.p0 += d;
  p0value.text = FloatToStr(S.p0);
  // The focused edit decides which angle the wheel steps next.
  ActiveControl = "p0value";
  Phasing();
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Phasing with the mouse

namespace {
// Angles dragged by the mouse are kept to a thousandth, as typed ones would be.
double tidy(double v) { return std::round(v * 1000) / 1000; }
}  // namespace

void PhaseDialog::showAngles() {
  p0value.text = FloatToStr(S.p0);
  p1value.text = FloatToStr(S.p1);
  Changed();
}

// Nothing changes until the mouse moves: angles are later taken from the values at the press, so
// the rounding in tidy never adds up during a drag.
void PhaseDialog::MouseDown(int x, int y, bool firstOrder) {
  held_ = true;
  dragging_ = false;
  firstOrder_ = firstOrder;
  pressX_ = x;
  pressY_ = y;
  pressP0_ = S.p0;
  pressP1_ = S.p1;
  ActiveControl = firstOrder ? "p1value" : "p0value";
}

void PhaseDialog::MouseMove(int x, int y) {
  if (!held_ || !S.PhaseDlgFlag) return;  // the dialog went in the middle of a drag
  // A press and release within one pixel is a click (the pivot), not a drag.
  if (!dragging_ && std::abs(x - pressX_) < 2 && std::abs(y - pressY_) < 2) return;
  dragging_ = true;
  // Screen rows grow downward, so moving up is positive: dragging 20 pixels up adds 20 times the
  // per-pixel step to the angle held at the press.
  const double up = pressY_ - y;
  if (firstOrder_) S.p1 = tidy(pressP1_ + up * FirstOrderPerPixel);
  else S.p0 = tidy(pressP0_ + up * ZeroOrderPerPixel);
  Absolute_Mode = false;
  showAngles();
  Phasing();
}

void PhaseDialog::MouseUp(int x, int y) {
  if (!held_) return;
  // The release point is applied first; a release that never passed the two-pixel threshold moves
  // the pivot to the press column instead.
  MouseMove(x, y);
  held_ = false;
  if (!S.PhaseDlgFlag) return;
  if (!dragging_) PivotAt(pressX_);
  dragging_ = false;
}

void PhaseDialog::PivotAt(int x) {
  // Example: start 1, stop 1001, Xmax 401 gives w 400, and x 200 gives pos 500 and a pivot of 501.
  // The clamp keeps pos small enough for the int32 cast, and the result is then kept within
  // 1..points.
  const double w = S.Xmax > 1 ? S.Xmax - 1 : 1;
  const double pos = std::clamp(static_cast<double>(S.stop_p - S.start_p) * x / w, -4.0 * MaxPoints, 4.0 * MaxPoints);
  const std::int32_t centre =
      std::clamp<std::int32_t>(static_cast<std::int32_t>(Round(pos)) + S.start_p, 1, std::max(S.points, 1));
  if (MainWindow) MainWindow->Del_Line();
  p_center();
  S.phase_center = centre;
  // The pivot as a fraction of the points before it: pivot 501 of 1000 gives 0.5.
  if (S.points > 0) S.rpp = static_cast<double>(S.phase_center - 1) / S.points;
  // Setting rebuilds the columns, the scale and both edit texts before the new preview.
  Setting();
  p_center();
  Phasing();
  P_CenterChange.checked = false;
  Changed();
}

// A dotted vertical line from the top down to the axis, drawn in Copy mode; Erase removes it by
// drawing it again in the first session colour.
void PhaseDialog::guide(Color c) {
  Canvas* C = S.Bitmap;
  if (!C || guideX_ < 0) return;
  C->setPen(c, 1, PenStyle::Dot, PenMode::Copy);
  C->moveTo(guideX_, 0);
  C->lineTo(guideX_, S.YAxis);
  C->setPen(S.Colors[8], 1, PenStyle::Solid, PenMode::Copy);
}

void PhaseDialog::Draw() {
  Erase();
  // The guide shows only while the preview is live, the pivot lies in the displayed range and that
  // range has width; the last check also keeps the division below from dividing by zero.
  if (!S.PhaseDlgFlag || !(S.start_p <= S.phase_center && S.phase_center <= S.stop_p) || S.stop_p <= S.start_p) return;
  guideX_ = static_cast<int>(
      Round(static_cast<double>(S.phase_center - S.start_p) * S.ImageWidth / (S.stop_p - S.start_p)));
  guide(S.Colors[6]);
}

void PhaseDialog::Erase() {
  guide(S.Colors[0]);
  guideX_ = -1;
}

void PhaseDialog::stepP1(double d) {
  S.p1 += d;
  p1value.text = FloatToStr(S.p1);
  ActiveControl = "p1value";
  Phasing();
  Changed();
}

void PhaseDialog::P0SpinCoarseSpin(int dir) { stepP0(dir > 0 ? 10 : -10); }
void PhaseDialog::P0SpinFineSpin(int dir) { stepP0(dir > 0 ? 1 : -1); }
void PhaseDialog::P1SpinCoarseSpin(int dir) { stepP1(dir > 0 ? 10 : -10); }
void PhaseDialog::P1SpinFineSpin(int dir) { stepP1(dir > 0 ? 1 : -1); }

bool PhaseDialog::FormMouseWheel(int WheelDelta) {
  // The wheel steps p1 by 5 when its edit has focus and p0 by 1 otherwise.
  if (ActiveControl == "p1value") stepP1(WheelDelta > 0 ? 5 : -5);
  else stepP0(WheelDelta > 0 ? 1 : -1);
  return true;
}

void PhaseDialog::Show_AllBoxClick() {
  if (Supress) return;
  // The choice is kept for the settings file; the preview draws every point either way.
  S.Show_All = Show_AllBox.checked;
  Show_AllBox.checked = true;
  if (MainWindow) MainWindow->Del_Line();
  plot.cls();
  Setting();
  Phasing();
}

void PhaseDialog::Reset_Y_W_PClick() {
  if (Supress) return;
  if (MainWindow) MainWindow->Del_Line();
  plot.cls();
  S.Reset_Y_When_Phasing = Reset_Y_W_P.checked;
  Phasing();
}

void PhaseDialog::FormClick(bool onEdit) { Editing = onEdit; }

void PhaseDialog::FormMouseMove() {
  if (MainWindow) MainWindow->Del_Line();
}

bool PhaseDialog::WritePhaseLines() {
  // The same pivot fraction as PivotAt, or 0 when there are no points.
  const double rpp = S.points > 0 ? static_cast<double>(S.phase_center - 1) / S.points : 0;
  return WriteProcessingLines(S, D, reader, LinesOf::Phase, PhaseLines(S.p0, S.p1, rpp, false),
                              PhaseLines(S.p0, S.p1, rpp, true));
}

void PhaseDialog::FormHide() {
  plot.Plot_Spec();
  // rpp is recomputed from the pivot before the phase lines are written.
  if (S.points > 0) S.rpp = static_cast<double>(S.phase_center - 1) / S.points;
  WritePhaseLines();
  S.PhaseDlgFlag = false;
}

}  // namespace sorvel
