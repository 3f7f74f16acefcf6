/*
 * Tests for the export routines. They compare `SpectrumText` in its sequential, column, XY,
 * real/imag, polar and as-drawn layouts byte for byte. `FidText` is checked with point culling and
 * a frequency shift, and `SeriesSuffix` names, `Symmetrize` and the binary `AppendSm2d` layout are
 * covered too. Most tests build a tiny spectrum with `fourPoints`, whose scale is worked out by
 * hand. Arrays are 1-based, so index 0 of each table is unused.
 */
#include <gtest/gtest.h>

#include "session/Session.h"
#include "session/TraceExport.h"

using namespace sorvel;

namespace {
// A 4-point spectrum with a hand-checked layout.
void fourPoints(Session& S) {
  // 1000 Hz over 4 points is 250 Hz per point, which is 2.5 ppm at 100 MHz. rmp 0.5 puts the
  // reference at point 4 × 0.5 + 1 = 3.
  S.points = S.o_points = 4;
  S.fr = 1000;
  S.obsrf = 100;
  S.ppm0 = 0;
  S.rmp = 0.5;
  S.RefPointFromRmp();  // 3
  Par A;
  S.Store_Par(A);
  S.ppm_per_point = A.ppm_per_point0;  // 2.5 ppm
  S.Hz_per_point = A.Hz_per_point0;    // 250 Hz
  S.start_p = 1;
  S.stop_p = 4;
  const double y[] = {0, 1, 3, 2, -1};
  for (int i = 1; i <= 4; ++i) S.yr[i] = y[i];
}
}  // namespace

TEST(SpecFile, SequentialAndColumnLayoutsByteForByte) {
  Session S;
  fourPoints(S);
  S.baseline = 0;
  const std::string head =
      "4\r\n"
      " 5.00000000000000E+0000  2.50000000000000E+0000  5.00000000000000E+0002  2.50000000000000E+0002\r\n"
      " 4.00000000000000E+0000  2.50000000000000E-0001\r\n";
  // Sequential data are scaled by (y + 1) / 4 between the minimum −1 and maximum 3, e.g. 3 → 1 and
  // 2 → 0.75. The header's 5 ppm and 500 Hz are two points above the reference.
  EXPECT_EQ(SpectrumText(S, {SpcFormat::Sequential}),
            head + " 5.00000000000000E-0001  1.00000000000000E+0000  7.50000000000000E-0001  0.00000000000000E+0000\r\n");
  EXPECT_EQ(SpectrumText(S, {SpcFormat::Column}),
            head + " 5.00000000000000E-0001\r\n 1.00000000000000E+0000\r\n 7.50000000000000E-0001\r\n 0.00000000000000E+0000\r\n");
}

// A series writes every file through one text: what an earlier, longer file left in it must not
// show in the next, whatever the layout.
TEST(SpecFile, ReusedTextHoldsOnlyTheNewFile) {
  Session S;
  fourPoints(S);
  // The text starts longer than any output, so the call that fills a given string must replace its
  // whole content. Each layout is checked at full and at shorter length.
  std::string text(5000, 'x');
  for (const SpcFormat f : {SpcFormat::Sequential, SpcFormat::Column, SpcFormat::XY, SpcFormat::RealImag}) {
    S.stop_p = 4;
    SpectrumText(S, {f}, text);
    EXPECT_EQ(text, SpectrumText(S, {f}));
    S.stop_p = 2;
    SpectrumText(S, {f}, text);
    EXPECT_EQ(text, SpectrumText(S, {f}));
  }
}

TEST(SpecFile, XYFollowsTheAxisUnit) {
  Session S;
  fourPoints(S);
  S.baseline = 0.5;
  S.start_p = 2;
  S.stop_p = 3;
  S.Uaxis = Axis_Unit::ppm;
  // XY writes the raw values minus the 0.5 baseline (3 → 2.5, 2 → 1.5), not the 0..1 scaling.
  EXPECT_EQ(SpectrumText(S, {SpcFormat::XY}),
            " 2.50000000000000E+0000  2.50000000000000E+0000\r\n 0.00000000000000E+0000  1.50000000000000E+0000\r\n");
  S.Uaxis = Axis_Unit::pointNO;
  // Against point numbers the X column is a bare integer.
  EXPECT_EQ(SpectrumText(S, {SpcFormat::XY}), "2  2.50000000000000E+0000\r\n3  1.50000000000000E+0000\r\n");
}

