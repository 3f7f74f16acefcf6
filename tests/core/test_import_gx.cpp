// JEOL GX, ALICE and Alpha: no public files exist, so these tests write files laid out as the
// spectrometer software writes them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "ImportTestUtil.h"

using namespace sorvel;
using namespace sorvel::importtest;

namespace {

// A spectrometer line: the key, then the value right-aligned in columns 7..17.
std::string Line(const std::string& key, const std::string& value) {
  // The key is padded to 6 columns so the value starts at column 7. A value of 11 or more
  // characters gets no padding instead of a negative width.
  std::string l = key;
  l.resize(6, ' ');
  return l + std::string(value.size() < 11 ? 11 - value.size() : 0, ' ') + value + "\n";
}

// `n` FIDs of R little-endian integer pairs; point j of FID k holds (k*100000 + j, -(k*100000 + j)).
std::string Gxd(int n, int R) {
  // Sizes are multiplied in std::size_t, not int. Each point takes 8 bytes: two int32 values,
  // copied in the host's byte order.
  std::string s(static_cast<std::size_t>(n) * static_cast<std::size_t>(R) * 8, '\0');
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= R; ++j) {
      const std::int32_t v[2] = {k * 100000 + j, -(k * 100000 + j)};
      // Point j of FID k sits at ((k-1)*R + (j-1))*8. For R=8192, FID 2 starts at byte 65536.
      std::memcpy(s.data() + (static_cast<std::size_t>(k - 1) * static_cast<std::size_t>(R) + static_cast<std::size_t>(j - 1)) * 8, v, 8);
    }
  return s;
}

}  // namespace

// POINT counts real and imaginary values together, so 16384 gives 8192 points. obsrf is OBFRQ +
// OBSET/1000 + OBFIN/1e6 = 67.8 + 0.12 + 0.005 = 67.925. Processing lines such as p02 are read
// from the same file, and the two FIDs in the data give todat 2.
TEST(JeolGXReader, SpectrometerParameterFile) {
  test::TempDir T;
  Program P;
  T.write("s.gxd", Gxd(2, 8192));
  const std::string gxp = Line("POINT", "16384") + Line("FREQU", "10000.0") + Line("OBFRQ", "67.8") +
                          Line("OBSET", "120.0") + Line("OBFIN", "5000.0") + "p02 =  12.000\nrpp2= 0.25\n";
  ASSERT_TRUE(P.Open(T.write("s.gxp", gxp)));
  const Session& S = P.app.S;
  EXPECT_EQ(P.app.reader->real_points, 8192);
  EXPECT_EQ(S.points, 8192);
  EXPECT_EQ(S.todat, 2);
  EXPECT_DOUBLE_EQ(S.fr, 10000);
  EXPECT_NEAR(S.obsrf, 67.925, 1e-12);
  EXPECT_DOUBLE_EQ(S.p02, 12);
  EXPECT_DOUBLE_EQ(S.rpp2, 0.25);
  EXPECT_FALSE(P.app.reader->Reader().HB200);
  EXPECT_EQ(S.sigr[1], 100001);
  EXPECT_EQ(S.sigi[1], 100001);  // stored negative, negated
  EXPECT_EQ(S.sigr[8192], 108192);
  P.app.reader->ReadFID(2);
  ASSERT_FALSE(P.app.reader->File_error);
  EXPECT_EQ(S.sigr[1], 200001);
  // FID 3 does not exist in a 2-FID file, so the read fails and names the FID.
  P.app.reader->ReadFID(3);
  EXPECT_TRUE(P.app.reader->File_error);
  EXPECT_NE(P.D.messages.back().find("No FID 3"), std::string::npos);
}

// The short keys of a hand-written file; a "MACHINE" line keeps the imaginary sign.
TEST(JeolGXReader, HandWrittenFileAndMachineLine) {
  // The short keys are read the same way: point=1024 gives 512 points, and dw=50 gives fr 1/50 µs
  // = 20000. The MACHINE line sets HB200, and the imaginary values then keep the sign they were
  // stored with.
  test::TempDir T;
  Program P;
  T.write("h.gxd", Gxd(1, 512));
  ASSERT_TRUE(P.Open(T.write("h.gxp", "point=1024\ndw=50\nsf1=399.78\nMACHINE HB200\n")));
  const Session& S = P.app.S;
  EXPECT_EQ(S.points, 512);
  EXPECT_EQ(S.todat, 1);
  EXPECT_DOUBLE_EQ(S.fr, 20000);
  EXPECT_DOUBLE_EQ(S.obsrf, 399.78);
  EXPECT_TRUE(P.app.reader->Reader().HB200);
  for (int i : {1, 256, 512}) EXPECT_EQ(S.sigi[i], -S.sigr[i]) << i;
  // A file of one FID gives that FID whatever number is asked for.
  P.app.reader->ReadFID(5);
  EXPECT_FALSE(P.app.reader->File_error);
  EXPECT_EQ(S.sigr[1], 100001);
}

