// Chemagnetics: .cmp parameters and .cmd data in both layouts, written here as the files are laid
// out (no public files of this kind exist).
#include <cmath>
#include <filesystem>

#include "test_import_fixture.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// A .cmd file whose 4-byte value k (0-based) is the number k, as integer or float.
std::string Ramp(std::int64_t values, bool asFloat, std::int64_t from = 0) {
  std::string s;
  s.reserve(static_cast<std::size_t>(values) * 4);
  for (std::int64_t k = from; k < from + values; ++k) s += asFloat ? BEf(static_cast<float>(k) + 0.5f) : BEi(static_cast<std::int32_t>(k));
  return s;
}

class CmxTest : public ImportTest {
 protected:
  // A parameter file without a dwell time or frequency of its own is refused, so the data-file
  // cases get both.
  std::string Write(const std::string& cmp, const std::string& cmd) {
    dir.write("s1.cmd", cmd);
    return dir.write("s1.cmp", cmp.find("dw=") == std::string::npos ? "dw=10u\nsf1=100\n" + cmp : cmp);
  }
  // Parameters only.
  void Params(const std::string& cmp) {
    S.DataFile = dir.write("p.cmp", cmp);
    D.messages.clear();
    Step(&DataReader::ReadChemagneticsParameters);
  }
};

}  // namespace

TEST_F(CmxTest, ParameterLines) {
  const struct {
    const char* text;
    std::int32_t points;
    double fr;
    double obsrf;
  } cases[] = {
      {"al=2k\ndw=10u\nsf1=100.5\n", 2048, 100000, 100.5},
      {"al=1000\ndw=0.5m\nsf1=100.5\n", 1000, 2000, 100.5},
      {"al=16\ndw=2s\n", 16, 0.5, 0},
      {"al=16\ndw=100n\n", 16, 1e7, 0},
      // Without a usable dwell time or frequency the file has none: never the last file's
      // (the open then refuses it).
      {"al=16\ndw=10x\n", 16, 0, 0},
      {"al=16\ndw=0u\n", 16, 0, 0},
      {"al=16\nch1=2\nsf1=100\nsf2=25\n", 16, 0, 25},
      {"ch1=3\nsf3=40\nsf1=100\nal=16\nsf2=25\n", 16, 0, 40},
      {"al=16\nsf1=100\nch1=1\nsf2=25\n", 16, 0, 100},
      {"al=4k\nal2=\n", 2048, 0, 0},
      {"al2=\nal=4k\n", 4096, 0, 0},
      {"al=2k\r\ndw=10u\r\nsf1=100.5\r\n", 2048, 100000, 100.5},  // CR LF as LF
      {"al=70000\n", 70000, 0, 0},
      {"al=2000000\n", MaxPoints, 0, 0},      // longer than a trace can be: cut
      {"al=2K\n", 2, 0, 0},                    // case-sensitive unit: the number before the letter
  };
  for (auto c : cases) {
    SCOPED_TRACE(c.text);
    S.fr = 123;
    S.obsrf = 7;
    S.points = 0;
    F.real_points = 0;
    Params(c.text);
    EXPECT_EQ(S.points, c.points);
    EXPECT_EQ(S.o_points, c.points);
    EXPECT_DOUBLE_EQ(S.fr, c.fr);
    EXPECT_DOUBLE_EQ(S.obsrf, c.obsrf);
    EXPECT_EQ(F.File_error, c.points == 0);
    EXPECT_EQ(S.datano, 1);
  }
}

