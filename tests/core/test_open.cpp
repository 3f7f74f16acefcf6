/*
 * Tests how the main window opens a data set through the FID menu's file dialog, by dropped files
 * and from the command line. It also checks what an open resets and what a failed open leaves
 * untouched. The fixture builds an App on a ScriptedDesktop and gives the session a 640 by 300
 * memory canvas. It routes ReadFIDData to Dispatch, which logs each requested path and fills the
 * signal buffers according to flags the tests set. Tests then check the dialog options the desktop
 * recorded, the messages shown, the caption, the session state and whether anything was drawn.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>

#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/StyleDialog.h"
#include "io/Formats.h"
#include "display/Canvas.h"
#include "display/Plot1D.h"
#include "session/FidReader.h"
#include "basics/Color.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

using namespace sorvel;
namespace fs = std::filesystem;

namespace {

constexpr Color White = 0xFFFFFF, Black = 0x000000;
// Caption prefix; an opened file's name is appended to it.
const std::string Title = "  Sorvel (Ver.1.71)  ";

struct OpenTest : ::testing::Test {
  test::TempDir dir;
  test::ScriptedDesktop D;
  std::unique_ptr<App> app;
  // The canvas starts all White, so Drawn can tell whether anything was plotted.
  MemCanvas C{640, 300, White};

  // The stand-in for the reader dispatch: records the file it was asked for and fills the
  // buffers the way a reader does, starting by clearing the point count like the dispatch.
  std::vector<std::string> reads;
  // Copied into s.todat, which the caption shows as the set count.
  int nextTodat = 1;
  // Scales the written signals, so a later read can be told apart from an earlier one.
  double nextScale = 1;
  // failNext, rottenNext and emptyNext pick a failure for the next read; the case loop resets them
  // each time.
  bool failNext = false;
  bool rottenNext = false;
  bool emptyNext = false;

  // Each call builds a fresh App and drops the previous one; args act as the command line.
  // ReadFIDData is replaced last, so every later open goes through Dispatch.
  void Start(std::vector<std::string> args = {}) {
    app = std::make_unique<App>(D, dir.file("Sorvel"), std::move(args));
    app->mainWindow->FormCreate();
    Session& S = app->S;
    S.Bitmap = &C;
    S.ImageWidth = S.Xmax = 640;
    S.ImageHeight = 300;
    S.Yoff = 5;
    S.YAxis = 300 - 37;
    // With these numbers YAxis is 300 - 37 = 263 and Ymax is 263 - 10 = 253.
    S.Ymax = S.YAxis - 10;
    S.Colors = {White, 0x00FFFF, 0x0000FF, 0xFF00FF, 0x00FF00, 0xFF0000, 0x00FF00, 0xFFFF00, Black, White, 0};
    C.setPen(Black);
    app->mainWindow->ReadFIDData = [this] { Dispatch(); };
  }
  void SetUp() override { Start(); }

  Session& S() { return app->S; }
  MainWindowLogic& F() { return *app->mainWindow; }

  void Dispatch() {
    Session& s = S();
    FidReader& fid = *app->reader;
    reads.push_back(s.DataFile);
    // File_error is set first and cleared only on the last line, so an early return leaves the
    // reader reporting an error.
    fid.File_error = true;
    // Points are cleared before anything else, so a failed read leaves zero points behind.
    s.points = 0;
    s.ppm0 = 0;
    s.rmp = 0.5;
    s.mask = ToLower(ExtractFileExt(s.DataFile));
    // The buffers are indexed from 1 to 64 and element 0 is never written, which is why the tests
    // compare the range begin to begin + 65.
    for (int i = 1; i <= 64; ++i) {
      s.sigr[i] = nextScale * std::cos(i / 3.0) * std::exp(-i / 20.0);
      s.sigi[i] = nextScale * std::sin(i / 3.0) * std::exp(-i / 20.0);
    }
    if (failNext) {
      // Writing 999 here lets FailedOpenKeepsWhatIsOnScreen check that real_points is put back to
      // 64 afterwards.
      fid.real_points = 999;
      D.ShowMessage("cannot read");
      return;
    }
    if (rottenNext) s.sigi[9] = std::numeric_limits<double>::infinity();
    // emptyNext yields a read that otherwise succeeds but has zero points.
    s.points = s.o_points = emptyNext ? 0 : 64;
    s.todat = nextTodat;
    s.datano = 1;
    s.fr = 10000;
    s.obsrf = 100;
    fid.File_error = false;
  }

  // Queues the dialog's reply with filter index 1 before FID1Click consumes it.
  void Choose(const std::string& path) {
    D.files.push_back(FileDialogResult{path, 1});
    F().FID1Click();
  }

  // Any pixel that is not White counts as drawn.
  bool Drawn() const {
    for (Color p : C.pixels)
      if (p != White) return true;
    return false;
  }
};

}  // namespace

TEST_F(OpenTest, MenuOpensTheChosenFile) {
  Session& S = this->S();
  S.FID_Filter = "CMX|*.cmp;*.2dp|Yours|*.smd;*.sm2p;*.2dp;*.opp";
  S.FID_Dir = "/somewhere";
  // State left over from earlier work that an open starts afresh.
  S.baseline = 3;
  S.DC_offset_r = S.DC_offset_i = 0.5;
  S.Shift_Prev = 10;
  S.ON_Screen = 2;
  S.Array_Process = S.Equal_Operation = true;
  // Set to "7" so the test can see the open reset it to "1".
  F().datano_Edit.text = "7";
  F().Phase.enabled = true;

  const std::string a = dir.write("a.smd", "x");
  Choose(a);
  ASSERT_EQ(D.fileDialogs.size(), 1u);
  const FileDialogOptions& o = D.fileDialogs[0];
  EXPECT_EQ(o.title, "FID Files");
  EXPECT_EQ(o.filter, "CMX|*.cmp;*.2dp|Yours|*.smd;*.sm2p;*.2dp;*.opp");
  EXPECT_EQ(o.filterIndex, 1);
  EXPECT_EQ(o.initialDir, "/somewhere");
  EXPECT_EQ(o.okCaption, "Get FID !");
  EXPECT_EQ(o.cancelCaption, "Cancel !");
  EXPECT_EQ(o.fileName, "");

  EXPECT_TRUE(D.messages.empty());
  EXPECT_EQ(reads, std::vector<std::string>{a});
  EXPECT_EQ(S.DataFile, a);
  EXPECT_EQ(F().Caption, Title + "a.smd");
  EXPECT_EQ(S.status, status_type::FID);
  // FID_Dir moves to the chosen file's directory.
  EXPECT_EQ(S.FID_Dir, dir.path());
  EXPECT_FALSE(F().WelcomeTitle.visible || F().WelcomeVersion.visible);
  EXPECT_TRUE(F().Image1.visible);
  EXPECT_FALSE(F().Phase.enabled);
  EXPECT_EQ(S.baseline, 0);
  EXPECT_EQ(S.DC_offset_r, 0);
  EXPECT_EQ(S.DC_offset_i, 0);
  // Signal0 takes the first sample, sigr[1], since the buffers start at index 1.
  EXPECT_EQ(S.Signal0, S.sigr[1]);
  EXPECT_EQ(S.Shift_Prev, -1);
  EXPECT_EQ(S.ON_Screen, 0);
  EXPECT_EQ(S.datano, 1);
  EXPECT_EQ(F().datano_Edit.text, "1");
  EXPECT_FALSE(S.Array_Process || S.Equal_Operation);
  EXPECT_EQ(S.plot_point, 64);
  EXPECT_TRUE(Drawn());

  // The next dialog starts at the open file.
  Choose(dir.write("b.smd", "x"));
  ASSERT_EQ(D.fileDialogs.size(), 2u);
  // The second dialog starts at the file open before it, which is also kept in Old_File.
  EXPECT_EQ(D.fileDialogs[1].fileName, a);
  EXPECT_EQ(S.Old_File, a);
}

TEST_F(OpenTest, ArrayedSetShowsItsIndexInTheCaption) {
  nextTodat = 12;
  Choose(dir.write("relax.sm2p", "x"));
  // For an arrayed set the caption uses full-width marks around datano/todat, here 1/12.
  EXPECT_EQ(F().Caption, Title + "：relax.sm2p（1/12）");
}

// No reply is queued, so the dialog counts as cancelled and nothing is read or shown.
TEST_F(OpenTest, NothingOpenAndDialogCancelled) {
  F().FID1Click();
  EXPECT_TRUE(reads.empty());
  EXPECT_TRUE(D.messages.empty());
  EXPECT_EQ(S().status, status_type::none);
  EXPECT_EQ(S().DataFile, "");
  EXPECT_TRUE(F().WelcomeTitle.visible);
  EXPECT_FALSE(F().Image1.visible);
  EXPECT_EQ(F().Caption, Title);
}

TEST_F(OpenTest, FailedOpenKeepsWhatIsOnScreen) {
  const std::string good = dir.write("good.smd", "x");
  Choose(good);
  ASSERT_EQ(S().status, status_type::FID);
  // Each failure case below must put real_points back to this value.
  app->reader->real_points = 64;
  const std::string caption = F().Caption;
  const std::vector<double> sigr(S().sigr.begin(), S().sigr.begin() + 65);
  const auto pixels = C.pixels;
  nextScale = 5;  // a read that gets far enough writes different values

  fs::create_directory(dir.file("folder.smd"));
  const std::string missing = dir.file("none.smd");
  const std::string unknown = dir.write("x.abc", "x");
  const std::string twoD = dir.write("map.2dp", "x");
  dir.write("lone.cmd", "x");
  const struct {
    const char* name;
    std::function<void()> act;
    std::string message;  // empty: none; a trailing '*' matches a prefix
  } cases[] = {
      {"unknown extension", [&] { F().ReadFIDData = nullptr; Choose(unknown); }, "Unknown FID type -> *.abc"},
      {"missing file", [&] { Choose(missing); }, missing + " does not exist!"},
      {"folder", [&] { F().ReadFIDData = nullptr; Choose(dir.file("folder.smd")); },
       dir.file("folder.smd") + " holds no data set: a Bruker experiment has acqus with fid or ser, a Varian one procpar "
                                "with fid."},
      {"reader fails part-way", [&] { failNext = true; Choose(dir.write("bad.smd", "x")); }, "cannot read"},
      {"no data points", [&] { emptyNext = true; Choose(dir.write("empty.smd", "x")); }, dir.file("empty.smd") + " holds no data points!"},
      {"data not finite", [&] { rottenNext = true; Choose(dir.write("rot.smd", "x")); }, "Your FID is rotten!! *"},
      // a .2dp that holds no saved 2D spectrum
      {"2D spectrum chosen", [&] { F().ReadFIDData = nullptr; Choose(twoD); }, twoD + ", the file ends after line 1"},
      {"2D spectrum dropped", [&] { F().WMDropFiles({twoD}); }, twoD + ", the file ends after line 1"},
      {"dialog cancelled", [&] { F().FID1Click(); }, ""},
      {"unknown file dropped", [&] { F().WMDropFiles({dir.write("notes.txt", "x")}); }, ""},
      {"data file without parameter file", [&] { F().WMDropFiles({dir.file("lone.cmd")}); },
       dir.file("lone.cmp") + " does not exist!"},
  };
  // Flags are reset before each case. ReadFIDData is restored after it, because some cases null it
  // to show that their path fails before the reader is reached.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    D.messages.clear();
    failNext = rottenNext = emptyNext = false;
    c.act();
    F().ReadFIDData = [this] { Dispatch(); };
    if (c.message.empty()) {
      EXPECT_TRUE(D.messages.empty());
    } else if (c.message.back() == '*') {
      ASSERT_EQ(D.messages.size(), 1u);
      EXPECT_EQ(D.messages[0].rfind(c.message.substr(0, c.message.size() - 1), 0), 0u) << D.messages[0];
    } else {
      // Otherwise the desktop's recorded texts must be exactly the one expected message.
      EXPECT_EQ(D.texts(), std::vector<std::string>{c.message});
    }
    // After every failure the file, caption, status, mask, points, buffers, reader count and
    // pixels must all match the good open.
    EXPECT_EQ(S().DataFile, good);
    EXPECT_EQ(F().Caption, caption);
    EXPECT_EQ(S().status, status_type::FID);
    EXPECT_EQ(S().mask, ".smd");
    EXPECT_EQ(S().points, 64);
    EXPECT_EQ(std::vector<double>(S().sigr.begin(), S().sigr.begin() + 65), sigr);
    EXPECT_EQ(app->reader->real_points, 64);
    EXPECT_EQ(C.pixels, pixels);
    EXPECT_TRUE(F().Image1.visible);
  }
}

TEST_F(OpenTest, DroppedDataFilesOpenThroughTheirParameterFiles) {
  // Data-file extensions map to their parameter files, matched without regard to case; the other
  // names open as dropped.
  const struct { const char* dropped; const char* opened; } cases[] = {
      {"a.GXD", "a.gxp"},   {"b.cmd", "b.cmp"},   {"c.dmd", "c.dmp"}, {"d.vnd", "d.vnp"},
      {"e.opd", "e.opp"},   {"f.jdp", "f.jdf"},   {"g.sm2d", "g.sm2p"}, {"h.smd", "h.smd"},
      {"i.DX", "i.DX"},     {"j.tnt", "j.tnt"},   {"k.als", "k.als"},  {"l.cmp", "l.cmp"},
      {"M.CMD", "M.CMP"},  // a case-sensitive file system keeps the parameter file's case
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.dropped);
    // Only the file to be opened is written, so opening the dropped name itself would fail.
    dir.write(c.opened, "x");
    reads.clear();
    F().WMDropFiles({dir.file(c.dropped)});
    EXPECT_EQ(reads, std::vector<std::string>{dir.file(c.opened)});
    EXPECT_EQ(S().DataFile, dir.file(c.opened));
    EXPECT_EQ(F().Caption, Title + c.opened);
  }
  EXPECT_TRUE(D.messages.empty());

  reads.clear();
  // Unknown extensions, a name without one and an empty drop are all ignored silently, and the
  // last open file stays.
  for (const char* ignored : {"x.txt", "x.nmf", "x.abc", "noext"}) F().WMDropFiles({dir.write(ignored, "x")});
  F().WMDropFiles({});
  EXPECT_TRUE(reads.empty());
  EXPECT_TRUE(D.messages.empty());
  EXPECT_EQ(S().DataFile, dir.file("M.CMP"));
}

TEST_F(OpenTest, OnlyTheFirstDroppedFileOpens) {
  dir.write("a.cmp", "x");
  dir.write("b.smd", "x");
  // Only the first dropped file counts; when it is ignored, nothing opens even though the second
  // file could.
  F().WMDropFiles({dir.file("a.cmd"), dir.file("b.smd")});
  EXPECT_EQ(reads, std::vector<std::string>{dir.file("a.cmp")});
  reads.clear();
  F().WMDropFiles({dir.write("c.txt", "x"), dir.file("b.smd")});
  EXPECT_TRUE(reads.empty());
}

TEST_F(OpenTest, FailedDropRestoresTheFileOnScreen) {
  F().WMDropFiles({dir.write("a.smd", "x")});
  F().WMDropFiles({dir.write("b.smd", "x")});
  ASSERT_EQ(S().DataFile, dir.file("b.smd"));
  // A failed third drop restores b.smd, the file open just before, not the first one.
  failNext = true;
  F().WMDropFiles({dir.write("c.smd", "x")});
  EXPECT_EQ(S().DataFile, dir.file("b.smd"));
  EXPECT_EQ(F().Caption, Title + "b.smd");
}

TEST_F(OpenTest, CommandLineArgumentOpensAtStart) {
  fs::create_directory(dir.file("sub"));
  dir.write("cl.cmd", "x");
  dir.write("cl.cmp", "x");
  // The sub/.. path is made canonical and mapped from .cmd to .cmp; the read happens at FormShow.
  Start({dir.path() + "/sub/../cl.cmd"});
  F().FormShow();
  const std::string expected = (fs::canonical(dir.path()) / "cl.cmp").string();
  EXPECT_EQ(reads, std::vector<std::string>{expected});
  EXPECT_EQ(F().Caption, Title + "cl.cmp");
  EXPECT_EQ(S().status, status_type::FID);

  // A file that is not there is said, as the open dialog would say it.
  reads.clear();
  // A fresh App, so nothing is open and the status stays none.
  Start({dir.file("absent.cmd")});
  F().FormShow();
  EXPECT_TRUE(reads.empty());
  EXPECT_EQ(D.messages, std::vector<std::string>{dir.file("absent.cmd") + " does not exist!"});
  EXPECT_EQ(S().status, status_type::none);
}

TEST_F(OpenTest, ExpandShortNameGivesTheFullPath) {
  fs::create_directory(dir.file("sub"));
  const std::string real = fs::canonical(dir.path()).string();
  // Dot segments are resolved even though x.smd does not exist; an empty path stays empty.
  EXPECT_EQ(MainWindowLogic::ExpandShortName(dir.path() + "/sub/../x.smd"), real + "/x.smd");
  EXPECT_EQ(MainWindowLogic::ExpandShortName(dir.path() + "/./sub"), real + "/sub");
  EXPECT_EQ(MainWindowLogic::ExpandShortName(""), "");
}

TEST_F(OpenTest, RottenBuffersCloseTheData) {
  Session& S = this->S();
  S.DataFile = dir.write("r.smd", "x");
  S.points = 4;
  for (int i = 1; i <= 4; ++i) S.sigr[i] = S.sigi[i] = i;
  // A single non-finite sample is enough for NewFID to close the data: status goes to none and the
  // image is hidden.
  S.sigr[2] = std::numeric_limits<double>::quiet_NaN();
  app->reader->File_error = false;
  F().NewFID();
  ASSERT_EQ(D.messages.size(), 1u);
  EXPECT_EQ(D.messages[0], "Your FID is rotten!! 4 1");
  EXPECT_EQ(S.status, status_type::none);
  EXPECT_FALSE(F().Image1.visible);
}

// The open dialog offers the format table's entries: "All data sets" first, then the style's
// spectrometer; a list of the user's own from the settings is offered as it is.
TEST_F(OpenTest, OpenDialogEntriesFromTheFormatTable) {
  S().FID_Filter = StyleDialog::FidStyleFilters[5];  // Bruker DMX
  // An empty result is taken as a cancelled dialog.
  D.files.push_back(FileDialogResult{});  // cancelled
  F().FID1Click();
  ASSERT_EQ(D.fileDialogs.size(), 1u);
  EXPECT_EQ(D.fileDialogs[0].filter, FilterText(OpenFilters("Bruker")));
  EXPECT_EQ(D.fileDialogs[0].filter.rfind("All data sets|", 0), 0u);
  EXPECT_EQ(D.fileDialogs[0].filterIndex, 1);
}

// The shift dialog's read-outs belong to the data set they were read on.
TEST_F(OpenTest, ShiftReadoutsStartEmptyForANewDataSet) {
  // Read-outs set while a.smd is open must be cleared by opening b.smd.
  ShiftDialog& sh = *app->shiftDialog;
  Choose(dir.write("a.smd", "x"));
  sh.current_point.caption = "1234";
  sh.Current_Shift.caption = "7.261";
  sh.Selected_P.text = "1200";
  sh.Diff_ppm.caption = "0.123 ppm";
  Choose(dir.write("b.smd", "x"));
  ASSERT_EQ(S().DataFile, dir.file("b.smd"));
  EXPECT_EQ(sh.current_point.caption, "");
  EXPECT_EQ(sh.Current_Shift.caption, "");
  EXPECT_EQ(sh.Selected_P.text, "");
  EXPECT_EQ(sh.Diff_ppm.caption, "");
}
