// The command-line tool run as a user runs it: real data copies, files written here, exit codes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <vector>

#include "CliRun.h"
#include "RealData.h"
#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Canvas.h"
#include "dialogs/FTConditionsDialog.h"

using namespace sorvel;

namespace {

using test::cli;
using test::CliRun;
using test::real;

// A constant 4-point FID: its spectrum is one line of height 4 at zero frequency, point 3.
std::string tinySmd(const test::TempDir& d) {
  return d.write("tiny.smd", "point=4\r\ndw=1000.00\r\nsf1=100.000000\r\n#\r\n 1 0\r\n 1 0\r\n 1 0\r\n 1 0\r\n");
}

}  // namespace

// Help and version succeed with exit code 0; the version text must name the program, sorvel-cli.
TEST(Cli, HelpVersionAndUsageErrors) {
  test::TempDir d;
  EXPECT_EQ(cli("--help", d).code, 0);
  CliRun v = cli("--version", d);
  EXPECT_EQ(v.code, 0);
  EXPECT_NE(v.out.find("sorvel-cli"), std::string::npos);
  // Every entry must be refused as a usage error. The list covers no arguments, a missing input, a
  // missing -o, an unknown --dc value, a refused zero-fill size, a non-numeric second phase, a
  // --ref without "=", a reversed --range, an unknown --format and an unknown command. None of
  // these input files exist, so exit code 2 here also shows the arguments are checked before
  // anything is read; reading a missing file gives 1, as the next test shows.
  const char* bad[] = {"", "process", "process x.smd", "process x.smd -o y.spc --dc maybe",
                       "process x.smd -o y.spc --zf 1000", "process x.smd -o y.spc --phase 1,x",
                       "process x.smd -o y.spc --ref 12", "process x.smd -o y.spc --range 9:3",
                       "process x.smd -o y.spc --format wide", "frobnicate"};
  for (const char* a : bad) {
    CliRun r = cli(a, d);
    // A usage error is exit code 2 with a message on stderr. The arguments are streamed on failure
    // so the case can be found.
    EXPECT_EQ(r.code, 2) << a << "\n" << r.err;
    EXPECT_FALSE(r.err.empty()) << a;
  }
  // The bad value is named.
  EXPECT_NE(cli("process x.smd -o y.spc --dc maybe", d).err.find("maybe"), std::string::npos);
}

// Failures met while reading data exit with 1, unlike usage errors, and stderr carries the
// reader's own message text.
TEST(Cli, ReadErrorsExitOneWithTheProgramsMessage) {
  test::TempDir d;
  // An empty parameter file and an unknown extension each hit a different reader error.
  d.write("empty.cmp", "");
  d.write("x.abc", "hello");
  const struct { const char* args; const char* text; } cases[] = {
      {"info missing.smd", "does not exist!"},
      {"info x.abc", "Unknown FID type -> *.abc"},
      {"process empty.cmp -o y.spc", "Unable to get parameters! from "},
  };
  for (auto c : cases) {
    CliRun r = cli(c.args, d);
    EXPECT_EQ(r.code, 1) << c.args;
    EXPECT_NE(r.err.find(c.text), std::string::npos) << c.args << ": " << r.err;
  }
  // A failed process run leaves no half-written output behind.
  EXPECT_FALSE(std::filesystem::exists(d.file("y.spc")));
}

// "todat" is the number of FIDs in the set: one for the 1D proton set and ten for the pseudo-2D
// inversion recovery, which matches the ten numbered files the --all test below writes.
TEST(Cli, InfoJsonMatchesTheParameterFiles) {
  test::TempDir d;
  d.copy(test::RealData("varian/1H.fid/procpar"), "h1.vnp");
  d.copy(test::RealData("varian/1H.fid/fid"), "h1.vnd");
  d.copy(test::RealData("bruker/inversion_recovery_1h_pseudo2d/1/acqus"), "ir.dmp");
  d.copy(test::RealData("bruker/inversion_recovery_1h_pseudo2d/1/ser"), "ir.dmd");
  // The parameter file is named on the command line; the data file is found beside it under the
  // same stem with its own extension.
  CliRun r = cli("info h1.vnp --json", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"format\": \"Varian\""), std::string::npos);
  EXPECT_NE(r.out.find("\"points\": 16384"), std::string::npos);
  EXPECT_NE(r.out.find("\"todat\": 1"), std::string::npos);
  EXPECT_NE(r.out.find("\"obsrf\": 599.7931758"), std::string::npos);
  EXPECT_NE(r.out.find("\"fr\": 6009.61"), std::string::npos);
  r = cli("info ir.dmp --json", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"points\": 4096"), std::string::npos);
  EXPECT_NE(r.out.find("\"todat\": 10"), std::string::npos);
  EXPECT_NE(r.out.find("\"obsrf\": 600.20152017"), std::string::npos);
  EXPECT_NE(r.out.find("\"LF_Point\": 68"), std::string::npos);
}