TEST_F(CmxTest, LayoutFlagsAndProcessingLines) {
  Params("al=16\n");
  EXPECT_TRUE(F.Reader().spinsight);
  EXPECT_FALSE(F.Reader().float_data);
  Params("stat=0x8002\nal=16\n");
  EXPECT_FALSE(F.Reader().spinsight);
  EXPECT_TRUE(F.Reader().float_data);
  Params("stat=0x8001\nal=16\n");
  EXPECT_FALSE(F.Reader().spinsight);
  EXPECT_FALSE(F.Reader().float_data);
  Params("stat\nal=16\n");  // too short for the flag characters: no crash
  EXPECT_FALSE(F.Reader().spinsight);

  Params("al=16\nrmp= 2.50000000000000E-0001\nrmv=4.7p\np0 =  12.345\np1 = -45.000\nrpp=0.25\n"
         "p02 =   1.500\np12 =   2.500\nrpp2=0.75\nrmp1=0.4\nrmv1=30p\n");
  EXPECT_DOUBLE_EQ(S.rmp, 0.25);
  EXPECT_DOUBLE_EQ(S.ppm0, 4.7);
  EXPECT_DOUBLE_EQ(S.p0, 12.345);
  EXPECT_DOUBLE_EQ(S.p1, -45);
  EXPECT_DOUBLE_EQ(S.rpp, 0.25);
  EXPECT_DOUBLE_EQ(S.p02, 1.5);
  EXPECT_DOUBLE_EQ(S.p12, 2.5);
  EXPECT_DOUBLE_EQ(S.rpp2, 0.75);
  EXPECT_DOUBLE_EQ(S.rmp1, 0.4);
  EXPECT_DOUBLE_EQ(S.ppm01, 30);
  EXPECT_FALSE(S.Pick_Phase_Center);
}

// FID n of a 4-FID, 1024-point file: first real and imaginary value positions (4-byte values).
TEST_F(CmxTest, ArrayPositionsInBothLayouts) {
  const struct {
    const char* stat;
    std::int64_t re, im;  // value index of FID 3's first real / imaginary value
  } cases[] = {{"", 8192 / 4, 24576 / 4}, {"stat=0x8001\n", 16384 / 4, 20480 / 4}};
  for (auto c : cases) {
    SCOPED_TRACE(c.stat);
    Open(Write(std::string(c.stat) + "al=1k\ndw=10u\nsf1=100\n", Ramp(8192, false)));
    ASSERT_FALSE(F.File_error) << Messages();
    EXPECT_EQ(S.todat, 4);
    EXPECT_EQ(S.sigr[1], 0);
    EXPECT_EQ(S.sigi[1], c.stat[0] ? 1024 : 4096);
    Step(&DataReader::ReadChemagneticsFid, 3);
    ASSERT_FALSE(F.File_error);
    EXPECT_EQ(S.sigr[1], c.re);
    EXPECT_EQ(S.sigr[1024], c.re + 1023);
    EXPECT_EQ(S.sigi[1], c.im);
    EXPECT_EQ(S.sigi[1024], c.im + 1023);
    // No FID 5: the read fails instead of running past the end.
    Step(&DataReader::ReadChemagneticsFid, 5);
    EXPECT_TRUE(F.File_error);
    EXPECT_EQ(D.messages.back(), "No FID 5 in " + dir.file("s1.cmd") + ": it holds 4.");
  }
}

TEST_F(CmxTest, FloatValuesAreBigEndianSingles) {
  Open(Write("stat=0x8002\nal=4\n", BEf(1.0f) + BEf(-2.5f) + BEf(1e-3f) + BEf(3e5f) + BEf(0.25f) + BEf(-1) + BEf(2) + BEf(4)));
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(S.todat, 1);
  EXPECT_EQ(S.sigr[1], 1.0);
  EXPECT_EQ(S.sigr[2], -2.5);
  EXPECT_EQ(S.sigr[3], static_cast<double>(1e-3f));
  EXPECT_EQ(S.sigr[4], 3e5);
  EXPECT_EQ(S.sigi[1], 0.25);
  EXPECT_EQ(S.sigi[4], 4);
}

TEST_F(CmxTest, IntegerValuesKeepTheirSign) {
  Open(Write("al=2\n", BEi(-7) + BEi(2147483647) + BEi(-2147483647 - 1) + BEi(1)));
  ASSERT_FALSE(F.File_error);
  EXPECT_EQ(S.sigr[1], -7);
  EXPECT_EQ(S.sigr[2], 2147483647.0);
  EXPECT_EQ(S.sigi[1], -2147483648.0);
  EXPECT_EQ(S.sigi[2], 1);
}

TEST_F(CmxTest, OneFidIsReadWhateverTheNumber) {
  Open(Write("al=8\n", Ramp(16, false)));
  ASSERT_FALSE(F.File_error);
  Step(&DataReader::ReadChemagneticsFid, 3);
  ASSERT_FALSE(F.File_error);
  EXPECT_EQ(S.todat, 1);
  EXPECT_EQ(S.sigr[1], 0);
  EXPECT_EQ(S.sigi[1], 8);
}

