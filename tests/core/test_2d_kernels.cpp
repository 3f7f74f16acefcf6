// The 2D kernels alone: contour levels and tracing, the matrix statistics and side traces, the
// sine-bell windows.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <functional>
#include <utility>
#include <vector>

#include "dsp/Contour.h"
#include "dsp/Matrix2D.h"
#include "dsp/SineBell.h"
#include "display/Plot2D.h"
#include "basics/Color.h"

using namespace sorvel;
using namespace sorvel::dsp;

namespace {
Matrix2D Filled(int rows, int cols, const std::function<double(int, int)>& f) {
  Matrix2D m;
  EXPECT_TRUE(m.Resize(rows, cols));
  for (int j = 1; j <= rows; ++j)
    for (int i = 1; i <= cols; ++i) m(j, i) = f(j, i);
  return m;
}
}  // namespace

TEST(ContourLevels, LinearAndLogarithmicOnBothSides) {
  const struct {
    LevelSpacing spacing;
    int pos, neg;
    std::vector<double> want;
  } cases[] = {
      {LevelSpacing::Linear, 3, 0, {100, 500, 900}},
      {LevelSpacing::Log, 3, 0, {100, 308, 900}},
      {LevelSpacing::Linear, 1, 0, {100}},
      {LevelSpacing::Linear, 3, 3, {-900, -500, -100, 100, 500, 900}},
      {LevelSpacing::Log, 3, 3, {-900, -308, -100, 100, 308, 900}},
      {LevelSpacing::Linear, 2, 1, {-100, 100, 900}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pos * 10 + c.neg);
    EXPECT_EQ(ContourLevels(1000, 0, 0.9, 0.1, c.spacing, c.pos, c.neg), c.want);
  }
  // Whole-number offsets from the base plane, scaled from the positive extreme alone.
  EXPECT_EQ(ContourLevels(1000.4, 0.25, 0.5, 0.25, LevelSpacing::Linear, 2, 1),
            (std::vector<double>{0.25 - 250, 0.25 + 250, 0.25 + 500}));
  // Small values keep their fractions rather than all falling on 0 and 1.
  EXPECT_EQ(ContourLevels(1.0, 0, 0.9, 0.1, LevelSpacing::Linear, 3, 0), (std::vector<double>{0.1, 0.5, 0.9}));
}

TEST(ContourColours, RainbowThenRed) {
  const auto t = Plot2D::ColorTable(10);  // q = Round(2.5) = 2: eight colours, then red
  const Color want[] = {0, 0xFF0000, 0xFFFF00, 0x80FF00, 0x00FF00, 0x00FF7F, 0x00FFFF, 0x0080FF, 0x0000FF, 0x0000FF, 0x0000FF};
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(t[i], want[i]) << i;
  for (int n : {1, 2}) EXPECT_EQ(Plot2D::ColorTable(n)[1], 0x0000FFu);  // all red
}

namespace {
// Where each traced level lies: the segment ends on circles of the expected radius, every end
// shared by exactly two segments (closed curves).
void ExpectCircles(const Matrix2D& m, const std::vector<double>& levels, const std::function<double(double)>& radius) {
  ContourGrid g;
  g.window = {1, m.Rows(), 1, m.Cols()};
  g.dx = 400.0 / (m.Cols() - 1);
  g.dy = 400.0 / (1 - m.Rows());
  std::vector<ContourSegment> segs;
  TraceContours(m, g, levels, 1e-5, segs, 1);
  ASSERT_FALSE(segs.empty());
  std::map<std::pair<int, int>, int> ends[8];
  const double cx = 200, cy = 200;
  for (const auto& s : segs) {
    ASSERT_GE(s.level, 1);
    ASSERT_LE(s.level, static_cast<int>(levels.size()));
    const double r = radius(levels[static_cast<std::size_t>(s.level - 1)]) * 4;
    for (auto [x, y] : {std::pair{s.x1, s.y1}, std::pair{s.x2, s.y2}}) {
      EXPECT_NEAR(std::hypot(x - cx, y - cy), r, 1.5) << s.level;
      ++ends[s.level][{x, y}];
    }
  }
  for (std::size_t l = 1; l <= levels.size(); ++l) {
    EXPECT_FALSE(ends[l].empty()) << l;
    for (auto& [p, n] : ends[l]) EXPECT_EQ(n % 2, 0) << "level " << l << " at " << p.first << "," << p.second;
  }
}
}  // namespace

