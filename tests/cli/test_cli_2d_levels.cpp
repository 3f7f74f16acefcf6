// "process2d --levels auto": contour levels that show the cross peaks. On a synthetic set the
// levels saved are those made from the noise of the matrix and show the weak cross peaks; on the
// COSY that the spectrometer also processed, every cross peak its own 2rr shows above its noise
// lies above the lowest level of this program's matrix; on the HSQC, every peak above the noise of
// its empty edge is drawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <vector>

#include "CliRun.h"
#include "core/TwoDFixture.h"
#include "basics/Files.h"
#include "dsp/AutoLevels.h"
#include "dsp/Contour.h"
#include "io/Saved2D.h"
#include "io/Spectrum2D.h"

using namespace sorvel;
using test::cli;
using test::CliRun;

namespace {

struct Map2D {
  Saved2D s;
  dsp::Matrix2D m;
};

// A saved 2D spectrum of this program read back.
Map2D ReadSaved(const std::string& dp) {
  Map2D r;
  std::string text, error;
  EXPECT_TRUE(ReadWholeFile(dp, text));
  EXPECT_TRUE(ParseSaved2D(text, r.s, error)) << error;
  r.m.Resize(r.s.t1_points, r.s.t2_points);
  EXPECT_TRUE(ReadSaved2DData(dp.substr(0, dp.size() - 4) + ".2dd", r.m, error)) << error;
  // The file keeps the width and the point count; the step follows from them.
  for (Par* d : {&r.s.Dim1, &r.s.Dim2}) d->ppm_per_point0 = d->fr0 / (d->points0 * d->obsrf0);
  return r;
}

double PpmOf(const Par& d, double point) { return d.ppm00 + (d.ref_point0 - point) * d.ppm_per_point0; }
double PointOf(const Par& d, double ppm) { return d.ref_point0 + (d.ppm00 - ppm) / d.ppm_per_point0; }

// The lowest positive contour level the saved spectrum is drawn with.
double LowestLevel(const Saved2D& s) {
  const std::vector<double> t =
      dsp::ContourLevels(s.Max_2D, s.Base_Value, s.UpperLevel, s.LowerLevel,
                         s.LogLevels ? dsp::LevelSpacing::Log : dsp::LevelSpacing::Linear, s.Positive, s.Negative);
  return t.at(static_cast<std::size_t>(s.Negative));
}

// Local maxima of `m` above `level`.
int MaximaAbove(const dsp::Matrix2D& m, double level) {
  int n = 0;
  for (std::int32_t i = 2; i < m.Rows(); ++i)
    for (std::int32_t j = 2; j < m.Cols(); ++j) {
      const double v = m(i, j);
      bool top = v > level;
      for (int a = -1; a <= 1 && top; ++a)
        for (int b = -1; b <= 1; ++b)
          if ((a || b) && m(i + a, j + b) >= v) top = false;
      n += top;
    }
  return n;
}

// The repository holds no real 2D set: two diagonal peaks and two cross peaks a hundred times
// weaker, on a floor of noise, written as a States data set. Auto levels show all four and none of
// the noise; the factory levels (20 to 80 %) only the diagonal.
TEST(Cli2DLevels, AutoLevelsShowWeakCrossPeaksAndNoneOfTheNoise) {
  constexpr int n1 = 64, n2 = 256;
  constexpr double sw1 = 4000, sw2 = 5000;
  // On the grid of both transforms, so that each peak is one point. (The lines do not decay: the
  // DC correction, which takes the FID's tail for the offset, is off.)
  const double a = 5 * sw1 / n1, b = -12 * sw1 / n1, c = 16 * sw2 / n2, e = -36 * sw2 / n2;
  std::vector<test::Fid> fids = test::Synthetic2D(dsp::AcquisitionMode::Hypercomplex,
                                                  {{a, c, 10, 0}, {b, e, 10, 0}, {a, e, 0.1, 0}, {b, c, 0.1, 0}}, n1, n2, sw1, sw2);
  std::uint32_t seed = 7;
  auto uniform = [&] {
    seed = seed * 1664525u + 1013904223u;
    return (static_cast<double>(seed >> 8) + 0.5) / (1 << 24);
  };
  for (test::Fid& f : fids)
    for (test::cplx& v : f) {
      const double r = std::sqrt(-2 * std::log(uniform())), t = 2 * M_PI * uniform();
      v += test::cplx(r * std::cos(t), r * std::sin(t));
    }
  test::TempDir d;
  test::WriteBruker2D(d, "s", fids, sw2, sw1, 4);
  const CliRun r = cli("process2d s.dmp --dc off --levels auto -o m.2dp", d);
  ASSERT_EQ(r.code, 0) << r.err;
  const Map2D out = ReadSaved(d.file("m.2dp"));
  const Saved2D& s = out.s;
  // Ten logarithmic levels from five noise widths above the base up to the largest point.
  EXPECT_TRUE(s.LogLevels);
  EXPECT_EQ(s.Positive, 10);
  const double noise = dsp::MatrixNoise(out.m), range = std::fabs(s.Max_2D - s.Base_Value);
  ASSERT_GT(noise, 0);
  EXPECT_NEAR(s.LowerLevel, 5 * noise / range, 0.00001 + 0.01 * 5 * noise / range);
  EXPECT_GT(s.UpperLevel, 0.99);
  EXPECT_EQ(MaximaAbove(out.m, LowestLevel(s)), 4);
  // The factory levels hide the cross peaks.
  ASSERT_EQ(cli("process2d s.dmp --dc off -o f.2dp", d).code, 0);
  const Map2D factory = ReadSaved(d.file("f.2dp"));
  EXPECT_EQ(MaximaAbove(factory.m, LowestLevel(factory.s)), 2);
  // The map itself, drawn with them.
  ASSERT_EQ(cli("process2d s.dmp --dc off --levels auto -o m.png", d).code, 0);
  EXPECT_GT(std::filesystem::file_size(d.file("m.png")), 1000u);
}

// The standard deviation of the rows of `map` whose F1 shift lies above `ppm`.
double NoiseAbove(const Map2D& map, double ppm) {
  double sum = 0, sum2 = 0, n = 0;
  for (std::int32_t i = 1; i <= map.m.Rows(); ++i) {
    if (PpmOf(map.s.Dim1, i) <= ppm) continue;
    for (std::int32_t j = 1; j <= map.m.Cols(); ++j) sum += map.m(i, j), sum2 += map.m(i, j) * map.m(i, j), ++n;
  }
  return n > 0 ? std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n))) : 0;
}

