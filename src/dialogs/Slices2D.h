// The main window's side of a 2D set: t1 interferograms between the two transforms, F1 and F2
// traces of the 2D spectrum afterwards (the series panel steps through them), and opening a
// saved 2D spectrum.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace sorvel {

struct Session;
class Desktop;
class Plot1D;
class Data2D;
class FidConditioning;
class StyleDialog;
class ShiftDialog;
class PhaseDialog;
class FTConditionsDialog;
class MainWindowLogic;
class TwoDWindow;

class Slices2D {
 public:
  // `window2D` is the program's 2D window while one is open; `newWindow` makes one wired to the
  // program (not yet shown nor held).
  Slices2D(Session& S, Desktop& D, Plot1D& plot, Data2D& data2D, FidConditioning& conditioning,
           StyleDialog& styleDialog, ShiftDialog& shiftDialog, PhaseDialog& phaseDialog,
           const FTConditionsDialog& ftDialog, MainWindowLogic& mainWindow, std::unique_ptr<TwoDWindow>& window2D,
           std::function<std::unique_ptr<TwoDWindow>()> newWindow);

  // Shows the t1 interferogram at F2 point n as an FID.
  void ShowT1Slice(std::int32_t n);
  // Shows slice n on the main screen: a t1 interferogram before the t1 transform, afterwards the
  // F1 trace at F2 column n (an F1 trace on screen) or the F2 trace at F1 row n, the 2D window's
  // cursor bar following. The series panel (">", "<", the index box) comes here through
  // MainWindowLogic::GoBack once the t2 pass is done.
  void GoBack2D(std::int32_t n);
  // The F1 trace through the largest point of the 2D spectrum.
  void ShowMaxF1Trace();
  // A double click on a side trace of the 2D window: that trace on the main screen.
  void ShowTraceInMainWindow(bool f1, std::int32_t n);
  // Opens a saved 2D spectrum (".2dp" with its ".2dd") in the 2D window; on failure the message
  // is shown and the session stays as it was.
  bool Open_Saved_2D(const std::string& path);
  // A new reference of the trace on the main screen goes into its dimension's record (F1 while an
  // F1 trace is shown, else F2), into the other one too when both share one reference, and onto
  // the 2D window's axes.
  void Store2DReference();

 private:
  Session& S;
  Desktop& D;
  Plot1D& plot;
  Data2D& data2D;
  FidConditioning& conditioning;
  StyleDialog& styleDialog;
  ShiftDialog& shiftDialog;
  PhaseDialog& phaseDialog;
  const FTConditionsDialog& ftDialog;
  MainWindowLogic& F;
  std::unique_ptr<TwoDWindow>& window2D;
  std::function<std::unique_ptr<TwoDWindow>()> newWindow;

  void SetCaption(const std::string& what, std::int32_t n);
  void ShowIndex(std::int32_t n);
};

}  // namespace sorvel
