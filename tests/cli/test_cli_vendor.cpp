// "process --vendor-processing": the spectrometer's own processing replayed by the tool, what it
// cannot replay said on standard error, and the data sets that store none refused.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "CliRun.h"
#include "basics/Paths.h"
#include "io/BrukerProcessed.h"

using namespace sorvel;

namespace {

std::vector<double> SecondColumn(const std::string& path) {
  std::ifstream f(path);
  std::vector<double> y;
  double x = 0, v = 0;
  while (f >> x >> v) y.push_back(v);
  return y;
}

double Correlation(const std::vector<double>& a, const std::vector<double>& b) {
  const std::size_t n = std::min(a.size(), b.size());
  double ma = 0, mb = 0;
  for (std::size_t i = 0; i < n; ++i) ma += a[i], mb += b[i];
  ma /= static_cast<double>(n);
  mb /= static_cast<double>(n);
  double ab = 0, aa = 0, bb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ab += (a[i] - ma) * (b[i] - mb);
    aa += (a[i] - ma) * (a[i] - ma);
    bb += (b[i] - mb) * (b[i] - mb);
  }
  return ab / std::sqrt(aa * bb);
}

}  // namespace

TEST(CliVendor, CoffeeReplaysToTheSpectrometersSpectrum) {
  const std::string r1 = test::real("bruker/coffee_1h_400_topspin21/pdata/1/1r");
  test::real("bruker/coffee_1h_400_topspin21/fid");
  const std::string folder = ExtractFileDir(ExtractFileDir(ExtractFileDir(r1)));
  test::TempDir d;
  const test::CliRun r = test::cli("process '" + folder + "' --vendor-processing --format xy -o c.xy", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.err.find("note"), std::string::npos) << r.err;  // nothing left out
  ProcessedAxis a;
  std::string why;
  ASSERT_TRUE(ReadProcessedAxis(ExtractFileDir(r1) + "/procs", a, why)) << why;
  std::vector<double> vendor;
  ASSERT_TRUE(ReadProcessedValues(r1, a, a.points, vendor, why)) << why;
  const std::vector<double> mine = SecondColumn(d.file("c.xy"));
  ASSERT_EQ(mine.size(), vendor.size());
  EXPECT_GE(Correlation(mine, vendor), 0.99999);
}

TEST(CliVendor, SaysWhatItLeavesOutAndRefusesWhatItCannotDo) {
  const std::string asp = ExtractFileDir(test::real("bruker/aspirin_1h_300_xwinnmr/1/acqus"));
  test::real("bruker/aspirin_1h_300_xwinnmr/1/pdata/1/procs");
  test::real("bruker/aspirin_1h_300_xwinnmr/1/fid");
  test::TempDir d;
  test::CliRun r = test::cli("process '" + asp + "' --vendor-processing -o a.txt", d);
  EXPECT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("note: The FID's DC offset (BC_mod quad) is not subtracted"), std::string::npos) << r.err;

  // The same experiment without its processed spectrum stores no processing.
  std::filesystem::create_directory(d.file("bare"));
  for (const char* f : {"acqus", "fid"}) d.copy(asp + "/" + f, std::string("bare/") + f);
  r = test::cli("process bare --vendor-processing -o b.txt", d);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("no processed spectrum"), std::string::npos) << r.err;
  EXPECT_FALSE(std::filesystem::exists(d.file("b.txt")));

  // Its own conditions and the stored ones do not mix.
  r = test::cli("process '" + asp + "' --vendor-processing --lb 3 -o c.txt", d);
  EXPECT_NE(r.code, 0);
  EXPECT_NE(r.err.find("excludes"), std::string::npos) << r.err;
}

TEST(CliVendor, CyclosporinCosyReachesWhatItsLinearPredictionAllows) {
  // F1 was extended by linear prediction (128 to 256 increments) and both dimensions had an
  // automatic baseline afterwards: without them the map reaches a correlation of 0.88, and 120 of
  // the 194 lines above 2 % are on the spectrometer's F2 point and within one F1 point (the
  // shorter F1 record broadens and merges the others).
  const std::string rr = test::real("bruker/cyclosporin_cosy_processed/1/pdata/1/2rr");
  test::real("bruker/cyclosporin_cosy_processed/1/ser");
  const std::string folder = ExtractFileDir(ExtractFileDir(ExtractFileDir(rr)));
  test::TempDir d;
  const test::CliRun r = test::cli("process2d '" + folder + "' --vendor-processing -o m.xyz", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("note: F1: The spectrometer used linear prediction"), std::string::npos) << r.err;
  ProcessedAxis a;
  std::string why;
  ASSERT_TRUE(ReadProcessedAxis(ExtractFileDir(rr) + "/procs", a, why)) << why;
  const int n = a.points;  // 1024 x 1024, XDIM 1024: rows one after the other
  std::vector<double> vendor;
  ASSERT_TRUE(ReadProcessedValues(rr, a, std::int64_t{n} * n, vendor, why)) << why;
  std::vector<double> mine;
  {
    std::ifstream f(d.file("m.xyz"));
    double x = 0, y = 0, v = 0;
    while (f >> x >> y >> v) mine.push_back(v);
  }
  ASSERT_EQ(mine.size(), vendor.size());
  EXPECT_GE(Correlation(mine, vendor), 0.88);

  auto at = [n](const std::vector<double>& m, int row, int col) { return m[static_cast<std::size_t>(row) * n + col]; };
  auto peak = [&](const std::vector<double>& m, int row, int col) {
    for (int dr = -1; dr <= 1; ++dr)
      for (int dc = -1; dc <= 1; ++dc)
        if ((dr || dc) && at(m, row + dr, col + dc) > at(m, row, col)) return false;
    return true;
  };
  double top = 0;
  for (double v : vendor) top = std::max(top, v);
  int peaks = 0, matched = 0;
  for (int row = 2; row < n - 2; ++row)
    for (int col = 2; col < n - 2; ++col) {
      if (at(vendor, row, col) < 0.02 * top || !peak(vendor, row, col)) continue;
      ++peaks;
      if (peak(mine, row - 1, col) || peak(mine, row, col) || peak(mine, row + 1, col)) ++matched;
    }
  EXPECT_GT(peaks, 100);
  EXPECT_GE(matched, 0.6 * peaks) << matched << " of " << peaks;
}
