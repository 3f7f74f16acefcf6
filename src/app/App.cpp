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
  Ini = std::make_unique<IniFile>(SettingsFilePath(ExePath));
  transform = std::make_unique<SessionTransform>(D);
  conditioning = std::make_unique<FidConditioning>(S, D);
  Plot = std::make_unique<Plot1D>(S);
  reader = std::make_unique<FidReader>(S, [this](const std::string& text) { D.ShowMessage(text); });
  // The series and phase modules and the FT dialog still reach their peers through the program.
  seriesDialog = std::make_unique<SeriesDialog>(*this);
  data2D = std::make_unique<Data2D>(S);
  phaseDialog = std::make_unique<PhaseDialog>(*this);
  ftDialog = std::make_unique<FTConditionsDialog>(*this);

  notes = std::make_unique<NotesWindow>(S, D);
  styleDialog = std::make_unique<StyleDialog>(S, D, *Ini, *Plot, ExePath);
  peakDialog = std::make_unique<PeakDialog>(S, D, *Plot, *notes, *phaseDialog);
  undo = std::make_unique<ProcessingUndo>(S, D, *conditioning, *phaseDialog, *styleDialog);
  shiftDialog = std::make_unique<ShiftDialog>(S, D, *Ini, *Plot, *reader, *undo, *seriesDialog, *peakDialog, *notes);
  expandDialog = std::make_unique<ExpandDialog>(S, D, *Plot, *shiftDialog, *phaseDialog);
  baselineDialog = std::make_unique<BaselineDialog>(S, D, *Plot, *shiftDialog, *phaseDialog);
  fitDialog = std::make_unique<FitDialog>(S, D, *Plot, *notes, *phaseDialog);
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
  Plot->Overlays.push_back(fitDialog.get());
  Plot->Overlays.push_back(peakDialog.get());
  Plot->Overlays.push_back(baselineDialog.get());
  Plot->Unplottable = [&window](const std::string& message) { window.FIDUnplottable(message); };
  notes->Beneath = shiftDialog.get();
  undo->Shift = shiftDialog.get();
  undo->MainWindow = &window;
  styleDialog->MainWindow = &window;
  peakDialog->MainWindow = &window;
  shiftDialog->MainWindow = &window;
  expandDialog->MainWindow = &window;
  baselineDialog->MainWindow = &window;
  fitDialog->MainWindow = &window;
  window.baselineDialog = baselineDialog.get();
  window.fitDialog = fitDialog.get();
  shiftDialog->ReferenceChanged = [this] { Store2DReference(*this); };
  window.TwoD.showT1Slice = [this](std::int32_t n) { ShowT1Slice(*this, n); };
  window.TwoD.showMaxF1Trace = [this] { ShowMaxF1Trace(*this); };
  window.TwoD.openSaved = [this](const std::string& path) { return Open_Saved_2D(*this, path); };
  window.TwoD.goBack = [this](std::int32_t n) { GoBack2D(*this, n); };
}

App::~App() = default;

std::unique_ptr<TwoDWindow> App::NewTwoDWindow() {
  auto w = std::make_unique<TwoDWindow>(S, D, *Ini, *Plot, *data2D, *notes);
  w->MainWindow = mainWindow.get();
  w->ShowMaxF1Trace = [this] { ShowMaxF1Trace(*this); };
  w->ShowTrace = [this](bool f1, std::int32_t n) { ShowTraceInMainWindow(*this, f1, n); };
  w->CloseWindow = [this] { Close_Spec_2D(*this); };
  return w;
}

std::string App::ExeDir() const { return ExecutableDir(ExePath); }

std::string App::ResourceDir() const { return ResourceDirOf(ExePath); }

void Create_Spec_2D(App& A) {
  if (!A.window2D) {
    A.window2D = A.NewTwoDWindow();
    A.window2D->FormCreate();
    A.window2D->Default_SetUp();
  }
  A.window2D->Show();
}

void Close_Spec_2D(App& A) { CloseTwoDWindow(A.window2D); }

}  // namespace sorvel
