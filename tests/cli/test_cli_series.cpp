// "sorvel-cli series" end to end: the table equals processing each FID alone, the abscissa, the
// outputs, the fits on the real inversion- and saturation-recovery sets against the reference
// values recorded with them, and the failures.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <sstream>

#include "CliRun.h"
#include "dsp/RelaxationFit.h"

using namespace sorvel;
using test::cli;
using test::CliRun;
using test::real;

namespace {

// m FIDs of n points in the program's OPP/OPD format: a line recovering with the member number.
std::string Series(const test::TempDir& d, const std::string& name, int n, int m) {
  const std::string opp = d.write(name + ".opp", "point=" + std::to_string(n) + "\r\ndw=100\r\nsf1=100.0\r\n");
  std::string bytes;
  for (int k = 1; k <= m; ++k) {
    const double a = 1 - 2 * std::exp(-0.35 * k);
    for (int j = 0; j < n; ++j) {
      const double e = std::exp(-j / 80.0);
      const double v[2] = {1000 * a * e * std::cos(0.4 * j) + 300 * e * std::cos(-1.1 * j),
                           1000 * a * e * std::sin(0.4 * j) + 300 * e * std::sin(-1.1 * j)};
      bytes.append(reinterpret_cast<const char*>(v), 16);
    }
  }
  d.write(name + ".opd", bytes);
  return opp;
}

nlohmann::json Json(const CliRun& r) {
  EXPECT_EQ(r.code, 0) << r.err;
  return nlohmann::json::parse(r.out);
}

TEST(CliSeries, UsageErrors) {
  test::TempDir d;
  Series(d, "s", 64, 4);
  const char* bad[] = {"series s.opp", "series s.opp --at 3 --area 1:2", "series s.opp --area 12",
                       "series s.opp --at x", "series s.opp --at 3 --abscissa 1,y",
                       "series s.opp --at 3 --abscissa nofile", "series s.opp --at 3 -o out.txt",
                       "series s.opp --at 3 --fit t3", "series s.opp --at 3 --unit khz",
                       "series s.opp --at 3 --phase autox", "series s.opp --at 3 --size 10x10"};
  for (const char* a : bad) {
    const CliRun r = cli(a, d);
    EXPECT_EQ(r.code, 2) << a << "\n" << r.out;
    EXPECT_FALSE(r.err.empty()) << a;
  }
}

TEST(CliSeries, TheTableEqualsEachFIDProcessedAloneByProcess) {
  test::TempDir d;
  Series(d, "s", 256, 6);
  const std::string opts = " --zf 1024 --lb 5 --phase 20,3 --pivot 300";
  for (const char* where : {"--at 300", "--area 290:310"}) {
    SCOPED_TRACE(where);
    const auto j = Json(cli("series s.opp" + opts + " --unit point --json " + where, d));
    ASSERT_EQ(j["y"].size(), 6u);
    EXPECT_EQ(j["x"], nlohmann::json({1, 2, 3, 4, 5, 6}));  // no delays stored: the FID number
    EXPECT_FALSE(j.contains("fit"));
    for (int k = 1; k <= 6; ++k) {
      const CliRun p = cli("process s.opp" + opts + " --fid " + std::to_string(k) +
                               " --format xy --unit point --range 290:310 -o k.dat",
                           d);
      ASSERT_EQ(p.code, 0) << p.err;
      std::istringstream f(test::readFile(d.file("k.dat")));
      double x = 0, y = 0, sum = 0, at = 0;
      while (f >> x >> y) {
        sum += y;
        if (x == 300) at = y;
      }
      const double want = std::string(where).find("area") != std::string::npos ? sum : at;
      EXPECT_NEAR(j["y"][k - 1].get<double>(), want, 1e-9 * std::abs(want) + 1e-9) << k;
    }
  }
}

// --baseline corrects every member as "process --baseline" corrects that FID alone.
TEST(CliSeries, TheBaselineCorrectionOfEveryMemberIsProcesss) {
  test::TempDir d;
  Series(d, "s", 256, 4);
  const std::string opts = " --zf 1024 --lb 5 --phase 20,3 --pivot 300 --baseline whittaker";
  const auto j = Json(cli("series s.opp" + opts + " --unit point --json --area 290:310", d));
  const auto plain = Json(cli("series s.opp --zf 1024 --lb 5 --phase 20,3 --pivot 300 --unit point --json --area 290:310", d));
  ASSERT_EQ(j["y"].size(), 4u);
  for (int k = 1; k <= 4; ++k) {
    const CliRun p = cli("process s.opp" + opts + " --fid " + std::to_string(k) +
                             " --format xy --unit point --range 290:310 -o k.dat",
                         d);
    ASSERT_EQ(p.code, 0) << p.err;
    std::istringstream f(test::readFile(d.file("k.dat")));
    double x = 0, y = 0, sum = 0;
    while (f >> x >> y) sum += y;
    EXPECT_NEAR(j["y"][k - 1].get<double>(), sum, 1e-9 * std::abs(sum) + 1e-9) << k;
    EXPECT_NE(j["y"][k - 1].get<double>(), plain["y"][k - 1].get<double>()) << k;
  }
}

TEST(CliSeries, AbscissaOutputsAndAFitThatCannotBeMade) {
  test::TempDir d;
  Series(d, "s", 128, 5);
  // START,STEP and a delay list of our own
  auto j = Json(cli("series s.opp --at 20 --unit point --abscissa 0.5,0.25 --json", d));
  EXPECT_EQ(j["x"], nlohmann::json({0.5, 0.75, 1.0, 1.25, 1.5}));
  d.write("delays", "10m\n20m\n40m\n80m\n160m\n");
  j = Json(cli("series s.opp --at 20 --unit point --abscissa delays --json", d));
  EXPECT_NEAR(j["x"][4].get<double>(), 0.16, 1e-15);
  d.write("short", "1s\n2s\n");
  CliRun r = cli("series s.opp --at 20 --unit point --abscissa short", d);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("holds 2 values, the series 5 FIDs"), std::string::npos) << r.err;

