// Phasing, the decimated preview, the largest point, areas and the baseline level.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "dsp/BaselineAndAreas.h"
#include "dsp/Phase.h"

using namespace sorvel::dsp;

namespace {
std::vector<double> Noise(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(-1, 1);
  std::vector<double> v(n);
  for (auto& x : v) x = u(rng);
  return v;
}
}  // namespace

TEST(DspPhase, ZeroAndFirstOrder) {
  const int N = 1024;
  const auto re = Noise(N, 1), im = Noise(N, 2);
  std::vector<double> y(N);
  // 90 degrees of zero order turn the imaginary part into the real one (to the constant's accuracy).
  Phase(re, im, y, {.p0 = 90, .p1 = 0, .pivot = 1});
  for (int i = 0; i < N; ++i) EXPECT_NEAR(y[i], im[i], 1e-10) << i;
  // p1 = 72: 360 degrees across the spectrum, nothing at point 512 (pivot 513).
  const std::vector<double> one(N, 1.0), zero(N, 0.0);
  Phase(one, zero, y, {.p0 = 0, .p1 = 72, .pivot = 513});
  EXPECT_NEAR(y[511], 1.0, 1e-12);
  EXPECT_NEAR(y[511 - 256], 0.0, 1e-9);   // a quarter turn a quarter away
  EXPECT_NEAR(y[511 + 512], -1.0, 1e-8);  // half a turn half away
  // pdiz and skew pivot at N div 2 (point 511 here, 0-based 510).
  Phase(one, zero, y, {.p0 = 0, .p1 = 0, .pivot = 1, .pdiz = 100, .skew = 260});
  EXPECT_NEAR(y[510], 1.0, 1e-12);
  EXPECT_NEAR(y[510 + 256], std::cos(90 * Deg), 1e-9);
}

TEST(DspPhase, PreviewFollowsTheFullPhasingAndMagnitudeAndLargestPoint) {
  const int N = 4096;
  const auto re = Noise(N, 3), im = Noise(N, 4);
  const PhaseAngles a{.p0 = 31, .p1 = -17, .pivot = 1800, .pdiz = 12};
  std::vector<double> full(N);
  Phase(re, im, full, a);
  // every point of 1001..1500: the preview is the full phasing
  std::vector<double> pv(500);
  PhasePreview(re, im, N, 1001, 1.0, pv, a);
  for (int i = 0; i < 500; ++i) EXPECT_NEAR(pv[i], full[1000 + i], 1e-12) << i;
  // One point in three from 1: point 1 + 3i, its angle advanced by whole steps from the first
  // point's, i.e. that of point 3(i + 1) (a preview, ahead by the step less one point).
  std::vector<double> thin(100);
  PhasePreview(re, im, N, 1, 3.0, thin, a);
  for (int i = 0; i < 100; ++i) {
    const int k = 3 * (i + 1);
    const double th = (a.p0 + (a.pivot - 1 - k) * 5 * a.p1 / N + (N / 2 - 1 - k) * a.pdiz / N) * Deg;
    EXPECT_NEAR(thin[i], std::cos(th) * re[3 * i] + std::sin(th) * im[3 * i], 1e-11) << i;
  }

  std::vector<double> mag(N);
  Magnitude(re, im, mag);
  EXPECT_DOUBLE_EQ(mag[7], std::sqrt(re[7] * re[7] + im[7] * im[7]));
  std::vector<double> r = {1, 3, -3, 2}, i = {0, 0, 0, 2};
  EXPECT_EQ(LargestPoint(r, i), 2);  // the first of equal magnitudes
  EXPECT_EQ(LargestPoint({}, {}), 1);
}

// The phasing preview draws what leaving the dialog gives: from point 1 the very same numbers,
// from a later point the same to rounding, and nothing read or written past either end.
TEST(DspPhase, RangeIsThePhasedSpectrumPiece) {
  const int N = 4096;
  const auto re = Noise(N, 5), im = Noise(N, 6);
  const PhaseAngles a{.p0 = -84.9, .p1 = 3.6, .pivot = 1234, .pdiz = -30};
  std::vector<double> full(N);
  Phase(re, im, full, a);
  std::vector<double> all(N);
  PhaseRange(re, im, N, 1, all, a);
  EXPECT_EQ(all, full);
  const struct {
    int first;
    std::size_t count, written;
  } cases[] = {{2000, 500, 500}, {N - 9, 100, 10}, {N, 1, 1}, {N + 1, 5, 0}, {0, 5, 0}};
  for (const auto& c : cases) {
    std::vector<double> piece(c.count, 7.0);
    PhaseRange(re, im, N, c.first, piece, a);
    for (std::size_t i = 0; i < c.count; ++i) {
      if (i < c.written) EXPECT_NEAR(piece[i], full[c.first - 1 + i], 1e-12) << c.first << " " << i;
      else EXPECT_EQ(piece[i], 7.0) << c.first << " " << i;
    }
  }
}

