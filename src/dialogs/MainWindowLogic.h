// The main window's logic: menu, panels, status bar, plot surface, and the commands behind them.
// The Qt layer shows these controls and forwards menu, mouse, key, drop and close events.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DialogBase.h"
#include "io/SeriesDelays.h"
#include "session/RecentFiles.h"
#include "dialogs/TransformSource.h"

namespace sorvel {

class BaselineDialog;
class Data2D;
class ExpandDialog;
class FitDialog;
class FTConditionsDialog;
class FidConditioning;
class FidReader;
class IniFile;
class NotesWindow;
class PeakDialog;
class PhaseDialog;
class Plot1D;
class ProcessingUndo;
class SeriesDialog;
class SessionTransform;
class ShiftDialog;
class StyleDialog;
class TwoDWindow;

enum class MouseButton { Left, Right, Middle };
struct ShiftState {
  bool shift = false;
  bool ctrl = false;
  bool alt = false;
  bool left = false;   // left button held (for moves)
  bool right = false;
};

// Virtual key codes the key handler understands (the Qt layer maps its keys to these).
namespace VK {
constexpr int Left = 0x25, Up = 0x26, Right = 0x27, Down = 0x28;
constexpr int PageUp = 0x21, PageDown = 0x22, Home = 0x24, End = 0x23;
constexpr int Return = 0x0D, Escape = 0x1B, Space = 0x20, Delete = 0x2E;
}  // namespace VK

// What the main window's commands work with, made by the program before the window.
struct MainWindowPeers {
  Session& S;
  Desktop& desktop;
  IniFile& ini;
  Plot1D& plot;
  FidReader& reader;
  SessionTransform& transform;
  FidConditioning& conditioning;
  StyleDialog& styleDialog;
  PhaseDialog& phaseDialog;
  FTConditionsDialog& ftDialog;
  ShiftDialog& shiftDialog;
  ExpandDialog& expandDialog;
  NotesWindow& notes;
  SeriesDialog& seriesDialog;
  PeakDialog& peakDialog;
  ProcessingUndo& undo;
  Data2D& data2D;
  std::unique_ptr<TwoDWindow>& window2D;  // the 2D window while it is open
  std::string exePath;                    // the running program (help, a second copy)
  std::vector<std::string> args;          // the command line after the program's name
};

class MainWindowLogic : public DialogBase, private MainWindowPeers {
 public:
  explicit MainWindowLogic(MainWindowPeers peers);
  ~MainWindowLogic() override;
  std::string Kind() const override { return "Main"; }

  // What the 2D side of the program shows on the main screen, wired by the program.
  struct TwoDSide {
    std::function<void(std::int32_t n)> showT1Slice;    // the t1 interferogram at F2 point n
    std::function<void()> showMaxF1Trace;               // the F1 trace through the largest point
    std::function<bool(const std::string&)> openSaved;  // a saved 2D spectrum, in the 2D window
    // Slice n of a 2D set once its t2 pass is done: a t1 interferogram between the passes, a
    // row or column of the 2D spectrum afterwards.
    std::function<void(std::int32_t n)> goBack;
  } TwoD;
  // An FID that cannot be drawn: the message shown and the commands on it off.
  void FIDUnplottable(const std::string& message);
  // The analysis dialogs, wired once they exist.
  BaselineDialog* baselineDialog = nullptr;
  FitDialog* fitDialog = nullptr;

  // --- controls ---
  Control SetUp1, FID1, FT1, Phase, OutPut, Param, Help1, Quit4;  // main menu
  Control Peaks1;                  // menu: peaks and integrals
  Control Baseline1, Fit1;         // menu: baseline correction, line fit
  Control Undo1, Redo1;            // menu: undo and redo of the processing
  Control Panel1, WelcomeTitle, WelcomeVersion, Image1;
  Control MouseModePanel, ExpBtn, ppmBtn;
  Control GoBackPanel, NextBtn, PrevBtn, datano_Edit;
  Control EqualPanel, EqualBtn, SubtractBtn, AddSubFactorEdit;
  Control XYBar;                   // the status bar; its five panels below
  std::vector<std::string> XYBarPanels = std::vector<std::string>(5);
  std::vector<int> XYBarWidths = {80, 80, 80, 110, 50};
  std::string HelpFile;
  bool mem_free = true;
  bool ReSizable = false;
  bool Closed = false;             // the window has been closed (the host ends the program)
  int OriginX = 0, OriginY = 0;    // mouse drag start
  int MovePtX = 0, MovePtY = 0;    // mouse drag current point
  int ClientWidth = 600, ClientHeight = 400;

  // --- start-up, shut-down and lifecycle ---
  void FormCreate();
  void FormShow();
  void FormResize();
  void FormClose();
  void EndSession(const Control* Sender);
  void Quit4Click();
  void Hide_Dialogs();
  void Help1Click();
  void SetUp1Click();
  void PhaseClick();
  void OutPutClick();
  void PeaksClick();
  void BaselineClick();
  void FitClick();
  void Undo1Click();
  void Redo1Click();
  // The undo and redo items name the step they take back or do again.
  void UpdateUndoItems();
  void SetOrigin(DialogBase& Dlg);

