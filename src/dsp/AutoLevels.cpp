/*
 * Estimates the noise of a 2D matrix as the scaled median absolute deviation of a strided sample,
 * then turns that noise into lower and upper contour-level fractions of the data's range.
 */
#include "dsp/AutoLevels.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace sorvel::dsp {

namespace {
// Needs a non-empty vector. nth_element reorders v, and for an even size it returns the upper
// middle value: with 4 values, the third smallest.
double Median(std::vector<double>& v) {
  const auto mid = v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2);
  std::nth_element(v.begin(), mid, v.end());
  return *mid;
}
}  // namespace

double MatrixNoise(const Matrix2D& m) {
  const std::int64_t rows = m.Rows(), cols = m.Cols(), total = rows * cols;
  if (total <= 0) return 0;
  constexpr std::int64_t MaxSample = 1 << 20;
  // An odd stride walks across rows and columns alike, so no one column or row dominates.
  std::int64_t stride = std::max<std::int64_t>(1, total / MaxSample);
  // Example: 4096 × 512 = 2^21 points gives stride 2, raised to 3, so about 699,000 values are
  // sampled.
  if (stride > 1 && stride % 2 == 0) ++stride;
  std::vector<double> v;
  v.reserve(static_cast<std::size_t>(total / stride + 1));
  for (std::int64_t k = 0; k < total; k += stride) {
    // k is a row-major linear index, turned into 1-based row and column.
    const double x = m(static_cast<std::int32_t>(k / cols + 1), static_cast<std::int32_t>(k % cols + 1));
    if (std::isfinite(x)) v.push_back(x);
  }
  if (v.empty()) return 0;
  const double med = Median(v);
  for (double& x : v) x = std::fabs(x - med);
  // 1.4826 scales the deviation to a standard deviation for Gaussian noise.
  return 1.4826 * Median(v);
}

AutoLevelRange AutoLevels(const Matrix2D& m, double max, double base, double timesNoise) {
  AutoLevelRange r;
  r.noise = MatrixNoise(m);
  const double span = std::fabs(max - base);
  r.upper = 0.9999;
  // Example: noise 2, span 1000, timesNoise 5 gives 0.01. A zero span falls back to the smallest
  // fraction.
  r.lower = span > 0 ? timesNoise * r.noise / span : 0.0001;
  if (!std::isfinite(r.lower)) r.lower = 0.0001;
  r.lower = std::clamp(r.lower, 0.0001, 0.9);
  return r;
}

}  // namespace sorvel::dsp
