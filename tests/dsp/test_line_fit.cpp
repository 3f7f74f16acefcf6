// Line fitting: an overlapped doublet in noise comes back within its standard errors in each
// shape, the errors are the scatter they claim, the automatic count, shared widths, and refused
// input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "Synthetic.h"
#include "dsp/LineFit.h"

using namespace sorvel::dsp;

namespace {

// Lines on a small offset, with noise, over points 1..n.
std::vector<double> Make(LineShape shape, const std::vector<Line>& lines, int n, double noise, std::uint64_t seed,
                         double offset = 0.01) {
  sorvel::test::Noise g(seed);
  std::vector<double> y(n);
  for (int i = 0; i < n; ++i) {
    double v = offset;
    for (const Line& l : lines) v += LineValue(shape, l, i + 1);
    y[i] = v + noise * g();
  }
  return y;
}

// Two lines 1.2 widths apart: one shoulder, not two peaks, when the widths differ.
const std::vector<Line> Doublet = {{480, 1.0, 14, 0.7}, {497, 0.55, 10, 0.7}};

}  // namespace

// The check of the issue: positions, widths and areas within three standard errors, in each shape
// (the doublet made in that shape, with the pseudo-Voigt's mixing fitted too).
TEST(LineFit, OverlappedDoubletWithinItsErrors) {
  for (LineShape shape : {LineShape::Lorentzian, LineShape::Gaussian, LineShape::PseudoVoigt}) {
    SCOPED_TRACE(static_cast<int>(shape));
    const auto y = Make(shape, Doublet, 1000, 0.01, 11);
    LineFitSpec spec;
    spec.region = {400, 580};
    spec.shape = shape;
    spec.lines = 2;
    const LineFitResult r = FitLines(y, spec);
    ASSERT_TRUE(r.status) << AnalysisMessage(r.status);
    ASSERT_EQ(r.lines.size(), 2u);
    for (std::size_t k = 0; k < 2; ++k) {
      const Line& want = Doublet[k];
      const FittedLine& got = r.lines[k];
      EXPECT_NEAR(got.line.position, want.position, 3 * got.error.position);
      EXPECT_NEAR(got.line.width, want.width, 3 * got.error.width);
      EXPECT_NEAR(got.area, LineArea(shape, want), 3 * got.areaError);
      EXPECT_GT(got.error.position, 0);
      if (shape == LineShape::PseudoVoigt) {
        EXPECT_NEAR(got.line.mixing, 0.7, 3 * got.error.mixing + 1e-9);
      }
    }
    EXPECT_NEAR(r.offset, 0.01, 3 * r.offsetError);
    EXPECT_NEAR(r.residualRms, 0.01, 0.002);
    // The arrays a plot draws: the sum is the lines on the offset, the residual what is left.
    ASSERT_EQ(r.sum.size(), 181u);
    ASSERT_EQ(r.components.size(), 2u);
    EXPECT_NEAR(r.sum[80], r.offset + r.components[0][80] + r.components[1][80], 1e-12);
    EXPECT_DOUBLE_EQ(r.residual[80], y[479] - r.sum[80]);
  }
}

// Standard errors that mean what they say: over many noise draws the positions and areas scatter
// by about the errors reported (a covariance left unscaled, or scaled twice, is far off).
TEST(LineFit, ErrorsAreTheScatter) {
  const int draws = 120;
  double pos = 0, pos2 = 0, area = 0, area2 = 0, reportedPos = 0, reportedArea = 0;
  for (int d = 0; d < draws; ++d) {
    const auto y = Make(LineShape::Lorentzian, Doublet, 1000, 0.02, 100 + d);
    LineFitSpec spec;
    spec.region = {400, 580};
    spec.start = Doublet;
    const LineFitResult r = FitLines(y, spec);
    ASSERT_TRUE(r.status) << AnalysisMessage(r.status);
    const FittedLine& f = r.lines[1];
    pos += f.line.position;
    pos2 += f.line.position * f.line.position;
    area += f.area;
    area2 += f.area * f.area;
    reportedPos += f.error.position / draws;
    reportedArea += f.areaError / draws;
  }
  const double sdPos = std::sqrt(pos2 / draws - std::pow(pos / draws, 2));
  const double sdArea = std::sqrt(area2 / draws - std::pow(area / draws, 2));
  EXPECT_NEAR(sdPos / reportedPos, 1, 0.25);
  EXPECT_NEAR(sdArea / reportedArea, 1, 0.25);
}

// Without a count the fit finds the lines: the two picked peaks and then the shoulder the
// residual shows; noise alone adds nothing.
TEST(LineFit, AutomaticCountAddsTheShoulder) {
  const std::vector<Line> three = {{300, 1.0, 8, 1}, {330, 0.8, 8, 1}, {342, 0.3, 8, 1}};
  const auto y = Make(LineShape::Lorentzian, three, 600, 0.003, 5);
  LineFitSpec spec;
  spec.region = {250, 400};
  const LineFitResult r = FitLines(y, spec);
  ASSERT_TRUE(r.status) << AnalysisMessage(r.status);
  ASSERT_EQ(r.lines.size(), 3u);
  for (std::size_t k = 0; k < 3; ++k) EXPECT_NEAR(r.lines[k].line.position, three[k].position, 0.5);
  EXPECT_LT(r.residualRms, 1.2 * 0.003);
}

