// Sum of the magnitudes of a complex signal over a range of points.
#pragma once

#include <algorithm>
#include <cmath>
#include <span>

namespace sorvel::dsp {

// The sum of sqrt(re[i]^2 + im[i]^2) over the common length of the two parts, added in index
// order so that the result does not depend on how the range is split.
inline double MagnitudeSum(std::span<const double> re, std::span<const double> im) {
  const std::size_t n = std::min(re.size(), im.size());
  double sum = 0;
  for (std::size_t i = 0; i < n; ++i) sum += std::sqrt(re[i] * re[i] + im[i] * im[i]);
  return sum;
}

}  // namespace sorvel::dsp
