// The 2D pass kernel: rows and columns are what Process gives FID after FID and column after
// column, to the last bit and whatever the number of threads; the modes' rows; faults stop the
// pass at the FID or column that caused them.
#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <vector>

#include "dsp/Parallel.h"
#include "dsp/TwoDPasses.h"

using namespace sorvel::dsp;

namespace {

constexpr std::int32_t Acquired = 96;

// FID k of a small synthetic set: two decaying lines whose phase moves with the increment.
void MakeFid(std::int32_t k, std::vector<double>& re, std::vector<double>& im) {
  re.assign(Acquired, 0.0);
  im.assign(Acquired, 0.0);
  for (int t = 0; t < Acquired; ++t) {
    const double a = std::exp(-t / 40.0), b = 0.4 * std::exp(-t / 25.0);
    const double w1 = 0.31 * t + 0.7 * k, w2 = -0.9 * t + 0.2 * k;
    re[t] = a * std::cos(w1) + b * std::cos(w2) + 0.02;
    im[t] = a * std::sin(w1) + b * std::sin(w2) - 0.01;
  }
}

Conditions F2() {
  Conditions c;
  c.steps = {{Step::Kind::DcOffset, 10},
             {Step::Kind::ZeroFill, 128},
             {Step::Kind::CutHead, 1},
             {Step::Kind::Window, 0, WindowKind::Exponential, 2.0}};
  c.fr = 1000;
  c.frequency = 400;
  c.phase = {.p0 = 17, .p1 = -3, .pivot = 40};
  c.baseline.emplace();
  c.baseline->x1 = 16;
  return c;
}

// Row i of the pass by hand: FID by FID through Process.
std::vector<double> Row(const Conditions& c, std::int32_t k, double p0, double skew, double scale) {
  std::vector<double> re, im;
  MakeFid(k, re, im);
  Conditions f = c;
  f.phase.p0 = p0;
  f.phase.skew = skew;
  Spectrum s;
  EXPECT_TRUE(Process({re, im, Acquired}, f, s));
  std::vector<double> row(s.points);
  for (int j = 0; j < s.points; ++j) row[j] = (s.yr[j] - s.baseline) * scale;
  return row;
}

ReadFid Reader(std::int32_t failAt = 0) {
  return [failAt](std::int32_t k, std::vector<double>& re, std::vector<double>& im, std::int32_t& points) {
    if (k == failAt) return false;
    MakeFid(k, re, im);
    points = Acquired;
    return true;
  };
}

void ExpectRow(const Matrix2D& m, std::int32_t i, const std::vector<double>& want, const char* what) {
  for (std::size_t j = 0; j < want.size(); ++j) ASSERT_EQ(m(i, static_cast<std::int32_t>(j + 1)), want[j]) << what << " row " << i << " point " << j + 1;
}

}  // namespace

TEST(DspTwoDPasses, RowsAreFidAfterFidWhateverTheThreads) {
  const std::int32_t n = 5;
  RowPass p;
  p.f2 = F2();
  p.p00 = 0.3;  // the running phase carries the rounding of adding and taking it off
  p.skewStep = 7;
  p.imagScale = 0.5;
  p.secondSign = -1;
  for (int threads : {1, 3}) {
    Matrix2D R, I;
    ASSERT_TRUE(R.Resize(n, 128) && I.Resize(n, 128));
    const PassResult r = TransformRows(p, n, Reader(), R, I, {}, threads);
    ASSERT_TRUE(r.status);
    double p0 = 17;
    for (std::int32_t i = 1; i <= n; ++i) {
      const double skew = (i - 1) * 7.0;
      ExpectRow(I, i, Row(p.f2, 2 * i - 1, p0, skew, 0.5), "first of the pair (scaled, in BufI)");
      ExpectRow(R, i, Row(p.f2, 2 * i, p0 + 0.3, skew, 1.0 * -1), "second of the pair (BufR, the data set's sign)");
      p0 = (p0 + 0.3) - 0.3;
    }
    // The last FID as a one-after-another pass leaves it.
    EXPECT_EQ(r.last.points, 128);
  }
}

