// 2D transforms of real data sets: the cyclosporin COSY against the spectrometer's own processed
// 2rr, and the F1 parameters each data set states.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "RealData.h"
#include "TwoDFixture.h"
#include "session/FidReader.h"
#include "io/Acquisition2D.h"
#include "basics/TextFormat.h"
#include "basics/Files.h"

using namespace sorvel;
using namespace sorvel::test;
using dsp::AcquisitionMode;
namespace fs = std::filesystem;

namespace {
// The folder of a real data set, when `file` of it is at hand (else the test is skipped, naming it).
std::string RealFolder(const std::string& rel, const std::string& file) {
  const std::string p = sorvel::test::RealData(rel + "/" + file);
  return p.substr(0, p.size() - file.size() - 1);
}

// A Bruker experiment folder copied under the renamed layout (acqus as .dmp, ser as .dmd).
std::string CopyBruker(const TempDir& d, const std::string& folder, const std::string& stem) {
  const std::string p = d.copy(folder + "/acqus", stem + ".dmp");
  d.copy(folder + "/ser", stem + ".dmd");
  d.copy(folder + "/acqu2s", "acqu2s");
  return p;
}

// A parameter of a Bruker parameter file.
double Param(const std::string& file, const std::string& key) {
  std::string text;
  ReadWholeFile(file, text);
  const auto at = text.find("##$" + key + "=");
  return at == std::string::npos ? 0.0 : Val(text.substr(at + key.size() + 4, 40));
}

struct Peak {
  int row, col;
  double value;
};

// The largest point; with `offDiagonal`, the largest local maximum at least `gap` Hz off the
// diagonal (a cross peak). `hz1`/`hz2` give each row's and column's offset from the carrier.
template <class Get>
Peak Strongest(int rows, int cols, Get v, const std::function<double(int)>& hz1, const std::function<double(int)>& hz2,
               bool offDiagonal, double gap) {
  Peak best{0, 0, -1e300};
  for (int j = 2; j < rows; ++j)
    for (int i = 2; i < cols; ++i) {
      const double x = v(j, i);
      if (x <= best.value) continue;
      if (offDiagonal) {
        if (std::fabs(hz1(j) - hz2(i)) < gap) continue;
        bool local = true;
        for (int dj = -1; dj <= 1 && local; ++dj)
          for (int di = -1; di <= 1; ++di)
            if ((dj || di) && v(j + dj, i + di) > x) local = false;
        if (!local) continue;
      }
      best = {j, i, x};
    }
  return best;
}

// The local maximum of `v` nearest to (row, col), searched within `reach` points.
template <class Get>
Peak LocalMaxNear(int rows, int cols, Get v, int row, int col, int reach) {
  Peak best{row, col, -1e300};
  for (int j = std::max(1, row - reach); j <= std::min(rows, row + reach); ++j)
    for (int i = std::max(1, col - reach); i <= std::min(cols, col + reach); ++i)
      if (v(j, i) > best.value) best = {j, i, v(j, i)};
  return best;
}
}  // namespace

class TwoDRealTest : public TwoDFixture {};

