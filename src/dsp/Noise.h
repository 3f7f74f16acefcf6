// The noise of a real spectrum, estimated without knowing where its lines are.
//
// The spectrum is cut into segments (32 points, or n/128 for long spectra); from each a
// least-squares parabola is removed, so slow baseline rolls do not count as noise, and the
// standard deviation of what is left is taken. Segments holding only noise have about the same
// deviation; those holding lines have more. The quiet segments are those within 1.5 times the
// lower quartile of all deviations, and the noise is their pooled standard deviation. Unlike a median
// of point-to-point differences, this holds for noise smoothed by a window function, whose
// neighbouring points are alike.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace sorvel::dsp {

struct NoiseEstimate {
  double sd = 0;            // standard deviation of the noise
  double slopeSd = 0;       // standard deviation of the noise's central difference (y[i+1] - y[i-1]) / 2
  std::int32_t segment = 0; // points per segment (the last one may be longer)
  std::vector<std::uint8_t> quiet;  // per segment: 1 when it holds noise only
};

// At least 8 points are needed; a shorter span gives sd 0 and no segments.
NoiseEstimate EstimateNoise(std::span<const double> y);

// Least-squares parabola through y[0..n) at x = 0..n-1: the coefficients of 1, t, t^2 with
// t = x - (n-1)/2 (a line when n < 3, a constant when n < 2).
struct Parabola {
  double c0 = 0, c1 = 0, c2 = 0;
  double At(double t) const { return c0 + t * (c1 + t * c2); }
};
Parabola FitParabola(std::span<const double> y, int degree = 2);

}  // namespace sorvel::dsp
