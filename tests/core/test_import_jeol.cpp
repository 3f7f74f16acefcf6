// JEOL Delta: real files from the shared data, and small files built here for the cases that no
// real file shows (arrays, 2D, filter settings, damaged headers).
#include <cmath>
#include <filesystem>
#include <fstream>

#include "RealData.h"
#include "test_import_fixture.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Stores the bit pattern of v most significant byte first into eight bytes that must already exist
// at `at`; the string is not grown, so callers write only inside a buffer sized beforehand, as
// Build's 1336-byte header is.
void PutBE64(std::string& s, std::size_t at, double v) {
  const auto u = std::bit_cast<std::uint64_t>(v);
  for (int k = 0; k < 8; ++k) s[at + k] = static_cast<char>(u >> (8 * (7 - k)) & 0xFF);
}
// The 32-bit counterpart: it overwrites four existing bytes, most significant first, so a negative
// int32 cast to uint32 lands as its two's complement, e.g. -1 as FF FF FF FF.
void PutBE32At(std::string& s, std::size_t at, std::uint32_t v) {
  for (int k = 0; k < 4; ++k) s[at + k] = static_cast<char>(v >> (8 * (3 - k)) & 0xFF);
}

// One 64-byte parameter record as Record lays it out; only the value member picked by `type` is
// written, and the others are ignored.
struct Rec {
  std::string name;
  int type = 2;  // 1 integer, 2 double, 0 text
  double d = 0;
  long long i = 0;
  std::string text;
  int prefix = 0;
  int scaler = 0;
};

// Num, Int and Text all start from a double record; Int and Text then switch `type` and fill their
// own value, so a prefix passed to Int still reaches the record.
Rec Num(std::string name, double v, int prefix = 0, int scaler = 0) {
  Rec r;
  r.name = std::move(name);
  r.d = v;
  r.prefix = prefix;
  r.scaler = scaler;
  return r;
}
Rec Int(std::string name, long long v, int prefix = 0) {
  Rec r = Num(std::move(name), 0, prefix);
  r.type = 1;
  r.i = v;
  return r;
}
Rec Text(std::string name, std::string v) {
  Rec r = Num(std::move(name), 0);
  r.type = 0;
  r.text = std::move(v);
  return r;
}

// The record starts as 64 zero bytes, and each field overwrites its own slice, so unused bytes
// stay zero.
std::string Record(const Rec& r) {
  std::string s(64, '\0');
  // The scaler goes in as a little-endian 16-bit value: -2 becomes FE FF, and 3 becomes 03 00.
  s[4] = static_cast<char>(r.scaler & 0xFF);
  s[5] = static_cast<char>((r.scaler >> 8) & 0xFF);
  // Only the low four bits of the prefix survive, in the high nibble of byte 6: -1 gives 0xF0 and
  // -2 gives 0xE0, which SweepAndOffsetScaling expects to scale by 1000 and 1e6.
  s[6] = static_cast<char>((r.prefix & 0xF) << 4);
  std::string v;
  // A text value is cut or padded with blanks to exactly 16 bytes, so a longer ORDERS string would
  // lose its tail.
  if (r.type == 1) PutLE64(v, static_cast<std::uint64_t>(r.i));
  else if (r.type == 2) v = LEd(r.d);
  else v = (r.text + std::string(16, ' ')).substr(0, 16);
  s.replace(16, v.size(), v);
  std::string t;
  PutLE32(t, static_cast<std::uint32_t>(r.type));
  s.replace(32, 4, t);
  // The name is padded with blanks to 28 bytes; the record then ends exactly at byte 64.
  s.replace(36, 28, (r.name + std::string(28, ' ')).substr(0, 28));
  return s;
}

