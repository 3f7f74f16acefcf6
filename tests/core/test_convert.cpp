#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "app/App.h"
#include "dialogs/FidConditioning.h"

using namespace sorvel;

namespace {

struct ConvertFixture : ::testing::Test {
  test::ScriptedDesktop D;
  App app{D, "/tmp/x/sorvel"};
  Session& S = app.S;
  FidConditioning& C = *app.conditioning;

  // sigr[i] = i, sigi[i] = -2i on 1..acq, zero after (through the whole buffer); points = o_points = acq.
  void Ramp(int acq) {
    S.Reserve(acq);
    for (int i = 1; i < static_cast<int>(S.sigr.size()); ++i) {
      S.sigr[i] = i <= acq ? i : 0;
      S.sigi[i] = i <= acq ? -2.0 * i : 0;
    }
    S.points = S.o_points = acq;
  }
  void Fill(int acq, double r, double im) {
    Ramp(acq);
    for (int i = 1; i <= acq; ++i) S.sigr[i] = r, S.sigi[i] = im;
  }
  std::vector<double> Snapshot() const {
    std::vector<double> v(S.sigr);
    v.insert(v.end(), S.sigi.begin(), S.sigi.end());
    return v;
  }
};

}  // namespace

// --- head cut ---

TEST_F(ConvertFixture, CutPointShiftsLeftAndKeepsTheLength) {
  Ramp(8);
  C.Cut_Point(3);
  EXPECT_EQ(S.points, 8);
  const double want[] = {4, 5, 6, 7, 8, 0, 0, 0};
  for (int j = 1; j <= 8; ++j) {
    EXPECT_EQ(S.sigr[j], want[j - 1]) << j;
    EXPECT_EQ(S.sigi[j], -2 * want[j - 1]) << j;
  }
  EXPECT_TRUE(C.Record.headCut.applied);
  EXPECT_EQ(C.Record.headCut.points, 3);

  C.Cut_Point(8);  // everything: an all-zero signal of the same length
  for (int j = 1; j <= 8; ++j) EXPECT_EQ(S.sigr[j], 0.0);
  EXPECT_EQ(S.points, 8);
  EXPECT_TRUE(D.messages.empty());
}

TEST_F(ConvertFixture, CutPointRefusesMoreThanThePointsOrANegativeCount) {
  Ramp(8);
  C.Record.headCut.applied = true;
  const auto before = Snapshot();
  C.Cut_Point(9);
  ASSERT_EQ(D.messages.size(), 1u);
  EXPECT_EQ(D.messages[0], "Error!! Try to cut too many points! 8");
  EXPECT_FALSE(C.Record.headCut.applied);
  C.Cut_Point(-3);
  EXPECT_EQ(D.messages.size(), 2u);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(C.Record.headCut.points, 0);
}

TEST_F(ConvertFixture, CutsAccumulateOnlyOutsideReplays) {
  Ramp(100);
  C.Cut_Point(3);
  C.Cut_Point(5);
  EXPECT_EQ(C.Record.headCut.points, 8);
  S.Array_Process = true;
  C.Cut_Point(2);
  S.Array_Process = false;
  S.Equal_Operation = true;
  C.Cut_Point(2);
  S.Equal_Operation = false;
  EXPECT_EQ(C.Record.headCut.points, 8);

  // A replay on a fresh FID cuts the total once and does not count it again, even when the
  // caller forgot to set Array_Process.
  Ramp(100);
  C.Replay(0, true);
  EXPECT_EQ(C.Record.headCut.points, 8);
  EXPECT_EQ(S.sigr[1], 9.0);
  EXPECT_EQ(S.sigr[92], 100.0);
  EXPECT_EQ(S.sigr[93], 0.0);
  C.Cut_Point(1);  // interactive again afterwards: counts
  EXPECT_EQ(C.Record.headCut.points, 9);
}

// --- DC offset ---

