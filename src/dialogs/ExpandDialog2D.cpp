/*
 * Lets the user set the shown window of a 2D spectrum, for F1 and for F2, either as point indices
 * or as axis values. FormShow saves the current ranges of data2D and writes both kinds of edit
 * from them. Enter in a point edit or a unit edit converts that kind into data2D ranges for both
 * dimensions and rewrites every edit from the result, so the two kinds agree again. RePlot and
 * Whole first restore the saved ranges and clear the window's F1 and F2 state, then set the new
 * ranges and close with OK. Cancel only restores, undoing whatever the Enter conversions changed.
 */
#include "dialogs/ExpandDialog2D.h"

#include <algorithm>
#include <cmath>

#include "dialogs/MainWindowLogic.h"
#include "dialogs/PhaseDialog.h"
#include "session/Data2D.h"
#include "dialogs/TwoDWindow.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"

namespace sorvel {

namespace {
std::string fix3(double v) { return FloatToStrF(v, FloatFormat::Fixed, 7, 3); }
std::string UnitLabel(Axis_Unit u) {
  switch (u) {
    case Axis_Unit::kHz: return "kHz =";
    case Axis_Unit::Hz: return " Hz =";
    default: return "ppm =";
  }
}
// Clamping to ±2e9 before the cast keeps a far-off axis value from overflowing the 32-bit index;
// the callers then clamp it to the data's range.
std::int32_t ClampIndex(double v) { return static_cast<std::int32_t>(std::clamp(v, -2e9, 2e9)); }
}  // namespace

// Every edit text set here is overwritten by ReWrite_F1PPM and ReWrite_F2PPM when the dialog is
// shown.
ExpandDialog2D::ExpandDialog2D(Session& session, Desktop& desktop, Data2D& data, TwoDWindow& window)
    : DialogBase(desktop, "2D Expand"), S(session), data2D(data), W(window) {
  reg(F1Group, "F1Group", ControlKind::GroupBox).caption = " F1 ";
  reg(F1PointLabel, "F1PointLabel", ControlKind::Label, "F1Group").caption = "Point =";
  reg(f1_startEdit, "f1_startEdit", ControlKind::Edit, "F1Group").text = "1";
  reg(f1_stopEdit, "f1_stopEdit", ControlKind::Edit, "F1Group").text = "64";
  reg(f1_unit_label, "f1_unit_label", ControlKind::Label, "F1Group").caption = "ppm =";
  reg(f1_ppm_start, "f1_ppm_start", ControlKind::Edit, "F1Group").text = "-128.53";
  reg(f1_ppm_stop, "f1_ppm_stop", ControlKind::Edit, "F1Group").text = "228.53";
  reg(F2Group, "F2Group", ControlKind::GroupBox).caption = " F2 ";
  reg(F2PointLabel, "F2PointLabel", ControlKind::Label, "F2Group").caption = "Point =";
  reg(f2_startEdit, "f2_startEdit", ControlKind::Edit, "F2Group").text = "1";
  reg(f2_stopEdit, "f2_stopEdit", ControlKind::Edit, "F2Group").text = "64";
  reg(f2_unit_label, "f2_unit_label", ControlKind::Label, "F2Group").caption = "ppm =";
  reg(f2_ppm_start, "f2_ppm_start", ControlKind::Edit, "F2Group").text = "-128.53";
  reg(f2_ppm_stop, "f2_ppm_stop", ControlKind::Edit, "F2Group").text = "228.53";
  reg(RePlotBtn, "RePlotBtn", ControlKind::Button).caption = "RePlot";
  reg(WholeBtn, "WholeBtn", ControlKind::Button).caption = "Whole";
  reg(CancelBtn, "CancelBtn", ControlKind::Button).caption = "Cancel";
  // RePlot and Whole both count as OK for a modal caller, so either one applies a new range.
  RePlotBtn.modalOk = WholeBtn.modalOk = true;
  CancelBtn.modalCancel = true;
  // Point edits take digits only, and Enter in any of the four reconverts both dimensions.
  for (Control* c : {&f1_startEdit, &f1_stopEdit, &f2_startEdit, &f2_stopEdit}) {
    c->keyFilter = "0123456789";
    c->OnEnter = [this] { PointEnter(); };
  }
  for (Control* c : {&f1_ppm_start, &f1_ppm_stop, &f2_ppm_start, &f2_ppm_stop}) {
    c->keyFilter = "0123456789-.";
    c->OnEnter = [this] { UnitEnter(); };
  }
  RePlotBtn.OnClick = [this] { RePlotBtnClick(); };
  WholeBtn.OnClick = [this] { WholeBtnClick(); };
  CancelBtn.OnClick = [this] { CancelBtnClick(); };
}

// Places the dialog's left edge 10 px inside the main window's right edge, at the same top. If
// that runs past the screen it is pulled left, but never below 0.
void ExpandDialog2D::FormCreate() {
  if (!W.MainWindow) return;
  const MainWindowLogic& M = *W.MainWindow;
  Top = M.Top;
  Left = M.Left + M.Width - 10;
  if (Left + Width > D.ScreenWidth()) Left = std::max(0, D.ScreenWidth() - Width);
}

// Three cases. With ppm or pointNO: index = ref_point0 + round((ppm00 - X) / ppm_per_point0). With
// ref_point0 = 100, ppm00 = 5, ppm_per_point0 = 0.01 and X = 4.5, that gives 100 + 50 = 150. A kHz
// value is first made Hz, and dividing by obsrf0 turns it into q. With AbsOffset, q is counted
// from the centre point points0/2 + 1; otherwise it is counted from ref_point0 as in the first
// case.
std::int32_t ExpandDialog2D::PPM2F(const Par& P, double X) const {
  if (P.UAxis0 == Axis_Unit::ppm || P.UAxis0 == Axis_Unit::pointNO)
    return P.ref_point0 + ClampIndex(Round((P.ppm00 - X) / P.ppm_per_point0));
  if (P.UAxis0 == Axis_Unit::kHz) X *= 1000;
  const double q = X / P.obsrf0;
  if (S.AbsOffset) return P.points0 / 2 + 1 - ClampIndex(Round(q / P.ppm_per_point0));
  return P.ref_point0 - ClampIndex(Round((q - P.ppm00) / P.ppm_per_point0));
}

// The axis values of the current ends are kept in f1_ppm0 and f1_ppm1. ConvUnits falls back on
// them when a unit edit does not parse.
void ExpandDialog2D::ReWrite_F1PPM() {
  const Data2D& P = data2D;
  f1_ppm0 = W.F1Value(P.f1_start);
  f1_ppm1 = W.F1Value(P.f1_stop);
  f1_startEdit.text = I(P.f1_start);
  f1_stopEdit.text = I(P.f1_stop);
  f1_ppm_start.text = fix3(f1_ppm0);
  f1_ppm_stop.text = fix3(f1_ppm1);
}

void ExpandDialog2D::ReWrite_F2PPM() {
  const Data2D& P = data2D;
  f2_ppm0 = W.F2Value(P.f2_start);
  f2_ppm1 = W.F2Value(P.f2_stop);
  f2_startEdit.text = I(P.f2_start);
  f2_stopEdit.text = I(P.f2_stop);
  f2_ppm_start.text = fix3(f2_ppm0);
  f2_ppm_stop.text = fix3(f2_ppm1);
}

namespace {
// Applies two point edits to a window range within 1..limit; an edit that is no whole number
// contributes the current end.
void ConvPoints(const Control& a, const Control& b, std::int32_t& start, std::int32_t& stop, std::int32_t limit) {
  long long s = start, e = stop, v = 0;
  if (StrToIntStrict(a.text, v)) s = v;
  if (StrToIntStrict(b.text, v)) e = v;
  // Swapping accepts a reversed range, and the clamps then pull both ends into 1..limit. Example
  // with start 1, stop 64, limit 64, a = "70" and b = "x": s = 70 and e = 64 swap to 64 and 70,
  // giving start 64 and stop 64.
  if (e < s) std::swap(s, e);
  start = static_cast<std::int32_t>(std::clamp<long long>(std::max(s, 1LL), 1, limit));
  stop = static_cast<std::int32_t>(std::clamp<long long>(std::min<long long>(e, limit), 1, limit));
}
}  // namespace

void ExpandDialog2D::Conv_P1() {
  Data2D& P = data2D;
  ConvPoints(f1_startEdit, f1_stopEdit, P.f1_start, P.f1_stop, S.t1_points);
}

void ExpandDialog2D::Conv_P2() {
  Data2D& P = data2D;
  ConvPoints(f2_startEdit, f2_stopEdit, P.f2_start, P.f2_stop, S.t2_points);
}

namespace {
void ConvUnits(const ExpandDialog2D& E, const Par& dim, const Control& ea, const Control& eb, double v0, double v1,
               std::int32_t& start, std::int32_t& stop, std::int32_t limit) {
  double a = v0, b = v1, v = 0;
  if (StrToFloatStrict(ea.text, v) && std::isfinite(v)) a = v;
  if (StrToFloatStrict(eb.text, v) && std::isfinite(v)) b = v;
  // The swap puts the larger value in b. When the two values are equal the swap changes nothing,
  // so start and stop come from the same value.
  if (!(b > a)) std::swap(a, b);
  // The larger axis value lies at the smaller index.
  start = std::max(E.PPM2F(dim, b), 1);
  stop = std::min(E.PPM2F(dim, a), limit);
}
}  // namespace

void ExpandDialog2D::Conv_F1() {
  Data2D& P = data2D;
  ConvUnits(*this, S.Dim1, f1_ppm_start, f1_ppm_stop, f1_ppm0, f1_ppm1, P.f1_start, P.f1_stop, S.t1_points);
}

void ExpandDialog2D::Conv_F2() {
  Data2D& P = data2D;
  ConvUnits(*this, S.Dim2, f2_ppm_start, f2_ppm_stop, f2_ppm0, f2_ppm1, P.f2_start, P.f2_stop, S.t2_points);
}

// Saves the ranges so that Restore can undo the conversions made by Enter and by the buttons.
void ExpandDialog2D::FormShow() {
  const Data2D& P = data2D;
  f1_start0 = P.f1_start;
  f1_stop0 = P.f1_stop;
  f2_start0 = P.f2_start;
  f2_stop0 = P.f2_stop;
  f1_unit_label.caption = UnitLabel(S.Dim1.UAxis0);
  f2_unit_label.caption = UnitLabel(S.Dim2.UAxis0);
  ReWrite_F1PPM();
  ReWrite_F2PPM();
  Changed();
}

// Both dimensions are converted, so Enter in an F1 edit also takes whatever is typed in F2.
void ExpandDialog2D::PointEnter() {
  Conv_P1();
  ReWrite_F1PPM();
  Conv_P2();
  ReWrite_F2PPM();
  Changed();
}

void ExpandDialog2D::UnitEnter() {
  Conv_F1();
  ReWrite_F1PPM();
  Conv_F2();
  ReWrite_F2PPM();
  Changed();
}

void ExpandDialog2D::Restore() {
  Data2D& P = data2D;
  P.f1_start = f1_start0;
  P.f1_stop = f1_stop0;
  P.f2_start = f2_start0;
  P.f2_stop = f2_stop0;
}

// Restore comes first, so that the comparisons below test against the ranges as they were on
// showing. The unit edits are tried first, and only when they leave a range unchanged are the
// point edits used. So an edited axis value wins over an edited point number.
void ExpandDialog2D::RePlotBtnClick() {
  Data2D& P = data2D;
  Restore();
  W.Clear_F1();
  W.Clear_F2();
  Conv_F1();
  if (P.f1_start == f1_start0 && P.f1_stop == f1_stop0) Conv_P1();
  Conv_F2();
  if (P.f2_start == f2_start0 && P.f2_stop == f2_stop0) Conv_P2();
  Close(ModalResult::OK);
}

// Sets the full ranges 1..t1_points and 1..t2_points, whatever is typed.
void ExpandDialog2D::WholeBtnClick() {
  Data2D& P = data2D;
  Restore();
  W.Clear_F1();
  W.Clear_F2();
  P.f1_start = 1;
  P.f1_stop = S.t1_points;
  P.f2_start = 1;
  P.f2_stop = S.t2_points;
  Close(ModalResult::OK);
}

// Undoes any range change made by Enter while the dialog was open.
void ExpandDialog2D::CancelBtnClick() {
  Restore();
  Close(ModalResult::Cancel);
}

}  // namespace sorvel
