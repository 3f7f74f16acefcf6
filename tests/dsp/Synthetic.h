// Synthetic spectra for the analysis kernels' tests: lines of known shape on a known baseline,
// with reproducible Gaussian noise (the same numbers on every platform).
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

namespace sorvel::test {

// Normal deviates by Box-Muller from a 64-bit linear congruential generator.
class Noise {
 public:
  explicit Noise(std::uint64_t seed) : state_(seed * 2862933555777941757ULL + 3037000493ULL) {}
  double operator()() {
    if (spare_) {
      spare_ = false;
      return next_;
    }
    const double u1 = Uniform(), u2 = Uniform();
    const double r = std::sqrt(-2 * std::log(u1));
    next_ = r * std::sin(2 * M_PI * u2);
    spare_ = true;
    return r * std::cos(2 * M_PI * u2);
  }

 private:
  double Uniform() {  // in (0, 1]
    state_ = state_ * 6364136223846793005ULL + 1442695040888963407ULL;
    return (static_cast<double>(state_ >> 11) + 1) / 9007199254740992.0;
  }
  std::uint64_t state_;
  double next_ = 0;
  bool spare_ = false;
};

// Lorentzian of height h and full width at half height w (points) at x0, at point x.
inline double Lorentzian(double x, double x0, double h, double w) {
  const double u = 2 * (x - x0) / w;
  return h / (1 + u * u);
}
inline double Gaussian(double x, double x0, double h, double w) {
  const double u = 2 * (x - x0) / w;
  return h * std::exp(-std::log(2.0) * u * u);
}

}  // namespace sorvel::test
