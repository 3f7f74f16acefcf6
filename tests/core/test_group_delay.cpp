#include <gtest/gtest.h>

#include <limits>

#include "dsp/GroupDelay.h"

using namespace sorvel::dsp;

// The firmware generations: a table for versions 10 to 13, the stated delay for later ones.
TEST(GroupDelay, FromTheAcquisitionParameters) {
  const struct {
    double decim;
    long long dspfvs;
    double grpdly;
    double delay;  // 0: none
    int whole;
  } cases[] = {
      {24, 10, -1, 61.0208, 61},    // aspirin: the fraction the table's whole points leave
      {4, 10, 0, 66.625, 67},       // halves and more go up
      {3, 11, 0, 36.5, 37},
      {16, 12, 0, 71.625, 72},
      {8, 12, 0, 53.25, 53},        // naphtoic acid
      {96, 13, 0, 2.9948, 3},
      {128, 13, 0, 0, 0},           // version 13 lists no such factor
      {5, 10, 0, 0, 0},             // a factor no table has
      {3637.33333, 11, 0, 0, 0},    // not a whole factor
      {5000, 20, 67.9851226806641, 67.9851226806641, 68},
      {2432, 21, 76, 76, 76},       // coffee: a whole delay
      {2, 0, -1, 0, 0},             // -1: not stated
      {1, 0, 0, 0, 0},              // no filter
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "DECIM " << c.decim << " DSPFVS " << c.dspfvs);
    const auto d = BrukerGroupDelay(c.decim, c.dspfvs, c.grpdly);
    if (c.delay == 0) {
      EXPECT_FALSE(d.has_value());
      continue;
    }
    ASSERT_TRUE(d.has_value());
    EXPECT_DOUBLE_EQ(*d, c.delay);
    EXPECT_EQ(WholeDelayPoints(*d), c.whole);
  }
}

// The integer table of delays is the rounding of the exact one, entry by entry.
TEST(GroupDelay, WholePointsMatchTheIntegerTable) {
  const int decims[] = {2, 3, 4, 6, 8, 12, 16, 24, 32, 48, 64, 96, 128, 192, 256, 384, 512, 768, 1024, 1536, 2048};
  const int table[][4] = {{45, 46, 46, 3}, {34, 37, 37, 3}, {67, 48, 48, 3}, {59, 50, 50, 3}, {69, 53, 53, 3},
                          {60, 70, 70, 3}, {70, 72, 72, 3}, {61, 70, 70, 3}, {70, 73, 72, 3}, {61, 71, 71, 3},
                          {70, 73, 72, 3}, {62, 71, 71, 3}, {70, 73, 73, 0}, {62, 71, 71, 0}, {70, 72, 72, 0},
                          {62, 72, 72, 0}, {70, 72, 72, 0}, {62, 72, 72, 0}, {70, 72, 72, 0}, {62, 72, 72, 0},
                          {70, 72, 72, 0}};
  for (std::size_t r = 0; r < std::size(decims); ++r)
    for (int v = 0; v < 4; ++v) {
      const auto d = BrukerGroupDelay(decims[r], 10 + v, 0);
      EXPECT_EQ(d ? WholeDelayPoints(*d) : 0, table[r][v]) << "DECIM " << decims[r] << " DSPFVS " << 10 + v;
    }
}

TEST(GroupDelay, PhaseAndWholePoints) {
  EXPECT_DOUBLE_EQ(DelayPhase(0.02), 7.2);
  EXPECT_DOUBLE_EQ(DelayPhase(-0.015), -5.4);
  EXPECT_EQ(WholeDelayPoints(-1), -1);
  EXPECT_EQ(WholeDelayPoints(1e300), 1000000000);
  EXPECT_EQ(WholeDelayPoints(std::numeric_limits<double>::quiet_NaN()), 0);
}
