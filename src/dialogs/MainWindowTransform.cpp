// The FT command, panel layout and menu state.
#include <algorithm>
#include <optional>

#include "dialogs/ShiftDialog.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/ProcessingUndo.h"
#include "session/UndoHistory.h"
#include "dialogs/ExpandDialog.h"
#include "display/Plot1D.h"
#include "session/FidReader.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/SessionTransform.h"
#include "session/Data2D.h"
#include "dsp/ProcessingChain.h"
#include "session/ProcessingConditions.h"
#include "dialogs/Slices2D.h"
#include "dialogs/TwoDWindow.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

namespace sorvel {

namespace {
// Widths of the tool panels' controls when the host has not laid them out.
void defaultWidth(Control& c, int w) {
  // A width the host left at zero or below is filled in; one already set is kept, so calling
  // Set_Panels again does not undo a layout.
  if (c.width <= 0) c.width = w;
}
}  // namespace

// Clears the tool panels, opens the FT dialog modally, then acts on its result: a 2D slice for
// FT2D, a transform of the FID, or processing without a transform for data declared a spectrum.
// Set_Panels runs at the end of every path.
void MainWindowLogic::FT1Click() {
  Hide_Dialogs();
  GoBackPanel.visible = false;
  EqualPanel.visible = false;
  MouseModePanel.visible = false;
  Del_Line();
  XYBarPanels[2].clear();
  Changed();

  FTConditionsDialog& dlg = ftDialog;
  // Another window or size on a spectrum: the state now is what one Undo brings back.
  std::optional<UndoHistory::State> spectrumBefore;
  // A single 1D spectrum whose source is still held is captured before BackToSource puts the FID
  // back. "Close" can then restore it, and "FT" can keep it as the one state that Undo brings
  // back.
  if (CanTransformAgain()) {
    spectrumBefore = undo.Capture();
    BackToSource();
  } else {
    Source.BeforeConditioning(S, conditioning.Record);
  }
  if (spectrumBefore) dlg.Again = FTConditionsDialog::Recorded{spectrumBefore->conditioning, spectrumBefore->points};
  // Undo is paused while the dialog runs only when a spectrum was captured, so the dialog's
  // step-by-step conditioning does not add entries of its own.
  if (spectrumBefore) undo.Pause(true);
  const ModalResult mr = dlg.ShowModal();
  if (spectrumBefore) undo.Pause(false);
  dlg.Again.reset();
  dlg.FormClose();
  Source.AfterConditioning(S);
  FTConditionsDialog::FTResult result = dlg.Result;
  // A dialog closed without a button press leaves Result at None. OK then counts as FT and every
  // other modal result counts as Close.
  if (result == FTConditionsDialog::FTResult::None)  // ended by the window itself
    result = mr == ModalResult::OK ? FTConditionsDialog::FTResult::FT : FTConditionsDialog::FTResult::Close;

  // On a retransformed spectrum, any result other than FT, FT2D included, restores the captured
  // state.
  if (spectrumBefore && result != FTConditionsDialog::FTResult::FT) {
    // "Close": the spectrum as it was
    undo.PutBack(*spectrumBefore);
    Set_Panels();
    return;
  }

  if (result == FTConditionsDialog::FTResult::FT2D) {
    plot.cls();
    S.ON_Screen = 1;
    S.points = S.t1_points;
    Caption = "  Sorvel (Ver.1.71)  :" + ExtractFileName(S.DataFile) + "（Slice at t2=" + I(S.phase_center) + "/" +
              I(S.todat) + ")";
    // datano is 16-bit, so the phase centre is clamped before narrowing. A centre of 70000 becomes
    // 65535, while the edit box shows the unclamped number.
    S.datano = static_cast<std::uint16_t>(std::clamp(S.phase_center, 1, 65535));
    datano_Edit.text = I(S.phase_center);
    if (S.T1_FTed) {
      ShowMaxF1();
    } else {
      // The t1 interferogram at the phase centre, to set up the F1 processing on.
      if (TwoD.showT1Slice) TwoD.showT1Slice(S.phase_center);
      S.o_points = S.Dim1.o_points0;
      S.status = status_type::FID;
      plot.Plot_FID();
      Phase.enabled = false;
      S.Pick_Phase_Center = true;
      S.Array_Process = false;
    }
    ResetReadouts();  // the interferogram's or the trace's point count
    D.Repaint();
  } else if (result == FTConditionsDialog::FTResult::FT && S.status == status_type::FID) {
    if (S.Two_Dim) {
      S.ON_Screen = 1;
      // In 2D the F2 transform uses the first dimension's stored parameters together with the
      // phase and reference values kept for it.
      S.Recover_Par(S.Dim1);
      S.p0 = S.p02;
      S.p1 = S.p12;
      S.rpp = S.rpp2;
      S.rmp = S.rmp1;
      S.ppm0 = S.ppm01;
    } else {
      S.ON_Screen = 0;
    }
    // back to the FID with its conditions, or to the spectrum tried again
    if (spectrumBefore) undo.Keep(std::move(*spectrumBefore), "transform");
    else undo.Record("transform");
    plot.cls();
    // If the chain refuses, status stays FID and the message comes from TransformOnScreen.
    if (!TransformOnScreen(true)) {
      plot.Plot_FID();  // the chain refused: the data stay an FID
    } else {
      S.status = status_type::SPEC;
      SpectrumReady(true);
      Source.Transformed(S);
      shiftDialog.ReplaySolvent();
    }
  } else if (result == FTConditionsDialog::FTResult::FT && S.status == status_type::SPEC) {
    // declared a spectrum: everything but the transform
    if (!TransformOnScreen(false)) {
      // A declared spectrum that the chain cannot process falls back to being shown as an FID.
      S.status = status_type::FID;
      plot.cls();
      plot.Plot_FID();
    } else {
      SpectrumReady(false);
    }
  }
  if (!S.Two_Dim) Phase.enabled = S.status == status_type::SPEC;
  if (result == FTConditionsDialog::FTResult::FT) ResetReadouts();  // the size changed with the transform
  Set_Panels();
}

// Only a processed 1D spectrum with one member, whose source is still held, can go back to its
// FID. Series and 2D data take the other branch.
bool MainWindowLogic::CanTransformAgain() const {
  return S.status == status_type::SPEC && !S.Two_Dim && S.todat < 2 && Source.Holds(S);
}

void MainWindowLogic::BackToSource() {
  const bool autoDC = S.AutoDC;
  // The steps are read from the record before ResetApplied. Replaying them puts head cuts and DC
  // offsets back on the restored FID before the dialog opens.
  const std::vector<dsp::Step> preparation = TransformSource::Preparation(conditioning.Record, autoDC);
  Source.PutBack(S);
  S.ON_Screen = 0;
  conditioning.ResetApplied();
  for (const dsp::Step& step : preparation) {
    // Every step that is not a head cut is replayed as a DC offset over step.n points.
    if (step.kind == dsp::Step::Kind::CutHead) {
      conditioning.Cut_Point(step.n);
    } else {
      conditioning.Record.dcOffset.points = step.n;
      conditioning.Dc_offset();
    }
  }
  Source.AfterConditioning(S);
  plot.cls();
  plot.Plot_FID();
  Phase.enabled = false;
  Changed();
}

// With transform false the chain runs everything but the FT, for data already declared a spectrum.
// It returns false, after showing the chain's message, when the chain refuses.
bool MainWindowLogic::TransformOnScreen(bool transform) {
  // The conditioning is on the FID already (the dialog applied it step by step).
  dsp::Conditions c;
  c.fr = S.fr;
  c.frequency = S.obsrf;
  c.swapRI = S.Swap_RI;
  c.transform = transform;
  c.phase = {S.p0, S.p1, 1, S.pdiz, 0};
  c.pivot = dsp::Conditions::Pivot::AsFTCommand;
  // -1 lets the chain choose the pivot when the user asked to pick the phase centre.
  c.rpp = S.Pick_Phase_Center ? -1 : S.rpp;
  c.magnitude = phaseDialog.Absolute_Mode;
  dsp::Spectrum spec;
  const dsp::Status st = dsp::Process(FidOf(S, S.points), c, spec);
  if (!st) {
    desktop.ShowMessage(ChainFaultText(st, S.fr, S.obsrf));
    return false;
  }
  TakeSpectrum(S, spec, false);
  S.phase_center = spec.pivot;
  S.Pick_Phase_Center = false;
  // The pivot becomes rpp as a fraction of the points: pivot 513 of 1024 points gives 512/1024 =
  // 0.5. The guard avoids dividing by zero.
  if (S.points > 0) S.rpp = static_cast<double>(S.phase_center - 1) / S.points;
  return true;
}

// fresh is true after a real transform. Only then are the baseline, its vertical endpoints and the
// y scaling reset; a declared spectrum keeps them.
void MainWindowLogic::SpectrumReady(bool fresh) {
  ShiftDialog& sh = shiftDialog;
  S.get_maxi();
  sh.Base_x0 = 1;
  // The baseline's first segment covers a sixteenth of the spectrum: 8192 points give 512, and
  // under 16 points give 1.
  sh.Base_x1 = std::max(1, S.points / 16);
  if (fresh) {
    S.baseline = 0;
    sh.Base_y0 = S.Yoff;
    sh.Base_y1 = S.Ymax + S.Yoff;
  }
  S.start_p = 1;
  S.stop_p = std::max(S.points, 1);
  sh.ppm_default();
  S.Store_Par(S.Dim0);
  S.ppm_per_point = S.Dim0.ppm_per_point0;
  S.Hz_per_point = S.Dim0.Hz_per_point0;
  plot.Plot_Axis();
  if (fresh) plot.Calc_yp();
  phaseDialog.AcculatePhase();
  phaseDialog.p_center();
  expandDialog.ResetSpc('Y');
  Phase.enabled = true;
}

void MainWindowLogic::ShowMaxF1() {
  if (TwoD.showMaxF1Trace) TwoD.showMaxF1Trace();
}

// Sizes, shows and places the tool panels and the status bar from the status, the member count and
// 2D state, then enables the menu items to match.
void MainWindowLogic::Set_Panels() {
  const bool spec = S.status == status_type::SPEC;
  const bool none = S.status == status_type::none;
  defaultWidth(ExpBtn, 25);
  defaultWidth(ppmBtn, 25);
  defaultWidth(MouseModePanel, ExpBtn.width + ppmBtn.width + 2);
  defaultWidth(EqualBtn, 25);
  defaultWidth(SubtractBtn, 25);
  defaultWidth(AddSubFactorEdit, 40);
  defaultWidth(NextBtn, 25);
  defaultWidth(PrevBtn, 25);
  defaultWidth(datano_Edit, 45);
  defaultWidth(GoBackPanel, NextBtn.width + PrevBtn.width + datano_Edit.width);
  EqualBtn.left = 0;
  SubtractBtn.left = EqualBtn.left + EqualBtn.width;
  AddSubFactorEdit.left = SubtractBtn.left + SubtractBtn.width;

  // 1. visibility
  XYBar.visible = !none;
  GoBackPanel.visible = S.todat > 1 && !none;
  EqualPanel.visible = !none && !S.Two_Dim;
  // 2. the "=" button
  // On a spectrum "-" and the factor mean nothing: the panel ends after "=".
  SubtractBtn.visible = AddSubFactorEdit.visible = !spec;
  if (spec) {
    EqualBtn.caption = "=";
    EqualBtn.hint = "Process another one";
    EqualPanel.width = EqualBtn.width;
  } else {
    EqualBtn.caption = "+";
    EqualBtn.hint = "Add FID/Spectrum";
    EqualPanel.width = AddSubFactorEdit.left + AddSubFactorEdit.width;
  }
  // 3.-5. places
  MouseModePanel.visible = spec;
  MouseModePanel.left = 1;
  const int mouseRight = MouseModePanel.left + MouseModePanel.width;
  // Panels run left to right: mouse mode (spectra only), "=", then the series panel. In 2D, where
  // EqualPanel is hidden, the series panel takes its place.
  EqualPanel.left = spec ? mouseRight : 1;
  if (S.Two_Dim) GoBackPanel.left = spec ? mouseRight : 1;
  else GoBackPanel.left = EqualPanel.left + EqualPanel.width;
  // 6. mouse mode
  ExpBtn.checked = spec;
  if (spec) ppmBtn.checked = false;
  // 7. status bar
  if (!none) {
    // The status bar starts right after the rightmost visible panel and fills the rest of the
    // image width.
    if (S.todat > 1) XYBar.left = GoBackPanel.left + GoBackPanel.width;
    else if (S.status == status_type::FID) XYBar.left = EqualPanel.width;
    else XYBar.left = MouseModePanel.width + EqualPanel.width;
    XYBar.width = S.ImageWidth - XYBar.left;
  }
  // 8. menu
  FT1.enabled = S.status == status_type::FID || (S.todat > 1 && !(S.T2_FTed && S.T1_FTed)) || CanTransformAgain();
  OutPut.enabled = !none;
  Peaks1.enabled = spec;
  Baseline1.enabled = Fit1.enabled = spec && !S.Two_Dim;
  // The two folder masks enter the list through pointers to FidReader's strings, taken once on the
  // first call. std::find compares S.mask to each entry by text.
  static const char* const paramExts[] = {".cmp", ".dmp", ".vnp", ".2dp", ".smd", ".gxp", ".sm2p",
                                          ".opp", ".jdf", ".dx",  ".jdx", FidReader::BrukerFolder.c_str(),
                                          FidReader::VarianFolder.c_str()};
  Param.enabled = !none && std::find(std::begin(paramExts), std::end(paramExts), S.mask) != std::end(paramExts);
  Changed();
}

void MainWindowLogic::ResetFTBool() {
  conditioning.ResetApplied();
  // Item 0 of the window group is the dialog's default window.
  ftDialog.WndGrp.itemIndex = 0;  // "Exponential"
  ftDialog.Changed();
}

void MainWindowLogic::Reset_2D() {
  // 2D memory is freed only when 2D data are loaded; the 2D window is closed in every case.
  if (S.Two_Dim) data2D.Remove_2D_Mem();
  CloseTwoDWindow(window2D);
  S.Two_Dim = false;
  S.T1_FTed = false;
  S.T2_FTed = false;
}

}  // namespace sorvel
