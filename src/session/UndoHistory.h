// The history behind undo and redo of the processing of the data on screen: the state saved
// before each step (the session's processing fields and data up to `points`, the conditioning
// steps applied, the baseline region and the processing-lines file as they were), the steps taken
// back for redo, within a number of steps and an amount of memory. The session's part of a state
// is taken and put back here; the commands that fill in and restore the rest, and redraw, are the
// main window's (dialogs/ProcessingUndo).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "session/ProcessingConditions.h"
#include "session/Session.h"

namespace sorvel {

class UndoHistory {
 public:
  // Steps kept at most; the oldest go first.
  static constexpr std::size_t MaxSteps = 30;

  // What a step saves.
  struct State {
    std::string what;
    // the session's processing fields and the data buffers up to `points`
    status_type status = status_type::none;
    std::int32_t points = 0, o_points = 0, todat = 1, ref_point = 1, phase_center = 1, max_i = 1, LF_Point = 0;
    std::uint16_t datano = 1;
    std::int32_t start_p = 1, stop_p = 2, old_start_p = 1, old_stop_p = 2;
    double fr = 0, obsrf = 0, ppm0 = 0, rmp = 0.5, ppm_per_point = 0, Hz_per_point = 0, ppm01 = 0, rmp1 = 0.5;
    double p0 = 0, p1 = 0, p02 = 0, p12 = 0, rpp2 = 0, rpp = 0, pdiz = 0;
    double Y_top = 1, Y_bottom = -1, baseline = 0, DC_offset_r = 0, DC_offset_i = 0, Signal0 = 0;
    double max_sig = 0, min_sig = 0;
    bool Pick_Phase_Center = false;
    Par Dim0, Dim1, Dim2;
    std::vector<double> sigr, sigi, yr;
    // the conditioning steps applied, and the broadening the next window takes
    ConditioningRecord conditioning;
    double lb = 0;
    // the baseline region, the X-Shift count and the magnitude mode
    std::int32_t Base_x0 = 1, Base_x1 = 1, Base_y0 = 0, Base_y1 = 0;
    int XShiftCount = 0;
    bool Absolute_Mode = false;
    // the baseline subtracted after the phase (and its values), the solvent referenced on
    BaselineRecord correction;
    std::vector<double> correctionCurve;
    std::string solvent;
    // the processing-lines file: its bytes, or that it was not there
    std::string paramPath, paramBytes;
    bool paramExists = false;

    // Equal data and parameters (the name and the file aside).
    bool SameData(const State& o) const;
  };

  // The session's part of a state, and putting it back (the axis unit stays the user's choice).
  static void CaptureSession(const Session& S, State& s);
  static void RestoreSession(const State& s, Session& S);

  // Keeps `s`, the state before a step; a state equal to the one kept last only renames it. The
  // steps taken back can no longer be done again.
  void Push(State s);
  // The state before the last step, passing over steps that changed nothing from `now`, which is
  // kept for Redo; none when there is no step.
  std::optional<State> TakeUndo(State now);
  // The state a step taken back had led to, `now` kept for Undo; none when there is none.
  std::optional<State> TakeRedo(State now);
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The step the next Undo or Redo takes back or again.
  std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back().what; }
  std::string RedoName() const { return redo_.empty() ? std::string() : redo_.back().what; }
  // A new data set: nothing of the old one can come back.
  void Forget();

 private:
  std::vector<State> undo_, redo_;
  // The last state of `from`, passing over those equal to `now`, which goes to `to`.
  static std::optional<State> Take(std::vector<State>& from, std::vector<State>& to, State now);
};

}  // namespace sorvel
