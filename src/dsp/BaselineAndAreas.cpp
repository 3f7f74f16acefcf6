/*
 * Computes baseline levels and areas over 1-based inclusive point ranges of a spectrum.
 * RowScale::Row maps a value to a plot row. ScaleToExtremes fits that mapping to a spectrum,
 * RowBandMean selects points by their drawn row, and BaselineLevel chooses between a single point,
 * a row band and a value band.
 */
#include "dsp/BaselineAndAreas.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace sorvel::dsp {

double AreaSum(std::span<const double> y, std::int32_t x0, std::int32_t x1, double baseline) {
  // Capping the size at the int32 maximum keeps it comparable with the 1-based indices.
  const auto n = static_cast<std::int32_t>(std::min<std::size_t>(y.size(), 0x7fffffff));
  if (n < 1) return 0;
  if (x1 < x0) std::swap(x0, x1);
  x0 = std::clamp(x0, 1, n);
  // Example: 10 points and the range 12..15 become 10..10, so one point is summed rather than
  // none.
  x1 = std::clamp(x1, 1, n);
  double sum = 0;
  for (std::int32_t i = x0; i <= x1; ++i) {
    sum += y[i - 1];
    sum -= baseline;
  }
  return sum;
}

int RowScale::Row(double v) const {
  const double s = std::isfinite(scale) ? scale : 0;
  const double h = (v - yBottom) * s;
  // The negated test also catches NaN, since every comparison with NaN is false.
  if (!(h > -1e9)) return bottom;  // far below, or not a number
  if (h > 1e9) return top;
  // In 64 bits: rows far off a surface must not overflow on the way to being pinned.
  const long long row = static_cast<long long>(bottom) - static_cast<long long>(std::nearbyint(h));
  // Using min and max lets top lie above or below bottom numerically.
  return static_cast<int>(std::clamp<long long>(row, std::min(top, bottom), std::max(top, bottom)));
}

RowScale ScaleToExtremes(std::span<const double> y, RowScale rows) {
  if (y.empty()) return rows;
  double top = y[0], bottom = y[0];
  for (std::size_t i = 1; i < y.size(); ++i) {
    if (y[i] > top) top = y[i];
    else if (y[i] < bottom) bottom = y[i];
  }
  rows.yBottom = bottom;
  // The largest value maps to the top row. A flat spectrum gives a non-finite scale, which Row
  // treats as 0, so every value lands on the bottom row.
  rows.scale = (static_cast<double>(rows.bottom) - rows.top) / (top - bottom);
  return rows;
}

namespace {

template <class Inside>
std::optional<double> MeanOf(std::span<const double> y, std::int32_t x0, std::int32_t x1, Inside inside) {
  const auto n = static_cast<std::int32_t>(std::min<std::size_t>(y.size(), 0x7fffffff));
  if (x1 < x0) std::swap(x0, x1);
  // With an empty y, x1 becomes at most 0, so the loop does not run and the result is nothing.
  x0 = std::max(x0, 1);
  x1 = std::min(x1, n);
  double sum = 0;
  std::int32_t count = 0;
  for (std::int32_t i = x0; i <= x1; ++i) {
    const double v = y[i - 1];
    if (inside(v)) {
      sum += v;
      ++count;
    }
  }
  if (count == 0) return std::nullopt;
  return sum / count;
}

}  // namespace

std::optional<double> BandMean(std::span<const double> y, std::int32_t x0, std::int32_t x1, double lo, double hi) {
  return MeanOf(y, x0, x1, [=](double v) { return v >= lo && v <= hi; });
}

std::optional<double> RowBandMean(std::span<const double> y, std::int32_t x0, std::int32_t x1, const RowScale& rows,
                                  int rowTop, int rowBottom) {
  const int t = std::min(rowTop, rowBottom), b = std::max(rowTop, rowBottom);
  return MeanOf(y, x0, x1, [&](double v) {
    const int row = rows.Row(v);
    return row >= t && row <= b;
  });
}

std::optional<double> BaselineLevel(std::span<const double> y, const BaselineRegion& r) {
  // A single point is taken without the band test; a point outside 1..size gives nothing.
  if (r.x0 == r.x1) {
    if (r.x0 >= 1 && static_cast<std::size_t>(r.x0) <= y.size()) return y[static_cast<std::size_t>(r.x0) - 1];
    return std::nullopt;
  }
  if (r.rows) return RowBandMean(y, r.x0, r.x1, *r.rows, r.rowTop, r.rowBottom);
  return BandMean(y, r.x0, r.x1, r.lo, r.hi);
}

}  // namespace sorvel::dsp
