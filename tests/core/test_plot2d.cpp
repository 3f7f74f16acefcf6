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

namespace {

// A 1024 x 1024 spectrum of which a window is shown; the axes need only the window.
struct Window2D : Plot2DSource {
  std::int32_t f1Start = 1, f1Stop = 1024, f2Start = 1, f2Stop = 1024;
  MemCanvas axis1{42, 400}, axis2{400, 42};
  dsp::Matrix2D RR;
  Spectrum2DView Spectrum() const override {
    Spectrum2DView v;
    v.RR = &RR;
    v.f1Start = f1Start, v.f1Stop = f1Stop, v.f2Start = f2Start, v.f2Stop = f2Stop;
    return v;
  }
  Pictures2D Pictures() const override {
    Pictures2D p;
    p.axis1 = &axis1, p.axis2 = &axis2;
    p.axis1Width = 42, p.axis1Height = 400, p.axis2Width = 400, p.axis2Height = 42;
    return p;
  }
};

// 10 ppm over 1024 points around 4.7 ppm at 400 MHz.
void Axis(Par& d) {
  d.points0 = 1024;
  d.ref_point0 = 513;
  d.ppm00 = 4.7;
  d.ppm_per_point0 = 10.0 / 1024;
  d.obsrf0 = 400;
  d.Hz_per_point0 = 4000.0 / 1024;
  d.UAxis0 = Axis_Unit::ppm;
}

double PpmOf(const Par& d, double point) { return d.ppm00 + (d.ref_point0 - point) * d.ppm_per_point0; }

bool OneTwoFive(double step) {
  const double m = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  return std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6;
}

}  // namespace

TEST(Plot2DAxes, BothAxesLabelOneTwoFiveStepsAtEveryZoomOnScreenAndOnPaper) {
  struct Case {
    const char* what;
    std::int32_t first, last;
    double scale;  // 1: the window's own pictures; else a page
  };
  const Case cases[] = {{"whole", 1, 1024, 1}, {"zoomed", 300, 700, 1}, {"a few points", 500, 530, 1},
                        {"zoomed, on paper", 300, 700, 2.5}, {"a few points, on paper", 500, 530, 2.5}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Session S;
    Axis(S.Dim1);
    Axis(S.Dim2);
    Plot1D axes(S);
    Window2D src;
    src.f1Start = src.f2Start = c.first;
    src.f1Stop = src.f2Stop = c.last;
    Plot2D plot(S, axes, src);
    plot.sclX = plot.sclY = plot.scl_Font = c.scale;
    const int side = static_cast<int>(500 * c.scale);
    MemCanvas page1(side, side), page2(side, side);
    MemCanvas& C1 = c.scale == 1 ? src.axis1 : page1;
    plot.Reset_F1_Axis(C1, 0, 0);
    plot.Reset_F2_Axis(c.scale == 1 ? src.axis2 : page2, 0, 0);
    const double first = PpmOf(S.Dim1, c.first), last = PpmOf(S.Dim1, c.last);
    for (const TickChoice* t : {&plot.F1Ticks, &plot.F2Ticks}) {
      ASSERT_GT(t->step, 0);
      EXPECT_TRUE(OneTwoFive(t->step)) << t->step;
      EXPECT_GE(t->labels.size(), 3u);
      EXPECT_LE(t->labels.size(), 12u);
      for (const AxisLabel& l : t->labels) {
        EXPECT_TRUE(l.value < first && l.value > last) << l.value;
        EXPECT_NEAR(l.value / t->step, std::round(l.value / t->step), 1e-6);
        EXPECT_EQ(l.text, TickText(l.value, StepDecimals(t->step)));
      }
    }
    // The F1 labels are written beside their ticks, the highest shift lowest (as on the map),
    // and none runs off the axis.
    std::vector<MemCanvas::TextCall> written;
    for (const auto& tc : C1.texts)
      for (const AxisLabel& l : plot.F1Ticks.labels)
        if (tc.text == l.text) written.push_back(tc);
    ASSERT_EQ(written.size(), plot.F1Ticks.labels.size());
    const int axisEnd = static_cast<int>(std::lround(400 * c.scale));
    for (std::size_t k = 0; k < written.size(); ++k) {
      EXPECT_GE(written[k].y, 0);
      EXPECT_LE(written[k].y + C1.textHeight(written[k].text), axisEnd);
      if (k > 0) EXPECT_LT(written[k].y, written[k - 1].y);  // values falling upwards
    }
  }
}