TEST(SpecFile, RealImagUnphasedWritesTheBuffersWithHeader) {
  Session S;
  fourPoints(S);
  S.p0 = S.p1 = S.pdiz = 0;
  S.phase_center = 1;
  S.Signal0 = 1.5;
  for (int i = 1; i <= 4; ++i) S.sigr[i] = i, S.sigi[i] = -i;
  const std::string t = SpectrumText(S, {SpcFormat::RealImag});
  // dw 1000.000 is 1e6 / fr for fr = 1000.
  EXPECT_EQ(t.substr(0, t.find("#\r\n") + 3),
            "point=    4\r\noriginal point=    4\r\nscale=  1.50000000000000E+0000\r\ndw= 1000.000\r\n"
            "sf1=  100.000000\r\noffset real=  0.00000000000000E+0000\r\noffset imag=  0.00000000000000E+0000\r\n#\r\n");
  // Point 3 is written from the buffers unchanged, as 3 and −3.
  EXPECT_NE(t.find(" 3.00000000000000E+0000 -3.00000000000000E+0000\r\n"), std::string::npos);
}

TEST(SpecFile, ConstantSpectrumWritesZerosNotNaN) {
  Session S;
  fourPoints(S);
  for (int i = 1; i <= 4; ++i) S.yr[i] = 7;
  const std::string t = SpectrumText(S, {SpcFormat::Column});
  // Maximum equals minimum here, so the 0..1 scaling has a zero span. The output must still hold
  // plain numbers.
  EXPECT_EQ(t.find("NAN"), std::string::npos);
  EXPECT_EQ(t.find("INF"), std::string::npos);
}

TEST(SpecFile, SymmetrizeBetweenAndOnPoints) {
  Session S;
  S.points = 6;
  for (int i = 1; i <= 6; ++i) S.yr[i] = i;
  Symmetrize(S, 3.5);  // pairs (3,4) (2,5) (1,6)
  // Mirrored pairs around 3.5 are averaged, e.g. (3 + 4) / 2, so every point becomes 3.5.
  for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(S.yr[i], 3.5);
  for (int i = 1; i <= 6; ++i) S.yr[i] = i;
  Symmetrize(S, 3);  // pairs (2,4) (1,5), point 3 stays
  const double want[] = {0, 3, 3, 3, 3, 3, 6};
  // Around point 3, the pairs (2,4) and (1,5) average to 3. Point 6 has no partner and keeps 6.
  for (int i = 1; i <= 6; ++i) EXPECT_DOUBLE_EQ(S.yr[i], want[i]) << i;
}

TEST(SpecFile, FidCullingAndSeriesNames) {
  Session S;
  S.o_points = S.points = 1000;
  S.fr = 1e5;
  S.obsrf = 400;
  for (int i = 1; i <= 1000; ++i) S.sigr[i] = i, S.sigi[i] = 0;
  const std::string t = FidText(S, {FidFormat::Smd, 1, 0});
  // Culling keeps every second point, 500 of 1000, and doubles dw from 10 to 20 µs.
  EXPECT_EQ(t.substr(0, 42), "point=500\r\ndw=  20.00\r\nsf1=400.000000\r\n#\r\n");
  // Point 3 is kept and point 2 dropped, so culling keeps the odd-numbered points.
  EXPECT_NE(t.find(" 3.00000000000000E+0000  0.00000000000000E+0000\r\n"), std::string::npos);
  EXPECT_EQ(t.find(" 2.00000000000000E+0000  0.00000000000000E+0000\r\n"), std::string::npos);
  // The number is zero-padded to the digit count of the series size: 7 of 120 gives _007, 1 of 9
  // gives _1, and 1 of 10 gives _01.
  const struct { int k, n; const char* s; } names[] = {{7, 120, "_007"}, {120, 120, "_120"}, {1, 9, "_1"}, {10, 10, "_10"}, {1, 10, "_01"}};
  for (auto c : names) EXPECT_EQ(SeriesSuffix(c.k, c.n), c.s) << c.k << "/" << c.n;
}

