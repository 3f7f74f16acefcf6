// The noise of a 2D matrix and the contour range made from it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "dsp/AutoLevels.h"

namespace sorvel::dsp {
namespace {

// Gaussian noise of width `sigma` on an offset, with `peaks` tall squares over a tenth of it.
Matrix2D NoisyMatrix(int rows, int cols, double sigma, double offset, double peak) {
  Matrix2D m;
  EXPECT_TRUE(m.Resize(rows, cols));
  std::mt19937 gen(7);
  std::normal_distribution<double> noise(0, sigma);
  for (int j = 1; j <= rows; ++j)
    for (int i = 1; i <= cols; ++i) m(j, i) = offset + noise(gen) + (j % 10 == 0 && i % 3 == 0 ? peak : 0);
  return m;
}

TEST(AutoLevels, NoiseIsTheWidthOfTheBaselineWhateverThePeaksAndTheOffset) {
  const struct {
    int rows, cols;
    double sigma, offset, peak;
  } cases[] = {{64, 128, 2.0, 0, 1e4}, {256, 512, 0.5, -300, 1e6}, {1024, 1500, 3.0, 10, 5e3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows * c.cols);
    const Matrix2D m = NoisyMatrix(c.rows, c.cols, c.sigma, c.offset, c.peak);
    EXPECT_NEAR(MatrixNoise(m), c.sigma, 0.1 * c.sigma);
    const AutoLevelRange r = AutoLevels(m, c.offset + c.peak, c.offset);
    // (never below the smallest fraction the contour set-up takes, a ten-thousandth)
    EXPECT_NEAR(r.lower * c.peak, std::max(5 * c.sigma, 1e-4 * c.peak), 0.5 * c.sigma);
    EXPECT_GT(r.upper, 0.99);
  }
}

TEST(AutoLevels, EmptyFlatOrNoiseOnlyMatricesGiveSoundFractions) {
  Matrix2D empty;
  EXPECT_EQ(MatrixNoise(empty), 0);
  Matrix2D flat;
  ASSERT_TRUE(flat.Resize(8, 8));
  const AutoLevelRange f = AutoLevels(flat, 0, 0);
  EXPECT_EQ(f.noise, 0);
  EXPECT_GE(f.lower, 0.0001);
  // Noise only: the largest point is a few noise widths up, the lowest level stays below it.
  const Matrix2D n = NoisyMatrix(32, 32, 1, 0, 0);
  const AutoLevelRange r = AutoLevels(n, 1, 0);
  EXPECT_LE(r.lower, 0.9);
  EXPECT_LT(r.lower, r.upper);
}

}  // namespace
}  // namespace sorvel::dsp
