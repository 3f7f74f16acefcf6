// The analysis options of sorvel-cli end to end: positions in ppm, Hz or points, baseline
// correction, referencing to the solvent, the signal-to-noise ratio and the fit command, on a
// small synthetic data set and on real spectra.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include "CliRun.h"
#include "dsp/Noise.h"

using namespace sorvel;
using test::cli;
using test::CliRun;

namespace {

const std::string Aspirin = "bruker/aspirin_1h_300_xwinnmr/1";

// An SMD data set of n points at 100 MHz over 1000 Hz (10 ppm): two decaying lines.
void syntheticSmd(const test::TempDir& d, int n) {
  std::string t = "point=" + std::to_string(n) + "\r\ndw=1000.00\r\nsf1=100.000000\r\n#\r\n";
  for (int k = 0; k < n; ++k) {
    const double tk = k * 1e-3, decay = std::exp(-tk * 20);
    const double re = decay * (std::cos(2 * M_PI * 120 * tk) + 0.5 * std::cos(2 * M_PI * -260 * tk));
    const double im = decay * (std::sin(2 * M_PI * 120 * tk) + 0.5 * std::sin(2 * M_PI * -260 * tk));
    t += " " + std::to_string(re) + " " + std::to_string(im) + "\r\n";
  }
  d.write("syn.smd", t);
}

// The two columns of an "xy" spectrum file.
std::vector<std::pair<double, double>> xy(const std::string& text) {
  std::vector<std::pair<double, double>> r;
  std::istringstream in(text);
  double x = 0, y = 0;
  while (in >> x >> y) r.emplace_back(x, y);
  return r;
}

std::vector<double> ordinates(const std::string& text) {
  std::vector<double> y;
  for (const auto& p : xy(text)) y.push_back(p.second);
  return y;
}

// "name value" lines, as --snr prints them.
std::map<std::string, double> figures(const std::string& text) {
  std::map<std::string, double> m;
  std::istringstream in(text);
  std::string name;
  double v = 0;
  while (in >> name >> v) m[name] = v;
  return m;
}

// The deviation of regions without signal, independent of the correction's own estimate: pooled
// about a parabola fitted to each block of 64 points.
double BlockNoise(const std::vector<double>& y, const std::vector<std::pair<int, int>>& regions) {
  double ss = 0;
  long dof = 0;
  for (const auto& [first, last] : regions)
    for (int a = first; a + 63 <= last; a += 64) {
      const std::span<const double> b(y.data() + a - 1, 64);
      const dsp::Parabola p = dsp::FitParabola(b);
      for (int i = 0; i < 64; ++i) ss += std::pow(b[i] - p.At(i - 31.5), 2);
      dof += 61;
    }
  return std::sqrt(ss / static_cast<double>(dof));
}

double Rms(const std::vector<double>& y, const std::vector<std::pair<int, int>>& regions) {
  double ss = 0;
  long n = 0;
  for (const auto& [first, last] : regions)
    for (int i = first; i <= last; ++i, ++n) ss += y[i - 1] * y[i - 1];
  return std::sqrt(ss / static_cast<double>(n));
}

}  // namespace