TEST(Cli, SpectrumFileByteForByteOnAHandCheckedCase) {
  test::TempDir d;
  tinySmd(d);
  // DC correction is off because it takes the FID's tail as the offset; for this constant FID that
  // would subtract the whole signal and leave a flat zero spectrum.
  CliRun r = cli("process tiny.smd --dc off --format xy -o tiny.dat", d);
  ASSERT_EQ(r.code, 0) << r.err;
  // 1000 Hz over 4 points at 100 MHz: 2.5 ppm per point, point 3 at 0 ppm.
  EXPECT_EQ(test::readFile(d.file("tiny.dat")),
            " 5.00000000000000E+0000  0.00000000000000E+0000\r\n"
            " 2.50000000000000E+0000  0.00000000000000E+0000\r\n"
            " 0.00000000000000E+0000  4.00000000000000E+0000\r\n"
            "-2.50000000000000E+0000  0.00000000000000E+0000\r\n");
  // With --unit point the first column is the 1-based point number. The first 27 characters are
  // "1", two spaces, the 22-character value and CR LF.
  r = cli("process tiny.smd --dc off --format xy --unit point -o tinyp.dat", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::readFile(d.file("tinyp.dat")).substr(0, 27), "1  0.00000000000000E+0000\r\n");
  // The realimag layout starts with a header. The 16 characters are "point=    4" (11), CR LF (2)
  // and the first three letters of the next key.
  r = cli("process tiny.smd --dc off --format realimag -o ri.dat", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::readFile(d.file("ri.dat")).substr(0, 16), "point=    4\r\nori");
}

TEST(Cli, ProcessGivesTheSameSpectrumAsTheWindowsFTCommand) {
  test::TempDir d;
  const std::string p = d.copy(test::RealData("varian/1H.fid/procpar"), "h1.vnp");
  d.copy(test::RealData("varian/1H.fid/fid"), "h1.vnd");
  // The output is written per point so each row can be matched by index against the window's own
  // arrays below.
  CliRun r = cli("process h1.vnp --lb 1 --zf 32768 --phase 61.28 --format xy --unit point -o h1.dat", d);
  ASSERT_EQ(r.code, 0) << r.err;

  // The window: open, FT dialog with 1 Hz and zero filling, FT.
  test::ScriptedDesktop desk;
  // Drawing goes to an in-memory canvas, so the main window runs its start-up and resize steps
  // without a real screen.
  MemCanvas surface(800, 400);
  App app(desk, d.file("sorvel"));
  app.S.Bitmap = &surface;
  app.mainWindow->FormCreate();
  app.mainWindow->ClientWidth = 800;
  app.mainWindow->ClientHeight = 430;
  app.mainWindow->FormResize();
  // Dropping the parameter file opens it as the window does for a user, which leaves the program
  // in the FID state.
  app.mainWindow->Droped_File(p);
  ASSERT_EQ(app.S.status, status_type::FID);
  // This is the same phase value as --phase 61.28 on the command line, so both paths phase alike.
  app.S.p0 = 61.28;
  // The FT command opens this dialog through the scripted desktop. The script types the zero-fill
  // size and the line broadening, calls each field's handler as a user's edit would, and presses
  // OK.
  desk.modal["FT_Conditions"] = [](DialogBase& dlg) {
    auto& f = static_cast<FTConditionsDialog&>(dlg);
    f.ZFPoint.text = "32768";
    f.ZF();
    f.LineBroad.text = "1";
    f.lbwind();
    f.OKBtnClick();
    return ModalResult::OK;
  };
  app.mainWindow->FT1Click();
  ASSERT_EQ(app.S.status, status_type::SPEC);
  ASSERT_EQ(app.S.points, 32768);

  std::istringstream in(test::readFile(d.file("h1.dat")));
  int i = 0, n = 0;
  double y = 0, worst = 0, scale = 0;
  // The tolerance is relative to the largest absolute intensity over the 1-based points 1..points.
  for (int k = 1; k <= app.S.points; ++k) scale = std::max(scale, std::fabs(app.S.yr[k]));
  while (in >> i >> y) {
    // Point numbers must run 1, 2, 3… without gaps.
    ASSERT_EQ(i, ++n);
    // The file holds the spectrum with the window's baseline already taken off, so the baseline is
    // subtracted before comparing.
    worst = std::max(worst, std::fabs(y - (app.S.yr[i] - app.S.baseline)));
  }
  EXPECT_EQ(n, 32768);
  // The comparison allows 1e-13 of the largest value; for a largest line of 1e6 that is 1e-7,
  // which only rounding can explain.
  EXPECT_LT(worst, 1e-13 * scale);
}

