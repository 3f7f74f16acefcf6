// The processing chain: the same numbers as its steps run one by one, the pivot and baseline
// rules of the FT command, and a fault that stops the run.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "dsp/Conditioning.h"
#include "dsp/FourierTransform.h"
#include "dsp/ProcessingChain.h"

using namespace sorvel::dsp;

namespace {

// A decaying line 60 points off centre, with a DC offset.
struct Raw {
  std::vector<double> re, im;
  explicit Raw(int n) : re(n), im(n) {
    for (int t = 0; t < n; ++t) {
      const double a = std::exp(-t / 200.0), w = 2 * M_PI * 60.0 * t / 1024;
      re[t] = a * std::cos(w) + 0.05;
      im[t] = a * std::sin(w) - 0.025;
    }
  }
  Fid fid() const { return {re, im, static_cast<std::int32_t>(re.size())}; }
};

Conditions Typical() {
  Conditions c;
  c.steps = {{Step::Kind::DcOffset, 100},
             {Step::Kind::ZeroFill, 2048},
             {Step::Kind::CutHead, 2},
             {Step::Kind::Window, 0, WindowKind::Exponential, 3.0},
             {Step::Kind::DcOffset, 100}};
  c.fr = 1000;
  c.phase = {.p0 = 20, .p1 = -5};
  c.pivot = Conditions::Pivot::AsFTCommand;
  c.rpp = 0.25;
  c.baseline.emplace();
  c.baseline->x1 = 128;
  return c;
}

}  // namespace

TEST(DspChain, EqualsItsStepsRunOneByOne) {
  const Raw raw(1000);
  Spectrum s;
  ASSERT_TRUE(Process(raw.fid(), Typical(), s));

  std::vector<double> re(2048, 0.0), im(2048, 0.0);
  std::copy(raw.re.begin(), raw.re.end(), re.begin());
  std::copy(raw.im.begin(), raw.im.end(), im.begin());
  ASSERT_TRUE(DcOffset(re, im, 1000, 100).status);
  ASSERT_TRUE(ZeroFill(re, im, 1000, 2048));
  ASSERT_TRUE(CutHead(re, im, 2048, 2));
  ASSERT_TRUE(ExpWindow(re, im, 1000, 3.0, 1000));
  const DcResult dc = DcOffset(re, im, 1000, 100);
  ASSERT_TRUE(Transform(im.data(), re.data(), 2048));  // the program's binding: sigi is the real part
  std::vector<double> y(2048);
  Phase(re, im, y, {.p0 = 20, .p1 = -5, .pivot = 513});
  double sum = 0;
  for (int i = 0; i < 128; ++i) sum += y[i];

  EXPECT_EQ(s.points, 2048);
  EXPECT_EQ(s.acquired, 1000);
  EXPECT_EQ(s.pivot, 513);
  EXPECT_EQ(s.re, re);
  EXPECT_EQ(s.im, im);
  EXPECT_EQ(s.yr, y);
  EXPECT_EQ(s.dcRe, dc.offsetRe);
  EXPECT_EQ(s.dcIm, dc.offsetIm);
  EXPECT_EQ(s.baseline, sum / 128);
  // The line: 60 cycles per 1024 points is 120 per 2048, left of the centre (1025) at 905.
  EXPECT_EQ(s.largest, 1025 - 120);
}

TEST(DspChain, PivotSwapMagnitudeAndSpectra) {
  const Raw raw(1024);
  Conditions c;
  c.fr = 1000;
  c.phase.pivot = 77;
  Spectrum a, b;
  ASSERT_TRUE(Process(raw.fid(), c, a));
  EXPECT_EQ(a.pivot, 77);  // a replay keeps the pivot
  // The FT command's rule without a stored pivot: the largest point.
  c.pivot = Conditions::Pivot::AsFTCommand;
  c.rpp = 1.0;
  ASSERT_TRUE(Process(raw.fid(), c, b));
  EXPECT_EQ(b.pivot, a.largest);
  // Swapped real and imaginary parts mirror the spectrum.
  c.swapRI = true;
  ASSERT_TRUE(Process(raw.fid(), c, b));
  EXPECT_EQ(b.largest, 1024 - a.largest + 2);
  // Magnitude mode.
  c.swapRI = false;
  c.magnitude = true;
  ASSERT_TRUE(Process(raw.fid(), c, b));
  EXPECT_DOUBLE_EQ(b.yr[7], std::hypot(a.re[7], a.im[7]));
  // Data that are a spectrum already are not transformed.
  c.magnitude = false;
  c.transform = false;
  ASSERT_TRUE(Process(raw.fid(), c, b));
  EXPECT_EQ(b.re, raw.re);
}

