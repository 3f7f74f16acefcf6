// Undo and redo over the processing of the data on screen: every conditioning step applied, the
// transform (back to the FID with its conditions), phase, reference and baseline. A step saves
// the state before it; undoing brings back the session's data and parameters, the plot and the
// processing lines of the parameter file as they were.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "session/ProcessingConditions.h"
#include "session/Session.h"

namespace sorvel {

class App;

class UndoHistory {
 public:
  explicit UndoHistory(App& app);

  // Steps kept at most; the oldest go first.
  static constexpr std::size_t MaxSteps = 30;

  // Saves the state now, before a step named `what` ("phase", "zero fill", ...) changes it. A
  // state equal to the one saved last is not saved twice.
  void Record(const std::string& what);
  // Undoes the last step; false (and the user told) when there is none.
  bool Undo();
  bool Redo();
  bool CanUndo() const { return !undo_.empty(); }
  bool CanRedo() const { return !redo_.empty(); }
  // The step the next Undo or Redo takes back or again.
  std::string UndoName() const { return undo_.empty() ? std::string() : undo_.back().what; }
  std::string RedoName() const { return redo_.empty() ? std::string() : redo_.back().what; }
  // A new data set: nothing of the old one can come back.
  void Forget();

  // What a step saves. Public for the tests, which compare states.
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
    // the processing-lines file: its bytes, or that it was not there
    std::string paramPath, paramBytes;
    bool paramExists = false;

    // Equal data and parameters (the name and the file aside).
    bool SameData(const State& o) const;
  };
  State Capture() const;

 private:
  App& A;
  std::vector<State> undo_, redo_;
  void Restore(const State& s);
  void RestoreParamFile(const State& s);
};

}  // namespace sorvel