TEST_F(TwoDRealTest, CyclosporinCosyInMagnitudeModePeaksWhereTheSpectrometerHasThem) {
  const std::string dir = RealFolder("bruker/cyclosporin_cosy_processed/1", "ser");
  if (!fs::exists(dir + "/ser")) GTEST_SKIP() << "missing " << dir + "/ser";
  const std::string file = CopyBruker(tmp, dir, "cyclosporin");
  // The spectrometer's processing: sine bells in both dimensions, 1024 x 1024, magnitude.
  auto sine = [&] {
    F().WndGrp.itemIndex = 3;
    F().WndGrpClick();
    F().LineBroad.text = "0";
    F().lbwind();
  };
  Run2D(file, -1,
        [&] {
          F().ZFPoint.text = "1024";
          F().ZF();
          sine();
        },
        false,
        [&] {
          F().Cut_No.text = I(S->LF_Point);  // the digital filter's delay
          F().CutBtnClick();
          sine();
        });
  EXPECT_EQ(P().Mode, AcquisitionMode::QF);  // from FnMODE
  const dsp::Matrix2D& R = P().RR;
  ASSERT_EQ(R.Rows(), 1024);
  ASSERT_EQ(R.Cols(), 1024);

  // The spectrometer's 2rr: 1024 x 1024 little-endian 32-bit integers, F1 rows from the top.
  const std::string pdata = dir + "/pdata/1";
  std::string raw;
  ASSERT_TRUE(ReadWholeFile(pdata + "/2rr", raw));
  ASSERT_EQ(raw.size(), 4u * 1024 * 1024);
  auto ts = [&](int j, int i) {
    return static_cast<double>(I32LE(reinterpret_cast<const std::uint8_t*>(raw.data()) + 4 * ((j - 1) * 1024 + (i - 1))));
  };
  auto ours = [&](int j, int i) { return R(j, i); };

  // Both axes referenced the same way: offsets in Hz from the carrier (SFO1) of each dimension.
  const double sfo1 = Param(dir + "/acqus", "SFO1");
  const double sw1 = S->Dim1.fr0, sw2 = S->Dim2.fr0;
  auto axis = [&](const std::string& procs) {
    const double off = Param(procs, "OFFSET"), sf = Param(procs, "SF"), swp = Param(procs, "SW_p"), si = Param(procs, "SI");
    return std::function<double(int)>([=](int k) { return (off - (k - 1) * swp / sf / si) * sf - (sfo1 - sf) * 1e6; });
  };
  const auto tsHz1 = axis(pdata + "/proc2s"), tsHz2 = axis(pdata + "/procs");
  const std::function<double(int)> ourHz1 = [&](int k) { return (512 + 1 - k) * sw1 / 1024; };
  const std::function<double(int)> ourHz2 = [&](int k) { return (512 + 1 - k) * sw2 / 1024; };
  EXPECT_NEAR(sw1, 10.9942 * sfo1, 1e-6);  // SW (ppm) x SFO1 of acqu2s, not its stale SW_h

  for (bool cross : {false, true}) {
    SCOPED_TRACE(cross ? "strongest cross peak" : "strongest peak");
    const Peak t = Strongest(1024, 1024, ts, tsHz1, tsHz2, cross, 300);
    // The same place on our axes, then our local maximum there.
    const int row = static_cast<int>(std::lround(513 - tsHz1(t.row) * 1024 / sw1));
    const int col = static_cast<int>(std::lround(513 - tsHz2(t.col) * 1024 / sw2));
    const Peak o = LocalMaxNear(1024, 1024, ours, row, col, 4);
    // Within one point (the spectrometer's widths differ from ours in the fifth digit).
    EXPECT_LE(std::fabs(ourHz1(o.row) - tsHz1(t.row)), 1.001 * sw1 / 1024) << t.row << " " << o.row;
    EXPECT_LE(std::fabs(ourHz2(o.col) - tsHz2(t.col)), 1.001 * sw2 / 1024) << t.col << " " << o.col;
    std::printf("%s: spectrometer F1 %+.1f Hz F2 %+.1f Hz, ours F1 %+.1f Hz F2 %+.1f Hz\n", cross ? "cross" : "strongest",
                tsHz1(t.row), tsHz2(t.col), ourHz1(o.row), ourHz2(o.col));
    // On the ppm axes as both programs draw them (ours from the spectrometer's references).
    const TwoDWindow& W = *app->window2D;
    auto tsPPM = [&](const std::string& procs, int k) {
      return Param(procs, "OFFSET") - (k - 1) * Param(procs, "SW_p") / Param(procs, "SF") / Param(procs, "SI");
    };
    EXPECT_LE(std::fabs(W.F1Value(o.row) - tsPPM(pdata + "/proc2s", t.row)), 1.001 * S->Dim1.ppm_per_point0);
    EXPECT_LE(std::fabs(W.F2Value(o.col) - tsPPM(pdata + "/procs", t.col)), 1.001 * S->Dim2.ppm_per_point0);
    if (!cross) {
      // Our strongest peak is the spectrometer's.
      const Peak g = Strongest(1024, 1024, ours, ourHz1, ourHz2, false, 0);
      EXPECT_LE(std::abs(g.row - o.row), 1);
      EXPECT_LE(std::abs(g.col - o.col), 1);
    }
  }
}

