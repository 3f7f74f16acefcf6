/*
 * Builds the whole program in one constructor. Each module is made with references to the session,
 * the desktop and the modules made before it, so the order of the make_unique calls follows their
 * dependencies. Links that run both ways, and the callbacks into the 2D slices and the main
 * window, are set afterwards by pointer or lambda. Every module is held in a unique_ptr member, so
 * the references, pointers and captures handed around stay valid for the App's life. Only the 2D
 * window is made and dropped on demand, through NewTwoDWindow, Create_Spec_2D and Close_Spec_2D.
 */
#include "app/App.h"

#include "basics/Paths.h"
#include "dialogs/BaselineDialog.h"
#include "dialogs/FitDialog.h"
#include "session/Data2D.h"
#include "dialogs/ExpandDialog.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/PeakDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/ProcessingUndo.h"
#include "dialogs/SeriesDialog.h"
#include "dialogs/SessionTransform.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/Slices2D.h"
#include "dialogs/StyleDialog.h"
#include "dialogs/TwoDWindow.h"
#include "display/Plot1D.h"
#include "session/FidReader.h"
#include "io/IniFile.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/SessionTransform.h"
#include "dialogs/SeriesDialog.h"
#include "dialogs/StyleDialog.h"
#include "session/Data2D.h"
#include "dialogs/TwoDWindow.h"
#include "basics/Paths.h"