TEST(Cli, AllWritesOneFilePerFidWithPaddedNames) {
  test::TempDir d;
  d.copy(test::RealData("bruker/inversion_recovery_1h_pseudo2d/1/acqus"), "ir.dmp");
  d.copy(test::RealData("bruker/inversion_recovery_1h_pseudo2d/1/ser"), "ir.dmd");
  // The parameter file is read before the run so the end of the test can prove the batch left it
  // byte for byte the same.
  const std::string before = test::readFile(d.file("ir.dmp"));
  // --ref takes point=ppm. With --all, the name given to -o becomes a stem: ir.spc yields
  // ir_01.spc and so on.
  CliRun r = cli("process ir.dmp --all --lb 0.5 --zf 8192 --ref 4097=4.7 -o ir.spc", d);
  ASSERT_EQ(r.code, 0) << r.err;
  // The ten FIDs give exactly ir_01 to ir_10, numbered with two digits. No eleventh file and no
  // unnumbered ir.spc may appear.
  for (int k = 1; k <= 10; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "ir_%02d.spc", k);
    EXPECT_TRUE(std::filesystem::exists(d.file(name))) << name;
  }
  EXPECT_FALSE(std::filesystem::exists(d.file("ir_11.spc")));
  EXPECT_FALSE(std::filesystem::exists(d.file("ir.spc")));
  // Inversion recovery: the first and last FIDs have opposite signs, so their files differ.
  EXPECT_NE(test::readFile(d.file("ir_01.spc")), test::readFile(d.file("ir_10.spc")));
  // The parameter file is the user's: a batch run never rewrites it.
  EXPECT_EQ(test::readFile(d.file("ir.dmp")), before);
}

// Without --zf or --cut-end a length that is no power of two is zero-filled to the next one, with
// a note; folders named in -o are made.
TEST(Cli, BatchDefaultsZeroFillAndMakeTheOutputFolder) {
  test::TempDir d;
  d.write("six.smd", "point=6\r\ndw=1000.00\r\nsf1=100.000000\r\n#\r\n 1 0\r\n 1 0\r\n 1 0\r\n 1 0\r\n 1 0\r\n 1 0\r\n");
  const struct {
    const char* args;
    const char* out;
    int lines;
    bool note;
  } cases[] = {
      {"process six.smd --dc off --format xy -o new/deeper/six.dat", "new/deeper/six.dat", 8, true},
      {"process six.smd --dc off --format xy --zf 16 -o six16.dat", "six16.dat", 16, false},
      {"process six.smd --dc off --format xy --cut-end 4 -o six4.dat", "six4.dat", 4, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args);
    CliRun r = cli(c.args, d);
    ASSERT_EQ(r.code, 0) << r.err;
    const std::string text = test::readFile(d.file(c.out));
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), c.lines);
    EXPECT_EQ(r.err.find("6 points are zero-filled to 8") != std::string::npos, c.note) << r.err;
  }
  // A file where a folder should be: refused with the name, nothing written.
  d.write("plain", "x");
  // The path needs "plain" to be a folder, but it is a file. The run fails with exit 1, names the
  // path it could not make, and leaves the file as it was.
  CliRun r = cli("process six.smd --dc off -o plain/sub/six.dat", d);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("plain/sub"), std::string::npos) << r.err;
  EXPECT_TRUE(std::filesystem::is_regular_file(d.file("plain")));
}

