/*
 * The dialog edits how TwoDWindow W draws its contour map and axes, and writes its values into
 * Session S, Data2D and W. FormShow copies that state into the controls with W.Replot off, so unit
 * clicks fired while filling do not replot. ReplotBtnClick reads everything back in a fixed order:
 * spacing, counts, levels, map size, then each axis through ApplyAxis, replotting only what
 * changed. W.Replot also serves as a guard: the checkbox handlers return while it is false, and
 * size changes lower it around RequestMapSize. The level edits show percentages of the fractions
 * kept in S.UpperLevel and S.LowerLevel; SetUp_Contours turns those into W.Plot.Thresh.
 */
#include "dialogs/ContourDialog.h"

#include <algorithm>
#include <cmath>

#include "dsp/AutoLevels.h"
#include "display/Plot1D.h"
#include "dialogs/PhaseDialog.h"
#include "session/Data2D.h"
#include "dialogs/TwoDWindow.h"
#include "basics/Color.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"

namespace sorvel {

namespace {
constexpr Color Blue = 0xFF0000, Black = 0x000000;
std::string general(double v, int digits) { return FloatToStrF(v, FloatFormat::General, digits, 0); }
// Fixed form with two decimals, for the level percentages: 0.8 is shown as "80.00".
std::string fixed2(double v) { return FloatToStrF(v, FloatFormat::Fixed, 7, 2); }
// The order ppm, kHz, Hz matches the items of both unit radio groups.
const char* const kUnitWords[] = {"ppm", "kHz", "Hz"};
// Any other unit, pointNO included, shows as index 0 (ppm).
int UnitIndex(Axis_Unit u) { return u == Axis_Unit::kHz ? 1 : u == Axis_Unit::Hz ? 2 : 0; }
// Indices outside 1 and 2 read as ppm.
Axis_Unit UnitOf(int index) { return index == 1 ? Axis_Unit::kHz : index == 2 ? Axis_Unit::Hz : Axis_Unit::ppm; }
}  // namespace

ContourDialog::ContourDialog(Session& session, Desktop& desktop, Plot1D& mainPlot, Data2D& data, TwoDWindow& window)
    : DialogBase(desktop, "Appearance"), S(session), axes(mainPlot), data2D(data), W(window) {
  reg(Pages, "Pages", ControlKind::PageControl).itemIndex = ContourPage;
  reg(PageContour, "PageContour", ControlKind::Page, "Pages").caption = "Contour";
  reg(PageOption, "PageOption", ControlKind::Page, "Pages").caption = "Option";
  reg(PageAxis, "PageAxis", ControlKind::Page, "Pages").caption = "Axis";

  reg(NoGroup, "NoGroup", ControlKind::GroupBox, "PageContour").caption = " No of contour lines ";
  reg(LabelP, "LabelP", ControlKind::Label, "NoGroup").caption = "Positive (<100) =";
  reg(ContourNoP, "ContourNoP", ControlKind::Edit, "NoGroup").text = "4";
  reg(LabelN, "LabelN", ControlKind::Label, "NoGroup").caption = "Negative (<100) =";
  LabelN.fontColor = Blue;
  reg(ContourNoN, "ContourNoN", ControlKind::Edit, "NoGroup").text = "4";
  reg(DashLineBox, "DashLineBox", ControlKind::CheckBox, "NoGroup").caption = "Dashed line";
  reg(ContourMode, "ContourMode", ControlKind::RadioGroup, "PageContour").caption = "Mode";
  ContourMode.items = {"Linear", "Logarithmic"};
  ContourMode.itemIndex = 0;
  reg(ColorBox, "ColorBox", ControlKind::CheckBox, "PageContour").caption = "Color";
  reg(RegionGroup, "RegionGroup", ControlKind::GroupBox, "PageContour").caption = "Region  (%)";
  reg(LabelH, "LabelH", ControlKind::Label, "RegionGroup").caption = "Highest  =";
  reg(HighestEdit, "HighestEdit", ControlKind::Edit, "RegionGroup").text = "80.0";
  HighestEdit.hint = "<=99.99";
  reg(LabelL, "LabelL", ControlKind::Label, "RegionGroup").caption = "Lowest   = ";
  reg(LowestEdit, "LowestEdit", ControlKind::Edit, "RegionGroup").text = "20.0";
  LowestEdit.hint = ">=0.01";
  reg(AutoLevelsBtn, "AutoLevelsBtn", ControlKind::Button, "RegionGroup").caption = "Auto";
  AutoLevelsBtn.hint = "Lowest level five times the noise, the others up to the largest peak";

  reg(SizeGroup, "SizeGroup", ControlKind::GroupBox, "PageOption").caption = "Size of 2D spectrum";
  reg(LabelX, "LabelX", ControlKind::Label, "SizeGroup").caption = "X= ";
  reg(Size2DXEdit, "Size2DXEdit", ControlKind::Edit, "SizeGroup").text = "500";
  reg(LabelY, "LabelY", ControlKind::Label, "SizeGroup").caption = "Y=";
  reg(Size2DYEdit, "Size2DYEdit", ControlKind::Edit, "SizeGroup").text = "500";
  reg(ActionGroup, "ActionGroup", ControlKind::GroupBox, "PageOption").caption = "Action";
  reg(GetBaseBox, "GetBaseBox", ControlKind::CheckBox, "ActionGroup").caption = "Re-define 2D-baseplane";
  reg(SumAllBox, "SumAllBox", ControlKind::CheckBox, "PageOption").caption = "\"Sum\" for whole 2D";
  reg(SymmetricBox, "SymmetricBox", ControlKind::GroupBox, "PageOption").caption = "F1=F2 case";
  reg(MirrorBox, "MirrorBox", ControlKind::CheckBox, "SymmetricBox").caption = "Draw the mirror cursors";
  reg(DiagBox, "DiagBox", ControlKind::CheckBox, "SymmetricBox").caption = "Draw the diagonal line";
  reg(SameShiftBox, "SameShiftBox", ControlKind::CheckBox, "SymmetricBox").caption = "Identical shift reference";

  reg(F1Group, "F1Group", ControlKind::GroupBox, "PageAxis").caption = "F1";
  reg(LabelF1Larmor, "LabelF1Larmor", ControlKind::Label, "F1Group").caption = "Larmor  = ";
  reg(Obsrf1Edit, "Obsrf1Edit", ControlKind::Edit, "F1Group");
  reg(LabelF1MHz, "LabelF1MHz", ControlKind::Label, "F1Group").caption = "MHz";
  reg(LabelF1Interval, "LabelF1Interval", ControlKind::Label, "F1Group").caption = "Interval =";
  reg(dw1Edit, "dw1Edit", ControlKind::Edit, "F1Group");
  reg(LabelF1us, "LabelF1us", ControlKind::Label, "F1Group").caption = "us";
  reg(F1_Unit, "F1_Unit", ControlKind::RadioGroup, "F1Group").caption = "Unit";
  F1_Unit.items = {"ppm", "kHz", "Hz"};
  F1_Unit.itemIndex = 0;
  reg(LabelF1Notch, "LabelF1Notch", ControlKind::Label, "F1Group").caption = "Notch = ";
  reg(F1_TickStepEdit, "F1_TickStepEdit", ControlKind::Edit, "F1Group").text = "10";
  reg(F1NotchLabel, "F1NotchLabel", ControlKind::Label, "F1Group").caption = "ppm";
  reg(F2Group, "F2Group", ControlKind::GroupBox, "PageAxis").caption = "F2";
  reg(Obsrf2Label, "Obsrf2Label", ControlKind::Label, "F2Group");
  reg(dw2Label, "dw2Label", ControlKind::Label, "F2Group");
  reg(F2_Unit, "F2_Unit", ControlKind::RadioGroup, "F2Group").caption = "Unit";
  F2_Unit.items = {"ppm", "kHz", "Hz"};
  F2_Unit.itemIndex = 0;
  reg(LabelF2Notch, "LabelF2Notch", ControlKind::Label, "F2Group").caption = "Notch = ";
  reg(F2_TickStepEdit, "F2_TickStepEdit", ControlKind::Edit, "F2Group").text = "10";
  reg(F2NotchLabel, "F2NotchLabel", ControlKind::Label, "F2Group").caption = "ppm";

  reg(ReplotBtn, "ReplotBtn", ControlKind::Button).caption = "Replot";
  reg(CloseBtn, "CloseBtn", ControlKind::Button).caption = "Close";
  CloseBtn.modalOk = true;

  // These filters block signs and decimal points, so counts, sizes and ticks cannot be typed
  // negative.
  for (Control* c : {&ContourNoP, &ContourNoN, &Size2DXEdit, &Size2DYEdit, &F1_TickStepEdit, &F2_TickStepEdit})
    c->keyFilter = "0123456789";
  for (Control* c : {&HighestEdit, &LowestEdit, &Obsrf1Edit, &dw1Edit}) c->keyFilter = "0123456789.";

  ReplotBtn.OnClick = [this] { ReplotBtnClick(); };
  CloseBtn.OnClick = [this] { Close(ModalResult::OK); };
  ContourNoP.OnEnter = ContourNoN.OnEnter = [this] { ReplotBtnClick(); };
  HighestEdit.OnEnter = LowestEdit.OnEnter = [this] { LevelEnter(); };
  AutoLevelsBtn.OnClick = [this] { AutoLevelsClick(); };
  // Passing the tick edit makes ApplyAxis redraw that axis even when the value is unchanged.
  F1_TickStepEdit.OnEnter = [this] { ReplotBtnClick(&F1_TickStepEdit); };
  F2_TickStepEdit.OnEnter = [this] { ReplotBtnClick(&F2_TickStepEdit); };
  Obsrf1Edit.OnEnter = dw1Edit.OnEnter = [this] { FrequencyEnter(); };
  Size2DXEdit.OnEnter = Size2DYEdit.OnEnter = [this] { SizeEnter(); };
  ContourMode.OnClick = [this] {
    // Only replots when W.Replot is on, so setting the mode in FormShow does not replot.
    if (W.Replot) ReplotBtnClick();
  };
  F1_Unit.OnClick = [this] { UnitClick(true); };
  F2_Unit.OnClick = [this] { UnitClick(false); };
  ColorBox.OnClick = DashLineBox.OnClick = [this] { ColorBoxClick(); };
  GetBaseBox.OnClick = [this] { GetBaseBoxClick(); };
  SumAllBox.OnClick = [this] { SumAllBoxClick(); };
  DiagBox.OnClick = [this] { DiagBoxClick(); };
  MirrorBox.OnClick = [this] { MirrorBoxClick(); };
  SameShiftBox.OnClick = [this] { SameShiftBoxClick(); };
}

void ContourDialog::FormCreate() {
  Top = W.Top;
  // Places the dialog to the left of W, with its left edge kept at 10 or more.
  Left = std::max(10, W.Left - Width);
}

void ContourDialog::SetUp_Contours() {
  const Data2D& P = data2D;
  // Levels come from the map's maximum and base value, the two fractions, the spacing, and the
  // positive and negative counts held at indices 1 and 2.
  W.Plot.Thresh = dsp::ContourLevels(P.Max_2D, P.Base_Value, S.UpperLevel, S.LowerLevel, W.Plot.CMode,
                                     S.No_of_Contour[1], S.No_of_Contour[2]);
}

// Black when contour lines are coloured, blue otherwise.
void ContourDialog::NegativeLabelColour() { LabelN.fontColor = W.Plot.ColorLine ? Black : Blue; }

void ContourDialog::ShowSymmetric() {
  // The F1=F2 group shows only when both dimensions have exactly the same fr0, obsrf0 and points0.
  SymmetricBox.visible = S.Dim1.fr0 == S.Dim2.fr0 && S.Dim1.obsrf0 == S.Dim2.obsrf0 && S.Dim1.points0 == S.Dim2.points0;
}

void ContourDialog::FormShow() {
  ContourMode.itemIndex = static_cast<int>(W.Plot.CMode);
  ContourNoP.text = I(S.No_of_Contour[1]);
  ContourNoN.text = I(S.No_of_Contour[2]);
  HighestEdit.text = fixed2(S.UpperLevel * 100);
  LowestEdit.text = fixed2(S.LowerLevel * 100);
  Size2DXEdit.text = I(W.Image2D.width);
  Size2DYEdit.text = I(W.Image2D.height);
  GetBaseBox.checked = W.Get_Base;
  SumAllBox.checked = data2D.Sum_All;
  ColorBox.checked = W.Plot.ColorLine;
  DashLineBox.checked = W.Plot.DashLine;
  NegativeLabelColour();
  Obsrf2Label.caption = general(S.Dim2.obsrf0, 12) + " MHz";
  // The interval in microseconds is 1e6 / fr0; for example, fr0 = 50000 gives 20 us.
  dw2Label.caption = general(1e6 / S.Dim2.fr0, 5) + " us";
  // Setting the axis page must not replot through the unit groups.
  W.Replot = false;
  Obsrf1Edit.text = general(S.Dim1.obsrf0, 12);
  // shownDw1_ keeps the rounded text, so ApplyAxis can tell when the edit was left untouched.
  dw1Edit.text = shownDw1_ = general(1e6 / S.Dim1.fr0, 5);
  F1_Unit.itemIndex = UnitIndex(S.Dim1.UAxis0);
  F2_Unit.itemIndex = UnitIndex(S.Dim2.UAxis0);
  // UnitIndex returns only 0 to 2, so it always names one of the three words.
  F1NotchLabel.caption = kUnitWords[F1_Unit.itemIndex];
  F2NotchLabel.caption = kUnitWords[F2_Unit.itemIndex];
  MirrorBox.checked = W.DrawMirrorCursor;
  DiagBox.checked = W.Plot.DrawDiagLine;
  SameShiftBox.checked = W.SameF1F2Shift;

  // Replotting is allowed again only after every field has been set.
  W.Replot = true;
  Pages.itemIndex = ContourPage;
  Changed();
}

// Leaves x and Modified as they are when the text does not read, is not finite or exceeds 1e9 in
// magnitude. Otherwise it rounds, for example "4.6" to 5, and flags any change.
void ContourDialog::ReadWhole(std::int32_t& x, const std::string& s, bool& Modified) {
  double v = 0;
  if (!StrToFloatStrict(s, v) || !std::isfinite(v) || std::fabs(v) > 1e9) return;
  const auto n = static_cast<std::int32_t>(Round(v));
  if (n != x) Modified = true;
  x = n;
}

// Same as ReadWhole for reals, without rounding or a range limit.
void ContourDialog::ReadReal(double& x, const std::string& s, bool& Modified) {
  double v = 0;
  if (!StrToFloatStrict(s, v) || !std::isfinite(v)) return;
  if (v != x) Modified = true;
  x = v;
}

// Accepts 0 to 100000. Otherwise it shows a message, returns false and leaves v unchanged.
bool ContourDialog::WholeNumber(const Control& c, std::int32_t& v) {
  long long n = 0;
  if (!StrToIntStrict(c.text, n) || n < 0 || n > 100000) {
    D.ShowMessage("'" + c.text + "' is not a valid integer value");
    return false;
  }
  v = static_cast<std::int32_t>(n);
  return true;
}

void ContourDialog::ReplotBtnClick(const Control* fromTick) {
  bool Modified = false;
  // 1. spacing
  const auto mode = static_cast<dsp::LevelSpacing>(std::clamp(ContourMode.itemIndex, 0, 1));
  if (mode != W.Plot.CMode) {
    W.Plot.CMode = mode;
    Modified = true;
  }
  // 2. counts
  std::int32_t n1 = S.No_of_Contour[1], n2 = S.No_of_Contour[2];
  ReadWhole(n1, ContourNoP.text, Modified);
  // Positive counts are kept in 1..100 and negative counts in 0..100, and the edit is rewritten to
  // the limit. ReadWhole may already have set Modified from the raw value, for example 150 against
  // a stored 100.
  if (n1 > 100) n1 = 100, ContourNoP.text = "100";
  if (n1 <= 0) n1 = 1, ContourNoP.text = "1";
  ReadWhole(n2, ContourNoN.text, Modified);
  if (n2 > 100) n2 = 100, ContourNoN.text = "100";
  if (n2 < 0) n2 = 0, ContourNoN.text = "0";
  Modified = Modified || n1 != S.No_of_Contour[1] || n2 != S.No_of_Contour[2];
  S.No_of_Contour[1] = n1;
  S.No_of_Contour[2] = n2;
  // 3. levels
  double hi = S.UpperLevel * 100, lo = S.LowerLevel * 100;
  bool levels = false;
  ReadReal(hi, HighestEdit.text, levels);
  ReadReal(lo, LowestEdit.text, levels);
  // Percent to fraction, for example 80 and 20 become 0.8 and 0.2; highest is capped at 0.9999 and
  // lowest raised to at least 0.0001.
  double J = hi / 100, K = lo / 100;
  if (J > 0.9999) J = 0.9999, HighestEdit.text = "99.99";
  if (K < 0.0001) K = 0.0001, LowestEdit.text = "0.01";
  // Reversed levels are swapped, for example highest 10 and lowest 30 are stored as 0.3 and 0.1
  // and redisplayed as 30.00 and 10.00.
  if (K > J) {
    std::swap(J, K);
    HighestEdit.text = fixed2(J * 100);
    LowestEdit.text = fixed2(K * 100);
  }
  Modified = Modified || J != S.UpperLevel || K != S.LowerLevel;
  S.UpperLevel = J;
  S.LowerLevel = K;
  // 4. size, then the map
  std::int32_t x = 0, y = 0;
  // A bad size stops here. Spacing, counts and levels are already stored but not replotted, and
  // the axes are left as they are.
  if (!WholeNumber(Size2DXEdit, x) || !WholeNumber(Size2DYEdit, y)) {
    Changed();
    return;
  }
  W.Replot = false;
  // A new size replots the whole window. Otherwise, only a change in spacing, counts or levels
  // recomputes the thresholds and replots the map.
  if (x != W.Image2D.width || y != W.Image2D.height) {
    W.RequestMapSize(x, y);
    W.Replot = true;
    W.Replot_Whole();
  } else if (Modified) {
    SetUp_Contours();
    W.Replot = true;
    W.Replot_2D();
  }
  W.Replot = true;
  // 5.-6. axes
  ApplyAxis(true, fromTick);
  ApplyAxis(false, fromTick);
  Changed();
  W.Changed();
}

// Only F1 has an editable Larmor frequency and interval; for F2 only the tick and the unit are
// read.
void ContourDialog::ApplyAxis(bool f1, const Control* fromTick) {
  Par& P = f1 ? S.Dim1 : S.Dim2;
  Control& tick = f1 ? F1_TickStepEdit : F2_TickStepEdit;
  Control& unit = f1 ? F1_Unit : F2_Unit;
  std::int32_t& tickStep = f1 ? W.TickStep1 : W.TickStep2;
  bool Modified = false;
  if (f1) {
    double obs = P.obsrf0;
    bool dummy = false;
    ReadReal(obs, Obsrf1Edit.text, dummy);
    // A Larmor value is kept only above 0, and ReadReal's flag is ignored, so a new Larmor alone
    // does not count as a change.
    if (obs > 0) P.obsrf0 = obs;
    double interval = 0;
    // An untouched edit keeps the exact fr0 rather than its rounded text. For example, fr0 = 30000
    // shows 33.333, and reading that back would give about 30000.3. Unreadable or non-positive
    // text falls back to 20.
    if (dw1Edit.text == shownDw1_ && P.fr0 > 0) interval = 1e6 / P.fr0;  // shown rounded; unchanged
    else if (!StrToFloatStrict(dw1Edit.text, interval) || !std::isfinite(interval) || interval <= 0) interval = 20;
    if (1e6 / interval != P.fr0) {
      P.fr0 = 1e6 / interval;
      S.SetPerPoint(P);
      Modified = true;
    }
  }
  std::int32_t k = 0;
  // A bad tick returns here, after any F1 frequency change has already been stored.
  if (!WholeNumber(tick, k)) return;
  if (k != tickStep) Modified = true;
  tickStep = k;
  const Axis_Unit u = UnitOf(unit.itemIndex);
  // A pointNO axis with ppm selected stays in points, because UnitIndex shows pointNO as ppm. A
  // real unit change replaces the tick with W.SuggestedTick and writes it into the edit.
  if (u != P.UAxis0 && !(P.UAxis0 == Axis_Unit::pointNO && unit.itemIndex == 0)) {
    P.UAxis0 = u;
    tickStep = W.SuggestedTick(f1);
    tick.text = I(tickStep);
    Modified = true;
  }
  if (fromTick == &tick) Modified = true;
  if (!Modified) return;
  // The main plot's axis is redrawn only when this dimension is the one on screen and a spectrum
  // is showing.
  if (S.ON_Screen == (f1 ? 1 : 2) && S.status == status_type::SPEC) {
    axes.Clr_Axis();
    S.Recover_Par(P);
    axes.Plot_Axis();
    D.Repaint();
  }
  if (f1) W.Replot_F1Axis();
  else W.Replot_F2Axis();
}

void ContourDialog::LevelEnter() {
  double hi = 0, lo = 0;
  // Swaps the texts when highest reads below lowest, then replots.
  if (StrToFloatStrict(HighestEdit.text, hi) && StrToFloatStrict(LowestEdit.text, lo) && hi < lo)
    std::swap(HighestEdit.text, LowestEdit.text);
  ReplotBtnClick();
}

void ContourDialog::AutoLevelsClick() {
  const Data2D& P = data2D;
  const dsp::AutoLevelRange r = dsp::AutoLevels(P.RR, P.Max_2D, P.Base_Value);
  HighestEdit.text = fixed2(r.upper * 100);
  // Three significant digits: below 1 % two decimals would round a level of 0.0148 % to 0.01 %.
  const double lowest = std::max(r.lower * 100, 0.01);
  // Chooses 2 to 4 decimals: 0.0148 gives floor(log10) = -2 and 4 decimals, 0.5 gives 3, and 5
  // gives 2.
  const int decimals = std::clamp(2 - static_cast<int>(std::floor(std::log10(lowest))), 2, 4);
  LowestEdit.text = FloatToStrF(lowest, FloatFormat::Fixed, 7, decimals);
  // Switches to logarithmic spacing with at least 10 positive contours before replotting.
  ContourMode.itemIndex = 1;
  long long n = 0;
  if (!StrToIntStrict(ContourNoP.text, n) || n < 10) ContourNoP.text = "10";
  ReplotBtnClick();
}

void ContourDialog::ColorBoxClick() {
  W.Plot.ColorLine = ColorBox.checked;
  W.Plot.DashLine = DashLineBox.checked;
  NegativeLabelColour();
  SetUp_Contours();
  W.Replot_2D();
  Changed();
  W.Changed();
}

void ContourDialog::GetBaseBoxClick() {
  W.Get_Base = GetBaseBox.checked;
  // Ticking or unticking closes the dialog at once with OK.
  Close(ModalResult::OK);
}

void ContourDialog::SumAllBoxClick() {
  Data2D& P = data2D;
  P.Sum_All = SumAllBox.checked;
  // Sum traces are cleared before the sums are recomputed, then redrawn. New_f1 and New_f2 are set
  // to the current positions first.
  if (W.F1Mode == FMode::Sum) W.Clear_F1();
  if (W.F2Mode == FMode::Sum) W.Clear_F2();
  P.Calc_Sum();
  W.New_f1 = W.Current_f1;
  W.New_f2 = W.Current_f2;
  if (W.F1Mode == FMode::Sum) W.Replot_F1();
  if (W.F2Mode == FMode::Sum) W.Replot_F2();
  W.Changed();
}

void ContourDialog::DiagBoxClick() {
  // Ignored while FormShow fills the controls.
  if (!W.Replot) return;
  W.Plot.DrawDiagLine = DiagBox.checked;
  if (W.Bitmap2D) {
    // Drawn in NotXor mode, then the pen goes back to Copy.
    W.Bitmap2D->setPenMode(PenMode::NotXor);
    W.Plot.PlotDiagLine();
    W.Bitmap2D->setPenMode(PenMode::Copy);
  }
  W.Changed();
}

void ContourDialog::MirrorBoxClick() {
  if (!W.Replot) return;
  // The cross is drawn at the previous cursor once more before the mode changes; -1 then marks
  // that there is no previous cursor.
  if (W.Prev_Cursor.x >= 0) W.DrawCrossMark(W.Prev_Cursor);
  W.DrawMirrorCursor = MirrorBox.checked;
  W.Prev_Cursor = {-1, -1};
  if (W.Bitmap2D) W.Bitmap2D->setPenMode(PenMode::Copy);
  W.Changed();
}

void ContourDialog::SameShiftBoxClick() {
  if (!W.Replot) return;
  W.SameF1F2Shift = SameShiftBox.checked;
  // Copies F2's reference onto F1 only when ticked; unticking leaves F1 as it is.
  if (W.SameF1F2Shift) {
    S.Dim1.ppm00 = S.Dim2.ppm00;
    S.Dim1.rmp0 = S.Dim2.rmp0;
    S.Dim1.ref_point0 = S.Dim2.ref_point0;
    W.Replot_F1Axis();
  }
  W.Changed();
}

void ContourDialog::UnitClick(bool f1) {
  Control& unit = f1 ? F1_Unit : F2_Unit;
  (f1 ? F1NotchLabel : F2NotchLabel).caption = kUnitWords[std::clamp(unit.itemIndex, 0, 2)];
  if (W.Replot) ReplotBtnClick();
  Changed();
}

void ContourDialog::SizeEnter() {
  std::int32_t x = 0, y = 0;
  if (!WholeNumber(Size2DXEdit, x) || !WholeNumber(Size2DYEdit, y)) return;
  // Replot is off while the size is requested and back on for the whole replot.
  W.Replot = false;
  W.RequestMapSize(x, y);
  W.Replot = true;
  W.Replot_Whole();
  W.Changed();
}

void ContourDialog::FrequencyEnter() {
  // A new Larmor or interval can change whether the dimensions match, so the F1=F2 group is
  // rechecked.
  ReplotBtnClick();
  ShowSymmetric();
  // The diagonal and mirror options are turned off, each through its own handler.
  if (DiagBox.checked) {
    DiagBox.checked = false;
    DiagBoxClick();
  }
  MirrorBox.checked = false;
  MirrorBoxClick();
  Changed();
}

}  // namespace sorvel
