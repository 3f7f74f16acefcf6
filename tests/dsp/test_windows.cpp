// Window kernels: the exponential and Gaussian factors with their taper, the Gaussian's
// recurrence against one exponential per point, and the window-file text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <span>
#include <vector>

#include "dsp/Windows.h"

using namespace sorvel::dsp;

namespace {

// The Gaussian window as it has always been computed: one extended exponential per point.
void GaussReference(std::vector<double>& r, std::vector<double>& m, int o, double lb, double fr) {
  using X = long double;
  const X b = 1.8867186680562387756L;
  const X L = lb;
  const X bf = (b * L) * (b * L) + 2 * L * L * b * b;
  const X fr2 = static_cast<X>(fr) * static_cast<X>(fr);
  X fc = 1;
  for (int ii = 1; ii <= o; ++ii) {
    fc = std::exp(-bf * ((static_cast<X>(ii) * static_cast<X>(ii)) / fr2));
    r[ii - 1] = static_cast<double>(fc * r[ii - 1]);
    m[ii - 1] = static_cast<double>(fc * m[ii - 1]);
  }
  const int d90 = static_cast<int>(std::nearbyint(o * 0.9));
  if (o == d90) {
    r[o - 1] = m[o - 1] = 0;
    return;
  }
  for (int ii = d90; ii <= o; ++ii) {
    const X sc = fc / (o - d90) * (o - ii);
    r[ii - 1] = static_cast<double>(r[ii - 1] * sc);
    m[ii - 1] = static_cast<double>(m[ii - 1] * sc);
  }
}

// Distance in units in the last place (0 for equal values, also for +0 and -0).
long long Ulps(double a, double b) {
  if (a == b) return 0;
  if (std::signbit(a) != std::signbit(b)) return 1LL << 62;
  long long ia = 0, ib = 0;
  std::memcpy(&ia, &a, 8);
  std::memcpy(&ib, &b, 8);
  return std::llabs(ia - ib);
}

}  // namespace

TEST(DspWindows, ExponentialFactorsAndTaper) {
  const int o = 1000;
  std::vector<double> r(o + 5, 1.0), m(o + 5, 2.0);
  const double lb = 3, fr = 5000;
  ASSERT_TRUE(ExpWindow(r, m, o, lb, fr));
  const double bf = lb * 3.1415926535 / fr;
  EXPECT_EQ(r[0], 1.0);  // point 1 never changes
  EXPECT_NEAR(r[499], std::exp(-bf * 499), 1e-12);
  EXPECT_NEAR(m[499], 2 * std::exp(-bf * 499), 1e-12);
  // taper from point 900 (factor exp(-bf*900/1000) ... ) to 0 at point 1000
  EXPECT_EQ(r[o - 1], 0.0);
  EXPECT_NEAR(r[949], std::exp(-bf * 949) * std::exp(-bf * 0.9) / 100 * 50, 1e-12);
  EXPECT_EQ(r[o], 1.0);  // past the acquisition: untouched
  // broadening 0: only the taper acts
  std::vector<double> a(20, 1.0), b(20, 1.0);
  ASSERT_TRUE(ExpWindow(a, b, 20, 0, 100));
  EXPECT_EQ(a[17], 1.0);  // point 18 starts the taper
  EXPECT_EQ(a[18], 0.5);
  EXPECT_EQ(a[19], 0.0);
}

TEST(DspWindows, GaussianRecurrenceStaysWithinOneUlpOfOneExponentialPerPoint) {
  std::mt19937_64 rng(5);
  std::normal_distribution<double> g(0, 1e5);
  struct Case {
    int o;
    double lb, fr;
  };
  // From no broadening to factors that sink below the smallest double, lengths across blocks.
  const Case cases[] = {{1, 1, 1000},       {5, 2, 1000},        {63, 5, 2000},      {64, 1, 6000},
                        {65, 3, 6000},      {1005, 0.3, 4789},  {8192, 1, 4789},    {16384, 2, 6009.6},
                        {32768, 10, 8223.7}, {65536, 0.5, 50000}, {65536, 40, 50000}, {4096, 0, 100}};
  for (const Case& c : cases) {
    std::vector<double> r(c.o + 3), m(c.o + 3);
    for (auto& v : r) v = g(rng);
    for (auto& v : m) v = g(rng);
    auto r0 = r, m0 = m;
    GaussReference(r0, m0, c.o, c.lb, c.fr);
    ASSERT_TRUE(GaussWindow(r, m, c.o, c.lb, c.fr));
    long long worst = 0;
    for (std::size_t k = 0; k < r.size(); ++k) worst = std::max({worst, Ulps(r[k], r0[k]), Ulps(m[k], m0[k])});
    EXPECT_LE(worst, 1) << "o " << c.o << " lb " << c.lb;
  }
  EXPECT_EQ(GaussWindow(std::span<double>(), std::span<double>(), 0, 1, 0).fault, Fault::NoWidth);
}

TEST(DspWindows, WindowFileText) {
  struct Case {
    const char* text;
    std::vector<double> want;
    long long badLine;  // 0: read
  };
  const Case cases[] = {
      {"1\n0.5 half\n0.25\n", {1, 0.5, 0.25}, 0},
      {"\n\n  \t-2.5e-1 \r\n+3\n", {-0.25, 3}, 0},
      {".5\n5.\n1E2x\n", {0.5, 5, 100}, 0},
      {"1e-400\n", {0}, 0},   // vanishes
      {"0.5\n0.5\nhalf\n0.5\n", {}, 3},
      {"1e400\n", {}, 1},     // too large
      {"--1\n", {}, 1},
      {"", {}, 0},
  };
  for (const Case& c : cases) {
    const Weights w = ParseWeights(c.text, 100);
    if (c.badLine) {
      EXPECT_EQ(w.status.fault, Fault::WindowNumber) << c.text;
      EXPECT_EQ(w.status.value, c.badLine) << c.text;
      EXPECT_TRUE(w.values.empty());
    } else {
      EXPECT_TRUE(w.status) << c.text;
      EXPECT_EQ(w.values, c.want) << c.text;
    }
  }
  EXPECT_EQ(ParseWeights("1\n2\n3\nbad\n", 3).values, (std::vector<double>{1, 2, 3}));  // the rest unread

  std::vector<double> r = {1, 1, 1, 1}, m = {2, 2, 2, 2};
  ApplyWeights(r, m, ParseWeights("2\n3\n", 10).values);
  EXPECT_EQ(r, (std::vector<double>{2, 3, 1, 1}));
  EXPECT_EQ(m, (std::vector<double>{4, 6, 2, 2}));
}