TEST(Cli, PicturesAreWritten) {
  test::TempDir d;
  tinySmd(d);
  // The picture type follows the extension of -o. More than 100 bytes shows something was drawn,
  // not just an empty header.
  for (const char* ext : {"png", "svg", "pdf"}) {
    CliRun r = cli(std::string("process tiny.smd --dc off --size 400x300 -o tiny.") + ext, d);
    ASSERT_EQ(r.code, 0) << ext << ": " << r.err;
    EXPECT_GT(std::filesystem::file_size(d.file(std::string("tiny.") + ext)), 100u) << ext;
  }
  // A PNG file's signature has the letters PNG in bytes 1 to 3.
  EXPECT_EQ(test::readFile(d.file("tiny.png")).substr(1, 3), "PNG");
}

TEST(Cli, FidOnlyWritesTheFidAsReadInEachLayout) {
  test::TempDir d;
  tinySmd(d);
  // One data line of the tiny FID: real part 1, imaginary part 0.
  const std::string one = " 1.00000000000000E+0000  0.00000000000000E+0000\r\n";
  CliRun r = cli("process tiny.smd --fid-only -o t.smd", d);
  ASSERT_EQ(r.code, 0) << r.err;
  // The smd layout writes back the header and all four points exactly as they were read.
  EXPECT_EQ(test::readFile(d.file("t.smd")), "point=4\r\ndw=1000.00\r\nsf1=100.000000\r\n#\r\n" + one + one + one + one);
  // The extension follows the layout asked for.
  r = cli("process tiny.smd --fid-only --fid-format dat -o t.txt", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::readFile(d.file("t.dat")), one + one + one + one);
  // The sm2d layout writes a pair of files: the text header without its data section goes to
  // .sm2p, and binary data goes to .sm2d, 8 bytes per point and 32 for these four.
  r = cli("process tiny.smd --fid-only --fid-format sm2d -o pair", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(test::readFile(d.file("pair.sm2p")), "point=4\r\ndw=1000.00\r\nsf1=100.000000\r\n");
  EXPECT_EQ(test::readFile(d.file("pair.sm2d")), std::string("\x00\x00\x80\x3f\x00\x00\x00\x00", 8) +
                                                     std::string("\x00\x00\x80\x3f\x00\x00\x00\x00", 8) +
                                                     std::string("\x00\x00\x80\x3f\x00\x00\x00\x00", 8) +
                                                     std::string("\x00\x00\x80\x3f\x00\x00\x00\x00", 8));
  // Each of these is a usage error: a FID layout without --fid-only, a processing option (--lb)
  // with --fid-only, and an unknown layout.
  for (const char* bad : {"process tiny.smd --fid-format smd -o x.smd", "process tiny.smd --fid-only --lb 1 -o x.dat",
                          "process tiny.smd --fid-only --fid-format wav -o x.dat"})
    EXPECT_EQ(cli(bad, d).code, 2) << bad;
  // Unlike spectrum outputs, which create missing folders, --fid-only into a missing folder fails
  // with exit 1 and the writer's message.
  r = cli("process tiny.smd --fid-only -o missing/x.dat", d);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("FID File output access error"), std::string::npos) << r.err;
}

TEST(Cli, FidOnlyOfEveryMemberAndTheSeriesPairThatOpensAgain) {
  const std::string fid = real("varian/satrec2D.fid/fid");
  if (!std::filesystem::exists(fid)) GTEST_SKIP() << "missing " << fid;
  test::TempDir d;
  d.copy(real("varian/satrec2D.fid/procpar"), "s.vnp");
  d.copy(fid, "s.vnd");
  // The set holds twelve FIDs of 1923 points each. rfind at position 0 checks that every file
  // starts with that header line.
  CliRun r = cli("process s.vnp --fid-only --all -o s.smd", d);
  ASSERT_EQ(r.code, 0) << r.err;
  for (int k = 1; k <= 12; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "s_%02d.smd", k);
    EXPECT_EQ(test::readFile(d.file(name)).rfind("point=1923\r\n", 0), 0u) << name;
  }
  EXPECT_NE(test::readFile(d.file("s_01.smd")), test::readFile(d.file("s_12.smd")));
  // With the sm2d layout, --all puts every member into one binary file of 12 × 1923 points × 8
  // bytes.
  r = cli("process s.vnp --fid-only --all -o all.sm2d", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(std::filesystem::file_size(d.file("all.sm2d")), 12u * 1923 * 8);
  // The written header can be opened again as input and reports all twelve FIDs.
  r = cli("info all.sm2p --json", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.out.find("\"todat\": 12"), std::string::npos) << r.out;
}