TEST_F(ConvertFixture, DcOffsetAveragesTheAcquiredTailOnly) {
  Fill(1000, 5.0, -2.0);
  C.Record.zeroFill.points = 4096;
  C.Zero_Fill();
  S.sigr[2000] = 7;  // beyond the acquisition: neither averaged nor corrected
  C.Record.dcOffset.points = 100;
  C.Dc_offset();
  EXPECT_TRUE(C.Record.dcOffset.applied);
  EXPECT_NEAR(S.DC_offset_r, 5.0, 1e-13);
  EXPECT_NEAR(S.DC_offset_i, -2.0, 1e-13);
  for (int i = 1; i <= 1000; ++i) ASSERT_NEAR(S.sigr[i], 0.0, 1e-13) << i;
  EXPECT_EQ(S.sigr[1001], 0.0);
  EXPECT_EQ(S.sigr[2000], 7.0);

  // The whole acquisition: the mean of a ramp 1..1000 is 500.5.
  Ramp(1000);
  C.Record.dcOffset.points = 1000;
  C.Dc_offset();
  EXPECT_NEAR(S.DC_offset_r, 500.5, 1e-10);
  EXPECT_NEAR(S.sigr[1], -499.5, 1e-10);
}

TEST_F(ConvertFixture, DcOffsetWithZeroOrTooManyPoints) {
  Ramp(50);
  const auto before = Snapshot();
  C.Record.dcOffset.points = 0;
  C.Dc_offset();
  EXPECT_TRUE(C.Record.dcOffset.applied);
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(S.DC_offset_r, 0.0);

  C.Record.dcOffset.points = 51;
  C.Dc_offset();
  ASSERT_EQ(D.messages.size(), 1u);
  EXPECT_EQ(D.messages[0], "Error!! DC offset error! ");
  EXPECT_EQ(C.Record.dcOffset.points, 0);
  EXPECT_FALSE(C.Record.dcOffset.applied);
  EXPECT_EQ(Snapshot(), before);
}

// --- zero fill and tail cut ---

TEST_F(ConvertFixture, ZeroFillClearsBeyondTheAcquisition) {
  Ramp(1000);
  for (int i = 1001; i <= 4096; ++i) S.sigr[i] = S.sigi[i] = 9;  // leftovers of a longer FID
  S.sigr[4097] = 9;
  C.Record.zeroFill.points = 4096;
  C.Zero_Fill();
  EXPECT_EQ(S.points, 4096);
  EXPECT_TRUE(C.Record.zeroFill.applied);
  for (int i = 1001; i <= 4096; ++i) ASSERT_TRUE(S.sigr[i] == 0 && S.sigi[i] == 0) << i;
  EXPECT_EQ(S.sigr[1000], 1000.0);
  EXPECT_EQ(S.sigr[4097], 9.0);

  Ramp(1000);
  C.Record.zeroFill.applied = false;
  C.Record.zeroFill.points = 1000;
  const auto before = Snapshot();
  C.Zero_Fill();
  EXPECT_EQ(Snapshot(), before);
  EXPECT_EQ(S.points, 1000);
  EXPECT_TRUE(C.Record.zeroFill.applied);
  EXPECT_TRUE(D.messages.empty());
}

TEST_F(ConvertFixture, ZeroFillRefusesTargetsOutsideTheBuffer) {
  for (int target : {MaxPoints + 1, 1 << 30, 0, -5}) {
    Ramp(1000);
    D.messages.clear();
    C.Record.zeroFill.points = target;
    const auto before = Snapshot();
    C.Zero_Fill();
    EXPECT_EQ(D.messages.size(), 1u) << target;
    EXPECT_EQ(S.points, 1000);
    EXPECT_EQ(Snapshot(), before);
  }
  Ramp(1000);
  C.Record.zeroFill.points = MaxPoints;  // the largest allowed: the buffers grow to hold it
  C.Zero_Fill();
  EXPECT_EQ(S.points, MaxPoints);
  EXPECT_EQ(S.sigr[MaxPoints], 0.0);
  EXPECT_EQ(S.sigr[1000], 1000.0);
}