// The cross peaks of the spectrometer's own 2rr: local maxima of |2rr| above `threshold`.
struct Peak {
  double ppm1, ppm2, value;
};
std::vector<Peak> PeaksOf(const Map2D& ref, double threshold) {
  const dsp::Matrix2D& m = ref.m;
  std::vector<Peak> peaks;
  for (std::int32_t i = 2; i < m.Rows(); ++i)
    for (std::int32_t j = 2; j < m.Cols(); ++j) {
      const double v = std::fabs(m(i, j));
      if (v <= threshold) continue;
      bool top = true;
      for (int a = -1; a <= 1 && top; ++a)
        for (int b = -1; b <= 1; ++b)
          if ((a || b) && std::fabs(m(i + a, j + b)) > v) top = false;
      if (top) peaks.push_back({PpmOf(ref.s.Dim1, i), PpmOf(ref.s.Dim2, j), m(i, j)});
    }
  return peaks;
}

// The largest value of `out` within `reach` points of where the ppm pair falls.
double Near(const Map2D& out, double ppm1, double ppm2, int reach1, int reach2) {
  const auto r = static_cast<std::int32_t>(std::lround(PointOf(out.s.Dim1, ppm1)));
  const auto c = static_cast<std::int32_t>(std::lround(PointOf(out.s.Dim2, ppm2)));
  double best = -INFINITY;
  for (std::int32_t i = std::max(1, r - reach1); i <= std::min(out.m.Rows(), r + reach1); ++i)
    for (std::int32_t j = std::max(1, c - reach2); j <= std::min(out.m.Cols(), c + reach2); ++j)
      best = std::max(best, out.m(i, j));
  return best;
}

TEST(Cli2DLevels, EveryCrossPeakOfTheSpectrometersCosyLiesAboveTheLowestAutoLevel) {
  const std::string folder = "bruker/cyclosporin_cosy_processed/1";
  const std::string ser = test::real(folder + "/ser");
  const std::string rr = test::real(folder + "/pdata/1/2rr");
  test::TempDir d;
  // Processed as the spectrometer processed it (its windows, sizes and magnitude mode), so that
  // the two matrices differ only in the levels they are drawn with.
  const CliRun r = cli("process2d '" + ser.substr(0, ser.size() - 4) + "' --vendor-processing --levels auto -o m.2dp", d);
  ASSERT_EQ(r.code, 0) << r.err;
  const Map2D out = ReadSaved(d.file("m.2dp"));
  Map2D ref;
  std::string error;
  ASSERT_TRUE(Read2DSpectrum(rr, ref.s, ref.m, error)) << error;
  // The 2rr's noise where no line stands: F1 beyond 9.5 ppm. (The median deviation of the whole
  // matrix would be far smaller: windows and zero filling leave most of it a smooth baseline.)
  const double noise = NoiseAbove(ref, 9.5);
  ASSERT_GT(noise, 0);
  // Cross peaks of a COSY stand on both sides of the diagonal, and in magnitude above zero: a point
  // without its mirror is t1 noise (this 2rr was made with linear prediction in F1, which leaves
  // ridges of it under the strong lines).
  std::vector<Peak> peaks;
  const int mirror1 = static_cast<int>(std::ceil(std::fabs(ref.s.Dim2.ppm_per_point0 / ref.s.Dim1.ppm_per_point0))) + 1;
  const int mirror2 = static_cast<int>(std::ceil(std::fabs(ref.s.Dim1.ppm_per_point0 / ref.s.Dim2.ppm_per_point0))) + 1;
  for (const Peak& p : PeaksOf(ref, 8 * noise))
    if (p.value > 0 && Near(ref, p.ppm2, p.ppm1, mirror1, mirror2) > 8 * noise) peaks.push_back(p);
  ASSERT_GE(peaks.size(), 20u);
  const double lowest = LowestLevel(out.s);
  // Within one point of the spectrometer's grid (its axis may sit half a point from ours).
  const int reach1 = static_cast<int>(std::ceil(std::fabs(ref.s.Dim1.ppm_per_point0 / out.s.Dim1.ppm_per_point0))) + 1;
  const int reach2 = static_cast<int>(std::ceil(std::fabs(ref.s.Dim2.ppm_per_point0 / out.s.Dim2.ppm_per_point0))) + 1;
  int missed = 0;
  for (const Peak& p : peaks) {
    const double here = Near(out, p.ppm1, p.ppm2, reach1, reach2);
    if (!(here > lowest)) {
      ++missed;
      ADD_FAILURE() << "the 2rr's peak at F1 " << p.ppm1 << " ppm, F2 " << p.ppm2 << " ppm (" << p.value
                    << ") lies below the lowest level: " << here << " < " << lowest;
    }
  }
  std::printf("%zu peaks of the 2rr above 8 times its noise (%g of its largest), %d below the lowest auto level (%g of ours)\n",
              peaks.size(), 8 * noise / ref.s.Max_2D, missed, (LowestLevel(out.s) - out.s.Base_Value) / out.s.Max_2D);
}

