/*
 * Conditions a 1D FID before its Fourier transform and drives the two passes of a 2D transform.
 * The dialog has four pages: the window and the length, the DC offset and the head cut, the 2D
 * settings, and the t1/f1 settings. Each Apply first records an undo step when Undo is set, then
 * changes the FID through FidConditioning. The step is noted in its Record, and the status labels
 * turn from Yellow to Lime. Record is what later steps consult to know what has already run.
 * OKBtnClick runs the steps still missing, works out the filter-delay phase and closes with FT.
 * FT2DBtnClick builds a Transform2D through Command2D and runs the row pass, or the column pass
 * once T2_FTed is set.
 */
#include "dialogs/FTConditionsDialog.h"

#include <algorithm>
#include <cmath>

#include "dialogs/ProcessingUndo.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Plot1D.h"
#include "dsp/GroupDelay.h"
#include "session/FidReader.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/FidConditioning.h"
#include "io/IniFile.h"
#include "dialogs/StyleDialog.h"
#include "io/Acquisition2D.h"
#include "session/Data2D.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/Transform2D.h"
#include "dialogs/TwoDWindow.h"
#include "basics/Color.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "io/VendorProcessing.h"
#include "session/VendorReplay.h"

namespace sorvel {

namespace {
constexpr Color Black = 0x000000, Fuchsia = 0xFF00FF, Red = 0x0000FF, Blue = 0xFF0000, White = 0xFFFFFF;

std::string general(double v, int digits) { return FloatToStrF(v, FloatFormat::General, digits, 0); }
std::string fixed2(double v, int precision) { return FloatToStrF(v, FloatFormat::Fixed, precision, 2); }

// Builds the message shown when an edit does not parse as a finite number.
std::string notFloat(const std::string& t) { return "'" + t + "' is not a valid floating point value"; }
// The automatic DC correction measures the tail of the FID as read (ConditioningRecord::RawTail).
bool RawTail(const FidConditioning& cv) { return cv.Record.RawTail(); }

// The label, edit and unit that belong to the selected window kind, and only those (the kind
// can change without a click: a new data set sets it back to "Exponential").
void showWindowFields(FTConditionsDialog& d) {
  // Kind 2 reads weights from a file, so it has no width edit. Kinds 3 and 4 take an offset in
  // units of pi, and kinds 0 and 1 a broadening in Hz.
  const int kind = d.WndGrp.itemIndex;
  if (kind == 2) {
    d.Label1.caption = "Select your Window file";
    d.LineBroad.visible = d.HzLabel.visible = false;
  } else if (kind >= 3) {
    d.Label1.caption = "Offset =";
    d.HzLabel.caption = "pi";
    d.LineBroad.visible = d.HzLabel.visible = true;
  } else {
    d.Label1.caption = "Broadening=";
    d.HzLabel.caption = "Hz";
    d.LineBroad.visible = d.HzLabel.visible = true;
  }
}

}  // namespace

FTConditionsDialog::FTConditionsDialog(Session& session, Desktop& desktop, FidConditioning& conditioningSteps,
                                       Plot1D& mainPlot, FidReader& dataReader, IniFile& settings, Data2D& twoD,
                                       PhaseDialog& phase)
    : DialogBase(desktop, "FT Conditions"), S(session), conditioning(conditioningSteps), plot(mainPlot),
      reader(dataReader), ini(settings), data2D(twoD), phaseDialog(phase) {
  Width = 410;
  Height = 325;
  // Starts on page 1; FormShow picks the page to show from the data's state.
  reg(Pages, "Pages", ControlKind::PageControl).itemIndex = Page1Index;
  reg(Page1, "Page1", ControlKind::Page, "Pages").caption = "Window/Zero Fill";
  reg(Page2, "Page2", ControlKind::Page, "Pages").caption = "DC Offset/Cut";
  reg(Page3, "Page3", ControlKind::Page, "Pages").caption = "2D";
  reg(Page4, "Page4", ControlKind::Page, "Pages").caption = "t1/f1";
  // Page 4 appears only after the t2 transform, when Reset_Page4 fills it.
  Page4.visible = false;

  // Page1
  reg(WindowGroup, "WindowGroup", ControlKind::GroupBox, "Page1").caption = " Window ";
  reg(WndGrp, "WndGrp", ControlKind::RadioGroup, "WindowGroup").caption = " Kind ";
  WndGrp.items = {"Exponential", "Gaussian", "User defined", "Sine bell", "Squared sine bell"};
  WndGrp.itemIndex = 0;
  reg(Label1, "Label1", ControlKind::Label, "WindowGroup").caption = "Broadening =";
  reg(LineBroad, "LineBroad", ControlKind::Edit, "WindowGroup").text = "0";
  LineBroad.keyFilter = "0123456789-.";
  reg(HzLabel, "HzLabel", ControlKind::Label, "WindowGroup").caption = "Hz";
  reg(window, "window", ControlKind::Button, "WindowGroup").caption = "Apply";
  reg(ZFGroup, "ZFGroup", ControlKind::GroupBox, "Page1").caption = " Zero Fill / Cut tail ";
  reg(Label2, "Label2", ControlKind::Label, "ZFGroup").caption = "Point in frequency domain = ";
  reg(ZFPoint, "ZFPoint", ControlKind::ComboBox, "ZFGroup");
  // The list offers powers of two, but any whole number may be typed; ZF clamps it to
  // 4..MaxPoints.
  ZFPoint.items = {"256",   "512",   "1024",   "2048",   "4096",   "8192",   "16384",
                   "32768", "65536", "131072", "262144", "524288", "1048576"};
  ZFPoint.keyFilter = "0123456789";
  reg(Apply, "Apply", ControlKind::Button, "ZFGroup").caption = "Apply";
  reg(CondGroup, "CondGroup", ControlKind::GroupBox, "Page1").caption = " FT conditions ";
  reg(ZFcond, "ZFcond", ControlKind::Label, "CondGroup").caption = "Not Zero Filled";
  reg(LBcon, "LBcon", ControlKind::Label, "CondGroup").caption = "No Windowing";
  reg(DCcon, "DCcon", ControlKind::Label, "CondGroup").caption = "No DC offset correction";
  // Yellow marks a step not yet done and Lime a done one; setLabel switches between them.
  ZFcond.color = LBcon.color = DCcon.color = Yellow;
  reg(SwapRIBox, "SwapRIBox", ControlKind::CheckBox, "CondGroup").caption = "Swap real/imag";
  SwapRIBox.hint = "Invert F1 Axis";
  reg(ThisIsSpec, "ThisIsSpec", ControlKind::CheckBox, "CondGroup").caption = "This is a spectrum!";
  ThisIsSpec.hint = "If your data is spectrum not FID., try this.";
  reg(FilterCorrBox, "FilterCorrBox", ControlKind::CheckBox, "CondGroup").caption = "Correct the digital-filter delay";
  FilterCorrBox.hint = "Removes what the head cut leaves of the filter's delay as a first-order phase";
  // Checked by default, so OKBtnClick turns the filter delay into a phase unless the user opts
  // out.
  FilterCorrBox.checked = true;
  reg(VendorBtn, "VendorBtn", ControlKind::Button, "CondGroup").caption = "As the spectrometer processed it";
  VendorBtn.hint = "Size, window and phase from the processing parameters stored with the data";

  // Page2
  reg(DCGroup, "DCGroup", ControlKind::GroupBox, "Page2").caption = " DC offset correction ";
  reg(AutoDCck, "AutoDCck", ControlKind::CheckBox, "DCGroup").caption = "Automatic DC correction :";
  reg(AutoDCEdit, "AutoDCEdit", ControlKind::Edit, "DCGroup").text = "10";
  AutoDCEdit.keyFilter = "0123456789.";
  reg(Label3, "Label3", ControlKind::Label, "DCGroup").caption = "%";
  reg(Label4, "Label4", ControlKind::Label, "DCGroup").caption = "Subtract average of the last";
  reg(Offset, "Offset", ControlKind::Edit, "DCGroup").text = "0";
  Offset.keyFilter = "0123456789";
  reg(Label5, "Label5", ControlKind::Label, "DCGroup").caption = "points.";
  reg(DCoff, "DCoff", ControlKind::Button, "DCGroup").caption = "Apply";
  reg(CutGroup, "CutGroup", ControlKind::GroupBox, "Page2").caption = " Cut off the head points; ●: Abs; ×:r/i ";
  reg(FID_Image, "FID_Image", ControlKind::Image, "CutGroup");
  FID_Image.width = 210;
  FID_Image.height = 185;
  // The preview is drawn on FID_Canvas, and this image shows it.
  FID_Image.picture = &FID_Canvas;
  reg(Cut, "Cut", ControlKind::Button, "CutGroup").caption = "<-";
  reg(Recover, "Recover", ControlKind::Button, "CutGroup").caption = "->";
  reg(Label6, "Label6", ControlKind::Label, "CutGroup").caption = "Point =";
  reg(Cut_No, "Cut_No", ControlKind::Edit, "CutGroup").text = "0";
  Cut_No.keyFilter = "0123456789";
  reg(Label15, "Label15", ControlKind::Label, "CutGroup").color = Red;
  reg(CutBtn, "CutBtn", ControlKind::Button, "CutGroup").caption = "Apply";

  // Page3
  reg(TwoDGroup, "TwoDGroup", ControlKind::GroupBox, "Page3").caption = " Two dimensional experiment ";
  reg(Two_Dim_Checked, "Two_Dim_Checked", ControlKind::CheckBox, "TwoDGroup").caption = "Yes!";
  Two_Dim_Checked.hint = "Processing 2D?";
  reg(TwoD_FileType, "TwoD_FileType", ControlKind::RadioGroup, "TwoDGroup").caption = "Data type";
  // After the two kinds of old, the acquisition modes of today's spectrometers.
  TwoD_FileType.items = {"Hyper Complex", "t1-real only", "States-TPPI", "TPPI", "Echo-antiecho", "Magnitude (QF)"};
  TwoD_FileType.itemIndex = 0;
  TwoD_FileType.value = 2;  // columns
  reg(NoBaselineF2, "NoBaselineF2", ControlKind::CheckBox, "TwoDGroup").caption = "No baseline correction for F2";
  reg(NoBaselineF1, "NoBaselineF1", ControlKind::CheckBox, "TwoDGroup").caption = "No baseline correction for F1";
  reg(SwapBox, "SwapBox", ControlKind::CheckBox, "TwoDGroup").caption = "Swap t1/f1";
  SwapBox.hint = "Invert F1 Axis";
  reg(Label7, "Label7", ControlKind::Label, "TwoDGroup").caption = "Scaling factor for the t1-imag. FID";
  reg(Imag_Scaling, "Imag_Scaling", ControlKind::Edit, "TwoDGroup").text = "1.0";
  reg(Label8, "Label8", ControlKind::Label, "TwoDGroup").caption = "Zeroth phase difference for  t1 real/imag";
  reg(TwoDimImagPhaseEdit, "TwoDimImagPhaseEdit", ControlKind::Edit, "TwoDGroup").text = "0";
  reg(SkewGroup, "SkewGroup", ControlKind::GroupBox, "Page3").caption = "Skewing";
  reg(SkewCheckBox, "SkewCheckBox", ControlKind::CheckBox, "SkewGroup").caption = "Do skewing";
  reg(Label9, "Label9", ControlKind::Label, "SkewGroup").caption = "Angle/degree";
  reg(Skew_Value_Edit, "Skew_Value_Edit", ControlKind::Edit, "SkewGroup").text = "0.0";
  Imag_Scaling.keyFilter = TwoDimImagPhaseEdit.keyFilter = Skew_Value_Edit.keyFilter = "0123456789-.";

  // Page4
  reg(F1Group, "F1Group", ControlKind::GroupBox, "Page4").caption = " t1/f1 conditions ";
  reg(Label10, "Label10", ControlKind::Label, "F1Group").caption = "Larmor Frequency = ";
  reg(Obsrf1Edit, "Obsrf1Edit", ControlKind::Edit, "F1Group");
  reg(Label11, "Label11", ControlKind::Label, "F1Group").caption = "MHz";
  reg(Label12, "Label12", ControlKind::Label, "F1Group").caption = "Sampling Interval =";
  reg(dw1Edit, "dw1Edit", ControlKind::Edit, "F1Group");
  reg(Label13, "Label13", ControlKind::Label, "F1Group").caption = "us";
  reg(fr1Label, "fr1Label", ControlKind::Label, "F1Group");
  Obsrf1Edit.keyFilter = dw1Edit.keyFilter = "0123456789.";
  reg(F2Group, "F2Group", ControlKind::GroupBox, "Page4").caption = " t2/f2 conditions ";
  reg(F2label, "F2label", ControlKind::Label, "F2Group");
  reg(ContourGroup, "ContourGroup", ControlKind::GroupBox, "Page4").caption = " Contour line ";
  reg(Label14, "Label14", ControlKind::Label, "ContourGroup").caption = "Levels =";
  reg(UpperLevelEdit, "UpperLevelEdit", ControlKind::Edit, "ContourGroup");
  reg(Label16, "Label16", ControlKind::Label, "ContourGroup").caption = "<->";
  reg(LowerLevelEdit, "LowerLevelEdit", ControlKind::Edit, "ContourGroup");
  reg(Label17, "Label17", ControlKind::Label, "ContourGroup").caption = "%";
  reg(Label18, "Label18", ControlKind::Label, "ContourGroup").caption = "Positive line # = ";
  reg(ContourNoP, "ContourNoP", ControlKind::Edit, "ContourGroup");
  reg(Label19, "Label19", ControlKind::Label, "ContourGroup").caption = "Negative =";
  reg(ContourNoN, "ContourNoN", ControlKind::Edit, "ContourGroup");
  UpperLevelEdit.keyFilter = LowerLevelEdit.keyFilter = "0123456789.";
  ContourNoP.keyFilter = ContourNoN.keyFilter = "0123456789";

  // outside the pages
  reg(OKBtn, "OKBtn", ControlKind::Button).caption = "FT";
  OKBtn.hint = "Do FT!";
  OKBtn.modalOk = true;
  reg(CancelBtn, "CancelBtn", ControlKind::Button).caption = "Close";
  CancelBtn.modalCancel = true;
  reg(FT2DBtn, "FT2DBtn", ControlKind::Button).caption = "2D FT";
  FT2DBtn.hint = "Do 2D FT!";
  FT2DBtn.visible = false;

  // Enter in an edit runs the same handler as its Apply button.
  window.OnClick = LineBroad.OnEnter = [this] { lbwind(); };
  WndGrp.OnClick = [this] { WndGrpClick(); };
  Apply.OnClick = ZFPoint.OnEnter = [this] { ZF(); };
  DCoff.OnClick = [this] { DCoffClick(); };
  Offset.OnEnter = [this] { OffsetEnter(); };
  AutoDCEdit.OnEnter = [this] { AutoDCEditEnter(); };
  AutoDCck.OnClick = [this] { AutoDCckClick(); };
  Cut.OnClick = [this] { CutClick(); };
  Recover.OnClick = [this] { RecoverClick(); };
  Cut_No.OnEnter = [this] { Cut_NoEnter(); };
  CutBtn.OnClick = [this] { CutBtnClick(); };
  // Both boxes share one handler, which sets only S.Swap_RI. SwapBox's state is read when the 2D
  // pass runs.
  SwapRIBox.OnClick = SwapBox.OnClick = [this] { SwapBoxClick(); };
  ThisIsSpec.OnClick = [this] { ThisIsSpecClick(); };
  SkewCheckBox.OnClick = [this] { SkewCheckBoxClick(); };
  Obsrf1Edit.OnEnter = dw1Edit.OnEnter = [this] { dw1EditEnter(); };
  UpperLevelEdit.OnEnter = LowerLevelEdit.OnEnter = [this] { UpperLevelEditEnter(); };
  ContourNoP.OnEnter = [this] { ContourNoPEnter(); };
  Pages.OnChange = [this] { PagesChange(); };
  Two_Dim_Checked.OnClick = [this] { Two_Dim_CheckedClick(); };
  OKBtn.OnClick = [this] { OKBtnClick(); };
  VendorBtn.OnClick = [this] { VendorBtnClick(); };
  FT2DBtn.OnClick = [this] { FT2DBtnClick(); };
  CancelBtn.OnClick = [this] { CancelBtnClick(); };
}

void FTConditionsDialog::setLabel(Control& c, const std::string& text, Color color) {
  c.caption = text;
  c.color = color;
}

// Joins the given length text and the head-cut note. With "Zero Filled up to 8192" and 3 points
// cut applied, the label reads "Zero Filled up to 8192, 3 head points cut" in Lime. When both are
// empty it reads "Not Zero Filled" in Yellow.
void FTConditionsDialog::showLength(const std::string& lengthText) {
  const StepRecord& cut = conditioning.Record.headCut;
  const std::string cutText = cut.applied && cut.points > 0 ? I(cut.points) + " head points cut" : std::string();
  if (lengthText.empty() && cutText.empty()) setLabel(ZFcond, "Not Zero Filled", Yellow);
  else if (lengthText.empty() || cutText.empty()) setLabel(ZFcond, lengthText + cutText, Lime);
  else setLabel(ZFcond, lengthText + ", " + cutText, Lime);
}

// Reports a zero fill or tail cut only when its recorded length equals the current S.points. A
// record left from another length therefore shows nothing, and a zero fill is reported before a
// tail cut.
std::string FTConditionsDialog::recordedLength() const {
  const ConditioningRecord& r = conditioning.Record;
  const std::int32_t n = S.points;
  if (r.zeroFill.applied && r.zeroFill.points == n) return "Zero Filled up to " + I(n);
  if (r.tailCut.applied && r.tailCut.points == n) return "FID below " + I(n) + " is discarded";
  return {};
}

// Presets the window kind, width and length from a spectrum being made again. The kind is clamped
// to the five radio items, and a user window shows width "0". The DC label follows the current
// record, not the one offered.
void FTConditionsDialog::offerRecorded(const Recorded& rec) {
  const ConditioningRecord& r = rec.applied;
  WndGrp.itemIndex = r.windowApplied ? std::clamp(r.windowKind, 0, 4) : 0;
  showWindowFields(*this);
  LineBroad.text = r.windowApplied && WndGrp.itemIndex != 2 ? FloatToStr(r.windowWidth) : "0";
  if (rec.length > 0) ZFPoint.text = I(rec.length);
  if (conditioning.Record.dcOffset.applied) setLabel(DCcon, "DC offset corrected", Lime);
}

void FTConditionsDialog::redrawFID() {
  plot.cls();
  plot.Plot_FID();
}

// ---------------------------------------------------------------------------------------------
// Showing and closing

void FTConditionsDialog::FormShow() {
  // Result starts at None, so closing the dialog without a button leaves None.
  const bool fid = S.status == status_type::FID;
  Result = FTResult::None;
  // 1.-2. pages
  Page4.visible = false;
  if (fid) {
    Pages.itemIndex = Page1Index;
    Page1.visible = Page2.visible = true;
    Page3.visible = false;
  } else {
    Pages.itemIndex = Page3Index;
    Page1.visible = Page2.visible = false;
    Page3.visible = true;
  }
  // After the t2 transform, page 4 is filled. An FID still opens on page 1, but a spectrum sees
  // page 4 alone.
  if (S.T2_FTed) {
    Reset_Page4();
    if (fid) {
      Page1.visible = Page2.visible = true;
      Page3.visible = false;
      Pages.itemIndex = Page1Index;
    } else {
      Page1.visible = Page2.visible = Page3.visible = false;
      Pages.itemIndex = Page4Index;
    }
  }
  // Remembered so that PagesChange can tell which page is being left.
  shownPage_ = Pages.itemIndex;
  // 3. buttons and the 2D group
  OKBtn.visible = fid;
  // Replaying the spectrometer's processing needs a raw FID, so the button is hidden once t2 has
  // been transformed.
  VendorBtn.visible = fid && !S.T2_FTed;
  TwoDGroup.visible = S.todat > 1 && S.status == status_type::SPEC && !S.T2_FTed;
  SwapBox.checked = S.Swap_t1;
  SwapRIBox.checked = S.Swap_RI;
  if (!S.T1_FTed && !S.T2_FTed) Two_Dim_Checked.checked = false;
  // 4. DC offset
  setLabel(DCcon, "No DC-offset correction", DCcon.color);
  AutoDCEdit.text = fixed2(S.AutoDCRatio, 6);
  AutoDCck.checked = S.AutoDC;
  if (S.AutoDC) {
    AutoDCckClick();
    // Points = round(o_points × ratio / 100); for example 4096 points at 10 % gives round(409.6) =
    // 410.
    conditioning.Record.dcOffset.points = static_cast<std::int32_t>(Round(S.o_points * S.AutoDCRatio / 100));
    Offset.text = I(conditioning.Record.dcOffset.points);
  } else {
    DCcon.color = Yellow;
  }
  // 5.
  CutGroup.visible = fid;
  FT2DBtn.visible = S.todat > 1 && S.Two_Dim && S.status == status_type::SPEC;
  // 6.
  ZFPoint.text = I(S.points);
  // the length as it stands: a zero fill or cut of an earlier showing still applies
  showLength(recordedLength());
  setLabel(LBcon, "No Windowing", Yellow);
  showWindowFields(*this);
  LineBroad.text = "0";
  // The offered values overwrite the defaults just set.
  if (Again) offerRecorded(*Again);
  Skew_Value_Edit.enabled = SkewCheckBox.checked;
  // 7.
  const bool filtered = reader.GroupDelay > 0;
  Label15.caption = S.mask == ".dmp" || S.mask == FidReader::BrukerFolder || filtered ? I(S.LF_Point) : std::string();
  FilterCorrBox.enabled = filtered && !S.T2_FTed;
  // 8.
  if (S.Two_Dim && S.AutoDC) {
    conditioning.Record.dcOffset.points = static_cast<std::int32_t>(Round(S.o_points * S.AutoDCRatio / 100));
    Offset.text = I(conditioning.Record.dcOffset.points);
    offs();
  }
  // 9.
  if (fid) {
    // The preview starts at the head, with a scale taken from the plot's signal range.
    C_point = 0;
    getsclY();
    Plot_head();
  }
  // 10. beside the main window (half over it, the FID being checked would be hidden), or where
  // the user last put it
  if (MainWindow) MainWindow->SetOrigin(*this);
  Changed();
}

void FTConditionsDialog::FormClose() {
  // Blanks the preview so the next showing starts clean.
  if (S.status == status_type::FID) clsP();
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Window

void FTConditionsDialog::lbwind() {
  FidConditioning& cv = conditioning;
  // The undo step is recorded before the automatic DC correction, so one undo removes both.
  if (Undo) Undo->Record("window");
  // The DC correction runs only while the FID's tail is still as read, and before the window
  // weights it.
  if (S.AutoDC && RawTail(cv)) cv.Dc_offset();
  double v = 0;
  // An edit that does not parse is applied as 0, and its text is reset.
  if (StrToFloatStrict(LineBroad.text, v) && std::isfinite(v)) {
    cv.lb = v;
  } else {
    cv.lb = 0;
    LineBroad.text = "0.0";
  }
  if (WndGrp.itemIndex == 2) {
    Your_Window();
  } else if (WndGrp.itemIndex >= 3) {
    // A sine bell is applied once with its offset (in units of pi); it does not add up.
    const bool squared = WndGrp.itemIndex == 4;
    // A sine bell's offset replaces the recorded width instead of adding to it.
    cv.SineBell_Window(squared);
    if (cv.Record.windowApplied) {
      redrawFID();
      setLabel(LBcon, std::string(squared ? "Squared sine bell" : "Sine bell") + " applied, offset " +
                          FloatToStr(cv.lb) + " pi", Lime);
      cv.Record.windowWidth = cv.lb;
    }
  } else if (cv.lb > 0) {
    // Exponential and Gaussian windows run only for a positive width. Each application adds to
    // Record.windowWidth: 1.5 Hz applied twice records 3 Hz.
    if (WndGrp.itemIndex == 1) cv.Gauss_Window();
    else cv.Exp_Window();
    redrawFID();
    setLabel(LBcon, "Window applied " + FloatToStr(cv.lb) + " Hz", Lime);
    cv.Record.windowWidth += cv.lb;
  }
  // The edit and lb then show the running total, so pressing Apply again without editing applies
  // that total once more.
  cv.lb = cv.Record.windowWidth;
  LineBroad.text = FloatToStr(cv.Record.windowWidth);
  Changed();
}

void FTConditionsDialog::WndGrpClick() {
  // Resets only the recorded width; a window already applied to the FID stays.
  conditioning.Record.windowWidth = 0;
  LineBroad.text = "0";
  showWindowFields(*this);
  Changed();
  // Choosing "User defined" opens the file dialog at once.
  if (WndGrp.itemIndex == 2) lbwind();
}

void FTConditionsDialog::Your_Window() {
  FidConditioning& cv = conditioning;
  // Each stage keeps its own remembered file: Filename-2 after the t2 transform, Filename-1 before
  // it.
  const std::string key = S.T2_FTed ? "Filename-2" : "Filename-1";
  cv.Record.windowFile.clear();
  std::string dir = ini.ReadString("Window", "Directory", S.FID_Dir);
  cv.Record.windowFile = ini.ReadString("Window", key, "");
  FileDialogOptions o;
  o.filter = "Window fn|*.wnd|Other|*.*";
  o.initialDir = dir;
  o.fileName = cv.Record.windowFile;
  o.okCaption = "Apply !";
  o.cancelCaption = "Cancel !";
  o.overwritePrompt = false;
  // If the file dialog is cancelled, Record.windowFile keeps the path read from the settings, and
  // no window runs.
  if (auto r = D.OpenFile(o)) {
    cv.Record.windowFile = r->fileName;
    dir = ExtractFileDir(cv.Record.windowFile);
    if (!cv.Record.windowFile.empty()) {
      cv.User_Window();
      setLabel(LBcon, "User Window applied", Lime);
      ini.WriteString("Window", "Directory", dir);
      ini.WriteString("Window", key, cv.Record.windowFile);
      std::string error;
      // A failure to write the settings file is only reported; the window has already been
      // applied.
      if (!ini.UpdateFile(&error)) D.ShowMessage(error);
    }
  }
  redrawFID();
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Zero fill or truncate

void FTConditionsDialog::ZF() {
  FidConditioning& cv = conditioning;
  if (S.AutoDC && RawTail(cv)) cv.Dc_offset();
  long long n = 0;
  // Text that does not parse falls back to the current length, and the edit is rewritten to match.
  if (!StrToIntStrict(ZFPoint.text, n)) {
    n = S.points;
    cv.Record.zeroFill.points = S.points;
    ZFPoint.text = I(S.points);
  }
  // Lengths are held between 4 and MaxPoints. Typing "2" gives 4.
  if (n <= 4) n = 4;
  if (n > MaxPoints) {  // the buffers hold no more
    n = MaxPoints;
    ZFPoint.text = I(n);
  }
  // An unchanged length does nothing and records no undo step.
  if (n == S.points) {
    Changed();
    return;
  }
  if (Undo) Undo->Record(n > S.points ? "zero fill" : "tail cut");
  // A longer length zero-fills and a shorter one cuts the tail. For example, 3000 typed against
  // 4096 points cuts the FID to 3000.
  if (n > S.points) {
    cv.Record.zeroFill.points = static_cast<std::int32_t>(n);
    cv.Zero_Fill();
    showLength("Zero Filled up to " + ZFPoint.text);
  } else {
    cv.Record.tailCut.points = static_cast<std::int32_t>(n);
    cv.Cut_End();
    showLength("FID below " + ZFPoint.text + " is discarded");
  }
  redrawFID();
  Changed();
}

// ---------------------------------------------------------------------------------------------
// DC offset

bool FTConditionsDialog::offs() {
  // Text that does not parse, or a count of 0 or less, keeps the old count. A count above o_points
  // is cut to o_points. The result is whether the text parsed, not whether it was kept.
  FidConditioning& cv = conditioning;
  const std::int32_t old = cv.Record.dcOffset.points;
  long long v = 0;
  bool ok = StrToIntStrict(Offset.text, v);
  if (!ok) v = old;
  else if (v <= 0) v = old;
  else if (v > S.o_points) v = S.o_points;
  cv.Record.dcOffset.points = static_cast<std::int32_t>(v);
  Offset.text = I(cv.Record.dcOffset.points);
  Changed();
  return ok;
}

void FTConditionsDialog::OffsetEnter() {
  offs();
  if (S.o_points > 0) {
    // Derives the ratio back from the count: 410 of 4096 points gives 10.009…%, shown as "10.01".
    S.AutoDCRatio = conditioning.Record.dcOffset.points * 100.0 / S.o_points;
    AutoDCEdit.text = fixed2(S.AutoDCRatio, 6);
  }
  Changed();
}

bool FTConditionsDialog::AutoDCEditEnter() {
  double v = 0;
  if (!StrToFloatStrict(AutoDCEdit.text, v) || !std::isfinite(v)) {
    D.ShowMessage(notFloat(AutoDCEdit.text));
    return false;
  }
  S.AutoDCRatio = v;
  // Clamped to ±1e9 before the cast so a huge ratio cannot overflow the 32-bit count.
  conditioning.Record.dcOffset.points = static_cast<std::int32_t>(
      std::clamp<double>(Round(S.o_points * S.AutoDCRatio / 100), -1e9, 1e9));
  Offset.text = I(conditioning.Record.dcOffset.points);
  Changed();
  return true;
}

void FTConditionsDialog::DCoffClick() {
  // The ratio edit is read first and rewrites Offset from it. The count applied therefore comes
  // from the percentage.
  if (!AutoDCEditEnter()) return;
  if (Undo) Undo->Record("DC offset");
  offs();
  // A zero count runs no correction, though the label below still reports it as done.
  if (conditioning.Record.dcOffset.points > 0) conditioning.Dc_offset();
  setLabel(DCcon, "DC offset corrected", Lime);
  plot.ClearScreen();
  D.Repaint();
  plot.Plot_FID();
  Changed();
}

// The count is derived from the ratio only when automatic DC is on. When the ratio text is bad,
// the old ratio stays and a message is shown.
void FTConditionsDialog::AutoDCckClick() {
  S.AutoDC = AutoDCck.checked;
  double v = 0;
  if (StrToFloatStrict(AutoDCEdit.text, v) && std::isfinite(v)) S.AutoDCRatio = v;
  else D.ShowMessage(notFloat(AutoDCEdit.text));
  if (S.AutoDC)
    conditioning.Record.dcOffset.points = static_cast<std::int32_t>(
        std::clamp<double>(Round(S.o_points * S.AutoDCRatio / 100), -1e9, 1e9));
  Offset.text = I(conditioning.Record.dcOffset.points);
  if (S.AutoDC) setLabel(DCcon, "Auto DC correction", Lime);
  else setLabel(DCcon, "Manual DC correction", Yellow);
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Head cut and its preview

void FTConditionsDialog::getsclY() {
  // Fits the signal span into ±80 px around the centre line: sclY = 80 / (max − min). With max 2
  // and min −2 that is 20. A flat signal gets 1, which avoids a division by zero.
  const double mx = plot.maxsig, mn = plot.minsig;
  sclY = std::fabs(mx - mn) < 1e-10 ? 1 : 160 / ((mx - mn) * 2);
}

void FTConditionsDialog::clsP() {
  FID_Canvas.setBrush(White);
  FID_Canvas.fillRect(0, 0, FID_Canvas.width(), FID_Canvas.height());
}

void FTConditionsDialog::Plot_head() {
  clsP();
  // Ten points are spread across the image: a width of 210 gives d = round(20.6) = 21 and x = 2,
  // 23, …, 191.
  const int d = static_cast<int>(Round((FID_Image.width - 4) / 10.0));
  auto clampY = [](double y) { return static_cast<int>(std::clamp(y, -1e6, 1e6)); };
  for (int i = 1; i <= 10; ++i) {
    const std::int64_t j = static_cast<std::int64_t>(C_point) + i;
    // positions past the signal read as zero
    const double r = j >= 1 && j <= S.points ? S.sigr[static_cast<std::size_t>(j)] : 0.0;
    const double m = j >= 1 && j <= S.points ? S.sigi[static_cast<std::size_t>(j)] : 0.0;
    xpp[i] = (i - 1) * d + 2;
    // The y values are clamped before the int cast so a huge sample cannot overflow.
    ypr[i] = clampY(Round(sclY * r + 80));
    ypi[i] = clampY(Round(sclY * m + 80));
    ypa[i] = clampY(Round(std::sqrt(m * m + r * r) * sclY + 80));
  }
  PlotRI();
  PlotABS();
  Changed();
}

void FTConditionsDialog::PlotRI() {
  // Each marker is a five-pixel cross. The imaginary part is drawn first, so the real part shows
  // on top where they meet.
  auto cross = [&](int x, int y, Color c) {
    FID_Canvas.setPixel(x, y, c);
    FID_Canvas.setPixel(x - 1, y - 1, c);
    FID_Canvas.setPixel(x + 1, y - 1, c);
    FID_Canvas.setPixel(x - 1, y + 1, c);
    FID_Canvas.setPixel(x + 1, y + 1, c);
  };
  for (int i = 1; i <= 10; ++i) cross(xpp[i], ypi[i], Fuchsia);
  for (int i = 1; i <= 10; ++i) cross(xpp[i], ypr[i], Black);
}

void FTConditionsDialog::PlotABS() {
  // The largest magnitude is drawn in Red and the rest in Blue. Because the test is strict, a tie
  // marks the first of the tied points.
  int best = 1;
  double bestMag = -1;
  for (int i = 1; i <= 10; ++i) {
    const std::int64_t j = static_cast<std::int64_t>(C_point) + i;
    const double r = j >= 1 && j <= S.points ? S.sigr[static_cast<std::size_t>(j)] : 0.0;
    const double m = j >= 1 && j <= S.points ? S.sigi[static_cast<std::size_t>(j)] : 0.0;
    const double mag = std::sqrt(r * r + m * m);
    if (mag > bestMag) {
      bestMag = mag;
      best = i;
    }
  }
  for (int i = 1; i <= 10; ++i) {
    const Color c = i == best ? Red : Blue;
    FID_Canvas.setPen(c);
    FID_Canvas.setBrush(c);
    FID_Canvas.ellipse(xpp[i] - 2, ypa[i] - 2, xpp[i] + 2, ypa[i] + 2);
  }
  FID_Canvas.setPen(Black);
}

void FTConditionsDialog::showCut() {
  Cut_No.text = I(C_point);
  Changed();
}

void FTConditionsDialog::CutClick() {
  // Moves only the preview start; nothing is cut until Apply.
  C_point = std::min(C_point + 1, S.points);
  Plot_head();
  showCut();
}

void FTConditionsDialog::RecoverClick() {
  // At 0 the preview is not redrawn.
  --C_point;
  if (C_point < 0) C_point = 0;
  else Plot_head();
  showCut();
}

void FTConditionsDialog::Cut_NoEnter() {
  long long v = 0;
  // A bad, negative or oversized number reads as 0.
  if (!StrToIntStrict(Cut_No.text, v) || v < 0 || v > MaxPoints) v = 0;
  C_point = static_cast<std::int32_t>(v);
  Plot_head();
  showCut();
}

void FTConditionsDialog::CutBtnClick() {
  long long v = 0;
  if (!StrToIntStrict(Cut_No.text, v) || v < 0 || v > MaxPoints) {
    v = 0;
    Cut_No.text = "0";
  }
  C_point = static_cast<std::int32_t>(v);
  // A cut of 0 points changes nothing and records no undo step.
  if (C_point <= 0) {
    Changed();
    return;
  }
  if (Undo) Undo->Record("head cut");
  // Automatic DC runs before the cut, while the tail is still as read.
  if (AutoDCck.checked && RawTail(conditioning)) conditioning.Dc_offset();
  clsP();
  conditioning.Cut_Point(C_point);
  // The cut moves the FID forward and leaves zeros at its end: the length's status says so,
  // beside a zero fill or tail cut already made.
  showLength(recordedLength());
  // The preview goes back to the new head, since the cut points are gone.
  C_point = 0;
  Plot_head();
  Cut_No.text = "0";
  redrawFID();
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Check boxes

void FTConditionsDialog::SwapBoxClick() { S.Swap_RI = SwapRIBox.checked; }

void FTConditionsDialog::ThisIsSpecClick() {
  // "This is a spectrum!" makes OK only mark the data as a spectrum, so the button reads "Set".
  OKBtn.caption = ThisIsSpec.checked ? "Set" : "FT";
  Changed();
}

void FTConditionsDialog::SkewCheckBoxClick() {
  Skew_Value_Edit.enabled = SkewCheckBox.checked;
  Changed();
}

// ---------------------------------------------------------------------------------------------
// 2D settings

void FTConditionsDialog::Change_F1_Par() {
  // The typed frequency and interval are checked against the interval last shown, and ShowF1
  // writes back the texts that were accepted.
  const F1Texts shown = ApplyF1Texts(S, {Obsrf1Edit.text, dw1Edit.text, shownDw1_});
  ShowF1(shown);
}

void FTConditionsDialog::ShowF1(const F1Texts& t) {
  Obsrf1Edit.text = t.frequency;
  // Remembers the interval as shown for the next comparison.
  dw1Edit.text = shownDw1_ = t.interval;
  fr1Label.caption = "Frequency range = " + general(S.Dim1.fr0, 8) + " Hz";
  Changed();
}

void FTConditionsDialog::Reset_Page4() {
  Page4.visible = true;
  // The interval in µs is 1e6 / fr0; for example fr0 = 10000 Hz gives 100 µs.
  F2label.caption = "Larmor Frequency = " + general(S.Dim2.obsrf0, 12) + " MHz\r\n" +
                    "Sampling Interval = " + general(1e6 / S.Dim2.fr0, 5) + " us\r\n" +
                    "Frequency range = " + general(S.Dim2.fr0, 8) + " Hz";
  ShowF1(F1TextsOf(S));
  const ContourTexts c = ContourTextsOf(S);
  ContourNoP.text = c.positive;
  ContourNoN.text = c.negative;
  UpperLevelEdit.text = c.upper;
  LowerLevelEdit.text = c.lower;
  Changed();
}

bool FTConditionsDialog::Set_Contour() {
  ContourTexts t{UpperLevelEdit.text, LowerLevelEdit.text, ContourNoP.text, ContourNoN.text};
  std::string error;
  // On failure only the message is shown and every edit stays as typed. On success, the texts as
  // taken are written back and stored.
  const std::optional<ContourSettings> c = TakeContourTexts(S, t, error);
  if (!c) return D.ShowMessage(error), false;
  UpperLevelEdit.text = t.upper;
  LowerLevelEdit.text = t.lower;
  ContourNoN.text = t.negative;
  UpperLevel = c->upper;
  LowerLevel = c->lower;
  ContourPositive = c->positive;
  ContourNegative = c->negative;
  Changed();
  return true;
}

void FTConditionsDialog::dw1EditEnter() { Change_F1_Par(); }
void FTConditionsDialog::UpperLevelEditEnter() { Set_Contour(); }
void FTConditionsDialog::ContourNoPEnter() { Set_Contour(); }

void FTConditionsDialog::PagesChanging() {
  // Leaving page 4 applies whatever F1 values were typed there.
  if (shownPage_ == Page4Index) Change_F1_Par();
}

void FTConditionsDialog::PagesChange() {
  // Ignores a change that stays on the same page.
  if (Pages.itemIndex == shownPage_) return;
  PagesChanging();
  shownPage_ = Pages.itemIndex;
  if (Pages.itemIndex == Page4Index) Reset_Page4();
}

Transform2D FTConditionsDialog::Command2D() {
  // Each call builds a new Transform2D, and the baseline region comes from the shift dialog when
  // there is one.
  std::optional<dsp::BaselineRegion> region;
  if (Shift) region = Shift->CurrentBaselineRegion();
  Transform2D t(S, D, reader, conditioning, data2D, phaseDialog.Absolute_Mode, region);
  // The caption shows every step, but a full redraw and event processing happen only every 64
  // steps: first at step 64, then at 128, and so on.
  t.Progress = [this, shown = std::int32_t{0}](std::int32_t i) mutable {
    FT2DBtn.caption = I(i);
    if (i - shown < 64) return;
    shown = i;
    Changed();
    D.ProcessEvents();
  };
  return t;
}

void FTConditionsDialog::Two_Dim_CheckedClick() {
  S.Two_Dim = Two_Dim_Checked.checked;
  FT2DBtn.visible = Two_Dim_Checked.checked && S.status == status_type::SPEC;
  if (!Two_Dim_Checked.checked) {
    // Unchecking leaves 2D mode: FT1 is disabled and the dialog closes with Result Close.
    if (MainWindow) MainWindow->FT1.enabled = false;
    Result = FTResult::Close;
    Close(ModalResult::Cancel);
    return;
  }
  // The acquisition mode and the F1 parameters the data set states are the defaults.
  if (const auto mode = Command2D().Begin()) TwoD_FileType.itemIndex = static_cast<int>(*mode);
  SetSizes2D();
  Changed();
}

void FTConditionsDialog::SetSizes2D() {
  // The clamp keeps the index within the six acquisition modes offered.
  Command2D().SetSizes(static_cast<dsp::AcquisitionMode>(std::clamp(TwoD_FileType.itemIndex, 0, 5)));
}

void FTConditionsDialog::FT2DBtnClick() {
  Data2D& P = data2D;
  // Progress processes events while a pass runs, so a second click could arrive. This flag ignores
  // it.
  if (passRunning_) return;
  // Busy sets the running state and undoes it on every return below, including the early ones.
  struct Busy {
    FTConditionsDialog& d;
    explicit Busy(FTConditionsDialog& dlg) : d(dlg) {
      d.passRunning_ = true;
      d.D.SetBusyCursor(true);
      d.CancelBtn.enabled = false;
    }
    ~Busy() {
      d.passRunning_ = false;
      d.CancelBtn.enabled = true;
      d.FT2DBtn.caption = "2D FT";
      d.D.SetBusyCursor(false);
      d.Changed();
    }
  } busy(*this);
  Pass2DSettings ps;
  ps.mode = static_cast<dsp::AcquisitionMode>(std::clamp(TwoD_FileType.itemIndex, 0, 5));
  ps.noBaselineF2 = NoBaselineF2.checked;
  ps.noBaselineF1 = NoBaselineF1.checked;
  ps.windowKind = std::clamp(WndGrp.itemIndex, 0, 4);
  ps.secondSign = P.F1.secondSign;
  Transform2D command = Command2D();
  if (!S.T2_FTed) {
    double v = 0;
    // A scaling factor that does not parse is taken as 1.0, whereas a bad phase or skew angle
    // stops the pass with a message.
    P.Imag_Scaling_Factor = StrToFloatStrict(Imag_Scaling.text, v) && std::isfinite(v) ? v : 1.0;
    if (!StrToFloatStrict(TwoDimImagPhaseEdit.text, ps.p00) || !std::isfinite(ps.p00)) {
      D.ShowMessage(notFloat(TwoDimImagPhaseEdit.text));
      return;
    }
    if (SkewCheckBox.checked && (!StrToFloatStrict(Skew_Value_Edit.text, ps.skewStep) || !std::isfinite(ps.skewStep))) {
      D.ShowMessage(notFloat(Skew_Value_Edit.text));
      return;
    }
    const bool swapT1 = S.Swap_t1;
    // Swap_t1 is set before the row pass and put back if the pass fails.
    S.Swap_t1 = SwapBox.checked;
    if (!command.Rows(ps)) {
      S.Swap_t1 = swapT1;
      return;
    }
    plot.Clr_Axis();
    if (MainWindow) MainWindow->ResetFTBool();
  } else {
    S.Swap_t1 = SwapBox.checked;
    plot.cls();
    plot.Del_Base();
    plot.Clr_Axis();
    // The column pass uses the mode stored by the row pass, not the radio group, and first applies
    // the F1 values typed on page 4.
    ps.mode = P.Mode;
    Change_F1_Par();
    if (!command.Columns(ps)) return;
    Set_Contour();
    if (ShowTwoDWindow) ShowTwoDWindow();
  }
  Result = FTResult::FT2D;
  Close(ModalResult::Custom);
}

// ---------------------------------------------------------------------------------------------
// Leaving

void FTConditionsDialog::OKBtnClick() {
  FidConditioning& cv = conditioning;
  // With "This is a spectrum!" checked, the data is only marked as a spectrum and no conditioning
  // runs.
  if (ThisIsSpec.checked) {
    S.status = status_type::SPEC;
  } else {
    cv.Record.windowKind = std::clamp(WndGrp.itemIndex, 0, 4);
    if (S.AutoDC && RawTail(cv)) cv.Dc_offset();
    // Steps not yet run are filled in here: the DC correction while the tail is raw, the window
    // shown, and the length typed.
    if (!cv.Record.windowApplied) {
      // The user window of the spectrum made again is at hand: no file to choose.
      if (Again && WndGrp.itemIndex == 2 && Again->applied.windowApplied && Again->applied.windowKind == 2 &&
          (cv.WeightsGiven() || !cv.Record.windowFile.empty())) {
        if (Undo) Undo->Record("window");
        cv.User_Window();
      } else {
        lbwind();
      }
    }
    // ZF with the length already in place does nothing.
    if (!cv.Record.zeroFill.applied) ZF();
    // The filter's delay less the points cut from the head goes with the transform, so that a
    // zero-order phase alone phases the spectrum.
    // (The delay belongs to t2: a t1 interferogram has none.)
    if (reader.GroupDelay > 0 && !(S.Two_Dim && S.T2_FTed))
      S.pdiz = FilterCorrBox.checked ? dsp::DelayPhase(reader.GroupDelay - cv.Record.headCut.points) : 0;
  }
  if (S.Two_Dim && S.T2_FTed) ShowF1(Command2D().BeforeF1Transform({Obsrf1Edit.text, dw1Edit.text, shownDw1_}));
  // Resets "This is a spectrum!" so the next showing starts with FT.
  ThisIsSpec.checked = false;
  ThisIsSpecClick();
  Result = FTResult::FT;
  Close(ModalResult::OK);
}

void FTConditionsDialog::VendorBtnClick() {
  FidConditioning& cv = conditioning;
  if (S.status != status_type::FID) return;
  const ConditioningRecord& r = cv.Record;
  // Refuses an FID that any step has already changed, since the replay expects the FID as read.
  if (r.dcOffset.applied || r.tailCut.applied || r.zeroFill.applied || r.headCut.applied || r.windowApplied) {
    D.ShowMessage("The FID has been conditioned already. Undo the steps (or open the data set again) to replay "
                  "the spectrometer's processing on the FID as read.");
    return;
  }
  std::string why;
  const std::optional<StoredProcessing> stored = ReadStoredProcessing(S.DataFile, S.mask, reader.Set, why);
  if (!stored) {
    D.ShowMessage(why);
    return;
  }
  const VendorReplay v = ReplayOf(*stored, S.o_points, S.fr);
  if (Undo) Undo->Record("spectrometer's processing");
  // Its own DC estimate would change the FID the spectrometer transformed.
  S.AutoDC = AutoDCck.checked = false;
  // Runs the stored steps in the order the replay lists them. A DC offset step is skipped, since
  // automatic DC has just been turned off.
  for (const dsp::Step& step : v.conditioning.asRun) {
    switch (step.kind) {
      case dsp::Step::Kind::CutEnd:
        cv.Record.tailCut.points = step.n;
        cv.Cut_End();
        setLabel(ZFcond, "FID below " + I(step.n) + " is discarded", Lime);
        break;
      case dsp::Step::Kind::ZeroFill:
        cv.Record.zeroFill.points = step.n;
        cv.Zero_Fill();
        setLabel(ZFcond, "Zero Filled up to " + I(step.n), Lime);
        break;
      case dsp::Step::Kind::CutHead: cv.Cut_Point(step.n); break;
      case dsp::Step::Kind::Window:
        cv.UseWeights(v.weights);
        cv.User_Window();
        cv.Record.windowKind = 2;
        setLabel(LBcon, "The spectrometer's window applied", Lime);
        break;
      case dsp::Step::Kind::DcOffset: break;
    }
  }
  ZFPoint.text = I(S.points);
  // "FT" applies the kind shown unless a window ran: none must run on a replay without one.
  WndGrp.itemIndex = cv.Record.windowApplied ? 2 : 0;
  LineBroad.text = "0";
  S.p0 = v.p0;
  S.p1 = v.p1;
  // The pivot is a fraction of the spectrum, so Pick_Phase_Center is cleared so that it is used as
  // given.
  S.rpp = v.PivotFraction();
  S.Pick_Phase_Center = false;
  phaseDialog.Absolute_Mode = v.magnitude;
  // The whole delay goes as phase (nothing is cut); the check box says so.
  FilterCorrBox.checked = reader.GroupDelay > 0;
  setLabel(DCcon, "Phase " + FloatToStrF(v.p0, FloatFormat::Fixed, 8, 2) + ", " +
                      FloatToStrF(v.p1, FloatFormat::Fixed, 8, 2) + (v.magnitude ? " (magnitude)" : ""),
           Lime);
  redrawFID();
  Changed();
  // Anything the replay could not carry out is listed in a message, after the steps that were
  // carried out.
  if (!v.notReplayed.empty()) {
    std::string text = "Not replayed from " + stored->file + ":";
    for (const std::string& left : v.notReplayed) text += "\n" + left;
    D.ShowMessage(text);
  }
}

void FTConditionsDialog::CancelBtnClick() {
  Result = FTResult::Close;
  Close(ModalResult::Cancel);
}

void FTConditionsDialog::FormClick(bool) {}

// Only on page 2, and not while the DC edits have the focus: Left cuts one more head point in the
// preview and Right restores one. True means the key was used.
bool FTConditionsDialog::WMKEYDOWN(int Key) {
  if (Pages.itemIndex != Page2Index) return false;
  if (ActiveControl == "AutoDCEdit" || ActiveControl == "Offset") return false;
  if (Key == VK::Left) {
    CutClick();
    return true;
  }
  if (Key == VK::Right) {
    RecoverClick();
    return true;
  }
  return false;
}

}  // namespace sorvel