TEST_F(ConvertFixture, CutEndTruncates) {
  Ramp(1024);
  C.Record.tailCut.points = 512;
  C.Cut_End();
  EXPECT_EQ(S.points, 512);
  EXPECT_TRUE(C.Record.tailCut.applied);
  EXPECT_EQ(S.sigr[512], 512.0);
  for (int i = 513; i <= 1024; ++i) ASSERT_TRUE(S.sigr[i] == 0 && S.sigi[i] == 0);

  const auto before = Snapshot();
  C.Record.tailCut.applied = false;
  C.Cut_End();  // to the current length: nothing changes
  EXPECT_EQ(Snapshot(), before);
  EXPECT_TRUE(C.Record.tailCut.applied);

  C.Record.tailCut.points = 600;
  C.Cut_End();
  ASSERT_EQ(D.messages.size(), 2u);
  EXPECT_EQ(D.messages[0], "だめだ600 512");
  EXPECT_EQ(D.messages[1], "Error! Try to cut off more than the point number!->512");
  EXPECT_FALSE(C.Record.tailCut.applied);
  EXPECT_EQ(S.points, 512);

  C.Record.tailCut.points = -3;  // would write before the buffer
  C.Cut_End();
  EXPECT_EQ(D.messages.size(), 3u);
  EXPECT_EQ(S.points, 512);
  EXPECT_EQ(Snapshot(), before);
}

// --- exponential and Gaussian windows ---

TEST_F(ConvertFixture, ExpWindowUsesTheTenDecimalPiAndARunningProduct) {
  Fill(1000, 1.0, 1.0);
  S.fr = 1000;
  C.lb = 1000;  // steep, so the constant of pi shows
  C.Exp_Window();
  EXPECT_TRUE(C.Record.windowApplied);
  const double fc0 = std::exp(-(1000 * 3.1415926535 / 1000));
  EXPECT_EQ(S.sigr[1], 1.0);
  for (int ii : {2, 5, 20}) {
    const double want = std::pow(fc0, ii - 1);
    EXPECT_NEAR(S.sigr[ii] / want, 1.0, 1e-13) << ii;
    EXPECT_GT(std::abs(S.sigr[ii] / std::exp(-M_PI * (ii - 1)) - 1.0), 5e-11) << ii;
  }
}

TEST_F(ConvertFixture, ExpWindowWithoutBroadeningOnlyTapers) {
  Fill(1000, 1.0, -1.0);
  S.sigr[1001] = 5;  // zero-filled region is left alone
  S.points = 2048;
  S.fr = 10000;
  C.lb = 0;
  C.Exp_Window();
  for (int ii = 1; ii < 900; ++ii) ASSERT_EQ(S.sigr[ii], 1.0) << ii;
  for (int ii = 900; ii <= 1000; ++ii) ASSERT_NEAR(S.sigr[ii], (1000.0 - ii) / 100.0, 1e-15) << ii;
  EXPECT_EQ(S.sigr[1000], 0.0);
  EXPECT_EQ(S.sigi[1000], 0.0);
  EXPECT_EQ(S.sigr[1001], 5.0);
}

// 0.9 x 1005 = 904.5 rounds to 904 (ties to even): the ramp starts at 904, so 905 is already
// scaled by 100/101.
TEST_F(ConvertFixture, TaperStartRoundsHalfToEven) {
  for (int kind : {0, 1}) {
    Fill(1005, 1.0, 1.0);
    S.fr = 1e9;  // the Gaussian factor is 1 to double precision here
    C.lb = kind == 0 ? 0.0 : 1e-3;
    C.Apply_Window(kind);
    EXPECT_NEAR(S.sigr[903], 1.0, 1e-15) << kind;
    EXPECT_NEAR(S.sigr[904], 1.0, 1e-15) << kind;
    EXPECT_NEAR(S.sigr[905], 100.0 / 101.0, 1e-15) << kind;
    EXPECT_EQ(S.sigr[1005], 0.0) << kind;
  }
}

