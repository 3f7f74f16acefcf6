// The shift dialog's read-outs: the cursor position, clicked points (peaks), areas, the
// distance between two points, and the baseline level defined by an enclosing rectangle.
#include <algorithm>
#include <cmath>

#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/PeakDialog.h"
#include "dialogs/ProcessingUndo.h"
#include "dialogs/SeriesDialog.h"
#include "dialogs/ShiftDialog.h"
#include "display/Plot1D.h"

namespace sorvel {

// Shift texts: 7 significant digits with 3 decimals.
std::string ShiftDialog::Fix3(double v) { return FloatToStrF(v, FloatFormat::Fixed, 7, 3); }
std::string ShiftDialog::Gen7(double v) { return FloatToStrF(v, FloatFormat::General, 7, 0); }
std::string ShiftDialog::Exp7(double v) { return FloatToStrF(v, FloatFormat::Exponent, 7, 3); }

// Selected_P and Selected_P1 share one Enter handler, which reads S.MeasureArea to tell whether a
// single point or a range is meant.
void ShiftDialog::InitReadouts() {
  DrawBaseLineBox.OnClick = [this] { DrawBaseLineBoxClick(); };
  BaselineBox.OnClick = [this] { BaselineBoxClick(); };
  MeasureAreaBox.OnClick = [this] { MeasureAreaBoxClick(); };
  PageControl1.OnChange = [this] { PageControl1Change(); };
  Selected_P.OnEnter = Selected_P1.OnEnter = [this] { Selected_PEnter(); };
  Selected_P.OnDblClick = [this] { ReadoutDblClick(Selected_P); };
  Selected_P1.OnDblClick = [this] { ReadoutDblClick(Selected_P1); };
  Selected_S.OnDblClick = [this] { ReadoutDblClick(Selected_S); };
  Selected_I.OnDblClick = [this] { ReadoutDblClick(Selected_I); };
  Do_ProcessBtn.OnClick = [this] { Do_ProcessBtnClick(); };
}

// ---------------------------------------------------------------------------------------------
// Geometry

std::int32_t ShiftDialog::PointAt(int X) const {
  // w is at least 1, so a plot one column wide does not divide by zero. p is clamped to
  // ±4·MaxPoints before rounding so the int conversion stays in range. Example: Xmax 1001, start_p
  // 1, stop_p 2001, X 500 gives p = 500/1000·2000 = 1000, then point 1001.
  const double w = S.Xmax > 1 ? S.Xmax - 1 : 1;
  const double p = std::clamp(X / w * (S.stop_p - S.start_p), -4.0 * MaxPoints, 4.0 * MaxPoints);
  return std::clamp<std::int32_t>(static_cast<std::int32_t>(Round(p)) + S.start_p, 1, std::max(S.points, 1));
}

dsp::RowScale ShiftDialog::Rows() const {
  // Bottom intensity, rows per intensity unit, top row and bottom row: the same scale and bottom
  // row that Set_Baseline uses for the band limits.
  return {S.Y_bottom, S.Ymax / (S.Y_top - S.Y_bottom), S.Yoff, S.Ymax + S.Yoff};
}

std::span<const double> ShiftDialog::Spectrum() const {
  // yr is 1-based, so element 0 is skipped; the length is clamped to 0..Capacity() so the span
  // never reaches past the buffer.
  return {S.yr.data() + 1, static_cast<std::size_t>(std::clamp(S.points, 0, S.Capacity()))};
}

int ShiftDialog::DrawnRow(double v) const { return Rows().Row(v); }

// `mean` is written only when some point is drawn inside the band.
bool ShiftDialog::EnclosedMean(std::int32_t x0, std::int32_t x1, int y0, int y1, double& mean) const {
  const auto level = dsp::RowBandMean(Spectrum(), x0, x1, Rows(), y0, y1);
  if (level) mean = *level;
  return level.has_value();
}

// ---------------------------------------------------------------------------------------------
// Cursor, clicks and drags from the main plot

void ShiftDialog::MMove(int X) {
  // The status bar follows the cursor even while the dialog is hidden; the dialog's own read-outs
  // update only when ShiftDlgFlag is set.
  if (S.points < 1) return;
  ReadCursor(X);
  CursorPoint = std::clamp<std::int32_t>(CursorPoint, 1, S.points);  // the cursor may stand beyond the data
  ShiftAtPoint(CursorPoint);
  const double inten = S.yr[CursorPoint] - S.baseline;
  if (MainWindowLogic* M = MainWindow) {
    M->XYBarPanels[0] = I(CursorPoint) + "/" + I(S.points);
    M->XYBarPanels[1] = Fix3(CursorShift);
    M->XYBarPanels[2] = FloatToStrF(inten, FloatFormat::General, 8, 0);
    M->XYBarPanels[3] = " " + FloatToStrF(S.obsrf, FloatFormat::Fixed, 15, 8) + " MHz";
    M->Changed();
  }
  if (!S.ShiftDlgFlag) return;
  if (PageControl1.itemIndex == ShiftPageIndex) {
    current_point.caption = I(CursorPoint);
    Current_Shift.caption = Fix3(CursorShift) + CursorUnit;
    Current_Inten.caption = Gen7(inten);
  } else if (PageControl1.itemIndex == DiffPageIndex) {
    Current_Position.caption = Fix3(CursorShift) + CursorUnit;
    second_p = CursorPoint;
    // Example: first_p 100, cursor 150, ppm_per_point 0.001 gives 0.050 ppm, and with obsrf 400
    // that is 20 Hz; Diff holds ppm first and then Hz.
    Diff = std::abs(first_p - CursorPoint) * S.ppm_per_point;
    Diff_ppm.caption = Fix3(Diff) + " ppm";
    Diff = Diff * S.obsrf;
    Diff_Hz.caption = Gen7(Diff) + " Hz";
  }
  Changed();
}

void ShiftDialog::EnableProcess() {
  // It only enables, never disables; it needs todat above 1 and PhaseDlgFlag clear.
  if (S.todat > 1 && !S.PhaseDlgFlag) Do_ProcessBtn.enabled = true;
}

void ShiftDialog::AppendNote(const std::string& line) { notes.Open().Append(line); }

// A click also sets first_p, the start of the Difference page's distance. With Shift held, the
// shift and the intensity in scientific form go to the notes.
void ShiftDialog::Set_P(int X, bool Shift) {
  if (S.points < 1) return;
  Selected.caption = " Clicked Position ";
  Label14.caption = "Intensity =";
  ReadCursor(X);
  CursorPoint = std::clamp<std::int32_t>(CursorPoint, 1, S.points);
  ShiftAtPoint(CursorPoint);
  Selected_Point = CursorPoint;
  Selected_P.text = I(CursorPoint);
  Selected_S.caption = Fix3(CursorShift) + CursorUnit;
  Current_Intensity = S.yr[CursorPoint] - S.baseline;
  Selected_I.caption = Gen7(Current_Intensity);
  EnableProcess();
  first_p = CursorPoint;
  firstp.caption = Fix3(CursorShift) + CursorUnit;
  Changed();
  if (Shift) AppendNote(Selected_S.caption + " -> " + Exp7(Current_Intensity));
}

// The ends are ordered and clamped to 1..points, and the area is summed relative to S.baseline.
// Because ShiftAtPoint runs for x0 and then x1, CursorShift and CursorUnit are left at x1's values
// afterwards.
void ShiftDialog::Calc_Area(std::int32_t x0, std::int32_t x1) {
  if (S.points < 1) return;
  if (x1 < x0) std::swap(x0, x1);
  x0 = std::clamp(x0, 1, S.points);
  x1 = std::clamp(x1, 1, S.points);
  Current_Intensity = dsp::AreaSum(Spectrum(), x0, x1, S.baseline);
  Selected_Point = x0;
  Selected_Point1 = x1;
  Selected.caption = " Selected Area ";
  Label14.caption = "Area =";
  Arealabel.visible = Selected_P1.visible = true;
  Selected_P.text = I(x0);
  Selected_P1.text = I(x1);
  ShiftAtPoint(x0);
  const std::string s0 = Fix3(CursorShift);
  ShiftAtPoint(x1);
  Selected_S.caption = s0 + "<->" + Fix3(CursorShift);
  Selected_I.caption = Gen7(Current_Intensity);
  EnableProcess();
  Changed();
}

// Rows are ignored; each measured area also becomes an integral region in the peak dialog, and the
// note takes its unit from the CursorUnit that Calc_Area left.
void ShiftDialog::Measure_Area(int st0X, int, int st1X, int, bool Shift) {
  const std::int32_t a = PointAt(st0X), b = PointAt(st1X);
  Calc_Area(std::min(a, b), std::max(a, b));
  peakDialog.AddRegion(Selected_Point, Selected_Point1);
  if (Shift) AppendNote(Selected_S.caption + CursorUnit + " -> " + Selected_I.caption);
}

// The undo step is recorded before anything changes. A drag with no width takes yr at that point
// as the level and leaves the band fields as they were.
void ShiftDialog::Set_Baseline(int st0X, int st0Y, int st1X, int st1Y) {
  if (S.points < 1) return;
  undo.Record("baseline");
  if (MainWindow) MainWindow->Del_Line();
  plot.Del_Base();
  EnableRefControls(true);
  std::int32_t x0 = PointAt(st0X), x1 = PointAt(st1X);
  if (x1 < x0) std::swap(x0, x1);
  const int y0 = std::min(st0Y, st1Y), y1 = std::max(st0Y, st1Y);
  if (st0X == st1X) {
    S.baseline = S.yr[x0];
    Base_x0 = Base_x1 = x0;
    Base_y0 = y0;
    Base_y1 = y1;
  } else {
    // A rectangle around no point of the trace leaves the whole region as it was.
    double mean = 0;
    if (EnclosedMean(x0, x1, y0, y1, mean)) {
      S.baseline = mean;
      Base_x0 = bandX0_ = x0;
      Base_x1 = bandX1_ = x1;
      Base_y0 = bandY0_ = y0;
      Base_y1 = bandY1_ = y1;
      // Rows y0..y1 hold the values that round into them; rows at the plot's edges also hold
      // everything beyond, as the trace is clipped there.
      const double yScale = S.Ymax / (S.Y_top - S.Y_bottom);
      const int bottom = S.Ymax + S.Yoff;
      // Example: Y_bottom 0, Ymax 400, Y_top 100 gives 4 rows per unit; with Yoff 10 the bottom
      // row is 410. Rows 210..250 then give bandTop_ 50.125 and bandBottom_ 39.875. A zero,
      // negative or non-finite scale leaves the band invalid.
      bandValid_ = std::isfinite(yScale) && yScale > 0;
      if (bandValid_) {
        bandTop_ = y0 <= S.Yoff ? HUGE_VAL : S.Y_bottom + (bottom - y0 + 0.5) / yScale;
        bandBottom_ = y1 >= bottom ? -HUGE_VAL : S.Y_bottom + (bottom - y1 - 0.5) / yScale;
      }
    }
  }
  plot.Plot_Spec();
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Controls of the Shift and Difference pages

void ShiftDialog::EnableRefControls(bool on) {
  // Turning the controls on never enables SetRefBtn; it keeps its current state.
  for (Control* c : {&Shift_Val, &Ref_Po, &rmpEdit, &OkBtn, &Set_prev_ref, &RShiftBtn, &LShiftBtn}) c->enabled = on;
  if (!on) SetRefBtn.enabled = false;
}

// The box, the session flag and the second edit change together; when turned on, the range starts
// as the single point already in Selected_P.
void ShiftDialog::SetMeasureArea(bool on) {
  MeasureAreaBox.checked = on;
  S.MeasureArea = on;
  Selected_P1.visible = Arealabel.visible = on;
  if (on) Selected_P1.text = Selected_P.text;
}

void ShiftDialog::DrawBaseLineBoxClick() {
  if (MainWindow) MainWindow->Del_Line();
  if (DrawBaseLineBox.checked && !S.DrawBaseLine) {
    S.DrawBaseLine = true;
    plot.Plot_Base();
  } else if (!DrawBaseLineBox.checked && S.DrawBaseLine) {
    if (S.ShiftDlgFlag) {
      plot.Del_Base();
      S.DrawBaseLine = false;
      plot.Plot_Spec();  // the erased line may have cut through the trace
    }
  }
  // Whichever branch ran, the flag ends equal to the box.
  S.DrawBaseLine = DrawBaseLineBox.checked;
  D.Repaint();
  Changed();
}

// While the baseline is being enclosed the reference controls are disabled, and unchecking returns
// to the Shift page; area mode is turned off in both cases.
void ShiftDialog::BaselineBoxClick() {
  if (BaselineBox.checked) {
    EnableRefControls(false);
  } else {
    PageControl1.itemIndex = ShiftPageIndex;
    EnableRefControls(true);
  }
  SetMeasureArea(false);
  Changed();
}

void ShiftDialog::MeasureAreaBoxClick() {
  // The two drag modes exclude each other.
  if (MeasureAreaBox.checked && BaselineBox.checked) {
    BaselineBox.checked = false;
    EnableRefControls(true);
  }
  SetMeasureArea(MeasureAreaBox.checked);
  Changed();
}

void ShiftDialog::PageControl1Change() {
  // Area mode belongs to the Shift page, so it is turned off when another page is chosen.
  if (PageControl1.itemIndex != ShiftPageIndex && MeasureAreaBox.checked) SetMeasureArea(false);
  Changed();
}

// Entries must be strict integers and are clamped to 1..points. In area mode the order is free:
// "500" and "20" with 300 points give Calc_Area(20, 300). Unlike Set_P, this leaves first_p
// unchanged.
void ShiftDialog::Selected_PEnter() {
  if (S.points < 1) return;
  auto read = [&](const Control& c, long long& v) {
    if (StrToIntStrict(c.text, v)) return true;
    D.ShowMessage("'" + c.text + "' is not a valid integer value");
    return false;
  };
  long long a = 0, b = 0;
  if (S.MeasureArea) {
    if (!read(Selected_P, a) || !read(Selected_P1, b)) return;
    if (b < a) std::swap(a, b);
    Calc_Area(static_cast<std::int32_t>(std::clamp<long long>(a, 1, S.points)),
              static_cast<std::int32_t>(std::clamp<long long>(b, 1, S.points)));
    if (seriesDialog.Visible) seriesDialog.Reset_ProcessDlg();
    peakDialog.AddRegion(Selected_Point, Selected_Point1);
    return;
  }
  if (!read(Selected_P, a)) return;
  CursorPoint = static_cast<std::int32_t>(std::clamp<long long>(a, 1, S.points));
  Selected_P.text = I(CursorPoint);
  // the series evaluates the point shown
  Selected_Point = CursorPoint;
  ShiftAtPoint(CursorPoint);
  Selected_S.caption = Fix3(CursorShift) + CursorUnit;
  Current_Intensity = S.yr[CursorPoint] - S.baseline;
  Selected_I.caption = Gen7(Current_Intensity);
  EnableProcess();
  if (seriesDialog.Visible) seriesDialog.Reset_ProcessDlg();
  Changed();
}

// In area mode, either edit yields the whole range "a <-> b"; the text goes both to the clipboard
// and to the notes.
void ShiftDialog::ReadoutDblClick(const Control& Sender) {
  std::string line;
  if (&Sender == &Selected_P || &Sender == &Selected_P1)
    line = S.MeasureArea ? Selected_P.text + " <-> " + Selected_P1.text : Sender.text;
  else
    line = Sender.caption;
  if (line.empty()) return;  // nothing read out yet
  D.SetClipboardText(line);
  AppendNote(line);
}

void ShiftDialog::Do_ProcessBtnClick() { seriesDialog.Show(); }

// Editing records only whether the last click landed on an edit.
void ShiftDialog::FormClick(bool onEdit) { Editing = onEdit; }

}  // namespace sorvel
