// The peak-picking and integral kernels, alone.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/Integrals.h"
#include "dsp/Peaks.h"

using namespace sorvel::dsp;

namespace {

// Builds n samples of a sum of Lorentzian lines: each (pos, height) pair adds height / (1 + ((i -
// pos) / width)^2), so at i == pos a line gives exactly its height and one width away half of it.
std::vector<double> lorentzians(int n, std::initializer_list<std::pair<double, double>> lines, double width) {
  std::vector<double> y(static_cast<std::size_t>(n), 0.0);
  for (int i = 0; i < n; ++i)
    for (auto [pos, height] : lines) {
      const double d = (i - pos) / width;
      y[static_cast<std::size_t>(i)] += height / (1 + d * d);
    }
  return y;
}

}  // namespace

TEST(PeakKernel, ParabolaThroughThreePoints) {
  // y = 5 - (x - 0.3)^2 at -1, 0, 1: the vertex is at 0.3 with height 5.
  auto f = [](double x) { return 5 - (x - 0.3) * (x - 0.3); };
  // ParabolicVertex gets the values at offsets -1, 0 and 1 (here 3.31, 4.91, 4.51) and returns an
  // index relative to the middle point, so 0.3 means three tenths of a point to the right.
  const Peak v = ParabolicVertex(f(-1), f(0), f(1));
  EXPECT_NEAR(v.index, 0.3, 1e-12);
  EXPECT_NEAR(v.height, 5, 1e-12);
  // A flat or dipping triple stays on its middle point.
  EXPECT_EQ(ParabolicVertex(1, 1, 1).index, 0);
  EXPECT_EQ(ParabolicVertex(2, 1, 2).index, 0);
}

TEST(PeakKernel, LinesBetweenPointsAreFound) {
  // Three lines off the grid; the parabola places each within a small part of a point.
  const auto y = lorentzians(400, {{50.3, 10}, {120.75, 4}, {300.5, 7}}, 3);
  // The level 1.0 is an absolute height, as the "below the level" case also shows; a cap of 100 is
  // far above three lines, so found and the kept list agree.
  const PeakPick p = PickPeaks(y, 1.0, 100);
  ASSERT_EQ(p.peaks.size(), 3u);
  EXPECT_EQ(p.found, 3u);
  EXPECT_NEAR(p.peaks[0].index, 50.3, 0.05);
  EXPECT_NEAR(p.peaks[1].index, 120.75, 0.05);
  EXPECT_NEAR(p.peaks[2].index, 300.5, 0.05);
  EXPECT_NEAR(p.peaks[0].height, 10, 0.2);
}

// A plateau counts once, at its middle; a maximum at either end of the data has no neighbour on
// one side and is not a peak; a NaN point does not hide the line after it.
TEST(PeakKernel, ThresholdEdgesAndPlateaus) {
  struct Case {
    const char* what;
    std::vector<double> y;
    double level;
    std::vector<double> at;
  } cases[] = {
      {"below the level", {0, 1, 0, 3, 0}, 2, {3}},
      {"level reached exactly", {0, 2, 0}, 2, {1}},
      {"rising to the last point", {0, 1, 2, 3}, 0, {}},
      {"falling from the first point", {3, 2, 1, 0}, 0, {}},
      {"plateau of three", {0, 1, 5, 5, 5, 1, 0}, 0, {3}},
      {"plateau of two", {0, 5, 5, 0}, 0, {1.5}},
      {"shoulder that never falls", {0, 5, 5, 6, 2}, 0, {3}},
      {"empty", {}, 0, {}},
      {"one point", {4}, 0, {}},
      {"not a number", {0, NAN, 0, 2, 0}, 0, {3}},
  };
  for (const auto& c : cases) {
    const PeakPick p = PickPeaks(c.y, c.level, 10);
    ASSERT_EQ(p.peaks.size(), c.at.size()) << c.what;
    for (std::size_t k = 0; k < c.at.size(); ++k) EXPECT_NEAR(p.peaks[k].index, c.at[k], 0.5) << c.what;
  }
  // The plateau's middle, exactly.
  EXPECT_DOUBLE_EQ(PickPeaks(std::vector<double>{0, 1, 5, 5, 5, 1, 0}, 0, 10).peaks[0].index, 3.0);
}

TEST(PeakKernel, NoiseIsCappedToTheHighest) {
  std::vector<double> y(1000);
  // Odd i gives 1 + (i % 7), from 1 to 7, and every even point is 0, so all 500 odd points stand
  // above their neighbours; point 999 is the last and is not counted, leaving 499. Height 7 needs
  // i % 14 == 13, which gives 71 points, so the 50 kept are all of that height and come back in
  // index order.
  for (std::size_t i = 0; i < y.size(); ++i) y[i] = (i % 2) ? 1.0 + (i % 7) : 0.0;  // a maximum at every odd point
  const PeakPick p = PickPeaks(y, 0, 50);
  EXPECT_EQ(p.found, 499u);
  ASSERT_EQ(p.peaks.size(), 50u);
  for (std::size_t k = 1; k < p.peaks.size(); ++k) EXPECT_LT(p.peaks[k - 1].index, p.peaks[k].index);
  for (const Peak& q : p.peaks) EXPECT_GE(q.height, 7.0 - 1e-9);  // only the tallest kind of maximum
}

TEST(IntegralKernel, RunningSumEndsAtTheArea) {
  const std::vector<double> y{1, 2, 3, 4};
  std::vector<double> out(4);
  // Successive entries differ by 1.5, 2.5 and 3.5, the means of neighbouring values, and the last
  // one, 8, is the area.
  RunningIntegral(y, 0.5, out);
  EXPECT_EQ(out, (std::vector<double>{0.5, 2, 4.5, 8}));
}

TEST(IntegralKernel, RelativeValues) {
  const std::vector<double> areas{30, 10, -5};
  // Each area is divided by the reference region's area and multiplied by the reference value: 30
  // / 10 = 3 and -5 / 10 = -0.5; with region 0 set to 3.0 the same list comes out.
  const RelativeValues r = Relative(areas, 1, 1.0);
  ASSERT_TRUE(r.error.empty());
  EXPECT_EQ(r.values, (std::vector<double>{3, 1, -0.5}));
  EXPECT_EQ(Relative(areas, 0, 3.0).values, (std::vector<double>{3, 1, -0.5}));
  // Failures come back in error, not as an exception: an index past the end, a reference area of
  // zero or a NaN value; with a zero area the values stay empty.
  EXPECT_FALSE(Relative(areas, 3, 1.0).error.empty());                        // no such region
  EXPECT_FALSE(Relative(std::vector<double>{0, 2}, 0, 1.0).error.empty());    // no area
  EXPECT_FALSE(Relative(areas, 0, NAN).error.empty());
  EXPECT_TRUE(Relative(std::vector<double>{0, 2}, 0, 1.0).values.empty());
}