  // the outputs, each written whole
  r = cli("series s.opp --at 20 --unit point --fit ir -o t.dat", d);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(std::count(r.out.begin(), r.out.end(), '\n'), 1 + 5 + 5);  // header, rows, fit
  const std::string table = test::readFile(d.file("t.dat"));
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 5);
  EXPECT_EQ(table.substr(0, 11), "    1.0000 ");
  EXPECT_EQ(cli("series s.opp --at 20 --unit point -o t.smd", d).code, 0);
  EXPECT_EQ(test::readFile(d.file("t.smd")).substr(0, 8), "point=5\r");
  for (const char* pic : {"p.png", "p.svg", "p.pdf"}) {
    EXPECT_EQ(cli(std::string("series s.opp --at 20 --unit point --fit ir -o ") + pic, d).code, 0) << pic;
    EXPECT_GT(std::filesystem::file_size(d.file(pic)), 1000u) << pic;
    EXPECT_FALSE(std::filesystem::exists(d.file(std::string(pic) + ".part")));
  }
  // never over the data set
  const std::string opd = test::readFile(d.file("s.opd"));
  r = cli("series s.opp --at 20 --unit point -o s.opd", d);
  EXPECT_NE(r.code, 0);
  EXPECT_EQ(test::readFile(d.file("s.opd")), opd);

  // a position outside the spectrum, a single FID, too few points for a fit
  r = cli("series s.opp --at 999 --unit point", d);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("outside the spectrum"), std::string::npos) << r.err;
  Series(d, "one", 64, 1);
  r = cli("series one.opp --at 3 --unit point", d);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("a single FID"), std::string::npos) << r.err;
  Series(d, "three", 64, 3);
  r = cli("series three.opp --at 3 --unit point --fit sr --json", d);
  EXPECT_EQ(r.code, 1);
  const auto f = nlohmann::json::parse(r.out)["fit"];
  EXPECT_EQ(f["model"], "sr");
  EXPECT_FALSE(f.contains("T"));
  EXPECT_EQ(f["error"], "a fit of 3 parameters needs at least 4 points; the series has 3");
  EXPECT_NE(r.err.find("fit failed"), std::string::npos);
}

