/*
 * Sums a trace point by point into a running integral, and scales region areas so a chosen
 * reference region reads a given value, reporting bad input in the result's error text.
 */
#include "dsp/Integrals.h"

#include <algorithm>
#include <cmath>

namespace sorvel::dsp {

void RunningIntegral(std::span<const double> y, double baseline, std::span<double> out) {
  double sum = 0;
  // Only the shorter span's length is written; extra points stay untouched.
  const std::size_t n = std::min(y.size(), out.size());
  for (std::size_t i = 0; i < n; ++i) {
    sum += y[i];
    sum -= baseline;
    out[i] = sum;
  }
}

RelativeValues Relative(std::span<const double> areas, std::size_t reference, double referenceValue) {
  RelativeValues r;
  if (reference >= areas.size()) {
    r.error = "no such region";
    return r;
  }
  const double ref = areas[reference];
  if (!(ref != 0) || !std::isfinite(ref)) {
    r.error = "the reference region has no area";
    return r;
  }
  if (!std::isfinite(referenceValue)) {
    r.error = "the reference value is not a number";
    return r;
  }
  r.values.reserve(areas.size());
  // For example, areas {2, 4} with reference 0 and value 3 give {3, 6}.
  for (double a : areas) r.values.push_back(a / ref * referenceValue);
  return r;
}

}  // namespace sorvel::dsp
