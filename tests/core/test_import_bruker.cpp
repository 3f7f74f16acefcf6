#include <gtest/gtest.h>

#include <bit>
#include <clocale>
#include <cstring>
#include <string>
#include <vector>

#include "ImportTestUtil.h"

using namespace sorvel;
using namespace sorvel::importtest;

namespace {

struct BrukerSet {
  const char* dir;   // experiment folder under bruker/
  const char* data;  // "fid" or "ser"
  int real_points;   // TD / 2
  int todat;
  double fr;         // SW_h
  double obsrf;      // SFO1
  int lf;            // filter delay in points
  double group;      // exact delay, 0 when there is none to correct
  int peakWithin = 0;  // where the largest point may lie, when not near the start
};

// Values from each acqus: TD, SW_h, SFO1, and DECIM/DSPFVS or GRPDLY for the delay.
const BrukerSet kBruker[] = {
    {"aspirin_1h_300_xwinnmr/1", "fid", 8192, 1, 4789.27203065134, 300.132250975, 61, 61.0208},
    {"cadmium_113Cd_wsolids_dcoffset/100", "fid", 956, 1, 81300.8130081301, 110.998058, -1, 0},
    {"coffee_1h_400_topspin21", "fid", 32768, 1, 8223.68421052631, 400.13188235, 76, 76},
    // Double-quantum filtered COSY: the antiphase signal grows as sin(pi J t2) before it decays,
    // so the first increment peaks near 1/(2J), some 70 ms (280 points) in.
    {"cosy_hsqc_400/2", "ser", 1024, 256, 4000, 400.131800585, 68, 67.9851226806641, 350},
    {"cosy_hsqc_400/3", "ser", 512, 256, 4000, 400.13160052, 68, 67.9851226806641},
    {"cp_contact_series_13C_xwinnmr/80", "fid", 2013, 1, 40322.5806451613, 100.66805215095, 67, 66.625},
    {"cp_contact_series_13C_xwinnmr/94", "fid", 2013, 1, 40322.5806451613, 100.66805215095, 67, 66.625},
    {"cyclosporin_cosy_processed/1", "ser", 1024, 128, 5498.53372434018, 500.13224958474, 68, 67.9873504638672},
    {"h3po4_1h_wsolids_nodigfilter/4", "fid", 8192, 1, 50000, 300.129997, 0, 0},
    {"inversion_recovery_1h_pseudo2d/1", "ser", 4096, 10, 3607.50360750361, 600.20152017, 68, 67.9852447509766},
    {"relax_29Si_satrec_dnp/100", "ser", 2048, 9, 156250, 158.84896602, 68, 67.9814453125},
    {"t1_15N_fir_lowfield_dnp/28", "ser", 7983, 8, 9980.03992015968, 14.83141327, 60, 60.375},
};

// Copies a Bruker experiment as the user keeps it: acqus -> name.dmp, fid or ser -> name.dmd.
std::string CopyBruker(const test::TempDir& T, const BrukerSet& b) {
  const std::string from = std::string("bruker/") + b.dir;
  T.copy(test::RealData(from + "/" + b.data), "exp.dmd");
  return T.copy(test::RealData(from + "/acqus"), "exp.dmp");
}

double Correlation(const Session& S, const std::vector<double>& r, const std::vector<double>& i) {
  double c = 0;
  for (int k = 1; k <= S.points; ++k) c += S.sigr[k] * r[k] + S.sigi[k] * i[k];
  return c;
}

}  // namespace

TEST(BrukerReader, RealDataSets) {
  test::ForEachRealCase(kBruker, [](const BrukerSet& b) {
    SCOPED_TRACE(b.dir);
    test::TempDir T;
    Program P;
    ASSERT_TRUE(P.Open(CopyBruker(T, b)));
    const Session& S = P.app.S;
    EXPECT_TRUE(P.D.messages.empty()) << P.D.messages.front();
    EXPECT_EQ(P.app.reader->real_points, b.real_points);
    EXPECT_EQ(S.points, b.real_points);
    EXPECT_EQ(S.o_points, b.real_points);
    EXPECT_EQ(S.todat, b.todat);
    EXPECT_EQ(S.datano, 1);
    EXPECT_DOUBLE_EQ(S.fr, b.fr);
    EXPECT_DOUBLE_EQ(S.obsrf, b.obsrf);
    EXPECT_EQ(S.LF_Point, b.lf);
    EXPECT_DOUBLE_EQ(P.app.reader->GroupDelay, b.group);
    if (b.peakWithin) EXPECT_LE(PeakIndex(S), b.peakWithin);
    else EXPECT_TRUE(LooksLikeFid(S, b.lf)) << "peak at " << PeakIndex(S);
    EXPECT_GT(Energy(S), 0);
  });
}

