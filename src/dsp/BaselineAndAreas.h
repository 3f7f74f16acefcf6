// Baseline level and areas of a phased spectrum y (0-based array; ranges are given as 1-based
// inclusive point numbers, as the program shows them, and are kept within 1..size).
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <span>

namespace sorvel::dsp {

// Sum over x0..x1 of (y - baseline), added point by point in this order: add the value, subtract
// the baseline. The ends are exchanged when x1 < x0. 0 for an empty range.
double AreaSum(std::span<const double> y, std::int32_t x0, std::int32_t x1, double baseline);

// How a value is drawn on the plot: row = bottom - round((v - yBottom) * scale), kept within
// top..bottom (a value far off the plot, or not a number, lands on an edge row).
struct RowScale {
  double yBottom = 0;
  double scale = 0;  // rows per unit; not finite counts as 0
  int top = 0, bottom = 0;
  int Row(double v) const;
};

// The baseline region of the program: the points x0..x1 whose values lie in lo..hi (whose rows
// lie in rowTop..rowBottom when `rows` is given). One point (x0 == x1) is taken as it is.
struct BaselineRegion {
  std::int32_t x0 = 1, x1 = 1;
  double lo = -std::numeric_limits<double>::infinity();
  double hi = std::numeric_limits<double>::infinity();
  std::optional<RowScale> rows;
  int rowTop = 0, rowBottom = 0;
  // For a replay: the rows' yBottom and scale follow each spectrum's own extremes, as the plot
  // is rescaled after every phasing (see ScaleToExtremes).
  bool scaleToExtremes = false;
};

// The rows of `rows` with the vertical range set to y's smallest and largest values.
RowScale ScaleToExtremes(std::span<const double> y, RowScale rows);

// Means over x0..x1 of the values in lo..hi, or of those drawn in rows rowTop..rowBottom (either
// order); nothing when no point is enclosed.
std::optional<double> BandMean(std::span<const double> y, std::int32_t x0, std::int32_t x1, double lo, double hi);
std::optional<double> RowBandMean(std::span<const double> y, std::int32_t x0, std::int32_t x1, const RowScale& rows,
                                  int rowTop, int rowBottom);

// The level of a region: the value of its one point, else the mean of the enclosed values;
// nothing when no point is enclosed (the level then stays).
std::optional<double> BaselineLevel(std::span<const double> y, const BaselineRegion& r);

}  // namespace sorvel::dsp
