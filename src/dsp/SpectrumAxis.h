// Positions on a real spectrum: ranges of points as the program shows them (1-based, inclusive)
// and the ppm axis as the session keeps it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace sorvel::dsp {

// Points first..last, 1-based and inclusive, in either order.
struct PointRange {
  std::int32_t first = 1, last = 1;
  // The range ordered and kept within 1..n; Empty() when it lies wholly outside.
  PointRange Within(std::int32_t n) const {
    const std::int32_t a = std::min(first, last), b = std::max(first, last);
    if (b < 1 || a > n) return Empty();
    return {std::max(a, 1), std::min(b, n)};
  }
  static constexpr PointRange Empty() { return {0, -1}; }
  std::int32_t size() const { return last >= first ? last - first + 1 : 0; }
};

// ppm(x) = (refPoint - x) * ppmPerPoint + ppmAtRef for a 1-based, possibly fractional point x:
// the session's ref_point, ppm0, ppm_per_point, with the observe frequency obsrf in MHz.
struct PpmAxis {
  double refPoint = 1;
  double ppmAtRef = 0;
  double ppmPerPoint = 0;
  double mhz = 0;

  double Ppm(double x) const { return (refPoint - x) * ppmPerPoint + ppmAtRef; }
  double Point(double ppm) const { return refPoint - (ppm - ppmAtRef) / ppmPerPoint; }
  double HzPerPoint() const { return std::abs(ppmPerPoint) * mhz; }
  bool usable() const { return std::isfinite(ppmPerPoint) && ppmPerPoint != 0 && std::isfinite(ppmAtRef); }
  // The points between two shifts, in either order, kept within 1..n.
  PointRange Between(double ppmA, double ppmB, std::int32_t n) const {
    const double a = Point(ppmA), b = Point(ppmB);
    const double lo = std::max(std::min(a, b), 0.0), hi = std::min(std::max(a, b), n + 1.0);
    if (!(lo <= hi)) return PointRange::Empty();
    const auto first = static_cast<std::int32_t>(std::ceil(lo)), last = static_cast<std::int32_t>(std::floor(hi));
    if (last < first) return PointRange::Empty();
    return PointRange{first, last}.Within(n);
  }
};

}  // namespace sorvel::dsp
