// sorvel-cli batch: which files and folders of a tree are data sets, the manifest, the exit
// status, --resume, and outputs that are byte for byte those of "process".
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "BatchTree.h"
#include "CliRun.h"

namespace fs = std::filesystem;
using sorvel::test::cli;
using sorvel::test::readFile;
using sorvel::test::TempDir;
using Json = nlohmann::json;

namespace {

void put(const fs::path& p, const std::string& content = "x") {
  fs::create_directories(p.parent_path());
  std::ofstream(p, std::ios::binary) << content;
}

// A small FID in the program's own text format: a decaying complex sine.
std::string Smd(int points) {
  std::ostringstream s;
  s << "point=" << points << "\ndw=  50.00\nsf1= 75.460000\n#\n";
  for (int k = 0; k < points; ++k)
    s << 1000.0 * std::exp(-k / 60.0) * std::cos(k * 0.7) << " " << 1000.0 * std::exp(-k / 60.0) * std::sin(k * 0.7) << "\n";
  return s.str();
}

// The folder holding a real file, copied whole to `to`.
void copyRealFolder(const std::string& fileInIt, const fs::path& to) {
  const fs::path from = fs::path(sorvel::test::RealData(fileInIt)).parent_path();
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

std::vector<Json> manifest(const std::string& path) {
  std::vector<Json> lines;
  std::istringstream in(readFile(path));
  for (std::string l; std::getline(in, l);) lines.push_back(Json::parse(l));
  return lines;
}

std::map<std::string, Json> byPath(const std::vector<Json>& lines) {
  std::map<std::string, Json> m;
  for (const auto& l : lines) m[l.at("path").get<std::string>()] = l;
  return m;
}

}  // namespace

// What counts as a data set: the folder layouts and files the readers open, once each;
// companion, processed and unrelated files, hidden folders, the output folder and links to
// folders do not.
TEST(BatchTree, FindsEachDataSetOnce) {
  TempDir d;
  const fs::path r = d.file("root");
  put(r / "bruker/exp/1/acqus");
  put(r / "bruker/exp/1/ser");
  put(r / "bruker/exp/1/pdata/1/procs");
  put(r / "bruker/exp/1/pdata/1/t1t2.dx", "##TITLE= processed");
  put(r / "bruker/exp/2/acqus");  // no data: still the experiment, which then fails to open
  put(r / "bruker/exp/title", "##TITLE= not on its own");
  put(r / "varian/s.fid/procpar");
  put(r / "varian/s.fid/fid");
  put(r / "renamed/a.vnp");
  put(r / "renamed/a.vnd");
  put(r / "renamed/b.dmp");
  put(r / "renamed/b.dmd");
  put(r / "renamed/c.cmp");
  put(r / "renamed/c.cmd");
  put(r / "renamed/d.sm2p");
  put(r / "renamed/d.sm2d");
  put(r / "jeol/x.jdf");
  put(r / "jeol/x.jdp");
  put(r / "jeol/Y.JDF");
  put(r / "jeol/noext", "JEOL.NMR rest of a header");
  put(r / "tecmag/t.tnt");
  put(r / "tecmag/t.tnt.sorvel");
  put(r / "jcamp/s.jdx.integrals");
  put(r / "jcamp/s.jdx");
  put(r / "README.md", "## Data of the lab\n");
  put(r / "notes", "plain words");
  put(r / "spectrum.2dp");
  put(r / ".snakemake/x.smd");
  put(r / "out/old.smd");
  fs::create_directories(d.file("elsewhere/z.fid"));
  put(d.file("elsewhere/z.fid/procpar"));
  put(d.file("elsewhere/more/w.smd"));
  fs::create_directory_symlink(d.file("elsewhere/z.fid"), r / "linked.fid");
  fs::create_directory_symlink(d.file("elsewhere/more"), r / "linked-folder");

  std::vector<std::string> found;
  for (const auto& s : sorvel::cli::FindDataSets(r.string(), (r / "out").string())) {
    found.push_back(s.relative + " " + s.format);
    EXPECT_EQ(fs::path(s.path), r / s.relative);
  }
  const std::vector<std::string> expected = {
      "bruker/exp/1 Bruker",  "bruker/exp/2 Bruker",     "jcamp/s.jdx JCAMP-DX",       "jeol/Y.JDF JEOL Delta",
      "jeol/noext JEOL Delta", "jeol/x.jdf JEOL Delta",  "linked.fid Varian",          "renamed/a.vnp Varian",
      "renamed/b.dmp Bruker", "renamed/c.cmp Chemagnetics", "renamed/d.sm2p SM2P/SM2D", "tecmag/t.tnt Tecmag",
      "varian/s.fid Varian"};
  EXPECT_EQ(found, expected);

  // A data set given as the root is the one data set, named by its own name.
  const auto one = sorvel::cli::FindDataSets((r / "bruker/exp/1").string());
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0].relative, "1");
  EXPECT_TRUE(sorvel::cli::FindDataSets(d.file("absent")).empty());
}

