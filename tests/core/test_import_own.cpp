// The program's own formats: SMD text, SM2P/SM2D and OPP/OPD.
#include <cmath>
#include <filesystem>

#include "test_import_fixture.h"
#include "basics/TextFormat.h"

using namespace sorvel;
using namespace sorvel::test;

namespace {

// Complex records whose point k (0-based) is (k, -k): singles (8 bytes) or doubles (16 bytes).
std::string Pairs(std::int64_t count, bool doubles, std::int64_t from = 0) {
  std::string s;
  for (std::int64_t k = from; k < from + count; ++k)
    s += doubles ? LEd(static_cast<double>(k)) + LEd(-static_cast<double>(k))
                 : LEf(static_cast<float>(k)) + LEf(-static_cast<float>(k));
  return s;
}

class OwnTest : public ImportTest {
 protected:
  void SetUp() override {
    std::fill(S.sigr.begin(), S.sigr.end(), 99.0);
    std::fill(S.sigi.begin(), S.sigi.end(), 99.0);
  }
};

}  // namespace

TEST_F(OwnTest, SmdHeaderAndData) {
  Open(dir.write("a.smd",
                 "Sample run\n POINT = 4\ndw = 50\nSF1= 100.5\n\nrmv=4.7P\np0 = 12.5\np1 = -3\nrpp=0.25\nrmp=0.3\n"
                 "# data\n1.5e3 -2\n7\n8 9\n3\t4 extra words\n-1 -2\n"));
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_TRUE(D.messages.empty());
  EXPECT_EQ(S.points, 4);
  EXPECT_EQ(S.o_points, 4);
  EXPECT_EQ(S.todat, 1);
  EXPECT_EQ(S.datano, 1);
  EXPECT_DOUBLE_EQ(S.fr, 20000);
  EXPECT_DOUBLE_EQ(S.obsrf, 100.5);
  EXPECT_DOUBLE_EQ(S.ppm0, 4.7);
  EXPECT_DOUBLE_EQ(S.rmp, 0.3);
  EXPECT_DOUBLE_EQ(S.p0, 12.5);
  EXPECT_DOUBLE_EQ(S.p1, -3);
  EXPECT_DOUBLE_EQ(S.rpp, 0.25);
  EXPECT_FALSE(S.Pick_Phase_Center);
  // A lone number takes its imaginary part from the next line, whose rest is skipped.
  const double re[] = {1500, 7, 3, -1}, im[] = {-2, 8, 4, -2};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(S.sigr[i + 1], re[i]) << i;
    EXPECT_EQ(S.sigi[i + 1], im[i]) << i;
  }
  EXPECT_EQ(S.sigr[5], 99);  // beyond the points: untouched
}

TEST_F(OwnTest, SmdDefaultsAndLineEnds) {
  std::string data;
  for (int k = 1; k <= 512; ++k) data += I(2 * k - 1) + " " + I(2 * k) + "\r\n";
  Open(dir.write("b.smd", "#\r\n" + data));
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(S.points, 512);
  EXPECT_DOUBLE_EQ(S.fr, 33333);
  EXPECT_DOUBLE_EQ(S.obsrf, 75.46);
  EXPECT_EQ(S.sigr[2], 3);
  EXPECT_EQ(S.sigi[2], 4);
  EXPECT_EQ(S.sigi[512], 1024);
}

