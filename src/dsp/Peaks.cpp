/*
 * Scans a trace for local maxima at or above a level and treats a run of equal values as one peak
 * at its middle. Single-point maxima are placed more finely by ParabolicVertex. The list is capped
 * at the maxPeaks highest, which are then put back in index order.
 */
#include "dsp/Peaks.h"

#include <algorithm>
#include <cmath>

namespace sorvel::dsp {

Peak ParabolicVertex(double a, double b, double c) {
  const double curve = a - 2 * b + c;
  if (!(curve < 0) || !std::isfinite(curve)) return {0, b};
  // For a = 1, b = 3, c = 2: curve = -3, d = 1/6, and the height is 3 + 0.25/6 ≈ 3.042.
  const double d = std::clamp(0.5 * (a - c) / curve, -0.5, 0.5);
  return {d, b - 0.25 * (a - c) * d};
}

PeakPick PickPeaks(std::span<const double> y, double level, std::size_t maxPeaks) {
  PeakPick r;
  const std::size_t n = y.size();
  for (std::size_t i = 1; i + 1 < n; ++i) {
    const double b = y[i];
    // A NaN fails both comparisons and is never a peak.
    if (!(b >= level) || !(b > y[i - 1])) continue;
    // a plateau counts once: look past equal values for the first change
    std::size_t k = i + 1;
    while (k < n && y[k] == b) ++k;
    // A plateau that reaches the end, or is followed by a rise, is no peak; i jumps past it.
    if (k == n || !(y[k] < b)) {
      i = k - 1;
      continue;
    }
    if (k - i > 1) {
      r.peaks.push_back({0.5 * static_cast<double>(i + k - 1), b});  // the middle of the plateau
    } else {
      const Peak v = ParabolicVertex(y[i - 1], b, y[i + 1]);
      r.peaks.push_back({static_cast<double>(i) + v.index, v.height});
    }
    i = k - 1;
  }
  r.found = r.peaks.size();
  if (r.peaks.size() > maxPeaks) {
    // The highest ones are partitioned to the front by height, and the kept ones are sorted back
    // by index.
    std::nth_element(r.peaks.begin(), r.peaks.begin() + static_cast<std::ptrdiff_t>(maxPeaks), r.peaks.end(),
                     [](const Peak& p, const Peak& q) { return p.height > q.height; });
    r.peaks.resize(maxPeaks);
    std::sort(r.peaks.begin(), r.peaks.end(), [](const Peak& p, const Peak& q) { return p.index < q.index; });
  }
  return r;
}

}  // namespace sorvel::dsp