// A tree of good, damaged and nested data sets: one manifest line each, exit status 1 for the
// failures, and every output the file "process" writes for that data set.
TEST(BatchTree, ManifestAndOutputsOfAMixedTree) {
  TempDir d;
  const fs::path r = d.file("root");
  copyRealFolder("bruker/aspirin_1h_300_xwinnmr/1/acqus", r / "lab/bruker/aspirin/1");
  copyRealFolder("varian/PROTON_01.fid/procpar", r / "lab/varian/PROTON_01.fid");
  fs::create_directories(r / "lab/deep/er/still");
  fs::copy_file(sorvel::test::RealData("bruker/inversion_recovery_1h_pseudo2d/1/acqus"), r / "lab/deep/er/still/ir.dmp");
  fs::copy_file(sorvel::test::RealData("bruker/inversion_recovery_1h_pseudo2d/1/ser"), r / "lab/deep/er/still/ir.dmd");
  put(r / "own/x.smd", Smd(256));
  // Damaged: a JEOL file cut short, and a Varian folder without its data.
  put(r / "damaged/cut.jdf",
      readFile(sorvel::test::RealData("jeol/rutin_400/Rutin_3080ug200uL_DMSOd6_qHNMR_400MHz_Jeol.jdf")).substr(0, 3000));
  put(r / "damaged/empty.fid/procpar", readFile(sorvel::test::RealData("varian/PROTON_01.fid/procpar")));
  put(r / "README.md", "## what is here\n");
  put(r / ".hidden/y.smd", Smd(64));

  const std::string options = "--all --lb 0.5 --phase 20";
  const auto run = cli("batch root -o out --jobs 2 " + options, d);
  EXPECT_EQ(run.code, 1) << run.err;
  EXPECT_EQ(run.err, "");  // quiet without a terminal
  const auto lines = manifest(d.file("out/manifest.jsonl"));
  std::vector<std::string> order;
  for (const auto& l : lines) order.push_back(l.at("path"));
  EXPECT_EQ(order, (std::vector<std::string>{"damaged/cut.jdf", "damaged/empty.fid", "lab/bruker/aspirin/1",
                                             "lab/deep/er/still/ir.dmp", "lab/varian/PROTON_01.fid", "own/x.smd"}));
  EXPECT_FALSE(fs::exists(d.file("out/manifest.jsonl.partial")));
  for (const auto& l : lines) {
    SCOPED_TRACE(l.dump());
    const std::string path = l.at("path");
    EXPECT_TRUE(l.at("seconds").is_number());
    EXPECT_FALSE(l.contains("peaks"));
    if (path.rfind("damaged/", 0) == 0) {
      EXPECT_EQ(l.at("status"), "error");
      EXPECT_NE(l.at("message"), "");
      EXPECT_TRUE(l.at("outputs").empty());
      continue;
    }
    EXPECT_EQ(l.at("status"), "ok");
  }
  // The same data sets through "process", file by file.
  for (const auto& l : lines) {
    const std::string path = l.at("path");
    if (l.at("status") != "ok") continue;
    fs::create_directories(fs::path(d.file("direct/" + path)).parent_path());
    const auto direct = cli("process 'root/" + path + "' " + options + " -o 'direct/" + path + ".spc'", d);
    ASSERT_EQ(direct.code, 0) << direct.err;
    const std::size_t members = path == "lab/deep/er/still/ir.dmp" ? 10 : 1;
    ASSERT_EQ(l.at("outputs").size(), members) << path;
    for (const auto& o : l.at("outputs")) {
      const std::string mine = readFile(d.file("out/" + o.get<std::string>()));
      EXPECT_FALSE(mine.empty()) << o;
      EXPECT_EQ(mine, readFile(d.file("direct/" + o.get<std::string>()))) << o;
    }
  }
  EXPECT_EQ(byPath(lines)["lab/deep/er/still/ir.dmp"]["outputs"][9], "lab/deep/er/still/ir.dmp_10.spc");
  // A failure leaves no folder of its own behind.
  EXPECT_FALSE(fs::exists(d.file("out/damaged")));

  // Only good data sets: exit status 0.
  const auto good = cli("batch root/lab -o out-lab " + options, d);
  EXPECT_EQ(good.code, 0) << good.err;
  EXPECT_EQ(manifest(d.file("out-lab/manifest.jsonl")).size(), 3u);
}

