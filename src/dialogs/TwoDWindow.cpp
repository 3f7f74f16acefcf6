/*
 * Runs the 2D spectrum window: it keeps five pictures (map, F1 trace, F2 trace and the two axes),
 * each sized to its image, and has Plot2D draw them from the Data2D window of rows
 * f1_start..f1_stop and columns f2_start..f2_stop. Set-up comes from Default_SetUp (whole matrix)
 * or from a saved file through LoadSaved then ApplyLoaded, and Create_DLGs must run before
 * ContourDlg is touched. Mouse, keys, wheel and the region dialog change the window or the trace
 * positions, recompute sums with Calc_Sum and redraw through Plot_Whole. Traces, the cross mark
 * and the rubber band are removed by drawing them again (white pen or NotXor), so each is erased
 * before the state it was drawn from changes.
 */
#include "dialogs/TwoDWindow.h"

#include <algorithm>
#include <cmath>

#include "dialogs/NotesWindow.h"
#include "dialogs/ShiftDialog.h"
#include "display/Plot1D.h"
#include "dialogs/PhaseDialog.h"
#include "io/IniFile.h"
#include "dialogs/ContourDialog.h"
#include "dialogs/ExpandDialog2D.h"
#include "dialogs/OutputDialog2D.h"
#include "session/Data2D.h"
#include "io/Saved2D.h"
#include "dialogs/Slices2D.h"
#include "basics/Color.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"
#include "dialogs/ContourDialog.h"
#include "session/Data2D.h"
#include "dialogs/ExpandDialog2D.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/OutputDialog2D.h"
#include "dialogs/ShiftDialog.h"
#include "display/Plot1D.h"
#include "io/IniFile.h"
#include "io/Saved2D.h"