TEST_F(ConvertFixture, GaussWindowConstantAndTaper) {
  // Factor of point ii: exp(-3 (b lb)^2 ii^2 / fr^2), b = 1.8867186680562387756 (not pi/(2 sqrt(ln 2))).
  Fill(65536, 1.0, 2.0);
  S.fr = 1e6;
  C.lb = 50;
  C.Gauss_Window();
  EXPECT_TRUE(C.Record.windowApplied);
  const long double b = 1.8867186680562387756L;
  auto factor = [&](long double ii) {
    return std::exp(-3.0L * (b * 50) * (b * 50) * ii * ii / (1e6L * 1e6L));
  };
  for (int ii : {1, 100, 1000, 2000, 50000}) {
    const double want = static_cast<double>(factor(ii));
    EXPECT_NEAR(S.sigr[ii] / want, 1.0, 1e-13) << ii;
    EXPECT_NEAR(S.sigi[ii] / (2 * want), 1.0, 1e-13) << ii;
  }
  // The exact constant matters at large exponents: pi/(2 sqrt(ln 2)) gives a visibly different value.
  const long double bPi = 3.14159265358979323846L / (2 * std::sqrt(std::log(2.0L)));
  const long double other = std::exp(-3.0L * (bPi * 50) * (bPi * 50) * 50000.0L * 50000.0L / 1e12L);
  EXPECT_GT(std::abs(S.sigr[50000] / static_cast<double>(other) - 1.0), 1e-9);
  EXPECT_EQ(S.sigr[65536], 0.0);

  // A gentle window: the taper (from d90) scales by the end factor.
  Fill(1000, 1.0, 1.0);
  S.fr = 1e5;
  C.lb = 1;
  C.Gauss_Window();
  const double end = static_cast<double>(std::exp(-3.0L * b * b * 1000.0L * 1000.0L / 1e10L));
  EXPECT_NEAR(S.sigr[900], static_cast<double>(std::exp(-3.0L * b * b * 900.0L * 900.0L / 1e10L)) * end, 1e-14);
  EXPECT_NEAR(S.sigr[950], static_cast<double>(std::exp(-3.0L * b * b * 950.0L * 950.0L / 1e10L)) * end * 0.5,
              1e-14);
}

TEST_F(ConvertFixture, WindowsOnTinySignalsAndBadWidths) {
  for (int acq : {1, 2, 4}) {
    Fill(acq, 1.0, 1.0);
    S.fr = 1000;
    C.lb = 1;
    C.Exp_Window();
    EXPECT_EQ(S.sigr[acq], 0.0) << acq;  // the ramp ends at zero on the last point
    EXPECT_TRUE(std::isfinite(S.sigr[1]));
  }
  Fill(100, 1.0, 1.0);
  const auto before = Snapshot();
  for (double fr : {0.0, -5.0, std::nan("")}) {
    S.fr = fr;
    D.messages.clear();
    C.Exp_Window();
    C.Gauss_Window();
    EXPECT_EQ(D.messages.size(), 2u);
    EXPECT_FALSE(C.Record.windowApplied);
  }
  EXPECT_EQ(Snapshot(), before);
}

// --- user window ---