// A name with dots in its stem is a name: numbered outputs keep the whole stem, and a single
// output is written under the name given, not under a shortened one.
TEST(Cli, FidOutputsKeepADottedStemWhole) {
  const std::string fid = real("varian/satrec2D.fid/fid");
  if (!std::filesystem::exists(fid)) GTEST_SKIP() << "missing " << fid;
  test::TempDir d;
  d.copy(real("varian/satrec2D.fid/procpar"), "s.vnp");
  d.copy(fid, "s.vnd");
  struct Case {
    const char* args;
    std::vector<std::string> written, absent;
  };
  // Each case names files that must exist and the shortened names that must not. The middle case,
  // without --all, writes one file under its full dotted name.
  const Case cases[] = {
      {"--all -o ir.v2.dat", {"ir.v2_01.dat", "ir.v2_07.dat", "ir.v2_12.dat"}, {"ir.dat", "ir.v2.dat"}},
      {"-o one.v3.dat", {"one.v3.dat"}, {"one.dat"}},
      {"--all -o a.b.c.smd", {"a.b.c_01.smd", "a.b.c_12.smd"}, {"a.smd", "a.b.smd"}},
  };
  for (const Case& c : cases) {
    const CliRun r = cli(std::string("process s.vnp --fid-only ") + c.args, d);
    ASSERT_EQ(r.code, 0) << c.args << "\n" << r.err;
    for (const std::string& f : c.written) EXPECT_TRUE(std::filesystem::exists(d.file(f))) << c.args << ": " << f;
    for (const std::string& f : c.absent) EXPECT_FALSE(std::filesystem::exists(d.file(f))) << c.args << ": " << f;
  }
  // The first and last numbered files must differ, so the numbers map to different members.
  EXPECT_NE(test::readFile(d.file("ir.v2_01.dat")), test::readFile(d.file("ir.v2_12.dat")));
}

TEST(Cli, IntegrateListsTheSummedMagnitudeOfEveryFid) {
  test::TempDir d;
  tinySmd(d);
  // Points 2 to 4 of the constant FID each have magnitude 1, so the sum is 3. --abscissa gives the
  // first x and the step, and the one FID yields the single x value 0.5.
  CliRun r = cli("integrate tiny.smd --range 2:4 --abscissa 0.5,0.25", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "0.500  3.0000\n");
  // Without --abscissa the first x is 1, and a one-point range sums to that point's magnitude.
  EXPECT_EQ(cli("integrate tiny.smd --range 1:1", d).out, "1.000  1.0000\n");
  // These usage errors are a reversed range, a range starting at 0, a non-numeric range, an
  // --abscissa with one value, and a missing --range.
  for (const char* bad : {"integrate tiny.smd --range 3:2", "integrate tiny.smd --range 0:2", "integrate tiny.smd --range x",
                          "integrate tiny.smd --range 1:2 --abscissa 1", "integrate tiny.smd"})
    EXPECT_EQ(cli(bad, d).code, 2) << bad;
  // A range past the FID's 4 points is only found once the file is read, so it exits with 1 rather
  // than 2.
  r = cli("integrate tiny.smd --range 1:9", d);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("outside the FID"), std::string::npos) << r.err;

  const std::string fid = real("varian/satrec2D.fid/fid");
  if (!std::filesystem::exists(fid)) GTEST_SKIP() << "missing " << fid;
  d.copy(real("varian/satrec2D.fid/procpar"), "s.vnp");
  d.copy(fid, "s.vnd");
  // Abscissa 0 with step 2 gives x = 0, 2, 4 … 22, one line per FID. The loop checks each x
  // against twice its line index, with three decimals.
  r = cli("integrate s.vnp --range 1:100 --abscissa 0,2", d);
  ASSERT_EQ(r.code, 0) << r.err;
  std::istringstream in(r.out);
  int lines = 0;
  for (std::string x, v; in >> x >> v; ++lines) EXPECT_EQ(x, std::to_string(2 * lines) + ".000");
  EXPECT_EQ(lines, 12);
}

