// The FID a 1D spectrum was made from, as it stood before any conditioning step, so that the FT
// command can make the spectrum again with another window, broadening or size without the user
// undoing the transform first. A fingerprint of every spectrum made from it tells whether the
// spectrum on screen (after undo and redo too) is one of them; anything else on screen (another
// member of a series, a sum of FIDs, a data set opened since) is not.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include "session/ProcessingConditions.h"

namespace sorvel {

struct Session;

class TransformSource {
 public:
  // Before the FT dialog runs on the FID on screen: an FID with nothing applied becomes the
  // source; one with steps applied keeps it only when it is the FID the dialog left last time.
  void BeforeConditioning(const Session& S, const ConditioningRecord& applied);
  // After the dialog: the FID as it left it.
  void AfterConditioning(const Session& S);
  // After a transform of the FID on screen: the spectrum now there was made from the source.
  void Transformed(const Session& S);
  // The spectrum on screen was made from the source.
  bool Holds(const Session& S) const;
  // Puts the source back into the session's buffers: the FID as read, nothing applied.
  void PutBack(Session& S) const;
  void Forget();

  // What prepared the FID before its window and size in `applied` (DC offsets, head cuts), to run
  // again on the source: the window and the size come from the dialog. With the automatic DC
  // correction on and no head cut, the DC steps are left to it, as on a fresh transform.
  static std::vector<dsp::Step> Preparation(const ConditioningRecord& applied, bool autoDC);

 private:
  static std::uint64_t Fingerprint(const Session& S);
  bool valid_ = false;
  std::vector<double> re_, im_;
  std::int32_t points_ = 0, acquired_ = 0;
  double dcRe_ = 0, dcIm_ = 0;
  bool leftKnown_ = false;
  std::uint64_t left_ = 0;
  // length and fingerprint of each spectrum made from the source
  std::vector<std::pair<std::int32_t, std::uint64_t>> spectra_;
};

}  // namespace sorvel