TEST(ContourTracing, ConesGiveClosedCirclesOnEitherSign) {
  // 100 - distance from the centre: the level T lies on the circle of radius 100 - T.
  const Matrix2D cone = Filled(101, 101, [](int j, int i) { return 100 - std::hypot(j - 51, i - 51); });
  ExpectCircles(cone, {60, 70, 80}, [](double t) { return 100 - t; });
  const Matrix2D pit = Filled(101, 101, [](int j, int i) { return std::hypot(j - 51, i - 51) - 100; });
  ExpectCircles(pit, {-80, -70, -60}, [](double t) { return 100 + t; });
}

TEST(ContourTracing, CornersOnALevelAndFlatCells) {
  // A cell whose corners all lie on the level draws nothing; a corner on it counts as above.
  const Matrix2D flat = Filled(3, 3, [](int, int) { return 5.0; });
  std::vector<ContourSegment> segs;
  ContourGrid g;
  g.window = {1, 3, 1, 3};
  TraceContours(flat, g, std::vector<double>{5.0}, 1e-5, segs, 1);
  EXPECT_TRUE(segs.empty());
  const Matrix2D step = Filled(2, 2, [](int, int i) { return i == 1 ? 5.0 : 0.0; });
  g.window = {1, 2, 1, 2};
  g.dx = 10;
  g.dy = -10;
  TraceContours(step, g, std::vector<double>{5.0}, 1e-5, segs, 1);
  ASSERT_EQ(segs.size(), 1u);
  EXPECT_EQ(segs[0].x1, 0);  // the crossing sits on the corner column, nudged above the level
}

TEST(ContourTracing, SaddleJoinsTheNearerPoints) {
  const Matrix2D saddle = Filled(2, 2, [](int j, int i) { return (i + j) % 2 == 0 ? 1.0 : -1.0; });
  ContourGrid g;
  g.window = {1, 2, 1, 2};
  g.dx = 10;
  g.dy = -10;
  std::vector<ContourSegment> segs;
  TraceContours(saddle, g, std::vector<double>{0.0}, 1e-5, segs, 1);
  ASSERT_EQ(segs.size(), 2u);  // equal distances: PP1 goes with PP4
  EXPECT_EQ((std::pair{segs[0].x1, segs[0].y1}), (std::pair{5, 10}));
  EXPECT_EQ((std::pair{segs[0].x2, segs[0].y2}), (std::pair{0, 5}));
  EXPECT_EQ((std::pair{segs[1].x1, segs[1].y1}), (std::pair{10, 5}));
  EXPECT_EQ((std::pair{segs[1].x2, segs[1].y2}), (std::pair{5, 0}));
}

TEST(ContourTracing, AllCoresGiveTheOneThreadResult) {
  const Matrix2D m = Filled(700, 650, [](int j, int i) { return std::sin(j * 0.05) * std::cos(i * 0.07) * 1000 + (j % 7); });
  const auto levels = ContourLevels(1000, 0, 0.9, 0.05, LevelSpacing::Log, 8, 8);
  ContourGrid g;
  g.window = {1, 700, 1, 650};
  g.dx = 1.3;
  g.dy = -0.9;
  std::vector<ContourSegment> one, many;
  TraceContours(m, g, levels, 1e-2, one, 1);
  TraceContours(m, g, levels, 1e-2, many, 4);
  ASSERT_EQ(one.size(), many.size());
  EXPECT_TRUE(std::equal(one.begin(), one.end(), many.begin(), [](const auto& a, const auto& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.level == b.level;
  }));
}

// The extremes as a scan in column order finds them, value bits and places.
TEST(Matrix2DStatistics, ExtremesAsTheColumnOrderScanFindsThem) {
  auto scan = [](const Matrix2D& m) {
    Extremes2D e;
    e.max = e.min = m(1, 1);
    for (int i = 1; i <= m.Cols(); ++i)
      for (int j = 1; j <= m.Rows(); ++j) {
        const double v = m(j, i);
        if (!(v <= e.max)) e.max = v, e.maxRow = j, e.maxCol = i;
        else if (v < e.min) e.min = v;
      }
    return e;
  };
  const double nan = std::nan("");
  const std::vector<std::pair<const char*, std::function<double(int, int)>>> cases = {
      {"smooth", [](int j, int i) { return std::sin(j * 1.3 + i * 0.7) * 10 + j - 0.5 * i; }},
      {"ties on both sides", [](int j, int i) { return (j * 7 + i * 3) % 5 - 2.0; }},
      {"signed zeros", [](int j, int i) { return (j + i) % 2 ? 0.0 : -0.0; }},
      {"zeros below a first negative zero", [](int j, int i) { return j == 1 && i == 1 ? -0.0 : 0.0; }},
      {"NaN in the middle", [nan](int j, int i) { return j == 9 && i == 5 ? nan : std::cos(j * 0.3 - i); }},
      {"NaN first", [nan](int j, int i) { return j == 1 && i == 1 ? nan : double(j - i); }},
  };
  for (const auto& [name, f] : cases) {
    const Matrix2D m = Filled(17, 13, f);
    const Extremes2D want = scan(m), got = FindExtremes(m);
    SCOPED_TRACE(name);
    EXPECT_EQ(std::signbit(got.max), std::signbit(want.max));
    EXPECT_EQ(std::signbit(got.min), std::signbit(want.min));
    if (!std::isnan(want.max)) EXPECT_EQ(got.max, want.max);
    if (!std::isnan(want.min)) EXPECT_EQ(got.min, want.min);
    EXPECT_EQ(std::isnan(got.max), std::isnan(want.max));
    EXPECT_EQ(got.maxRow, want.maxRow);
    EXPECT_EQ(got.maxCol, want.maxCol);
  }
}