// Data sets as the spectrometer left them: a Bruker experiment folder or one of its files, a
// Varian folder, a JCAMP-DX file; the filter correction can be switched off.
TEST(Cli, VendorFoldersAndTheFilterCorrection) {
  const std::string bruker = test::RealData("bruker/aspirin_1h_300_xwinnmr/1"),
                    varian = test::RealData("varian/1H.fid"), jcamp = test::RealData("jcampdx/nanalysis_60mhz/1h.jdx");
  test::TempDir d;
  namespace fs = std::filesystem;
  // Copies of the whole vendor folders let the tool be pointed at a folder, at one of its files,
  // or at a single JCAMP-DX file.
  fs::copy(bruker, d.file("1"), fs::copy_options::recursive);
  fs::copy(varian, d.file("1H.fid"), fs::copy_options::recursive);
  fs::copy_file(jcamp, d.file("1h.jdx"));
  const struct {
    const char* entry;
    const char* format;
    const char* points;
  } cases[] = {{"1", "Bruker", "8192"}, {"1/fid", "Bruker", "8192"}, {"1H.fid", "Varian", "16384"},
               {"1H.fid/procpar", "Varian", "16384"}, {"1h.jdx", "JCAMP-DX", "2048"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.entry);
    CliRun r = cli(std::string("info ") + c.entry + " --json", d);
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("\"format\": \"") + c.format + "\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(std::string("\"points\": ") + c.points), std::string::npos) << r.out;
  }
  CliRun r = cli("info 1 --json", d);
  // For a folder, "file" is the full path of the folder entry given, not of a file inside it.
  EXPECT_NE(r.out.find("\"group_delay\": 61.0208"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("\"file\": \"" + d.file("1") + "\""), std::string::npos) << r.out;

  // With the correction (the default) and without: the spectra differ; the folder and its fid
  // give the same one.
  ASSERT_EQ(cli("process 1 --cut 61 --zf 32768 --format realimag -o a.dat", d).code, 0);
  ASSERT_EQ(cli("process 1/fid --cut 61 --zf 32768 --format realimag -o b.dat", d).code, 0);
  ASSERT_EQ(cli("process 1 --cut 61 --zf 32768 --no-filter-correction --format realimag -o c.dat", d).code, 0);
  EXPECT_EQ(test::readFile(d.file("a.dat")), test::readFile(d.file("b.dat")));
  EXPECT_NE(test::readFile(d.file("a.dat")), test::readFile(d.file("c.dat")));
  // Nothing was written into the vendor's folder.
  EXPECT_FALSE(fs::exists(d.file("1/fid.sorvel")));

  // The Varian axis without --ref: the first point at the spectrometer's left edge.
  ASSERT_EQ(cli("process 1H.fid --format xy -o h.dat", d).code, 0);
  std::istringstream in(test::readFile(d.file("h.dat")));
  double ppm = 0;
  ASSERT_TRUE(in >> ppm);
  EXPECT_NEAR(ppm, (6009.615 - 592.0116) / 599.790763, 3e-4);

  // A missing entry given as an absolute path fails like a relative one, with exit 1.
  r = cli("info " + d.file("none"), d);
  EXPECT_EQ(r.code, 1);
  EXPECT_NE(r.err.find("does not exist!"), std::string::npos) << r.err;
}

