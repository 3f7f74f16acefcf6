/*
 * Draws a 2D map with its F1 and F2 traces, axes and marker lines to a printer or a picture file,
 * and writes the map, its parameters or its slices to files. FormCreate and WriteSettings move the
 * edit texts to and from the "OutPut2D" settings section, and FormShow resets the proposed names
 * and pages before each showing. Get_Sizes turns the edits into device sizes in DPcm units and
 * sets the starting corner xo, yo. Plot_2D then moves xo and yo across the page, setting W.Plot's
 * scales before each part, so every Plot_2D call needs a fresh Get_Sizes or a fresh xo, yo just
 * before it. Printing and pictures set DPcm and the corner first, and W.Plot.ResetScales runs
 * afterwards.
 */
#include "dialogs/OutputDialog2D.h"

#include <algorithm>
#include <cmath>

#include "session/Session.h"
#include "display/Plot1D.h"
#include "display/PrintPage.h"
#include "io/IniFile.h"
#include "session/Data2D.h"
#include "io/Saved2D.h"
#include "dialogs/TwoDWindow.h"
#include "basics/Color.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"

namespace sorvel {

namespace {
constexpr Color Black = 0x000000;
// Clamping to ±1e9 before rounding keeps the int cast in range, even for a huge product of a size
// and DPcm.
int Px(double v) { return static_cast<int>(Round(std::clamp(v, -1e9, 1e9))); }
// Every text line ends in CR LF, the same ending Out_Dim uses to count lines of the parameter
// text.
std::string Line(const std::string& s) { return s + "\r\n"; }
}  // namespace

// Registers each control under its parent's name and gives it defaults. FormCreate later
// overwrites the defaults from the settings, and the event wiring at the end sends each control to
// its handler.
OutputDialog2D::OutputDialog2D(Session& session, Desktop& desktop, IniFile& settings, Data2D& data, TwoDWindow& window)
    : DialogBase(desktop, "Output 2D spectrum"), S(session), ini(settings), data2D(data), W(window) {
  HelpContext = 202;
  reg(Pages, "Pages", ControlKind::PageControl).itemIndex = SetUpPage;
  reg(PageSetUp, "PageSetUp", ControlKind::Page, "Pages").caption = "Set up";
  reg(PageFile, "PageFile", ControlKind::Page, "Pages").caption = "File";
  reg(PageOption, "PageOption", ControlKind::Page, "Pages").caption = "Option";

  reg(OriginGroup, "OriginGroup", ControlKind::GroupBox, "PageSetUp").caption = "Origin/cm";
  reg(LabelOX, "LabelOX", ControlKind::Label, "OriginGroup").caption = "X =";
  reg(OriX, "OriX", ControlKind::Edit, "OriginGroup").text = "0.0";
  reg(LabelOY, "LabelOY", ControlKind::Label, "OriginGroup").caption = "Y =";
  reg(OriY, "OriY", ControlKind::Edit, "OriginGroup").text = "0.0";
  reg(Spec2DGroup, "Spec2DGroup", ControlKind::GroupBox, "PageSetUp").caption = "2D spectrum/cm";
  reg(LabelWX, "LabelWX", ControlKind::Label, "Spec2DGroup").caption = "X =";
  reg(Width2DEdit, "Width2DEdit", ControlKind::Edit, "Spec2DGroup").text = "10.0";
  reg(LabelWY, "LabelWY", ControlKind::Label, "Spec2DGroup").caption = "Y =";
  reg(Height2DEdit, "Height2DEdit", ControlKind::Edit, "Spec2DGroup").text = "10.0";
  reg(LabelPW, "LabelPW", ControlKind::Label, "Spec2DGroup").caption = "Pen width = ";
  reg(P_Width, "P_Width", ControlKind::Edit, "Spec2DGroup").text = "8";
  reg(LabelDots, "LabelDots", ControlKind::Label, "Spec2DGroup").caption = "dots";
  reg(TraceGroup, "TraceGroup", ControlKind::GroupBox, "PageSetUp").caption = " F1/F2 spectrum height /cm  ";
  reg(PlotF1Box, "PlotF1Box", ControlKind::CheckBox, "TraceGroup").caption = "Plot F1";
  reg(LabelF1Y, "LabelF1Y", ControlKind::Label, "TraceGroup").caption = "F1-Y =";
  reg(HeightF1Edit, "HeightF1Edit", ControlKind::Edit, "TraceGroup").text = "3.0";
  reg(PlotF2Box, "PlotF2Box", ControlKind::CheckBox, "TraceGroup").caption = "Plot F2";
  reg(LabelF2Y, "LabelF2Y", ControlKind::Label, "TraceGroup").caption = "F2-Y =";
  reg(HeightF2Edit, "HeightF2Edit", ControlKind::Edit, "TraceGroup").text = "3.0";
  reg(MarkerGroup, "MarkerGroup", ControlKind::GroupBox, "PageSetUp").caption = " Marker lines  ";
  reg(F1Indicator, "F1Indicator", ControlKind::CheckBox, "MarkerGroup").caption = "Plot F1 marker ";
  reg(F2Indicator, "F2Indicator", ControlKind::CheckBox, "MarkerGroup").caption = "Plot F2 marker";
  F1Indicator.checked = F2Indicator.checked = PlotF1Box.checked = PlotF2Box.checked = true;
  reg(LabelPW2, "LabelPW2", ControlKind::Label, "MarkerGroup").caption = "Pen width";
  reg(P_Width2, "P_Width2", ControlKind::Edit, "MarkerGroup").text = "8";
  reg(LabelDots2, "LabelDots2", ControlKind::Label, "MarkerGroup").caption = "dots";
  reg(LineStyleGrp, "LineStyleGrp", ControlKind::RadioGroup, "MarkerGroup").caption = " Line type  ";
  LineStyleGrp.items = {"Dash", "Dot", "Dash-Dot"};
  LineStyleGrp.itemIndex = 0;
  reg(PlotBtn, "PlotBtn", ControlKind::Button, "PageSetUp").caption = "Print!";
  reg(SetPrnBtn, "SetPrnBtn", ControlKind::Button, "PageSetUp").caption = "Set Printer";

  reg(FilePages, "FilePages", ControlKind::PageControl, "PageFile").itemIndex = WholePage;
  reg(PageWhole, "PageWhole", ControlKind::Page, "FilePages").caption = "Whole 2D";
  reg(PageSlices, "PageSlices", ControlKind::Page, "FilePages").caption = "Slices";
  // Pictures are SVG (or PDF or PNG by the name's extension) where a metafile was once written.
  reg(OutFileTypeGrp, "OutFileTypeGrp", ControlKind::RadioGroup, "PageWhole").caption = "File Type";
  OutFileTypeGrp.items = {"Picture", "Binary", "Ascii"};
  OutFileTypeGrp.itemIndex = TypePicture;
  reg(NameGroup, "NameGroup", ControlKind::GroupBox, "PageWhole").caption = "File name";
  reg(LabelDir, "LabelDir", ControlKind::Label, "NameGroup").caption = " Directory =";
  reg(Out_Dir, "Out_Dir", ControlKind::Edit, "NameGroup");
  reg(Label8, "Label8", ControlKind::Label, "NameGroup").caption = "Picture filename =";
  reg(file_name, "file_name", ControlKind::Edit, "NameGroup").text = "*.svg";
  reg(Bin_Name, "Bin_Name", ControlKind::Label, "NameGroup").caption = "Binary data file = ";
  Bin_Name.visible = false;
  reg(SliceGrp, "SliceGrp", ControlKind::RadioGroup, "PageSlices").caption = "Which Slice";
  SliceGrp.items = {"F1", "F2", "Both"};
  SliceGrp.itemIndex = 2;
  reg(SliceNameGroup, "SliceNameGroup", ControlKind::GroupBox, "PageSlices").caption = "File name";
  reg(LabelDir1, "LabelDir1", ControlKind::Label, "SliceNameGroup").caption = " Directory =";
  reg(Out_Dir1, "Out_Dir1", ControlKind::Edit, "SliceNameGroup");
  reg(Label11, "Label11", ControlKind::Label, "SliceNameGroup");
  reg(Slice1Edit, "Slice1Edit", ControlKind::Edit, "SliceNameGroup").text = "*.spc";
  reg(Label12, "Label12", ControlKind::Label, "SliceNameGroup");
  reg(Slice2Edit, "Slice2Edit", ControlKind::Edit, "SliceNameGroup").text = "*.spc";
  reg(OutToFileBtn, "OutToFileBtn", ControlKind::Button, "PageFile").caption = "Output to File";
  reg(OptionsGroup, "OptionsGroup", ControlKind::GroupBox, "PageOption").caption = "Options";
  reg(AxisLabelBox, "AxisLabelBox", ControlKind::CheckBox, "OptionsGroup").caption = "Draw axis labels ";
  AxisLabelBox.checked = true;
  reg(CloseBtn, "CloseBtn", ControlKind::Button).caption = "Close";
  CloseBtn.modalCancel = true;

  // Sizes, origins and the marker width take decimals. P_Width takes digits only because Get_Sizes
  // reads it as an integer. P_Width2 is parsed as a float and rounded in Plot_2D.
  for (Control* c : {&OriX, &OriY, &HeightF1Edit, &HeightF2Edit, &Width2DEdit, &Height2DEdit, &P_Width2})
    c->keyFilter = "0123456789.";
  P_Width.keyFilter = "0123456789";

  PlotBtn.OnClick = [this] { PlotBtnClick(); };
  SetPrnBtn.OnClick = [this] { SetPrnBtnClick(); };
  OutToFileBtn.OnClick = [this] { OutToFileBtnClick(); };
  OutFileTypeGrp.OnClick = [this] { OutFileTypeGrpClick(); };
  SliceGrp.OnClick = [this] { SliceGrpClick(); };
  // Both page controls share one handler, which refreshes the proposed names for whichever page
  // becomes visible.
  Pages.OnChange = FilePages.OnChange = [this] { PagesChange(); };
  file_name.OnChange = [this] { file_nameChange(); };
  PlotF1Box.OnClick = [this] { PlotF1BoxClick(); };
  PlotF2Box.OnClick = [this] { PlotF2BoxClick(); };
  CloseBtn.OnClick = [this] { Close(ModalResult::Cancel); };
}

// ---------------------------------------------------------------------------------------------
// Settings and showing

void OutputDialog2D::FormCreate() {
  OriX.text = ini.ReadString("OutPut2D", "Origin X", "0.0");
  OriY.text = ini.ReadString("OutPut2D", "Origin Y", "0.0");
  Width2DEdit.text = ini.ReadString("OutPut2D", "X Size", "10.0");
  Height2DEdit.text = ini.ReadString("OutPut2D", "Y Size", "10.0");
  HeightF1Edit.text = ini.ReadString("OutPut2D", "F1 Slice Size", "3.0");
  HeightF2Edit.text = ini.ReadString("OutPut2D", "F2 Slice Size", "3.0");
  P_Width.text = ini.ReadString("OutPut2D", "Pen width", "8");
  P_Width2.text = ini.ReadString("OutPut2D", "Pen width2", "8");
  // The stored index is clamped to 0..2, so an edited setting can only pick one of the three line
  // types.
  LineStyleGrp.itemIndex = static_cast<int>(std::clamp<long long>(ini.ReadInteger("OutPut2D", "Marker Linetype", 0), 0, 2));
  F1Indicator.checked = ini.ReadBool("OutPut2D", "F1 Slice", true);
  F2Indicator.checked = ini.ReadBool("OutPut2D", "F2 Slice", true);
  // The trace boxes have no settings of their own. They start as the saved marker choices.
  PlotF1Box.checked = F1Indicator.checked;
  PlotF2Box.checked = F2Indicator.checked;
  Top = W.Top;
  // The dialog opens level with the window and just left of it, but never closer than 10 pixels to
  // the screen's left edge.
  Left = std::max(10, W.Left - Width);
}

// The keys must match those FormCreate reads. The texts are stored as typed, so an invalid value
// comes back on the next start and is rejected again by Get_Sizes.
void OutputDialog2D::WriteSettings() {
  ini.WriteString("OutPut2D", "Origin X", OriX.text);
  ini.WriteString("OutPut2D", "Origin Y", OriY.text);
  ini.WriteString("OutPut2D", "X Size", Width2DEdit.text);
  ini.WriteString("OutPut2D", "Y Size", Height2DEdit.text);
  ini.WriteString("OutPut2D", "F1 Slice Size", HeightF1Edit.text);
  ini.WriteString("OutPut2D", "F2 Slice Size", HeightF2Edit.text);
  ini.WriteString("OutPut2D", "Pen width", P_Width.text);
  ini.WriteString("OutPut2D", "Pen width2", P_Width2.text);
  ini.WriteInteger("OutPut2D", "Marker Linetype", LineStyleGrp.itemIndex);
  ini.WriteBool("OutPut2D", "F1 Slice", F1Indicator.checked);
  ini.WriteBool("OutPut2D", "F2 Slice", F2Indicator.checked);
}

void OutputDialog2D::FormShow() {
  Out_Dir.text = Out_Dir1.text = S.FID_Dir;
  // fname is the data file's name without folder and extension, for example "/data/abc.2d" gives
  // "abc". Every proposed output name is built from it.
  fname = ChangeFileExt(ExtractFileName(S.DataFile), "");
  file_name.text = fname + ".svg";
  Pages.itemIndex = SetUpPage;
  FilePages.itemIndex = WholePage;
  SliceGrp.itemIndex = 2;
  // Both print buttons need a printer, plus either an injected print routine or the desktop's
  // print device.
  PlotBtn.enabled = SetPrnBtn.enabled = S.Printer_Exist && (static_cast<bool>(PrintPage) || D.Printer() != nullptr);
  AxisLabelBox.checked = true;
  // A marker line marks the position of an individual slice, so it is offered only in that mode.
  // Sums and projections have no position.
  F1Indicator.enabled = W.F1Mode == FMode::Indiv;
  F2Indicator.enabled = W.F2Mode == FMode::Indiv;
  // The file type handler sets the picture or data extension, and the slice handler rebuilds both
  // slice names from the new fname.
  OutFileTypeGrpClick();
  SliceGrpClick();
  Changed();
}

// Only the extension of the typed name changes. For Binary, the typed name is the text parameter
// file (.2dp), and the matrix goes beside it as .2dd, shown in Bin_Name.
void OutputDialog2D::OutFileTypeGrpClick() {
  std::string ext;
  switch (OutFileTypeGrp.itemIndex) {
    case TypeBinary:
      ext = ".2dp";
      Label8.caption = "Ascii parameter file =";
      break;
    case TypeAscii:
      ext = ".dat";
      Label8.caption = "Ascii XYZ file =";
      break;
    default: {
      // A picture keeps the kind its name asks for.
      const std::string cur = ToLower(ExtractFileExt(file_name.text));
      // A picture name keeps its own extension and case, so "abc.PNG" stays as it is. A name left
      // from another type, such as "abc.dat", becomes "abc.svg".
      ext = cur == ".pdf" || cur == ".png" || cur == ".svg" ? ExtractFileExt(file_name.text) : ".svg";
      Label8.caption = "Picture filename =";
      break;
    }
  }
  Bin_Name.visible = OutFileTypeGrp.itemIndex == TypeBinary;
  file_name.text = ChangeFileExt(file_name.text, ext);
  file_nameChange();
}

void OutputDialog2D::file_nameChange() {
  // Rebuilt on every edit, so the caption always names the .2dd file that SaveBinary will write.
  Bin_Name.caption = "Binary data file = " + ChangeFileExt(file_name.text, ".2dd");
  Changed();
}

void OutputDialog2D::SliceGrpClick() {
  const TwoDWindow& w = W;
  // The captions follow the window's current slice modes, which can change between showings.
  switch (w.F1Mode) {
    case FMode::Indiv: Label11.caption = "F1 slice at F2 = " + I(w.Current_f1); break;
    case FMode::Sum: Label11.caption = "F1 Sum"; break;
    case FMode::Proj: Label11.caption = "F1 Projection"; break;
  }
  switch (w.F2Mode) {
    case FMode::Indiv: Label12.caption = "F2 slice at F1 = " + I(w.Current_f2); break;
    case FMode::Sum: Label12.caption = "F2 Sum"; break;
    case FMode::Proj: Label12.caption = "F2 Projection"; break;
  }
  // Item 0 is F1, 1 is F2 and 2 is Both, so the F1 name is needed unless only F2 is chosen, and
  // the other way round.
  const bool f1 = SliceGrp.itemIndex != 1, f2 = SliceGrp.itemIndex != 0;
  // The F1 slice is the column at Current_f1, an F2 index, hence "_f2_" in its name. A name typed
  // by the user is replaced on each call.
  if (f1) Slice1Edit.text = fname + "_f2_" + I(w.Current_f1) + ".spc";
  if (f2) Slice2Edit.text = fname + "_f1_" + I(w.Current_f2) + ".spc";
  Label11.visible = Slice1Edit.visible = f1;
  Label12.visible = Slice2Edit.visible = f2;
  Changed();
}

void OutputDialog2D::PagesChange() {
  // Entering the file pages refreshes the name proposals for the page shown.
  if (Pages.itemIndex != SetUpPage && FilePages.itemIndex == WholePage) OutFileTypeGrpClick();
  if (FilePages.itemIndex == SlicesPage) SliceGrpClick();
  Changed();
}

// Switching the F1 trace on with a blank, invalid or non-positive height puts in 3 cm. Switching
// it off also clears its marker, because Plot_2D draws a marker only beside its trace.
void OutputDialog2D::PlotF1BoxClick() {
  double h = 0;
  if (!StrToFloatStrict(HeightF1Edit.text, h)) h = 0;
  // The F1 trace stands left of the map, so its "height" edit gives the trace's horizontal width.
  SliceF1.Width = h * DPcm;
  if (SliceF1.Width <= 0 && PlotF1Box.checked) {
    HeightF1Edit.text = "3.0";
    SliceF1.Width = 3 * DPcm;
  }
  if (!PlotF1Box.checked) F1Indicator.checked = false;
  Changed();
}

void OutputDialog2D::PlotF2BoxClick() {
  double h = 0;
  if (!StrToFloatStrict(HeightF2Edit.text, h)) h = 0;
  // The F2 trace lies above the map, so its height edit is a vertical height.
  SliceF2.Height = h * DPcm;
  if (SliceF2.Height <= 0 && PlotF2Box.checked) {
    HeightF2Edit.text = "3.0";
    SliceF2.Height = 3 * DPcm;
  }
  if (!PlotF2Box.checked) F2Indicator.checked = false;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// The page

bool OutputDialog2D::Get_Sizes() {
  const Data2D& P = data2D;
  long long pw = 0;
  // An invalid or out-of-range pen width (outside 1..1000) is silently reset to 8 and does not
  // stop the plot.
  if (!StrToIntStrict(P_Width.text, pw) || pw < 1 || pw > 1000) {
    P_Width.text = "8";
    pw = 8;
  }
  PWidth = static_cast<std::int32_t>(pw);
  double v[6] = {};
  const Control* edits[6] = {&Width2DEdit, &Height2DEdit, &HeightF1Edit, &HeightF2Edit, &OriX, &OriY};
  for (int k = 0; k < 6; ++k) {
    // The first edit that is not a finite number within ±1000 cm stops the plot with a message,
    // and nothing is changed.
    if (!StrToFloatStrict(edits[k]->text, v[k]) || !std::isfinite(v[k]) || std::fabs(v[k]) > 1000) {
      D.ShowMessage("'" + edits[k]->text + "' is not a valid floating point value");
      return false;
    }
  }
  // The marker pen width is checked before anything is drawn.
  double mw = 0;
  // Written as !(mw >= 1), so a NaN fails the test too. The width may have decimals, and Plot_2D
  // rounds it.
  if (!StrToFloatStrict(P_Width2.text, mw) || !(mw >= 1) || mw > 1000) {
    D.ShowMessage("'" + P_Width2.text + "' is not a valid integer value");
    return false;
  }
  Spect2D = {v[0] * DPcm, v[1] * DPcm};
  SliceF1.Width = v[2] * DPcm;
  // A zero or negative trace size turns off both the trace and its marker.
  if (!(SliceF1.Width > 0)) F1Indicator.checked = PlotF1Box.checked = false;
  // A marker is dropped when the current slice lies outside the displayed F2 range, since its line
  // would fall outside the map.
  if (W.Current_f1 < P.f2_start || W.Current_f1 > P.f2_stop) F1Indicator.checked = false;
  // Each trace shares the map's extent along their common axis, so both line up with the map's
  // edges.
  SliceF1.Height = Spect2D.Height;
  SliceF2.Width = Spect2D.Width;
  SliceF2.Height = v[3] * DPcm;
  if (!(SliceF2.Height > 0)) F2Indicator.checked = PlotF2Box.checked = false;
  if (W.Current_f2 < P.f1_start || W.Current_f2 > P.f1_stop) F2Indicator.checked = false;
  // Both axes get a fixed 3 cm band.
  AxisF1 = {3 * DPcm, Spect2D.Height};
  AxisF2 = {Spect2D.Width, 3 * DPcm};
  xo = Px(v[4] * DPcm);
  // yo counts from the top of the sheet: 25 cm high upright, 18 cm in landscape, with the Y origin
  // measured up from the bottom. For example, upright with Y = 2 and DPcm = 100 gives yo = 2300,
  // the bottom edge of the map.
  yo = Px(((Landscape ? 18 : 25) - v[5]) * DPcm);
  return true;
}

void OutputDialog2D::Plot_2D(Canvas& C) {
  const Data2D& P = data2D;
  TwoDWindow& w = W;
  // The axes place their captions by the session's centimetre: the device's while it draws.
  struct KeepDPcm {
    double& d;
    double old;
    ~KeepDPcm() { d = old; }
  } keep{S.DPcm, S.DPcm};
  S.DPcm = DPcm;
  const int Wd = Px(Spect2D.Width), H = Px(Spect2D.Height);
  // Each scale is the target size over the screen image's size. An image with no size gives 1
  // instead of a division by zero.
  auto ratio = [](double a, double b) { return b > 0 ? a / b : 1.0; };
  C.setPen(Black, PWidth, PenStyle::Solid, PenMode::Copy);
  C.font.color = Black;
  // 2. room for the F1 trace, or a 1 cm margin
  xo += PlotF1Box.checked ? Px(SliceF1.Width) : Px(DPcm);
  // 3. the F2 axis under the map
  w.Plot.sclX = ratio(AxisF2.Width, w.Ax2_Image.width);
  w.Plot.scl_Font = w.Plot.sclX;
  w.Plot.sclY = ratio(AxisF2.Height, w.Ax2_Image.height);
  w.Plot.Reset_F2_Axis(C, xo, yo);
  // 4.-5. the F1 trace left of the map
  xo -= Px(SliceF1.Width);
  yo -= Px(SliceF1.Height);
  if (PlotF1Box.checked) {
    w.Plot.sclX = ratio(SliceF1.Width, w.F1_Image.width);
    w.Plot.sclY = ratio(SliceF1.Height, w.Image2D.height);
    w.Plot.Plot_F1(C, w.Current_f1, xo, yo);
  }
  // 6.-8. the map in its frame
  xo += Px(SliceF1.Width);
  w.Plot.sclX = ratio(Spect2D.Width, w.Image2D.width);
  w.Plot.sclY = ratio(Spect2D.Height, w.Image2D.height);
  C.setPen(Black, PWidth, PenStyle::Solid, PenMode::Copy);
  C.moveTo(xo, yo);
  C.lineTo(xo, yo + H);
  C.lineTo(xo + Wd, yo + H);
  C.lineTo(xo + Wd, yo);
  C.lineTo(xo, yo);
  D.SetBusyCursor(true);
  w.Plot.Plot_2D_Spectrum(C, xo, yo);
  D.SetBusyCursor(false);
  // 9.-11. marker lines through the map at the traces' positions
  TLStyle ls = TLStyle::lsDash;
  PenStyle ps = PenStyle::Dash;
  if (LineStyleGrp.itemIndex == 1) ls = TLStyle::lsDot, ps = PenStyle::Dot;
  else if (LineStyleGrp.itemIndex == 2) ls = TLStyle::lsDashDot, ps = PenStyle::DashDot;
  double mw = 1;
  StrToFloatStrict(P_Width2.text, mw);
  const int markerWidth = std::max(1, static_cast<int>(Round(mw)));
  // A 1-pixel marker uses the canvas's patterned pen. A wider one is drawn solid at that width
  // through W.Plot.Style's own dash routines.
  auto marker = [&](int x1, int y1, int x2, int y2) {
    if (markerWidth == 1) {
      C.setPen(Black, 1, ps, PenMode::Copy);
      C.moveTo(x1, y1);
      C.lineTo(x2, y2);
    } else {
      C.setPen(Black, markerWidth, PenStyle::Solid, PenMode::Copy);
      w.Plot.Style.SetStyle(C, ls, markerWidth);
      w.Plot.Style.MovePTo(C, x1, y1);
      w.Plot.Style.LinePTo(C, x2, y2);
    }
  };
  if (F1Indicator.checked && PlotF1Box.checked && w.F1Mode == FMode::Indiv && P.f2_stop != P.f2_start) {
    // Current_f1 is mapped linearly from f2_start..f2_stop onto the map's width. For example,
    // range 1..513, position 257 and width 1000 give xo + 500. The inequality test prevents a
    // division by zero.
    const int x = xo + Px((w.Current_f1 - P.f2_start) * Spect2D.Width / (P.f2_stop - P.f2_start));
    marker(x, yo, x, yo + H);
  }
  if (F2Indicator.checked && PlotF2Box.checked && w.F2Mode == FMode::Indiv && P.f1_start != P.f1_stop) {
    // F1 runs upward, with f1_stop at the top edge yo. For example, range 1..257 with Current_f2 =
    // 1 gives yo + H, the bottom edge.
    const int y = yo + Px((w.Current_f2 - P.f1_stop) * Spect2D.Height / (P.f1_start - P.f1_stop));
    marker(xo, y, xo + Wd, y);
  }
  // 12.-13. the F2 trace above the map
  C.setPen(Black, PWidth, PenStyle::Solid, PenMode::Copy);
  // In the example, yo becomes 1000, so the F2 trace's band of 300 sits directly on top of the
  // map.
  yo -= Px(SliceF2.Height);
  if (PlotF2Box.checked) {
    w.Plot.sclX = ratio(SliceF2.Width, w.Image2D.width);
    w.Plot.sclY = ratio(SliceF2.Height, w.F2_Image.height);
    w.Plot.Plot_F2(C, w.Current_f2, xo, yo);
  }
  // 14. the F1 axis right of the map
  xo += Px(SliceF2.Width);
  yo += Px(SliceF2.Height);
  w.Plot.sclX = ratio(AxisF1.Width, w.Ax1_Image.width);
  w.Plot.sclY = ratio(AxisF1.Height, w.Ax1_Image.height);
  w.Plot.Reset_F1_Axis(C, xo, yo);
}

// ---------------------------------------------------------------------------------------------
// Files

std::string OutputDialog2D::Out_Dim(const Par& D) {
  // A full parameter text is built with only Dim1 filled. The nine lines after its "[t1/f1]"
  // header are then cut out. A change in how Saved2DText lays out that block changes this cut as
  // well.
  Saved2D s;
  s.Dim1 = D;
  // The axis block is the first one of a parameter file: cut it out of the whole text.
  const std::string t = Saved2DText(s);
  // The 9 skips the header itself: the seven characters of "[t1/f1]" plus CR LF.
  const auto a = t.find("[t1/f1]\r\n") + 9;
  std::size_t b = a;
  for (int k = 0; k < 9; ++k) b = t.find("\r\n", b) + 2;
  return t.substr(a, b - a);
}

namespace {
// temp is 1-based, with element 0 unused, and n must be at least 1. The minimum and maximum are
// taken over all n points, not only over start..stop.
std::string SliceText(const std::vector<double>& temp, std::int32_t n, std::int32_t start, std::int32_t stop,
                      const Par& D, double base) {
  double mx = temp[1], mn = temp[1];
  for (std::int32_t k = 2; k <= n; ++k) {
    const double v = temp[static_cast<std::size_t>(k)];
    if (v < mn) mn = v;
    else if (v > mx) mx = v;
  }
  // A flat trace cannot be normalised: it is written as zeros.
  const double span = mx - mn;
  // Values are written normalised to 0..1. The span itself is written on the third line, together
  // with the normalised base value.
  auto norm = [&](double v) { return span != 0 ? (v - mn) / span : 0.0; };
  std::string t = Line(I(stop - start + 1));
  // This is the ppm of the first written point. For example, ref_point0 100, start 1,
  // ppm_per_point0 0.01 and ppm00 5 give 99·0.01 + 5 = 5.99.
  const double ppm = (D.ref_point0 - start) * D.ppm_per_point0 + D.ppm00;
  // Hz offset of the first point from the middle point. For example, points0 1024 and start 1 give
  // 512 times Hz_per_point0.
  const double off = ((D.points0 / 2) + 1 - start) * D.Hz_per_point0;
  t += Line(E23(ppm) + " " + E23(D.ppm_per_point0) + " " + E23(off) + " " + E23(D.Hz_per_point0));
  t += Line(E23(span) + " " + E23(norm(base)));
  for (std::int32_t k = start; k <= stop; ++k) t += Line(E23(norm(temp[static_cast<std::size_t>(k)])));
  return t;
}
}  // namespace

std::string OutputDialog2D::OutSlice1() {
  const Data2D& P = data2D;
  std::vector<double> temp(static_cast<std::size_t>(P.RR.Rows()) + 1);
  // The column is clamped into the matrix, so an out-of-range current position still gives an
  // existing slice.
  const std::int32_t c = std::clamp(W.Current_f1, 1, P.RR.Cols());
  for (std::int32_t k = 1; k <= P.RR.Rows(); ++k) {
    const auto u = static_cast<std::size_t>(k);
    // The F1 sum is scaled by 1e-6 before writing, while OutSlice2 writes the F2 sum unscaled.
    temp[u] = W.F1Mode == FMode::Indiv ? P.RR(k, c) : W.F1Mode == FMode::Sum ? P.Sum_F1[u] * 1e-6 : P.Proj_F1[u];
  }
  return SliceText(temp, P.RR.Rows(), P.f1_start, P.f1_stop, S.Dim1, P.Base_Value);
}

std::string OutputDialog2D::OutSlice2() {
  const Data2D& P = data2D;
  std::vector<double> temp(static_cast<std::size_t>(P.RR.Cols()) + 1);
  const std::int32_t r = std::clamp(W.Current_f2, 1, P.RR.Rows());
  for (std::int32_t k = 1; k <= P.RR.Cols(); ++k) {
    const auto u = static_cast<std::size_t>(k);
    temp[u] = W.F2Mode == FMode::Indiv ? P.RR(r, k) : W.F2Mode == FMode::Sum ? P.Sum_F2[u] : P.Proj_F2[u];
  }
  return SliceText(temp, P.RR.Cols(), P.f2_start, P.f2_stop, S.Dim2, P.Base_Value);
}

std::string OutputDialog2D::XYZText() {
  const Data2D& P = data2D;
  std::string t;
  const std::size_t lines = static_cast<std::size_t>(P.f1_stop - P.f1_start + 1) * (P.f2_stop - P.f2_start + 1);
  // Reserving an estimated 73 characters per line avoids repeated growth of the text on large
  // maps.
  t.reserve(lines * 73);
  std::vector<std::string> f2(static_cast<std::size_t>(P.f2_stop - P.f2_start + 1));
  // The F2 value strings repeat in every row, so they are formatted only once.
  for (std::int32_t i = P.f2_start; i <= P.f2_stop; ++i) f2[static_cast<std::size_t>(i - P.f2_start)] = E23(W.F2Value(i));
  // Each line holds the F2 value, the F1 value and the intensity, row by row along F1.
  for (std::int32_t j = P.f1_start; j <= P.f1_stop; ++j) {
    const std::string f1 = E23(W.F1Value(j));
    for (std::int32_t i = P.f2_start; i <= P.f2_stop; ++i)
      t += f2[static_cast<std::size_t>(i - P.f2_start)] + " " + f1 + " " + E23(P.RR(j, i)) + "\r\n";
  }
  return t;
}

bool OutputDialog2D::SaveBinary(const std::string& paramPath, std::string& error) {
  const Data2D& P = data2D;
  bool ok = true;
  std::string why;
  // A failed data file does not stop the parameter file. The function still returns false, with
  // the data file's reason in error.
  if (!WriteFileAtomically(ChangeFileExt(paramPath, ".2dd"), Saved2DData(P.RR), &why)) {
    D.ShowMessage("BlockWrite Error!!");
    error = why;
    ok = false;
  }
  Saved2D s;
  s.t1_points = S.t1_points;
  s.t2_points = S.t2_points;
  s.f1_start = P.f1_start;
  s.f1_stop = P.f1_stop;
  s.f2_start = P.f2_start;
  s.f2_stop = P.f2_stop;
  s.Max_2D = P.Max_2D;
  s.Min_2D = P.Min_2D;
  s.Base_Value = P.Base_Value;
  s.Max_2D_f1 = P.Max_2D_f1;
  s.Max_2D_f2 = P.Max_2D_f2;
  // The contour state is saved along with the data, so a reload draws the same levels and styles.
  s.LogLevels = W.Plot.CMode == dsp::LevelSpacing::Log;
  // The positive and negative contour counts are taken from elements 1 and 2 of No_of_Contour.
  s.Positive = S.No_of_Contour[1];
  s.Negative = S.No_of_Contour[2];
  s.UpperLevel = S.UpperLevel;
  s.LowerLevel = S.LowerLevel;
  s.Dim1 = S.Dim1;
  s.Dim2 = S.Dim2;
  s.TickStep1 = W.TickStep1;
  s.TickStep2 = W.TickStep2;
  s.DrawDiagLine = W.Plot.DrawDiagLine;
  s.SameF1F2Shift = W.SameF1F2Shift;
  s.DrawMirrorCursor = W.DrawMirrorCursor;
  s.ColorLine = W.Plot.ColorLine;
  s.DashLine = W.Plot.DashLine;
  if (!WriteFileAtomically(paramPath, Saved2DText(s), &why)) {
    // A parameter file failure replaces any data file reason, with its path put in front.
    error = paramPath + ": " + why;
    return false;
  }
  return ok;
}

bool OutputDialog2D::SavePicture(const std::string& path, std::string& error) {
  // The batch tool brings its own picture writer; the window uses the desktop's.
  auto write = WritePicture;
  if (!write)
    write = [this](const std::string& kind, int w, int h, const std::function<void(Canvas&)>& draw,
                   const std::string& file, std::string& why) {
      std::string reason;
      switch (MakePictureFile(D, kind, w, h, draw, file, reason)) {
        case PictureFault::None: return true;
        case PictureFault::Unsupported: why = "Sorry, No printer!"; break;
        default: why = file + ": the picture cannot be written" + (reason.empty() ? "" : " (" + reason + ")"); break;
      }
      return false;
    };
  // The picture starts at its own top-left corner.
  const std::string ox = OriX.text, oy = OriY.text;
  OriX.text = OriY.text = "0.0";
  const bool sized = Get_Sizes();
  OriX.text = ox;
  OriY.text = oy;
  if (!sized) return false;
  // The picture holds the map, the F1 axis, the F1 trace and a 1 cm margin across, and the map,
  // the F2 axis and the F2 trace down. For example, DPcm 100, a 10 cm map, 3 cm traces and 3 cm
  // axes give 1700 by 1600.
  const int w = Px(Spect2D.Width + AxisF1.Width + SliceF1.Width + DPcm);
  const int h = Px(Spect2D.Height + AxisF2.Height + SliceF2.Height);
  const std::string ext = ToLower(ExtractFileExt(path));
  // Any extension other than .pdf or .png gives an SVG picture.
  const std::string kind = ext == ".pdf" ? "pdf" : ext == ".png" ? "png" : "svg";
  const bool ok = write(kind, w, h, [&](Canvas& C) {
    // The corner is set inside the drawing routine, 2 cm above the picture's bottom and 0.5 cm
    // from its left. This replaces the yo that Get_Sizes computed for a sheet.
    yo = h - Px(2 * DPcm);
    xo = Px(0.5 * DPcm);
    C.setPen(Black, PWidth);
    C.setBrush(0xFFFFFF, BrushStyle::Clear);
    Plot_2D(C);
  }, path, error);
  W.Plot.ResetScales();
  return ok;
}

std::string OutputDialog2D::Dir(const Control& c, const std::string& fallback) {
  // An empty directory means the data set's folder, never the file system's root.
  std::string d = c.text.empty() ? fallback : c.text;
  // For example, an empty edit and an empty fallback give "./", and "out" gives "out/".
  if (d.empty()) d = ".";
  if (d.back() != '/') d += '/';
  return d;
}

bool OutputDialog2D::Write(const std::string& path, const std::string& text) {
  std::string why;
  if (WriteFileAtomically(path, text, &why)) return true;
  D.ShowMessage(path + ": " + why);
  return false;
}

void OutputDialog2D::OutToFileBtnClick() {
  D.SetBusyCursor(true);
  const std::string dir = Dir(Out_Dir, S.FID_Dir), dir1 = Dir(Out_Dir1, S.FID_Dir);
  if (FilePages.itemIndex == WholePage) {
    std::string error;
    switch (OutFileTypeGrp.itemIndex) {
      case TypePicture:
        // Only a non-empty reason is shown here. When the reason is empty, as after a size that
        // Get_Sizes rejected, that check has already shown its own message.
        if (!SavePicture(dir + file_name.text, error) && !error.empty()) D.ShowMessage(error);
        break;
      case TypeBinary:
        if (!SaveBinary(dir + file_name.text, error) && !error.empty()) D.ShowMessage(error);
        break;
      default:
        Write(dir + file_name.text, XYZText());
        break;
    }
    W.Plot.ResetScales();
  } else {
    const bool f1 = SliceGrp.itemIndex != 1, f2 = SliceGrp.itemIndex != 0;
    // A file that cannot be written stops the command; the files before it stay.
    if (!(f1 && !Write(dir1 + Slice1Edit.text, OutSlice1())) && f2) Write(dir1 + Slice2Edit.text, OutSlice2());
  }
  D.SetBusyCursor(false);
  Changed();
}

void OutputDialog2D::PlotBtnClick() {
  // An injected print routine is used first. Otherwise one is built around the desktop's print
  // device, and with neither the click does nothing.
  auto print = PrintPage;
  if (!print)
    if (PrintDevice* dev = D.Printer())
      // The desktop's printer: its dialog first (print to PDF always among its printers).
      print = [this, dev](const std::function<void(Canvas&, double)>& draw, std::string& why) {
        // Setup proposes a PDF beside the data file. A false result returns with an empty reason,
        // so no message follows.
        if (!dev->Setup(ChangeFileExt(S.DataFile, ".pdf"))) return false;
        Landscape = dev->Landscape();  // the sheet as the print dialog left it
        PrintJob job(*dev);
        if (!job.canvas()) {
          why = job.error();
          return false;
        }
        draw(*job.canvas(), dev->DPcm());
        if (!job.End()) {
          why = job.error();
          return false;
        }
        return true;
      };
  // The sizes are checked with the current DPcm before the print dialog opens, so invalid edits
  // stop the plot early.
  if (!print || !Get_Sizes()) return;
  std::string error;
  const bool ok = print([&](Canvas& C, double dpcm) {
    DPcm = dpcm;
    // Run again with the device's DPcm and the orientation chosen in the dialog, so the sizes and
    // yo match the actual sheet.
    Get_Sizes();
    Plot_2D(C);
  }, error);
  W.Plot.ResetScales();
  if (!ok && !error.empty()) D.ShowMessage(error);
  // The dialog closes whether or not the print succeeded.
  Close(ModalResult::OK);
}

void OutputDialog2D::SetPrnBtnClick() {
  // The print set-up; its resolution and orientation are the page's, confirmed or not.
  if (PrintDevice* dev = D.Printer()) {
    // Setup's result is ignored: the device's resolution and orientation are taken whether the
    // user confirmed or cancelled.
    dev->Setup(ChangeFileExt(S.DataFile, ".pdf"));
    DPcm = dev->DPcm();
    Landscape = dev->Landscape();
    return;
  }
  // Without a device, only the resolution is taken. Pixels per inch are divided by 2.54, so 600
  // gives about 236.2 per cm.
  if (auto dpi = D.PrinterPixelsPerInch()) DPcm = *dpi / 2.54;
}

}  // namespace sorvel