// The rows of a T1 inversion-recovery series: the first (10 s) is relaxed, the last (0.01 s)
// inverted, so the two FIDs are opposite in sign; the second (5 s) is like the first.
TEST(BrukerReader, ArrayMembersByNumber) {
  test::TempDir T;
  Program P;
  ASSERT_TRUE(P.Open(CopyBruker(T, kBruker[9])));
  Session& S = P.app.S;
  const std::vector<double> r1 = S.sigr, i1 = S.sigi;
  P.app.reader->ReadFID(10);
  ASSERT_FALSE(P.app.reader->File_error);
  EXPECT_TRUE(LooksLikeFid(S, 68));
  EXPECT_LT(Correlation(S, r1, i1), 0);
  P.app.reader->ReadFID(2);
  ASSERT_FALSE(P.app.reader->File_error);
  EXPECT_GT(Correlation(S, r1, i1), 0);

  // Beyond the last row: refused, the signal of row 2 stays.
  const std::vector<double> r2 = S.sigr;
  P.app.reader->ReadFID(11);
  EXPECT_TRUE(P.app.reader->File_error);
  ASSERT_FALSE(P.D.messages.empty());
  EXPECT_NE(P.D.messages.back().find("No FID 11"), std::string::npos) << P.D.messages.back();
  EXPECT_EQ(S.sigr, r2);
}

// Each expno of the contact-time series is a file of its own; the 2D set's last increment
// must be reachable too.
TEST(BrukerReader, LastIncrementOfSerialFile) {
  test::TempDir T;
  Program P;
  ASSERT_TRUE(P.Open(CopyBruker(T, kBruker[7])));
  P.app.reader->ReadFID(128);
  ASSERT_FALSE(P.app.reader->File_error);
  // Row 128 starts 127 * 8192 bytes into the file.
  const std::string ser = test::readFile(T.file("exp.dmd"));
  const auto* p = reinterpret_cast<const std::uint8_t*>(ser.data()) + 127 * 8192;
  EXPECT_EQ(P.app.S.sigr[1], I32LE(p));
  EXPECT_EQ(P.app.S.sigi[1], I32LE(p + 4));
}

TEST(BrukerReader, DecimalsDoNotDependOnTheLocale) {
  const char* old = std::setlocale(LC_ALL, nullptr);
  const std::string saved = old ? old : "C";
  test::TempDir T;
  Program P;
  const std::string dmp = CopyBruker(T, kBruker[0]);
  std::setlocale(LC_ALL, "de_DE.UTF-8");  // where it exists, the decimal separator is a comma
  const bool ok = P.Open(dmp);
  std::setlocale(LC_ALL, saved.c_str());
  ASSERT_TRUE(ok);
  EXPECT_DOUBLE_EQ(P.app.S.fr, 4789.27203065134);
}

// ---------------------------------------------------------------- small files

namespace {

std::string Acqus(const std::string& body) { return "##TITLE= Parameter file\n" + body + "##END=\n"; }

void PutI32(std::string& s, std::size_t at, std::int32_t v, bool big) {
  for (int k = 0; k < 4; ++k) {
    const int shift = big ? 24 - 8 * k : 8 * k;
    s[at + static_cast<std::size_t>(k)] = static_cast<char>((static_cast<std::uint32_t>(v) >> shift) & 0xFF);
  }
}

void PutF64(std::string& s, std::size_t at, double v, bool big) {
  const auto u = std::bit_cast<std::uint64_t>(v);
  for (int k = 0; k < 8; ++k) {
    const int shift = big ? 56 - 8 * k : 8 * k;
    s[at + static_cast<std::size_t>(k)] = static_cast<char>((u >> shift) & 0xFF);
  }
}

}  // namespace

