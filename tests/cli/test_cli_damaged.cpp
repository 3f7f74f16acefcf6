// Damaged and protected data sets through the command-line tool. Every real data set with each
// of the files its reader reads cut at 64 offsets (a copy cut short by a full disk or an
// interrupted transfer) is opened and processed as `info` and `process` do (in this process, for
// speed: the tool's own open, dialog and output code), and a sample of them by the built tool
// itself: nothing may crash, hang, or report success with values that are not numbers, and a
// failure must say why. Read-only data sets are read and left exactly as they were.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <bit>
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <cstring>
#include <string>
#include <vector>

#include "Batch.h"
#include "RealData.h"
#include "TempDir.h"
#include "app/App.h"
#include "session/FidReader.h"

using namespace sorvel;

namespace {

namespace fs = std::filesystem;

struct RealSet {
  const char* open;                 // what the user opens, relative to the data root
  std::vector<const char*> files;   // the files its reader reads, relative to `open`'s folder
};

const RealSet kSets[] = {
    {"bruker/aspirin_1h_300_xwinnmr/1", {"acqus", "fid", "pdata/1/procs"}},
    {"bruker/coffee_1h_400_topspin21", {"acqus", "fid", "pdata/1/procs"}},
    {"bruker/inversion_recovery_1h_pseudo2d/1", {"acqus", "ser", "pdata/1/procs"}},
    {"bruker/t1_15N_fir_lowfield_dnp/28", {"acqus", "ser", "pdata/1/procs"}},
    {"varian/1H.fid", {"procpar", "fid"}},
    {"varian/13C.fid", {"procpar", "fid"}},
    {"varian/proton.fid", {"procpar", "fid"}},
    {"varian/PROTON_01.fid", {"procpar", "fid"}},
    {"varian/satrec2D.fid", {"procpar", "fid"}},
    {"varian/2-Ketobutyric_acid_noesy.fid", {"procpar", "fid"}},
    {"jeol/chcl3_600_dnplab/50percCHCL3.jdf", {""}},
    {"jeol/pm032220_fid_and_processed/PM032220_3000U200U_Bin_180218_qH-1-4.jdf", {""}},
    {"jeol/rutin_400/Rutin_3080ug200uL_DMSOd6_qHNMR_400MHz_Jeol.jdf", {""}},
    {"tecmag/dnplab_1d_and_t1/1D.tnt", {""}},
    {"tecmag/dnplab_1d_and_t1/T1.tnt", {""}},
    {"tecmag/pynmr_13C_cp_nutation/11-13C-FID-dnp-DO-CP-InverseNutPh3-10msSpinLock.tnt", {""}},
    {"jcampdx/aspirin_1h_bruker/1h.fid.dx", {""}},
    {"jcampdx/naphtoicAcid_1h_bruker/1h.fid.dx", {""}},
    {"jcampdx/t1_pseudo2d_bruker/1H_T1_2D.dx", {""}},
    {"jcampdx/nanalysis_60mhz/1h.jdx", {""}},
    {"jcampdx/jeol_1h_spectrum/1h.dx", {""}},
};

constexpr int kOffsets = 64;

// A copy of a data set (only the files its reader reads) in a folder of the test's own.
struct Copy {
  std::string open;                       // path to open
  std::vector<std::string> paths;         // the copied files
  std::vector<std::string> contents;      // their bytes
};

Copy MakeCopy(const RealSet& s, const test::TempDir& d) {
  Copy c;
  const bool folder = *s.files.front() != '\0';
  const fs::path base = fs::path(d.path()) / fs::path(s.open).filename();
  c.open = base.string();
  for (const char* f : s.files) {
    const std::string rel = folder ? std::string(s.open) + "/" + f : std::string(s.open);
    const std::string from = test::RealData(rel);
    const fs::path to = folder ? base / f : base;
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    c.paths.push_back(to.string());
    c.contents.push_back(test::readFile(from));
  }
  return c;
}

void Put(const std::string& path, std::string_view bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Where a text holds a word that is no number ("nan", "-inf", ...); npos when it holds none.
std::size_t NotANumber(const std::string& text) {
  std::size_t b = 0;
  while (b < text.size()) {
    const std::size_t e = std::min(text.find_first_of(" \t\r\n,:;=\"", b), text.size());
    std::string w = text.substr(b, e - b);
    for (char& ch : w) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (!w.empty() && (w[0] == '-' || w[0] == '+')) w.erase(0, 1);
    if (w == "nan" || w == "inf" || w == "infinity" || w.starts_with("nan(")) return b;
    b = e + 1;
  }
  return std::string::npos;
}

// The open and the processing of `process` (and the open of `info`), as the tool runs them.
// Empty when the copy either opened and processed into a clean spectrum or was refused with a
// message; otherwise what went wrong.
std::string InfoAndProcess(const std::string& open, const test::TempDir& d) {
  cli::BatchDesktop D;
  App app(D, d.file("sorvel"));
  std::string err;
  if (!cli::OpenData(app, D, open, err)) return err.empty() ? "refused without a message" : "";
  const Session& S = app.S;
  for (const double v : {S.fr, S.obsrf, S.ppm0, S.p0, S.p1, S.rpp, S.rmp, S.pdiz, app.reader->GroupDelay})
    if (!std::isfinite(v)) return "info shows a value that is not a number";
  cli::ProcessOptions o;
  if (!std::has_single_bit(static_cast<unsigned>(S.points)))
    o.zf = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(S.points, 4))));
  const std::string out = d.file("out.spc");
  fs::remove(out);
  if (!cli::ProcessFID(app, D, 1, o, err) || !cli::WriteOutput(app, o, out, err))
    return err.empty() ? "processing failed without a message" : "";
  const std::string text = test::readFile(out);
  if (text.empty()) return "an empty spectrum passed as success";
  if (const auto at = NotANumber(text); at != std::string::npos)
    return "a spectrum with values that are not numbers passed as success: ..." + text.substr(at > 20 ? at - 20 : 0, 40);
  return "";
}

}  // namespace

