// The 2D plot on plain values, without the window: each side trace stands where the map shows
// what it is a trace of.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "display/Canvas.h"
#include "display/Plot1D.h"
#include "display/Plot2D.h"
#include "session/Session.h"

using namespace sorvel;

namespace {

// A 5 x 7 spectrum, zero but for one point.
struct OnePeak : Plot2DSource {
  static constexpr int Rows = 5, Cols = 7, PeakRow = 4, PeakCol = 6;
  dsp::Matrix2D RR;
  std::vector<double> sums = std::vector<double>(Cols + 1, 0.0);
  MemCanvas map{140, 100}, f1{40, 100}, f2{140, 40};
  OnePeak() {
    RR.Resize(Rows, Cols);
    RR(PeakRow, PeakCol) = 1;
  }
  Spectrum2DView Spectrum() const override {
    Spectrum2DView v;
    v.RR = &RR;
    v.sumF1 = v.projF1 = v.sumF2 = v.projF2 = &sums;
    v.max = 1;
    v.f1Start = 1, v.f1Stop = Rows, v.f2Start = 1, v.f2Stop = Cols;
    return v;
  }
  Pictures2D Pictures() const override {
    Pictures2D p;
    p.mapWidth = 140, p.mapHeight = 100, p.f1Width = 40, p.f2Height = 40;
    return p;
  }
};

// The first painted pixel along row `fixed` (alongRows) or down column `fixed`.
int firstInk(const MemCanvas& c, bool alongRows, int fixed) {
  const int n = alongRows ? c.width() : c.height();
  for (int k = 0; k < n; ++k)
    if ((alongRows ? c.pixel(k, fixed) : c.pixel(fixed, k)) != 0xFFFFFF) return k;
  return -1;
}

}  // namespace

TEST(Plot2DTraces, EachTracePeaksWhereItsCursorBarCrossesThePeak) {
  Session S;
  Plot1D axes(S);
  OnePeak src;
  Plot2D plot(S, axes, src);
  plot.Plot_F1(src.f1, OnePeak::PeakCol, 0, 0);
  plot.Plot_F2(src.f2, OnePeak::PeakRow, 0, 0);
  // The map's cursor bars: the F2 column at x, the F1 row at y (rows run up from the bottom).
  const int barX = static_cast<int>(std::lround(140.0 * (OnePeak::PeakCol - 1) / (OnePeak::Cols - 1)));
  const int barY = static_cast<int>(std::lround(100.0 * (OnePeak::PeakRow - OnePeak::Rows) / (1 - OnePeak::Rows)));
  // The F1 trace reaches out to its left edge (the largest value) only on the peak's row; the F2
  // trace up to its top only over the peak's column.
  EXPECT_EQ(firstInk(src.f1, true, barY), 0);
  EXPECT_GT(firstInk(src.f1, true, barY + 10), 0);
  EXPECT_EQ(firstInk(src.f2, false, barX), 0);
  EXPECT_GT(firstInk(src.f2, false, barX - 10), 0);
}
