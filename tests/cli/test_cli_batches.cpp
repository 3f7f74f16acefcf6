// Batches of the command-line tool: an array on every core writes the files one job and the
// dialogs write, and spectra far beyond 65536 points transform, draw and export.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "RealData.h"
#include "TempDir.h"

namespace {

struct CliRun {
  int code = -1;
  std::string err;
};

CliRun cli(const std::string& args, const sorvel::test::TempDir& d) {
  const std::string se = d.file("stderr.txt");
  const std::string cmd = "cd '" + d.path() + "' && '" + SORVEL_CLI + "' " + args + " >/dev/null 2>'" + se + "'";
  const int st = std::system(cmd.c_str());
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, sorvel::test::readFile(se)};
}

// Copies the named real files into `d`; a missing one skips the test, naming it.
void CopyReal(const sorvel::test::TempDir& d, const std::vector<std::pair<std::string, std::string>>& files) {
  for (const auto& [from, to] : files) d.copy(sorvel::test::RealData(from), to);
}

}  // namespace

TEST(CliBatches, AllOnEveryCoreWritesWhatOneJobAndTheDialogsWrite) {
  const std::vector<std::pair<std::string, std::string>> set = {
      {"bruker/inversion_recovery_1h_pseudo2d/1/acqus", "ir.dmp"}, {"bruker/inversion_recovery_1h_pseudo2d/1/ser", "ir.dmd"}};
  sorvel::test::TempDir d;
  CopyReal(d, set);
  const char* conditions[] = {
      "--lb 0.5 --zf 8192 --phase 30,-10 --ref 4097=4.7",
      "--gb 1 --cut 2 --zf 16384 --pivot 3000 --format realimag",
      "--dc 100 --cut-end 2048 --magnitude --format xy --unit hz",
  };
  for (const char* c : conditions) {
    SCOPED_TRACE(c);
    std::filesystem::remove_all(d.file("one"));
    std::filesystem::remove_all(d.file("many"));
    std::filesystem::create_directory(d.file("one"));
    std::filesystem::create_directory(d.file("many"));
    CliRun r = cli(std::string("process ir.dmp --all --jobs 1 ") + c + " -o one/s.spc", d);
    ASSERT_EQ(r.code, 0) << r.err;
    r = cli(std::string("process ir.dmp --all --jobs 3 ") + c + " -o many/s.spc", d);
    ASSERT_EQ(r.code, 0) << r.err;
    for (int k = 1; k <= 10; ++k) {
      char name[32];
      std::snprintf(name, sizeof name, "s_%02d.spc", k);
      const std::string one = sorvel::test::readFile(d.file(std::string("one/") + name));
      ASSERT_FALSE(one.empty()) << name;
      EXPECT_EQ(sorvel::test::readFile(d.file(std::string("many/") + name)), one) << name;
      // A single FID goes through the FT dialog and the FT command, as in the window.
      if (k == 1 || k == 2 || k == 7 || k == 10) {
        r = cli(std::string("process ir.dmp --fid ") + std::to_string(k) + " " + c + " -o single.spc", d);
        ASSERT_EQ(r.code, 0) << r.err;
        EXPECT_EQ(sorvel::test::readFile(d.file("single.spc")), one) << name;
      }
    }
    EXPECT_FALSE(std::filesystem::exists(d.file("many/s_11.spc")));
  }
  EXPECT_EQ(cli("process ir.dmp --all --jobs 0 -o x.spc", d).code, 2);
}

// Real FIDs zero-filled to 262144 points: the transform, the spectrum file and a picture.
TEST(CliBatches, QuarterMillionPointSpectra) {
  const std::vector<std::pair<std::string, std::string>> set = {{"varian/1H.fid/procpar", "h1.vnp"},
                                                                {"varian/1H.fid/fid", "h1.vnd"},
                                                                {"bruker/aspirin_1h_300_xwinnmr/1/acqus", "asp.dmp"},
                                                                {"bruker/aspirin_1h_300_xwinnmr/1/fid", "asp.dmd"}};
  sorvel::test::TempDir d;
  CopyReal(d, set);
  for (const char* f : {"h1.vnp", "asp.dmp"}) {
    SCOPED_TRACE(f);
    CliRun r = cli(std::string("process ") + f + " --lb 0.3 --zf 262144 -o big.spc", d);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(sorvel::test::readFile(d.file("big.spc")).substr(0, 8), "262144\r\n");
    r = cli(std::string("process ") + f + " --lb 0.3 --zf 262144 --format realimag -o big.dat", d);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(sorvel::test::readFile(d.file("big.dat")).substr(0, 13), "point=262144\r");
    r = cli(std::string("process ") + f + " --lb 0.3 --zf 262144 --size 800x400 -o big.png", d);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(sorvel::test::readFile(d.file("big.png")).substr(1, 3), "PNG");
  }
  // The largest trace there is, and one point more.
  EXPECT_EQ(cli("process h1.vnp --zf 1048576 -o max.spc", d).code, 0);
  EXPECT_EQ(cli("process h1.vnp --zf 2097152 -o max.spc", d).code, 2);
}