TEST(DspBaseline, AreasAndLevels) {
  const std::vector<double> y = {1, 2, 10, 3, 4, -50, 5};
  EXPECT_DOUBLE_EQ(AreaSum(y, 2, 4, 1), 12.0);
  EXPECT_DOUBLE_EQ(AreaSum(y, 4, 2, 1), 12.0);    // ends exchanged
  EXPECT_DOUBLE_EQ(AreaSum(y, -5, 1, 0), 1.0);    // kept within 1..N
  EXPECT_DOUBLE_EQ(AreaSum(y, 7, 99, 0.5), 4.5);
  EXPECT_EQ(AreaSum({}, 1, 3, 0), 0.0);

  BaselineRegion one;
  one.x0 = one.x1 = 3;
  EXPECT_EQ(BaselineLevel(y, one), 10.0);
  BaselineRegion band;
  band.x1 = 7;
  band.lo = 0, band.hi = 5;
  EXPECT_EQ(BaselineLevel(y, band), 3.0);          // 10 and -50 stand out of the band
  band.lo = 100, band.hi = 200;
  EXPECT_FALSE(BaselineLevel(y, band));            // nothing enclosed: the level stays
  // Rows: value v at row 100 - round(v + 50); rows 45..48 hold the values 2..5.
  BaselineRegion rows;
  rows.x1 = 7;
  rows.rows = RowScale{.yBottom = -50, .scale = 1, .top = 0, .bottom = 100};
  rows.rowTop = 48, rows.rowBottom = 45;
  EXPECT_DOUBLE_EQ(*BaselineLevel(y, rows), (2 + 3 + 4 + 5) / 4.0);
  rows.rowTop = 0, rows.rowBottom = 20;
  EXPECT_FALSE(BaselineLevel(y, rows));
  rows.rowTop = 0, rows.rowBottom = 100;           // the whole plot height: everything
  EXPECT_DOUBLE_EQ(*BaselineLevel(y, rows), (1 + 2 + 10 + 3 + 4 - 50 + 5) / 7.0);
  const RowScale s = ScaleToExtremes(y, RowScale{.top = 5, .bottom = 125});
  EXPECT_EQ(s.yBottom, -50.0);
  EXPECT_DOUBLE_EQ(s.scale, 2.0);
  EXPECT_EQ(s.Row(10), 5);
  EXPECT_EQ(s.Row(-50), 125);
  EXPECT_EQ(s.Row(std::numeric_limits<double>::quiet_NaN()), 125);
  EXPECT_EQ(s.Row(1e300), 5);
  // Rows at the ends of the integer range (damaged conditions) are pinned without overflow.
  const RowScale edge{.yBottom = 0, .scale = 1, .top = INT32_MIN, .bottom = INT32_MIN};
  EXPECT_EQ(edge.Row(7994), INT32_MIN);
  const RowScale wide = ScaleToExtremes(y, RowScale{.top = INT32_MIN, .bottom = INT32_MAX});
  EXPECT_DOUBLE_EQ(wide.scale, (static_cast<double>(INT32_MAX) - INT32_MIN) / 60);
}

// One rotation for phasing, the turned complex spectrum and the factors of the export.
TEST(DspPhase, RotateAndItsFactorsAreThePhasesOwnAngles) {
  const int N = 4096;
  const auto re = Noise(N, 5), im = Noise(N, 6);
  const PhaseAngles a{.p0 = 33.3, .p1 = -17, .pivot = 1200, .pdiz = 250, .skew = 12};
  std::vector<double> y(N), r(N), m(N), c(N), s(N);
  Phase(re, im, y, a);
  Rotate(re, im, r, m, a);
  RotationFactors(c, s, a);
  for (int i = 0; i < N; ++i) {
    ASSERT_EQ(r[i], y[i]) << i;
    ASSERT_EQ(r[i], c[i] * re[i] + s[i] * im[i]) << i;
    ASSERT_EQ(m[i], -s[i] * re[i] + c[i] * im[i]) << i;
  }
}

// Spectra phased one after another with changing lengths and angles (as the rows of a 2D pass
// alternate between the two FIDs of a pair) each get their own angles: the numbers of a lone
// phasing (PhaseRange from point 1), bit for bit. -0 and 0 are different angles here.
TEST(DspPhase, OneSpectrumAfterAnotherKeepsEachItsOwnAngles) {
  const PhaseAngles a{.p0 = 12.5, .p1 = -3, .pivot = 700, .pdiz = 40};
  PhaseAngles b = a;
  b.p0 += 90;
  PhaseAngles zero{.p0 = 0.0}, negativeZero{.p0 = -0.0, .p1 = -0.0};
  PhaseAngles otherPivot = a;
  otherPivot.pivot = 701;
  const struct {
    int n;
    PhaseAngles angles;
  } runs[] = {{1024, a}, {1024, b}, {1024, a}, {1024, b}, {2048, a}, {1024, a}, {1024, otherPivot}, {1024, zero},
              {1024, negativeZero}, {1024, zero}, {131072, b}, {1024, b}, {4, a}};
  for (const auto& r : runs) {
    const auto re = Noise(static_cast<std::size_t>(r.n), 8), im = Noise(static_cast<std::size_t>(r.n), 9);
    std::vector<double> y(static_cast<std::size_t>(r.n)), lone(y.size());
    Phase(re, im, y, r.angles);
    PhaseRange(re, im, r.n, 1, lone, r.angles);
    for (int i = 0; i < r.n; ++i) ASSERT_EQ(std::bit_cast<std::uint64_t>(y[i]), std::bit_cast<std::uint64_t>(lone[i])) << r.n << " " << i;
  }
  // Magnitudes, two at a time and the odd one left: the bits of std::sqrt.
  const auto re = Noise(7, 10), im = Noise(7, 11);
  std::vector<double> mag(7);
  Magnitude(re, im, mag);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(mag[i], std::sqrt(re[i] * re[i] + im[i] * im[i])) << i;
}