// A minimal file that the reader opens as a 1D FID: points first1..last1 (0..15, so 16, matching
// Blocks(16, ...)), a base of 400 and the two records a sweep needs; tests change single fields to
// reach each branch.
struct Delta {
  int typeByte = 1;
  int axis1 = 3, axis2 = 0;
  std::int32_t first1 = 0, last1 = 15, first2 = 0, last2 = 0, T = 1;
  double base = 400;
  std::vector<Rec> recs = {Num("X_OFFSET", 5.0), Num("X_SWEEP", 15.0, -1)};
  std::string data;
  std::string tail;
  // Defaults to 1336, where Build appends the record section; DamagedFiles moves it far past the
  // end of the file.
  std::uint32_t poff = 1336;

  std::string Build() const {
    std::string h(1336, '\0');
    h.replace(0, 8, "JEOL.NMR");
    // The big-endian case in DamagedFiles zeroes this byte and expects the non-Intel message, so
    // every other file keeps it at 1.
    h[8] = 1;
    h[14] = static_cast<char>(typeByte);
    h[24] = static_cast<char>(axis1);
    h[25] = static_cast<char>(axis2);
    PutBE32At(h, 180, static_cast<std::uint32_t>(T));
    PutBE32At(h, 208, static_cast<std::uint32_t>(first1));
    PutBE32At(h, 212, static_cast<std::uint32_t>(first2));
    PutBE32At(h, 240, static_cast<std::uint32_t>(last1));
    PutBE32At(h, 244, static_cast<std::uint32_t>(last2));
    PutBE64(h, 1064, base);
    // The 16 zero bytes come before the first record and count in the size written at byte 1216.
    std::string sec(16, '\0');
    for (const auto& r : recs) sec += Record(r);
    // Rounds the end of the records up to a multiple of 8: with the two default records, 1336 + 16
    // + 128 = 1480, and (1480 + 7) / 8 * 8 stays 1480.
    const std::uint32_t doff = (1336 + static_cast<std::uint32_t>(sec.size()) + 7) / 8 * 8;
    PutBE32At(h, 1212, poff);
    PutBE32At(h, 1216, static_cast<std::uint32_t>(sec.size()));
    PutBE32At(h, 1284, doff);
    std::string s = h + sec;
    // Pads with zeros up to the data offset, so the data begin exactly where byte 1284 says;
    // `tail` follows the data and carries text such as a pulse program.
    s.resize(doff, '\0');
    return s + data + tail;
  }
};

// 1D data: the first stored block k = 0..n-1, then 100 + k; as doubles or singles.
std::string Blocks(int n, bool singles) {
  std::string s;
  // Block b = 0 holds k and block b = 1 holds 100 + k; OneDimensionalBlocks expects the first
  // block in sigi and the second in sigr.
  for (int b = 0; b < 2; ++b)
    for (int k = 0; k < n; ++k) s += singles ? LEf(static_cast<float>(b * 100 + k)) : LEd(b * 100 + k);
  return s;
}

// Planes of R x T values stored as M x M submatrices; value = plane*100000 + row*1000 + column.
std::string Planes(int planes, int R, int T, int M) {
  // Loop order: plane, then band of M rows, then submatrix across the columns, then row and column
  // inside it; with R = T = 64 and M = 32, plane 1, band 1, sub 0, rr 2, cc 5 stores 134005 (row
  // 34, column 5).
  std::string s;
  for (int p = 0; p < planes; ++p)
    for (int band = 0; band < T / M; ++band)
      for (int sub = 0; sub < R / M; ++sub)
        for (int rr = 0; rr < M; ++rr)
          for (int cc = 0; cc < M; ++cc)
            s += LEf(static_cast<float>(p * 100000 + (band * M + rr) * 1000 + sub * M + cc));
  return s;
}

std::vector<std::string> Lines(const std::string& path) {
  // A missing file leaves the stream failed, so getline never succeeds and an empty vector comes
  // back; that is how CompanionFromAShortFile can count lines of a file that may not exist.
  std::ifstream f(path);
  std::vector<std::string> r;
  for (std::string l; std::getline(f, l);) r.push_back(l);
  return r;
}

