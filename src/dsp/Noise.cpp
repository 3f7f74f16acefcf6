/*
 * Estimates the noise of a real spectrum by cutting it into segments, removing a least-squares
 * parabola from each and taking the deviation of the residuals. FitParabola does that removal for
 * each segment. Segments whose deviation stays within 1.5 times the lower quartile count as quiet,
 * and their sums of squares are pooled.
 */
#include "dsp/Noise.h"

#include <algorithm>
#include <cmath>

namespace sorvel::dsp {

// Centring t on the middle point makes the odd sums of t vanish, so the normal equations separate:
// c1 alone, and c0 with c2 as a 2x2 system.
Parabola FitParabola(std::span<const double> y, int degree) {
  const auto n = static_cast<double>(y.size());
  Parabola p;
  if (y.empty()) return p;
  const double mid = 0.5 * (n - 1);
  double s0 = 0, s1 = 0, s2 = 0;
  for (std::size_t i = 0; i < y.size(); ++i) {
    const double t = static_cast<double>(i) - mid;
    s0 += y[i];
    s1 += t * y[i];
    s2 += t * t * y[i];
  }
  // On points placed symmetrically about t = 0 the odd sums of t vanish.
  const double t2 = n * (n * n - 1) / 12;
  // Sum of t^4 over the centred points; for n = 3 (t = -1, 0, 1) both t2 and t4 are 2.
  const double t4 = n * (n * n - 1) * (3 * n * n - 7) / 240;
  p.c0 = s0 / n;
  if (degree >= 1 && n >= 2) p.c1 = s1 / t2;
  if (degree >= 2 && n >= 3) {
    const double det = n * t4 - t2 * t2;
    p.c0 = (s0 * t4 - s2 * t2) / det;
    p.c2 = (n * s2 - t2 * s0) / det;
  }
  return p;
}

NoiseEstimate EstimateNoise(std::span<const double> y) {
  NoiseEstimate e;
  const auto n = static_cast<std::int32_t>(y.size());
  if (n < 8) return e;
  // For example, n = 1000 gives 32-point segments and 31 of them, the last taking the remaining 40
  // points.
  e.segment = std::max<std::int32_t>(32, n / 128);
  const std::int32_t count = std::max<std::int32_t>(1, n / e.segment);
  struct Part {
    double ssr = 0, dss = 0;  // squared residuals, and of their central differences
    std::int32_t dof = 0, diffs = 0;
  };
  std::vector<Part> parts(static_cast<std::size_t>(count));
  std::vector<double> sd(parts.size());
  std::vector<double> r;
  for (std::int32_t k = 0; k < count; ++k) {
    const std::int32_t a = k * e.segment, b = k + 1 == count ? n : a + e.segment;  // the last takes the rest
    const auto seg = y.subspan(static_cast<std::size_t>(a), static_cast<std::size_t>(b - a));
    const Parabola p = FitParabola(seg);
    const double mid = 0.5 * static_cast<double>(seg.size() - 1);
    r.resize(seg.size());
    for (std::size_t i = 0; i < seg.size(); ++i) r[i] = seg[i] - p.At(static_cast<double>(i) - mid);
    Part& q = parts[static_cast<std::size_t>(k)];
    for (double v : r) q.ssr += v * v;
    for (std::size_t i = 1; i + 1 < r.size(); ++i) {
      const double d = 0.5 * (r[i + 1] - r[i - 1]);
      q.dss += d * d;
    }
    // Three coefficients were fitted, so each segment loses three degrees of freedom.
    q.dof = static_cast<std::int32_t>(seg.size()) - 3;
    q.diffs = static_cast<std::int32_t>(seg.size()) - 2;
    sd[static_cast<std::size_t>(k)] = std::sqrt(q.ssr / q.dof);
  }
  std::vector<double> sorted = sd;
  // The lower-quartile index; with 10 segments it is 2, the third smallest deviation.
  const std::size_t quartile = (sorted.size() - 1) / 4;
  std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(quartile), sorted.end());
  const double limit = 1.5 * sorted[quartile];
  e.quiet.assign(parts.size(), 0);
  double ssr = 0, dss = 0;
  std::int64_t dof = 0, diffs = 0;
  for (std::size_t k = 0; k < parts.size(); ++k) {
    // Written as a negation so that a NaN deviation also fails the test.
    if (!(sd[k] <= limit)) continue;
    e.quiet[k] = 1;
    ssr += parts[k].ssr;
    dss += parts[k].dss;
    dof += parts[k].dof;
    diffs += parts[k].diffs;
  }
  if (dof > 0) e.sd = std::sqrt(ssr / static_cast<double>(dof));
  if (diffs > 0) e.slopeSd = std::sqrt(dss / static_cast<double>(diffs));
  return e;
}

}  // namespace sorvel::dsp
