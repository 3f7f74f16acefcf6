// The replay of the stored processing against the spectra the spectrometer's software made from
// the same FIDs: the figures each data set reaches, and where one cannot reach the exact replay,
// the figure it does reach (the reasons are in the README).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "RealData.h"
#include "basics/Paths.h"
#include "dsp/ProcessingChain.h"
#include "io/BrukerProcessed.h"
#include "io/Reader.h"
#include "io/VendorProcessing.h"
#include "session/VendorReplay.h"

using namespace sorvel;

namespace {

struct Figures {
  double correlation = 0, largestDifference = 0;  // the difference as a fraction of the largest line
  int peaks = 0, missing = 0, extra = 0;           // picked on the vendor's spectrum (both signs)
};

std::vector<int> Pick(const std::vector<double>& v, double level) {
  std::vector<int> at;
  for (std::size_t i = 1; i + 1 < v.size(); ++i)
    if (v[i] > level && v[i] > v[i - 1] && v[i] >= v[i + 1]) at.push_back(static_cast<int>(i));
  return at;
}

// Peaks above 1 % of the largest line on the vendor's spectrum must be maxima of ours at the same
// point, and ours above 1.5 % maxima of theirs; negative lines count as well.
void MatchPeaks(const std::vector<double>& mine, const std::vector<double>& ref, double top, Figures& f) {
  for (const double sign : {1.0, -1.0}) {
    std::vector<double> a(mine), b(ref);
    for (double& x : a) x *= sign;
    for (double& x : b) x *= sign;
    const std::vector<int> theirs = Pick(b, 0.01 * top), allMine = Pick(a, -1e300), allTheirs = Pick(b, -1e300);
    f.peaks += static_cast<int>(theirs.size());
    for (int p : theirs)
      if (!std::binary_search(allMine.begin(), allMine.end(), p)) ++f.missing;
    for (int p : Pick(a, 0.015 * top))
      if (!std::binary_search(allTheirs.begin(), allTheirs.end(), p)) ++f.extra;
  }
}

std::ostream& operator<<(std::ostream& o, const Figures& f);

Figures Compare(const std::vector<double>& mine, const std::vector<double>& ref, const std::string& label) {
  Figures f;
  const std::size_t n = std::min(mine.size(), ref.size());
  double ma = 0, mb = 0, top = 0, diff = 0;
  for (std::size_t i = 0; i < n; ++i) {
    ma += mine[i];
    mb += ref[i];
  }
  ma /= static_cast<double>(n);
  mb /= static_cast<double>(n);
  double sab = 0, saa = 0, sbb = 0;
  for (std::size_t i = 0; i < n; ++i) {
    sab += (mine[i] - ma) * (ref[i] - mb);
    saa += (mine[i] - ma) * (mine[i] - ma);
    sbb += (ref[i] - mb) * (ref[i] - mb);
    top = std::max(top, std::fabs(ref[i]));
    diff = std::max(diff, std::fabs(mine[i] - ref[i]));
  }
  f.correlation = sab / std::sqrt(saa * sbb);
  f.largestDifference = diff / top;
  MatchPeaks(mine, ref, top, f);
  // The figures go into the test report, for the README's table.
  std::ostringstream text;
  text.precision(9);
  text << f.correlation << " " << f.largestDifference << " " << f.peaks << " " << f.missing << " " << f.extra;
  ::testing::Test::RecordProperty(label, text.str());
  return f;
}

std::ostream& operator<<(std::ostream& o, const Figures& f) {
  return o << "correlation " << f.correlation << ", largest difference " << f.largestDifference << ", "
           << f.peaks << " peaks, " << f.missing << " missing, " << f.extra << " extra";
}

// The replayed real and imaginary parts of FID `k` of the open data set, in the vendor's stored
// integers.
struct Replayed {
  std::vector<double> real, imag;
  VendorReplay v;
};
Replayed Replay(DataReader& r, const StoredProcessing& p, int k) {
  if (k > 1) r.ReadFID(k);
  const DataSetValue& o = r.Out;
  const std::vector<double> re(o.sigr.begin() + 1, o.sigr.begin() + 1 + o.points),
      im(o.sigi.begin() + 1, o.sigi.begin() + 1 + o.points);
  Replayed out;
  out.v = ReplayOf(p, o.points, o.fr);
  ProcessingConditions c = out.v.Conditions();
  dsp::Spectrum s;
  for (const bool imaginary : {false, true}) {
    c.p0 = out.v.p0 + (imaginary ? 90 : 0);
    const dsp::Conditions chain = AsRunChain(c, out.v.weights, o.fr, o.obsrf, false, out.v.filterPhase, std::nullopt);
    EXPECT_TRUE(dsp::Process({re, im, o.points}, chain, s));
    for (double& y : s.yr) y *= out.v.scale;
    (imaginary ? out.imag : out.real) = s.yr;
  }
  return out;
}

struct Opened {
  DataReader reader;
  StoredProcessing stored;
  std::string pdata;
};
void Open(Opened& d, const std::string& folder) {
  d.reader.Open(folder);
  ASSERT_FALSE(d.reader.File_error) << folder;
  std::string why;
  const auto s = ReadStoredProcessing(d.reader.Out.DataFile, d.reader.Out.mask, d.reader.Set, why);
  ASSERT_TRUE(s) << why;
  d.stored = *s;
  d.pdata = ExtractFileDir(s->file);
}

// A stored spectrum's integers: `rows` rows of a (possibly blocked) 2D file or one 1D trace.
std::vector<double> StoredIntegers(const std::string& file, const std::string& procs, std::int64_t count) {
  ProcessedAxis a;
  std::string why;
  EXPECT_TRUE(ReadProcessedAxis(procs, a, why)) << why;
  std::vector<double> v;
  EXPECT_TRUE(ReadProcessedValues(file, a, count, v, why)) << why;
  for (double& x : v) x /= a.scale;
  return v;
}

}  // namespace