// One width for all lines: the fit reports the same width (and error) for each.
TEST(LineFit, SharedWidth) {
  const std::vector<Line> equal = {{200, 1.0, 9, 1}, {215, 0.6, 9, 1}, {240, 0.3, 9, 1}};
  const auto y = Make(LineShape::Lorentzian, equal, 400, 0.005, 9);
  LineFitSpec spec;
  spec.region = {150, 300};
  spec.lines = 3;
  spec.sharedWidth = true;
  const LineFitResult r = FitLines(y, spec);
  ASSERT_TRUE(r.status) << AnalysisMessage(r.status);
  ASSERT_EQ(r.lines.size(), 3u);
  for (const FittedLine& f : r.lines) {
    EXPECT_EQ(f.line.width, r.lines[0].line.width);
    EXPECT_EQ(f.error.width, r.lines[0].error.width);
  }
  EXPECT_NEAR(r.lines[0].line.width, 9, 3 * r.lines[0].error.width);
}

// The table for the notes: positions in ppm and widths in Hz on an axis, in points without one.
TEST(LineFit, TableUsesTheAxis) {
  const auto y = Make(LineShape::Lorentzian, Doublet, 1000, 0.01, 3);
  LineFitSpec spec;
  spec.region = {400, 580};
  spec.lines = 2;
  const LineFitResult r = FitLines(y, spec);
  ASSERT_TRUE(r.status);
  const PpmAxis axis{501, 5.0, 0.001, 400};  // point 480 at 5.021 ppm, 0.4 Hz per point
  // The row of line k: its tab-separated numbers.
  auto row = [](const std::string& table, int k) {
    std::istringstream lines(table);
    std::string line;
    for (int i = 0; i <= k + 1; ++i) std::getline(lines, line);
    std::vector<double> v;
    std::istringstream cells(line);
    for (std::string cell; std::getline(cells, cell, '\t');) v.push_back(std::stod(cell));
    return v;
  };
  const std::string t = LineFitTable(r, axis);
  EXPECT_NE(t.find("2 Lorentzian lines"), std::string::npos) << t;
  EXPECT_NE(t.find("Position (ppm)"), std::string::npos) << t;
  EXPECT_NE(t.find("Width (Hz)"), std::string::npos) << t;
  const auto first = row(t, 1);
  ASSERT_EQ(first.size(), 12u) << t;
  EXPECT_NEAR(first[1], 5.021, 1e-4);                       // ppm
  EXPECT_NEAR(first[3], 14 * 0.4, 3 * 0.4 * r.lines[0].error.width);  // Hz
  EXPECT_NEAR(first[9], r.lines[0].area, 1e-4 * r.lines[0].area);
  EXPECT_NEAR(first[11] + row(t, 2)[11], 100, 0.11);       // shares of the total area
  const std::string bare = LineFitTable(r, PpmAxis{});
  EXPECT_NE(bare.find("Position (point)"), std::string::npos) << bare;
  EXPECT_NEAR(row(bare, 1)[1], 480, 0.01);
  EXPECT_NEAR(row(bare, 1)[3], 14, 3 * r.lines[0].error.width);
}

TEST(LineFit, RefusesWhatItCannotFit) {
  const auto y = Make(LineShape::Lorentzian, Doublet, 1000, 0.01, 1);
  std::vector<double> holed = y;
  holed[449] = std::numeric_limits<double>::infinity();
  sorvel::test::Noise g(4);
  std::vector<double> noise(1000);
  for (double& v : noise) v = 0.01 * g();
  auto spec = [](PointRange region, int lines = 0, std::vector<Line> start = {}, int baselineOrder = 0) {
    LineFitSpec s;
    s.region = region;
    s.lines = lines;
    s.start = std::move(start);
    s.baselineOrder = baselineOrder;
    return s;
  };
  const struct {
    const char* name;
    LineFitResult r;
    AnalysisFault fault;
    std::int64_t value;
  } cases[] = {
      {"region of 3 points", FitLines(y, spec({480, 482})), AnalysisFault::TooShort, 3},
      {"region outside", FitLines(y, spec({2000, 3000})), AnalysisFault::TooShort, 0},
      {"not a number", FitLines(holed, spec({400, 580})), AnalysisFault::NotFinite, 450},
      {"noise only", FitLines(noise, spec({400, 580})), AnalysisFault::NoLines, 0},
      {"zero width", FitLines(y, spec({400, 580}, 0, {{480, 1, 0, 1}})), AnalysisFault::LineStart, 1},
      {"width NaN", FitLines(y, spec({400, 580}, 0, {{480, 1, 10, 1}, {490, 1, std::nan(""), 1}})),
       AnalysisFault::LineStart, 2},
      {"too many lines", FitLines(y, spec({470, 480}, 0, {{472, 1, 5, 1}, {475, 1, 5, 1}, {478, 1, 5, 1}})),
       AnalysisFault::TooManyLines, 3},
      {"baseline order 2", FitLines(y, spec({400, 580}, 2, {}, 2)), AnalysisFault::Order, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.r.status.fault, c.fault);
    EXPECT_EQ(c.r.status.value, c.value);
    EXPECT_TRUE(c.r.lines.empty());
  }
}