class JeolTest : public ImportTest {
 protected:
  // Removes any companion from an earlier open in the same folder first;
  // SecondOpenReadsTheCompanionInsteadOfRewritingIt shows an existing companion is read back
  // instead of rewritten, which would hide what this file produces.
  std::string Make(const Delta& d, const std::string& name = "d.jdf") {
    std::filesystem::remove(dir.file(ChangeFileExt(name, ".jdp")));
    return dir.write(name, d.Build());
  }
};

}  // namespace

TEST_F(JeolTest, RealFiles) {
  const struct {
    const char* file;
    std::int32_t points, real_points;
    double fr, base, offset, pdiz;
    bool fid;
  } cases[] = {
      {"rutin_400/Rutin_3080ug200uL_DMSOd6_qHNMR_400MHz_Jeol.jdf", 32768, 32768, 10016.02564102564, 399.78219838, 9, 7076.25, true},
      {"rutin_400/Rutin_3080ug200uL_DMSOd6_13CNMR_400MHz_Jeol.jdf", 32768, 32768, 31565.656565656565, 100.52530333, 100, 7076.25, true},
      {"fluorine_phosphorus_500/fluorine.jdf", 32768, 32768, 120192.30769230769, 470.36350837, -100, 7076.25, true},
      {"fluorine_phosphorus_500/phosphorus.jdf", 32768, 32768, 100806.45161290323, 202.35776576, 0, 7076.25, true},
      {"chcl3_600_dnplab/50percCHCL3.jdf", 16384, 16384, 62500, 600.17230460, 0, 6120, true},
      {"pm032220_fid_and_processed/PM032220_3000U200U_Bin_180218_qH-1-1.jdf", 32768, 32768, 7494.00479616307, 399.78219838, 5, 7076.25, true},
      // Delta's processed spectrum: real only, longer than 65536 points.
      {"pm032220_fid_and_processed/PM032220_3000U200U_Bin_180218_qH-1-4.jdf", 104858, 104858, 7494.00479616307, 399.78219838, 5, 7076.25, false},
  };
  // All cases copy to name.jdf, so the companion always has the same name; the stale one from the
  // case before is deleted before each open.
  test::ForEachRealCase(cases, [&](const auto& c) {
    SCOPED_TRACE(c.file);
    const std::string p = dir.copy(test::RealData(std::string("jeol/") + c.file), "name.jdf");
    std::filesystem::remove(dir.file("name.jdp"));
    Open(p);
    ASSERT_FALSE(F.File_error) << Messages();
    EXPECT_TRUE(D.messages.empty()) << Messages();
    EXPECT_EQ(S.points, c.points);
    EXPECT_EQ(S.o_points, c.points);
    EXPECT_EQ(F.real_points, c.real_points);
    EXPECT_EQ(S.todat, 1);
    EXPECT_EQ(S.datano, 1);
    EXPECT_NEAR(S.fr, c.fr, 1e-6);
    // Example: 399.78219838 * (1 + 9e-6) = 399.78579642 for the first rutin file.
    EXPECT_NEAR(S.obsrf, c.base * (1 + c.offset * 1e-6), 1e-7);
    EXPECT_DOUBLE_EQ(S.pdiz, c.pdiz);
    if (c.fid) {
      // An FID: the echo of the filter delay (pdiz / 360 points) and then the decay.
      S.get_maxi();
      EXPECT_GT(S.max_i, 1);
      // The peak must lie past point 1 and before the filter delay plus 2% of the points: 7076.25
      // / 360 + 0.02 * 32768 = 19.66 + 655.36 = 675.0.
      EXPECT_LT(S.max_i, c.pdiz / 360 + 0.02 * S.points) << S.max_i;
      EXPECT_GT(std::hypot(S.sigr[S.max_i], S.sigi[S.max_i]), 0);
    } else {
      EXPECT_EQ(S.sigi[1], 0);
      EXPECT_EQ(S.sigi[S.points], 0);
    }
    // The companion holds the pulse program and the processing lines.
    const auto lines = Lines(dir.file("name.jdp"));
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0].rfind("filename", 0), 0u);
    // The last seven lines are, in order: "end pulse;", the row of stars, p0, p1, rpp, rmp and
    // rmv, as the full list in CompanionFromAShortFile shows.
    const std::vector<std::string> tailLines(lines.end() - 7, lines.end());
    EXPECT_EQ(tailLines[0], "end pulse;");
    EXPECT_EQ(tailLines[1], "**************");
    EXPECT_EQ(tailLines[2].rfind("p0 =", 0), 0u);
    // A new companion keeps the spectrometer's axis: 0 ppm at the base frequency.
    EXPECT_EQ(tailLines[6], "rmv=" + E23(c.offset) + "p");
    EXPECT_DOUBLE_EQ(S.ppm0, c.offset);
  });
}