TEST(VendorReplayReal, CoffeeEqualsTheSpectrometersSpectrum) {
  const std::string folder = ExtractFileDir(test::RealData("bruker/coffee_1h_400_topspin21/pdata/1/1r"));
  const std::string base = ExtractFileDir(ExtractFileDir(folder));
  test::RealData("bruker/coffee_1h_400_topspin21/fid");
  Opened d;
  Open(d, base);
  const Replayed r = Replay(d.reader, d.stored, 1);
  ASSERT_TRUE(r.v.notReplayed.empty());
  const auto n = static_cast<std::int64_t>(r.real.size());
  // 1i carries nothing but the replay: single-precision rounding apart, equal.
  const Figures fi = Compare(r.imag, StoredIntegers(folder + "/1i", folder + "/procs", n), "1i");
  EXPECT_LE(fi.largestDifference, 1e-6) << fi;
  // 1r had the automatic polynomial baseline subtracted afterwards; the target still holds.
  const Figures fr = Compare(r.real, StoredIntegers(folder + "/1r", folder + "/procs", n), "1r");
  EXPECT_GE(fr.correlation, 0.99999) << fr;
  EXPECT_LE(fr.largestDifference, 1e-3) << fr;
  EXPECT_EQ(fr.missing + fr.extra, 0) << fr;
  EXPECT_GT(fr.peaks, 10) << fr;
}

TEST(VendorReplayReal, InversionRecoveryRowsEqualTheSpectrometersRows) {
  const std::string folder = ExtractFileDir(test::RealData("bruker/inversion_recovery_1h_pseudo2d/1/pdata/1/2rr"));
  test::RealData("bruker/inversion_recovery_1h_pseudo2d/1/ser");
  Opened d;
  Open(d, ExtractFileDir(ExtractFileDir(folder)));
  const int rows = d.reader.Out.todat;
  ASSERT_EQ(rows, 10);
  const std::int64_t si = d.stored.bruker->si;  // XDIM is SI: rows lie one after the other
  const std::vector<double> rr = StoredIntegers(folder + "/2rr", folder + "/procs", si * rows),
                            ii = StoredIntegers(folder + "/2ii", folder + "/procs", si * rows);
  for (int k = 1; k <= rows; ++k) {
    SCOPED_TRACE("row " + std::to_string(k));
    const Replayed r = Replay(d.reader, d.stored, k);
    auto row = [&](const std::vector<double>& m) {
      return std::vector<double>(m.begin() + (k - 1) * si, m.begin() + k * si);
    };
    const Figures fi = Compare(r.imag, row(ii), "2ii row " + std::to_string(k));
    EXPECT_LE(fi.largestDifference, 1e-6) << fi;
    const Figures fr = Compare(r.real, row(rr), "2rr row " + std::to_string(k));
    EXPECT_GE(fr.correlation, 0.99999) << fr;
    EXPECT_LE(fr.largestDifference, 1e-3) << fr;
    EXPECT_EQ(fr.missing + fr.extra, 0) << fr;
  }
}

TEST(VendorReplayReal, AspirinReachesWhatItsNewerProcessingAllows) {
  // Processed again in 2020 by software that removes this firmware's filter with another phase,
  // and with an FID offset (BC_mod quad) whose region is not stored: the figures it reaches.
  const std::string folder = ExtractFileDir(test::RealData("bruker/aspirin_1h_300_xwinnmr/1/pdata/1/1r"));
  test::RealData("bruker/aspirin_1h_300_xwinnmr/1/fid");
  Opened d;
  Open(d, ExtractFileDir(ExtractFileDir(folder)));
  const Replayed r = Replay(d.reader, d.stored, 1);
  ASSERT_EQ(r.v.notReplayed.size(), 1u);
  EXPECT_NE(r.v.notReplayed[0].find("BC_mod quad"), std::string::npos);
  const Figures f = Compare(r.real, StoredIntegers(folder + "/1r", folder + "/procs", static_cast<std::int64_t>(r.real.size())), "1r");
  EXPECT_GE(f.correlation, 0.99998) << f;
  EXPECT_LE(f.largestDifference, 3e-3) << f;
  EXPECT_LE(f.missing, 2) << f;
}