// A copy of a Bruker experiment folder's acquisition files under the program's names.
std::string Bruker(const test::TempDir& d, const std::string& folder) {
  d.copy(real(folder + "/acqus"), "x.dmp");
  d.copy(real(folder + "/ser"), "x.dmd");
  d.copy(real(folder + "/vdlist"), "vdlist");
  return d.file("x.dmp");
}

TEST(CliSeries, InversionRecoveryOfTheRealSetAgreesWithItsReference) {
  const std::string folder = "bruker/inversion_recovery_1h_pseudo2d/1";
  if (!std::filesystem::exists(real(folder + "/ser"))) GTEST_SKIP() << "missing " << real(folder + "/ser");
  test::TempDir d;
  Bruker(d, folder);
  // The reference values (the spectrometer's T1/T2 module) for the lines that the delays up to
  // 10 s determine (not the DMSO line, T1 = 11.4 s), the axis referenced as the spectrometer's
  // processing did: point 1 of 8192 at 5.538023 ppm.
  const struct {
    double ppm, T1;
  } peaks[] = {{4.338, 1.397}, {3.156, 1.260}, {1.809, 0.857}, {0.972, 1.271}, {0.767, 0.797}};
  for (const auto& p : peaks) {
    SCOPED_TRACE(p.ppm);
    const auto j = Json(cli("series x.dmp --zf 8192 --lb 0.5 --phase auto --ref 1=5.538023 --area " +
                                std::to_string(p.ppm + 0.01) + ":" + std::to_string(p.ppm - 0.01) + " --fit ir --json",
                            d));
    ASSERT_EQ(j["x"].size(), 10u);
    EXPECT_EQ(j["x"][0], 10.0);
    EXPECT_EQ(j["x"][9], 0.01);
    const auto& f = j["fit"];
    ASSERT_TRUE(f.contains("T")) << f.dump();
    EXPECT_NEAR(f["T"].get<double>(), p.T1, 0.05 * p.T1) << f.dump();
    // recovered from inverted: P about −2 I0
    EXPECT_NEAR(f["P"].get<double>() / f["I0"].get<double>(), -2.0, 0.2) << f.dump();
  }
}

TEST(CliSeries, SaturationRecoveryOfTheRealSetAgreesWithItsReference) {
  const std::string folder = "bruker/relax_29Si_satrec_dnp/100";
  if (!std::filesystem::exists(real(folder + "/ser"))) GTEST_SKIP() << "missing " << real(folder + "/ser");
  test::TempDir d;
  Bruker(d, folder);
  // The spectrometer's integrals of the same series (pdata/1/t1t2.dx), fitted by the same model.
  const std::vector<double> t = {1, 2, 3, 5, 7, 10, 15, 20, 50};
  const std::vector<double> ref = {2.0136e10, 3.2451e10, 4.0284e10, 4.8777e10, 5.2026e10,
                                   5.3987e10, 5.4687e10, 5.4902e10, 5.5359e10};
  const auto want = dsp::FitRelaxation(dsp::RelaxationModel::SaturationRecovery, t, ref);
  ASSERT_TRUE(want.ok) << want.error;
  const auto j = Json(cli("series x.dmp --zf 4096 --lb 100 --phase auto --area 2180:2480 --unit point --fit sr --json", d));
  ASSERT_EQ(j["x"], nlohmann::json(t));
  const auto& f = j["fit"];
  ASSERT_TRUE(f.contains("T")) << f.dump();
  EXPECT_NEAR(f["T"].get<double>(), want.T, 0.1 * want.T) << f.dump() << " reference T1 " << want.T;
  // the shape of the curve: each integral relative to the last, as the spectrometer's
  for (std::size_t i = 0; i < t.size(); ++i)
    EXPECT_NEAR(j["y"][i].get<double>() / j["y"][8].get<double>(), ref[i] / ref[8], 0.05) << t[i];
}

}  // namespace