// Pictures hold what is seen: a zoom on the real proton spectrum gives a small SVG with the
// points of the range only and no strokes in the background colour.
TEST(Cli, ZoomedPicturesHoldOnlyTheViewDrawnOnce) {
  const std::string fid = real("varian/1H.fid/fid");
  if (!std::filesystem::exists(fid)) GTEST_SKIP() << "missing " << fid;
  test::TempDir d;
  d.copy(real("varian/1H.fid/procpar"), "1H.vnp");
  d.copy(fid, "1H.vnd");
  // Points 10000 to 13000 of the 65536-point spectrum are drawn 1200 pixels wide.
  CliRun r = cli("process 1H.vnp --zf 65536 --lb 1 --range 10000:13000 --size 1200x600 -o zoom.svg", d);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string svg = test::readFile(d.file("zoom.svg"));
  // No stroke may be drawn in white, the background colour.
  EXPECT_EQ(svg.find("stroke=\"#ffffff\""), std::string::npos);
  // The trace: at most four points per pixel column of the 1200-pixel picture.
  std::size_t points = 0;
  // Each points attribute holds x,y pairs, so counting its commas counts the vertices of that
  // polyline; the 8 skips the text points=".
  for (std::size_t at = svg.find("points=\""); at != std::string::npos; at = svg.find("points=\"", at + 1)) {
    const std::size_t end = svg.find('"', at + 8);
    points += static_cast<std::size_t>(std::count(svg.begin() + static_cast<std::ptrdiff_t>(at + 8),
                                                  svg.begin() + static_cast<std::ptrdiff_t>(end), ','));
  }
  EXPECT_GT(points, 1000u);
  // The trace must hold more than 1000 points but at most four per pixel column, that is 4800,
  // which rules out drawing every stored point.
  EXPECT_LE(points, 4u * 1200u);
  EXPECT_LT(svg.size(), 400'000u);
}

TEST(Cli, PeaksAsJsonAndAsLabels) {
  const std::string fid = real("varian/1H.fid/fid");
  if (!std::filesystem::exists(fid)) GTEST_SKIP() << "missing " << fid;
  test::TempDir d;
  d.copy(real("varian/1H.fid/procpar"), "1H.vnp");
  d.copy(fid, "1H.vnd");
  // Referenced as the parameters say (left edge at (sw + rfp - rfl) / reffrq), magnitude so that
  // the lines stand where they are whatever the phase.
  CliRun r = cli("process 1H.vnp --zf 65536 --lb 1 --magnitude --ref 1=9.03247 --peaks 0.01 "
                 "--peaks-json peaks.json -o labelled.png",
                 d);
  ASSERT_EQ(r.code, 0) << r.err;
  const std::string json = test::readFile(d.file("peaks.json"));
  ASSERT_EQ(json.substr(0, 1), "[");
  // Every entry carries the point (fractional, 1-based), the position and the intensity.
  std::vector<std::pair<double, double>> peaks;  // point, position
  // The 9 and 12 skip the key text "point": and "position": with its trailing space, so stod
  // starts at the number. The position and intensity searched for are the first ones after each
  // point.
  for (std::size_t at = json.find("\"point\": "); at != std::string::npos; at = json.find("\"point\": ", at + 1)) {
    const double point = std::stod(json.substr(at + 9));
    const std::size_t pos = json.find("\"position\": ", at);
    const std::size_t inten = json.find("\"intensity\": ", at);
    ASSERT_NE(pos, std::string::npos);
    ASSERT_NE(inten, std::string::npos);
    peaks.emplace_back(point, std::stod(json.substr(pos + 12)));
  }
  ASSERT_GT(peaks.size(), 10u);
  bool tms = false, chcl3 = false;
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    // Peaks are listed in strictly ascending point order, and every point lies within the 65536
    // points of the spectrum.
    if (k > 0) EXPECT_LT(peaks[k - 1].first, peaks[k].first);
    EXPECT_GE(peaks[k].first, 1.0);
    EXPECT_LE(peaks[k].first, 65536.0);
    // The TMS line must sit at 0 ppm within 0.002, which checks the reference.
    tms = tms || std::abs(peaks[k].second) < 0.002;
    chcl3 = chcl3 || std::abs(peaks[k].second - 7.26) < 0.015;  // 7.27 here; tables say 7.26 to 7.27
  }
  EXPECT_TRUE(tms);
  EXPECT_TRUE(chcl3);
  // Below the noise: the list is capped and the tool says so.
  r = cli("process 1H.vnp --zf 65536 --peaks 0 --peaks-json all.json -o x.spc", d);
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_NE(r.err.find("raise the threshold"), std::string::npos) << r.err;
  // A fraction outside 0..1 is a usage error.
  EXPECT_EQ(cli("process 1H.vnp --peaks 1.5 -o x.spc", d).code, 2);
}