TEST(DspChain, AFaultStopsTheRun) {
  const Raw raw(1000);
  Spectrum s;
  Conditions c = Typical();
  c.steps.insert(c.steps.begin() + 2, {Step::Kind::CutHead, 5000});
  Status st = Process(raw.fid(), c, s);
  EXPECT_EQ(st.fault, Fault::CutTooMany);
  EXPECT_EQ(st.value, 2048);
  // 1000 points are no transform size.
  c.steps = {{Step::Kind::DcOffset, 10}};
  st = Process(raw.fid(), c, s);
  EXPECT_EQ(st.fault, Fault::TransformSize);
  EXPECT_EQ(st.value, 1000);
  c.steps = {{Step::Kind::Window, 0, WindowKind::Gaussian, 1.0}};
  c.fr = 0;
  EXPECT_EQ(Process(raw.fid(), c, s).fault, Fault::NoWidth);
}

// What damaged data or absurd conditions bring: refused with a fault, never a crash, a huge
// allocation or a spectrum of NaN passed as a result.
TEST(DspChain, DamagedInputIsRefused) {
  const Raw raw(1024);
  Spectrum s;
  Conditions c = Typical();
  c.steps = {{Step::Kind::ZeroFill, 2147483647}};  // a zero fill no transform can take
  Status st = Process(raw.fid(), c, s);
  EXPECT_EQ(st.fault, Fault::ZeroFillRange);
  EXPECT_EQ(st.value, 2147483647);

  c.steps.clear();
  c.transform = false;
  EXPECT_TRUE(Process({raw.re, raw.im, -5}, c, s));  // a negative count: an empty signal
  EXPECT_EQ(s.points, 0);

  const struct {
    const char* name;
    double value;    // put at point 300 of the FID, or as the broadening
    bool asWindow;
  } cases[] = {{"NaN in the FID", std::nan(""), false},
               {"infinity in the FID", INFINITY, false},
               {"a broadening that overflows", -1e308, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    Raw bad(1024);
    c = Typical();
    c.steps = {{Step::Kind::Window, 0, WindowKind::Exponential, k.asWindow ? k.value : 1.0}};
    if (!k.asWindow) bad.re[300] = k.value;
    st = Process(bad.fid(), c, s);
    EXPECT_EQ(st.fault, Fault::NotFinite);
    EXPECT_GE(st.value, 1);
  }
  // A pivot at either end of the integer range (a damaged rpp line) phases without overflow.
  for (const std::int32_t pivot : {INT32_MIN, INT32_MAX}) {
    c = Typical();
    c.pivot = Conditions::Pivot::Fixed;
    c.phase.pivot = pivot;
    c.phase.p1 = 1e-9;
    EXPECT_TRUE(Process(raw.fid(), c, s)) << pivot;
  }
  EXPECT_EQ(FirstNotFinite(std::vector<double>{1, 2}, std::vector<double>{3, NAN}), 2);
  EXPECT_EQ(FirstNotFinite(std::vector<double>{1, 2}), 0);
}

// The width and frequency the chain takes are positive normal numbers: anything else is refused
// before a step runs, and a result too large to square is refused like one that is no number.
TEST(DspChain, UnusableWidthFrequencyAndHugeResultsAreRefused) {
  const Raw raw(1024);
  Spectrum s;
  const struct {
    const char* name;
    double value;
  } bad[] = {{"zero", 0}, {"negative", -50}, {"denormal", 1e-320}, {"infinite", INFINITY}, {"NaN", std::nan("")}};
  for (const auto& b : bad) {
    SCOPED_TRACE(b.name);
    Conditions c = Typical();
    c.fr = b.value;
    EXPECT_EQ(Process(raw.fid(), c, s).fault, Fault::NoWidth);
    c = Typical();
    c.frequency = b.value;
    EXPECT_EQ(Process(raw.fid(), c, s).fault, Fault::Frequency);
  }
  Conditions c = Typical();
  c.frequency = 400.13;
  EXPECT_TRUE(Process(raw.fid(), c, s));

  // Values that transform to beyond MaxMagnitude: finite, but their squares are not.
  Raw big(1024);
  big.re[10] = 1e200;
  Status st = Process(big.fid(), Typical(), s);
  EXPECT_EQ(st.fault, Fault::NotFinite);
  EXPECT_GE(st.value, 1);
  st = CheckResult(std::vector<double>{1, 2e150}, std::vector<double>{NAN, 0});  // NaN is named first
  EXPECT_EQ(st.fault, Fault::NotFinite);
  EXPECT_EQ(st.value, 1);
  st = CheckResult(std::vector<double>{1, 2e150, 3});
  EXPECT_EQ(st.fault, Fault::NotFinite);
  EXPECT_EQ(st.value, 2);
}
