#include "dsp/SineBell.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sorvel::dsp {

bool SineBellWindow(std::span<double> re, std::span<double> im, double offset, bool squared) {
  if (!(offset >= 0 && offset < 1)) return false;
  const std::size_t n = std::min(re.size(), im.size());
  if (n == 0) return true;
  const double pi = std::numbers::pi;
  const double step = n > 1 ? pi * (1 - offset) / static_cast<double>(n - 1) : 0.0;
  for (std::size_t k = 0; k < n; ++k) {
    double w = std::sin(pi * offset + step * static_cast<double>(k));
    if (k == n - 1 && n > 1) w = 0;  // sin(pi) is not exactly zero in doubles
    if (squared) w *= w;
    re[k] *= w;
    im[k] *= w;
  }
  return true;
}

}  // namespace sorvel::dsp
