// Automatic phasing: spectra whose phase is known are found again, in both orders, about any
// pivot; inverted and dispersive lines are not left.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <random>
#include <vector>

#include "dsp/AutoPhase.h"

using namespace sorvel::dsp;

namespace {

constexpr double Rad = std::numbers::pi / 180;

// Lorentzian lines (absorption a, dispersion d) over n points, then turned by −θ_j so that the
// phase convention of FindPhase brings them back.
void Spectrum(int n, double zero, double first, double pivot, std::vector<double>& re, std::vector<double>& im,
              double noise = 0) {
  const struct {
    double at, width, height;
  } lines[] = {{0.21, 0.002, 1.0}, {0.35, 0.004, 0.6}, {0.52, 0.0015, 2.5}, {0.74, 0.003, 0.8}, {0.9, 0.002, 0.3}};
  std::mt19937 rng(7);
  std::normal_distribution<double> g(0, noise);
  re.assign(n, 0);
  im.assign(n, 0);
  for (int j = 0; j < n; ++j) {
    double a = 0, d = 0;
    const double x = static_cast<double>(j) / n;
    for (const auto& l : lines) {
      const double u = (x - l.at) / l.width;
      a += l.height / (1 + u * u);
      d += l.height * u / (1 + u * u);
    }
    a += noise > 0 ? g(rng) : 0;
    d += noise > 0 ? g(rng) : 0;
    // phased value = cos θ·re + sin θ·im must give a: re = a cos θ − d sin θ, im = a sin θ + d cos θ
    const double t = (zero + first * (pivot - j) / n) * Rad;
    re[j] = a * std::cos(t) - d * std::sin(t);
    im[j] = a * std::sin(t) + d * std::cos(t);
  }
}

double Wrap(double deg) {
  double a = std::fmod(deg, 360.0);
  if (a <= -180) a += 360;
  if (a > 180) a -= 360;
  return a;
}

TEST(AutoPhase, FindsTheZeroOrderOfAnyAngle) {
  for (double zero : {0.0, 37.0, 95.0, 180.0, -150.0, 271.5}) {
    SCOPED_TRACE(zero);
    std::vector<double> re, im;
    Spectrum(8192, zero, 0, 4096, re, im, 0.002);
    const AutoPhaseResult r = FindPhase(re, im, 4096, false);
    ASSERT_TRUE(r.ok) << r.error;
    EXPECT_NEAR(Wrap(r.zero - zero), 0, 1.0);
    EXPECT_EQ(r.first, 0);
  }
}

TEST(AutoPhase, FindsZeroAndFirstOrderAboutThePivot) {
  const double at[] = {0.21, 0.35, 0.52, 0.74, 0.9};  // the lines of Spectrum()
  const struct {
    double zero, first, pivot;
  } cases[] = {{30, 60, 4096}, {-100, -140, 1000}, {160, 200, 7000}, {0, 0, 2000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.zero << " " << c.first << " " << c.pivot);
    std::vector<double> re, im;
    Spectrum(8192, c.zero, c.first, c.pivot, re, im, 0.0005);
    const AutoPhaseResult r = FindPhase(re, im, c.pivot, true);
    ASSERT_TRUE(r.ok) << r.error;
    // every line is in absorption: with noise the entropy fixes the first order less tightly
    // than the zero order, but no line is left near dispersion (45° and more)
    for (double x : at) {
      const double j = x * 8192;
      const double found = r.zero + r.first * (c.pivot - j) / 8192, truth = c.zero + c.first * (c.pivot - j) / 8192;
      EXPECT_NEAR(Wrap(found - truth), 0, 15.0) << "line at " << x;
    }
    // and none is upside down
    double lowest = 0;
    for (int j = 0; j < 8192; ++j) {
      const double t = (r.zero + r.first * (c.pivot - j) / 8192) * Rad;
      lowest = std::min(lowest, std::cos(t) * re[j] + std::sin(t) * im[j]);
    }
    EXPECT_GT(lowest, -0.1);
  }
}

TEST(AutoPhase, RefusesWhatCannotBePhased) {
  std::vector<double> a(8, 1.0), b(8, 0.0), c(100, 1.0), d(99, 1.0);
  EXPECT_EQ(FindPhase(a, b, 4, true).error, "a spectrum of 8 points is too short to phase automatically");
  EXPECT_EQ(FindPhase(c, d, 4, true).error, "the real and imaginary parts differ in length");
  c[50] = std::nan("");
  EXPECT_EQ(FindPhase(c, std::vector<double>(100, 0.0), 4, false).error, "the spectrum holds values that are not numbers");
}

}  // namespace
