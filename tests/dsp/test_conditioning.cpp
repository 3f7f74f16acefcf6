// Conditioning kernels on plain arrays: what each step changes, what it leaves, and what it refuses.
#include <gtest/gtest.h>

#include <vector>

#include "dsp/Conditioning.h"

using namespace sorvel::dsp;

namespace {

// re[k] = k + 1, im[k] = -2 (k + 1) for the first `acq` elements of `room`, zero after.
struct Sig {
  std::vector<double> re, im;
  Sig(int acq, int room) : re(room, 0.0), im(room, 0.0) {
    for (int k = 0; k < acq; ++k) re[k] = k + 1, im[k] = -2.0 * (k + 1);
  }
};

}  // namespace

TEST(DspConditioning, DcOffsetAveragesTheLastAcquiredPointsAndSparesTheZeroFill) {
  Sig s(1000, 4096);
  s.re[2000] = 7;  // past the acquisition: must survive
  const DcResult r = DcOffset(s.re, s.im, 1000, 100);
  ASSERT_TRUE(r.status);
  // mean of 901..1000 is 950.5 (real) and -1901 (imaginary)
  EXPECT_DOUBLE_EQ(r.offsetRe, 950.5);
  EXPECT_DOUBLE_EQ(r.offsetIm, -1901.0);
  EXPECT_NEAR(s.re[0], 1 - 950.5, 1e-9);
  EXPECT_NEAR(s.im[999], -2000 + 1901.0, 1e-9);
  EXPECT_EQ(s.re[1000], 0.0);
  EXPECT_EQ(s.re[2000], 7.0);

  Sig t(10, 10);
  const DcResult whole = DcOffset(t.re, t.im, 10, 10);
  EXPECT_DOUBLE_EQ(whole.offsetRe, 5.5);
  EXPECT_DOUBLE_EQ(t.re[9], 4.5);
}

TEST(DspConditioning, StepsThatChangeNothingOrRefuse) {
  struct Case {
    const char* what;
    Status (*run)(Sig&);
    Fault fault;
    long long value;
  };
  const Case cases[] = {
      {"DC over no points", [](Sig& s) { return DcOffset(s.re, s.im, 8, 0).status; }, Fault::None, 0},
      {"DC over more than acquired", [](Sig& s) { return DcOffset(s.re, s.im, 8, 9).status; }, Fault::DcOffset, 9},
      {"DC over a negative count", [](Sig& s) { return DcOffset(s.re, s.im, 8, -1).status; }, Fault::DcOffset, -1},
      {"cut nothing", [](Sig& s) { return CutHead(s.re, s.im, 8, 0); }, Fault::None, 0},
      {"cut one too many", [](Sig& s) { return CutHead(s.re, s.im, 8, 9); }, Fault::CutTooMany, 8},
      {"cut a negative count", [](Sig& s) { return CutHead(s.re, s.im, 8, -2); }, Fault::CutNegative, -2},
      {"zero fill to the acquired length", [](Sig& s) { return ZeroFill(s.re, s.im, 8, 8); }, Fault::None, 0},
      {"zero fill past the arrays", [](Sig& s) { return ZeroFill(s.re, s.im, 8, 17); }, Fault::ZeroFillRange, 17},
      {"zero fill to nothing", [](Sig& s) { return ZeroFill(s.re, s.im, 8, 0); }, Fault::ZeroFillRange, 0},
      {"tail cut to the length", [](Sig& s) { return CutEnd(s.re, s.im, 8, 8); }, Fault::None, 0},
      {"tail cut longer", [](Sig& s) { return CutEnd(s.re, s.im, 8, 9); }, Fault::CutEndTooLong, 8},
      {"tail cut to nothing", [](Sig& s) { return CutEnd(s.re, s.im, 8, 0); }, Fault::CutEndTooShort, 0},
  };
  for (const Case& c : cases) {
    Sig s(8, 16);
    const Sig before = s;
    const Status st = c.run(s);
    EXPECT_EQ(st.fault, c.fault) << c.what;
    EXPECT_EQ(st.value, c.value) << c.what;
    EXPECT_EQ(s.re, before.re) << c.what;
    EXPECT_EQ(s.im, before.im) << c.what;
  }
}

TEST(DspConditioning, HeadCutShiftsLeftAndZeroesTheEnd) {
  Sig s(8, 12);
  s.re[10] = 5;  // beyond the signal: untouched
  ASSERT_TRUE(CutHead(s.re, s.im, 8, 3));
  const std::vector<double> want = {4, 5, 6, 7, 8, 0, 0, 0, 0, 0, 5, 0};
  EXPECT_EQ(s.re, want);
  EXPECT_EQ(s.im[0], -8.0);
  ASSERT_TRUE(CutHead(s.re, s.im, 8, 8));
  for (int k = 0; k < 8; ++k) EXPECT_EQ(s.re[k], 0.0);
}

TEST(DspConditioning, ZeroFillClearsFromTheAcquiredEndAndTailCutFromTheNewEnd) {
  // After a tail cut to 4 the points 5..8 are zero; a zero fill to 12 clears only from 9 on
  // (the acquired end), which is what a replay of both relies on.
  Sig s(8, 16);
  for (int k = 8; k < 16; ++k) s.re[k] = s.im[k] = 99;  // left over from an earlier signal
  ASSERT_TRUE(CutEnd(s.re, s.im, 8, 4));
  EXPECT_EQ(s.re[3], 4.0);
  EXPECT_EQ(s.re[4], 0.0);
  EXPECT_EQ(s.re[7], 0.0);
  ASSERT_TRUE(ZeroFill(s.re, s.im, 8, 12));
  for (int k = 8; k < 12; ++k) EXPECT_EQ(s.re[k], 0.0) << k;
  EXPECT_EQ(s.re[12], 99.0);
}