TEST_F(JeolTest, SecondOpenReadsTheCompanionInsteadOfRewritingIt) {
  const std::string p =
      dir.copy(test::RealData("jeol/chcl3_600_dnplab/50percCHCL3.jdf"), "name.jdf");
  // Session values set before the first open are what the new companion records, with p0 at three
  // decimals and rpp at 0.25 as 2.5E-1.
  S.p0 = 12.3456;
  S.p1 = -7;
  S.rpp = 0.25;
  Open(p);
  ASSERT_FALSE(F.File_error) << Messages();
  const std::string jdp = dir.file("name.jdp");
  auto lines = Lines(jdp);
  ASSERT_GE(lines.size(), 6u);
  EXPECT_EQ(lines[lines.size() - 5], "p0 = 12.346");
  EXPECT_EQ(lines[lines.size() - 4], "p1 = -7.000");
  EXPECT_EQ(lines[lines.size() - 3], "rpp= 2.50000000000000E-0001");
  EXPECT_EQ(lines[lines.size() - 2], "rmp= 5.00000000000000E-0001");

  // The phase dialog would rewrite these lines; the next open reads them back.
  std::string text = readFile(jdp);
  // The appended lines come after the earlier p0 line, so the file names p0 twice; the expected 45
  // shows the later line wins, while p1 and rpp keep the values written on the first open.
  text += "p0 =  45.000\nrmv= 7.26000000000000E+0000p\n";
  dir.write("name.jdp", text);
  S.p0 = 0;
  Open(p);
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_DOUBLE_EQ(S.p0, 45);
  EXPECT_DOUBLE_EQ(S.p1, -7);
  EXPECT_DOUBLE_EQ(S.rpp, 0.25);
  EXPECT_DOUBLE_EQ(S.ppm0, 7.26);
  EXPECT_FALSE(S.Pick_Phase_Center);
  // The companion must be byte for byte as written, which shows the second open only reads it.
  EXPECT_EQ(readFile(jdp), text);
  // Nothing but the two files in the folder: no temporary file was left behind.
  int files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) files += e.is_regular_file();
  EXPECT_EQ(files, 2);
}