TEST(Matrix2DStatistics, ExtremesBaseSumsAndProjections) {
  Matrix2D m = Filled(64, 128, [](int j, int i) { return std::sin(j * 1.3 + i * 0.7) * 10 + j - 0.5 * i; });
  // Base value: the mean of rows 1..4, columns 1..8.
  double sum = 0;
  for (int j = 1; j <= 4; ++j)
    for (int i = 1; i <= 8; ++i) sum += m(j, i);
  EXPECT_DOUBLE_EQ(CornerBase(m), sum / 32);
  EXPECT_EQ(CornerBase(Filled(15, 128, [](int, int) { return 1.0; })), 0.0);  // no block under 16 rows

  // A maximum met twice keeps the first column's indices (columns outer, rows inner).
  m(40, 90) = 1000;
  m(10, 91) = 1000;
  const Extremes2D e = FindExtremes(m);
  EXPECT_EQ(e.max, 1000);
  EXPECT_EQ(e.maxCol, 90);
  EXPECT_EQ(e.maxRow, 40);

  // Sums over a window against direct sums; entries outside the window stay as they were.
  const double base = 2.5;
  std::vector<double> rows(65, -7), cols(129, -7);
  WindowSums(m, {10, 20, 30, 50}, base, rows, cols);
  for (int j = 1; j <= 64; ++j) {
    double s = 0;
    for (int i = 30; i <= 50; ++i) s += m(j, i) - base;
    if (j >= 10 && j <= 20) EXPECT_NEAR(rows[j], s / 21, 1e-12);
    else EXPECT_EQ(rows[j], -7);
  }
  for (int i = 30; i <= 50; ++i) {
    double s = 0;
    for (int j = 10; j <= 20; ++j) s += m(j, i) - base;
    EXPECT_NEAR(cols[i], s / 11, 1e-12);
  }
  EXPECT_EQ(cols[29], -7);

  // Projections: the signed value of largest magnitude; on a tie the first one met.
  m(5, 3) = 2000 + base;
  m(5, 7) = -2000 + base;
  std::vector<double> pr(65), pc(129);
  Projections(m, base, pr, pc);
  EXPECT_EQ(pr[5], 2000);
  for (int i = 1; i <= 128; ++i) {
    double best = m(1, i) - base;
    for (int j = 2; j <= 64; ++j)
      if (std::fabs(m(j, i) - base) > std::fabs(best)) best = m(j, i) - base;
    EXPECT_EQ(pc[i], best) << i;
  }
}

TEST(Matrix2D, ImpossibleSizesAreRefused) {
  Matrix2D m;
  EXPECT_FALSE(m.Resize(-1, 5));
  EXPECT_TRUE(m.Empty());
  EXPECT_EQ(Matrix2D::BytesFor(255, 511), 256u * 512 * 8);
}

TEST(SineBell, OffsetsAndSquares) {
  const struct {
    double offset;
    bool squared;
    double first, middle;  // weights at the first point and halfway
  } cases[] = {{0, false, 0, 1}, {0.5, false, 1, std::sin(0.75 * M_PI)}, {0.5, true, 1, 0.5}};
  for (const auto& c : cases) {
    std::vector<double> re(101, 1.0), im(101, 2.0);
    ASSERT_TRUE(SineBellWindow(re, im, c.offset, c.squared));
    EXPECT_NEAR(re[0], c.first, 1e-15);
    EXPECT_EQ(re[100], 0.0);  // every bell ends at zero
    EXPECT_DOUBLE_EQ(im[37], 2 * re[37]);
    EXPECT_NEAR(re[50], c.middle, 1e-12);
  }
  std::vector<double> re(8, 1.0), im(8, 1.0);
  EXPECT_FALSE(SineBellWindow(re, im, 1.0, false));
  EXPECT_FALSE(SineBellWindow(re, im, -0.1, false));
  EXPECT_EQ(re[3], 1.0);
}
