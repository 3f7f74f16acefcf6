// The FT conditions dialog: DC offset, head cut with a ten-point preview, window, zero fill or
// tail cut, real/imaginary swap, "this is a spectrum", and the 2D settings, before a transform.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "dialogs/DialogBase.h"
#include "display/Canvas.h"
#include "basics/Color.h"
#include "dialogs/Transform2D.h"
#include "session/ProcessingConditions.h"

namespace sorvel {

class Data2D;
class FidConditioning;
class FidReader;
class IniFile;
class MainWindowLogic;
class PhaseDialog;
class Plot1D;
class ProcessingUndo;
class ShiftDialog;
struct Session;

class FTConditionsDialog : public DialogBase {
 public:
  FTConditionsDialog(Session& session, Desktop& desktop, FidConditioning& conditioning, Plot1D& plot,
                     FidReader& reader, IniFile& settings, Data2D& data2D, PhaseDialog& phaseDialog);
  std::string Kind() const override { return "FT_Conditions"; }

  // How the last modal run ended: "FT" (ModalResult::OK), "Close" (Cancel), "2D FT" (Custom).
  enum class FTResult { None, FT, Close, FT2D };
  FTResult Result = FTResult::None;

  static constexpr int Page1Index = 0, Page2Index = 1, Page3Index = 2, Page4Index = 3;
  static constexpr Color Yellow = 0x00FFFF, Lime = 0x00FF00;

  // --- controls ---
  Control Pages, Page1, Page2, Page3, Page4;
  // Page1 "Window/Zero Fill"
  Control WindowGroup, WndGrp, Label1, LineBroad, HzLabel, window;
  Control ZFGroup, Label2, ZFPoint, Apply;
  Control CondGroup, ZFcond, LBcon, DCcon, SwapRIBox, ThisIsSpec;
  // On for data with a digital filter of known delay: what the head cut leaves of the delay is
  // removed as a first-order phase with the transform.
  Control FilterCorrBox;
  // Fills the conditions with the processing the spectrometer stored beside the data.
  Control VendorBtn;
  // Page2 "DC Offset/Cut"
  Control DCGroup, AutoDCck, AutoDCEdit, Label3, Label4, Offset, Label5, DCoff;
  Control CutGroup, FID_Image, Cut, Recover, Label6, Cut_No, Label15, CutBtn;
  // Page3 "2D"
  Control TwoDGroup, Two_Dim_Checked, TwoD_FileType, NoBaselineF2, NoBaselineF1, SwapBox, Label7,
      Imag_Scaling, Label8, TwoDimImagPhaseEdit;
  Control SkewGroup, SkewCheckBox, Label9, Skew_Value_Edit;
  // Page4 "t1/f1"
  Control F1Group, Label10, Obsrf1Edit, Label11, Label12, dw1Edit, Label13, fr1Label;
  Control F2Group, F2label;
  Control ContourGroup, Label14, UpperLevelEdit, Label16, LowerLevelEdit, Label17, Label18, ContourNoP, Label19,
      ContourNoN;
  // outside the pages
  Control OKBtn, CancelBtn, FT2DBtn;

  // --- module state ---
  // While the FT command makes a spectrum again: the steps that made it and its length, which
  // the dialog offers as the window and size to apply.
  struct Recorded {
    ConditioningRecord applied;
    std::int32_t length = 0;
  };
  std::optional<Recorded> Again;
  std::int32_t C_point = 0;
  double sclY = 1;
  std::array<int, 11> xpp{}, ypr{}, ypi{}, ypa{};  // 1..10
  // The head-points preview picture (210 x 185), shown by the view in FID_Image.
  MemCanvas FID_Canvas{210, 185, 0xFFFFFF};
  // Name of the control that has the keyboard focus (the view keeps it current).
  std::string ActiveControl;
  // Contour settings edited on the t1/f1 page.
  double UpperLevel = 0.8, LowerLevel = 0.2;
  int ContourPositive = 4, ContourNegative = 0;
  double Imag_Scaling_Factor = 1;

  // --- operations ---
  void lbwind();
  void Your_Window();
  void ZF();
  bool offs();
  void getsclY();
  void Plot_head();
  void PlotRI();
  void PlotABS();
  void clsP();
  void Change_F1_Par();
  // The t1/f1 page's frequency and interval as `t`, with the F1 width beside them.
  void ShowF1(const F1Texts& t);
  void Reset_Page4();
  bool Set_Contour();

  // --- events ---
  void FormShow() override;
  // Called by the FT command when the modal run has ended.
  void FormClose();
  void WndGrpClick();
  void DCoffClick();
  void OffsetEnter();
  bool AutoDCEditEnter();
  void AutoDCckClick();
  void CutClick();
  void RecoverClick();
  void Cut_NoEnter();
  void CutBtnClick();
  void SwapBoxClick();
  void ThisIsSpecClick();
  void SkewCheckBoxClick();
  void dw1EditEnter();
  void UpperLevelEditEnter();
  void ContourNoPEnter();
  void PagesChange();
  void PagesChanging();
  void Two_Dim_CheckedClick();
  // t1/t2 sizes and the F1/F2 records for the acquisition mode chosen in TwoD_FileType.
  void SetSizes2D();
  void OKBtnClick();
  // "As the spectrometer processed it": its size, window, phase and filter removal applied to the
  // FID as read, shown, and left to change before "FT".
  void VendorBtnClick();
  void FT2DBtnClick();
  void CancelBtnClick();
  void FormClick(bool onEdit);
  // Arrow keys: on the cut page Left presses "<-" and Right "->" unless a DC edit has the
  // focus; returns true when the key was used.
  bool WMKEYDOWN(int Key);

  // Peers made after the dialog, wired once they exist: undo records the steps, the main window
  // places the dialog and holds the FT command, the shift dialog gives the baseline region of the
  // 2D passes. ShowTwoDWindow opens the 2D window once both passes are done.
  ProcessingUndo* Undo = nullptr;
  MainWindowLogic* MainWindow = nullptr;
  ShiftDialog* Shift = nullptr;
  std::function<void()> ShowTwoDWindow;

 private:
  Session& S;
  FidConditioning& conditioning;
  Plot1D& plot;
  FidReader& reader;
  IniFile& ini;
  Data2D& data2D;
  PhaseDialog& phaseDialog;
  int shownPage_ = Page1Index;
  bool passRunning_ = false;  // a 2D pass is under way (the button is not re-entered)
  std::string shownDw1_;      // the F1 interval as last shown
  void redrawFID();
  // The 2D command on this program's session, reader and conditioning, its progress shown on "2D FT".
  Transform2D Command2D();
  void setLabel(Control& c, const std::string& text, Color color);
  void showCut();
  // The length's status line: the zero fill or tail cut `lengthText` ("" for none) with the head
  // points cut so far.
  void showLength(const std::string& lengthText);
  // The zero fill or tail cut that made the FID on screen as long as it is ("" for none).
  std::string recordedLength() const;
  // The window, kind and size the spectrum being made again had.
  void offerRecorded(const Recorded& r);
};

}  // namespace sorvel