TEST_F(CmxTest, LongFidsAreReadWholeAndPositionedByTheirStoredLength) {
  // Older layout, 2 FIDs of 100000 points.
  Open(Write("stat=0x8001\nal=100000\n", Ramp(400000, false)));
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(F.real_points, 100000);
  EXPECT_EQ(S.points, 100000);
  EXPECT_EQ(S.o_points, 100000);
  EXPECT_EQ(S.todat, 2);
  Step(&DataReader::ReadChemagneticsFid, 2);
  ASSERT_FALSE(F.File_error);
  EXPECT_EQ(S.sigr[1], 200000);
  EXPECT_EQ(S.sigr[65536], 200000 + 65535);
  EXPECT_EQ(S.sigi[1], 300000);
  EXPECT_EQ(S.sigi[65536], 300000 + 65535);
}

TEST_F(CmxTest, BadParameterFiles) {
  const struct { const char* text; } cases[] = {{""}, {"dw=10u\nsf1=100\n"}, {"al=0\n"}, {"al=-5\n"}, {"al=abc\n"}, {"al=inf\n"}};
  for (auto c : cases) {
    SCOPED_TRACE(c.text);
    const std::string p = Write(c.text, Ramp(16, false));
    Open(p);
    EXPECT_TRUE(F.File_error);
    EXPECT_EQ(D.messages, std::vector<std::string>{"Unable to get parameters! from " + p});
  }
}

TEST_F(CmxTest, BadDataFiles) {
  const std::string cmd = dir.file("s1.cmd");
  const struct {
    const char* name;
    std::string cmp, cmd;
    const char* msg;  // empty: "<cmd> does not exist!"
  } cases[] = {
      // The sizes say what the parameters ask for and what the file holds.
      {"empty", "al=8\n", "", "holds 0 bytes, but its parameters place FID 1 (32 bytes) at byte 0."},
      {"truncated", "al=8\n", Ramp(12, false), "holds 48 bytes, but its parameters place FID 1 (32 bytes) at byte 32."},
      {"odd bytes", "al=8\n", Ramp(15, false) + "xy", "holds 62 bytes, but its parameters place FID 1 (32 bytes) at byte 32."},
      {"count far beyond", "al=1e9\n", Ramp(16, false),
       "holds 64 bytes, but its parameters place FID 1 (4.0 MiB (4194304 bytes)) at byte 0."},
      {"count far beyond, spinsight", "al=100000\n", Ramp(70000, false), "holds 280000 bytes, but its parameters place FID 1"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Open(Write(c.cmp, c.cmd));
    EXPECT_TRUE(F.File_error);
    ASSERT_EQ(D.messages.size(), 1u);
    EXPECT_EQ(D.messages[0].rfind("CMD File access error!! " + cmd + " ", 0), 0u) << D.messages[0];
    EXPECT_NE(D.messages[0].find(c.msg), std::string::npos) << D.messages[0];
  }

  std::filesystem::remove(cmd);
  Open(Write("al=8\n", ""));
  std::filesystem::remove(cmd);
  Open(dir.file("s1.cmp"));
  EXPECT_TRUE(F.File_error);
  EXPECT_EQ(D.messages, std::vector<std::string>{cmd + " does not exist!"});

  std::filesystem::create_directory(cmd);
  Open(dir.file("s1.cmp"));
  EXPECT_TRUE(F.File_error);
  EXPECT_EQ(D.messages, std::vector<std::string>{cmd + " does not exist!"});
}

TEST_F(CmxTest, NonFiniteFloatsAreReadAsZeroAndReported) {
  const std::string p = Write("stat=0x8002\nal=2\n", BEf(1) + BEf(std::nanf("")) + BEf(INFINITY) + BEf(4));
  Open(p);
  EXPECT_FALSE(F.File_error);
  EXPECT_EQ(S.sigr[2], 0);
  EXPECT_EQ(S.sigi[1], 0);
  EXPECT_EQ(S.sigi[2], 4);
  ASSERT_EQ(D.messages.size(), 1u);
  EXPECT_NE(D.messages[0].find(dir.file("s1.cmd")), std::string::npos);
}
