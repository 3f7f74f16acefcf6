// Baseline correction of a real spectrum: the baseline is estimated and subtracted.
//
// Two models:
// - a polynomial of order 0..7 through baseline points, given as ranges of points (picked by the
//   user) or found automatically;
// - a Whittaker smoother with asymmetric weights, for broad rolls no low polynomial follows: the
//   baseline z minimises  sum w_i (y_i - z_i)^2 + lambda sum (z_i - 2 z_{i+1} + z_{i+2})^2,
//   where w_i is 1 for points at most two noise deviations above z and `asymmetry` for points
//   further above (lines), re-weighted until the weights settle (or z moves by less than a
//   hundredth of the noise). Each round is one banded (pentadiagonal) solve, O(n). lambda sets
//   the stiffness: rolls much longer than 2 pi lambda^(1/4) points are followed, shorter features
//   are not. Beyond lambda = 1e10, where the solve in doubles would lose digits, it runs on blocks
//   of k points (k a power of two, lambda / k^3 <= 1e10) and the baseline is interpolated.
//
// Automatic baseline points (the criterion): with the noise deviation s and the deviation s' of
// its point-to-point slope (Noise.h), a point is a baseline point when every point within w of
// it (w = max(2, n / 4096)) lies within 3 s of the current baseline and its central difference
// within 3 s' of the baseline's. The first baseline runs through the noise-only segments of the
// noise estimate; the points are then found again from each new baseline until at most a
// thousandth of them change (at most 30 rounds).
//
// Auto: the Whittaker smoother (lambda from the length, see DefaultSmoothing) is the reference;
// the result is the polynomial (automatic points) of the lowest order whose baseline agrees with
// it within half a noise deviation (rms) over the points both take for baseline, these being at
// least half of the smoother's, and nowhere on the smoother's points strays from it by more than
// ten (a polynomial wandering off at the ends); the smoother itself when no order up to 7 does.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "dsp/AnalysisStatus.h"
#include "dsp/Noise.h"
#include "dsp/SpectrumAxis.h"

namespace sorvel::dsp {

enum class BaselineModel : std::uint8_t { Polynomial, Whittaker, Auto };

constexpr int MaxBaselineOrder = 7;
constexpr double DefaultAsymmetry = 1e-4;

struct BaselineSpec {
  BaselineModel model = BaselineModel::Auto;
  int order = 3;                    // Polynomial: 0..7
  std::vector<PointRange> ranges;   // Polynomial: the baseline points; none: found automatically
  double lambda = 0;                // Whittaker: stiffness; 0: DefaultSmoothing(n)
  double asymmetry = DefaultAsymmetry;  // Whittaker: weight of points above the baseline, 0 < p < 0.5
};

struct BaselineResult {
  AnalysisStatus status;
  std::vector<double> baseline;     // one value per point of the spectrum
  std::vector<double> corrected;    // spectrum - baseline
  std::vector<std::uint8_t> used;   // 1 for the points the baseline follows (fitted through, or weight 1)
  BaselineModel model = BaselineModel::Polynomial;  // the model used (Auto resolves to one of the two)
  int order = 0;                    // polynomial order used
  double lambda = 0;                // smoothing used
  double noise = 0;                 // noise deviation of the spectrum (Noise.h)
  int rounds = 0;                   // re-weighting or re-selection rounds
};


// The smoothing for a spectrum of n points when none is given: (n / 200)^4, so that rolls longer
// than about a thirtieth of the spectrum are followed and lines much narrower are not.
double DefaultSmoothing(std::int32_t n);

BaselineResult CorrectBaseline(std::span<const double> y, const BaselineSpec& spec);

// The pieces, for callers that show them separately (the points before the correction is applied).
BaselineResult PolynomialBaseline(std::span<const double> y, int order, std::span<const PointRange> ranges);
BaselineResult WhittakerBaseline(std::span<const double> y, double lambda, double asymmetry);
BaselineResult AutoBaseline(std::span<const double> y);

// The smoother alone: z minimising sum w_i (y_i - z_i)^2 + lambda sum (second differences of z)^2,
// one banded solve. y, w and z have the same length, at least 3; z may not alias y.
void WhittakerSmooth(std::span<const double> y, std::span<const double> w, double lambda, std::span<double> z);

// Polynomial of `order` through the points where mask is 1, least squares, evaluated at every
// point into `out`. Fault::Singular when the points do not determine it.
AnalysisStatus FitPolynomial(std::span<const double> y, std::span<const std::uint8_t> mask, int order,
                             std::span<double> out);

}  // namespace sorvel::dsp
