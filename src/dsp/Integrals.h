// Integrals of a real trace over regions of points: the running sum that is drawn as an integral
// curve, and the regions' values relative to one of them.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace sorvel::dsp {

// out[k] = sum over i <= k of (y[i] - baseline), accumulated point by point in that order (the
// order the area read-out uses, so the last value equals it exactly). `out` has y's size.
void RunningIntegral(std::span<const double> y, double baseline, std::span<double> out);

struct RelativeValues {
  std::vector<double> values;  // area k x reference value / area of the reference region
  std::string error;           // empty on success
};

// The areas scaled so that region `reference` reads `referenceValue`.
RelativeValues Relative(std::span<const double> areas, std::size_t reference, double referenceValue);

}  // namespace sorvel::dsp