TEST(F1Parameters, FromTheDataSets) {
  const struct {
    std::string folder, mask;
    AcquisitionMode mode;
    double sw, freq;
    int fids;
  } cases[] = {
      {"bruker/cyclosporin_cosy_processed/1", ".dmp", AcquisitionMode::QF, 10.9942 * 500.13224958474, 500.13224958474, 128},
      {"bruker/cosy_hsqc_400/2", ".dmp", AcquisitionMode::QF, 9.9967 * 400.131800585, 400.131800585, 256},
      {"bruker/cosy_hsqc_400/3", ".dmp", AcquisitionMode::EchoAntiecho, 165.639251554533 * 100.62027273, 100.62027273, 256},
      {"varian/gDQCOSY.fid", ".vnp", AcquisitionMode::Hypercomplex, 6009.61538462, 599.7931758, 400},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    const std::string file = sorvel::test::RealData(std::string(c.folder) + (c.mask == ".dmp" ? "/acqus" : "/procpar"));
    if (!fs::exists(file)) GTEST_SKIP() << "missing " << file;
    const F1Parameters p = ReadF1Parameters(file, c.mask);
    ASSERT_TRUE(p.Found());
    ASSERT_TRUE(p.mode);
    EXPECT_EQ(*p.mode, c.mode);
    EXPECT_NEAR(p.sw, c.sw, 1e-6);
    EXPECT_NEAR(p.frequency, c.freq, 1e-9);
    EXPECT_EQ(p.fids, c.fids);
  }
  EXPECT_FALSE(ReadF1Parameters(sorvel::test::RealData("varian/1H.fid/procpar"), ".vnp").Found());  // a 1D set
}

namespace {
// The strongest local maxima of |RR| (rows, columns), strongest first, none within `apart`
// points of a stronger one.
std::vector<Peak> StrongestPeaks(const dsp::Matrix2D& R, std::size_t count, int apart) {
  std::vector<Peak> all;
  for (int j = 2; j < R.Rows(); ++j)
    for (int i = 2; i < R.Cols(); ++i) {
      const double v = std::fabs(R(j, i));
      bool local = true;
      for (int dj = -1; dj <= 1 && local; ++dj)
        for (int di = -1; di <= 1; ++di)
          if ((dj || di) && std::fabs(R(j + dj, i + di)) > v) local = false;
      if (local) all.push_back({j, i, v});
    }
  std::sort(all.begin(), all.end(), [](const Peak& a, const Peak& b) { return a.value > b.value; });
  std::vector<Peak> out;
  for (const Peak& p : all) {
    bool near = false;
    for (const Peak& q : out) near = near || (std::abs(p.row - q.row) <= apart && std::abs(p.col - q.col) <= apart);
    if (!near) out.push_back(p);
    if (out.size() == count) break;
  }
  return out;
}
}  // namespace

