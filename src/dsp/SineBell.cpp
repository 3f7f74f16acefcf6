#include "dsp/SineBell.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace sorvel::dsp {

namespace {

// The factors of the last window asked for on this thread: the rows and columns of a 2D pass all
// take the same one.
struct Bell {
  std::size_t n = 0;
  double offset = -1;
  bool squared = false;
  std::vector<double> w;
};

const std::vector<double>& Factors(std::size_t n, double offset, bool squared) {
  thread_local Bell b;
  if (b.n == n && b.offset == offset && b.squared == squared) return b.w;
  const double pi = std::numbers::pi;
  const double step = n > 1 ? pi * (1 - offset) / static_cast<double>(n - 1) : 0.0;
  b.w.resize(n);
  for (std::size_t k = 0; k < n; ++k) {
    double w = std::sin(pi * offset + step * static_cast<double>(k));
    if (k == n - 1 && n > 1) w = 0;  // sin(pi) is not exactly zero in doubles
    if (squared) w *= w;
    b.w[k] = w;
  }
  b.n = n;
  b.offset = offset;
  b.squared = squared;
  return b.w;
}

}  // namespace

bool SineBellWindow(std::span<double> re, std::span<double> im, double offset, bool squared) {
  if (!(offset >= 0 && offset < 1)) return false;
  const std::size_t n = std::min(re.size(), im.size());
  if (n == 0) return true;
  const std::vector<double>& w = Factors(n, offset, squared);
  for (std::size_t k = 0; k < n; ++k) {
    re[k] *= w[k];
    im[k] *= w[k];
  }
  return true;
}

}  // namespace sorvel::dsp