TEST_F(ConvertFixture, UserWindowFileRules) {
  test::TempDir dir;
  const struct {
    const char* name;
    const char* text;
    std::vector<double> weights;  // expected factors on points 1..
  } cases[] = {
      {"words", "1\n0.5 followed by a word\n0.25\n", {1, 0.5, 0.25}},
      {"blanks", "\n  \t2\r\n\r\n\t-1.5e-1 x\n+3.\n.5\n", {2, -0.15, 3, 0.5}},
      {"none", "", {}},
      {"only blank lines", "\n \n\t\n", {}},
  };
  for (const auto& c : cases) {
    Ramp(10);
    C.Record.windowApplied = false;
    C.Record.windowFile = dir.write(std::string(c.name) + ".wnd", c.text);
    C.User_Window();
    EXPECT_TRUE(C.Record.windowApplied) << c.name;
    EXPECT_TRUE(D.messages.empty()) << c.name;
    for (int i = 1; i <= 10; ++i) {
      const double w = static_cast<std::size_t>(i) <= c.weights.size() ? c.weights[i - 1] : 1.0;
      EXPECT_DOUBLE_EQ(S.sigr[i], i * w) << c.name << " " << i;
      EXPECT_DOUBLE_EQ(S.sigi[i], -2 * i * w) << c.name << " " << i;
    }
  }
}

TEST_F(ConvertFixture, UserWindowLengthsAgainstThePoints) {
  test::TempDir dir;
  // One weight short of the points: the last point keeps its value.
  Ramp(4);
  C.Record.windowFile = dir.write("short.wnd", "2\n2\n2\n");
  C.User_Window();
  EXPECT_EQ(S.sigr[3], 6.0);
  EXPECT_EQ(S.sigr[4], 4.0);

  // More weights than points: they run on past the signal's end (where the buffer holds zeros
  // after a zero fill), as far as the file goes.
  Ramp(4);
  S.sigr[6] = 1;
  S.sigr[8] = 1;
  C.Record.windowFile = dir.write("long.wnd", "2\n2\n2\n2\n2\n2\n");
  C.User_Window();
  EXPECT_EQ(S.sigr[4], 8.0);
  EXPECT_EQ(S.sigr[6], 2.0);
  EXPECT_EQ(S.sigr[8], 1.0);
  EXPECT_EQ(S.points, 4);

  // More weights than the buffer holds: the surplus is ignored.
  std::string many;
  for (int i = 0; i < MaxPoints + 100; ++i) many += "0.5\n";
  Ramp(MaxPoints);
  ASSERT_EQ(S.sigr.size(), static_cast<std::size_t>(MaxPoints + 1));
  C.Record.windowFile = dir.write("many.wnd", many);
  C.User_Window();
  EXPECT_TRUE(C.Record.windowApplied);
  EXPECT_EQ(S.sigr[1], 0.5);
  EXPECT_EQ(S.sigr[MaxPoints], MaxPoints * 0.5);
  EXPECT_EQ(S.sigr.size(), static_cast<std::size_t>(MaxPoints + 1));
}

TEST_F(ConvertFixture, UserWindowBadFiles) {
  test::TempDir dir;
  Ramp(10);
  const auto before = Snapshot();

  C.Record.windowApplied = true;
  C.Record.windowFile = dir.file("missing.wnd");
  C.User_Window();
  ASSERT_EQ(D.messages.size(), 1u);
  EXPECT_EQ(D.messages[0], "No such file? ->" + C.Record.windowFile);
  EXPECT_FALSE(C.Record.windowApplied);

  // A line that is no number: nothing is applied (not even the lines before it).
  C.Record.windowFile = dir.write("bad.wnd", "0.5\n0.5\nhalf\n0.5\n");
  C.User_Window();
  ASSERT_EQ(D.messages.size(), 2u);
  EXPECT_EQ(D.messages[1], "Error!! Invalid number in the window file (line 3) ->" + C.Record.windowFile);
  EXPECT_FALSE(C.Record.windowApplied);
  EXPECT_EQ(Snapshot(), before);

  // A folder is no window file.
  C.Record.windowFile = dir.path();
  C.User_Window();
  EXPECT_EQ(D.messages.size(), 3u);
  EXPECT_EQ(Snapshot(), before);
}