TEST(DspTwoDPasses, EachModeFillsItsRows) {
  const std::int32_t n = 4;
  const struct {
    AcquisitionMode mode;
    bool swap;
  } cases[] = {{AcquisitionMode::T1Real, false},
               {AcquisitionMode::TPPI, true},
               {AcquisitionMode::StatesTPPI, false},
               {AcquisitionMode::QF, false},
               {AcquisitionMode::EchoAntiecho, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(ModeName(k.mode)));
    RowPass p;
    p.f2 = F2();
    p.mode = k.mode;
    p.swapT1 = k.swap;
    p.imagScale = 2;
    Matrix2D R, I, R1, I1;
    ASSERT_TRUE(R.Resize(n, 128) && I.Resize(n, 128) && R1.Resize(n, 128) && I1.Resize(n, 128));
    ASSERT_TRUE(TransformRows(p, n, Reader(), R, I, {}, 4).status);
    ASSERT_TRUE(TransformRows(p, n, Reader(), R1, I1, {}, 1).status);
    for (std::int32_t i = 1; i <= n; ++i)
      for (std::int32_t j = 1; j <= 128; ++j) {
        ASSERT_EQ(R(i, j), R1(i, j));
        ASSERT_EQ(I(i, j), I1(i, j));
      }
    switch (k.mode) {
      case AcquisitionMode::T1Real:
      case AcquisitionMode::TPPI:
        // One FID per increment, into one matrix; the other stays zero.
        for (std::int32_t i = 1; i <= n; ++i) {
          ExpectRow(k.swap ? R : I, i, Row(p.f2, i, 17, 0, 1), "the FID's row");
          for (std::int32_t j = 1; j <= 128; ++j) ASSERT_EQ((k.swap ? I : R)(i, j), 0.0);
        }
        break;
      case AcquisitionMode::StatesTPPI:
        // Every second increment is negated.
        ExpectRow(I, 2, Row(p.f2, 3, 17, 0, -2), "increment 2, first FID");
        ExpectRow(R, 1, Row(p.f2, 2, 17, 0, 1), "increment 1, second FID");
        break;
      case AcquisitionMode::QF: {
        // The real part in BufR, the part a quarter turn on (no skew) scaled in BufI.
        ExpectRow(R, 3, Row(p.f2, 3, 17, 0, 1), "the real part");
        Conditions q = p.f2;
        ExpectRow(I, 3, Row(q, 3, 17 - 90, 0, 2), "the quadrature part");
        break;
      }
      case AcquisitionMode::EchoAntiecho: {
        // echo + anti-echo, and i (echo - anti-echo), before the chain.
        std::vector<double> er, ei, ar, ai;
        MakeFid(1, er, ei);
        MakeFid(2, ar, ai);
        EchoAntiechoToStates(er, ei, ar, ai);
        Spectrum s;
        ASSERT_TRUE(Process({er, ei, Acquired}, p.f2, s));
        for (int j = 0; j < 128; ++j) ASSERT_EQ(R(1, j + 1), s.yr[j] - s.baseline) << j;  // swapped: first in BufR
        break;
      }
      default: break;
    }
  }
}

TEST(DspTwoDPasses, ColumnsAreInterferogramAfterInterferogram) {
  const std::int32_t n = 12, cols = 37;  // not a whole number of slices
  Matrix2D R, I;
  ASSERT_TRUE(R.Resize(n, cols) && I.Resize(n, cols));
  for (std::int32_t j = 1; j <= n; ++j)
    for (std::int32_t i = 1; i <= cols; ++i) {
      R(j, i) = std::cos(0.3 * j * i) * std::exp(-j / 6.0);
      I(j, i) = std::sin(0.3 * j * i) * std::exp(-j / 6.0) + 0.01 * i;
    }
  ColumnPass p;
  p.f1 = F2();
  p.f1.steps = {{Step::Kind::ZeroFill, 32}, {Step::Kind::Window, 0, WindowKind::SineBell, 0.5}};
  for (const bool tppi : {false, true}) {
    p.realInterferogram = tppi;
    const std::int32_t rows = tppi ? 16 : 32;
    for (int threads : {1, 4}) {
      Matrix2D rr;
      int calls = 0;
      const PassResult r = TransformColumns(p, R, I, n, rr, [&](std::int32_t m) {
        ++calls;
        EXPECT_EQ(m, rows);
        return rr.Resize(m, cols);
      }, {}, threads);
      ASSERT_TRUE(r.status);
      EXPECT_EQ(calls, 1);
      for (std::int32_t i = 1; i <= cols; ++i) {
        std::vector<double> re(n), im(n);
        for (std::int32_t j = 1; j <= n; ++j) re[j - 1] = I(j, i), im[j - 1] = R(j, i);
        Spectrum s;
        ASSERT_TRUE(Process({re, im, n}, p.f1, s));
        for (std::int32_t j = 1; j <= rows; ++j) ASSERT_EQ(rr(j, i), s.yr[j - 1] - s.baseline) << i << "," << j;
      }
    }
  }
}

