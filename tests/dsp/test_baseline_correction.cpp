// Baseline correction: the baseline of lines on a known baseline comes back, through points
// found automatically or picked, by the polynomial, the asymmetric smoother and the automatic
// choice; the smoother's banded solve; refused input.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Synthetic.h"
#include "dsp/BaselineCorrection.h"

using namespace sorvel::dsp;
using sorvel::test::Lorentzian;

namespace {

// Lorentzian lines (the largest of height 1) on a baseline, with noise of deviation `noise`.
struct Spectrum {
  std::vector<double> y, truth;
};

template <class Baseline>
Spectrum LinesOn(int n, double noise, Baseline baseline, std::uint64_t seed = 1) {
  sorvel::test::Noise g(seed);
  Spectrum s;
  s.y.resize(n);
  s.truth.resize(n);
  const struct {
    double at, h, w;
  } lines[] = {{0.12, 0.4, 10}, {0.3, 1.0, 6}, {0.31, 0.5, 6}, {0.55, 0.7, 14}, {0.62, 0.2, 8}, {0.86, 0.8, 5}};
  for (int i = 0; i < n; ++i) {
    const double x = i;
    double v = 0;
    for (const auto& l : lines) v += Lorentzian(x, l.at * n, l.h, l.w);
    s.truth[i] = baseline(2.0 * i / (n - 1) - 1);
    s.y[i] = v + s.truth[i] + noise * g();
  }
  return s;
}

double Cubic(double t) { return 0.05 + 0.08 * t - 0.1 * t * t + 0.06 * t * t * t; }
// Three periods of a roll and a slope: beyond any polynomial of order 7.
double Roll(double t) { return 0.03 * std::sin(3 * M_PI * t + 0.4) + 0.02 * t; }

BaselineSpec Spec(BaselineModel model, int order = 3, double lambda = 0) {
  BaselineSpec s;
  s.model = model;
  s.order = order;
  s.lambda = lambda;
  return s;
}

double LargestError(const std::vector<double>& a, const std::vector<double>& b) {
  double e = 0;
  for (std::size_t i = 0; i < a.size(); ++i) e = std::max(e, std::abs(a[i] - b[i]));
  return e;
}

}  // namespace