TEST_F(ConvertFixture, UserWindowRereadsAChangedFile) {
  test::TempDir dir;
  Ramp(3);
  C.Record.windowFile = dir.write("w.wnd", "2\n");
  C.User_Window();
  EXPECT_EQ(S.sigr[1], 2.0);
  dir.write("w.wnd", "3\n3\n");
  C.User_Window();
  EXPECT_EQ(S.sigr[1], 6.0);
  EXPECT_EQ(S.sigr[2], 6.0);
}

// --- replay and reset ---

TEST_F(ConvertFixture, ReplayRunsTheRecordedStepsInTheFixedOrder) {
  // Recorded state: DC over 64 points, tail cut to 768, zero fill to 2048, 8 head points, 3 Hz.
  C.Record.dcOffset.points = 64;
  C.Record.tailCut.points = 768;
  C.Record.zeroFill.points = 2048;
  C.Record.headCut.points = 8;
  C.Record.windowWidth = 3;
  C.lb = 1;
  C.Record.dcOffset.applied = C.Record.tailCut.applied = C.Record.zeroFill.applied = C.Record.headCut.applied = C.Record.windowApplied = true;
  auto fid = [&] {
    for (int i = 1; i < static_cast<int>(S.sigr.size()); ++i) {
      S.sigr[i] = i <= 1024 ? 2.0 + std::cos(0.1 * i) * std::exp(-i / 300.0) : 11.0;  // junk past the FID
      S.sigi[i] = i <= 1024 ? -1.0 + std::sin(0.1 * i) * std::exp(-i / 300.0) : 11.0;
    }
    S.points = S.o_points = 1024;
    S.fr = 2000;
  };
  fid();
  S.Array_Process = true;
  C.Replay(0, true);
  const auto replayed = Snapshot();
  EXPECT_EQ(S.points, 2048);
  EXPECT_EQ(C.lb, 3.0);
  EXPECT_EQ(C.Record.headCut.points, 8);

  // The same steps by hand in the documented order.
  fid();
  C.Dc_offset();
  C.Cut_End();
  C.Zero_Fill();
  C.Cut_Point(8);
  C.Exp_Window();
  EXPECT_EQ(Snapshot(), replayed);
  // Zero fill after the tail cut: 769..2048 hold zeros, not the junk past the FID.
  for (int i = 761; i <= 2048; ++i) ASSERT_EQ(S.sigr[i], 0.0) << i;
  S.Array_Process = false;

  // Without useTotalLB the current lb is replayed; an unknown kind applies no window.
  fid();
  C.lb = 1;
  C.Replay(7, false);
  EXPECT_EQ(C.lb, 1.0);
  EXPECT_NE(Snapshot(), replayed);
  EXPECT_TRUE(D.messages.empty());
}

TEST_F(ConvertFixture, ResetAppliedForgetsTheRecordButKeepsTheParameters) {
  C.Record.zeroFill.applied = C.Record.windowApplied = C.Record.dcOffset.applied = C.Record.headCut.applied = C.Record.tailCut.applied = true;
  C.Record.headCut.points = 5;
  C.Record.tailCut.points = 100;
  C.Record.windowWidth = 4;
  C.Record.windowKind = 2;
  C.Record.dcOffset.points = 12;
  C.Record.zeroFill.points = 4096;
  C.lb = 4;
  C.ResetApplied();
  EXPECT_FALSE(C.Record.zeroFill.applied || C.Record.windowApplied || C.Record.dcOffset.applied || C.Record.headCut.applied || C.Record.tailCut.applied);
  EXPECT_EQ(C.Record.headCut.points, 0);
  EXPECT_EQ(C.Record.tailCut.points, 0);
  EXPECT_EQ(C.Record.windowWidth, 0.0);
  EXPECT_EQ(C.Record.windowKind, 0);
  EXPECT_EQ(C.Record.dcOffset.points, 12);
  EXPECT_EQ(C.Record.zeroFill.points, 4096);
  EXPECT_EQ(C.lb, 4.0);
}