// The HSQC has no 2rr. Its noise is measured apart from the matrix' median: the standard
// deviation of the columns beyond the upfield end of the proton spectrum (-0.7 ppm and lower, where
// no line stands); every local maximum of |RR| above 8 times that noise must be drawn, positive
// (CH, CH3) above the lowest positive level, negative (CH2) below the lowest negative one.
TEST(Cli2DLevels, EveryPeakOfTheHsqcAboveTheNoiseOfItsEmptyEdgeIsDrawn) {
  const std::string ser = test::real("bruker/cosy_hsqc_400/3/ser");
  test::TempDir d;
  const CliRun r = cli("process2d '" + ser.substr(0, ser.size() - 4) + "' --vendor-processing --levels auto -o m.2dp", d);
  ASSERT_EQ(r.code, 0) << r.err;
  const Map2D out = ReadSaved(d.file("m.2dp"));
  const dsp::Matrix2D& m = out.m;
  const std::int32_t edge = static_cast<std::int32_t>(std::lround(PointOf(out.s.Dim2, -0.7)));
  ASSERT_LT(edge, m.Cols() - 8);
  double sum = 0, sum2 = 0, n = 0;
  for (std::int32_t i = 1; i <= m.Rows(); ++i)
    for (std::int32_t j = edge; j <= m.Cols(); ++j) sum += m(i, j), sum2 += m(i, j) * m(i, j), ++n;
  const double noise = std::sqrt(std::max(0.0, sum2 / n - (sum / n) * (sum / n)));
  ASSERT_GT(noise, 0);
  const std::vector<double> t =
      dsp::ContourLevels(out.s.Max_2D, out.s.Base_Value, out.s.UpperLevel, out.s.LowerLevel,
                         out.s.LogLevels ? dsp::LevelSpacing::Log : dsp::LevelSpacing::Linear, out.s.Positive, out.s.Negative);
  const double lowestUp = t.at(static_cast<std::size_t>(out.s.Negative));
  const double lowestDown = out.s.Negative > 0 ? t.at(static_cast<std::size_t>(out.s.Negative - 1)) : -INFINITY;
  int peaks = 0, missed = 0;
  for (std::int32_t i = 2; i < m.Rows(); ++i)
    for (std::int32_t j = 2; j < m.Cols(); ++j) {
      const double v = m(i, j) - out.s.Base_Value;
      if (std::fabs(v) <= 8 * noise) continue;
      bool top = true;
      for (int a = -1; a <= 1 && top; ++a)
        for (int b = -1; b <= 1; ++b)
          if ((a || b) && std::fabs(m(i + a, j + b) - out.s.Base_Value) > std::fabs(v)) top = false;
      if (!top) continue;
      ++peaks;
      const bool drawn = v > 0 ? m(i, j) > lowestUp : m(i, j) < lowestDown;
      if (!drawn) {
        ++missed;
        if (missed <= 10)
          ADD_FAILURE() << "the peak at F1 " << PpmOf(out.s.Dim1, i) << " ppm, F2 " << PpmOf(out.s.Dim2, j) << " ppm ("
                        << m(i, j) << ") is not drawn; levels from " << lowestDown << " and " << lowestUp;
      }
    }
  EXPECT_GT(peaks, 5);
  std::printf("%d peaks of the HSQC above 8 times the noise of its empty edge (%g), %d not drawn\n", peaks, noise,
              missed);
}

}  // namespace
