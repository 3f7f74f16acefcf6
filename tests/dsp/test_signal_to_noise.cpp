// Signal-to-noise: the definitions on regions whose level, rms and trends are known by
// construction, and refused regions.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "dsp/SignalToNoise.h"

using namespace sorvel::dsp;

namespace {

// Points 1..200 noise alternating +-1 about `level` (rms exactly 1), on a slope; a line of
// height 40 above the level with its top at point 300 (between 299 and 301, symmetric).
std::vector<double> Spectrum(double level, double slope) {
  std::vector<double> y(400, level);
  for (int i = 0; i < 200; ++i) y[i] = level + (i % 2 ? 1 : -1) + slope * (i - 99.5);
  y[298] = level + 30;
  y[299] = level + 40;
  y[300] = level + 30;
  return y;
}

}  // namespace

TEST(SignalToNoise, DefinitionsOnAKnownRegion) {
  const SignalToNoise flat = MeasureSignalToNoise(Spectrum(5, 0), {250, 350}, {1, 200});
  ASSERT_TRUE(flat.status) << AnalysisMessage(flat.status);
  EXPECT_NEAR(flat.level, 5, 1e-12);
  EXPECT_NEAR(flat.rms, 1, 1e-12);
  EXPECT_NEAR(flat.height, 40, 1e-12);  // the parabola's vertex is the middle point
  EXPECT_NEAR(flat.position, 300, 1e-12);
  EXPECT_NEAR(flat.snr, 20, 1e-12);
  // With a trend removed the deviation counts the degrees of freedom the trend took:
  // the alternating values are nearly orthogonal to a line and a parabola.
  EXPECT_NEAR(flat.sdLine, std::sqrt(200.0 / 198), 1e-4);
  EXPECT_NEAR(flat.snrLine, 40 / (2 * std::sqrt(200.0 / 198)), 1e-3);
  EXPECT_NEAR(flat.sdParabola, std::sqrt(200.0 / 197), 1e-3);

  // A tilted noise region: the slope is noise to the plain rms, not to the detrended deviation.
  const SignalToNoise tilted = MeasureSignalToNoise(Spectrum(5, 0.05), {350, 250}, {200, 1});
  ASSERT_TRUE(tilted.status);
  const double slopeRms = 0.05 * std::sqrt((200.0 * 200 - 1) / 12);  // rms of a line over 200 points
  EXPECT_NEAR(tilted.rms, std::sqrt(1 + slopeRms * slopeRms), 0.02);
  EXPECT_NEAR(tilted.sdLine, flat.sdLine, 1e-9);
  EXPECT_GT(tilted.snrLine, 3 * tilted.snr);
}

TEST(SignalToNoise, RefusedRegions) {
  std::vector<double> holed = Spectrum(0, 0);
  holed[10] = std::numeric_limits<double>::quiet_NaN();
  const struct {
    const char* name;
    SignalToNoise r;
    AnalysisFault fault;
    std::int64_t value;
  } cases[] = {
      {"noise region of 3 points", MeasureSignalToNoise(Spectrum(0, 0), {250, 350}, {10, 12}), AnalysisFault::NoNoiseRegion, 3},
      {"noise region outside", MeasureSignalToNoise(Spectrum(0, 0), {250, 350}, {500, 600}), AnalysisFault::NoNoiseRegion, 0},
      {"signal region outside", MeasureSignalToNoise(Spectrum(0, 0), {-20, -5}, {1, 200}), AnalysisFault::NoSignal, 0},
      {"not a number", MeasureSignalToNoise(holed, {250, 350}, {1, 200}), AnalysisFault::NotFinite, 11},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.r.status.fault, c.fault);
    EXPECT_EQ(c.r.status.value, c.value);
    EXPECT_EQ(c.r.snr, 0);
  }
}