namespace {

// Benchtop acquisitions of one line, one folder each, the second the strongest: a folder of them
// is a series in time.
std::string SpinsolveSeries(const test::TempDir& d, int n) {
  const double amplitude[] = {0.4, 1.0, 0.7};
  for (int k = 0; k < 3; ++k) {
    const std::string folder = "run/0000" + std::to_string(k);
    std::filesystem::create_directories(d.file(folder));
    d.write(folder + "/acqu.par", "startTime = \"2025-08-05T10:3" + std::to_string(k) +
                                      ":00.000\"\nb1Freq = 61.4931292366236\ndwellTime = 200\nnrPnts = " +
                                      std::to_string(n) + "\nlowestFrequency = -2208.74345305485\n");
    std::string bytes(32, '\0');
    const std::int32_t head[8] = {0, 0, 0, 0, n, 1, 1, 1};
    std::memcpy(bytes.data(), head, sizeof head);
    for (int j = 0; j < n; ++j) {
      const float t = static_cast<float>(j * 200e-6);
      bytes.append(reinterpret_cast<const char*>(&t), 4);
    }
    for (int j = 0; j < n; ++j) {
      // A line off resonance, its phase 50 degrees off.
      const double e = amplitude[k] * 1000 * std::exp(-j / 60.0), w = 0.3 * j + 50 * M_PI / 180;
      const float v[2] = {static_cast<float>(e * std::cos(w)), static_cast<float>(e * std::sin(w))};
      bytes.append(reinterpret_cast<const char*>(v), 8);
    }
    d.write(folder + "/data.1d", bytes);
  }
  return d.file("run");
}

TEST(CliSeries, ALengthThatIsNoPowerOfTwoIsZeroFilledAsProcessDoesIt) {
  test::TempDir d;
  Series(d, "s", 200, 4);
  const CliRun r = cli("series s.opp --phase 20 --unit point --json --at 100", d);
  const auto j = Json(r);
  EXPECT_NE(r.err.find("200 points are zero-filled to 256"), std::string::npos) << r.err;
  ASSERT_EQ(j["y"].size(), 4u);
  for (int k = 1; k <= 4; ++k) {
    const CliRun p = cli("process s.opp --phase 20 --fid " + std::to_string(k) + " --format xy --unit point --range 99:101 -o k.dat", d);
    ASSERT_EQ(p.code, 0) << p.err;
    std::istringstream f(test::readFile(d.file("k.dat")));
    double x = 0, y = 0, at = NAN;
    while (f >> x >> y)
      if (x == 100) at = y;
    EXPECT_NEAR(j["y"][k - 1].get<double>(), at, 1e-9 * std::abs(at) + 1e-9) << k;
  }
}

TEST(CliSeries, AutomaticPhaseOfABenchtopSeriesFolder) {
  test::TempDir d;
  const std::string run = SpinsolveSeries(d, 256);
  // The strongest member is found by reading the members through the data set's own reader.
  const CliRun r = cli("process '" + run + "' --all --phase auto --format xy -o x.dat", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("Unknown filetype"), std::string::npos) << r.err;
  for (int k = 1; k <= 3; ++k) {
    SCOPED_TRACE(k);
    // Phased as one: every member's line stands upright.
    std::istringstream f(test::readFile(d.file("x_" + std::to_string(k) + ".dat")));
    double x = 0, v = 0, top = 0, bottom = 0;
    while (f >> x >> v) top = std::max(top, v), bottom = std::min(bottom, v);
    EXPECT_GT(top, 0);
    EXPECT_GT(top, 4 * -bottom);
  }
}

}  // namespace
