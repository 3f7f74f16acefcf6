// The program, put together: the one session, the desktop it talks to, the settings file and every
// module, each made with the few things it works with and wired to its peers here. Only the Qt
// layer, the command-line tool and this folder see it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dialogs/Desktop.h"
#include "session/Session.h"

namespace sorvel {

class IniFile;
class MainWindowLogic;
class StyleDialog;
class PhaseDialog;
class FTConditionsDialog;
class ShiftDialog;
class ExpandDialog;
class NotesWindow;
class SeriesDialog;
class PeakDialog;
class Plot1D;
class FidConditioning;
class SessionTransform;
class FidReader;
class Data2D;
class TwoDWindow;
class ProcessingUndo;
class Slices2D;
class BaselineDialog;
class FitDialog;

class App {
 public:
  // exePath: the running executable (settings, help and hand-over files are found from it);
  // args: the command-line arguments after the program name.
  App(Desktop& desktop, std::string exePath, std::vector<std::string> args = {});
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Session S;
  Desktop& D;
  std::string ExePath;
  std::vector<std::string> Args;

  std::unique_ptr<IniFile> Ini;  // the settings file

  // Modules, made in this order by the constructor.
  std::unique_ptr<SessionTransform> transform;
  std::unique_ptr<FidConditioning> conditioning;
  std::unique_ptr<Plot1D> Plot;
  std::unique_ptr<FidReader> reader;
  std::unique_ptr<SeriesDialog> seriesDialog;  // series reading and processing, and its dialog
  std::unique_ptr<Data2D> data2D;              // the 2D data set
  std::unique_ptr<PhaseDialog> phaseDialog;
  std::unique_ptr<FTConditionsDialog> ftDialog;
  std::unique_ptr<NotesWindow> notes;
  std::unique_ptr<StyleDialog> styleDialog;
  std::unique_ptr<PeakDialog> peakDialog;
  std::unique_ptr<ProcessingUndo> undo;  // over the processing of the data on screen
  std::unique_ptr<ShiftDialog> shiftDialog;
  std::unique_ptr<ExpandDialog> expandDialog;
  std::unique_ptr<BaselineDialog> baselineDialog;
  std::unique_ptr<FitDialog> fitDialog;
  std::unique_ptr<MainWindowLogic> mainWindow;
  std::unique_ptr<Slices2D> slices2D;  // the main window's side of a 2D set
  // The 2D window, while it is open.
  std::unique_ptr<TwoDWindow> window2D;

  // A 2D window for the 2D data set, wired to the main window (not yet shown nor held).
  std::unique_ptr<TwoDWindow> NewTwoDWindow();

  // Folder of the executable, with a trailing "/".
  std::string ExeDir() const;
  // Folder holding help/ and examples/, with a trailing "/": the executable's own folder in a
  // build tree, ../share/sorvel/ beside it when installed.
  std::string ResourceDir() const;
};

// Makes the 2D window if there is none (for a freshly transformed set: Default_SetUp) and shows it.
void Create_Spec_2D(App& A);
// Closes the 2D window, if any: its settings are written and all 2D memory is released.
void Close_Spec_2D(App& A);

}  // namespace sorvel