TEST(Truncations, EveryRealFileCutAt64OffsetsOpensOrIsRefused) {
  test::ForEachRealCase(kSets, [](const RealSet& s) {
    test::TempDir d;
    Copy c = MakeCopy(s, d);
    for (std::size_t f = 0; f < c.paths.size(); ++f) {
      const std::string& full = c.contents[f];
      for (int k = 0; k < kOffsets; ++k) {
        const std::size_t at = full.size() * static_cast<std::size_t>(k) / kOffsets;
        Put(c.paths[f], std::string_view(full).substr(0, at));
        const std::string fault = InfoAndProcess(c.open, d);
        EXPECT_EQ(fault, "") << s.open << ": " << fs::path(c.paths[f]).filename().string() << " cut to " << at
                             << " of " << full.size() << " bytes";
      }
      Put(c.paths[f], full);
    }
  });
}

// The built tool on a sample of the same cuts: its exit code says what happened (0 with a clean
// spectrum, 1 with a message), never a crash, a hang or NaN behind exit 0.
TEST(Truncations, TheToolExitsCleanlyOnCutFiles) {
  test::ForEachRealCase(kSets, [](const RealSet& s) {
    test::TempDir d;
    Copy c = MakeCopy(s, d);
    const std::string& full = c.contents.back();  // the data part
    for (const std::size_t at : {std::size_t{0}, full.size() / 3, full.size() - 1}) {
      Put(c.paths.back(), std::string_view(full).substr(0, at));
      for (const std::string& cmd : std::vector<std::string>{"info '" + c.open + "'", "process '" + c.open + "' -o '" + d.file("t.spc") + "'"}) {
        fs::remove(d.file("t.spc"));
        const std::string line = "timeout 60 '" + std::string(SORVEL_CLI) + "' " + cmd + " >'" + d.file("o.txt") +
                                 "' 2>'" + d.file("e.txt") + "'";
        const int st = std::system(line.c_str());
        const int code = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        SCOPED_TRACE(cmd + " cut to " + std::to_string(at));
        ASSERT_TRUE(code == 0 || code == 1) << "exit " << code << "\n" << test::readFile(d.file("e.txt"));
        if (code == 1) {
          EXPECT_NE(test::readFile(d.file("e.txt")), "");
        } else {
          EXPECT_EQ(NotANumber(test::readFile(d.file("o.txt"))), std::string::npos);
          if (fs::exists(d.file("t.spc"))) {
            EXPECT_EQ(NotANumber(test::readFile(d.file("t.spc"))), std::string::npos);
          }
        }
      }
    }
    Put(c.paths.back(), full);
  });
}

