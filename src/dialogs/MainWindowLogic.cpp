#include "dialogs/MainWindowLogic.h"

#include <new>
#include <stdexcept>

#include "basics/Numbers.h"
#include "basics/Paths.h"
#include "dialogs/BaselineDialog.h"
#include "dialogs/DialogPlacement.h"
#include "dialogs/FitDialog.h"
#include "dialogs/ExpandDialog.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/OutputDialog.h"
#include "dialogs/PeakDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/ProcessingUndo.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/StyleDialog.h"
#include "dialogs/TwoDWindow.h"
#include "io/IniFile.h"

namespace sorvel {

namespace {
void menu(Control& c, const char* caption, const char* hint, bool enabled) {
  c.caption = caption;
  c.hint = hint;
  c.enabled = enabled;
}
}  // namespace

MainWindowLogic::MainWindowLogic(MainWindowPeers peers)
    : DialogBase(peers.desktop, "  Sorvel (Ver.1.71)  "), MainWindowPeers(std::move(peers)) {
  reg(SetUp1, "SetUp1", ControlKind::MenuItem);
  reg(FID1, "FID1", ControlKind::MenuItem);
  reg(FT1, "FT1", ControlKind::MenuItem);
  reg(Phase, "Phase", ControlKind::MenuItem);
  reg(Peaks1, "Peaks1", ControlKind::MenuItem);
  reg(Baseline1, "Baseline1", ControlKind::MenuItem);
  reg(Fit1, "Fit1", ControlKind::MenuItem);
  reg(Undo1, "Undo1", ControlKind::MenuItem);
  reg(Redo1, "Redo1", ControlKind::MenuItem);
  reg(OutPut, "OutPut", ControlKind::MenuItem);
  reg(Param, "Param", ControlKind::MenuItem);
  reg(Help1, "Help1", ControlKind::MenuItem);
  reg(Quit4, "Quit4", ControlKind::MenuItem);
  menu(SetUp1, "&Style", "Several conditions", true);
  menu(FID1, "&FID", "get FID data", true);
  menu(FT1, "F&T", "Do FT!", false);
  menu(Phase, "&Phase", "Adjust phases", false);
  menu(Peaks1, "Pea&ks", "Peaks and integrals", false);
  menu(Baseline1, "&Baseline correction...", "Subtract a polynomial or smoothed baseline", false);
  menu(Fit1, "Line f&it...", "Fit the lines of a region", false);
  menu(Undo1, "&Undo", "Take back the last processing step", false);
  menu(Redo1, "&Redo", "Do the step taken back again", false);
  menu(OutPut, "&OutPut", "Output data", false);
  menu(Param, "P&aram", "", false);
  menu(Help1, "&Help", "", true);
  menu(Quit4, "&Quit", "Bye bye...", true);
  reg(Panel1, "Panel1", ControlKind::Panel);
  reg(WelcomeTitle, "WelcomeTitle", ControlKind::Label).caption = "Sorvel";
  reg(WelcomeVersion, "WelcomeVersion", ControlKind::Label);
  reg(Image1, "Image1", ControlKind::Image).visible = false;
  reg(MouseModePanel, "MouseModePanel", ControlKind::Panel).visible = false;
  reg(ExpBtn, "ExpBtn", ControlKind::SpeedButton, "MouseModePanel").hint = "Mouse mode=Expand";
  ExpBtn.checked = true;
  reg(ppmBtn, "ppmBtn", ControlKind::SpeedButton, "MouseModePanel").hint = "Mouse mode=ppm";
  reg(GoBackPanel, "GoBackPanel", ControlKind::Panel).visible = false;
  reg(NextBtn, "NextBtn", ControlKind::Button, "GoBackPanel").caption = ">";
  NextBtn.hint = "Next FID/Spectrum";
  reg(PrevBtn, "PrevBtn", ControlKind::Button, "GoBackPanel").caption = "<";
  PrevBtn.hint = "Previous FID/Spectrum";
  reg(datano_Edit, "datano_Edit", ControlKind::Edit, "GoBackPanel").text = "1";
  datano_Edit.hint = "?-th FID/Spectrum";
  reg(EqualPanel, "EqualPanel", ControlKind::Panel).visible = false;
  reg(EqualBtn, "EqualBtn", ControlKind::Button, "EqualPanel").caption = "=";
  reg(SubtractBtn, "SubtractBtn", ControlKind::Button, "EqualPanel").caption = "-";
  SubtractBtn.hint = "Subtract FID/Spectrum";
  reg(AddSubFactorEdit, "AddSubFactorEdit", ControlKind::Edit, "EqualPanel").text = "1.0";
  AddSubFactorEdit.hint = "Factor for +-";
  reg(XYBar, "XYBar", ControlKind::StatusBar).visible = false;
  HelpContext = 1000;
  MouseModePanel.helpContext = 10;
  NextBtn.helpContext = 104;
  PrevBtn.helpContext = 105;
  EqualBtn.helpContext = SubtractBtn.helpContext = 103;
  InitSeries();
}

MainWindowLogic::~MainWindowLogic() = default;

namespace {
// The 1D buffers, for traces of up to InitialPoints; a longer trace makes them grow.
void allocateBuffers(Session& S) {
  S.sigr.assign(InitialPoints + 1, 0.0);
  S.sigi.assign(InitialPoints + 1, 0.0);
  S.yp.assign(InitialPoints + 1, ScreenPoint{});
  S.yr.assign(InitialPoints + 1, 0.0);
  S.ssigr.assign(InitialPoints + 1, 0.0f);
  S.ssigi.assign(InitialPoints + 1, 0.0f);
}

template <class V>
void release(V& v) {
  V().swap(v);
}
}  // namespace

void MainWindowLogic::FormCreate() {
  // 1. the long-lived dialogs exist already (the program made them with this window)
  S.ExpDlgFlag = S.ShiftDlgFlag = S.PhaseDlgFlag = false;
  // 2. caption and welcome text
  Caption = "  Sorvel (Ver.1.71)  ";
  WelcomeVersion.caption = "Ver. 1.71 26/09/10";
  // 3. help file
  HelpFile = ResourceDirOf(exePath) + "help/index.html";
  // 4. screen scale
  S.ScreenScale = D.ScreenPixelsPerInch() / 96.0;
  S.Yoff = static_cast<std::int32_t>(Round(S.ScreenScale * 5));
  S.Shift_Prev = -1;
  // 5. initial values
  S.p0 = S.p1 = S.p02 = S.p12 = 0;
  S.rmp = 0.5;
  S.ppm0 = 0;
  S.todat = 1;
  S.Two_Dim_Mem_Created = S.MemoExist = S.Buffer_Created = S.Two_Dim = S.T2_FTed = S.T1_FTed = S.MDown = false;
  S.status = status_type::none;
  S.MemoSaved = true;
  // 6. buffers
  try {
    allocateBuffers(S);
  } catch (const std::bad_alloc&) {
    D.ShowMessage("Out of Memory !!!");
    Closed = true;  // mem_free stays true: there is nothing to save or free
    return;
  }
  mem_free = false;
  // 7. "&Help" sits at the right end of the bar (the host places it there).
  // 8. settings; resizing waits until they are in
  ReSizable = false;
  try {
    styleDialog.DefaultSetup();
    peakDialog.ReadSettings(ini);
    Recent.Load(ini);
    ReadDialogPlaces(ini, ToolDialogs());
  } catch (const std::exception&) {
    D.ShowMessage("Initialization error!!");
    // The settings were not understood: closing must not overwrite them with half-read values.
    mem_free = true;
    Closed = true;
    return;
  }
  ReSizable = true;
  // 10. a second copy started by "=": it takes over once the window shows
  if (!args.empty() && args.back() == "Open") {
    Left += 10;
    Top += 10;
    HandOverPending = true;
  }
  Changed();
}

void MainWindowLogic::FormShow() {
  if (HandOverPending) {
    HandOverPending = false;
    HandOverStart();
  }
  // "Open" alone is the hand-over of a second copy, not a file
  if (!args.empty() && !args[0].empty() && args[0] != "Open") OpenCommandLineFile(args[0]);
  styleDialog.Left = 20;
  styleDialog.Top = 20;
}

void MainWindowLogic::FormResize() {
  if (!ReSizable) return;
  // The welcome labels are centred by the host's layout.
  styleDialog.Reset_Image();
  Changed();
}

void MainWindowLogic::EndSession(const Control* Sender) {
  CloseTwoDWindow(window2D);
  if (S.Two_Dim) S.Recover_Par(S.Dim2);
  // saved with the rest by Out_Ini
  peakDialog.WriteSettings(ini);
  Recent.Save(ini);
  WriteDialogPlaces(ini, ToolDialogs());
  styleDialog.Out_Ini();
  if (phaseDialog.Visible) phaseDialog.Hide();
  if (shiftDialog.Visible) shiftDialog.Hide();
  if (expandDialog.Visible) expandDialog.Hide();
  if (peakDialog.Visible) peakDialog.Hide();
  try {
    // The surface belongs to the host; the data buffers go.
    release(S.sigr);
    release(S.sigi);
    release(S.ssigr);
    release(S.ssigi);
    release(S.yp);
    release(S.yr);
  } catch (const std::exception&) {
    D.ShowMessage("Can not dispose memories!");
  }
  mem_free = true;
  if (Sender == &Quit4) Closed = true;
}

void MainWindowLogic::Quit4Click() {
  if (!mem_free) EndSession(&Quit4);
}

void MainWindowLogic::FormClose() {
  ReSizable = false;
  if (!mem_free) EndSession(nullptr);
  if (phaseDialog.Visible) phaseDialog.Hide();
  if (ftDialog.Visible) ftDialog.Hide();
  if (shiftDialog.Visible) shiftDialog.Hide();
  if (expandDialog.Visible) expandDialog.Hide();
  // notes not yet saved are saved now rather than lost
  if (S.MemoExist) notes.MainFormClosing();
  Closed = true;
}

void MainWindowLogic::FIDUnplottable(const std::string& message) {
  D.ShowMessage(message);
  Phase.enabled = FT1.enabled = OutPut.enabled = false;
  Image1.visible = false;
  Changed();
}

void MainWindowLogic::Hide_Dialogs() {
  if (S.ExpDlgFlag) expandDialog.Hide();
  if (S.ShiftDlgFlag) shiftDialog.Hide();
  if (S.PhaseDlgFlag) phaseDialog.Hide();
}

void MainWindowLogic::Help1Click() {
  Del_Line();
  HelpFile = ResourceDirOf(exePath) + "help/index.html";
  // Without a viewer or the page nothing would happen at all; say why.
  if (!FileExists(HelpFile) || !D.OpenDocument(HelpFile))
    D.ShowMessage("Cannot show the help file " + HelpFile);
}

void MainWindowLogic::SetUp1Click() {
  Del_Line();
  styleDialog.ShowModal();
  // An OK refreshes the expand dialog when it shows; that dialog refreshes itself on show.
  Changed();
}

void MainWindowLogic::PhaseClick() {
  Del_Line();
  undo.Record("phase");
  if (S.ShiftDlgFlag) shiftDialog.Hide();
  OutPut.enabled = false;
  ExpBtn.checked = true;
  ppmBtn.checked = false;
  phaseDialog.Show();
  OutPut.enabled = true;
  Changed();
}

void MainWindowLogic::Undo1Click() {
  Del_Line();
  undo.Undo();
  Changed();
}

void MainWindowLogic::Redo1Click() {
  Del_Line();
  undo.Redo();
  Changed();
}

void MainWindowLogic::UpdateUndoItems() {
  Undo1.enabled = undo.CanUndo();
  Redo1.enabled = undo.CanRedo();
  Undo1.caption = Undo1.enabled ? "&Undo " + undo.UndoName() : "&Undo";
  Redo1.caption = Redo1.enabled ? "&Redo " + undo.RedoName() : "&Redo";
}

std::vector<DialogBase*> MainWindowLogic::ToolDialogs() const {
  std::vector<DialogBase*> r = {&phaseDialog, &shiftDialog, &expandDialog, &peakDialog, &notes, &ftDialog};
  if (baselineDialog) r.push_back(baselineDialog);
  if (fitDialog) r.push_back(fitDialog);
  return r;
}

void MainWindowLogic::PeaksClick() {
  Del_Line();
  if (S.status != status_type::SPEC) return;
  peakDialog.Show();
  Changed();
}

void MainWindowLogic::BaselineClick() {
  Del_Line();
  if (S.status != status_type::SPEC || !baselineDialog) return;
  baselineDialog->Show();
  Changed();
}

void MainWindowLogic::FitClick() {
  Del_Line();
  if (S.status != status_type::SPEC || !fitDialog) return;
  fitDialog->Show();
  Changed();
}

void MainWindowLogic::OutPutClick() {
  Del_Line();
  // Created per use: each run starts from the settings file and the data on screen.
  OutputDialog dlg(S, D, ini, plot, shiftDialog, seriesDialog, notes, *this);
  SetOrigin(dlg);
  dlg.ShowModal();
  Changed();
}

void MainWindowLogic::SetOrigin(DialogBase& Dlg) {
  D.MeasureDialog(Dlg);
  const ScreenRect screen = D.AvailableScreen();
  if (Dlg.UserPlaced) {
    // where the user left it, as long as that is still on a screen
    const ScreenRect r = KeepOnScreen({Dlg.Left, Dlg.Top, Dlg.Width, Dlg.Height}, screen);
    Dlg.Left = r.left;
    Dlg.Top = r.top;
    return;
  }
  ScreenRect main = D.MainWindowFrame();
  if (main.width <= 0 || main.height <= 0) main = {Left, Top, Width, Height};
  const ScreenRect r = PlaceBeside(main, Dlg.Width, Dlg.Height, screen);
  Dlg.Left = r.left;
  Dlg.Top = r.top;
}

}  // namespace sorvel