  // --- opening data files ---
  void FID1Click();
  void GetFidFile();
  void OpenFID();
  void NewFID();
  // After NewFID of a data set that holds a processed spectrum: it is shown as the spectrum.
  void ShowOpenedSpectrum();
  void Droped_File(const std::string& Filename);
  void WMDropFiles(const std::vector<std::string>& files);
  // A file named on the command line: opened as a drop, or, when it cannot be, told about with
  // the open dialog's message.
  void OpenCommandLineFile(const std::string& arg);
  // The status bar after new data: its size and frequency, no stale cursor read-out.
  void ResetReadouts();
  // The shift dialog's read-outs of a new data set: nothing yet.
  void ClearShiftReadouts();
  static std::string ExpandShortName(const std::string& ShortName);
  // The reader dispatch OpenFID runs (empty: FidReader::get_FID_data). Tests put a stand-in here
  // that keeps the dispatch's contract.
  std::function<void()> ReadFIDData;
  // The filter entry (1-based) chosen in the open dialog the last time a file was picked.
  int OpenFilterIndex = 1;
  // The data sets opened last, for the FID command's menu.
  RecentFiles Recent;
  // Opens entry k of the recent files; a file that has gone is said so and leaves the list.
  void OpenRecent(std::size_t k);
  // The tool dialogs whose places are remembered.
  std::vector<DialogBase*> ToolDialogs() const;

  // --- FT command and panels ---
  // On an FID: the dialog, then the transform. On a 1D spectrum made here: back to the FID it was
  // made from with the steps that prepared it, the dialog offering the window and size the
  // spectrum had, and on "FT" the spectrum made again (phase and reference kept; one undo step).
  void FT1Click();
  // The FID the spectrum on screen was made from.
  TransformSource Source;
  // "F&T" can make the spectrum on screen again from its FID.
  bool CanTransformAgain() const;
  // The source FID on screen again, with the DC offsets and head cuts that prepared it.
  void BackToSource();
  void ShowMaxF1();
  void Set_Panels();
  void ResetFTBool();
  void Reset_2D();
  // The FT command's transform of the FID on screen, made by the processing chain; false (told
  // why, the FID as it was) when the chain refuses it. `transform` false: the data are declared a
  // spectrum and only phased.
  bool TransformOnScreen(bool transform);
  // The set-up of a spectrum the FT command made or was told of: extremes, baseline region, the
  // whole spectrum in view, the reference and axis scales, and the phased trace drawn. `fresh`:
  // made now from an FID (the baseline level and the region's rows start afresh).
  void SpectrumReady(bool fresh);

  // --- mouse and keyboard on the plot ---
  void Image1MouseDown(MouseButton Button, ShiftState Shift, int X, int Y);
  void Image1MouseMove(ShiftState Shift, int X, int Y);
  void Image1MouseUp(MouseButton Button, ShiftState Shift, int X, int Y);
  void RectA(int x1, int y1, int x2, int y2);
  void DrawShiftLine(int X);
  void Del_Line();
  // A drag from pixel column x0 to x1 that a dialog takes as a range of points (baseline points,
  // a region to fit, a signal or noise range) rather than a zoom; false when none takes it.
  bool RangeDragged(int x0, int x1);
  // Returns true when the key was handled.
  bool WMKEYDOWN(int Key, ShiftState Shift);
  void CMMouseWheel(int WheelDelta, ShiftState Shift);
  void WMNCLButtonDBLCLK();
  void XYBarDblClick();
  void ExpBtnClick();
  void ppmBtnClick();
  // Arrow and letter keys and the wheel on a spectrum (pan, zoom, view resets). SpectrumKey
  // returns true when it consumed the key.
  bool SpectrumKey(int Key, ShiftState Shift);
  void SpectrumWheel(int WheelDelta, ShiftState Shift);

  // --- series navigation, hand-over to a second copy and FID arithmetic ---
  void InitSeries();  // wires the series and arithmetic panels and "P&aram"
  void NextBtnClick();
  void PrevBtnClick();
  void datano_EditEnter();
  void Reset_datano(int n);
  void GoBack(int n);
  // The variable of member n as the data set stores it ("vdlist = 0.1 s"), empty when it stores
  // none that fits the series; the list is read once per data set.
  std::string MemberDelayText(int n);
  void EqualBtnClick();
  void SubtractBtnClick();
  void Add_FID(double x);
  // The second copy ("Open" on the command line) takes over the first one's conditions.
  void HandOverStart();
  bool HandOverPending = false;
  SeriesDelays memberDelays_;
  std::string memberDelaysOf_;  // the data set and series size the list was read for
  // --- parameter viewer ---
  void ParamClick();
  // --- other running copies ("Equalize", "Same size") ---
  void OtherCopyMessage(const std::string& message);

  // The Qt layer calls this after a command changed the window's caption, panels or surface.
  void Refresh() { Changed(); }
};

}  // namespace sorvel
