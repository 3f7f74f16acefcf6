/*
 * Measures a line's height over the noise of a separate region of y. Both ranges are first clipped
 * to the spectrum and checked for non-finite values. The noise region then gives its mean, its rms
 * about that mean and two detrended deviations, and the height is divided by each of the three.
 */
#include "dsp/SignalToNoise.h"

#include <cmath>
#include <utility>

#include "dsp/Noise.h"
#include "dsp/Peaks.h"
#include "dsp/ProcessingChain.h"

namespace sorvel::dsp {

namespace {

// Standard deviation of y after a least-squares polynomial of `degree` (0..2) is removed, with
// n - degree - 1 degrees of freedom.
double DetrendedSd(std::span<const double> y, int degree) {
  // The fit is evaluated at indices centred on the region's middle: for 5 points, -2..2.
  const Parabola p = FitParabola(y, degree);
  const double mid = 0.5 * static_cast<double>(y.size() - 1);
  double ss = 0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    const double r = y[i] - p.At(static_cast<double>(i) - mid);
    ss += r * r;
  }
  // With the caller's minimum of four points and degree at most 2, the divisor is at least 1.
  return std::sqrt(ss / static_cast<double>(y.size() - static_cast<std::size_t>(degree) - 1));
}

// A zero or negative noise gives 0 rather than a division by zero.
double Ratio(double height, double noise) { return noise > 0 ? height / (2 * noise) : 0; }

}  // namespace

SignalToNoise MeasureSignalToNoise(std::span<const double> y, PointRange signal, PointRange noise) {
  SignalToNoise r;
  const auto n = static_cast<std::int32_t>(y.size());
  const PointRange s = signal.Within(n), q = noise.Within(n);
  if (s.size() < 1) {
    r.status = AnalysisFail(AnalysisFault::NoSignal);
    return r;
  }
  if (q.size() < 4) {
    r.status = AnalysisFail(AnalysisFault::NoNoiseRegion, q.size());
    return r;
  }
  // The ranges are 1-based, so each subspan starts one point earlier in y.
  const auto sig = y.subspan(static_cast<std::size_t>(s.first - 1), static_cast<std::size_t>(s.size()));
  const auto nz = y.subspan(static_cast<std::size_t>(q.first - 1), static_cast<std::size_t>(q.size()));
  for (const auto& [part, from] : {std::pair{sig, s.first}, std::pair{nz, q.first}})
    if (const std::int32_t bad = FirstNotFinite(part)) {
      r.status = AnalysisFail(AnalysisFault::NotFinite, from - 1 + bad);
      return r;
    }
  double sum = 0;
  for (double v : nz) sum += v;
  r.level = sum / static_cast<double>(nz.size());
  double ss = 0;
  for (double v : nz) ss += (v - r.level) * (v - r.level);
  // Divides by n, not n - 1.
  r.rms = std::sqrt(ss / static_cast<double>(nz.size()));
  r.sdLine = DetrendedSd(nz, 1);
  r.sdParabola = DetrendedSd(nz, 2);

  std::size_t top = 0;
  // The strict comparison keeps the first of equally high points.
  for (std::size_t i = 1; i < sig.size(); ++i)
    if (sig[i] > sig[top]) top = i;
  const std::int32_t at = s.first + static_cast<std::int32_t>(top);  // 1-based
  // The parabola through the highest point and its neighbours, where it has both.
  Peak v{0, sig[top]};
  // Needs a neighbour on both sides in y, which may lie outside the signal region; at either end
  // of y the raw top stands, with no fractional offset.
  if (at > 1 && at < n) v = ParabolicVertex(y[static_cast<std::size_t>(at - 2)], y[static_cast<std::size_t>(at - 1)], y[static_cast<std::size_t>(at)]);
  r.position = at + v.index;
  r.height = v.height - r.level;
  r.snr = Ratio(r.height, r.rms);
  r.snrLine = Ratio(r.height, r.sdLine);
  r.snrParabola = Ratio(r.height, r.sdParabola);
  return r;
}

}  // namespace sorvel::dsp
