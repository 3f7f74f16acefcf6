// Dashed lines with wide pens: patterns by device resolution, and the pattern carried on from one
// segment of a polyline to the next.
#include <gtest/gtest.h>

#include "display/StyleLine.h"

using namespace sorvel;

TEST(StyleLine, PatternLengthsFollowTheResolution) {
  const struct {
    double dpi;
    TLStyle style;
    std::vector<int> pattern;
  } cases[] = {
      {600, TLStyle::lsDash, {42, 42}},
      {96, TLStyle::lsDash, {7, 7}},
      {96, TLStyle::lsDot, {1, 3}},
      {72, TLStyle::lsDashDot, {6, 4, 2, 4}},
      {72, TLStyle::lsDashDotDot, {12, 4, 4, 4, 4, 4}},
  };
  for (const auto& c : cases) {
    MemCanvas C(10, 10);
    C.dpi = c.dpi;
    StyleLine L;
    L.SetStyle(C, c.style, 0);
    EXPECT_EQ(L.FWidth, 1);  // a width below 1 draws one pixel wide
    ASSERT_EQ(L.NoOfPattern, static_cast<int>(c.pattern.size()));
    int unit = 0;
    for (std::size_t i = 0; i < c.pattern.size(); ++i) {
      EXPECT_EQ(L.Pattern[i + 1], c.pattern[i]) << c.dpi;
      unit += c.pattern[i];
    }
    EXPECT_EQ(L.UnitLength, unit);
  }
}

TEST(StyleLine, ThePatternRunsOnAcrossSegments) {
  MemCanvas C(120, 5);
  C.dpi = 600;
  C.setPen(0, 1);
  StyleLine L;
  L.SetStyle(C, TLStyle::lsDash, 1);
  L.MovePTo(C, 0, 2);
  L.LinePTo(C, 30, 2);
  L.LinePTo(C, 30, 2);  // a zero-length piece changes nothing
  EXPECT_EQ(L.PPattern, 1);
  EXPECT_EQ(L.PPoint, 31);
  L.LinePTo(C, 60, 2);
  EXPECT_EQ(L.PPattern, 2);
  EXPECT_EQ(L.PPoint, 19);
  // One 42-pixel dash: the whole first segment and 12 pixels of the second, then the gap.
  for (int x = 0; x < 60; ++x) EXPECT_EQ(C.pixel(x, 2) == 0u, x < 42) << x;
  // The gap ends 24 pixels further on, in a third segment.
  L.LinePTo(C, 100, 2);
  for (int x = 60; x < 100; ++x) EXPECT_EQ(C.pixel(x, 2) == 0u, x >= 84) << x;
  // MovePTo starts the pattern afresh.
  L.MovePTo(C, 0, 4);
  EXPECT_EQ(L.PPattern, 1);
  EXPECT_EQ(L.PPoint, 1);
}

TEST(StyleLine, SolidIsAPlainLine) {
  MemCanvas C(20, 3);
  C.setPen(0, 1);
  StyleLine L;
  L.SetStyle(C, TLStyle::lsSolid, 3);
  L.MovePTo(C, 0, 1);
  L.LinePTo(C, 15, 1);
  for (int x = 0; x < 15; ++x) EXPECT_EQ(C.pixel(x, 1), 0u) << x;
  EXPECT_EQ(C.penWidth, 3);
}