namespace {

struct ToolRun {
  int code = -1;
  std::string err;
};

ToolRun Tool(const std::string& args, const test::TempDir& d) {
  const std::string line = "timeout 60 '" + std::string(SORVEL_CLI) + "' " + args + " >'" + d.file("o.txt") + "' 2>'" +
                           d.file("e.txt") + "'";
  const int st = std::system(line.c_str());
  return {WIFEXITED(st) ? WEXITSTATUS(st) : -1, test::readFile(d.file("e.txt"))};
}

// Bytes, permissions and modification time of a file.
struct Snapshot {
  std::string bytes;
  mode_t mode = 0;
  timespec mtime{};
  bool operator==(const Snapshot& o) const {
    return bytes == o.bytes && mode == o.mode && mtime.tv_sec == o.mtime.tv_sec && mtime.tv_nsec == o.mtime.tv_nsec;
  }
};

Snapshot Take(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return {test::readFile(path), st.st_mode, st.st_mtim};
}

std::string LEdoubles(const std::vector<double>& v) {
  std::string r(v.size() * 8, '\0');
  std::memcpy(r.data(), v.data(), r.size());  // the machines this runs on are little-endian
  return r;
}

}  // namespace

// Reading and processing leave a read-only data set as it was, processing lines and all: the
// batch tool never clears a read-only bit, nor writes its output over a file of the data set.
TEST(DataSets, ReadOnlySetsAreLeftAsTheyWere) {
  test::TempDir d;
  const std::string smd = d.write("ro.smd", "point=4\ndw=1000\nsf1=100\np0 =  30.000\n#\n1 0\n1 0\n1 0\n1 0\n");
  const std::string cmp = d.write("ro.cmp", "al=4\ndw=10u\nsf1=100.5\np0 =  10.000\n");
  d.write("ro.cmd", std::string(32, '\1'));
  const std::string varian = d.path() + "/v.fid";
  std::vector<std::string> files = {smd, cmp, d.file("ro.cmd")};
  try {
    fs::create_directory(varian);
    for (const char* f : {"procpar", "fid"}) {
      fs::copy_file(test::RealData(std::string("varian/1H.fid/") + f), varian + "/" + f);
      files.push_back(varian + "/" + f);
    }
  } catch (const test::RealDataMissing&) {
  }
  for (const auto& f : files) ::chmod(f.c_str(), 0444);
  std::vector<Snapshot> before;
  for (const auto& f : files) before.push_back(Take(f));
  for (const std::string& set : {smd, cmp, varian}) {
    if (!fs::exists(set)) continue;
    SCOPED_TRACE(set);
    EXPECT_EQ(Tool("info '" + set + "'", d).code, 0);
    const ToolRun r = Tool("process '" + set + "' --phase 45,3 --ref 2=1.5 -o '" + d.file("out.spc") + "'", d);
    EXPECT_EQ(r.code, 0) << r.err;
  }
  // The output may not be a file of the data set it reads.
  const ToolRun over = Tool("process '" + smd + "' -o '" + smd + "'", d);
  EXPECT_EQ(over.code, 1);
  EXPECT_NE(over.err.find("is a file of the data set"), std::string::npos) << over.err;
  for (std::size_t k = 0; k < files.size(); ++k) EXPECT_TRUE(Take(files[k]) == before[k]) << files[k];
}

