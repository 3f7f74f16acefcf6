/*
 * Runs the "Chemical Shift" dialog on the session's reference. It converts cursor pixels to points
 * and points to ppm, Hz or kHz, and sets a new reference from the edits, a clicked point or the
 * stored entry. It can also rotate the displayed spectrum point by point and measure the baseline
 * level. Every reference change goes through Reset_Ref. Reset_Ref records undo, updates the
 * session and moves the reference to the centre point. It then stores the parameters, rewrites the
 * reference lines, notifies ReferenceChanged and redraws the axis. All state is shared through the
 * session S, the main plot and the main window.
 */
#include "dialogs/ShiftDialog.h"

#include <algorithm>
#include <cmath>

#include "session/UndoHistory.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Plot1D.h"
#include "session/FidReader.h"
#include "dialogs/PhaseDialog.h"
#include "io/IniFile.h"
#include "dialogs/Slices2D.h"
#include "basics/Numbers.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/ProcessingLines.h"
#include "dialogs/ProcessingUndo.h"
#include "display/Plot1D.h"
#include "io/IniFile.h"

namespace sorvel {

ShiftDialog::ShiftDialog(Session& session, Desktop& desktop, IniFile& settings, Plot1D& mainPlot, FidReader& fidReader,
                         ProcessingUndo& undoHistory, SeriesDialog& series, PeakDialog& peaks, NotesWindow& notesWindow)
    : DialogBase(desktop, "Chemical Shift"),
      S(session),
      ini(settings),
      plot(mainPlot),
      reader(fidReader),
      undo(undoHistory),
      seriesDialog(series),
      peakDialog(peaks),
      notes(notesWindow) {
  reg(PageControl1, "PageControl1", ControlKind::PageControl).itemIndex = ShiftPageIndex;

  reg(ShiftPage, "ShiftPage", ControlKind::Page, "PageControl1").caption = "Shift";
  reg(Current, "Current", ControlKind::GroupBox, "ShiftPage").caption = " Current Position ";
  reg(Label1, "Label1", ControlKind::Label, "Current").caption = "Point =";
  reg(current_point, "current_point", ControlKind::Label, "Current");
  reg(Label2, "Label2", ControlKind::Label, "Current").caption = "Shift =";
  reg(Current_Shift, "Current_Shift", ControlKind::Label, "Current");
  reg(Label3, "Label3", ControlKind::Label, "Current").caption = "Intensity =";
  reg(Current_Inten, "Current_Inten", ControlKind::Label, "Current");
  reg(DrawBaseLineBox, "DrawBaseLineBox", ControlKind::CheckBox, "Current").caption = "Show baseline";
  DrawBaseLineBox.checked = true;
  reg(Selected, "Selected", ControlKind::GroupBox, "ShiftPage").caption = " Clicked Position ";
  reg(Label4, "Label4", ControlKind::Label, "Selected").caption = "Point =";
  reg(Selected_P, "Selected_P", ControlKind::Edit, "Selected");
  reg(Arealabel, "Arealabel", ControlKind::Label, "Selected").caption = "<-->";
  Arealabel.visible = false;
  reg(Selected_P1, "Selected_P1", ControlKind::Edit, "Selected").visible = false;
  reg(Label5, "Label5", ControlKind::Label, "Selected").caption = "Shift =";
  reg(Selected_S, "Selected_S", ControlKind::Label, "Selected");
  reg(Label14, "Label14", ControlKind::Label, "Selected").caption = "Intensity =";
  reg(Selected_I, "Selected_I", ControlKind::Label, "Selected");
  // The point edits accept digits only. The reference edits below also allow a sign and a decimal
  // point.
  Selected_P.keyFilter = Selected_P1.keyFilter = "0123456789";
  reg(MeasureAreaBox, "MeasureAreaBox", ControlKind::CheckBox, "ShiftPage").caption = "Area";
  reg(Do_ProcessBtn, "Do_ProcessBtn", ControlKind::Button, "ShiftPage").caption = "Process array";
  // FormShow makes this button visible for arrayed one-dimensional data.
  Do_ProcessBtn.enabled = Do_ProcessBtn.visible = false;

  reg(RefPage, "RefPage", ControlKind::Page, "PageControl1").caption = "Reference";
  reg(ReferenceBox, "ReferenceBox", ControlKind::GroupBox, "RefPage").caption = " Click to set Point or key-In ";
  reg(Label6, "Label6", ControlKind::Label, "ReferenceBox").caption = "Shift =";
  reg(Shift_Val, "Shift_Val", ControlKind::Edit, "ReferenceBox").text = "0.0";
  reg(Label7, "Label7", ControlKind::Label, "ReferenceBox").caption = "ppm";
  reg(Label8, "Label8", ControlKind::Label, "ReferenceBox").caption = "Point =";
  reg(Ref_Po, "Ref_Po", ControlKind::Edit, "ReferenceBox").text = "0";
  reg(Label9, "Label9", ControlKind::Label, "ReferenceBox").caption = "rmp =";
  reg(rmpEdit, "rmpEdit", ControlKind::Edit, "ReferenceBox").text = "0";
  Shift_Val.keyFilter = Ref_Po.keyFilter = rmpEdit.keyFilter = "0123456789-.";
  reg(SetRefBtn, "SetRefBtn", ControlKind::Button, "ReferenceBox").caption = "Set !";
  // Enabled only by Ref_Set, after a point has been clicked on the spectrum.
  SetRefBtn.enabled = false;
  reg(OkBtn, "OkBtn", ControlKind::Button, "ReferenceBox").caption = "Store";
  reg(PrevGroup, "PrevGroup", ControlKind::GroupBox, "RefPage").caption = "Previous";
  reg(Label10, "Label10", ControlKind::Label, "PrevGroup").caption = "Use the stored one";
  reg(Set_prev_ref, "Set_prev_ref", ControlKind::Button, "PrevGroup").caption = "Apply";
  reg(XShiftGroup, "XShiftGroup", ControlKind::GroupBox, "RefPage").caption = " X-Shift ";
  reg(RShiftBtn, "RShiftBtn", ControlKind::Button, "XShiftGroup").caption = "<";
  reg(LShiftBtn, "LShiftBtn", ControlKind::Button, "XShiftGroup").caption = ">";
  reg(ShiftLabel, "ShiftLabel", ControlKind::Label, "XShiftGroup").caption = "0";
  reg(IntensityGroup, "IntensityGroup", ControlKind::GroupBox, "RefPage").caption = "Intensity";
  reg(BaselineBox, "BaselineBox", ControlKind::CheckBox, "IntensityGroup").caption = "Enclose the baseline area";

  reg(DiffPage, "DiffPage", ControlKind::Page, "PageControl1").caption = "Difference";
  reg(ClickedGroup, "ClickedGroup", ControlKind::GroupBox, "DiffPage").caption = "Clicked Point";
  reg(Label11, "Label11", ControlKind::Label, "ClickedGroup").caption = "Shift =";
  reg(firstp, "firstp", ControlKind::Label, "ClickedGroup");
  reg(CursorGroup, "CursorGroup", ControlKind::GroupBox, "DiffPage").caption = "Current cursor";
  reg(Label12, "Label12", ControlKind::Label, "CursorGroup").caption = "Shift =";
  reg(Current_Position, "Current_Position", ControlKind::Label, "CursorGroup");
  reg(DiffGroup, "DiffGroup", ControlKind::GroupBox, "DiffPage").caption = "Difference";
  reg(Diff_ppm, "Diff_ppm", ControlKind::Label, "DiffGroup");
  reg(Diff_Hz, "Diff_Hz", ControlKind::Label, "DiffGroup");

  reg(CloseBtn, "CloseBtn", ControlKind::Button).caption = "Close";

  // Entering an edit applies the reference at once. The Sender tells Reset_Ref whether to start
  // from rmp or from the shift and point texts.
  Shift_Val.OnEnter = [this] { RefEditEnter(Shift_Val); };
  Ref_Po.OnEnter = [this] { RefEditEnter(Ref_Po); };
  rmpEdit.OnEnter = [this] { RefEditEnter(rmpEdit); };
  SetRefBtn.OnClick = [this] { SetRefBtnClick(); };
  OkBtn.OnClick = [this] { OkBtnClick(); };
  Set_prev_ref.OnClick = [this] { Set_prev_refClick(); };
  RShiftBtn.OnClick = [this] { RShiftBtnClick(); };
  LShiftBtn.OnClick = [this] { LShiftBtnClick(); };
  CloseBtn.OnClick = [this] { CloseBtnClick(); };
  InitReadouts();
  InitAnalysis();
}

// ---------------------------------------------------------------------------------------------
// Conversions

double ShiftDialog::GetPPM(double x) const {
  // Shift falls as the point number rises. Example: ref_point 413, ppm0 2.0, ppm_per_point 0.01
  // gives (413 − 423) × 0.01 + 2.0 = 1.9 at point 423.
  return (S.ref_point - x) * S.ppm_per_point + S.ppm0;
}

void ShiftDialog::ShiftAtPoint(std::int32_t x) {
  switch (S.Uaxis) {
    case Axis_Unit::ppm:
    case Axis_Unit::pointNO:
      CursorShift = GetPPM(x);
      CursorUnit = "ppm";
      return;
    case Axis_Unit::Hz:
    case Axis_Unit::kHz: {
      // With AbsOffset the frequency counts from the centre point points/2 + 1, whatever the
      // reference. For 1024 points, x = 513 gives 0 Hz. Otherwise it is the shift times obsrf.
      double hz = S.AbsOffset ? S.Hz_per_point * (S.points / 2 - x + 1) : GetPPM(x) * S.obsrf;
      if (S.Uaxis == Axis_Unit::kHz) {
        CursorShift = hz / 1000;
        CursorUnit = "kHz";
      } else {
        CursorShift = hz;
        CursorUnit = "Hz";
      }
      return;
    }
  }
}

void ShiftDialog::ReadCursor(int X) {
  // The guard avoids dividing by zero; with Xmax ≤ 1 the previous scale is kept. Example: start_p
  // 1, stop_p 1024, Xmax 512 give 1023/511 ≈ 2.002, so X = 100 maps to round(200.2) + 1 = 201.
  if (S.Xmax > 1) PointsPerPixel = static_cast<double>(S.stop_p - S.start_p) / (S.Xmax - 1);
  CursorPoint = static_cast<std::int32_t>(Round(X * PointsPerPixel)) + S.start_p;
  ShiftAtPoint(CursorPoint);
}

void ShiftDialog::ppm_default() {
  S.RefPointFromRmp();
  S.Store_Par(S.Dim0);
  RewriteShiftEdit();
}

void ShiftDialog::ppm_calc() {
  // The ends of the displayed range in ppm and in Hz, computed the same way as ShiftAtPoint.
  ppmstart = GetPPM(S.start_p);
  ppmend = GetPPM(S.stop_p);
  if (S.AbsOffset) {
    Hzstart = S.Hz_per_point * (S.points / 2 + 1 - S.start_p);
    Hzend = S.Hz_per_point * (S.points / 2 + 1 - S.stop_p);
  } else {
    Hzstart = ppmstart * S.obsrf;
    Hzend = S.obsrf * ppmend;
  }
}

void ShiftDialog::RewriteShiftEdit() {
  Ref_Po.text = I(S.ref_point);
  Shift_Val.text = FloatToStrF(S.ppm0, FloatFormat::Fixed, 15, 3);
  rmpEdit.text = FloatToStrF(S.rmp, FloatFormat::Fixed, 15, 6);
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Applying a reference

void ShiftDialog::Reset_Ref(const Control* Sender) {
  const std::int32_t N = S.points;
  if (N < 1) return;
  // Recorded before anything changes, so undo returns the previous reference.
  undo.Record("reference");
  plot.Clr_Axis();
  if (Sender == &rmpEdit) {
    double v = 0;
    // An rmp outside 0..1, or text that does not parse, keeps the old rmp. ref_point is still
    // derived from it.
    if (StrToFloatStrict(rmpEdit.text, v) && v >= 0 && v <= 1) S.rmp = v;
    S.RefPointFromRmp();
  } else {
    double v = 0;
    if (StrToFloatStrict(Shift_Val.text, v)) S.ppm0 = v;
    long long r = 0;
    // Text that does not parse, or a point beyond ±4 × MaxPoints, keeps the old point. rmp is then
    // recomputed from whichever point holds.
    if (StrToIntStrict(Ref_Po.text, r) && r >= -MaxPoints * 4 && r <= MaxPoints * 4) S.ref_point = static_cast<std::int32_t>(r);
    S.rmp = static_cast<double>(S.ref_point - 1) / N;
  }
  // Keep the reference in centred form: the shift of the centre point.
  const std::int32_t c = N / 2 + 1;
  // Example: N = 1024 gives c = 513. A reference at 413 gives d = −100, so ppm0 2.0 with 0.01 ppm
  // per point becomes 1.0. That is the same shift GetPPM gave point 513 before the move.
  const double d = S.ref_point - c;
  const double nu0 = (S.obsrf - 1e-6 * d * S.Hz_per_point) / (1e-6 * S.ppm0 + 1);
  // The scale is recomputed before ppm0 is moved, so the move uses the new ppm_per_point.
  S.ppm_per_point = S.fr / (N * nu0);
  S.ppm0 = S.ppm0 + d * S.ppm_per_point;
  S.rmp = 0.5;
  S.ref_point = c;

  RewriteShiftEdit();
  // The edits are rewritten first, then the parameters are stored and the processing lines
  // written. The axis is drawn last, with the new reference.
  S.Store_Par(S.Dim0);
  Modify_Param_File();
  if (ReferenceChanged) ReferenceChanged();
  plot.Plot_Axis();
  SetRefBtn.enabled = false;
  Changed();
}

bool ShiftDialog::Modify_Param_File() {
  // After Reset_Ref this is (c − 1)/N, which is 0.5 for even lengths. An empty spectrum gives 0
  // instead of dividing by zero.
  const double rmp = S.points > 0 ? static_cast<double>(S.ref_point - 1) / S.points : 0;
  return WriteProcessingLines(S, D, reader, LinesOf::Reference, ReferenceLines(rmp, S.ppm0, false),
                              ReferenceLines(rmp, S.ppm0, true));
}

void ShiftDialog::Ref_Set(int X) {
  SetRefBtn.enabled = true;
  ReferenceBox.caption = "Click Set! Button to set this";
  // The pixel maps to a point with the last PointsPerPixel. Nothing is applied until "Set !" is
  // pressed.
  Ref_Po.text = I(Round(X * PointsPerPixel) + S.start_p);
  Changed();
}

void ShiftDialog::RefEditEnter(Control& Sender) {
  Reset_Ref(&Sender);
  PageControl1.itemIndex = RefPageIndex;
  ReferenceBox.caption = " Click to set Point or Key-In ";
  Changed();
}

void ShiftDialog::SetRefBtnClick() {
  ReferenceBox.caption = " Click to set Point or Key-In ";
  long long r = 0;
  // Unlike Reset_Ref, which quietly keeps the old point on bad text, this click reports the bad
  // text and applies nothing.
  if (!StrToIntStrict(Ref_Po.text, r)) {
    D.ShowMessage("'" + Ref_Po.text + "' is not a valid integer value");
    Changed();
    return;
  }
  Reset_Ref(&SetRefBtn);
}

void ShiftDialog::OkBtnClick() {
  Reset_Ref(&OkBtn);
  // The applied, centred reference is what gets saved, under the "Shift" section, together with
  // the length it belongs to.
  ini.WriteInteger("Shift", "Reference point", S.ref_point);
  ini.WriteInteger("Shift", "Total point", S.points);
  ini.WriteFloat("Shift", "Reference value", S.ppm0);
  std::string error;
  if (!ini.UpdateFile(&error)) D.ShowMessage(error);
}

void ShiftDialog::Set_prev_refClick() {
  const long long point = ini.ReadInteger("Shift", "Reference point", 1);
  long long total = ini.ReadInteger("Shift", "Total point", 512);
  const double value = ini.ReadFloat("Shift", "Reference value", 0);
  if (total < 1) total = 512;  // a damaged entry must not divide by zero
  S.ppm0 = value;
  // The stored point is rescaled to the current length. Example: point 257 of 512, now 1024
  // points, gives round(256 × 1024/512) + 1 = 513.
  const double r = Round(static_cast<double>(point - 1) * S.points / static_cast<double>(total)) + 1.0;
  S.ref_point = static_cast<std::int32_t>(std::clamp(r, -4.0 * MaxPoints, 4.0 * MaxPoints));
  Ref_Po.text = I(S.ref_point);
  Shift_Val.text = FloatToStrF(S.ppm0, FloatFormat::Fixed, 15, 3);
  // Reset_Ref reads the shift and point texts, so they must be written before this call.
  Reset_Ref(&Set_prev_ref);
  PageControl1.itemIndex = ShiftPageIndex;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// X-Shift: rotates the displayed spectrum by one point; the data and the axis stay.

void ShiftDialog::LShiftBtnClick() { xshift(+1); }
void ShiftDialog::RShiftBtnClick() { xshift(-1); }

// ">" (dir +1): yr[i] <- yr[i-1], yr[1] <- yr[N]; "<" (dir -1) the other way.
void ShiftDialog::xshift(int dir) {
  const std::int32_t N = S.points;
  if (N < 1) return;
  undo.Record("X-Shift");
  // The line is removed before the redraw; a redraw would leave half of it behind.
  if (MainWindow) MainWindow->Del_Line();  // a redraw would leave half of it behind
  plot.cls();
  plot.Clr_Axis();
  plot.Del_Base();
  double* yr = S.yr.data();
  // The buffer is 1-based, so only elements 1..N rotate and yr[0] stays. Example: ">" turns a, b,
  // c, d into d, a, b, c.
  if (dir > 0) std::rotate(yr + 1, yr + N, yr + N + 1);
  else std::rotate(yr + 1, yr + 2, yr + N + 1);
  // A net count: "<" then ">" returns it to 0, which re-enables phasing.
  XShiftCount += dir;
  xshiftDone();
}

void ShiftDialog::xshiftDone() {
  ShiftLabel.caption = I(XShiftCount);
  // Phasing would rebuild the spectrum from the unshifted data.
  if (MainWindow) {
    MainWindow->Phase.enabled = XShiftCount == 0;
    MainWindow->Changed();
  }
  plot.Plot_Axis();
  plot.Plot_Spec();
  Changed();
}

// ---------------------------------------------------------------------------------------------

void ShiftDialog::Calc_Baseline() {
  if (S.points < 1) return;
  // When no level can be measured, the previous baseline stays.
  if (const auto level = dsp::BaselineLevel(Spectrum(), CurrentBaselineRegion())) S.baseline = *level;
}

dsp::BaselineRegion ShiftDialog::CurrentBaselineRegion() const {
  dsp::BaselineRegion r;
  r.x0 = Base_x0;
  r.x1 = Base_x1;
  // The dragged band is reused only while the region is exactly the one it was made for. Otherwise
  // the pixel rows are passed and scaled to the extremes, unless Reset_Y_When_Phasing is set.
  if (bandValid_ && Base_x0 == bandX0_ && Base_x1 == bandX1_ && Base_y0 == bandY0_ && Base_y1 == bandY1_) {
    // the dragged band, in intensities: the vertical scale may have changed since
    r.lo = bandBottom_;
    r.hi = bandTop_;
  } else {
    r.rows = Rows();
    r.rowTop = Base_y0;
    r.rowBottom = Base_y1;
    r.scaleToExtremes = !S.Reset_Y_When_Phasing;
  }
  return r;
}

void ShiftDialog::FormShow() {
  DrawBaseLineBox.checked = S.DrawBaseLine;
  // A shift line that is not shown leaves no previous position to erase.
  if (!S.ShowShiftLine) S.Shift_Prev = -1;
  S.ShiftDlgFlag = true;
  Editing = false;
  Do_ProcessBtn.enabled = false;
  // Visible only for an arrayed data set (two or more FIDs) that is not two-dimensional. It stays
  // disabled when the dialog opens.
  Do_ProcessBtn.visible = S.todat >= 2 && !S.Two_Dim;
  // Xmax below 1 keeps the previous scale without a message.
  if (S.Xmax == 1) D.ShowMessage("Error in ShiftDlg: XMax=1??");
  else if (S.Xmax > 1) PointsPerPixel = static_cast<double>(S.stop_p - S.start_p) / (S.Xmax - 1);
  PageControl1.itemIndex = ShiftPageIndex;
  if (MainWindow) MainWindow->SetOrigin(*this);
  Selected_P.text.clear();
  Selected_S.caption.clear();
  Selected_I.caption.clear();
  Selected.caption = " Clicked Position ";
  MeasureAreaBox.checked = false;
  Selected_P1.visible = Arealabel.visible = false;
  Ref_Po.text = I(S.ref_point);
  SetRefBtn.enabled = false;
  Changed();
}

void ShiftDialog::FormHide() {
  if (MainWindow) MainWindow->Del_Line();
  // Clears the area and baseline modes and re-enables the reference controls. The main window goes
  // back from ppm to its Exp button.
  SetMeasureArea(false);
  BaselineBox.checked = false;
  EnableRefControls(true);
  S.ShiftDlgFlag = false;
  if (MainWindow) {
    MainWindow->ppmBtn.checked = false;
    MainWindow->ExpBtn.checked = true;
    MainWindow->Changed();
  }
}

void ShiftDialog::CloseBtnClick() { Hide(); }

}  // namespace sorvel
