// The program: the one session, the desktop it talks to, the settings file and every module.
// Modules hold a reference to the App and reach each other and the session through it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/Desktop.h"
#include "app/Session.h"

namespace sorvel {

class IniFile;
class TMainForm;
class TSetUpDlg;
class TPhaseDlg;
class TFT_Dlg;
class TShiftDlg;
class TExpandDlg;
class TNote;
class TProcessDlg;
class TPeakDlg;
class Plot_nmr;
class Convert;
class FT0;
class FidData;
class TProcess2D;
class TSpec_2D;
class UndoHistory;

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

  // Modules, created in this order by the constructor.
  std::unique_ptr<FT0> ft0;
  std::unique_ptr<Convert> convert;
  std::unique_ptr<Plot_nmr> Plot;
  std::unique_ptr<FidData> Fid;
  std::unique_ptr<TSetUpDlg> SetUpDlg;
  std::unique_ptr<TPhaseDlg> PhaseDlg;
  std::unique_ptr<TFT_Dlg> FT_Dlg;
  std::unique_ptr<TShiftDlg> ShiftDlg;
  std::unique_ptr<TExpandDlg> ExpandDlg;
  std::unique_ptr<TNote> Note;
  std::unique_ptr<TProcessDlg> ProcessDlg;  // series reading and processing, and its dialog
  std::unique_ptr<TPeakDlg> PeakDlg;
  std::unique_ptr<TMainForm> MainForm;
  // The 2D data set and its window (the window exists only while it is open).
  std::unique_ptr<TProcess2D> P2D;
  std::unique_ptr<TSpec_2D> Spec_2D;
  std::unique_ptr<UndoHistory> Undo;  // over the processing of the data on screen

  // False for batch runs, which read a data set's processing lines but never rewrite them.
  bool WriteParamFiles = true;

  // Folder of the executable, with a trailing "/".
  std::string ExeDir() const;
  // Folder holding help/ and examples/, with a trailing "/": the executable's own folder in a
  // build tree, ../share/sorvel/ beside it when installed.
  std::string ResourceDir() const;
};

}  // namespace sorvel