namespace sorvel {

App::App(Desktop& desktop, std::string exePath, std::vector<std::string> args)
    : D(desktop), ExePath(std::move(exePath)), Args(std::move(args)) {
  // The settings file comes first because the FT, style, series and shift dialogs and the main
  // window are all given *Ini.
  Ini = std::make_unique<IniFile>(SettingsFilePath(ExePath));
  transform = std::make_unique<SessionTransform>(D);
  conditioning = std::make_unique<FidConditioning>(S, D);
  Plot = std::make_unique<Plot1D>(S);
  // The reader reports its text through the desktop's message box.
  reader = std::make_unique<FidReader>(S, [this](const std::string& text) { D.ShowMessage(text); });
  data2D = std::make_unique<Data2D>(S);
  phaseDialog = std::make_unique<PhaseDialog>(S, D, *Plot, *reader);
  ftDialog = std::make_unique<FTConditionsDialog>(S, D, *conditioning, *Plot, *reader, *Ini, *data2D, *phaseDialog);

  notes = std::make_unique<NotesWindow>(S, D);
  styleDialog = std::make_unique<StyleDialog>(S, D, *Ini, *Plot, ExePath);
  peakDialog = std::make_unique<PeakDialog>(S, D, *Plot, *notes, *phaseDialog);
  undo = std::make_unique<ProcessingUndo>(S, D, *conditioning, *phaseDialog, *styleDialog);
  seriesDialog = std::make_unique<SeriesDialog>(S, D, *Ini, *reader, *conditioning, *notes, *phaseDialog);
  shiftDialog = std::make_unique<ShiftDialog>(S, D, *Ini, *Plot, *reader, *undo, *seriesDialog, *peakDialog, *notes);
  expandDialog = std::make_unique<ExpandDialog>(S, D, *Plot, *shiftDialog, *phaseDialog);
  baselineDialog = std::make_unique<BaselineDialog>(S, D, *Plot, *shiftDialog, *phaseDialog);
  fitDialog = std::make_unique<FitDialog>(S, D, *Plot, *notes, *phaseDialog);
  // window2D is handed over as the holder, not as a window; it stays empty until Create_Spec_2D
  // fills it.
  mainWindow = std::make_unique<MainWindowLogic>(MainWindowPeers{
      .S = S,
      .desktop = D,
      .ini = *Ini,
      .plot = *Plot,
      .reader = *reader,
      .transform = *transform,
      .conditioning = *conditioning,
      .styleDialog = *styleDialog,
      .phaseDialog = *phaseDialog,
      .ftDialog = *ftDialog,
      .shiftDialog = *shiftDialog,
      .expandDialog = *expandDialog,
      .notes = *notes,
      .seriesDialog = *seriesDialog,
      .peakDialog = *peakDialog,
      .undo = *undo,
      .data2D = *data2D,
      .window2D = window2D,
      .exePath = ExePath,
      .args = Args});

  // Peers that need each other, and what only the program can do for a module.
  MainWindowLogic& window = *mainWindow;
  // These dialogs are put on the plot's overlay list in this order, and the baseline dialog is
  // added last, further down.
  Plot->Overlays.push_back(fitDialog.get());
  Plot->Overlays.push_back(peakDialog.get());
  Plot->Overlays.push_back(phaseDialog.get());
  PhaseDialog& phase = *phaseDialog;
  // The preview captures the phase dialog by reference and runs Setting before Phasing on each
  // call.
  Plot->PhasingPreview = [&phase] {
    phase.Setting();
    phase.Phasing();
  };
  phaseDialog->Shift = shiftDialog.get();
  phaseDialog->Expand = expandDialog.get();
  phaseDialog->MainWindow = &window;
  Plot->Overlays.push_back(baselineDialog.get());
  // A FID the plot cannot draw is reported through the main window.
  Plot->Unplottable = [&window](const std::string& message) { window.FIDUnplottable(message); };
  notes->Beneath = shiftDialog.get();
  undo->Shift = shiftDialog.get();
  seriesDialog->Shift = shiftDialog.get();
  undo->MainWindow = &window;
  styleDialog->MainWindow = &window;
  peakDialog->MainWindow = &window;
  shiftDialog->MainWindow = &window;
  expandDialog->MainWindow = &window;
  ftDialog->MainWindow = &window;
  ftDialog->Undo = undo.get();
  ftDialog->Shift = shiftDialog.get();
  // Captures this, so the 2D window is made from the App's current state each time it is asked
  // for.
  ftDialog->ShowTwoDWindow = [this] { Create_Spec_2D(*this); };
  baselineDialog->MainWindow = &window;
  fitDialog->MainWindow = &window;
  window.baselineDialog = baselineDialog.get();
  window.fitDialog = fitDialog.get();
  // Made last because it needs the main window; it gets a factory so it can make a new 2D window
  // itself.
  slices2D = std::make_unique<Slices2D>(S, D, *Plot, *data2D, *conditioning, *styleDialog, *shiftDialog, *phaseDialog,
                                        *ftDialog, window, window2D, [this] { return NewTwoDWindow(); });
  Slices2D& slices = *slices2D;
  // Each change of the shift reference is stored as the 2D reference through the slices module.
  shiftDialog->ReferenceChanged = [&slices] { slices.Store2DReference(); };
  window.TwoD.showT1Slice = [&slices](std::int32_t n) { slices.ShowT1Slice(n); };
  window.TwoD.showMaxF1Trace = [&slices] { slices.ShowMaxF1Trace(); };
  window.TwoD.openSaved = [&slices](const std::string& path) { return slices.Open_Saved_2D(path); };
  window.TwoD.goBack = [&slices](std::int32_t n) { slices.GoBack2D(n); };
}

// Defined here, where every module type is complete, so that the unique_ptr members can be
// destroyed.
App::~App() = default;

// The callbacks look up slices2D when they run, not when the window is made.
std::unique_ptr<TwoDWindow> App::NewTwoDWindow() {
  auto w = std::make_unique<TwoDWindow>(S, D, *Ini, *Plot, *data2D, *notes);
  w->MainWindow = mainWindow.get();
  w->ShowMaxF1Trace = [this] { slices2D->ShowMaxF1Trace(); };
  w->ShowTrace = [this](bool f1, std::int32_t n) { slices2D->ShowTraceInMainWindow(f1, n); };
  w->CloseWindow = [this] { Close_Spec_2D(*this); };
  return w;
}

std::string App::ExeDir() const { return ExecutableDir(ExePath); }

std::string App::ResourceDir() const { return ResourceDirOf(ExePath); }

// FormCreate and Default_SetUp run only when no window exists yet; an open window is only shown
// again.
void Create_Spec_2D(App& A) {
  if (!A.window2D) {
    A.window2D = A.NewTwoDWindow();
    A.window2D->FormCreate();
    A.window2D->Default_SetUp();
  }
  A.window2D->Show();
}

// The holder itself is passed, so closing can empty it.
void Close_Spec_2D(App& A) { CloseTwoDWindow(A.window2D); }

}  // namespace sorvel