TEST(BrukerReader, FilterDelay) {
  const struct {
    const char* lines;
    int lf;
    double group;
  } cases[] = {
      {"##$DECIM= 16\n##$DSPFVS= 10\n", 70, 69.5313},
      {"##$DECIM= 16\n##$DSPFVS= 13\n", 3, 2.9688},
      {"##$DECIM= 128\n##$DSPFVS= 13\n", 0, 0},  // an empty entry
      {"##$DECIM= 5\n##$DSPFVS= 10\n", 0, 0},
      {"##$DECIM= 3000\n##$DSPFVS= 11\n", 0, 0},
      {"##$DECIM= 3637.33333333333\n##$DSPFVS= 12\n##$GRPDLY= 67.98\n", 0, 0},
      {"##$DSPFVS= 20\n##$GRPDLY= -1\n", -1, 0},
      {"##$DECIM= 3637.33333333333\n##$DSPFVS= 20\n##$GRPDLY= 67.9851226806641\n", 68, 67.9851226806641},
      {"##$DSPFVS= 21\n##$GRPDLY= 76\n", 76, 76},
      {"##$DSPFVS= 0\n", 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lines);
    test::TempDir T;
    Program P;
    T.write("a.dmd", std::string(1024, '\0'));
    ASSERT_TRUE(P.Open(T.write("a.dmp", Acqus(std::string("##$TD= 256\n##$SW_h= 1000\n##$SFO1= 100\n") + c.lines))));
    EXPECT_EQ(P.app.S.LF_Point, c.lf);
    EXPECT_DOUBLE_EQ(P.app.reader->GroupDelay, c.group);
  }
}

// A FID longer than 65536 points is read whole and keeps its stored length for positioning;
// 8-byte big-endian values.
TEST(BrukerReader, LongFidOfDoubles) {
  test::TempDir T;
  Program P;
  const int R = 70000;
  const std::size_t perFid = ((2 * R * 8 - 1) / 1024 + 1) * 1024;
  std::string d(2 * perFid, '\0');
  PutF64(d, 0, 1.5, true);
  PutF64(d, 8, -2.25, true);
  PutF64(d, (65536 - 1) * 16, 7.0, true);
  PutF64(d, perFid, 3.5, true);
  PutF64(d, perFid + 8, 4.5, true);
  T.write("a.dmd", d);
  ASSERT_TRUE(P.Open(T.write("a.dmp", Acqus("##$TD= 140000\n##$BYTORDA= 1\n##$DTYPA= 2\n##$SW_h= 1000\n##$SFO1= 100\n"))));
  Session& S = P.app.S;
  EXPECT_EQ(P.app.reader->real_points, R);
  EXPECT_EQ(S.points, R);
  EXPECT_EQ(S.todat, 2);
  EXPECT_EQ(S.sigr[1], 1.5);
  EXPECT_EQ(S.sigi[1], -2.25);
  EXPECT_EQ(S.sigr[65536], 7.0);
  P.app.reader->ReadFID(2);
  ASSERT_FALSE(P.app.reader->File_error);
  EXPECT_EQ(S.sigr[1], 3.5);
  EXPECT_EQ(S.sigi[1], 4.5);
}

// DTYPA 0 with 4000 points: 32 blocks per FID, FID 3 at byte 65536; a parameter file without
// DTYPA after one of doubles still reads 4-byte integers.
TEST(BrukerReader, IntegerBlocksAndMissingWidth) {
  test::TempDir T;
  Program P;
  T.write("d.dmd", std::string(2048, '\0'));
  ASSERT_TRUE(P.Open(T.write("d.dmp", Acqus("##$TD= 256\n##$DTYPA= 2\n##$SW_h= 1\n##$SFO1= 1\n"))));
  ASSERT_EQ(P.app.reader->Reader().D_size, 8);

  std::string d(98304, '\0');
  PutI32(d, 65536, 256, false);
  PutI32(d, 65540, -2, false);
  T.write("a.dmd", d);
  ASSERT_TRUE(P.Open(T.write("a.dmp", Acqus("##$TD= 8000\n##$BYTORDA= 0\n##$SW_h= 1000\n##$SFO1= 100\n"))));
  EXPECT_EQ(P.app.reader->Reader().D_size, 4);
  EXPECT_EQ(P.app.S.todat, 3);
  P.app.reader->ReadFID(3);
  ASSERT_FALSE(P.app.reader->File_error);
  EXPECT_EQ(P.app.S.sigr[1], 256);
  EXPECT_EQ(P.app.S.sigi[1], -2);
}

