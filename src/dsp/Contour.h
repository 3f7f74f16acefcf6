// Contour levels of a 2D spectrum and the tracing of its contour lines cell by cell.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dsp/Matrix2D.h"

namespace sorvel::dsp {

enum class LevelSpacing : int { Linear = 0, Log = 1 };

// The levels, ascending: nNeg negative levels below `base`, then nPos positive ones above it,
// placed between the fractions `lower` and `upper` of |max - base| on each side. Every level is
// a whole-number offset from the base (unless |max - base| is below 1000); logarithmic spacing
// narrows towards the base.
std::vector<double> ContourLevels(double max, double base, double upper, double lower, LevelSpacing spacing,
                                  int nPos, int nNeg);

// Where the matrix lands in pixels: column i at x0 + (i - c0) * dx, row j at y0 + (j - r1) * dy
// (dy is negative: the last row of the window is at the top). Pixels are rounded half to even.
struct ContourGrid {
  Window2D window;  // cells of rows r0..r1-1 and columns c0..c1-1 are traced
  double x0 = 0, y0 = 0, dx = 1, dy = -1;
};

// One straight piece of a contour line, in pixels; `level` is the 1-based index into the levels.
struct ContourSegment {
  std::int32_t x1, y1, x2, y2;
  std::int32_t level;
};

// Traces every level through every cell of the window, columns outer, rows inner, levels
// ascending: the segments come out in that order whatever the number of threads (0: all cores).
// `nudge` is the amount by which a corner lying exactly on a level is moved above it.
void TraceContours(const Matrix2D& m, const ContourGrid& grid, std::span<const double> levels, double nudge,
                   std::vector<ContourSegment>& out, int threads = 0);

}  // namespace sorvel::dsp