TEST(BatchTree, UsageErrors) {
  TempDir d;
  put(d.file("root/x.smd"), Smd(64));
  const char* cases[] = {
      "batch root",                              // no output folder
      "batch root -o out --ext jpg",             // no such output kind
      "batch root -o out --jobs 0",
      "batch root -o out --select ../x.smd",     // outside the root
      "batch root -o out --select /etc/passwd",
      "batch root -o root",                      // into the data folder itself
      "batch root -o out --range 5:2",
      "batch root -o out --zf 1000",             // not a power of two
      "batch root -o out --peaks-json p.json",   // the manifest holds the peaks
  };
  for (const char* c : cases) {
    const auto r = cli(c, d);
    EXPECT_EQ(r.code, 2) << c << "\n" << r.err;
    EXPECT_NE(r.err, "") << c;
  }
  EXPECT_FALSE(fs::exists(d.file("out/manifest.jsonl")));
  EXPECT_EQ(cli("batch absent -o out", d).code, 1);
}

// --resume redoes what failed, what changed and what lost an output, and nothing else.
TEST(BatchTree, ResumeSkipsWhatIsUpToDate) {
  TempDir d;
  put(d.file("root/a.smd"), Smd(128));
  put(d.file("root/b/b.smd"), Smd(256));
  put(d.file("root/c.smd"), Smd(512));
  put(d.file("root/bad.smd"), "point=16\nnot an FID\n");
  ASSERT_EQ(cli("batch root -o out", d).code, 1);
  const auto first = byPath(manifest(d.file("out/manifest.jsonl")));
  ASSERT_EQ(first.at("a.smd").at("status"), "ok");
  ASSERT_EQ(first.at("bad.smd").at("status"), "error");

  // An input changed after its output was written, and an output gone.
  const auto stale = fs::last_write_time(d.file("root/b/b.smd")) - std::chrono::seconds(5);
  fs::last_write_time(d.file("out/b/b.smd.spc"), stale);
  fs::remove(d.file("out/c.smd.spc"));
  const auto keptTime = fs::last_write_time(d.file("out/a.smd.spc"));
  const auto again = cli("batch root -o out --resume", d);
  EXPECT_EQ(again.code, 1) << again.err;
  const auto second = byPath(manifest(d.file("out/manifest.jsonl")));
  ASSERT_EQ(second.size(), 4u);
  EXPECT_EQ(second.at("a.smd").value("skipped", false), true);
  EXPECT_EQ(second.at("a.smd").at("outputs"), first.at("a.smd").at("outputs"));
  EXPECT_EQ(fs::last_write_time(d.file("out/a.smd.spc")), keptTime);
  for (const char* redone : {"b/b.smd", "c.smd", "bad.smd"}) EXPECT_FALSE(second.at(redone).contains("skipped")) << redone;
  EXPECT_TRUE(fs::exists(d.file("out/c.smd.spc")));
  EXPECT_GT(fs::last_write_time(d.file("out/b/b.smd.spc")), stale);

  // A run stopped part-way left its finished lines beside the manifest; they count as done.
  fs::remove(d.file("out/manifest.jsonl"));
  std::string partial = readFile(d.file("out/manifest.jsonl.partial"));
  for (const auto& [path, line] : second)
    if (path != "bad.smd") partial += line.dump() + "\n";
  put(d.file("out/manifest.jsonl.partial"), partial + "{\"path\":\"c.sm");  // the last line cut short
  EXPECT_EQ(cli("batch root -o out --resume", d).code, 1);
  const auto third = byPath(manifest(d.file("out/manifest.jsonl")));
  for (const char* kept : {"a.smd", "b/b.smd", "c.smd"}) EXPECT_EQ(third.at(kept).value("skipped", false), true) << kept;
  EXPECT_FALSE(third.at("bad.smd").contains("skipped"));
}

