// Peak picking on a real trace: local maxima above a level, each placed between points by the
// parabola through the highest point and its two neighbours.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

namespace sorvel::dsp {

struct Peak {
  double index = 0;   // fractional position, in the indices of the span (0-based)
  double height = 0;  // the parabola's vertex value
};

struct PeakPick {
  std::vector<Peak> peaks;  // in index order; the highest ones when there were more than asked for
  std::size_t found = 0;    // maxima above the level before any cap
};

// Vertex of the parabola through (-1, a), (0, b), (1, c): offset from the middle point within
// [-0.5, 0.5] and its value. A flat or dipping triple gives the middle point itself.
Peak ParabolicVertex(double a, double b, double c);

// Every point that reaches `level`, rises above its left neighbour and is followed by a lower
// value (after any run of equal ones); the first and last points have no two neighbours and are
// never peaks. A plateau gives one peak, at its middle. With more than `maxPeaks` maxima, the
// `maxPeaks` highest are kept.
PeakPick PickPeaks(std::span<const double> y, double level, std::size_t maxPeaks);

}  // namespace sorvel::dsp
