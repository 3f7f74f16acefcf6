// FID conditioning and window functions: DC offset, head and tail cuts, zero filling, the
// exponential, Gaussian and user-file windows, and the replay of the recorded steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dsp/ProcessingChain.h"
#include "session/ProcessingConditions.h"

namespace sorvel {

class Desktop;
struct Session;

class FidConditioning {
 public:
  FidConditioning(Session& session, Desktop& desktop);

  // What has been applied to the FID on screen since it was read.
  ConditioningRecord Record;
  // The broadening (or sine-bell offset) the next window application takes.
  double lb = 0;

  // --- conditioning ---
  void Cut_Point(std::int32_t i);
  void Dc_offset();
  void Zero_Fill();
  void Cut_End();
  // --- windows ---
  void Exp_Window();
  void Gauss_Window();
  void User_Window();
  // Sine bell (kind 3) or squared sine bell (kind 4) over the acquired points; `lb` is the
  // start offset in fractions of pi.
  void SineBell_Window(bool squared);
  // Applies the window of `kind` (0..4).
  void Apply_Window(int kind);

  // Replays the recorded steps on the FID in the session's buffers in the fixed order (DC offset,
  // tail cut, zero fill, head cut, window); the transform, phase and baseline follow in the caller.
  // `windowKind` is the kind to replay; `useTotalLB` replays the accumulated broadening once.
  void Replay(int windowKind, bool useTotalLB);
  // Forgets which steps were applied (a new FID was loaded).
  void ResetApplied();

  // The weights of the user window last applied (empty for none); reads the window file again
  // when it changed. False (with the message) when it cannot be read.
  bool LoadWeights();
  const std::vector<double>& UserWeights() const { return weights_; }
  // Weights made from parameters rather than read from a file (the spectrometer's own window):
  // the user window's weights until a window file is chosen.
  void UseWeights(std::vector<double> w);
  // The user window's weights came with the conditions: there is no file to look for.
  bool WeightsGiven() const { return weightsGiven_ && Record.windowFile.empty(); }

 private:
  Session& S;
  Desktop& D;
  bool replaying_ = false;  // inside Replay: head cuts never add to the total and nothing is recorded
  void Note(const dsp::Step& s);  // adds a step to Record.asRun (not inside Replay)

  // Weights of the last window file read, kept while the file is unchanged so that a replay over
  // many FIDs reads it once.
  std::vector<double> weights_;
  std::string weightsPath_;
  std::uintmax_t weightsSize_ = 0;
  long long weightsTime_ = 0;
  bool weightsValid_ = false;
  bool weightsGiven_ = false;  // by UseWeights, with no file behind them
};

}  // namespace sorvel