TEST_F(JeolTest, SweepAndOffsetScaling) {
  const struct {
    const char* name;
    Rec sweep;
    double fr;
  } cases[] = {
      {"kilo", Num("X_SWEEP", 15.0, -1), 15000},
      {"scaler", Num("X_SWEEP", 15.0, 0, 3), 15000},
      {"integer", Int("X_SWEEP", 62500), 62500},
      {"milli", Int("X_SWEEP", 15000, 1), 15},
      {"negative scaler", Num("X_SWEEP", 15.0, 0, -2), 0.15},
      {"mega and scaler", Num("X_SWEEP", 0.5, -2, -1), 50000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Delta d;
    d.recs = {Num("X_OFFSET", 5.0), c.sweep};
    d.data = Blocks(16, false);
    Open(Make(d));
    ASSERT_FALSE(F.File_error) << Messages();
    EXPECT_DOUBLE_EQ(S.fr, c.fr);
    // 400 * (1 + 5e-6) = 400.002: the default base with X_OFFSET 5, the same in every case,
    // because only the sweep changes.
    EXPECT_DOUBLE_EQ(S.obsrf, 400.002);
  }
}

TEST_F(JeolTest, DigitalFilterPhase) {
  const Rec off = Num("X_OFFSET", 0.0), sweep = Num("X_SWEEP", 1000.0);
  const struct {
    const char* name;
    std::vector<Rec> recs;
    double pdiz;
    std::vector<std::string> msgs;
    bool error;
  } cases[] = {
      {"three stages", {Text("DIGITAL_FILTER", "TRUE"), Text("ORDERS", "3 2 4 5"), Text("FACTORS", "2 4 5")}, 175.5, {}, false},
      {"names in lower case, double blanks", {Text("DIGITAL_FILTER", " TRUE"), Text("orders", "2 54 73"), Text("factors", "8  2")}, 7076.25, {}, false},
      {"filter off", {Text("DIGITAL_FILTER", "FALSE"), Text("ORDERS", "1 5"), Text("FACTORS", "2")}, 0, {}, false},
      {"no filter record", {Text("ORDERS", "1 5"), Text("FACTORS", "2")}, 0, {}, false},
      {"empty orders", {Text("DIGITAL_FILTER", "TRUE"), Text("ORDERS", ""), Text("FACTORS", "2")}, 0, {}, false},
      {"no orders", {Text("DIGITAL_FILTER", "TRUE"), Text("FACTORS", "2")}, 0, {"D-Filter:Can not find ORDERS !?"}, false},
      {"no factors", {Text("DIGITAL_FILTER", "TRUE"), Text("ORDERS", "1 5")},
       0, {"D-Filter:Can not find FACTORS !?", "Error in analyzing the degital-filter setting"}, true},
      {"too few factors", {Text("DIGITAL_FILTER", "TRUE"), Text("ORDERS", "3 2 4 5"), Text("FACTORS", "2 4")},
       0, {"Error in analyzing the degital-filter setting"}, true},
      {"too few orders", {Text("DIGITAL_FILTER", "TRUE"), Text("ORDERS", "3 2 4"), Text("FACTORS", "2 4 5")},
       0, {"Error in analyzing the degital-filter setting"}, true},
      {"eight stages", {Text("DIGITAL_FILTER", "TRUE"), Text("ORDERS", "8 1 1 1 1 1 1 1 1"), Text("FACTORS", "1 1 1 1 1 1 1 1")},
       0, {"Error in analyzing the degital-filter setting"}, true},
      {"zero factor", {Text("DIGITAL_FILTER", "TRUE"), Text("ORDERS", "1 5"), Text("FACTORS", "0")},
       0, {"Error in analyzing the degital-filter setting"}, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Delta d;
    d.recs = {off, sweep};
    d.recs.insert(d.recs.end(), c.recs.begin(), c.recs.end());
    d.data = Blocks(16, false);
    // Set to 1 before each open, so the cases expecting 0 show the reader clears pdiz instead of
    // leaving the old value.
    S.pdiz = 1;
    Open(Make(d));
    // Compares the whole list, so an extra message fails a case as surely as a missing one does.
    EXPECT_EQ(D.texts(), c.msgs);
    EXPECT_EQ(F.File_error, c.error);
    EXPECT_DOUBLE_EQ(S.pdiz, c.pdiz);
  }
}

TEST_F(JeolTest, OneDimensionalBlocks) {
  for (bool singles : {false, true}) {
    SCOPED_TRACE(singles);
    Delta d;
    // 0x41 marks single-precision data where 1 stands for doubles; Blocks writes the matching
    // width.
    d.typeByte = singles ? 0x41 : 1;
    d.data = Blocks(16, singles);
    Open(Make(d));
    ASSERT_FALSE(F.File_error) << Messages();
    EXPECT_EQ(S.points, 16);
    EXPECT_EQ(S.todat, 1);
    for (int i = 1; i <= 16; ++i) {
      EXPECT_EQ(S.sigi[i], i - 1);
      EXPECT_EQ(S.sigr[i], 100 + i - 1);
    }
    Step(&DataReader::ReadJeolDeltaFid, 3);  // one FID, whatever the number
    EXPECT_FALSE(F.File_error);
    EXPECT_EQ(S.sigr[1], 100);
  }
}

TEST_F(JeolTest, TwoDimensionalRowsFromSubmatrices) {
  // Type 2 (M = 32), singles, axis type 3: two FIDs per row, T = 64 rows of 64 points.
  Delta d;
  // The same 0x40 singles bit as in OneDimensionalBlocks, over type 2.
  d.typeByte = 0x42;
  d.axis2 = 3;
  d.last1 = 63;
  d.last2 = 63;
  d.T = 64;
  d.data = Planes(4, 64, 64, 32);
  Open(Make(d));
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(S.todat, 128);
  EXPECT_EQ(S.points, 64);
  // With two FIDs per row, odd nnn reads planes 0 and 1 and even nnn reads planes 2 and 3, at row
  // (nnn - 1) / 2: nnn 66 gives row 32 and pi 2.
  const struct { int nnn, row, pi; } cases[] = {{1, 0, 0}, {2, 0, 2}, {3, 1, 0}, {64, 31, 2}, {66, 32, 2}, {127, 63, 0}, {128, 63, 2}};
  for (auto c : cases) {
    SCOPED_TRACE(c.nnn);
    Step(&DataReader::ReadJeolDeltaFid, static_cast<std::uint16_t>(c.nnn));
    ASSERT_FALSE(F.File_error) << Messages();
    // Columns 31 and 32 sit on either side of a submatrix edge, so a wrong column order of the 32
    // x 32 blocks shows up here.
    for (int col : {0, 31, 32, 63}) {
      EXPECT_EQ(S.sigi[col + 1], c.pi * 100000 + c.row * 1000 + col);
      EXPECT_EQ(S.sigr[col + 1], (c.pi + 1) * 100000 + c.row * 1000 + col);
    }
  }
  // 64 rows times two FIDs make 128, so 129 is the first number past the end.
  Step(&DataReader::ReadJeolDeltaFid, 129);
  EXPECT_TRUE(F.File_error);
  EXPECT_EQ(D.messages.back(), "No FID 129 in " + S.DataFile + ": it holds 128.");
}

TEST_F(JeolTest, ArrayRowsOfTypeTwelve) {
  // Type 12 (M = 4), axis type 1: one FID per row.
  Delta d;
  d.typeByte = 0x4C;
  d.axis2 = 1;
  d.last1 = 7;
  d.last2 = 7;
  d.T = 8;
  // Two planes of 8 x 8 in 4 x 4 submatrices; one FID per row means FID nnn is row nnn - 1,
  // imaginary from plane 0 and real from plane 1.
  d.data = Planes(2, 8, 8, 4);
  Open(Make(d));
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(S.todat, 8);
  for (int nnn : {1, 5, 8}) {
    Step(&DataReader::ReadJeolDeltaFid, static_cast<std::uint16_t>(nnn));
    ASSERT_FALSE(F.File_error);
    for (int col = 0; col < 8; ++col) {
      EXPECT_EQ(S.sigi[col + 1], (nnn - 1) * 1000 + col);
      EXPECT_EQ(S.sigr[col + 1], 100000 + (nnn - 1) * 1000 + col);
    }
  }
}

TEST_F(JeolTest, CompanionFromAShortFile) {
  Delta d;
  d.data = Blocks(16, false);
  // The tail starts with junk and a NUL, mixes CR LF and LF, and runs on past "end pulse;"; the
  // expected companion begins at "filename", drops the CRs and stops after "end pulse;".
  d.tail = std::string("junk\0", 5) + "filename => \"x\";\r\n  scans => 4;\nend pulse;\nafter => 1;\nunfinished";
  S.p0 = 0;
  S.p1 = 0;
  S.rpp = 0;
  Open(Make(d));
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(Lines(dir.file("d.jdp")),
            (std::vector<std::string>{"filename => \"x\";", "  scans => 4;", "end pulse;", "**************",
                                      "p0 =  0.000", "p1 =  0.000", "rpp= 0.00000000000000E+0000",
                                      "rmp= 5.00000000000000E-0001", "rmv= 5.00000000000000E+0000p"}));

  // Without a pulse program the processing lines alone.
  d.tail = "x;";
  Open(Make(d));
  EXPECT_EQ(Lines(dir.file("d.jdp")).size(), 6u);
}

TEST_F(JeolTest, DamagedFiles) {
  const std::string hdr = "Delta Paramaters access error!!";
  // Builds a valid 16-point file and applies one change, so each case differs from a good file in
  // one field.
  auto with = [](auto change) {
    Delta d;
    d.data = Blocks(16, false);
    change(d);
    return d.Build();
  };
  const struct {
    const char* name;
    std::string bytes;
    std::vector<std::string> msgs;  // "@" stands for the path
    bool jdp;                       // a companion file is made
  } cases[] = {
      {"empty", "", {hdr}, false},
      {"shorter than the header", std::string(1000, 'x'), {hdr}, false},
      {"big-endian data", [&] { auto s = with([](Delta&) {}); s[8] = 0; return s; }(), {"Sorry, ECA on a non-Intel PC is not supported"}, false},
      {"3D", with([](Delta& d) { d.typeByte = 0x43; }), {"Sorry, only 1D, Array, and 2D are supported. Yours ->3"}, false},
      {"parameters outside", with([](Delta& d) { d.poff = 5000000; }), {hdr}, false},
      {"no points", with([](Delta& d) { d.last1 = -1; }), {"Unable to get parameters! from @"}, false},
      {"negative points", with([](Delta& d) { d.first1 = 20; d.last1 = 3; }), {"Unable to get parameters! from @"}, false},
      {"data cut short", [&] { auto s = with([](Delta&) {}); s.resize(s.size() - 8); return s; }(), {"Delta FID data access error!!"}, true},
      {"no data", with([](Delta& d) { d.data.clear(); }), {"Delta FID data access error!!"}, true},
      {"points far beyond the data", with([](Delta& d) { d.last1 = 2000000000; }), {"Delta FID data access error!!"}, true},
      {"2D rows beyond the planes", with([](Delta& d) { d.typeByte = 2; d.axis2 = 1; d.last1 = 31; d.last2 = 31; d.T = 2000000000; }),
       {"Delta FID data access error!! @ holds "}, false},
      // A negative row count: the size the header claims is stated as none, never wrapped around.
      {"2D with rows below zero", with([](Delta& d) { d.typeByte = 2; d.axis2 = 1; d.last1 = 2000000000; d.last2 = 31; d.T = -2000000000; }),
       {"Delta FID data access error!! @ holds "}, false},
      // A 1D file whose second axis claims 100000 rows holds one FID.
      {"1D with rows", with([](Delta& d) { d.last2 = 99999; }), {}, true},
      {"no sweep", with([](Delta& d) { d.recs = {Num("X_OFFSET", 5.0)}; }), {"X_SWEEPが見つからない？"}, true},
      {"unit prefix", with([](Delta& d) { d.recs[1].prefix = 5; }), {"X_SWEEPのユニット変->5"}, true},
      {"value type", with([](Delta& d) { d.recs[1].type = 3; }), {"X_SWEEPのタイプ変？->3"}, true},
      {"sweep not a number", with([](Delta& d) { d.recs[1].d = NAN; }), {"Unable to get parameters! from @"}, false},
      {"zero sweep", with([](Delta& d) { d.recs[1].d = 0; }), {"Unable to get parameters! from @"}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(dir.file("bad.jdp"));
    const std::string p = dir.write("bad.jdf", c.bytes);
    Open(p);
    // Each message begins as given; the sizes follow where the data do not fit.
    ASSERT_EQ(D.messages.size(), c.msgs.size()) << Messages();
    for (std::size_t k = 0; k < c.msgs.size(); ++k) {
      std::string m = c.msgs[k];
      // "@" becomes the actual path, and rfind(m, 0) == 0 tests only that the message starts with
      // m, leaving room for the sizes that follow.
      if (auto at = m.find('@'); at != std::string::npos) m.replace(at, 1, p);
      EXPECT_EQ(D.messages[k].rfind(m, 0), 0u) << D.messages[k];
    }
    // The cases that fail on the data still expect a companion, while header and parameter
    // failures leave none; the old one is removed before each case so this checks the current
    // open.
    EXPECT_EQ(std::filesystem::exists(dir.file("bad.jdp")), c.jdp);
    if (c.msgs.empty()) {
      EXPECT_EQ(S.todat, 1);
    }
  }
  // The size a negative row count claims is stated as none, not as a number wrapped past the range.
  std::filesystem::remove(dir.file("bad.jdp"));
  // The same header as the "2D with rows below zero" case, opened again to check the tail of its
  // message, which the loop compares only as a prefix.
  Open(dir.write("bad.jdf", with([](Delta& d) { d.typeByte = 2; d.axis2 = 1; d.last1 = 2000000000; d.last2 = 31; d.T = -2000000000; })));
  ASSERT_EQ(D.messages.size(), 1u);
  EXPECT_NE(D.messages[0].find(" points there (0 bytes)."), std::string::npos) << D.messages[0];
  // A missing parameter is reported and stood in for: the file still opens.
  std::filesystem::remove(dir.file("bad.jdp"));
  // Only X_OFFSET is left, yet the file opens with fr of 1000.
  Open(dir.write("bad.jdf", with([](Delta& d) { d.recs = {Num("X_OFFSET", 5.0)}; })));
  EXPECT_FALSE(F.File_error);
  EXPECT_EQ(S.fr, 1000);
}

TEST_F(JeolTest, TruncatedRealFile) {
  const std::string full = readFile(test::RealData("jeol/chcl3_600_dnplab/50percCHCL3.jdf"));
  const std::string p = dir.write("cut.jdf", full.substr(0, 200000));
  Open(p);
  EXPECT_TRUE(F.File_error);
  ASSERT_EQ(D.messages.size(), 1u);
  // 147456 + 131072 = 278528, past the 200000 bytes kept, so the cut falls inside FID 1.
  EXPECT_EQ(D.messages[0], "Delta FID data access error!! " + p +
                               " holds 200000 bytes, but its parameters place FID 1 (131072 bytes) at byte 147456.");
}

TEST_F(JeolTest, CompanionThatCannotBeWritten) {
  Delta d;
  d.data = Blocks(16, false);
  const std::string p = Make(d);
  // A directory under the companion's name makes writing it fail while the data file itself stays
  // readable.
  std::filesystem::create_directory(dir.file("d.jdp"));  // in the way of the new file
  Open(p);
  ASSERT_EQ(D.messages.size(), 1u);
  EXPECT_EQ(D.messages[0].rfind("jdp File access error!!", 0), 0u);
  EXPECT_FALSE(F.File_error);  // the FID itself is read
  // 100 is the first value of the second block that Blocks writes, so the FID was read in full
  // despite the companion error.
  EXPECT_EQ(S.sigr[1], 100);
  EXPECT_TRUE(std::filesystem::is_directory(dir.file("d.jdp")));
}