TEST(SpecFile, Sm2dIsLittleEndianSinglePairs) {
  Session S;
  S.points = 1;
  S.sigr[1] = 1.0;
  S.sigi[1] = -2.0;
  std::string b;
  AppendSm2d(S, b);
  // Each point takes 8 bytes: a 4-byte real value followed by a 4-byte imaginary value.
  ASSERT_EQ(b.size(), 8u);
  EXPECT_EQ(b, std::string("\x00\x00\x80\x3f\x00\x00\x00\xc0", 8));
}

TEST(SpecFile, AsItIsWritesThePointsShownWithTheirClipping) {
  // Five points drawn as three (every second one), the middle one clipped at the top.
  Session S;
  S.points = S.o_points = 5;
  S.fr = 1000;
  S.obsrf = 100;
  S.RefPointFromRmp();  // 3
  Par A;
  S.Store_Par(A);
  S.ppm_per_point = A.ppm_per_point0;  // 2 ppm
  S.Hz_per_point = A.Hz_per_point0;    // 200 Hz
  S.start_p = 1;
  S.stop_p = 5;
  const double y[] = {0, 1, 3, 2, -1, 4};
  for (int i = 1; i <= 5; ++i) S.yr[i] = y[i];
  S.plot_point = 3;
  S.Yoff = 5;
  S.Ymax = 340;
  S.Y_top = 9;
  S.yp[1].Y = S.yp[3].Y = 100;
  S.yp[2].Y = S.Yoff;
  // Only the drawn points 1, 3 and 5 are written, so the step doubles to 4 ppm and 400 Hz. Points
  // 1 and 5 are scaled by (y + 1) / 5 to 0.4 and 1. The middle point, drawn at Yoff, is written as
  // 2.
  EXPECT_EQ(SpectrumText(S, {SpcFormat::Sequential, true}),
            "3\r\n"
            " 4.00000000000000E+0000  4.00000000000000E+0000  4.00000000000000E+0002  4.00000000000000E+0002\r\n"
            " 5.00000000000000E+0000  2.00000000000000E-0001\r\n"
            " 4.00000000000000E-0001  2.00000000000000E+0000  1.00000000000000E+0000\r\n");
  S.Uaxis = Axis_Unit::pointNO;
  EXPECT_EQ(SpectrumText(S, {SpcFormat::XY, true}),
            "1  4.00000000000000E-0001\r\n3  2.00000000000000E+0000\r\n5  1.00000000000000E+0000\r\n");
}

TEST(SpecFile, PolarAndShiftedFidLayoutsByteForByte) {
  Session S;
  S.points = S.o_points = 2;
  S.sigr[1] = 3, S.sigi[1] = 4;
  S.sigr[2] = 0, S.sigi[2] = -2;
  // Magnitude and angle in degrees: (3,4) gives 5 and 53.13; (0,−2) gives 2 and −90.
  EXPECT_EQ(SpectrumText(S, {SpcFormat::Polar}),
            " 5.00000000000000E+0000  5.31301023541560E+0001\r\n 2.00000000000000E+0000 -9.00000000000000E+0001\r\n");
  // 250 kHz at a 1 us dwell turns each point a quarter further.
  S.fr = 1e6;
  S.sigr[1] = 1, S.sigi[1] = 2;
  S.sigr[2] = 3, S.sigi[2] = -1;
  // Point k turns by k quarter turns: (1,2) becomes (−2,1) and (3,−1) becomes (−3,1).
  EXPECT_EQ(FidText(S, {FidFormat::Dat, 0, 250000}),
            "-2.00000000000000E+0000  1.00000000000000E+0000\r\n-3.00000000000000E+0000  1.00000000000000E+0000\r\n");
  // A zero shift writes the points unchanged.
  EXPECT_EQ(FidText(S, {FidFormat::Dat, 0, 0}),
            " 1.00000000000000E+0000  2.00000000000000E+0000\r\n 3.00000000000000E+0000 -1.00000000000000E+0000\r\n");
}