// Values that overflow the transform (doubles near the largest a double holds) give NaN and
// infinities: the tool says so and exits 1, with no spectrum written.
TEST(DataSets, ASpectrumThatIsNotFiniteIsAnErrorNotAFile) {
  test::TempDir d;
  d.write("big.opd", LEdoubles(std::vector<double>(16, 1e308)));
  const std::string p = d.write("big.opp", "point=8\ndw=100\nsf1=400\n");
  const ToolRun r = Tool("process '" + p + "' --dc off -o '" + d.file("big.spc") + "'", d);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("Error!! The processing gives a value that is not a number at point "), std::string::npos)
      << r.err;
  EXPECT_FALSE(fs::exists(d.file("big.spc")));
}

// The damaged files collected beside the project (../shared/data/malformed; skipped when absent):
// each is refused with the message that names its fault, or read into a clean spectrum.
TEST(DataSets, CollectedDamagedFiles) {
  const fs::path root = SORVEL_MALFORMED_DATA;
  if (!fs::exists(root / "README.md")) GTEST_SKIP() << "missing " << root.string() << " (the collected damaged files)";
  const struct {
    std::vector<const char*> files;  // copied; the first is processed
    const char* options;
    int code;
    const char* message;  // expected in the error output when code is 1
  } cases[] = {
      {{"axis_overflow.smd"}, "", 1, "Unable to get parameters! from "},
      {{"axis_overflow_neg.smd"}, "", 1, "Unable to get parameters! from "},
      {{"huge_value.smd"}, "", 1, "Error!! The processing gives a value that is not a number at point "},
      {{"huge_double.opp", "huge_double.opd"}, "", 1, "Error!! The processing gives a value that is not a number"},
      {{"phase_huge.smd"}, "", 1, "Error!! The processing gives a value that is not a number"},
      {{"rmp_huge.smd"}, "", 0, ""},
      {{"np_cr.vnp", "np_cr.vnd"}, "", 1, "Unable to get parameters! from "},
      {{"zero_width/c.cmp", "zero_width/c.cmd"}, "", 1, "Unable to get parameters! from "},
      {{"zero_width/o.dmp", "zero_width/o.dmd"}, "", 1, "Unable to get parameters! from "},
      {{"zero_width/b.dmp", "zero_width/b.dmd"}, "", 1, "Unable to get parameters! from "},
      {{"zero_width/s.smd"}, "", 1, "Unable to get parameters! from "},
      {{"truncated_text/short.smd"}, "", 1, "ends after 3 of the 4096 points its header announces."},
      {{"truncated_text/cut.dx"}, "", 1, "ends after 1180 of the 2048 points its header announces."},
      {{"long_message/short.dx"}, "", 1, "line 6: '5000 Hz' is not a valid floating point value"},
      {{"opp_huge_values/m.opp", "opp_huge_values/m.opd"}, "--all", 1, "FID 3: Error!! The processing gives a value"},
      {{"jeol_rows/rows.jdf"}, "--all", 0, ""},
      {{"jeol_rows/rows.jdf"}, "--fid 2", 1, "--fid 2: the data set holds 1 FID(s)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.files.front()) + " " + c.options);
    test::TempDir d;
    for (const char* f : c.files) {
      fs::copy_file(root / f, d.file(fs::path(f).filename().string()));
      fs::permissions(d.file(fs::path(f).filename().string()), fs::perms::owner_write, fs::perm_options::add);
    }
    const std::string in = d.file(fs::path(c.files.front()).filename().string());
    const ToolRun r = Tool("process '" + in + "' " + c.options + " -o '" + d.file("x.spc") + "'", d);
    EXPECT_EQ(r.code, c.code) << r.err;
    if (c.code == 1) {
      EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
    }
    for (const auto& e : fs::directory_iterator(d.path())) {
      if (e.path().extension() == ".spc") {
        EXPECT_EQ(NotANumber(test::readFile(e.path().string())), std::string::npos) << e.path();
      }
    }
  }
}
