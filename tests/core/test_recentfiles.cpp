// The last ten data sets opened, kept in the settings file and offered by the FID command's menu.
#include <gtest/gtest.h>

#include <filesystem>

#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "session/RecentFiles.h"
#include "display/Canvas.h"
#include "io/IniFile.h"

using namespace sorvel;

namespace {

// An SMD file of n points.
std::string smd(int n) {
  std::string t = "point=" + std::to_string(n) + "\ndw=100\nsf1=100\n#\n";
  for (int i = 0; i < n; ++i) t += std::to_string(i % 7) + " " + std::to_string(i % 3) + "\n";
  return t;
}

}  // namespace

TEST(RecentFiles, NewestFirstTenAtMostNoRepeats) {
  RecentFiles r;
  for (int k = 1; k <= 12; ++k) r.Add("/d/f" + std::to_string(k) + ".smd");
  ASSERT_EQ(r.Files().size(), RecentFiles::Max);
  EXPECT_EQ(r.Files().front(), "/d/f12.smd");
  EXPECT_EQ(r.Files().back(), "/d/f3.smd");
  r.Add("/d/f5.smd");  // opened again: to the front, once
  EXPECT_EQ(r.Files().front(), "/d/f5.smd");
  EXPECT_EQ(std::count(r.Files().begin(), r.Files().end(), "/d/f5.smd"), 1);
  EXPECT_EQ(r.Files().size(), RecentFiles::Max);
}

TEST(RecentFiles, KeptInTheirOwnSectionAndGoneFilesDropped) {
  test::TempDir d;
  const std::string a = d.write("a.smd", "x"), b = d.write("b.smd", "x");
  {
    IniFile ini(d.file("s.ini"));
    RecentFiles r;
    r.Add(a);
    r.Add(d.file("gone.smd"));
    r.Add(b);
    r.Save(ini);
    ASSERT_TRUE(ini.UpdateFile());
  }
  IniFile ini(d.file("s.ini"));
  EXPECT_EQ(ini.ReadString("Recent files", "File1", ""), b);
  RecentFiles r;
  r.Load(ini);
  EXPECT_EQ(r.Files().size(), 3u);
  EXPECT_EQ(r.Existing(), (std::vector<std::string>{b, a}));
  // What was dropped is gone from the file at the next save too.
  r.Save(ini);
  ASSERT_TRUE(ini.UpdateFile());
  IniFile again(d.file("s.ini"));
  EXPECT_EQ(again.ReadString("Recent files", "File3", "<none>"), "");
}

TEST(RecentFiles, OpeningAddsAndAGoneFileIsSaid) {
  test::TempDir d;
  test::ScriptedDesktop desk;
  MemCanvas surface{600, 300};
  App app(desk, d.file("sorvel"));
  app.S.Bitmap = &surface;
  MainWindowLogic& F = *app.mainWindow;
  F.FormCreate();
  const std::string one = d.write("one.smd", smd(64)), two = d.write("two.smd", smd(32));
  F.Droped_File(one);
  F.Droped_File(two);
  ASSERT_EQ(F.Recent.Files(), (std::vector<std::string>{two, one}));
  F.OpenRecent(1);
  EXPECT_EQ(app.S.DataFile, one);
  EXPECT_EQ(app.S.points, 64);
  EXPECT_EQ(F.Recent.Files().front(), one);
  // A file that has gone: the open dialog's message, the entry leaves, the data stay.
  std::filesystem::remove(two);
  F.OpenRecent(1);
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0], two + " does not exist!");
  EXPECT_EQ(F.Recent.Files(), (std::vector<std::string>{one}));
  EXPECT_EQ(app.S.DataFile, one);
  EXPECT_EQ(app.S.status, status_type::FID);
  F.OpenRecent(5);  // past the end: nothing
  EXPECT_EQ(desk.messages.size(), 1u);
  // Kept across runs.
  F.Quit4Click();
  IniFile ini(d.file("sorvel.ini"));
  EXPECT_EQ(ini.ReadString("Recent files", "File1", ""), one);
}

TEST(CommandLine, AMissingOrUnknownFileIsSaidAsTheOpenDialogWould) {
  test::TempDir d;
  const std::string txt = d.write("notes.txt", "hello");
  struct Case {
    std::string arg, message;
  } cases[] = {
      {d.file("missing.smd"), d.file("missing.smd") + " does not exist!"},
      {txt, "Unknown FID type -> *.txt"},
  };
  for (const auto& c : cases) {
    test::ScriptedDesktop desk;
    MemCanvas surface{600, 300};
    App app(desk, d.file("sorvel"), {c.arg});
    app.S.Bitmap = &surface;
    app.mainWindow->FormCreate();
    app.mainWindow->FormShow();
    ASSERT_EQ(desk.messages.size(), 1u) << c.arg;
    EXPECT_EQ(desk.messages[0].substr(0, c.message.size()), c.message);
    EXPECT_EQ(app.S.status, status_type::none);
  }
  // An existing file opens, and the status bar shows its size and frequency at once.
  test::ScriptedDesktop desk;
  MemCanvas surface{600, 300};
  const std::string f = d.write("x.smd", smd(128));
  App app(desk, d.file("sorvel"), {f});
  app.S.Bitmap = &surface;
  app.mainWindow->FormCreate();
  app.mainWindow->XYBarPanels[3] = " 1.00000000 MHz";  // left over from before
  app.mainWindow->FormShow();
  EXPECT_TRUE(desk.messages.empty());
  EXPECT_EQ(app.S.status, status_type::FID);
  EXPECT_EQ(app.mainWindow->XYBarPanels[0], "128 points");
  EXPECT_EQ(app.mainWindow->XYBarPanels[3], " 100.00000000 MHz");
}

// Data sets kept as folders (a Bruker experiment, a Varian .fid folder) stay on the list across
// starts; only what has gone is dropped.
TEST(RecentFiles, FolderDataSetsStay) {
  test::TempDir d;
  const std::string file = d.write("a.smd", "x");
  const std::string folder = d.file("sample/1");
  std::filesystem::create_directories(folder);
  RecentFiles r;
  r.Add(file);
  r.Add(folder);
  r.Add(d.file("gone/2"));
  EXPECT_EQ(r.Existing(), (std::vector<std::string>{folder, file}));
}