// The check of the issue: the cubic baseline under Lorentzian lines comes back within 1e-3 of the
// largest line, whichever way it is estimated.
TEST(BaselineCorrection, CubicUnderLorentziansComesBack) {
  const Spectrum s = LinesOn(16384, 1e-4, Cubic);
  const struct {
    const char* name;
    BaselineSpec spec;
  } cases[] = {
      {"polynomial 3, automatic points", Spec(BaselineModel::Polynomial, 3)},
      {"polynomial 5, automatic points", Spec(BaselineModel::Polynomial, 5)},
      {"Whittaker", Spec(BaselineModel::Whittaker)},
      {"auto", Spec(BaselineModel::Auto)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BaselineResult r = CorrectBaseline(s.y, c.spec);
    ASSERT_TRUE(r.status) << AnalysisMessage(r.status);
    EXPECT_LT(LargestError(r.baseline, s.truth), 1e-3);
    for (std::size_t i = 0; i < s.y.size(); ++i) ASSERT_EQ(r.corrected[i], s.y[i] - r.baseline[i]);
    // No point on a line is taken for baseline.
    EXPECT_FALSE(r.used[static_cast<std::size_t>(0.3 * 16384)]);
    EXPECT_FALSE(r.used[static_cast<std::size_t>(0.86 * 16384)]);
  }
  // The automatic choice needs no more than the cubic.
  const BaselineResult a = AutoBaseline(s.y);
  EXPECT_EQ(a.model, BaselineModel::Polynomial);
  EXPECT_LE(a.order, 3);
  EXPECT_NEAR(a.noise, 1e-4, 1e-5);
}

// Ranges picked by the user: only their points count, whatever lies elsewhere.
TEST(BaselineCorrection, PickedRangesAreTheOnlyPoints) {
  Spectrum s = LinesOn(4096, 0, Cubic);
  const std::vector<PointRange> ranges = {{1, 300}, {1500, 1900}, {3000, 2600}, {4000, 5000}};
  const BaselineResult r = PolynomialBaseline(s.y, 3, ranges);
  ASSERT_TRUE(r.status) << AnalysisMessage(r.status);
  // Exact data and a cubic: the fit is the baseline up to the lines' wings in the ranges.
  EXPECT_LT(LargestError(r.baseline, s.truth), 5e-4);
  EXPECT_EQ(std::count(r.used.begin(), r.used.end(), 1), 300 + 401 + 401 + 97);
  // A line in a picked range pulls the baseline up: the points are the user's, not filtered.
  const BaselineResult over = PolynomialBaseline(s.y, 0, std::vector<PointRange>{{1200, 1300}});
  ASSERT_TRUE(over.status);
  EXPECT_GT(over.baseline[0], s.truth[1228] + 0.05);
}

// Broad rolls: the smoother follows what no polynomial of order 7 does, and the automatic choice
// takes it for that reason; past 65536 points (a smoothing beyond 1e10) it runs on blocks of
// points and still does.
TEST(BaselineCorrection, SmootherFollowsRolls) {
  for (int n : {16384, 262144}) {
    SCOPED_TRACE(n);
    const Spectrum s = LinesOn(n, 1e-4, Roll);
    const BaselineResult w = WhittakerBaseline(s.y, DefaultSmoothing(n), DefaultAsymmetry);
    ASSERT_TRUE(w.status) << AnalysisMessage(w.status);
    EXPECT_LT(LargestError(w.baseline, s.truth), 1e-3);
    // The polynomial misses the roll, or loses its points trying.
    const BaselineResult p = PolynomialBaseline(s.y, 7, {});
    if (p.status) EXPECT_GT(LargestError(p.baseline, s.truth), 2e-3);
    else EXPECT_EQ(p.status.fault, AnalysisFault::Singular);
    const BaselineResult a = AutoBaseline(s.y);
    EXPECT_EQ(a.model, BaselineModel::Whittaker);
    EXPECT_LT(LargestError(a.baseline, s.truth), 1e-3);
  }
}

// A flat offset needs order 0; noise alone is all baseline.
TEST(BaselineCorrection, AutomaticChoiceTakesTheLowestOrderThatDoes) {
  sorvel::test::Noise g(7);
  std::vector<double> flat(8192);
  for (double& v : flat) v = 2.5 + 0.01 * g();
  const BaselineResult r = AutoBaseline(flat);
  ASSERT_TRUE(r.status);
  EXPECT_EQ(r.model, BaselineModel::Polynomial);
  EXPECT_EQ(r.order, 0);
  EXPECT_NEAR(r.baseline[4000], 2.5, 1e-3);
  EXPECT_GT(std::count(r.used.begin(), r.used.end(), 1), 7000);
}

// The banded solve against the normal equations written out: (W + lambda D'D) z = W y.
TEST(BaselineCorrection, SmootherSolvesItsEquations) {
  for (int n : {3, 4, 5, 9, 40}) {
    SCOPED_TRACE(n);
    sorvel::test::Noise g(static_cast<std::uint64_t>(n));
    std::vector<double> y(n), w(n), z(n);
    for (int i = 0; i < n; ++i) {
      y[i] = std::sin(i * 0.7) + g();
      w[i] = i % 3 == 0 ? 1e-3 : 1;
    }
    const double lambda = 37;
    WhittakerSmooth(y, w, lambda, z);
    std::vector<double> d2(n, 0.0);  // D'D z
    for (int r = 0; r + 2 < n; ++r) {
      const double d = z[r] - 2 * z[r + 1] + z[r + 2];
      d2[r] += d;
      d2[r + 1] -= 2 * d;
      d2[r + 2] += d;
    }
    for (int i = 0; i < n; ++i) EXPECT_NEAR(w[i] * z[i] + lambda * d2[i], w[i] * y[i], 1e-10);
  }
}

TEST(BaselineCorrection, RefusesWhatItCannotDo) {
  const Spectrum s = LinesOn(2048, 1e-3, Cubic);
  std::vector<double> holed = s.y;
  holed[99] = std::numeric_limits<double>::quiet_NaN();
  const std::vector<PointRange> few = {{10, 12}};
  const std::vector<PointRange> bunched = {{1000, 1007}};
  const std::vector<PointRange> outside = {{3000, 4000}};
  const struct {
    const char* name;
    BaselineResult r;
    AnalysisFault fault;
    std::int64_t value;
  } cases[] = {
      {"order 8", PolynomialBaseline(s.y, 8, {}), AnalysisFault::Order, 8},
      {"order -1", CorrectBaseline(s.y, Spec(BaselineModel::Polynomial, -1)), AnalysisFault::Order, -1},
      {"lambda 0", WhittakerBaseline(s.y, 0, 1e-3), AnalysisFault::Smoothing, 0},
      {"lambda negative", CorrectBaseline(s.y, Spec(BaselineModel::Whittaker, 3, -5)), AnalysisFault::Smoothing, 0},
      {"lambda NaN", WhittakerBaseline(s.y, std::nan(""), 1e-3), AnalysisFault::Smoothing, 0},
      {"asymmetry 0", WhittakerBaseline(s.y, 1e5, 0), AnalysisFault::Asymmetry, 0},
      {"asymmetry 0.5", WhittakerBaseline(s.y, 1e5, 0.5), AnalysisFault::Asymmetry, 0},
      {"not a number", AutoBaseline(holed), AnalysisFault::NotFinite, 100},
      {"too short", AutoBaseline(std::vector<double>(5, 1.0)), AnalysisFault::TooShort, 5},
      {"three points for a cubic", PolynomialBaseline(s.y, 3, few), AnalysisFault::TooFewBaselinePoints, 3},
      {"ranges outside", PolynomialBaseline(s.y, 1, outside), AnalysisFault::TooFewBaselinePoints, 0},
      {"eight neighbours for order 7", PolynomialBaseline(s.y, 7, bunched), AnalysisFault::Singular, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.r.status.fault, c.fault);
    EXPECT_EQ(c.r.status.value, c.value);
    EXPECT_TRUE(c.r.baseline.empty());
    EXPECT_FALSE(AnalysisMessage(c.r.status).empty());
  }
}