namespace sorvel {

namespace {
constexpr Color White = 0xFFFFFF, Black = 0x000000, Fuchsia = 0xFF00FF;
// Clamping to ±1e9 before rounding keeps the cast inside the int32 range: 3e9 becomes 1e9.
std::int32_t Ix(double v) { return static_cast<std::int32_t>(Round(std::clamp(v, -1e9, 1e9))); }
// Any unit other than kHz and Hz is labelled ppm.
std::string UnitWord(Axis_Unit u) { return u == Axis_Unit::kHz ? "kHz" : u == Axis_Unit::Hz ? "Hz" : "ppm"; }
}  // namespace

TwoDWindow::TwoDWindow(Session& session, Desktop& desktop, IniFile& settings, Plot1D& mainPlot, Data2D& data,
                       NotesWindow& notesWindow)
    : DialogBase(desktop),
      Plot(session, mainPlot, *this),
      S(session),
      ini(settings),
      axes(mainPlot),
      data2D(data),
      notes(notesWindow) {
  // The same size FormCreate falls back on when the ini file has none.
  Width = 516;
  Height = 535;
  reg(OutPutBtn, "OutPutBtn", ControlKind::Button).caption = "OutPut";
  OutPutBtn.hint = "To printer&file";
  reg(SetUpBtn, "SetUpBtn", ControlKind::Button).caption = "SetUp";
  SetUpBtn.hint = "Set levels & options & axis";
  reg(F2_Mode, "F2_Mode", ControlKind::RadioGroup).caption = "Mode";
  F2_Mode.items = {"I", "S", "P"};
  F2_Mode.itemIndex = 0;
  F2_Mode.hint = "Mode of the F2 spectrum";
  reg(F2_Image, "F2_Image", ControlKind::Image).hint = "F2 (Horizontal)";
  reg(F1_Image, "F1_Image", ControlKind::Image).hint = "F1 (Vertical)";
  reg(Image2D, "Image2D", ControlKind::Image);
  reg(Ax1_Image, "Ax1_Image", ControlKind::Image).hint = "F1 Axis";
  reg(F1_Mode, "F1_Mode", ControlKind::RadioGroup).caption = " Mode ";
  F1_Mode.items = {"I", "S", "P"};
  F1_Mode.itemIndex = 0;
  F1_Mode.columns = 2;
  F1_Mode.hint = "Mode of the F1 spectrum";
  reg(Ax2_Image, "Ax2_Image", ControlKind::Image).hint = "F2 Axis";
  reg(RegionBtn, "RegionBtn", ControlKind::SpeedButton).hint = "Set regions";
  reg(Shift2DBar, "Shift2DBar", ControlKind::StatusBar);
  // Starting sizes; the host lays the images out and reports their sizes.
  F1_Image.width = 64;
  F2_Image.height = 64;
  Ax1_Image.width = 42;
  Ax2_Image.height = 42;
  // The F1 trace and F1 axis share the map's height and the F2 trace and F2 axis share its width;
  // RequestMapSize keeps the same pairing.
  Image2D.width = Image2D.height = 400;
  F1_Image.height = Ax1_Image.height = 400;
  F2_Image.width = Ax2_Image.width = 400;

  OutPutBtn.OnClick = [this] { OutPutBtnClick(); };
  SetUpBtn.OnClick = [this] { SetUpBtnClick(); };
  RegionBtn.OnClick = [this] { RegionBtnClick(); };
  F1_Mode.OnClick = [this] { F1_ModeClick(); };
  F2_Mode.OnClick = [this] { F2_ModeClick(); };
  F1_Image.OnDblClick = [this] { F1_ImageDblClick(); };
  F2_Image.OnDblClick = [this] { F2_ImageDblClick(); };
  // A double-click on either axis opens the contour set-up dialog, as the SetUp button does.
  Ax1_Image.OnDblClick = Ax2_Image.OnDblClick = [this] { SetUpBtnClick(); };
}

TwoDWindow::~TwoDWindow() = default;

// The matrix, sums and projections go out as pointers into data2D, so the view sees their later
// contents; the extremes, base and window bounds are taken as they stand at the call.
Spectrum2DView TwoDWindow::Spectrum() const {
  const Data2D& P = data2D;
  Spectrum2DView v;
  v.RR = &P.RR;
  v.sumF1 = &P.Sum_F1;
  v.projF1 = &P.Proj_F1;
  v.sumF2 = &P.Sum_F2;
  v.projF2 = &P.Proj_F2;
  v.max = P.Max_2D;
  v.min = P.Min_2D;
  v.base = P.Base_Value;
  v.f1Start = P.f1_start;
  v.f1Stop = P.f1_stop;
  v.f2Start = P.f2_start;
  v.f2Stop = P.f2_stop;
  return v;
}

namespace {
// The whole number in a tick edit, 0 when there is none.
std::int32_t TypedTick(const Control* edit) {
  long long v = 0;
  // Strict parsing: "25" gives 25, while "-3", "0", "abc" or a null edit (no contour dialog yet)
  // give 0.
  if (edit && StrToIntStrict(edit->text, v) && v > 0 && v <= 1000000000) return static_cast<std::int32_t>(v);
  return 0;
}
}  // namespace

// The tick steps come from the contour dialog's edits, not from TickStep1/TickStep2, so a typed
// step is what gets drawn.
Pictures2D TwoDWindow::Pictures() const {
  Pictures2D w;
  w.mapWidth = Image2D.width;
  w.mapHeight = Image2D.height;
  w.f1Width = F1_Image.width;
  w.f2Height = F2_Image.height;
  w.axis1Width = Ax1_Image.width;
  w.axis1Height = Ax1_Image.height;
  w.axis2Width = Ax2_Image.width;
  w.axis2Height = Ax2_Image.height;
  w.map = Bitmap2D.get();
  w.f1 = BitmapF1.get();
  w.f2 = BitmapF2.get();
  w.axis1 = BitmapAX1.get();
  w.axis2 = BitmapAX2.get();
  w.f1Mode = F1Mode;
  w.f2Mode = F2Mode;
  w.tickStep1 = TypedTick(ContourDlg ? &ContourDlg->F1_TickStepEdit : nullptr);
  w.tickStep2 = TypedTick(ContourDlg ? &ContourDlg->F2_TickStepEdit : nullptr);
  // Labels count as elsewhere when there is no output dialog yet or its axis-label box is checked.
  w.labelsElsewhere = !OutPut2DDlg || OutPut2DDlg->AxisLabelBox.checked;
  return w;
}

// Sizes are raised to at least 1; the host surface is tried first and a memory canvas is made when
// MakeSurface is unset or returns null.
std::unique_ptr<Canvas> TwoDWindow::NewBitmap(int w, int h) {
  w = std::max(w, 1);
  h = std::max(h, 1);
  if (MakeSurface)
    if (auto c = MakeSurface(w, h)) return c;
  return std::make_unique<MemCanvas>(w, h);
}

// ---------------------------------------------------------------------------------------------
// Set-up

void TwoDWindow::FormCreate() {
  // Replot stays false until Default_SetUp or ApplyLoaded ends, so nothing is drawn from a
  // half-made set.
  Replot = false;
  Top = static_cast<int>(ini.ReadInteger("Form2D", "Top", 20));
  Left = static_cast<int>(ini.ReadInteger("Form2D", "Left", 20));
  // Width and height read from the ini file are kept within 200..10000; Top and Left are taken as
  // read.
  Width = static_cast<int>(std::clamp<long long>(ini.ReadInteger("Form2D", "Width", 516), 200, 10000));
  Height = static_cast<int>(std::clamp<long long>(ini.ReadInteger("Form2D", "Height", 535), 200, 10000));
  // A lower level below 0.0001 becomes half the upper one: upper 0.8 gives lower 0.4.
  if (S.LowerLevel < 0.0001) S.LowerLevel = S.UpperLevel / 2;
  // True in "Mode" means linear spacing; FormClose writes the same meaning back.
  Plot.CMode = ini.ReadBool("Form2D", "Mode", true) ? dsp::LevelSpacing::Linear : dsp::LevelSpacing::Log;
  data2D.Sum_All = ini.ReadBool("Option", "Sum whole", false);
  const int sw = D.ScreenWidth();
  // Keeps the right edge on screen: screen 1280, width 516 and Left 900 give Left 764; a screen
  // narrower than the window gives 0.
  if (Left >= sw - Width) Left = std::max(0, sw - Width);
}

// Makes each dialog once and runs its FormCreate; calling it again does nothing, so every path
// that uses a dialog calls it first.
void TwoDWindow::Create_DLGs() {
  if (!OutPut2DDlg) {
    OutPut2DDlg = std::make_unique<OutputDialog2D>(S, D, ini, data2D, *this);
    OutPut2DDlg->FormCreate();
  }
  if (!ContourDlg) {
    ContourDlg = std::make_unique<ContourDialog>(S, D, axes, data2D, *this);
    ContourDlg->FormCreate();
  }
  if (!Expand_2D) {
    Expand_2D = std::make_unique<ExpandDialog2D>(S, D, data2D, *this);
    Expand_2D->FormCreate();
  }
}

std::int32_t TwoDWindow::SuggestedTick(bool f1) const {
  const Data2D& P = data2D;
  double a = 0, b = 0;
  // The range limits written into a and b are not used; doubling the main plot's suggestion for
  // the displayed range makes the ticks half as dense.
  if (f1) return 2 * axes.Get_TickStep(S.Dim1, P.f1_start, P.f1_stop, a, b);
  return 2 * axes.Get_TickStep(S.Dim2, P.f2_start, P.f2_stop, a, b);
}

void TwoDWindow::ShowF1Group() {
  ContourDlg->ShowSymmetric();
  if (!ContourDlg->SymmetricBox.visible) {
    // When the contour dialog hides its symmetric box, the diagonal line, the shared shift and the
    // mirror cursor are all switched off so none stays on without its control.
    Plot.DrawDiagLine = SameF1F2Shift = DrawMirrorCursor = false;
  }
}

// Shows the whole matrix with both traces through the largest point: Max_2D_f1 is the column of
// the F1 trace and Max_2D_f2 the row of the F2 trace.
void TwoDWindow::Default_SetUp() {
  Data2D& P = data2D;
  Replot = false;
  P.f1_start = 1;
  P.f1_stop = S.t1_points;
  P.f2_start = 1;
  P.f2_stop = S.t2_points;
  F1Mode = F2Mode = FMode::Indiv;
  F1_Mode.itemIndex = F2_Mode.itemIndex = 0;
  New_f1 = Current_f1 = P.Max_2D_f1;
  New_f2 = Current_f2 = P.Max_2D_f2;
  Get_Base = false;
  Plot.ResetScales();
  MDown = false;
  Prev_Cursor = {-1, -1};
  Create_DLGs();
  TickStep1 = SuggestedTick(true);
  TickStep2 = SuggestedTick(false);
  ContourDlg->F1_TickStepEdit.text = I(TickStep1);
  ContourDlg->F2_TickStepEdit.text = I(TickStep2);
  // The radio index is the LevelSpacing value, so the radio order must follow the enum order.
  ContourDlg->ContourMode.itemIndex = static_cast<int>(Plot.CMode);
  ContourDlg->SetUp_Contours();
  ContourDlg->ShowSymmetric();
  DrawMirrorCursor = Plot.DrawDiagLine = SameF1F2Shift = Plot.ColorLine = Plot.DashLine = false;
  ContourDlg->LabelN.fontColor = 0xFF0000;
  Replot = true;
}

void TwoDWindow::ApplySaved(const Saved2D& s) {
  Data2D& P = data2D;
  S.t1_points = s.t1_points;
  S.t2_points = s.t2_points;
  // A window outside the matrix (a file edited by hand) shows the whole matrix.
  P.f1_start = s.f1_start;
  P.f1_stop = s.f1_stop;
  if (!(1 <= P.f1_start && P.f1_start < P.f1_stop && P.f1_stop <= S.t1_points)) P.f1_start = 1, P.f1_stop = S.t1_points;
  P.f2_start = s.f2_start;
  P.f2_stop = s.f2_stop;
  if (!(1 <= P.f2_start && P.f2_start < P.f2_stop && P.f2_stop <= S.t2_points)) P.f2_start = 1, P.f2_stop = S.t2_points;
  P.Max_2D = s.Max_2D;
  P.Min_2D = s.Min_2D;
  P.Base_Value = s.Base_Value;
  // Max_2D_f1 is a column and so is bounded by t2_points; Max_2D_f2 is a row bounded by t1_points.
  P.Max_2D_f1 = std::clamp(s.Max_2D_f1, 1, S.t2_points);
  P.Max_2D_f2 = std::clamp(s.Max_2D_f2, 1, S.t1_points);
  Plot.CMode = s.LogLevels ? dsp::LevelSpacing::Log : dsp::LevelSpacing::Linear;
  // At least one positive contour, zero negatives allowed, at most 100 of each.
  S.No_of_Contour[1] = std::clamp(s.Positive, 1, 100);
  S.No_of_Contour[2] = std::clamp(s.Negative, 0, 100);
  // Upper 1.5 becomes 0.9999; lower is then kept between 0.0001 and the upper level.
  S.UpperLevel = std::clamp(s.UpperLevel, 0.0001, 0.9999);
  S.LowerLevel = std::clamp(s.LowerLevel, 0.0001, S.UpperLevel);
  // A file that records no unit for a dimension keeps the unit the session had.
  const Axis_Unit u1 = S.Dim1.UAxis0, u2 = S.Dim2.UAxis0;
  S.Dim1 = s.Dim1;
  S.Dim2 = s.Dim2;
  if (!s.UnitKnown1) S.Dim1.UAxis0 = u1;
  if (!s.UnitKnown2) S.Dim2.UAxis0 = u2;
  S.SetPerPoint(S.Dim1);
  S.SetPerPoint(S.Dim2);
  // The suggestion uses the window bounds set above, so those must be in place first.
  TickStep1 = s.TickStep1.value_or(SuggestedTick(true));
  TickStep2 = s.TickStep2.value_or(SuggestedTick(false));
  ContourDlg->F1_TickStepEdit.text = I(TickStep1);
  ContourDlg->F2_TickStepEdit.text = I(TickStep2);
  // Flags absent from the file keep their current values.
  if (s.DrawDiagLine) Plot.DrawDiagLine = *s.DrawDiagLine;
  if (s.SameF1F2Shift) SameF1F2Shift = *s.SameF1F2Shift;
  if (s.DrawMirrorCursor) DrawMirrorCursor = *s.DrawMirrorCursor;
  if (s.ColorLine) Plot.ColorLine = *s.ColorLine;
  if (s.DashLine) Plot.DashLine = *s.DashLine;
}

// Fills only `saved` and `m`; every check that can fail is here, so a failure leaves the session
// and the 2D set as they were.
bool TwoDWindow::LoadSaved(const std::string& f, Saved2D& saved, dsp::Matrix2D& m) {
  Data2D& P = data2D;
  std::string text, error;
  if (!ReadWholeFile(f, text)) {
    D.ShowMessage(f + " does not exist!");
    return false;
  }
  if (!ParseSaved2D(text, saved, error)) {
    D.ShowMessage(f + ", " + error);
    return false;
  }
  const std::uint64_t need = dsp::Matrix2D::BytesFor(saved.t1_points, saved.t2_points);
  const std::uint64_t free = Data2D::AvailableMemory();
  // An available-memory answer of 0 is taken as unknown, and then only a failed Resize counts as
  // too little memory.
  if ((free != 0 && need > free) || !m.Resize(saved.t1_points, saved.t2_points)) {
    P.Needed = need;
    D.ShowMessage(P.NoMemoryText());
    return false;
  }
  // The data file is named like the parameter file, its last letter "p" turned into "d".
  std::string ext = ExtractFileExt(f);
  // The case of the last letter is kept: ".abp" becomes ".abd", ".ABP" becomes ".ABD"; an empty
  // extension leaves the path as it is.
  if (!ext.empty()) ext.back() = ext.back() == 'P' ? 'D' : 'd';
  if (!ReadSaved2DData(ChangeFileExt(f, ext), m, error)) {
    D.ShowMessage(error);
    return false;
  }
  return true;
}

// Order matters: the dialogs exist before ApplySaved writes their tick edits, the old set is
// released before the new matrix is adopted, and sums and projections are made before Replot
// allows drawing.
void TwoDWindow::ApplyLoaded(const Saved2D& saved, dsp::Matrix2D&& m) {
  Data2D& P = data2D;
  Replot = false;
  Create_DLGs();
  P.Remove_2D_Mem();
  ApplySaved(saved);
  New_f1 = Current_f1 = P.Max_2D_f1;
  New_f2 = Current_f2 = P.Max_2D_f2;
  F1Mode = F2Mode = FMode::Indiv;
  F1_Mode.itemIndex = F2_Mode.itemIndex = 0;
  Get_Base = false;
  Plot.ResetScales();
  MDown = false;
  Prev_Cursor = {-1, -1};
  // The main plot's 1D range follows the F1 dimension and the F1 window.
  S.points = S.t1_points;
  P.Adopt(std::move(m));
  ContourDlg->ContourMode.itemIndex = static_cast<int>(Plot.CMode);
  ContourDlg->SetUp_Contours();
  ShowF1Group();
  S.start_p = P.f1_start;
  S.stop_p = P.f1_stop;
  // A saved spectrum is marked as transformed in both dimensions.
  S.Two_Dim = S.T1_FTed = S.T2_FTed = true;
  S.status = status_type::SPEC;
  P.Calc_Sum();
  P.Calc_Projection();
  Replot = true;
  if (ShowMaxF1Trace) ShowMaxF1Trace();
  if (MainWindow) MainWindow->Set_Panels();
}

// Splitting read and take-over means a failed read never reaches ApplyLoaded.
bool TwoDWindow::GetRR(const std::string& f) {
  Saved2D saved;
  dsp::Matrix2D m;
  if (!LoadSaved(f, saved, m)) return false;
  ApplyLoaded(saved, std::move(m));
  return true;
}

void TwoDWindow::FormShow() {
  Caption = ExtractFileName(S.DataFile);
  Changed();
}

void TwoDWindow::RequestMapSize(int w, int h) {
  // Each side is at least 16 pixels; SizeRequested tells the host to fit its window around the new
  // sizes.
  w = std::max(w, 16);
  h = std::max(h, 16);
  Image2D.width = F2_Image.width = Ax2_Image.width = w;
  Image2D.height = F1_Image.height = Ax1_Image.height = h;
  SizeRequested = true;
}

void TwoDWindow::FormResize() { Replot_Whole(); }

// ---------------------------------------------------------------------------------------------
// Redraws

void TwoDWindow::Replot_Whole() {
  // Nothing is drawn before set-up ends or when there is no matrix.
  if (!Replot || data2D.RR.Empty()) return;
  // A canvas of the right size is reused and only cleared to white; otherwise a new one is made.
  auto remake = [&](std::unique_ptr<Canvas>& c, const Control& img) {
    if (!c || c->width() != std::max(img.width, 1) || c->height() != std::max(img.height, 1))
      c = NewBitmap(img.width, img.height);
    c->setBrush(White);
    c->fillRect(0, 0, c->width(), c->height());
    c->setPen(Black, 1);
  };
  remake(Bitmap2D, Image2D);
  remake(BitmapF1, F1_Image);
  remake(BitmapF2, F2_Image);
  remake(BitmapAX1, Ax1_Image);
  remake(BitmapAX2, Ax2_Image);
  Bitmap_Created = true;
  // The new map has no cross mark, so the next NotXor draw must not be taken as an erase of the
  // old one.
  Prev_Cursor = {-1, -1};
  D.SetBusyCursor(true);
  Plot.Plot_2D_Spectrum(*Bitmap2D, 0, 0);
  D.SetBusyCursor(false);
  Plot.Plot_F1(*BitmapF1, Current_f1, 0, 0);
  Plot.Plot_F2(*BitmapF2, Current_f2, 0, 0);
  Plot.Reset_F1_Axis(*BitmapAX1, 0, 0);
  Plot.Reset_F2_Axis(*BitmapAX2, 0, -1);
  Changed();
}

// New equals Current so the traces are redrawn where they were; the ticks are suggested again for
// the new range and shown in the edits that Pictures reads.
void TwoDWindow::Plot_Whole() {
  New_f1 = Current_f1;
  New_f2 = Current_f2;
  TickStep1 = SuggestedTick(true);
  TickStep2 = SuggestedTick(false);
  if (ContourDlg) {
    ContourDlg->F1_TickStepEdit.text = I(TickStep1);
    ContourDlg->F2_TickStepEdit.text = I(TickStep2);
  }
  Replot_F1();
  Replot_F1Axis();
  Replot_F2();
  Replot_F2Axis();
  Replot_2D();
}

// Clears the map and draws it again, then the bars marking the column and row of the two traces.
void TwoDWindow::Replot_2D() {
  if (!Bitmap2D) return;
  Prev_Cursor = {-1, -1};
  Canvas& C = *Bitmap2D;
  C.setPen(White, 1, PenStyle::Solid, PenMode::Copy);
  C.setBrush(White);
  C.rectangle(1, 1, C.width(), C.height());
  C.setPen(Black, 1);
  D.SetBusyCursor(true);
  Plot.Plot_2D_Spectrum(C, 0, 0);
  D.SetBusyCursor(false);
  Plot.Plot_VerticalBar(Current_f1);
  Plot.Plot_HorizontalBar(Current_f2);
  Changed();
}

// Erases by drawing the current trace again with a white pen, which works only while Current_f1,
// the mode and the window are those it was drawn with.
void TwoDWindow::Clear_F1() {
  if (!BitmapF1) return;
  BitmapF1->setPen(White, 1);
  Plot.Plot_F1(*BitmapF1, Current_f1, 0, 0);
  BitmapF1->setPen(Black, 1);
}

void TwoDWindow::Clear_F2() {
  if (!BitmapF2) return;
  BitmapF2->setPen(White, 1);
  Plot.Plot_F2(*BitmapF2, Current_f2, 0, 0);
  BitmapF2->setPen(Black, 1);
}

// The old trace is erased before Current_f1 moves to New_f1, since Clear_F1 draws at Current_f1.
void TwoDWindow::Replot_F1() {
  if (!BitmapF1) return;
  Clear_F1();
  Plot.Plot_F1(*BitmapF1, New_f1, 0, 0);
  Current_f1 = New_f1;
  Changed();
}

void TwoDWindow::Replot_F2() {
  if (!BitmapF2) return;
  Clear_F2();
  Plot.Plot_F2(*BitmapF2, New_f2, 0, 0);
  Current_f2 = New_f2;
  Changed();
}

void TwoDWindow::Replot_F1Axis() {
  if (!BitmapAX1) return;
  Canvas& C = *BitmapAX1;
  C.setPen(White, 1);
  C.setBrush(White);
  // The clearing rectangle reaches one pixel past the canvas so the border is covered too.
  C.rectangle(0, 0, C.width() + 1, C.height() + 1);
  C.setPen(Black, 1);
  C.font.color = Black;
  Plot.Reset_F1_Axis(C, 0, 0);
  Changed();
}

void TwoDWindow::Replot_F2Axis() {
  if (!BitmapAX2) return;
  Canvas& C = *BitmapAX2;
  C.setPen(White, 1);
  C.setBrush(White);
  C.rectangle(0, 0, C.width() + 1, C.height() + 1);
  C.setPen(Black, 1);
  C.font.color = Black;
  Plot.Reset_F2_Axis(C, 0, -1);
  Changed();
}

// Widen and Squeeze compare this before and after, and skip the recomputation when nothing moved.
std::array<std::int32_t, 4> TwoDWindow::Bounds() const {
  const Data2D& T = data2D;
  return {T.f1_start, T.f1_stop, T.f2_start, T.f2_stop};
}

// Called before the window bounds change, so the white redraw uses the window the traces were
// drawn in.
void TwoDWindow::EraseTraces() {
  Clear_F1();
  Clear_F2();
}

// ---------------------------------------------------------------------------------------------
// Coordinates and read-outs

CanvasPoint TwoDWindow::PointsAt(CanvasPoint P) const {
  const Data2D& T = data2D;
  const int w = std::max(Image2D.width - 1, 1), h = std::max(Image2D.height - 1, 1);
  const std::int64_t dx = static_cast<std::int64_t>(T.f2_stop - T.f2_start) * (P.x - 1);
  const std::int64_t dy = static_cast<std::int64_t>(T.f1_start - T.f1_stop) * (P.y - 1);
  return {T.f2_start + Ix(static_cast<double>(dx) / w), T.f1_stop + Ix(static_cast<double>(dy) / h)};
}

namespace {
// ppm comes from the distance to the reference point; Hz is either an offset from point
// points0/2+1 (points0 1024, 10 Hz per point, P 513 gives 0) or ppm times obsrf0.
double PointToAxis(const Par& D, bool absOffset, std::int32_t P) {
  const double ppm = (D.ref_point0 - P) * D.ppm_per_point0 + D.ppm00;
  const double hz = absOffset ? D.Hz_per_point0 * ((D.points0 / 2) + 1 - P) : ppm * D.obsrf0;
  switch (D.UAxis0) {
    case Axis_Unit::kHz: return hz / 1000;
    case Axis_Unit::Hz: return hz;
    default: return ppm;
  }
}
}  // namespace

double TwoDWindow::F1Value(std::int32_t P) const { return PointToAxis(S.Dim1, S.AbsOffset, P); }
double TwoDWindow::F2Value(std::int32_t P) const { return PointToAxis(S.Dim2, S.AbsOffset, P); }

// NotXor makes a second drawing of the same rectangle restore the pixels, which is how the rubber
// band is moved and removed.
void TwoDWindow::RectA(int x1, int y1, int x2, int y2) {
  if (!Bitmap2D) return;
  Canvas& C = *Bitmap2D;
  C.setPen(Fuchsia, 1, PenStyle::Solid, PenMode::NotXor);
  C.moveTo(x1, y1);
  C.lineTo(x1, y2);
  C.lineTo(x2, y2);
  C.lineTo(x2, y1);
  C.lineTo(x1, y1);
  C.setPenMode(PenMode::Copy);
}

// Lines span the whole map; drawing the same point twice erases the mark.
void TwoDWindow::DrawCrossMark(CanvasPoint P) {
  if (!Bitmap2D) return;
  Canvas& C = *Bitmap2D;
  const Data2D& T = data2D;
  C.setPen(S.NotXorColors[2], 1, PenStyle::Solid, PenMode::NotXor);
  C.moveTo(P.x, 1);
  C.lineTo(P.x, Image2D.height);
  C.moveTo(1, P.y);
  C.lineTo(Image2D.width, P.y);
  // The mirror mark sits where row and column swap places, the point reflected across the
  // diagonal; both ranges must be non-empty to avoid a division by zero.
  if (DrawMirrorCursor && P.x > 0 && T.f2_stop != T.f2_start && T.f1_start != T.f1_stop) {
    const CanvasPoint cr = PointsAt(P);
    const int x = Ix(static_cast<double>(Image2D.width) * (cr.y - T.f2_start) / (T.f2_stop - T.f2_start));
    const int y = Ix(static_cast<double>(Image2D.height) * (cr.x - T.f1_stop) / (T.f1_start - T.f1_stop));
    C.moveTo(x - 10, y);
    C.lineTo(x + 10, y);
    C.moveTo(x, y - 10);
    C.lineTo(x, y + 10);
  }
  C.setPenMode(PenMode::Copy);
}

// Fills the first four of the status bar's panels with the point numbers and axis values under the
// pixel.
void TwoDWindow::Reset_Shift2DBar(CanvasPoint P) {
  const CanvasPoint cr = PointsAt(P);
  Shift2DBarPanels[0] = "F1 " + I(cr.y) + "/" + I(S.t1_points);
  Shift2DBarPanels[1] = "F1= " + ShiftDialog::Fix3(F1Value(cr.y)) + " " + UnitWord(S.Dim1.UAxis0);
  Shift2DBarPanels[2] = "F2 " + I(cr.x) + "/" + I(S.t2_points);
  Shift2DBarPanels[3] = "F2= " + ShiftDialog::Fix3(F2Value(cr.x)) + " " + UnitWord(S.Dim2.UAxis0);
}

void TwoDWindow::PeakPick(int X, int Y) {
  const Data2D& T = data2D;
  const CanvasPoint cr = PointsAt({X, Y});
  // The point is clamped into the matrix, and the value written is its height above Base_Value.
  const std::int32_t r = std::clamp(cr.y, 1, T.RR.Rows()), c = std::clamp(cr.x, 1, T.RR.Cols());
  notes.Open().Append(ShiftDialog::Fix3(F1Value(r)) + UnitWord(S.Dim1.UAxis0) + ", " +
                        ShiftDialog::Fix3(F2Value(c)) + UnitWord(S.Dim2.UAxis0) + " -> " +
                        ShiftDialog::Exp7(T.RR(r, c) - T.Base_Value));
  // Opening the notes takes the focus, so the 2D window is shown again.
  Show();  // the focus goes back to the 2D window
}

// ---------------------------------------------------------------------------------------------
// Window steps

void TwoDWindow::WholeRange(bool f1, bool f2) {
  Data2D& T = data2D;
  EraseTraces();
  if (f1) T.f1_start = 1, T.f1_stop = S.t1_points;
  if (f2) T.f2_start = 1, T.f2_stop = S.t2_points;
  // Only a redraw: the sums stay those of the window they were made for until a step or the
  // expand dialog makes new ones.
  Plot_Whole();
}

// Steps are a twentieth of the points: t1_points 1024 gives 51, and f1_start 30 becomes 1; an edge
// already at its limit stays.
void TwoDWindow::Widen(Direction dir) {
  Data2D& T = data2D;
  const std::int32_t d1 = S.t1_points / 20, d2 = S.t2_points / 20;
  const auto before = Bounds();
  EraseTraces();
  if (dir == Direction::Vertical || dir == Direction::ALL) {
    if (T.f1_start != 1) T.f1_start = std::max(1, T.f1_start - d1);
    if (T.f1_stop != S.t1_points) T.f1_stop = std::min(S.t1_points, T.f1_stop + d1);
  }
  if (dir == Direction::Horizontal || dir == Direction::ALL) {
    if (T.f2_start != 1) T.f2_start = std::max(1, T.f2_start - d2);
    if (T.f2_stop != S.t2_points) T.f2_stop = std::min(S.t2_points, T.f2_stop + d2);
  }
  if (before != Bounds()) {
    T.Calc_Sum();
    Plot_Whole();
  }
}

void TwoDWindow::Squeeze(Direction dir) {
  Data2D& T = data2D;
  const std::int32_t d1 = S.t1_points / 20, d2 = S.t2_points / 20;
  const auto before = Bounds();
  EraseTraces();
  auto squeeze = [](std::int32_t& a, std::int32_t& b, std::int32_t d, std::int32_t n) {
    // Only a window wider than two steps shrinks: rows 100..300 with step 51 become 151..249,
    // while 100..200 stays and so skips the recalculation.
    if (b - a <= 2 * d) return;
    a += d;
    b -= d;
    if (b < a) std::swap(a, b);
    a = std::clamp(a, 1, n);
    b = std::clamp(b, 1, n);
  };
  if (dir == Direction::Vertical || dir == Direction::ALL) squeeze(T.f1_start, T.f1_stop, d1, S.t1_points);
  if (dir == Direction::Horizontal || dir == Direction::ALL) squeeze(T.f2_start, T.f2_stop, d2, S.t2_points);
  if (before != Bounds()) {
    T.Calc_Sum();
    Plot_Whole();
  }
}

// The window keeps its width and stops at the edge: rows 900..1000 of 1024 moved by 51 become
// 924..1024.
void TwoDWindow::Move(Direction dir) {
  Data2D& T = data2D;
  const std::int32_t d1 = S.t1_points / 20;
  EraseTraces();
  auto shift = [](std::int32_t& a, std::int32_t& b, std::int32_t by, std::int32_t n) {
    const std::int32_t width = b - a;
    if (by < 0) {
      a = std::max(1, a + by);
      b = a + width;
    } else {
      b = std::min(n, b + by);
      a = b - width;
    }
  };
  switch (dir) {
    case Direction::UP: shift(T.f1_start, T.f1_stop, -d1, S.t1_points); break;
    case Direction::DOWN: shift(T.f1_start, T.f1_stop, d1, S.t1_points); break;
    case Direction::RIG: shift(T.f2_start, T.f2_stop, -d1, S.t2_points); break;
    case Direction::LEF: shift(T.f2_start, T.f2_stop, d1, S.t2_points); break;
    default: break;
  }
  T.Calc_Sum();
  Plot_Whole();
}

// ---------------------------------------------------------------------------------------------
// Mouse, keys and wheel

void TwoDWindow::Image2DMouseDown(MouseButton Button, ShiftState, int X, int Y) {
  // The cross mark is removed before a drag, as the cross mark and rubber band are both NotXor
  // drawings on the same map.
  if (Button != MouseButton::Left || !Bitmap2D) return;
  MDown = true;
  Origin = MovePt = {X, Y};
  if (Prev_Cursor.x >= 0) DrawCrossMark(Prev_Cursor);
  Prev_Cursor = {-1, -1};
  Changed();
}

void TwoDWindow::Image2DMouseMove(ShiftState, int X, int Y) {
  if (!Bitmap2D) return;
  if (MDown) {
    // Erases the previous band and draws the new one; the first move erases a rectangle of one
    // point at the origin.
    RectA(Origin.x, Origin.y, MovePt.x, MovePt.y);
    RectA(Origin.x, Origin.y, X, Y);
    MovePt = {X, Y};
  } else {
    if (Prev_Cursor.x >= 0) DrawCrossMark(Prev_Cursor);
    DrawCrossMark({X, Y});
    Prev_Cursor = {X, Y};
  }
  Reset_Shift2DBar({X, Y});
  Changed();
}

void TwoDWindow::Image2DMouseUp(MouseButton Button, ShiftState Shift, int X, int Y) {
  if (Button != MouseButton::Left || !MDown || !Bitmap2D) return;
  MDown = false;
  // The band is erased before any redraw so none is left on the map.
  RectA(Origin.x, Origin.y, MovePt.x, MovePt.y);
  if (Shift.shift) {
    PeakPick(X, Y);
    Changed();
    return;
  }
  Data2D& T = data2D;
  const CanvasPoint a = PointsAt(Origin), b = PointsAt(MovePt);
  std::int32_t r0 = a.y, r1 = b.y, c0 = a.x, c1 = b.x;
  // A drag over more than two points on both axes zooms to it or, while base picking is on, sets
  // Base_Value to the region's mean and turns base picking off.
  if (std::abs(r1 - r0) > 2 && std::abs(c1 - c0) > 2) {
    EraseTraces();
    if (r1 < r0) std::swap(r0, r1);
    if (c1 < c0) std::swap(c0, c1);
    r1 = std::min(r1, S.t1_points);
    c1 = std::min(c1, S.t2_points);
    if (r0 < 1) r0 = 1;
    if (c0 < 1) c0 = 2;
    if (!Get_Base) {
      T.f1_start = r0;
      T.f1_stop = r1;
      T.f2_start = c0;
      T.f2_stop = c1;
      T.Calc_Sum();
    } else {
      T.Base_Value = dsp::WindowMean(T.RR, {r0, r1, c0, c1});
      ContourDlg->GetBaseBox.checked = false;
      Get_Base = false;
      ContourDlg->SetUp_Contours();
      T.Calc_Sum();
      T.Calc_Projection();
    }
    Plot_Whole();
  } else if (MovePt.x == Origin.x && MovePt.y == Origin.y) {
    if (F1Mode == FMode::Indiv) {
      New_f1 = std::clamp(a.x, 1, S.t2_points);
      Replot_F1();
    }
    if (F2Mode == FMode::Indiv) {
      New_f2 = std::clamp(a.y, 1, S.t1_points);
      Replot_F2();
    }
  }
  Changed();
}

bool TwoDWindow::FormKeyDown(int Key, ShiftState Shift) {
  // False lets the host use the key when there is no matrix or no map.
  if (data2D.RR.Empty() || !Bitmap2D) return false;
  const bool sh = Shift.shift;
  switch (Key) {
    case VK::Left: sh ? Widen(Direction::Horizontal) : Move(Direction::LEF); break;
    case VK::Up: sh ? Squeeze(Direction::Vertical) : Move(Direction::UP); break;
    case VK::Right: sh ? Squeeze(Direction::Horizontal) : Move(Direction::RIG); break;
    case VK::Down: sh ? Widen(Direction::Vertical) : Move(Direction::DOWN); break;
    case 'A':
    case 'R': WholeRange(true, true); break;
    case 'S': Widen(Direction::ALL); break;
    case 'X': WholeRange(false, true); break;
    case 'Y': WholeRange(true, false); break;
    case 'Z': Squeeze(Direction::ALL); break;
    default: return false;
  }
  Changed();
  return true;
}

void TwoDWindow::FormMouseWheel(int WheelDelta, ShiftState Shift) {
  const Data2D& T = data2D;
  // One step per wheel event whatever its size; past either end the trace wraps to the other end
  // of the window.
  const int step = WheelDelta > 0 ? 1 : -1;
  if (Shift.shift) {
    // The F1 trace, column by column.
    if (F1Mode != FMode::Indiv) return;
    New_f1 = Current_f1 + step;
    if (New_f1 < T.f2_start) New_f1 = T.f2_stop;
    if (New_f1 > T.f2_stop) New_f1 = T.f2_start;
    Replot_F1();
  } else {
    // The F2 trace, row by row.
    if (F2Mode != FMode::Indiv) return;
    New_f2 = Current_f2 + step;
    if (New_f2 < T.f1_start) New_f2 = T.f1_stop;
    if (New_f2 > T.f1_stop) New_f2 = T.f1_start;
    Replot_F2();
  }
  Changed();
}

void TwoDWindow::F1_ModeClick() {
  // The old trace is erased in the old mode before the mode changes; the index is kept within the
  // three items.
  Clear_F1();
  F1Mode = static_cast<FMode>(std::clamp(F1_Mode.itemIndex, 0, 2));
  if (BitmapF1) {
    BitmapF1->setPen(Black, 1);
    Plot.Plot_F1(*BitmapF1, Current_f1, 0, 0);
  }
  Changed();
}

void TwoDWindow::F2_ModeClick() {
  Clear_F2();
  F2Mode = static_cast<FMode>(std::clamp(F2_Mode.itemIndex, 0, 2));
  if (BitmapF2) {
    BitmapF2->setPen(Black, 1);
    Plot.Plot_F2(*BitmapF2, Current_f2, 0, 0);
  }
  Changed();
}

void TwoDWindow::F1_ImageDblClick() {
  // Only a single trace can be opened, at its pending position.
  if (F1Mode != FMode::Indiv) return;
  if (ShowTrace) ShowTrace(true, New_f1);
}

void TwoDWindow::F2_ImageDblClick() {
  if (F2Mode != FMode::Indiv) return;
  if (ShowTrace) ShowTrace(false, New_f2);
}

void TwoDWindow::OutPutBtnClick() {
  Create_DLGs();
  OutPut2DDlg->ShowModal();
  Changed();
}

void TwoDWindow::SetUpBtnClick() {
  Create_DLGs();
  ContourDlg->ShowModal();
  Changed();
}

// On OK a window with no width is widened by one point: start and stop 5 of 100 give 5..6, both at
// 100 give 99..100; an axis with fewer than two points is left alone.
void TwoDWindow::RegionBtnClick() {
  Create_DLGs();
  if (Expand_2D->ShowModal() == ModalResult::OK) {
    Data2D& T = data2D;
    // A window needs two points on each axis to be drawn.
    auto atLeastTwo = [](std::int32_t& a, std::int32_t& b, std::int32_t n) {
      if (b > a || n < 2) return;
      if (a < n) b = a + 1;
      else a = b - 1;
    };
    atLeastTwo(T.f1_start, T.f1_stop, S.t1_points);
    atLeastTwo(T.f2_start, T.f2_stop, S.t2_points);
    T.Calc_Sum();
    Plot_Whole();
  }
  // The button is released whatever the dialog's answer.
  RegionBtn.checked = false;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Closing

void TwoDWindow::FormClose() {
  // The keys match those FormCreate reads, with "Mode" holding true for linear spacing.
  ini.WriteInteger("Form2D", "Top", Top);
  ini.WriteInteger("Form2D", "Left", Left);
  ini.WriteInteger("Form2D", "Width", Width);
  ini.WriteInteger("Form2D", "Height", Height);
  ini.WriteInteger("Form2D", "Contour +", S.No_of_Contour[1]);
  ini.WriteInteger("Form2D", "Contour -", S.No_of_Contour[2]);
  ini.WriteString("Form2D", "Highest", FloatToStrF(S.UpperLevel, FloatFormat::General, 7, 0));
  ini.WriteString("Form2D", "Lowest", FloatToStrF(S.LowerLevel, FloatFormat::General, 7, 0));
  ini.WriteBool("Form2D", "Mode", Plot.CMode == dsp::LevelSpacing::Linear);
  ini.WriteBool("Option", "Sum whole", data2D.Sum_All);
  if (OutPut2DDlg) OutPut2DDlg->WriteSettings();
  if (MainWindow) {
    MainWindow->GoBackPanel.visible = false;
    MainWindow->EqualPanel.visible = false;
    MainWindow->Changed();
  }
  if (ContourDlg && ContourDlg->Visible) ContourDlg->Hide();
  if (Expand_2D && Expand_2D->Visible) Expand_2D->Hide();
  if (OutPut2DDlg && OutPut2DDlg->Visible) OutPut2DDlg->Hide();
  // Pictures, thresholds and the 2D memory are released after the dialogs are hidden;
  // Bitmap_Created false marks that no pictures exist.
  Bitmap2D.reset();
  BitmapF1.reset();
  BitmapF2.reset();
  BitmapAX1.reset();
  BitmapAX2.reset();
  Bitmap_Created = false;
  Plot.Thresh.clear();
  data2D.Remove_2D_Mem();
  Visible = false;
}

// The pointer is moved out first so `window` is already empty while the window closes; the window
// itself goes when `w` leaves scope after FormClose.
void CloseTwoDWindow(std::unique_ptr<TwoDWindow>& window) {
  if (!window) return;
  std::unique_ptr<TwoDWindow> w = std::move(window);
  w->Hide();
  w->FormClose();
}

}  // namespace sorvel
