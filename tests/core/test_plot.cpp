/*
 * These tests check how Plot1D turns session data into screen points and pixels on an in-memory
 * canvas. The fixture builds an App on a scripted desktop and a temporary settings file, points
 * the session at an 800 by 400 counting canvas, and sets the plot geometry. The tests cover how
 * FID and spectrum values are scaled into S.yp, how long traces are drawn, and how erasing a
 * trace, the axis or the baseline redraws and leaves the surface as it was. Other tests cover
 * tick-step choice, axis labels, the printer-scaled axis and font making. The checks read S.yp,
 * Plot1D's public fields, the canvas pixels and the texts the canvas records.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Canvas.h"
#include "display/Plot1D.h"
#include "basics/Color.h"
#include "basics/Numbers.h"

using namespace sorvel;

namespace {

// Blue is the high byte in these values, so yellow is 0x00FFFF and cyan is 0xFFFF00.
constexpr Color White = 0xFFFFFF, Black = 0x000000, Yellow = 0x00FFFF, Cyan = 0xFFFF00;

// A canvas that counts whole-trace polyline calls.
class CountingCanvas : public MemCanvas {
 public:
  using MemCanvas::MemCanvas;
  // Only whole polyline calls are counted. The long-trace test relies on this to tell a single
  // call apart from drawing segment by segment.
  int polylines = 0;
  void polyline(const std::vector<CanvasPoint>& pts) override {
    ++polylines;
    MemCanvas::polyline(pts);
  }
};

// An 800 x 400 surface with a 16-pixel axis font: axis area 37, plot area 5..358, axis at 363.
struct PlotTest : ::testing::Test {
  test::TempDir dir;
  test::ScriptedDesktop D;
  App app{D, dir.file("Sorvel")};
  Session& S = app.S;
  Plot1D& P = *app.Plot;
  CountingCanvas C{800, 400, White};

  PlotTest() {
    S.Bitmap = &C;
    S.ImageWidth = S.Xmax = 800;
    S.ImageHeight = 400;
    S.Yoff = 5;
    // YAxis is 363 and Ymax is 363 − 10 = 353, so traces span rows 5 through 358.
    S.YAxis = 400 - 37;
    S.Ymax = S.YAxis - 2 * S.Yoff;
    S.Colors = {White, Yellow, 0x0000FF, 0xFF00FF, 0x00FF00, 0xFF0000, 0x00FF00, Cyan, Black, White, 0};
    S.Axis_Font = {"Times New Roman", 16, "n", 0};
    S.Plot_Mode = P_Mode::line;
    S.FPmode = 0;
    S.ThinFID = false;
    // A black pen and font let the tests check that each drawing routine leaves them black
    // afterwards.
    C.setPen(Black);
    C.font.color = Black;
  }

  // Samples are 1-based, so index 0 of sigr and sigi is never written.
  void SetFID(int n, double (*re)(int), double (*im)(int)) {
    S.points = n;
    for (int i = 1; i <= n; ++i) {
      S.sigr[static_cast<std::size_t>(i)] = re(i);
      S.sigi[static_cast<std::size_t>(i)] = im(i);
    }
  }
  void DecayingFID(int n) {
    SetFID(n, [](int i) { return std::cos(i * 0.3) * std::exp(-i / 200.0); },
           [](int i) { return std::sin(i * 0.3) * std::exp(-i / 200.0); });
  }

  // Sets the trace parameters so that points 1..n run from `from` to `to` in ppm.
  void PpmAxis(int n, double from, double to) {
    S.points = n;
    S.start_p = 1;
    S.stop_p = n;
    S.Dim0 = Par{};
    S.Dim0.points0 = n;
    S.Dim0.ref_point0 = 1;
    S.Dim0.ppm00 = from;
    // The step is positive when the axis falls. For example, 10.3 down to −0.7 over 1024 points
    // gives 11 / 1023 ppm per point.
    S.Dim0.ppm_per_point0 = (from - to) / (n - 1);
    S.Dim0.obsrf0 = 400;
    S.Dim0.UAxis0 = S.Uaxis = Axis_Unit::ppm;
  }

  int CountRow(int y, Color c) const {
    int k = 0;
    for (int x = 0; x < C.width(); ++x) k += C.pixel(x, y) == c;
    return k;
  }
  std::vector<int> RowHits(int y) const {
    std::vector<int> xs;
    for (int x = 0; x < C.width(); ++x)
      if (C.pixel(x, y) != White) xs.push_back(x);
    return xs;
  }
  // Only texts made up of digits and minus signs are kept, which drops captions such as "Chemical
  // Shift / ppm".
  std::vector<std::string> Labels(std::size_t from = 0) const {
    std::vector<std::string> r;
    for (std::size_t k = from; k < C.texts.size(); ++k)
      if (C.texts[k].text.find_first_not_of("-0123456789") == std::string::npos) r.push_back(C.texts[k].text);
    return r;
  }
};

}  // namespace

TEST_F(PlotTest, FIDIsScaledToTheExtremesOfBothParts) {
  // The imaginary part is twice as large, so the real trace does not reach the top.
  SetFID(1024, [](int i) { return std::cos(i * 0.3); }, [](int i) { return 2 * std::sin(i * 0.3) + (i == 7 ? 0.5 : 0); });
  ASSERT_TRUE(P.Plot_FID());
  EXPECT_EQ(S.plot_point, 1024);
  // maxsig is the largest value over both parts. Here that is the imaginary peak at point 7, so in
  // mode 0 the real trace stays more than 20 pixels below the top.
  EXPECT_DOUBLE_EQ(P.maxsig, 2 * std::sin(7 * 0.3) + 0.5);
  EXPECT_EQ(S.yp[1].X, 1);
  EXPECT_EQ(S.yp[1024].X, 800);
  int top = 1 << 20, bottom = -1;
  for (int i = 1; i <= 1024; ++i) {
    top = std::min(top, S.yp[i].Y);
    bottom = std::max(bottom, S.yp[i].Y);
  }
  EXPECT_GT(top, S.Yoff + 20);
  EXPECT_LE(bottom, S.Yoff + S.Ymax);

  // In mode 1 the imaginary maximum maps to row Yoff and its minimum to Yoff + Ymax.
  S.FPmode = 1;  // the imaginary part holds both extremes
  ASSERT_TRUE(P.Plot_FID());
  EXPECT_EQ(S.yp[7].Y, S.Yoff);
  int lo = -1;
  for (int i = 1; i <= 1024; ++i) lo = std::max(lo, S.yp[i].Y);
  EXPECT_EQ(lo, S.Yoff + S.Ymax);
}

TEST_F(PlotTest, FlatFIDLiesAtTheTop) {
  // Equal extremes give a zero span. The points must still land on the top row instead of failing.
  SetFID(300, [](int) { return 3.0; }, [](int) { return 3.0; });
  ASSERT_TRUE(P.Plot_FID());
  for (int i = 1; i <= 300; ++i) ASSERT_EQ(S.yp[i].Y, S.Yoff) << i;
}

TEST_F(PlotTest, BothPartsShareTheWidth) {
  // Ramps make every y encode the index it was taken from.
  SetFID(10, [](int i) { return double(i); }, [](int i) { return double(-i); });
  S.FPmode = 2;
  ASSERT_TRUE(P.Plot_FID());
  ASSERT_EQ(S.plot_point, 10);
  // The ramps run from 10 down to −10, so sclY = 353 / −20 maps 10 to row Yoff and −10 to the
  // bottom row. The real half starts at x = 1, while the imaginary half has no +1. For example, i
  // = 6 gives Round(5 × 88.78) = 444.
  const double sclX = 799.0 / 9, sclY = S.Ymax / (-10.0 - 10.0);
  auto y = [&](double v) { return int(Round((v - 10) * sclY)) + S.Yoff; };
  for (int i = 1; i <= 5; ++i) {
    EXPECT_EQ(S.yp[i].X, Round((i - 1) * sclX) + 1);
    EXPECT_EQ(S.yp[i].Y, y(2 * i)) << "real point " << 2 * i;
  }
  for (int i = 6; i <= 10; ++i) {
    EXPECT_EQ(S.yp[i].X, Round((i - 1) * sclX));
    EXPECT_EQ(S.yp[i].Y, y(-2 * (i - 5))) << "imaginary point " << 2 * (i - 5);
  }

  // An odd count would reach one point past the trace; a stale value there must not show.
  SetFID(5, [](int i) { return double(i); }, [](int i) { return double(-i); });
  S.sigi[6] = -1e6;
  ASSERT_TRUE(P.Plot_FID());
  EXPECT_EQ(S.yp[5].Y, S.Yoff + S.Ymax);
}

TEST_F(PlotTest, ThinFIDTakesEveryNthPoint) {
  // For 8192 points, thinning takes every 16th point to give 512. In mode 2 each half takes every
  // 16th index, a step of 2 × 8. 300 points stay whole. The last case expects the first 512 of
  // 1000 points at a stride of 1.
  const struct { int points, fpmode; bool thin; int plotted, stride; } cases[] = {
      {8192, 0, true, 512, 16}, {300, 0, true, 300, 1}, {8192, 2, true, 1024, 8},
      {8192, 0, false, 8192, 1}, {1000, 1, true, 512, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << " points, FPmode " << c.fpmode << ", thin " << c.thin);
    SetFID(c.points, [](int i) { return double(i); }, [](int i) { return double(i); });
    S.FPmode = c.fpmode;
    S.ThinFID = c.thin;
    ASSERT_TRUE(P.Plot_FID());
    ASSERT_EQ(S.plot_point, c.plotted);
    // Value n maps to row Yoff and value 1 to the bottom row. Sample k therefore sits at Round((k
    // − n) × sclY) + Yoff. For example, i = 2 in the first case reads sample 32.
    const double sclY = S.Ymax / (1.0 - c.points);
    const int step = c.fpmode == 2 ? 2 * c.stride : c.stride;
    const int last = c.fpmode == 2 ? c.plotted / 2 : c.plotted;
    for (int i : {1, 2, last}) EXPECT_EQ(S.yp[i].Y, Round((i * step - c.points) * sclY) + S.Yoff) << i;
  }
}

TEST_F(PlotTest, ErasingATraceRestoresTheSurface) {
  PpmAxis(4096, 10.3, -0.7);
  P.Plot_Axis();
  const auto before = C.pixels;
  // cls must undo every combination of plot mode, FPmode and thinning, and leave the pen black.
  for (P_Mode mode : {P_Mode::line, P_Mode::dot})
    for (int fp : {0, 1, 2})
      for (bool thin : {false, true}) {
        SCOPED_TRACE(testing::Message() << "dot " << (mode == P_Mode::dot) << " FPmode " << fp << " thin " << thin);
        S.Plot_Mode = mode;
        S.FPmode = fp;
        S.ThinFID = thin;
        DecayingFID(4096);
        ASSERT_TRUE(P.Plot_FID());
        ASSERT_NE(C.pixels, before);
        P.cls();
        EXPECT_EQ(C.pixels, before);
        EXPECT_EQ(C.penColor, Black);
      }
}

TEST_F(PlotTest, DotModeMarksPointsOnAThinLine) {
  S.Plot_Mode = P_Mode::dot;
  DecayingFID(200);
  ASSERT_TRUE(P.Plot_FID());
  for (int i = 1; i <= 200; ++i) ASSERT_EQ(C.pixel(S.yp[i].X, S.yp[i].Y), Black) << i;
  bool line = false;
  // The cyan pixels come from the thin line that joins the black dots.
  for (Color p : C.pixels) line = line || p == Cyan;
  EXPECT_TRUE(line);
  EXPECT_EQ(C.penColor, Black);
}

TEST_F(PlotTest, LongTracesAreDrawnSegmentBySegment) {
  auto fill = [&](int n) {
    S.plot_point = n;
    for (int i = 1; i <= n; ++i) S.yp[i] = {(i * 13) % 800, (i * 7) % 350};
  };
  // 16382 points still go out in a single polyline call. One point more makes Plot_XY draw with no
  // polyline call at all, yet the pixels must match one polyline through the same points.
  fill(16382);
  P.Plot_XY();
  EXPECT_EQ(C.polylines, 1);

  fill(16383);
  C.polylines = 0;
  // The canvas is reset to white so that its pixels can be compared with a fresh reference canvas.
  C.pixels.assign(C.pixels.size(), White);
  P.Plot_XY();
  EXPECT_EQ(C.polylines, 0);
  // Same pixels as one polyline through the same points.
  MemCanvas ref(800, 400, White);
  std::vector<CanvasPoint> pts;
  for (int i = 1; i <= 16383; ++i) pts.push_back({S.yp[i].X, S.yp[i].Y});
  ref.polyline(pts);
  EXPECT_EQ(C.pixels, ref.pixels);
}

TEST_F(PlotTest, RottenFIDIsReportedAndClosesTheData) {
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct { double r3, i2; const char* text; } cases[] = {
      {nan, 0, "Your FID is rotten!! 2 -1"},
      {inf, 0, "Your FID is rotten!! INF -1"},
      {0, -inf, "Your FID is rotten!! 2 -INF"},
  };
  MainWindowLogic& F = *app.mainWindow;
  const auto before = C.pixels;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    S.points = 4;
    const double re[] = {0, 0.5, 2, c.r3, -1}, im[] = {0, 0, c.i2, 0, 0};
    for (int i = 1; i <= 4; ++i) S.sigr[i] = re[i], S.sigi[i] = im[i];
    S.status = status_type::FID;
    // These are switched on first so that the test can see the rotten-FID path switch them off.
    F.Phase.enabled = F.FT1.enabled = F.OutPut.enabled = F.Image1.visible = true;
    D.messages.clear();
    EXPECT_FALSE(P.Plot_FID());
    ASSERT_EQ(D.messages, std::vector<std::string>{c.text});
    EXPECT_EQ(S.status, status_type::none);
    EXPECT_FALSE(F.Phase.enabled || F.FT1.enabled || F.OutPut.enabled || F.Image1.visible);
    EXPECT_EQ(C.pixels, before);
  }
  // Exponents are written as "E20" and plain values keep 15 significant digits.
  EXPECT_EQ(Plot1D::RottenText(1e20, -2.5e-7), "Your FID is rotten!! 1E20 -2.5E-7");
  EXPECT_EQ(Plot1D::RottenText(1234.5678901234567, 0), "Your FID is rotten!! 1234.56789012346 0");
}

TEST_F(PlotTest, SpectrumPointCountFollowsTheDensity) {
  const struct { int total, width, gmode, plotted; } cases[] = {
      {5000, 800, 1, 800}, {5000, 800, 0, 400}, {5000, 800, 2, 5000},
      {700, 800, 0, 700}, {700, 800, 1, 700}, {700, 800, 2, 700}};
  for (int i = 1; i <= 5000; ++i) S.yr[i] = std::sin(i / 50.0);
  S.Y_top = 1;
  S.Y_bottom = -1;
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.total << " points, Gmode " << c.gmode);
    S.start_p = 1;
    S.stop_p = c.total;
    S.ImageWidth = c.width;
    S.Gmode = c.gmode;
    P.Calc_yp();
    ASSERT_EQ(S.plot_point, c.plotted);
    EXPECT_EQ(S.yp[1].X, 0);
    EXPECT_EQ(S.yp[c.plotted].X, c.width);
    EXPECT_DOUBLE_EQ(P.pointStep, (c.total - 1.0) / (c.plotted - 1));
  }
}

TEST_F(PlotTest, SpectrumIsClippedToThePlotArea) {
  S.start_p = 101;
  S.stop_p = 105;
  const double v[] = {10, 5, 0, -3, -20};
  for (int k = 0; k < 5; ++k) S.yr[101 + k] = v[k];
  S.Y_top = 5;
  S.Y_bottom = -3;
  P.Calc_yp();
  ASSERT_EQ(S.plot_point, 5);
  const int bottom = S.Yoff + S.Ymax;
  EXPECT_EQ(S.yp[1].Y, S.Yoff);  // above the top
  EXPECT_EQ(S.yp[2].Y, S.Yoff);  // Y_top
  // The span is 5 − (−3) = 8, and 0 lies 3 above the bottom, so the point is Round(3 × 353 / 8) =
  // 132 rows above it.
  EXPECT_EQ(S.yp[3].Y, bottom - Round(3 * S.Ymax / 8.0));
  EXPECT_EQ(S.yp[4].Y, bottom);  // Y_bottom
  EXPECT_EQ(S.yp[5].Y, bottom);  // below the bottom

  // An empty vertical range or a one-point range draws without failing.
  S.Y_top = S.Y_bottom = 1;
  P.Calc_yp();
  // A zero vertical span puts the point on the bottom row.
  EXPECT_EQ(S.yp[1].Y, bottom);
  S.stop_p = S.start_p;
  P.Calc_yp();
  EXPECT_EQ(S.plot_point, 1);
}

TEST_F(PlotTest, SpectrumErasesCleanly) {
  for (int i = 1; i <= 2048; ++i) S.yr[i] = 1 / (1 + (i - 900) * (i - 900) / 100.0) - 0.1;
  S.start_p = 1;
  S.stop_p = 2048;
  S.Y_top = 1;
  S.Y_bottom = -0.2;
  S.Gmode = 1;
  const auto before = C.pixels;
  P.Plot_Spec();
  ASSERT_NE(C.pixels, before);
  P.cls();
  EXPECT_EQ(C.pixels, before);
}

TEST_F(PlotTest, BaselineMarker) {
  S.status = status_type::SPEC;
  S.DrawBaseLine = true;
  S.Y_top = 10;
  S.Y_bottom = 0;
  S.baseline = 5;
  const auto before = C.pixels;
  P.Plot_Base();
  const int y = S.Ymax + S.Yoff - int(Round(5 * S.Ymax / 10.0));
  // The line runs from x = 1 through 799 in yellow, leaving column 0 white.
  EXPECT_EQ(CountRow(y, Yellow), 799);  // x = 1 .. ImageWidth - 1
  EXPECT_EQ(C.pixel(0, y), White);
  EXPECT_EQ(C.penColor, Black);
  P.Del_Base();
  EXPECT_EQ(C.pixels, before);

  const struct { bool draw; status_type st; double baseline; } nothing[] = {
      {false, status_type::SPEC, 5}, {true, status_type::FID, 5}, {true, status_type::SPEC, -1}};
  for (const auto& c : nothing) {
    S.DrawBaseLine = c.draw;
    S.status = c.st;
    S.baseline = c.baseline;
    P.Plot_Base();
    EXPECT_EQ(C.pixels, before);
  }
}

TEST_F(PlotTest, TickStepFollowsTheSpan) {
  // Most cases sit where the span, last − 1, first reaches 10, 30, 50, 100, 300, 500 and so on.
  // The first case and the case {30, 2} show the side just below a threshold.
  const struct { int last, kiz; } cases[] = {
      {10, 1},    {11, 2},    {30, 2},     {31, 5},     {51, 10},    {101, 20},  {301, 50},
      {501, 100}, {1001, 200}, {3001, 500}, {5001, 1000}, {10001, 2000}, {30001, 5000}};
  Par A;
  A.UAxis0 = Axis_Unit::pointNO;
  for (const auto& c : cases) {
    double s = 0, e = 0;
    EXPECT_EQ(P.Get_TickStep(A, 1, c.last, s, e), c.kiz) << c.last;
    EXPECT_EQ(s, 1);
    EXPECT_EQ(e, c.last);
  }
}

TEST_F(PlotTest, TickStepUnits) {
  Par A;
  A.points0 = 1024;
  A.ref_point0 = 513;
  A.ppm00 = 0;
  A.ppm_per_point0 = 0.01;
  A.Hz_per_point0 = 10;
  A.obsrf0 = 500;
  double s = 0, e = 0;
  A.UAxis0 = Axis_Unit::ppm;
  P.Get_TickStep(A, 1, 1024, s, e);
  // From reference point 513 at 0.01 ppm per point, point 1 lies at 512 × 0.01 = 5.12 and point
  // 1024 at −511 × 0.01 = −5.11.
  EXPECT_DOUBLE_EQ(s, 5.12);
  EXPECT_DOUBLE_EQ(e, -5.11);
  A.UAxis0 = Axis_Unit::Hz;
  S.AbsOffset = false;
  EXPECT_EQ(P.Get_TickStep(A, 1, 1024, s, e), 1000);  // span 5115 Hz
  // Without AbsOffset the hertz values are the ppm ends times obsrf: 5.12 × 500 = 2560 Hz.
  EXPECT_DOUBLE_EQ(s, 2560);
  EXPECT_DOUBLE_EQ(e, -2555);
  S.AbsOffset = true;  // offsets from the centre point 513, whatever the reference
  A.ppm00 = 7;
  A.UAxis0 = Axis_Unit::kHz;
  EXPECT_EQ(P.Get_TickStep(A, 1, 1024, s, e), 2);
  // These kHz ends match Hz_per_point0 counted from point 513: 512 × 10 Hz = 5.12 kHz.
  EXPECT_DOUBLE_EQ(s, 5.12);
  EXPECT_DOUBLE_EQ(e, -5.11);
}

TEST_F(PlotTest, PpmAxisTicks) {
  PpmAxis(1024, 10.3, -0.7);
  P.Plot_Axis();
  // A span of 11 ppm gives a step of 2, so the labels run from 10 down to 0.
  EXPECT_EQ(P.tickStep, 2);
  EXPECT_DOUBLE_EQ(P.axisStart, 10.3);
  EXPECT_NEAR(P.axisEnd, -0.7, 1e-12);
  EXPECT_EQ(Labels(), (std::vector<std::string>{"10", "8", "6", "4", "2", "0"}));
  ASSERT_FALSE(C.texts.empty());
  EXPECT_EQ(C.texts.front().text, "Chemical Shift / ppm");
  EXPECT_EQ(C.texts.front().font.name, "Times New Roman");
  EXPECT_EQ(C.texts.front().font.height, 16);
  EXPECT_EQ(C.texts.front().y, S.ImageHeight - 16);

  // The axis line, six major ticks (6 pixels long) and five minor ticks (3 long) between them.
  EXPECT_EQ(CountRow(S.YAxis, Black), 800);
  const std::vector<int> major = RowHits(S.YAxis + 5);
  ASSERT_EQ(major.size(), 6u);
  EXPECT_TRUE(RowHits(S.YAxis + 6).empty());
  std::vector<int> minor;
  for (int x : RowHits(S.YAxis + 2))
    if (!std::count(major.begin(), major.end(), x)) minor.push_back(x);
  EXPECT_TRUE(RowHits(S.YAxis + 3) == major);
  ASSERT_EQ(minor.size(), 5u);
  for (std::size_t k = 0; k < 5; ++k) EXPECT_NEAR(minor[k], (major[k] + major[k + 1]) / 2.0, 1.0);
  // Each label is centred on its tick.
  std::size_t m = 0;
  for (const auto& t : C.texts) {
    if (t.text == "Chemical Shift / ppm") continue;
    ASSERT_LT(m, major.size());
    EXPECT_EQ(t.x + C.textWidth(t.text) / 2, major[m++]) << t.text;
    EXPECT_EQ(t.y, S.YAxis + 7);
  }
}

TEST_F(PlotTest, PointAxisRunsTheOtherWay) {
  PpmAxis(1024, 10, 0);
  S.Dim0.UAxis0 = S.Uaxis = Axis_Unit::pointNO;
  P.Plot_Axis();
  EXPECT_EQ(P.tickStep, 200);
  // The labels run left to right in rising order, with a step of 200 for 1023 points.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"200", "400", "600", "800", "1000"}));
  std::vector<int> xs;
  for (const auto& t : C.texts)
    if (t.text != "Point") xs.push_back(t.x);
  EXPECT_TRUE(std::is_sorted(xs.begin(), xs.end()));
  EXPECT_EQ(C.texts.front().text, "Point");
}

TEST_F(PlotTest, TicksAtTheEndsAreNotDrawn) {
  PpmAxis(1024, 10, 0);  // ticks 10 and 0 fall exactly on the two ends
  P.Plot_Axis();
  // The table's step 2 would leave four labels: steps of 1 read better.
  EXPECT_EQ(Labels(), (std::vector<std::string>{"9", "8", "7", "6", "5", "4", "3", "2", "1"}));
}

TEST_F(PlotTest, ClearingTheAxisRestoresTheSurface) {
  DecayingFID(512);
  ASSERT_TRUE(P.Plot_FID());
  const auto before = C.pixels;
  PpmAxis(1024, 10.3, -0.7);
  P.Clr_Axis();  // nothing drawn yet: nothing to erase
  EXPECT_EQ(C.pixels, before);
  EXPECT_TRUE(C.texts.empty());
  P.Plot_Axis();
  const std::size_t drawn = C.texts.size();
  ASSERT_NE(C.pixels, before);
  P.Clr_Axis();
  EXPECT_EQ(C.pixels, before);
  // Clr_Axis erases by drawing every text again at the same place in white. Each drawn text
  // therefore appears twice in the canvas record.
  ASSERT_EQ(C.texts.size(), 2 * drawn);
  for (std::size_t k = 0; k < drawn; ++k) {
    const auto &a = C.texts[k], &b = C.texts[drawn + k];
    EXPECT_EQ(std::tie(a.x, a.y, a.text), std::tie(b.x, b.y, b.text));
    EXPECT_EQ(a.font.color, Black);
    EXPECT_EQ(b.font.color, White);
  }
  EXPECT_EQ(C.penColor, Black);
  EXPECT_EQ(C.font.color, Black);
}

TEST_F(PlotTest, PrinterScaledAxis) {
  S.DPcm = 600 / 2.54;
  C.texts.clear();
  // The test expects the axis line to run from x = 50 through 649 on row 100, and texts scaled by
  // a factor of 2 for a 600 dpi device.
  P.DrawAxis(C, Axis_Unit::ppm, 2, 50, 100, 300, 0, 10.3, -0.7, 2.0, true);
  ASSERT_FALSE(C.texts.empty());
  const auto& cap = C.texts.front();
  EXPECT_EQ(cap.text, "Chemical Shift / ppm");
  EXPECT_EQ(cap.font.height, 51);  // 1.6 x 2 x 16
  const int Bou = 31;              // 0.6 x caption height
  // DPcm × 0.2 is about 47 pixels.
  EXPECT_EQ(cap.y, Round(S.DPcm * 0.2) + 2 * Bou + 100);
  EXPECT_EQ(C.texts.back().font.height, 45);  // 1.4 x 2 x 16
  EXPECT_EQ(CountRow(100, Black), 600);
  EXPECT_EQ(C.pixel(50, 100), Black);
  EXPECT_EQ(C.pixel(650, 100), White);
}

TEST_F(PlotTest, DegenerateAxisDrawsNoTicks) {
  S.start_p = 1;
  S.stop_p = 100;
  S.Dim0 = Par{};  // no points: the scales are not finite
  S.Dim0.points0 = 0;
  S.Dim0.ppm_per_point0 = std::numeric_limits<double>::quiet_NaN();
  P.Plot_Axis();
  // NaN scales still leave the axis line, but no tick below it.
  EXPECT_EQ(CountRow(S.YAxis, Black), 800);
  EXPECT_TRUE(RowHits(S.YAxis + 1).empty());
  // The range from 3 to 3 is empty, so no ticks are drawn.
  P.DrawAxis(C, Axis_Unit::ppm, 1, 0, S.YAxis, 800, 400, 3, 3, 1, true);  // empty range
  EXPECT_TRUE(RowHits(S.YAxis + 1).empty());
}

TEST_F(PlotTest, MakeFontKeepsTheCanvasColour) {
  C.font.color = 0x123456;
  P.Make_Font(C, Font_Type{"Courier New", 12, "b", 90}, 20);
  // The height comes from the third argument, 20, not from the font's 12. Style "b" sets bold and
  // 90 sets the angle, while the canvas colour stays as it was.
  EXPECT_EQ(C.font, (CanvasFont{"Courier New", 20, true, 90, 0x123456}));
  P.Make_Font(C, Font_Type{"Arial", 12, "n", 0}, 9);
  EXPECT_FALSE(C.font.bold);
}
