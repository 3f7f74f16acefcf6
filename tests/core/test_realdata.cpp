// The real-data helper: a file either resolves to a sound copy or the test is skipped naming it.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "RealData.h"
#include "TempDir.h"

using sorvel::test::ForEachRealCase;
using sorvel::test::RealData;
using sorvel::test::RealDataMissing;

namespace {

// The results gtest records while `f` runs, caught so that a skip can be looked at instead of
// ending this test.
struct Intercepted : ::testing::TestPartResultArray {
  template <class F>
  explicit Intercepted(F f) {
    ::testing::ScopedFakeTestPartResultReporter reporter(
        ::testing::ScopedFakeTestPartResultReporter::INTERCEPT_ONLY_CURRENT_THREAD, this);
    f();
  }
};

}  // namespace

// Every file of the repository copy is always there, so this resolves in a plain clone too, and
// only when its bytes match SHA256SUMS (the checksum is computed, not trusted).
TEST(RealDataHelper, ResolvesASoundFile) {
  std::string path;
  const Intercepted results([&] { path = RealData("varian/1H.fid/procpar"); });
  ASSERT_EQ(results.size(), 0) << results.GetTestPartResult(0).message();
  EXPECT_TRUE(std::filesystem::is_regular_file(path)) << path;
  EXPECT_EQ(sorvel::test::readFile(path).substr(0, 7), "go_id 2");
  // A folder resolves too, and a trailing slash makes no difference.
  std::string dir;
  ASSERT_EQ(Intercepted([&] { dir = RealData("bruker/aspirin_1h_300_xwinnmr/1/"); }).size(), 0);
  EXPECT_TRUE(std::filesystem::is_regular_file(dir + "/acqus")) << dir;
}

TEST(RealDataHelper, MissingFileSkipsNamingIt) {
  bool thrown = false;
  const Intercepted results([&] {
    try {
      RealData("varian/nothing.fid/fid");
    } catch (const RealDataMissing&) {
      thrown = true;
    }
  });
  EXPECT_TRUE(thrown);
  ASSERT_EQ(results.size(), 1);
  EXPECT_TRUE(results.GetTestPartResult(0).skipped());
  EXPECT_NE(std::string(results.GetTestPartResult(0).message()).find("missing varian/nothing.fid/fid"), std::string::npos)
      << results.GetTestPartResult(0).message();
  // The skip points at the caller's line, not into the helper.
  EXPECT_NE(std::string(results.GetTestPartResult(0).file_name()).find("test_realdata.cpp"), std::string::npos);
}

// In a table, a case whose data are missing is skipped and the others still run.
TEST(RealDataHelper, TableCasesRunPastAMissingOne) {
  const char* cases[] = {"varian/1H.fid/fid", "varian/nothing.fid/fid", "tecmag/dnplab_1d_and_t1/1D.tnt"};
  std::vector<std::string> ran;
  const Intercepted results([&] {
    ForEachRealCase(cases, [&](const char* rel) {
      RealData(rel);
      ran.push_back(rel);
    });
  });
  EXPECT_EQ(ran, (std::vector<std::string>{"varian/1H.fid/fid", "tecmag/dnplab_1d_and_t1/1D.tnt"}));
  ASSERT_EQ(results.size(), 1);
  EXPECT_TRUE(results.GetTestPartResult(0).skipped());
}
