// Contour levels a reader sees at once: the lowest a few times above the noise of the matrix, the
// rest spaced up to the highest peak.
#pragma once

#include "dsp/Matrix2D.h"

namespace sorvel::dsp {

// The noise of a 2D spectrum: 1.4826 times the median absolute deviation from the median of the
// matrix (on an even sample of at most a million values). Most points of a 2D spectrum are
// baseline, so the peaks move the median and its deviation hardly at all, where a standard
// deviation would be ruled by them. 0 for an empty matrix.
double MatrixNoise(const Matrix2D& m);

struct AutoLevelRange {
  double lower = 0, upper = 0;  // fractions of |max - base|, as the contour set-up takes them
  double noise = 0;             // the noise they were made from
};

// The lowest level `timesNoise` noise widths above the base, the highest just under the largest
// point; the fractions are kept within 0.0001 and 0.9999 (a matrix without peaks above its
// noise gets the whole range).
AutoLevelRange AutoLevels(const Matrix2D& m, double max, double base, double timesNoise = 5);

}  // namespace sorvel::dsp
