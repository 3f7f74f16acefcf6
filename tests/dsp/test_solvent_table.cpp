// Solvent referencing: the names spectrometers store, the multiplets of coupling to deuterium and
// fluorine, and the search for the line of the right multiplicity on synthetic spectra.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Synthetic.h"
#include "dsp/SolventTable.h"

using namespace sorvel::dsp;
using sorvel::test::Lorentzian;

TEST(SolventTable, StoredNames) {
  const struct {
    const char* stored;
    const char* solvent;  // nullptr: unknown
  } cases[] = {
      {"CDCl3", "CDCl3"}, {"cdcl3", "CDCl3"}, {"CHLOROFORM-D", "CDCl3"}, {"<CDCl3>", "CDCl3"},
      {"DMSO", "DMSO-d6"}, {"dmso-d6", "DMSO-d6"}, {"DMSO-D6", "DMSO-d6"},
      {"D2O", "D2O"}, {"H2O+D2O", "D2O"}, {"MeOD", "CD3OD"}, {"METHANOL-D4", "CD3OD"},
      {"Acetone", "acetone-d6"}, {"ACETONE-D6", "acetone-d6"}, {"C6D6", "C6D6"}, {"BENZENE-D6", "C6D6"},
      {"CD3CN", "CD3CN"}, {"CD2Cl2", "CD2Cl2"}, {"THF", "THF-d8"}, {"Tol", "toluene-d8"},
      {"Pyr", "pyridine-d5"}, {"TFA", "TFA-d"}, {"tms", "TMS"}, {"DSS", "DSS"},
      {"acetonitrile-d3", "CD3CN"},  // not taken for acetone by its first letters
      {"CDCl3_special", "CDCl3"},
      {"COFFEE_calctemp", nullptr}, {"", nullptr}, {"--", nullptr}, {"d2", nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    const Solvent* s = FindSolvent(c.stored);
    if (!c.solvent) {
      EXPECT_EQ(s, nullptr) << s->name;
    } else {
      ASSERT_NE(s, nullptr);
      EXPECT_STREQ(s->name, c.solvent);
    }
  }
  EXPECT_EQ(NucleusFromName("1H"), Nucleus::H1);
  EXPECT_EQ(NucleusFromName("<13C>"), Nucleus::C13);
  EXPECT_EQ(NucleusFromName("19F"), std::nullopt);
}

TEST(SolventTable, MultipletPatterns) {
  EXPECT_EQ(MultipletPattern(FindSolvent("CDCl3")->h1[0]), (std::vector<double>{1}));
  EXPECT_EQ(MultipletPattern(FindSolvent("CDCl3")->c13[0]), (std::vector<double>{1, 1, 1}));
  EXPECT_EQ(MultipletPattern(FindSolvent("DMSO")->h1[0]), (std::vector<double>{1, 2, 3, 2, 1}));
  EXPECT_EQ(MultipletPattern(FindSolvent("DMSO")->c13[0]), (std::vector<double>{1, 3, 6, 7, 6, 3, 1}));
  EXPECT_EQ(MultipletPattern(FindSolvent("TFA")->c13[0]), (std::vector<double>{1, 3, 3, 1}));
  // The table's usual lines.
  const struct {
    const char* solvent;
    double h1, c13;
  } lines[] = {{"CDCl3", 7.26, 77.16}, {"DMSO", 2.50, 39.52}, {"CD3OD", 3.31, 49.00}, {"acetone", 2.05, 29.84},
               {"C6D6", 7.16, 128.06}, {"CD3CN", 1.94, 1.32}, {"CD2Cl2", 5.32, 53.84}};
  for (const auto& l : lines) {
    EXPECT_EQ(FindSolvent(l.solvent)->h1[0].shift, l.h1) << l.solvent;
    EXPECT_EQ(FindSolvent(l.solvent)->c13[0].shift, l.c13) << l.solvent;
  }
  EXPECT_EQ(FindSolvent("D2O")->h1[0].shift, 4.79);
  EXPECT_TRUE(FindSolvent("D2O")->c13.empty());
}

namespace {

// A 1H-like spectrum of 8192 points over 10 ppm at 400 MHz (0.488 Hz per point), 0.05 to 10.05
// ppm: a solvent's multiplet placed near its shift, and lines that must not be taken for it.
struct Scene {
  PpmAxis axis{4097, 5.05, 10.0 / 8192, 400};
  std::vector<double> y = std::vector<double>(8192, 0.0);
  sorvel::test::Noise noise{3};
  void Add(double ppm, double h, double wHz = 0.8) {
    const double at = axis.Point(ppm), w = wHz / axis.HzPerPoint();
    for (int i = 0; i < 8192; ++i) y[i] += Lorentzian(i + 1, at, h, w);
  }
  void Multiplet(const SolventLine& l, double centre, double h, double wHz = 0.8) {
    const auto p = MultipletPattern(l);
    const double top = *std::max_element(p.begin(), p.end());
    for (std::size_t k = 0; k < p.size(); ++k)
      Add(centre + (static_cast<double>(k) - 0.5 * (p.size() - 1)) * l.coupling / axis.mhz, h * p[k] / top, wHz);
  }
  void AddNoise(double sd) {
    for (double& v : y) v += sd * noise();
  }
};

}  // namespace

// The quintet is found though a singlet and a doublet lie nearer the expected shift; the
// correction puts its centre on the table's 2.50.
TEST(SolventTable, FindsTheMultipletNotTheNearestLine) {
  const SolventLine dmso = FindSolvent("DMSO")->h1[0];
  Scene s;
  s.Multiplet(dmso, 2.55, 1.0);
  s.Add(2.50, 0.8);                                        // a singlet right at 2.50
  s.Multiplet({2.52, 1, true, 1.9}, 2.52, 0.5);            // a doublet split by J
  s.AddNoise(0.002);
  const SolventMatch m = FindSolventLine(s.y, s.axis, dmso, 0.1);
  ASSERT_TRUE(m.status) << AnalysisMessage(m.status);
  EXPECT_EQ(m.lines, 5);
  EXPECT_NEAR(m.found, 2.55, 2e-4);
  EXPECT_NEAR(m.correction, -0.05, 2e-4);
  EXPECT_NEAR(s.axis.Ppm(m.point) + m.correction, 2.50, 1e-12);
}

// TMS 0.02 ppm off with its 29Si satellites (2.3 % each, 3.3 Hz to either side): the satellite
// nearer 0 is passed over and the line itself is taken.
TEST(SolventTable, SatellitesAreNoCandidates) {
  const SolventLine tms = FindSolvent("TMS")->h1[0];
  Scene s;
  s.axis.ppmAtRef = 4.0;  // -1 to 9 ppm
  s.Add(0.02, 1.0);
  for (double side : {-1.0, 1.0}) s.Add(0.02 + side * 3.3 / s.axis.mhz, 0.023);
  s.AddNoise(0.0005);
  const SolventMatch m = FindSolventLine(s.y, s.axis, tms, 0.1);
  ASSERT_TRUE(m.status) << AnalysisMessage(m.status);
  EXPECT_NEAR(m.found, 0.02, 2e-4);
}

// Every multiplicity of the table: singlet, 1:1:1 triplet, septet, and the quartet of CF3 whose
// centre lies between two lines.
TEST(SolventTable, EachMultiplicity) {
  const struct {
    const char* name;
    SolventLine line;
    double at;
  } cases[] = {
      {"CHCl3 singlet", FindSolvent("CDCl3")->h1[0], 7.25},
      {"13C triplet (in a 1H-like scene)", {7.0, 1, false, 30}, 7.03},
      {"septet", {3.0, 3, false, 4}, 2.96},
      {"quartet", {6.0, 3, true, 12}, 6.02},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Scene s;
    s.Multiplet(c.line, c.at, 1.0);
    s.AddNoise(0.001);
    const SolventMatch m = FindSolventLine(s.y, s.axis, c.line, 0.08);
    ASSERT_TRUE(m.status) << AnalysisMessage(m.status);
    EXPECT_EQ(m.lines, static_cast<int>(MultipletPattern(c.line).size()));
    EXPECT_NEAR(m.found, c.at, 2e-4);
    EXPECT_NEAR(m.correction, c.line.shift - c.at, 2e-4);
  }
}

// A splitting under two points, or lines broader than it, cannot be seen: the nearest line stands
// for the multiplet. Outside the window, or without an axis, there is no answer.
TEST(SolventTable, UnresolvedAbsentAndNoAxis) {
  const SolventLine dmso = FindSolvent("DMSO")->h1[0];
  Scene coarse;
  coarse.axis.ppmPerPoint = 10.0 / 1024;  // 3.9 Hz per point: the 1.9 Hz splitting is lost
  coarse.Add(2.53, 1.0, 8);
  coarse.Add(2.60, 1.0, 8);
  coarse.AddNoise(0.001);
  const SolventMatch m = FindSolventLine(coarse.y, coarse.axis, dmso, 0.1);
  ASSERT_TRUE(m.status) << AnalysisMessage(m.status);
  EXPECT_EQ(m.lines, 1);
  EXPECT_NEAR(m.found, 2.53, 0.002);

  Scene broad;
  broad.Multiplet(dmso, 2.53, 1.0, 5);  // 5 Hz lines 1.9 Hz apart: one peak with shoulders
  broad.AddNoise(0.001);
  const SolventMatch b = FindSolventLine(broad.y, broad.axis, dmso, 0.1);
  ASSERT_TRUE(b.status) << AnalysisMessage(b.status);
  EXPECT_EQ(b.lines, 1);
  EXPECT_NEAR(b.found, 2.53, 2e-4);

  Scene far;
  far.Multiplet(dmso, 2.75, 1.0);
  far.AddNoise(0.001);
  EXPECT_EQ(FindSolventLine(far.y, far.axis, dmso, 0.1).status.fault, AnalysisFault::LineNotFound);
  EXPECT_TRUE(FindSolventLine(far.y, far.axis, dmso, 0.3).status);
  Scene flat;
  flat.AddNoise(0.001);
  EXPECT_EQ(FindSolventLine(flat.y, flat.axis, dmso, 0.3).status.fault, AnalysisFault::LineNotFound);
  EXPECT_EQ(FindSolventLine(far.y, PpmAxis{}, dmso, 0.1).status.fault, AnalysisFault::NoAxis);
}
