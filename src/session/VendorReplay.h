// A spectrometer's stored processing as conditions of this program's chain: the vendor's window
// as user weights, its transform size as a zero fill or tail cut, its phase in this program's
// sense, pivot and units, the digital filter removed as a whole linear phase (no points cut), and
// the integer scaling of its stored spectrum. What has no step in the chain is named, not guessed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dsp/ProcessingChain.h"
#include "io/VendorProcessing.h"
#include "session/ProcessingConditions.h"

namespace sorvel {

struct VendorReplay {
  ConditioningRecord conditioning;  // the steps (tail cut, zero fill, head cut, user window)
  std::vector<double> weights;      // the window's weights (empty: no window)
  // Phase: the first-order term vanishes at point 2 (the pivot fraction 1 / points) so that it
  // is zero at the left edge, as the vendors' is; `filterPhase` is the filter's delay in degrees
  // across the spectrum, whose constant at the left edge p0 takes out.
  double p0 = 0, p1 = 0, filterPhase = 0;
  bool magnitude = false;
  std::int32_t points = 0;          // the spectrum's length
  // The stored spectrum holds these values times `scale` (Bruker: 2^(NC - NC_proc)), points
  // stripStart .. stripStart + stripPoints - 1 (0-based) of the full spectrum.
  double scale = 1;
  std::int32_t stripStart = 0, stripPoints = 0;
  // What the stored processing asked for that the replay leaves out, each a sentence.
  std::vector<std::string> notReplayed;

  double PivotFraction() const { return points > 0 ? 1.0 / points : 0.0; }
  // The conditions value the FT dialog and the processing lines hold.
  ProcessingConditions Conditions() const;
  // The kernel's input for the FID of width `fr` Hz (observe frequency in MHz).
  dsp::Conditions Chain(double fr, double frequency) const;
};

// The replay of `p` on an FID of `stored` complex points, `fr` Hz wide (Bruker data state their
// filter's delay with the processing).
VendorReplay ReplayOf(const StoredProcessing& p, std::int32_t stored, double fr);

// An angle in degrees brought into (-180, 180].
double WrapDegrees(double a);

}  // namespace sorvel