// --list names the data sets for other schedulers; --select processes the named ones only, and
// --manifest puts their lines where a workflow wants them.
TEST(BatchTree, ListAndSelect) {
  TempDir d;
  put(d.file("root/a.smd"), Smd(128));
  put(d.file("root/sub/b.smd"), Smd(128));
  const auto list = cli("batch root --list", d);
  EXPECT_EQ(list.code, 0);
  EXPECT_EQ(list.out, "a.smd\nsub/b.smd\n");
  const auto one = cli("batch root -o out --select ./sub//b.smd --select missing.smd --manifest lines/b.jsonl", d);
  EXPECT_EQ(one.code, 1);
  const auto lines = manifest(d.file("lines/b.jsonl"));
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0].at("path"), "sub/b.smd");
  EXPECT_EQ(lines[0].at("status"), "ok");
  EXPECT_EQ(lines[1].at("status"), "error");
  EXPECT_NE(lines[1].at("message").get<std::string>().find("does not exist"), std::string::npos);
  EXPECT_TRUE(fs::exists(d.file("out/sub/b.smd.spc")));
  EXPECT_FALSE(fs::exists(d.file("out/a.smd.spc")));
}

// Pictures with peak labels are the files "process" draws, and the manifest holds the peaks it
// writes with --peaks-json.
TEST(BatchTree, PicturesAndPeaksAsProcessMakesThem) {
  TempDir d;
  copyRealFolder("varian/PROTON_01.fid/procpar", d.file("root/p.fid"));
  const std::string options = "--zf 16384 --lb 1 --peaks 0.2 --size 400x300";
  ASSERT_EQ(cli("batch root -o out --ext png " + options, d).code, 0);
  ASSERT_EQ(cli("process root/p.fid " + options + " --peaks-json direct.json -o direct.png", d).code, 0);
  EXPECT_EQ(readFile(d.file("out/p.fid.png")), readFile(d.file("direct.png")));
  const auto line = manifest(d.file("out/manifest.jsonl")).at(0);
  EXPECT_EQ(line.at("peaks").at("p.fid.png"), Json::parse(readFile(d.file("direct.json"))));
  EXPECT_FALSE(line.at("peaks").at("p.fid.png").empty());
}

// On a terminal the batch says how far it is on standard error.
TEST(BatchTree, ProgressOnATerminal) {
  if (std::system("command -v script >/dev/null 2>&1") != 0) GTEST_SKIP() << "script (util-linux) is not installed";
  TempDir d;
  put(d.file("root/a.smd"), Smd(128));
  const std::string cmd = "cd '" + d.path() + "' && script -qec \"'" + SORVEL_CLI + "' batch root -o out\" /dev/null < /dev/null > tty.txt";
  ASSERT_EQ(std::system(cmd.c_str()), 0);
  const std::string tty = readFile(d.file("tty.txt"));
  EXPECT_NE(tty.find("1/1 data sets"), std::string::npos) << tty;
}