// A file that ends before the points its header announces is cut, not a FID ending in zeros.
TEST_F(OwnTest, SmdCutShortIsRefused) {
  const struct {
    const char* text;
    int got, of;
  } cases[] = {{"#\r\n1 2\r\n3 4\r\n", 2, 512},
               {"point=100000\n#\n", 0, 100000},
               {"point=2000000\n#\n", 0, MaxPoints},  // longer than a trace can be: cut
               {"point=3\n#\n1 2\n3\n", 1, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const std::string p = dir.write("c.smd", c.text);
    Open(p);
    EXPECT_TRUE(F.File_error);
    EXPECT_EQ(D.messages, std::vector<std::string>{p + " ends after " + I(c.got) + " of the " + I(c.of) +
                                                    " points its header announces."});
  }
}

TEST_F(OwnTest, SmdFaults) {
  const struct {
    const char* name;
    const char* text;
    std::vector<std::string> msgs;  // "@" stands for the path
    bool error;
    std::int32_t points;
  } cases[] = {
      {"no # line", "point=4\n1 2\n", {"# is missing in your SMD file"}, true, 4},
      {"empty file", "", {"# is missing in your SMD file"}, true, 512},
      // A word among the numbers is a damaged file: nothing of it is taken as the FID.
      {"letter in a value", "point=4\n#\n1 2\n3 4x\n5 6\n", {"SMD File access error!!"}, true, 4},
      {"not a number", "point=4\n#\n1 2\nnan 4\n", {"SMD File access error!!"}, true, 4},
      {"overflow", "point=4\n#\n1e999 2\n", {"SMD File access error!!"}, true, 4},
      {"no points", "point=0\n#\n1 2\n", {"Unable to get parameters! from @"}, true, 0},
      {"negative points", "point=-8\n#\n1 2\n", {"Unable to get parameters! from @"}, true, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string p = dir.write("f.smd", c.text);
    Open(p);
    std::vector<std::string> want;
    for (auto m : c.msgs) {
      if (auto at = m.find('@'); at != std::string::npos) m.replace(at, 1, p);
      want.push_back(m);
    }
    EXPECT_EQ(D.texts(), want);
    EXPECT_EQ(F.File_error, c.error);
    EXPECT_EQ(S.points, c.points);
  }
  // The points before a bad value are kept.
  Open(dir.write("g.smd", "point=4\n#\n1 2\n3 4x\n"));
  EXPECT_EQ(S.sigr[1], 1);
  EXPECT_EQ(S.sigi[1], 2);
  EXPECT_EQ(S.sigr[2], 3);
}

// FID numbers are not cut to 16 bits: FID 65537 of a long series is itself, not FID 1.
TEST_F(OwnTest, SeriesBeyond65535Fids) {
  dir.write("l.sm2d", Pairs(65537 * 4, false));
  Open(dir.write("l.sm2p", "point=4\ndw=50\nsf1=100\n"));
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(S.todat, 65537);
  F.ReadFID(65537);
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(S.sigr[1], 65536 * 4);
  F.ReadFID(65538);
  EXPECT_TRUE(F.File_error);
  EXPECT_EQ(D.messages.back(), "No FID 65538 in " + dir.file("l.sm2d") + ": it holds 65537.");
}

TEST_F(OwnTest, Sm2pSm2dArray) {
  dir.write("s.sm2d", Pairs(3 * 4096, false));
  Open(dir.write("s.sm2p", "point=4096\ndw=  50.00\nsf1= 75.46\np0 =  10.000\np1 = -20.000\nrpp=0.5\nrmv=4.7p\n"));
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(S.todat, 3);
  EXPECT_EQ(S.points, 4096);
  EXPECT_EQ(F.real_points, 4096);
  EXPECT_DOUBLE_EQ(S.fr, 20000);
  EXPECT_DOUBLE_EQ(S.obsrf, 75.46);
  EXPECT_DOUBLE_EQ(S.p0, 10);
  EXPECT_DOUBLE_EQ(S.p1, -20);
  EXPECT_DOUBLE_EQ(S.rpp, 0.5);
  EXPECT_DOUBLE_EQ(S.ppm0, 4.7);
  EXPECT_EQ(S.sigr[1], 0);
  Step(&DataReader::ReadSingleSeriesFid, 2);  // starts at byte 32768, record 4096
  ASSERT_FALSE(F.File_error);
  EXPECT_EQ(S.sigr[1], 4096);
  EXPECT_EQ(S.sigi[1], -4096);
  EXPECT_EQ(S.sigr[4096], 8191);
  Step(&DataReader::ReadSingleSeriesFid, 4);
  EXPECT_TRUE(F.File_error);
  EXPECT_EQ(D.messages.back(), "No FID 4 in " + dir.file("s.sm2d") + ": it holds 3.");
}

TEST_F(OwnTest, OppOpdSingleFid) {
  dir.write("o.opd", Pairs(2048, true));
  Open(dir.write("o.opp", "point=2048\r\ndw=100\r\n"));
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(S.todat, 1);
  EXPECT_DOUBLE_EQ(S.fr, 10000);
  EXPECT_DOUBLE_EQ(S.obsrf, 75.46);
  Step(&DataReader::ReadDoubleSeriesFid, 5);
  ASSERT_FALSE(F.File_error);
  EXPECT_EQ(S.sigr[2048], 2047);
  EXPECT_EQ(S.sigi[2048], -2047);
  EXPECT_EQ(S.sigr[2049], 99);
}

TEST_F(OwnTest, Sm2dLongFidsReadInTwoHalves) {
  dir.write("l.sm2d", Pairs(2 * 70000, false));
  Open(dir.write("l.sm2p", "point=70000\n"));
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(S.points, 70000);
  EXPECT_EQ(F.real_points, 70000);
  EXPECT_EQ(S.todat, 2);
  Step(&DataReader::ReadSingleSeriesFid, 2);
  ASSERT_FALSE(F.File_error);
  for (int i : {1, 32768, 32769, 65536}) EXPECT_EQ(S.sigr[i], 70000 + i - 1) << i;
}

TEST_F(OwnTest, Sm2pDefaultsAndKeys) {
  // Without a "point=" line the data are positioned by the default count, not a stale one.
  F.real_points = 4096;
  dir.write("d.sm2d", Pairs(2 * 512, false));
  S.p02 = 0;
  Open(dir.write("d.sm2p", "comment\n\np02 =   5.000\n"));
  ASSERT_FALSE(F.File_error) << Messages();
  EXPECT_EQ(S.points, 512);
  EXPECT_EQ(F.real_points, 512);
  EXPECT_EQ(S.todat, 2);
  EXPECT_DOUBLE_EQ(S.fr, 33333);
  EXPECT_DOUBLE_EQ(S.p02, 0);  // not a key of these files
  Step(&DataReader::ReadSingleSeriesFid, 2);
  EXPECT_EQ(S.sigr[1], 512);
}

TEST_F(OwnTest, BinaryPairFaults) {
  const struct {
    const char* name;
    const char* par;
    std::string data;
    const char* msg;
  } cases[] = {
      {"empty data", "point=16\n", "", "SM2D File access error!! # holds 0 bytes, but its parameters place FID 1 (128 bytes) at byte 0."},
      {"truncated", "point=16\n", Pairs(15, false), "SM2D File access error!! # holds 120 bytes, but its parameters place FID 1 (128 bytes) at byte 0."},
      {"count far beyond", "point=1e9\n", Pairs(70000, false),
       "SM2D File access error!! # holds 560000 bytes, but its parameters place FID 1 (7.5 GiB (8000000000 bytes)) at byte 0."},
      {"no points", "point=0\n", Pairs(16, false), "Unable to get parameters! from @"},
      {"negative points", "point=-16\n", Pairs(16, false), "Unable to get parameters! from @"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    dir.write("e.sm2d", c.data);
    const std::string p = dir.write("e.sm2p", c.par);
    Open(p);
    std::string m = c.msg;
    if (auto at = m.find('@'); at != std::string::npos) m.replace(at, 1, p);
    if (auto at = m.find('#'); at != std::string::npos) m.replace(at, 1, dir.file("e.sm2d"));
    EXPECT_TRUE(F.File_error);
    EXPECT_EQ(D.texts(), std::vector<std::string>{m});
  }
  dir.write("e.opd", Pairs(8, false));  // singles where doubles belong: half the size
  Open(dir.write("e.opp", "point=16\n"));
  EXPECT_TRUE(F.File_error);
  EXPECT_EQ(D.messages, std::vector<std::string>{"OPD File access error!! " + dir.file("e.opd") +
                                                  " holds 64 bytes, but its parameters place FID 1 (256 bytes) at byte 0."});

  const std::string missing = dir.file("m.sm2d");
  Open(dir.write("m.sm2p", "point=16\n"));
  EXPECT_TRUE(F.File_error);
  EXPECT_EQ(D.messages, std::vector<std::string>{missing + " does not exist!"});
}

TEST_F(OwnTest, NonFiniteValuesAreReadAsZeroAndReported) {
  dir.write("n.opd", LEd(1) + LEd(NAN) + LEd(-INFINITY) + LEd(2));
  Open(dir.write("n.opp", "point=2\n"));
  EXPECT_FALSE(F.File_error);
  EXPECT_EQ(S.sigr[1], 1);
  EXPECT_EQ(S.sigi[1], 0);
  EXPECT_EQ(S.sigr[2], 0);
  EXPECT_EQ(S.sigi[2], 2);
  EXPECT_EQ(D.messages.size(), 1u);
}