TEST(BrukerReader, BadInput) {
  const std::string good = "##$TD= 2048\n##$SW_h= 1000\n##$SFO1= 100\n";
  const struct {
    const char* name;
    std::string acqus;
    std::size_t dmdBytes;  // npos: no data file
    const char* message;   // expected start of the last message ("" for the data file's path)
  } cases[] = {
      {"no TD", Acqus("##$SW_h= 1000\n##$SFO1= 100\n"), 8192, "Unable to get parameters! from "},
      {"negative TD", Acqus("##$TD= -64\n##$SW_h= 1000\n##$SFO1= 100\n"), 8192, "Unable to get parameters! from "},
      {"absurd TD", Acqus("##$TD= 1e30\n##$SW_h= 1000\n##$SFO1= 100\n"), 8192, "Unable to get parameters! from "},
      {"comma decimal", Acqus("##$TD= 2048\n##$SW_h= 1000,5\n##$SFO1= 100\n"), 8192, "1000,5' is not a valid"},
      {"not a number", Acqus("##$TD= 2048\n##$SW_h= nan\n##$SFO1= 100\n"), 8192, "'nan'"},
      {"infinite", Acqus("##$TD= 2048\n##$SW_h= 1000\n##$SFO1= inf\n"), 8192, "'inf'"},
      {"bad byte order", Acqus("##$TD= 2048\n##$BYTORDA= big\n" + good), 8192, "big' is not a valid"},
      {"truncated data", Acqus(good), 8191, "DMD File access error!!"},
      {"empty data", Acqus(good), 0, "DMD File access error!!"},
      {"data shorter than TD", Acqus("##$TD= 140000\n##$SW_h= 1\n##$SFO1= 1\n"), 65536 * 8, "DMD File access error!!"},
      {"no data file", Acqus(good), std::string::npos, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir T;
    Program P;
    P.app.S.sigr[1] = 42;
    if (c.dmdBytes != std::string::npos) T.write("a.dmd", std::string(c.dmdBytes, '\x01'));
    EXPECT_FALSE(P.Open(T.write("a.dmp", c.acqus)));
    EXPECT_TRUE(P.app.reader->File_error);
    ASSERT_FALSE(P.D.messages.empty());
    const std::string want = *c.message ? c.message : T.file("a.dmd") + " does not exist!";
    EXPECT_NE(P.D.messages.back().find(want), std::string::npos) << P.D.messages.back();
    EXPECT_EQ(P.app.S.sigr[1], 42);
  }
}

// Doubles that are not numbers are refused and the last FID stays.
TEST(BrukerReader, NonFiniteValues) {
  test::TempDir T;
  Program P;
  std::string d(1024, '\0');
  PutF64(d, 16, std::nan(""), false);
  T.write("a.dmd", d);
  P.app.S.sigr[1] = 42;
  EXPECT_FALSE(P.Open(T.write("a.dmp", Acqus("##$TD= 8\n##$DTYPA= 2\n##$SW_h= 1\n##$SFO1= 1\n"))));
  ASSERT_FALSE(P.D.messages.empty());
  EXPECT_NE(P.D.messages.back().find("not numbers"), std::string::npos);
  EXPECT_EQ(P.app.S.sigr[1], 42);
}

// Processing lines written back into the parameter file are read again.
TEST(BrukerReader, ProcessingLines) {
  test::TempDir T;
  Program P;
  T.write("a.dmd", std::string(1024, '\0'));
  ASSERT_TRUE(P.Open(T.write("a.dmp", Acqus("##$TD= 256\n##$SW_h= 1000\n##$SFO1= 100\np0 =  12.500\np1 = -30.000\n"
                                            "rpp= 2.50000000000000E-0001\nrmv=4.7p\np02 =  9.000\n"))));
  const Session& S = P.app.S;
  EXPECT_DOUBLE_EQ(S.p0, 12.5);
  EXPECT_DOUBLE_EQ(S.p1, -30);
  EXPECT_DOUBLE_EQ(S.rpp, 0.25);
  EXPECT_FALSE(S.Pick_Phase_Center);
  EXPECT_DOUBLE_EQ(S.ppm0, 4.7);
  EXPECT_DOUBLE_EQ(S.p02, 0);  // not a line this reader knows
}
