#include "dsp/StoredWindows.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sorvel::dsp {

// Weights of a stored window, one per point, with time counted from the clamped origin. An empty
// vector means the length, width, gb or window code was refused.
std::vector<double> BrukerWeights(const BrukerWindow& w, std::int32_t n, double sw, std::int32_t origin) {
  constexpr double pi = std::numbers::pi;
  if (n < 1 || !(sw > 0) || !std::isfinite(sw)) return {};
  origin = std::clamp(origin, 0, n - 1);
  const double aq = (n - origin) / sw;
  std::vector<double> out(static_cast<std::size_t>(n), 1.0);
  for (std::int32_t j = 0; j < n; ++j) {
    const double t = (j - origin) / sw;
    double& v = out[static_cast<std::size_t>(j)];
    switch (w.code) {
      case 1: v = std::exp(-pi * w.lb * t); break;
      case 2: {
        if (!(w.gb > 0)) return {};
        // The exponent is largest where -a - 2bt = 0, that is at t = gb·aq, a fraction gb of the
        // time after the origin.
        const double a = pi * w.lb, b = -a / (2 * w.gb * aq);
        v = std::exp(-a * t - b * t * t);
        break;
      }
      case 3:
      case 4: {
        const double phi = w.ssb >= 2 ? pi / w.ssb : 0.0;
        // Dividing by n - origin - 1 takes the argument from phi at the origin to pi at the last
        // point. For example, ssb 2 gives phi = pi/2, which starts the bell at 1.
        const std::int32_t span = std::max(n - origin - 1, 1);
        v = j < origin ? 0.0 : std::sin(phi + (pi - phi) * (j - origin) / span);
        if (w.code == 4) v *= v;
        break;
      }
      case 5: {
        const double x = t / aq;
        if (w.tm1 > 0 && x < w.tm1) v = std::clamp(x / w.tm1, 0.0, 1.0);
        // This check follows the rising edge, so it wins where both hold.
        if (w.tm2 > 0 && w.tm2 < 1 && x > w.tm2) v = std::clamp((1 - x) / (1 - w.tm2), 0.0, 1.0);
        break;
      }
      default: return {};
    }
  }
  return out;
}

// Multiplies the factors that are set, with time counted from the first point. The sine is zero at
// sbs, one at sbs + |sb| and zero again at sbs + 2|sb|.
std::vector<double> VarianWeights(const VarianWindow& w, std::int32_t n, double sw) {
  constexpr double pi = std::numbers::pi;
  if (n < 1 || !(sw > 0) || !std::isfinite(sw)) return {};
  std::vector<double> out(static_cast<std::size_t>(n), 1.0);
  const double sb = std::fabs(w.sb);
  for (std::int32_t j = 0; j < n; ++j) {
    const double t = j / sw;
    double v = 1;
    if (w.lb != 0) v *= std::exp(-pi * w.lb * t);
    if (w.gf != 0) v *= std::exp(-std::pow((t - w.gfs) / w.gf, 2));
    if (sb > 0) {
      const double s = t < w.sbs || t > w.sbs + 2 * sb ? 0.0 : std::sin(pi * (t - w.sbs) / (2 * sb));
      v *= w.sb < 0 ? s * s : s;
    }
    out[static_cast<std::size_t>(j)] = v;
  }
  out[0] *= w.fpmult;
  return out;
}

}  // namespace sorvel::dsp