TEST(DspTwoDPasses, AFaultStopsThePassWhereItArose) {
  RowPass p;
  p.f2 = F2();
  Matrix2D R, I;
  ASSERT_TRUE(R.Resize(40, 128) && I.Resize(40, 128));
  // The reader refuses FID 23 (increment 12): the pass says which.
  PassResult r = TransformRows(p, 40, Reader(23), R, I, {}, 2);
  EXPECT_FALSE(r.status);
  EXPECT_TRUE(r.readFailed);
  EXPECT_EQ(r.at, 23);
  // A width no window can take stops it at the first FID.
  p.f2.fr = 1e-320;
  r = TransformRows(p, 40, Reader(), R, I, {}, 2);
  EXPECT_EQ(r.status.fault, Fault::NoWidth);
  EXPECT_EQ(r.at, 1);
  // Columns too large to handle: the first one met in column order is reported.
  ColumnPass c;
  c.f1 = F2();
  c.f1.steps.clear();
  Matrix2D cr, ci;
  ASSERT_TRUE(cr.Resize(8, 50) && ci.Resize(8, 50));
  for (std::int32_t j = 1; j <= 8; ++j)
    for (std::int32_t i = 1; i <= 50; ++i) cr(j, i) = ci(j, i) = 1.0 / (i + j);
  ci(3, 41) = ci(4, 29) = 1e200;
  Matrix2D rr;
  r = TransformColumns(c, cr, ci, 8, rr, [&](std::int32_t m) { return rr.Resize(m, 50); }, {}, 3);
  EXPECT_EQ(r.status.fault, Fault::NotFinite);
  EXPECT_EQ(r.at, 29);
}

// Many increments go in batches, the next read while the last is processed: rows land where
// they belong, and of a processing fault and a refused read the first in FID order is reported.
TEST(DspTwoDPasses, BatchesReadAheadKeepRowsAndTheFirstFault) {
  const std::int32_t n = 200;
  RowPass p;
  p.f2 = F2();
  const struct {
    std::int32_t refuse, damage;  // FIDs the reader refuses / gives a NaN in (0: none)
    std::int32_t at;
    bool readFailed;
  } cases[] = {{0, 0, 0, false}, {301, 0, 301, true}, {301, 9, 9, false}, {0, 101, 101, false}, {33, 0, 33, true}};
  for (const auto& c : cases)
    for (int threads : {1, 2}) {
      Matrix2D R, I;
      ASSERT_TRUE(R.Resize(n, 128) && I.Resize(n, 128));
      const ReadFid read = [&c](std::int32_t k, std::vector<double>& re, std::vector<double>& im, std::int32_t& points) {
        if (k == c.refuse) return false;
        MakeFid(k, re, im);
        if (k == c.damage) re[3] = std::nan("");
        points = Acquired;
        return true;
      };
      const PassResult r = TransformRows(p, n, read, R, I, {}, threads);
      EXPECT_EQ(r.at, c.at) << c.refuse << " " << c.damage << " threads " << threads;
      EXPECT_EQ(static_cast<bool>(r.status), c.at == 0);
      EXPECT_EQ(r.readFailed, c.readFailed);
      if (c.at != 0) continue;
      for (std::int32_t i : {1, 16, 17, 150, n}) {
        ExpectRow(I, i, Row(p.f2, 2 * i - 1, 17, 0, 1.0), "first of the pair");
        ExpectRow(R, i, Row(p.f2, 2 * i, 17, 0, 1.0), "second of the pair");
      }
    }
}

TEST(DspParallel, EveryItemOnceAndFailuresRaisedAfterAllThreads) {
  for (int threads : {1, 2, 7}) {
    std::vector<int> seen(1000, 0);
    ParallelFor(1000, threads, 13, [&](std::int64_t b, std::int64_t e, int) {
      for (std::int64_t i = b; i < e; ++i) ++seen[static_cast<std::size_t>(i)];
    });
    for (int v : seen) ASSERT_EQ(v, 1) << threads;
  }
  EXPECT_THROW(ParallelFor(100, 3, 1,
                           [](std::int64_t b, std::int64_t, int) {
                             if (b == 57) throw std::runtime_error("item 57");
                           }),
               std::runtime_error);
}
