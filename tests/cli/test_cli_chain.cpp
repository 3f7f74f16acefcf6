// Every command makes its spectra through the one processing chain: a data set with a point that
// overflows the transform, or with a spectral width no transform can use, is refused by each of
// them with the program's message, and no output file is left for it; outputs go into folders
// that do not exist yet.
#include <gtest/gtest.h>

#include <filesystem>

#include "CliRun.h"
#include "UnsoundSets.h"

using namespace sorvel;
using test::Unsound;

TEST(CliChain, EveryCommandRefusesAnUnsoundDataSetAndWritesNoFile) {
  const struct {
    const char* args;
    const char* out;  // the file that must not be written
  } commands[] = {
      {"process s.dmp --fid 3 -o one.spc", "one.spc"},
      {"process s.dmp --all --jobs 2 -o all/x.spc", "all/x_3.spc"},
      {"series s.dmp --at 10 --unit point -o t.dat", "t.dat"},
      {"process2d s.dmp --f1-zf 8 -o m.2dp", "m.2dp"},
  };
  for (const Unsound u : {Unsound::OverflowingPoint, Unsound::DenormalWidth})
    for (const auto& c : commands) {
      SCOPED_TRACE(std::string(test::UnsoundName(u)) + ": " + c.args);
      test::TempDir d;
      test::WriteUnsoundSet(d, "s", u);
      const test::CliRun r = test::cli(c.args, d);
      EXPECT_EQ(r.code, 1) << r.err;
      EXPECT_NE(r.err.find(test::UnsoundMessage(u)), std::string::npos) << r.err;
      EXPECT_FALSE(std::filesystem::exists(d.file(c.out)));
      EXPECT_FALSE(std::filesystem::exists(d.file("m.2dd")));
    }
}

TEST(CliChain, OutputsGoIntoFoldersMadeForThem) {
  test::TempDir d;
  test::WriteUnsoundSet(d, "s", Unsound::None);
  for (const char* args : {"process s.dmp -o a/b/one.spc", "process s.dmp --all -o new/x.dat",
                           "process2d s.dmp --f1-zf 8 -o two/m.2dp", "series s.dmp --at 10 --unit point -o t/v.dat"}) {
    const test::CliRun r = test::cli(args, d);
    EXPECT_EQ(r.code, 0) << args << ": " << r.err;
  }
  for (const char* f : {"a/b/one.spc", "new/x_1.dat", "new/x_8.dat", "two/m.2dp", "two/m.2dd", "t/v.dat"})
    EXPECT_TRUE(std::filesystem::exists(d.file(f))) << f;
}
