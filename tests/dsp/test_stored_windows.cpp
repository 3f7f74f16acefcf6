// The spectrometers' windows as weights: time zero at the filter's whole delay points, no tail
// taper, the bells' start and the Gaussian's maximum where the vendors put them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "dsp/StoredWindows.h"

using namespace sorvel::dsp;

TEST(StoredWindows, BrukerWindowsOnSmallFixtures) {
  const double e = std::exp(1.0);
  struct Case {
    std::string name;
    BrukerWindow w;
    int n;
    double sw;
    int origin;
    std::vector<double> expected;
  };
  const double pi = M_PI;
  const Case cases[] = {
      // lb = sw / pi: one e-fold per point; the filter's rise before time zero gets weights above 1.
      {"EM from the delay's whole points", {1, 100 / pi}, 5, 100, 2, {e * e, e, 1, 1 / e, 1 / (e * e)}},
      {"EM without a filter starts at 1", {1, 100 / pi}, 3, 100, 0, {1, 1 / e, 1 / (e * e)}},
      // SSB 0: the bell starts at 0 at time zero and ends at 0 on the last point.
      {"QSINE SSB 0", {4, 0, 0, 0}, 6, 1000, 2, {0, 0, 0, 0.75, 0.75, 0}},
      {"SINE SSB 2 starts at its top", {3, 0, 0, 2}, 4, 1000, 1, {0, 1, std::sin(pi * 3 / 4), 0}},
      {"SINE SSB 1 counts as 0", {3, 0, 0, 1}, 3, 1000, 0, {0, 1, 0}},
      {"TRAP rises and falls", {5, 0, 0, 0, 0.25, 0.75}, 8, 1, 0, {0, 0.5, 1, 1, 1, 1, 1, 0.5}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> w = BrukerWeights(c.w, c.n, c.sw, c.origin);
    ASSERT_EQ(w.size(), c.expected.size());
    for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.expected[i], 1e-12) << i;
  }
}

TEST(StoredWindows, BrukerGaussianPeaksAtGBOfTheAcquisitionTime) {
  // 101 points after time zero at point 3: AQ = 101 / sw; GB 0.3 puts the maximum 30 points in.
  const int n = 104, origin = 3;
  const std::vector<double> w = BrukerWeights({2, -2.0, 0.3}, n, 100, origin);
  ASSERT_EQ(w.size(), static_cast<std::size_t>(n));
  const auto top = std::max_element(w.begin(), w.end()) - w.begin();
  EXPECT_NEAR(top, origin + 0.3 * (n - origin), 0.5);
  EXPECT_NEAR(w[origin], 1.0, 1e-12);
  EXPECT_GT(w[n - 1], 0.0);  // no taper to zero
}

TEST(StoredWindows, BrukerRefusesWhatItCannotWeigh) {
  EXPECT_TRUE(BrukerWeights({0}, 8, 100, 0).empty());      // no window
  EXPECT_TRUE(BrukerWeights({7}, 8, 100, 0).empty());      // unknown code
  EXPECT_TRUE(BrukerWeights({2, -1, 0}, 8, 100, 0).empty());  // Gaussian without GB
  EXPECT_TRUE(BrukerWeights({1, 1}, 8, 0, 0).empty());     // no width
  EXPECT_EQ(BrukerWeights({1, 1}, 4, 100, 9).size(), 4u);  // an origin past the end is pinned
}

TEST(StoredWindows, VarianWeightsFromTheFirstPoint) {
  const double pi = M_PI, e = std::exp(1.0);
  struct Case {
    std::string name;
    VarianWindow w;
    int n;
    double sw;
    std::vector<double> expected;
  };
  const Case cases[] = {
      {"lb", {10 / pi}, 3, 10, {1, 1 / e, 1 / (e * e)}},
      {"gf with gfs", {0, 0.1, 0.1}, 3, 10, {1 / e, 1, 1 / e}},
      // sb 0.2 s over 0..0.4 s: a half sine; zero after it.
      {"sb", {0, 0, 0, 0.2, 0}, 6, 10, {0, std::sin(pi / 4), 1, std::sin(3 * pi / 4), 0, 0}},
      {"sb negative: squared", {0, 0, 0, -0.2, 0}, 3, 10, {0, 0.5, 1}},
      {"sbs shifts the bell; before it zero", {0, 0, 0, 0.1, 0.1}, 4, 10, {0, 0, 1, 0}},
      {"fpmult", {0, 0, 0, 0, 0, 0.5}, 2, 10, {0.5, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<double> w = VarianWeights(c.w, c.n, c.sw);
    ASSERT_EQ(w.size(), c.expected.size());
    for (std::size_t i = 0; i < w.size(); ++i) EXPECT_NEAR(w[i], c.expected[i], 1e-12) << i;
  }
}