// More than 65536 points: the trace is read whole, the second FID is found at the stored length.
TEST(JeolGXReader, LongFid) {
  test::TempDir T;
  Program P;
  T.write("l.gxd", Gxd(2, 70000));
  ASSERT_TRUE(P.Open(T.write("l.gxp", Line("POINT", "140000") + Line("OBFRQ", "100") + Line("FREQU", "5000"))));
  EXPECT_EQ(P.app.reader->real_points, 70000);
  EXPECT_EQ(P.app.S.points, 70000);
  EXPECT_EQ(P.app.S.sigr[65536], 165536);
  P.app.reader->ReadFID(2);
  EXPECT_EQ(P.app.S.sigr[1], 200001);
}

// Each case sets sigr[1] to 42 and checks it afterwards, to show that a refused file leaves the
// session's trace unchanged. Truncated data is 1000 bytes, against the 4096 that 512 points need,
// and a POINT of 9e99 is refused rather than clamped.
TEST(JeolGXReader, BadInput) {
  const struct {
    const char* name;
    std::string gxp;
    std::string gxd;  // empty: no data file
    const char* message;
  } cases[] = {
      {"no frequency", "point=1024\ndw=50\n", Gxd(1, 512), "Unable to get points or obsrf from "},
      {"no points", "dw=50\nsf1=100\n", Gxd(1, 512), "Unable to get points or obsrf from "},
      {"zero dwell", "point=1024\ndw=0\nsf1=100\n", Gxd(1, 512), "Strange parameter in GXP file"},
      {"negative points", "point=-1024\nsf1=100\n", Gxd(1, 512), "Strange parameter in GXP file"},
      {"absurd points", Line("POINT", "9e99") + "sf1=100\n", Gxd(1, 512), "Strange parameter in GXP file"},
      {"truncated data", "point=1024\nsf1=100\n", Gxd(1, 512).substr(0, 1000), "GXD File access error!!"},
      {"missing data", "point=1024\nsf1=100\n", "", " does not exist!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir T;
    Program P;
    P.app.S.sigr[1] = 42;
    if (!c.gxd.empty()) T.write("b.gxd", c.gxd);
    EXPECT_FALSE(P.Open(T.write("b.gxp", c.gxp)));
    ASSERT_FALSE(P.D.messages.empty());
    EXPECT_NE(P.D.messages.back().find(c.message), std::string::npos) << P.D.messages.back();
    EXPECT_EQ(P.app.S.sigr[1], 42);
  }
}

// ---------------------------------------------------------------- ALICE

namespace {

// With the defaults, obsrf is 67 + 925/1000 + 500/1e6 = 67.9255 and fr equals sw, 20000.
struct AliceHeader {
  const char* version = "1.00";
  float mhz = 67, khz = 925, hz = 500;
  std::int32_t R = 1024;
  float sw = 20000;
};

// The 2560-byte header, then `n` FIDs of R real values followed by R imaginary values; value j
// of FID k's real part is k*100000 + j, its imaginary part -(k*100000 + j).
std::string Als(const AliceHeader& h, int n, int R) {
  std::string s(2560 + static_cast<std::size_t>(n) * 2 * static_cast<std::size_t>(R) * 4, '\0');
  std::memcpy(s.data() + 98, h.version, 4);
  // Any version text other than "1.00" moves every parameter field 176 bytes further into the
  // header.
  const std::size_t o = std::strcmp(h.version, "1.00") == 0 ? 0 : 176;
  std::memcpy(s.data() + 858 + o, &h.mhz, 4);
  std::memcpy(s.data() + 862 + o, &h.khz, 4);
  std::memcpy(s.data() + 866 + o, &h.hz, 4);
  std::memcpy(s.data() + 1210 + o, &h.R, 4);
  std::memcpy(s.data() + 1222 + o, &h.sw, 4);
  for (int k = 1; k <= n; ++k)
    for (int j = 1; j <= R; ++j) {
      const float re = static_cast<float>(k * 100000 + j), im = -re;
      // The data starts after the 2560-byte header. Each FID holds 2R floats, the R real values
      // first and then the R imaginary values.
      const std::size_t base = 2560 + static_cast<std::size_t>(k - 1) * 2 * static_cast<std::size_t>(R) * 4;
      std::memcpy(s.data() + base + static_cast<std::size_t>(j - 1) * 4, &re, 4);
      std::memcpy(s.data() + base + (static_cast<std::size_t>(R) + static_cast<std::size_t>(j - 1)) * 4, &im, 4);
    }
  return s;
}

}  // namespace

TEST(AliceReader, BothLayoutsAndArrays) {
  // Both header layouts must give the same values. FID 4 of a 3-FID file fails.
  for (const char* version : {"1.00", "2.10"}) {
    SCOPED_TRACE(version);
    test::TempDir T;
    Program P;
    AliceHeader h;
    h.version = version;
    ASSERT_TRUE(P.Open(T.write("a.als", Als(h, 3, 1024))));
    const Session& S = P.app.S;
    EXPECT_EQ(P.app.reader->real_points, 1024);
    EXPECT_EQ(S.points, 1024);
    EXPECT_EQ(S.todat, 3);
    EXPECT_DOUBLE_EQ(S.fr, 20000);
    EXPECT_DOUBLE_EQ(S.obsrf, 67 + 925.0 / 1000 + 500.0 / 1e6);
    EXPECT_EQ(S.sigr[1], 100001);
    EXPECT_EQ(S.sigi[1], 100001);
    EXPECT_EQ(S.sigi[1024], 101024);
    P.app.reader->ReadFID(2);
    ASSERT_FALSE(P.app.reader->File_error);
    EXPECT_EQ(S.sigr[1], 200001);
    EXPECT_EQ(S.sigi[1024], 201024);
    P.app.reader->ReadFID(4);
    EXPECT_TRUE(P.app.reader->File_error);
  }
}

// A FID longer than 65536 points: the imaginary part is taken from value R on.
TEST(AliceReader, LongFid) {
  test::TempDir T;
  Program P;
  AliceHeader h;
  h.R = 70000;
  ASSERT_TRUE(P.Open(T.write("a.als", Als(h, 1, 70000))));
  EXPECT_EQ(P.app.reader->real_points, 70000);
  EXPECT_EQ(P.app.S.points, 70000);
  EXPECT_EQ(P.app.S.sigr[65536], 165536);
  EXPECT_EQ(P.app.S.sigi[1], 100001);
  EXPECT_EQ(P.app.S.sigi[65536], 165536);
}

// Each cut falls short of what the header gives: 2000 bytes is less than the 2560-byte header, and
// 5000 data bytes is less than 2*1024*4. Only the start of the last text is compared.
TEST(AliceReader, BadInput) {
  AliceHeader negative, nanSw;
  negative.R = -5;
  nanSw.sw = std::nanf("");
  const struct {
    const char* name;
    std::string file;
    const char* message;
  } cases[] = {
      {"header cut", Als(AliceHeader{}, 1, 1024).substr(0, 2000), "ALS FID access error!!"},
      {"data cut", Als(AliceHeader{}, 1, 1024).substr(0, 2560 + 5000), "ALS FID access error!!"},
      {"negative points", Als(negative, 0, 1), "ALS FID access error!!"},
      {"NaN width", Als(nanSw, 1, 1024), "ALS Paramaters access error!!"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir T;
    Program P;
    P.app.S.sigr[1] = 42;
    EXPECT_FALSE(P.Open(T.write("a.als", c.file)));
    ASSERT_FALSE(P.D.messages.empty());
    EXPECT_EQ(P.D.texts().back().rfind(c.message, 0), 0u) << P.D.texts().back();
    EXPECT_EQ(P.app.S.sigr[1], 42);
  }
}

// The .NMF extension is lowercased and recognised, but the open is refused with exactly one
// message.
TEST(AlphaReader, RecognisedAndRefused) {
  test::TempDir T;
  Program P;
  EXPECT_FALSE(P.Open(T.write("x.NMF", std::string(4096, '\x11'))));
  EXPECT_EQ(P.app.S.mask, ".nmf");
  ASSERT_EQ(P.D.messages.size(), 1u);
  EXPECT_EQ(P.D.texts()[0], "Alphaは未だ出来てない・・・");
}
