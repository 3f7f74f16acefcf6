// Relaxation fits: known parameters recovered from noisy synthetic curves within their standard
// errors, and the cases where there is no fit to give.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "dsp/RelaxationFit.h"

using namespace sorvel::dsp;

namespace {

TEST(RelaxationFit, RecoversKnownParametersFromNoisyCurves) {
  const struct {
    const char* name;
    RelaxationModel m;
    double I0, B, T;
    std::vector<double> t;
  } cases[] = {
      {"inversion recovery", RelaxationModel::InversionRecovery, 1.0e6, -1.9e6, 1.4,
       {0.01, 0.1, 0.25, 0.5, 1, 2, 3, 4, 5, 10}},
      {"saturation recovery", RelaxationModel::SaturationRecovery, 5.5e10, 1.0e8, 4.2, {1, 2, 3, 5, 7, 10, 15, 20, 50}},
      {"decay", RelaxationModel::Decay, 820, 15, 0.035, {0.002, 0.005, 0.01, 0.02, 0.03, 0.05, 0.08, 0.12, 0.2, 0.3}},
      {"inversion recovery, delays in descending order", RelaxationModel::InversionRecovery, -3.0, 5.5, 0.8,
       {8, 6, 4, 3, 2, 1.5, 1, 0.7, 0.5, 0.25, 0.1, 0.05}},
  };
  std::mt19937 rng(20250615);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const double sigma = 0.01 * std::max(std::abs(c.I0), std::abs(c.B));
    std::normal_distribution<double> noise(0, sigma);
    int within = 0, runs = 0;
    for (int run = 0; run < 20; ++run) {
      std::vector<double> y;
      for (double t : c.t) y.push_back(RelaxationValue(c.m, c.I0, c.B, c.T, t) + noise(rng));
      const RelaxationFit f = FitRelaxation(c.m, c.t, y);
      ASSERT_TRUE(f.ok) << f.error;
      ++runs;
      // the error estimates are honest: the truth lies within a few standard errors (with few
      // degrees of freedom and a non-linear model the tails are wider than normal: four)
      EXPECT_NEAR(f.T, c.T, 4 * f.T_err);
      EXPECT_NEAR(f.I0, c.I0, 4 * f.I0_err);
      EXPECT_NEAR(f.B, c.B, 4 * f.B_err);
      EXPECT_LT(f.T_err, 0.2 * c.T);
      EXPECT_NEAR(f.rms, sigma, sigma);
      if (std::abs(f.T - c.T) <= f.T_err) ++within;
    }
    // and not pessimistic either: about two thirds within one standard error
    EXPECT_GE(within, runs / 3);
  }
}

TEST(RelaxationFit, ExactCurvesComeBackExactly) {
  const std::vector<double> t = {0.1, 0.3, 0.9, 2.7, 8.1};
  std::vector<double> y;
  for (double x : t) y.push_back(RelaxationValue(RelaxationModel::SaturationRecovery, 2.0, 0.5, 1.3, x));
  const RelaxationFit f = FitRelaxation(RelaxationModel::SaturationRecovery, t, y);
  ASSERT_TRUE(f.ok) << f.error;
  EXPECT_NEAR(f.T, 1.3, 1e-8);
  EXPECT_NEAR(f.I0, 2.0, 1e-8);
  EXPECT_NEAR(f.B, 0.5, 1e-8);
  EXPECT_LT(f.rms, 1e-9);
}

TEST(RelaxationFit, SaysWhyThereIsNoFit) {
  const double nan = std::nan("");
  const struct {
    const char* name;
    std::vector<double> t, y;
    std::string error;
  } cases[] = {
      {"fewer points than parameters", {1, 2, 3}, {1, 2, 3}, "a fit of 3 parameters needs at least 4 points; the series has 3"},
      {"as many points as parameters", {1, 2, 3}, {3, 2, 1}, "a fit of 3 parameters needs at least 4 points; the series has 3"},
      {"no points", {}, {}, "a fit of 3 parameters needs at least 4 points; the series has 0"},
      {"lengths differ", {1, 2, 3, 4}, {1, 2}, "the series has 4 times but 2 values"},
      {"not a number", {1, 2, 3, 4, 5}, {1, nan, 3, 4, 5}, "the series holds values that are not numbers"},
      {"one time only", {2, 2, 2, 2, 2}, {1, 2, 3, 4, 5}, "all points of the series have the same time"},
      {"no relaxation to see", {1, 2, 3, 4, 5, 6}, {5, 5, 5, 5, 5, 5}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const RelaxationFit f = FitRelaxation(RelaxationModel::Decay, c.t, c.y);
    EXPECT_FALSE(f.ok);
    if (!c.error.empty()) EXPECT_EQ(f.error, c.error);
    else EXPECT_FALSE(f.error.empty());
  }
}

}  // namespace