TEST(CliAnalysis, UsageAndDataErrors) {
  test::TempDir d;
  syntheticSmd(d, 256);
  const struct {
    const char* args;
    int code;
    const char* says;
  } cases[] = {
      {"process syn.smd -o y.dat --baseline poly:8", 2, "order N from 0 to 7"},
      {"process syn.smd -o y.dat --baseline spline", 2, "poly:N, whittaker[:LAMBDA] or auto"},
      {"process syn.smd -o y.dat --baseline whittaker:-5", 2, "positive smoothing"},
      {"process syn.smd -o y.dat --ref-solvent unobtainium", 2, "'unobtainium' is not in the table"},
      {"process syn.smd -o y.dat --ref-solvent CDCl3 --ref-tms", 2, "excludes"},
      {"process syn.smd -o y.dat --snr 1:2", 2, "SIGNAL_A:B,NOISE_A:B"},
      {"process syn.smd -o y.dat --snr 1:2,3furlong:4", 2, "SIGNAL_A:B,NOISE_A:B"},
      {"process syn.smd -o y.dat --range 6.9:8.4", 2, "6.9ppm:8.4ppm"},
      {"process syn.smd -o y.dat --fid-only --baseline auto", 2, "--baseline does not apply with --fid-only"},
      {"fit syn.smd", 2, "--region"},
      {"fit syn.smd --region 1:2 --lines 0", 2, "--lines"},
      {"fit syn.smd --region 1:2 --shape cauchy", 2, "--shape"},
      {"fit syn.smd --region 1:2:3", 2, "--region: expected A:B"},
      // Read and processed, then refused.
      {"process syn.smd -o y.dat --ref-solvent auto", 1, "names no solvent"},
      {"process syn.smd -o y.dat --snr 4:3,40ppm:30ppm", 1, "--snr (noise) reaches beyond the spectrum"},
      {"process syn.smd -o y.dat --range 100hz:9000hz", 1, "--range reaches beyond the spectrum"},
      {"fit syn.smd --region 4.5:4.0", 1, "fit: "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    const CliRun r = cli(c.args, d);
    EXPECT_EQ(r.code, c.code) << r.err;
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
  }
  EXPECT_FALSE(std::filesystem::exists(d.file("y.dat")));
}

// One rule for positions: points (bare or "pt"), ppm and Hz name the same part of the spectrum,
// ppm and Hz in either order.
TEST(CliAnalysis, RangesInPointsPpmOrHzAgree) {
  test::TempDir d;
  syntheticSmd(d, 256);
  ASSERT_EQ(cli("process syn.smd --format xy --unit ppm -o ppm.dat", d).code, 0);
  ASSERT_EQ(cli("process syn.smd --format xy --unit hz -o hz.dat", d).code, 0);
  const auto ppm = xy(test::readFile(d.file("ppm.dat"))), hz = xy(test::readFile(d.file("hz.dat")));
  ASSERT_EQ(ppm.size(), 256u);
  auto text = [](double v) {
    char b[40];
    std::snprintf(b, sizeof b, "%.12g", v);
    return std::string(b);
  };
  const std::string ranges[] = {
      "40:90",
      "40pt:90PT",
      text(ppm[39].first) + "ppm:" + text(ppm[89].first) + "ppm",
      text(ppm[89].first) + "ppm:" + text(ppm[39].first) + "ppm",
      text(hz[89].first) + "Hz:" + text(hz[39].first) + "hz",
      "40pt:" + text(ppm[89].first) + "ppm",
  };
  std::string first;
  for (const std::string& r : ranges) {
    SCOPED_TRACE(r);
    const CliRun run = cli("process syn.smd --format xy --unit point --range " + r + " -o part.dat", d);
    ASSERT_EQ(run.code, 0) << run.err;
    const std::string part = test::readFile(d.file("part.dat"));
    if (first.empty()) {
      first = part;
      const auto rows = xy(part);
      ASSERT_EQ(rows.size(), 51u);
      EXPECT_EQ(rows.front().first, 40);
    }
    EXPECT_EQ(part, first);
  }
}

// The baselines of the two sets: a 113Cd spectrum on a broad roll from an uncorrected
// DC offset and a solid-state 29Si spectrum. After correction the rms of the signal-free regions,
// about zero, is within 1.5 times their noise.
TEST(CliAnalysis, BaselineCorrectionFlattensRealSpectra) {
  const struct {
    const char* name;
    const char* rel;
    const char* options;
    std::vector<std::pair<int, int>> free;  // points without signal
    double before;                          // at least this many noise deviations before
  } sets[] = {
      {"113Cd", "bruker/cadmium_113Cd_wsolids_dcoffset/100", "--zf 2048 --lb 50", {{20, 900}, {1450, 2030}}, 5},
      {"29Si", "bruker/relax_29Si_satrec_dnp/100", "--zf 4096 --lb 100", {{50, 1900}, {2700, 4050}}, 1.1},
  };
  test::ForEachRealCase(sets, [&](const auto& c) {
    SCOPED_TRACE(c.rel);
    test::TempDir d;
    const std::string base = "process '" + test::real(c.rel) + "' " + c.options + " --phase auto0 --format xy ";
    ASSERT_EQ(cli(base + "-o raw.dat", d).code, 0);
    const auto raw = ordinates(test::readFile(d.file("raw.dat")));
    const double rawNoise = BlockNoise(raw, c.free);
    EXPECT_GT(Rms(raw, c.free), c.before * rawNoise);
    RecordProperty(std::string(c.name) + "_before", std::to_string(Rms(raw, c.free) / rawNoise));
    for (const char* model : {"auto", "whittaker"}) {
      SCOPED_TRACE(model);
      const CliRun r = cli(base + "--baseline " + model + " -o flat.dat", d);
      ASSERT_EQ(r.code, 0) << r.err;
      EXPECT_NE(r.err.find("note: baseline: "), std::string::npos) << r.err;
      const auto flat = ordinates(test::readFile(d.file("flat.dat")));
      const double noise = BlockNoise(flat, c.free), rms = Rms(flat, c.free);
      EXPECT_LT(rms, 1.5 * noise);
      RecordProperty(std::string(c.name) + "_" + model, std::to_string(rms / noise));
      RecordProperty(std::string(c.name) + "_noise", std::to_string(noise));
    }
  });
}

// Aspirin in CDCl3, its axis first moved by +0.005 ppm with --ref: --ref-solvent auto reads the
// solvent from acqus, puts the CHCl3 line at 7.26 and so the acetyl CH3 at the spectrometer's
// 2.2937 plus 7.26 - 7.2556 (its pick of the solvent line). The ratio printed is the data's.
TEST(CliAnalysis, ReferencingToTheStoredSolvent) {
  test::TempDir d;
  const std::string base = "process '" + test::real(Aspirin) + "' --zf 32768 --lb 0.3 --phase auto ";
  ASSERT_EQ(cli(base + "--format xy --unit ppm -o axis.dat", d).code, 0);
  const auto rows = xy(test::readFile(d.file("axis.dat")));
  ASSERT_FALSE(rows.empty());
  char ref[64];
  std::snprintf(ref, sizeof ref, "--ref 1=%.12f ", rows[0].first + 0.005);
  const std::string referenced = base + ref + "--ref-solvent auto ";
  CliRun r = cli(referenced + "--snr 7.27:7.25,10:9 -o a.spc", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("referenced to CDCl3 1H at 7.2600 ppm"), std::string::npos) << r.err;
  EXPECT_NEAR(figures(r.out).at("position_ppm"), 7.26, 5e-4) << r.out;
  r = cli(referenced + "--snr 2.4:2.2,10:9 -o a.spc", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NEAR(figures(r.out).at("position_ppm"), 2.2937 + (7.26 - 7.2556), 2e-3) << r.out;
  // The same by name.
  r = cli(base + ref + "--ref-solvent chloroform-d --snr 7.27:7.25,10:9 -o a.spc", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NEAR(figures(r.out).at("position_ppm"), 7.26, 5e-4) << r.out;
}

// The Varian 1H set holds TMS: --ref-tms puts its line at 0 from an axis 0.03 ppm off.
TEST(CliAnalysis, ReferencingToTms) {
  test::TempDir d;
  const std::string set = test::real("varian/1H.fid/procpar");
  const std::string base = "process '" + set + "' --zf 32768 --lb 0.5 --phase auto ";
  ASSERT_EQ(cli(base + "--format xy --unit ppm -o axis.dat", d).code, 0);
  const auto rows = xy(test::readFile(d.file("axis.dat")));
  ASSERT_FALSE(rows.empty());
  char ref[64];
  std::snprintf(ref, sizeof ref, "--ref 1=%.12f ", rows[0].first - 0.03);
  const CliRun r = cli(base + ref + "--ref-tms --snr 0.05:-0.05,8.9:8.5 -o a.spc", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NEAR(figures(r.out).at("position_ppm"), 0, 5e-4) << r.out;
}

// The solvent and nucleus each format stores, as info shows them.
TEST(CliAnalysis, InfoShowsTheStoredSolvent) {
  const struct {
    const char* rel;
    const char* solvent;
    const char* nucleus;
  } sets[] = {
      {"bruker/aspirin_1h_300_xwinnmr/1", "CDCl3", "1H"},
      {"jcampdx/aspirin_1h_bruker/1h.fid.dx", "CDCl3", "^1H"},
      {"varian/1H.fid/procpar", "cdcl3", "H1"},
      {"varian/13C.fid/procpar", "cdcl3", "C13"},
      {"jeol/rutin_400/Rutin_3080ug200uL_DMSOd6_qHNMR_400MHz_Jeol.jdf", "DMSO-D6", "1H"},
  };
  test::ForEachRealCase(sets, [&](const auto& c) {
    SCOPED_TRACE(c.rel);
    test::TempDir d;
    const CliRun r = cli("info '" + test::real(c.rel) + "' --json", d);
    ASSERT_EQ(r.code, 0) << r.err;
    const auto j = nlohmann::json::parse(r.out);
    EXPECT_EQ(j.at("solvent"), c.solvent);
    EXPECT_EQ(j.at("nucleus"), c.nucleus);
  });
}

// --snr against the same definition computed here from the spectrum written in the same run:
// the vertex of the parabola through the tallest point of the signal range and its neighbours,
// over the mean of the noise range, over twice the noise rms about that mean.
TEST(CliAnalysis, SignalToNoiseOfTheWrittenSpectrum) {
  test::TempDir d;
  const CliRun r = cli("process '" + test::real(Aspirin) +
                           "' --zf 32768 --lb 0.3 --phase auto --format xy --unit ppm --snr 2.4ppm:2.2ppm,10:9 -o s.dat",
                       d);
  ASSERT_EQ(r.code, 0) << r.err;
  const auto got = figures(r.out);
  const auto rows = xy(test::readFile(d.file("s.dat")));
  std::size_t top = 0;
  double sum = 0, ss = 0;
  int n = 0;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const auto [x, y] = rows[i];
    if (x >= 2.2 && x <= 2.4 && (top == 0 || y > rows[top].second)) top = i;
    if (x >= 9 && x <= 10) sum += y, ss += y * y, ++n;
  }
  ASSERT_GT(n, 100);
  ASSERT_GT(top, 0u);
  const double a = rows[top - 1].second, b = rows[top].second, c = rows[top + 1].second;
  const double vertex = b - (a - c) * (a - c) / (8 * (a - 2 * b + c));
  const double mean = sum / n, rms = std::sqrt(ss / n - mean * mean);
  EXPECT_NEAR(got.at("noise_rms"), rms, 1e-4 * rms);
  EXPECT_NEAR(got.at("height"), vertex - mean, 1e-4 * got.at("height"));
  EXPECT_NEAR(got.at("snr"), (vertex - mean) / (2 * rms), 1e-4 * got.at("snr"));
  EXPECT_NEAR(got.at("position_ppm"), rows[top].first, 1e-3);
  EXPECT_GT(got.at("snr"), 1000);
  EXPECT_GT(got.at("snr_line"), got.at("snr"));  // the baseline's tilt is not counted as noise
}

// The fit checks on aspirin's 7.0-7.1 ppm multiplet: with the count found automatically
// the residual's rms is within twice the noise (about a straight line over the empty 13-14.5 ppm);
// with four lines on the spectrometer's broadening, the positions of its peak list.
TEST(CliAnalysis, FitOfAspirinsMultiplet) {
  test::TempDir d;
  const std::string set = test::real(Aspirin);
  CliRun r = cli("process '" + set + "' --zf 32768 --lb 1 --phase auto --snr 2.4:2.2,14.5:13 -o n.spc", d);
  ASSERT_EQ(r.code, 0) << r.err;
  const double noise = figures(r.out).at("noise_sd_line");
  r = cli("fit '" + set + "' --zf 32768 --lb 1 --phase auto --region 7.1:7.0 --shape voigt --json", d);
  ASSERT_EQ(r.code, 0) << r.err;
  auto j = nlohmann::json::parse(r.out);
  EXPECT_LT(j.at("residual_rms").get<double>(), 2 * noise);
  RecordProperty("residual_over_noise", std::to_string(j.at("residual_rms").get<double>() / noise));

  r = cli("fit '" + set + "' --zf 32768 --lb 0.3 --phase auto --region 7.0:7.1 --lines 4 --shape voigt --json", d);
  ASSERT_EQ(r.code, 0) << r.err;
  j = nlohmann::json::parse(r.out);
  ASSERT_EQ(j.at("lines").size(), 4u);
  const double listed[] = {7.0817, 7.0783, 7.0548, 7.0513};  // by position, as the fit lists them
  std::vector<double> found;
  for (const auto& l : j.at("lines")) {
    found.push_back(l.at("position_ppm").get<double>());
    EXPECT_GT(l.at("area").get<double>(), 10 * l.at("area_error").get<double>());
  }
  std::sort(found.rbegin(), found.rend());
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(found[k], listed[k], 5e-4);
  // The table for the notes.
  r = cli("fit '" + set + "' --zf 32768 --lb 0.3 --phase auto --region 7.1:7.0 --lines 4 --shape lorentz", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out.rfind("Line fit: 4 Lorentzian lines", 0), 0u) << r.out;
}

// series --at and --area take the same units: a shift with its unit is the bare number in ppm,
// whatever --unit says for bare numbers.
TEST(CliAnalysis, SeriesPositionsWithUnits) {
  const std::string folder = "bruker/inversion_recovery_1h_pseudo2d/1";
  test::TempDir d;
  d.copy(test::real(folder + "/acqus"), "x.dmp");
  d.copy(test::real(folder + "/ser"), "x.dmd");
  const std::string base = "series x.dmp --zf 8192 --lb 0.5 --phase auto --ref 1=5.538023 --json ";
  const CliRun bare = cli(base + "--area 4.348:4.328", d);
  ASSERT_EQ(bare.code, 0) << bare.err;
  const CliRun withUnits = cli(base + "--unit point --area 4.328ppm:4.348PPM", d);
  ASSERT_EQ(withUnits.code, 0) << withUnits.err;
  EXPECT_EQ(nlohmann::json::parse(withUnits.out)["y"], nlohmann::json::parse(bare.out)["y"]);
  EXPECT_EQ(cli(base + "--at 4.3furlong", d).code, 2);
}
