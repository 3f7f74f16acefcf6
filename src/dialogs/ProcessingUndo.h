// Undo and redo over the processing of the data on screen: every conditioning step applied, the
// transform (back to the FID with its conditions), phase, reference and baseline. A command that
// changes the data records the state before it; undoing brings back the session's data and
// parameters, the conditioning steps, the baseline region, the plot and the processing lines of
// the parameter file as they were.
#pragma once

#include <optional>
#include <string>

#include "session/UndoHistory.h"

namespace sorvel {

class Desktop;
class FidConditioning;
class MainWindowLogic;
class PhaseDialog;
class ShiftDialog;
class StyleDialog;

class ProcessingUndo {
 public:
  // `style` redraws the surface after a step is taken back.
  ProcessingUndo(Session& session, Desktop& desktop, FidConditioning& conditioning, PhaseDialog& phase,
                 StyleDialog& style);

  // Wired once both exist: the shift dialog (baseline region, X-Shift, reference lines) records
  // steps here too, and the main window shows what can be undone.
  ShiftDialog* Shift = nullptr;
  MainWindowLogic* MainWindow = nullptr;

  // Saves the state now, before a step named `what` ("phase", "zero fill", ...) changes it. A
  // state equal to the one saved last is not saved twice. Nothing is kept with no data, for 2D
  // data sets, or in batch runs (which never write files).
  void Record(const std::string& what);
  // Keeps `s`, a state captured before such a command, as the step `what`.
  void Keep(UndoHistory::State s, const std::string& what);
  // Puts the program back into `s` without a step (the command was abandoned).
  void PutBack(const UndoHistory::State& s) { Restore(s); }
  // Undoes the last step; false (and the user told) when there is none.
  // While paused, Record keeps nothing: the steps of a command that is one step as a whole (the FT
  // command trying another window on a spectrum, a step replayed as part of another) are not steps
  // of their own. Pauses nest: each Pause(true) is ended by its own Pause(false).
  void Pause(bool on) {
    if (on) ++pauses_;
    else if (pauses_ > 0) --pauses_;
  }
  bool Undo();
  bool Redo();
  bool CanUndo() const { return history_.CanUndo(); }
  bool CanRedo() const { return history_.CanRedo(); }
  std::string UndoName() const { return history_.UndoName(); }
  std::string RedoName() const { return history_.RedoName(); }
  // A new data set: nothing of the old one can come back.
  void Forget();

  // The state now, as a step would save it (the tests compare states).
  UndoHistory::State Capture() const;

 private:
  Session& S;
  Desktop& D;
  FidConditioning& conditioning;
  PhaseDialog& phase;
  StyleDialog& style;
  UndoHistory history_;
  int pauses_ = 0;
  // Restores the state a step leads back (or again) to; false, and the user told, without one.
  bool Take(std::optional<UndoHistory::State> step, const char* none);
  void Restore(const UndoHistory::State& s);
  void RestoreParamFile(const UndoHistory::State& s);
  void UpdateMenu();
};

}  // namespace sorvel