TEST_F(TwoDRealTest, EchoAntiechoHsqcCorrelatesAliphaticAndAromaticProtonsWithTheirCarbons) {
  const std::string dir = RealFolder("bruker/cosy_hsqc_400/3", "ser");
  if (!fs::exists(dir + "/ser")) GTEST_SKIP() << "missing " << dir + "/ser";
  Run2D(CopyBruker(tmp, dir, "hsqc"), -1, [&] {
    F().ZFPoint.text = "256";
    F().ZF();
  }, false, [&] {
    F().Cut_No.text = I(S->LF_Point);
    F().CutBtnClick();
  });
  EXPECT_EQ(P().Mode, AcquisitionMode::EchoAntiecho);
  // Shifts from the carriers and the base frequencies of acqus and acqu2s.
  const double h0 = (Param(dir + "/acqus", "SFO1") / Param(dir + "/acqus", "BF1") - 1) * 1e6;
  const double c0 = (Param(dir + "/acqu2s", "SFO1") / Param(dir + "/acqu2s", "BF1") - 1) * 1e6;
  const Par &d1 = S->Dim1, &d2 = S->Dim2;
  int aliphatic = 0, aromatic = 0;
  for (const Peak& p : StrongestPeaks(P().RR, 8, 4)) {
    const double h = h0 + (d2.points0 / 2 + 1 - p.col) * d2.fr0 / d2.points0 / d2.obsrf0;
    const double c = c0 + (d1.points0 / 2 + 1 - p.row) * d1.fr0 / d1.points0 / d1.obsrf0;
    if (h < 3) {
      ++aliphatic;
      EXPECT_LT(c, 80) << h << " ppm";
    }
    if (h > 6) {
      ++aromatic;
      EXPECT_GT(c, 100) << h << " ppm";
    }
  }
  EXPECT_GT(aliphatic, 0);
  EXPECT_GT(aromatic, 0);
}

TEST_F(TwoDRealTest, VarianStatesDqcosyIsSymmetricAboutTheDiagonal) {
  const std::string dir = RealFolder("varian/gDQCOSY.fid", "fid");
  if (!fs::exists(dir + "/fid")) GTEST_SKIP() << "missing " << dir + "/fid";
  const std::string file = tmp.copy(dir + "/procpar", "dq.vnp");
  tmp.copy(dir + "/fid", "dq.vnd");
  auto sine = [&] {
    F().WndGrp.itemIndex = 3;
    F().WndGrpClick();
    F().LineBroad.text = "0";
    F().lbwind();
  };
  Run2D(file, -1, [&] {
    F().ZFPoint.text = "512";
    F().ZF();
    sine();
  }, false, [&] {
    F().ZFPoint.text = "1024";
    F().ZF();
    sine();
  });
  EXPECT_EQ(P().Mode, AcquisitionMode::Hypercomplex);
  const dsp::Matrix2D& R = P().RR;
  const double sw = S->Dim2.fr0;
  ASSERT_EQ(S->Dim1.fr0, sw);
  // |RR| at offsets (F1, F2) in Hz from the carriers.
  auto at = [&](double f1, double f2) {
    const auto j = std::lround(R.Rows() / 2 + 1 - f1 * R.Rows() / sw), i = std::lround(R.Cols() / 2 + 1 - f2 * R.Cols() / sw);
    return std::fabs(R(static_cast<int>(std::clamp<long>(j, 1, R.Rows())), static_cast<int>(std::clamp<long>(i, 1, R.Cols()))));
  };
  // How well the map matches itself with F1 and F2 exchanged, and how well it would if F1 ran
  // the wrong way: a COSY is symmetric about its diagonal.
  auto correlation = [&](bool flipped) {
    double sx = 0, sy = 0, sxx = 0, syy = 0, sxy = 0;
    const int n = 256;
    for (int a = 0; a < n; ++a)
      for (int b = 0; b < n; ++b) {
        const double f1 = (a - n / 2) * sw / n, f2 = (b - n / 2) * sw / n;
        const double x = at(f1, f2), y = flipped ? at(-f2, -f1) : at(f2, f1);
        sx += x, sy += y, sxx += x * x, syy += y * y, sxy += x * y;
      }
    const double N = n * n;
    return (sxy - sx * sy / N) / std::sqrt((sxx - sx * sx / N) * (syy - sy * sy / N));
  };
  const double symmetric = correlation(false), flipped = correlation(true);
  std::printf("symmetry %.3f, with F1 reversed %.3f\n", symmetric, flipped);
  EXPECT_GT(symmetric, 0.3);
  EXPECT_GT(symmetric, 3 * flipped) << symmetric << " " << flipped;
}
