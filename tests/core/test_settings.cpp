// The settings file, the factory defaults, the style dialog's handlers and the start/stop frame.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Canvas.h"
#include "io/IniFile.h"
#include "dialogs/StyleDialog.h"
#include "basics/Color.h"
#include "basics/TextFormat.h"

namespace sorvel {
namespace {

using test::readFile;
using test::ScriptedDesktop;
using test::TempDir;

// A program started from an executable inside a temporary folder, so the settings land there.
struct Program {
  TempDir dir;
  ScriptedDesktop desk;
  MemCanvas surface{600, 300};
  std::unique_ptr<App> app;

  std::string exe() const { return dir.file("sorvel"); }
  std::string ini() const { return dir.file("sorvel.ini"); }
  void writeIni(const std::string& text) const { dir.write("sorvel.ini", text); }
  void start() {
    app = std::make_unique<App>(desk, exe());
    app->S.Bitmap = &surface;
    app->mainWindow->FormCreate();
  }
  Session& S() { return app->S; }
  MainWindowLogic& F() { return *app->mainWindow; }
  StyleDialog& Setup() { return *app->styleDialog; }
  // What the file on disk says now.
  std::string disk(const std::string& section, const std::string& key) const {
    IniFile f(ini());
    return f.ReadString(section, key, "<missing>");
  }
};

TEST(Settings, FirstStartWithoutFileGivesFactoryDefaults) {
  Program p;
  p.start();
  ASSERT_FALSE(p.F().Closed);
  EXPECT_TRUE(p.desk.messages.empty());
  EXPECT_EQ(p.F().Top, 20);
  EXPECT_EQ(p.F().Left, 20);
  EXPECT_EQ(p.F().Width, 600);
  EXPECT_EQ(p.F().Height, 400);
  Session& S = p.S();
  EXPECT_EQ(S.FID_Dir, p.app->ExeDir());
  EXPECT_EQ(S.FID_Filter, StyleDialog::FidStyleFilters[0]);
  EXPECT_EQ(p.Setup().FidStyle.itemIndex, 0);
  EXPECT_FALSE(S.Reset_Y_When_Phasing);
  EXPECT_FALSE(S.Show_All);
  EXPECT_EQ(S.Plot_Mode, P_Mode::line);
  EXPECT_EQ(S.Gmode, 2);
  EXPECT_EQ(S.FPmode, 0);
  EXPECT_FALSE(S.HideMode);
  EXPECT_FALSE(S.AutoY);
  EXPECT_TRUE(S.ShowShiftLine);
  EXPECT_TRUE(p.Setup().ShowCursorBox.checked);
  EXPECT_FALSE(S.DrawBaseLine);
  EXPECT_EQ(p.Setup().FavoriteEdit.text, "");  // "Notepad.exe" in the file
  EXPECT_TRUE(p.Setup().DefaultEditor.checked);
  EXPECT_FALSE(p.Setup().FavoriteEditor.checked);
  EXPECT_TRUE(p.Setup().ShowHintBox.checked);
  EXPECT_FALSE(S.ThinFID);
  EXPECT_FALSE(S.Equal_Phase);
  const std::array<Color, 10> colours = {0xFFFFFF, 0x00FFFF, 0x0000FF, 0xFF00FF, 0x00FF00,
                                         0xFF0000, 0x00FF00, 0xFFFF00, 0x000000, 0xFFFFFF};
  for (int k = 0; k <= 9; ++k) EXPECT_EQ(S.Colors[k], colours[k]) << "iro[" << k << "]";
  EXPECT_TRUE(S.AutoDC);
  EXPECT_DOUBLE_EQ(S.AutoDCRatio, 12.5);
  EXPECT_FALSE(S.Swap_RI);
  EXPECT_EQ(S.Uaxis, Axis_Unit::ppm);
  EXPECT_EQ(S.Axis_Font.Name, "Times New Roman");
  EXPECT_EQ(S.Axis_Font.Size, 16);
  EXPECT_EQ(S.Axis_Font.Style, "n");
  EXPECT_EQ(S.Axis_Font.Angle, 0);
  EXPECT_EQ(p.Setup().Axis_Area, 37);  // Round(16 * 2.3)
  EXPECT_TRUE(S.AbsOffset);
  EXPECT_TRUE(p.Setup().AbsOffsetBox.checked);
  EXPECT_FALSE(S.Swap_t1);
  EXPECT_EQ(S.No_of_Contour[1], 4);
  EXPECT_EQ(S.No_of_Contour[2], 0);
  EXPECT_DOUBLE_EQ(S.UpperLevel, 0.8);
  EXPECT_DOUBLE_EQ(S.LowerLevel, 0.2);
  EXPECT_FALSE(S.Printer_Exist);  // the scripted desktop has no printer
  EXPECT_DOUBLE_EQ(S.DPcm, 600 / 2.54);
  EXPECT_EQ(p.F().Caption, "  Sorvel (Ver.1.71)  ");
  EXPECT_EQ(p.F().WelcomeVersion.caption, "Ver. 1.71 26/09/10");
  EXPECT_EQ(S.status, status_type::none);
}

TEST(Settings, NotXorColoursFollowBackground) {
  Program p;
  p.writeIni("[Color]\nCanvas=1193046\nCursor=255\nExpand=16711935\nArea=65280\nSet baseline=16711680\n"
             "Phase center=4660\n");
  p.start();
  const Session& S = p.S();
  EXPECT_EQ(S.Colors[9], 0x123456u);
  for (int k = 2; k <= 6; ++k)
    EXPECT_EQ(S.NotXorColors[k], (S.Colors[k] ^ 0xFFFFFFu ^ 0x123456u)) << k;
  // Drawn with not-xor over the background, the pen shows as the wanted colour.
  for (int k = 2; k <= 6; ++k) EXPECT_EQ(~(S.Colors[9] ^ S.NotXorColors[k]) & 0xFFFFFFu, S.Colors[k]) << k;
}

// Every key of the table, with a non-default value, as it must appear in the file.
const std::vector<std::array<const char*, 3>> kEveryKey = {
    {"Form", "Top", "33"},
    {"Form", "Left", "44"},
    {"Form", "Width", "777"},
    {"Form", "Height", "555"},
    {"Form", "FID directory", "/data/nmr runs"},
    {"Style", "Machine",
     "DMX|*.dmp;*.2dp;acqus;fid;ser|Yours|*.smd;*.sm2p;*.2dp;*.opp|CMX|*.cmp;*.2dp|Jeol|*.gxp;*.2dp;*.jdf|Others|*.dx;*.jdx;*.tnt"},
    {"Style", "Reset Y when phasing", "1"},
    {"Style", "Show all points when phasing", "1"},
    {"Style", "Line mode", "dot"},
    {"Style", "Plot mode", "Normal"},
    {"Style", "FID to show", "2"},
    {"Style", "Expand window keep showing", "1"},
    {"Style", "Auto Y scaling when > and <", "1"},
    {"Style", "Show cursor line", "0"},
    {"Style", "Show baseline", "1"},
    {"Style", "Favorite Editor", "/usr/bin/no-such-editor"},
    {"Style", "Show Hint", "0"},
    {"Style", "Thin FID", "1"},
    {"Style", "Equal Phase", "1"},
    {"Color", "Canvas", "1118481"},
    {"Color", "Baseline", "2236962"},
    {"Color", "Cursor", "3355443"},
    {"Color", "Expand", "4473924"},
    {"Color", "Area", "5592405"},
    {"Color", "Set baseline", "6710886"},
    {"Color", "Phase center", "7829367"},
    {"Color", "For dot", "8947848"},
    {"Color", "For line", "10066329"},
    {"FT", "Auto DC correction", "0"},
    {"FT", "Auto DC ratio", "7.25"},
    {"FT", "Swap Real/Imag", "1"},
    {"Axis", "Unit", "kHz"},
    {"Axis", "Font name", "DejaVu Sans"},
    {"Axis", "Font size", "20"},
    {"Axis", "Font style", "[fsBold]"},
    {"Axis", "Absolute offset", "0"},
    {"2D", "Swap t1/f1", "1"},
};

TEST(Settings, EveryKeyRoundTripsThroughStartAndQuit) {
  Program p;
  std::string text, section;
  for (const auto& [sec, key, value] : kEveryKey) {
    if (section != sec) text += std::string("[") + sec + "]\n";
    section = sec;
    text += std::string(key) + "=" + value + "\n";
  }
  p.writeIni(text);
  p.start();
  ASSERT_FALSE(p.F().Closed);
  const Session& S = p.S();
  EXPECT_EQ(p.F().Left, 44);
  EXPECT_EQ(S.Plot_Mode, P_Mode::dot);
  EXPECT_EQ(S.Gmode, 1);
  EXPECT_EQ(S.FPmode, 2);
  EXPECT_EQ(S.Uaxis, Axis_Unit::kHz);
  EXPECT_EQ(S.Axis_Font.Style, "b");
  EXPECT_EQ(p.Setup().Axis_Area, 46);
  EXPECT_EQ(p.Setup().FidStyle.itemIndex, 5);
  EXPECT_EQ(S.Colors[0], 1118481u);
  EXPECT_EQ(S.Colors[8], 10066329u);
  EXPECT_DOUBLE_EQ(S.AutoDCRatio, 7.25);
  EXPECT_FALSE(p.Setup().FavoriteEditor.checked);  // that editor does not exist

  std::filesystem::remove(p.ini());
  p.F().Quit4Click();
  EXPECT_TRUE(p.F().Closed);
  const std::string written = readFile(p.ini());
  for (const auto& [sec, key, value] : kEveryKey) {
    EXPECT_EQ(p.disk(sec, key), value) << sec << "/" << key;
    EXPECT_NE(written.find(std::string(key) + "=" + value + "\n"), std::string::npos) << key;
  }
}

// A style filter saved before the spectrometers' own names (acqus, fid, procpar, .jdx) joined
// the patterns is the same style, written back with today's patterns.
TEST(Settings, FilterOfAnOlderVersionKeepsItsStyle) {
  Program p;
  p.writeIni("[Style]\nMachine=VNMR|*.vnp;*.2dp|Yours|*.smd;*.sm2p;*.2dp;*.opp|CMX|*.cmp;*.2dp|Jeol|*.gxp;*.2dp;*.jdf|"
             "Others|*.dx;*.tnt\n");
  p.start();
  EXPECT_EQ(p.Setup().FidStyle.itemIndex, 6);
  EXPECT_EQ(p.S().FID_Filter, StyleDialog::FidStyleFilters[6]);
  EXPECT_NE(p.S().FID_Filter.find("procpar"), std::string::npos);
}

TEST(Settings, WriteKeepsOtherKeysAndSections) {
  Program p;
  p.writeIni("; kept comment\n[Window]\nLB=3.5\n[Style]\nMy own key=hello\nShow baseline=0\n[OutPut]\nTitle=x y\n");
  p.start();
  // Another copy of the program writes its own key after we read the file.
  {
    IniFile other(p.ini());
    other.WriteString("Shift", "Reference", "1.25");
    ASSERT_TRUE(other.UpdateFile());
  }
  p.S().DrawBaseLine = true;
  p.F().Quit4Click();
  EXPECT_EQ(p.disk("Window", "LB"), "3.5");
  EXPECT_EQ(p.disk("Style", "My own key"), "hello");
  EXPECT_EQ(p.disk("OutPut", "Title"), "x y");
  EXPECT_EQ(p.disk("Shift", "Reference"), "1.25");
  EXPECT_EQ(p.disk("Style", "Show baseline"), "1");
  const std::string text = readFile(p.ini());
  EXPECT_LT(text.find("[Window]"), text.find("[Style]"));
  EXPECT_LT(text.find("[Style]"), text.find("[OutPut]"));
}

TEST(Settings, SettingsAreWrittenOnceWhicheverWayTheWindowCloses) {
  for (bool viaQuit : {true, false}) {
    SCOPED_TRACE(viaQuit ? "Quit" : "close box");
    Program p;
    p.start();
    p.S().Gmode = 0;
    if (viaQuit) p.F().Quit4Click();
    else p.F().FormClose();
    EXPECT_EQ(p.disk("Style", "Plot mode"), "Coarse");
    // A later write would overwrite this mark.
    {
      IniFile f(p.ini());
      f.WriteString("Style", "Plot mode", "mark");
      ASSERT_TRUE(f.UpdateFile());
    }
    p.F().Quit4Click();
    p.F().FormClose();
    EXPECT_EQ(p.disk("Style", "Plot mode"), "mark");
    EXPECT_TRUE(p.F().mem_free);
    EXPECT_TRUE(p.S().sigr.empty());
  }
}

TEST(Settings, BadValuesGiveDefaultsPerKey) {
  Program p;
  p.writeIni("[Form]\nTop=abc\nLeft=\nWidth=12x\nHeight=-5\n[Style]\nFID to show=7\nShow cursor line=yes\n"
             "Thin FID=2\n[Color]\nCursor=red\nCanvas=0x00FF00\n[FT]\nAuto DC ratio=1,5\n"
             "[Axis]\nFont size=huge\n[Form2D]\nContour +=x\n");
  p.start();
  ASSERT_FALSE(p.F().Closed);
  EXPECT_EQ(p.F().Top, 20);
  EXPECT_EQ(p.F().Left, 20);
  EXPECT_EQ(p.F().Width, 600);
  EXPECT_EQ(p.F().Height, 400);
  EXPECT_EQ(p.S().FPmode, 0);
  EXPECT_TRUE(p.S().ShowShiftLine);
  EXPECT_TRUE(p.S().ThinFID);  // any non-zero number is true
  EXPECT_EQ(p.S().Colors[2], 0x0000FFu);
  EXPECT_EQ(p.S().Colors[0], 0x00FF00u);
  EXPECT_DOUBLE_EQ(p.S().AutoDCRatio, 12.5);
  EXPECT_EQ(p.S().Axis_Font.Size, 16);
  EXPECT_EQ(p.S().No_of_Contour[1], 4);
}

TEST(Settings, TruncatedOrGarbledFilesNeverStopTheStart) {
  const std::vector<std::string> files = {
      "[Form]\nTop=30\nLe",                       // cut in the middle of a key
      "[Form\nTop=30\n",                          // unterminated section
      std::string("\0\xff\xfe[\x01]=\n==\n", 10),  // binary junk
      "[Style]\nLine mode",                       // key without value
  };
  for (const auto& text : files) {
    Program p;
    p.writeIni(text);
    p.start();
    EXPECT_FALSE(p.F().Closed);
    EXPECT_TRUE(p.desk.messages.empty());
    EXPECT_EQ(p.S().Gmode, 2);
  }
}

TEST(Settings, UnknownTextsMapToTheLastChoice) {
  struct Case {
    const char* line, *plot, *unit;
    P_Mode mode;
    int gmode;
    Axis_Unit u;
  };
  const Case cases[] = {
      {"line", "Coarse", "ppm", P_Mode::line, 0, Axis_Unit::ppm},
      {"dot", "Normal", "Hz", P_Mode::dot, 1, Axis_Unit::Hz},
      {"Line", "coarse", "PPM", P_Mode::dot, 2, Axis_Unit::pointNO},  // compared case-sensitively
      {"solid", "Fine", "khz", P_Mode::dot, 2, Axis_Unit::pointNO},
      {"", "", "point", P_Mode::dot, 2, Axis_Unit::pointNO},
  };
  for (const auto& c : cases) {
    Program p;
    p.writeIni(std::string("[Style]\nLine mode=") + c.line + "\nPlot mode=" + c.plot + "\n[Axis]\nUnit=" + c.unit + "\n");
    p.start();
    EXPECT_EQ(p.S().Plot_Mode, c.mode) << c.line;
    EXPECT_EQ(p.S().Gmode, c.gmode) << c.plot;
    EXPECT_EQ(p.S().Uaxis, c.u) << c.unit;
  }
}

TEST(Settings, HighestOrLowestNotANumberFailsTheStartAndKeepsTheFile) {
  for (const char* bad : {"Highest=high\n", "Lowest=\n", "Highest=0,8\n"}) {
    Program p;
    const std::string text = std::string("[Form2D]\n") + bad + "[Style]\nShow baseline=1\n";
    p.writeIni(text);
    p.start();
    EXPECT_TRUE(p.F().Closed) << bad;
    ASSERT_EQ(p.desk.messages.size(), 1u);
    EXPECT_EQ(p.desk.messages[0], "Initialization error!!");
    p.F().FormClose();
    EXPECT_EQ(readFile(p.ini()), text);
  }
  Program ok;
  ok.writeIni("[Form2D]\nHighest=0.75\nLowest= 1e-2\nContour +=9\nContour -=3\n");
  ok.start();
  EXPECT_FALSE(ok.F().Closed);
  EXPECT_DOUBLE_EQ(ok.S().UpperLevel, 0.75);
  EXPECT_DOUBLE_EQ(ok.S().LowerLevel, 0.01);
  EXPECT_EQ(ok.S().No_of_Contour[1], 9);
  EXPECT_EQ(ok.S().No_of_Contour[2], 3);
}

TEST(Settings, WindowPositionOffTheScreenComesBack) {
  struct Case {
    int left, top, wantLeft, wantTop;
  };
  // The scripted desktop's screen is 1920 x 1080.
  const Case cases[] = {
      {100, 200, 100, 200}, {0, 0, 0, 0},         {1920, 1080, 20, 20},     {1921, 50, 20, 50},
      {5000, 50, 20, 50},   {-300, 50, 20, 50},   {50, 1081, 50, 20},       {50, -400, 50, 20},
  };
  for (const auto& c : cases) {
    Program p;
    p.writeIni("[Form]\nLeft=" + std::to_string(c.left) + "\nTop=" + std::to_string(c.top) + "\n");
    p.start();
    EXPECT_EQ(p.F().Left, c.wantLeft) << c.left << "," << c.top;
    EXPECT_EQ(p.F().Top, c.wantTop) << c.left << "," << c.top;
  }
}

TEST(Settings, FileThatCannotBeWrittenIsReportedOnceAndTheProgramRuns) {
  Program p;
  std::filesystem::create_directory(p.ini());  // the settings file's name is taken by a folder
  p.start();
  ASSERT_FALSE(p.F().Closed);
  p.Setup().SameSizeBtnClick();
  p.F().Quit4Click();
  ASSERT_EQ(p.desk.messages.size(), 1u);
  EXPECT_NE(p.desk.messages[0].find("settings cannot be saved"), std::string::npos);
}

TEST(Settings, SettingsFileLivesBesideTheExecutableOrInTheConfigFolder) {
  TempDir d;
  EXPECT_EQ(SettingsFilePath(d.file("sorvel")), d.file("sorvel.ini"));
  EXPECT_EQ(SettingsFilePath(d.file("Sorvel.exe")), d.file("Sorvel.ini"));
  EXPECT_EQ(SettingsFilePath("sorvel"), "./sorvel.ini");
  const char* old = std::getenv("XDG_CONFIG_HOME");
  const std::string saved = old ? old : "";
  ::setenv("XDG_CONFIG_HOME", d.path().c_str(), 1);
  EXPECT_EQ(SettingsFilePath("/no/such/folder/sorvel"), d.path() + "/Sorvel/sorvel.ini");
  if (old) ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else ::unsetenv("XDG_CONFIG_HOME");
  // Writing there creates the folder.
  IniFile f(d.path() + "/Sorvel/sorvel.ini");
  f.WriteBool("Style", "Thin FID", true);
  ASSERT_TRUE(f.UpdateFile());
  EXPECT_EQ(readFile(d.path() + "/Sorvel/sorvel.ini"), "[Style]\nThin FID=1\n");
}

TEST(Settings, ValuesWithLineBreaksStayOnOneLine) {
  TempDir d;
  IniFile f(d.file("x.ini"));
  f.WriteString("Form", "FID directory", "/a\nb]\r\n[Evil]");
  f.WriteString("Form", "Top", "5");
  ASSERT_TRUE(f.UpdateFile());
  IniFile g(d.file("x.ini"));
  EXPECT_EQ(g.ReadInteger("Form", "Top", 0), 5);
  EXPECT_FALSE(g.ValueExists("Evil", ""));
  EXPECT_EQ(Trim(g.ReadString("Form", "FID directory", "")), "/a b]  [Evil]");
}

// --- the style dialog ---

TEST(StyleDialog, OkAppliesRadioGroupsAndTheFilter) {
  Program p;
  p.start();
  StyleDialog& D = p.Setup();
  p.desk.modal["Setup"] = [&](DialogBase&) {
    EXPECT_EQ(D.G_Mode.itemIndex, 2);
    EXPECT_EQ(D.U_axis.itemIndex, 0);
    EXPECT_EQ(D.PageControl1.itemIndex, 0);
    D.PageControl1.itemIndex = 2;
    D.G_Mode.itemIndex = 0;
    D.P_Mode.itemIndex = 1;
    D.FID_Plot.itemIndex = 2;
    D.U_axis.itemIndex = 2;  // Hz while nothing is shown: not applied
    D.FidStyle.itemIndex = 6;
    D.OKBtnClick();
    return ModalResult::OK;
  };
  p.F().SetUp1Click();
  EXPECT_EQ(p.S().Gmode, 0);
  EXPECT_EQ(p.S().Plot_Mode, P_Mode::dot);
  EXPECT_EQ(p.S().FPmode, 2);
  EXPECT_EQ(p.S().Uaxis, Axis_Unit::ppm);
  EXPECT_EQ(p.S().FID_Filter, StyleDialog::FidStyleFilters[6]);
  // Showing again shows the state and the first page.
  p.desk.modal["Setup"] = [&](DialogBase&) {
    EXPECT_EQ(D.PageControl1.itemIndex, 0);
    EXPECT_EQ(D.G_Mode.itemIndex, 0);
    EXPECT_EQ(D.P_Mode.itemIndex, 1);
    D.G_Mode.itemIndex = 1;  // cancelled: not applied
    return ModalResult::Cancel;
  };
  p.F().SetUp1Click();
  EXPECT_EQ(p.S().Gmode, 0);
}

TEST(StyleDialog, UnmatchedMachineListIsKeptUntilOk) {
  Program p;
  p.writeIni("[Style]\nMachine=Mine|*.xyz\n");
  p.start();
  EXPECT_EQ(p.Setup().FidStyle.itemIndex, 0);
  EXPECT_EQ(p.S().FID_Filter, "Mine|*.xyz");
  p.Setup().OKBtnClick();
  EXPECT_EQ(p.S().FID_Filter, StyleDialog::FidStyleFilters[0]);
}

TEST(StyleDialog, StyleFollowsTheOpenedFile) {
  struct Case {
    const char* file;
    int filterIndex, want;
  };
  const Case cases[] = {
      {"a.CMP", 1, 0}, {"a.jdf", 1, 1}, {"a.als", 1, 2}, {"a.smd", 1, 3}, {"a.opp", 1, 4},
      {"a.dmp", 1, 5}, {"a.vnp", 1, 6}, {"a.dx", 1, 7},
      {"x.2dp", 2, 3},   // item 0's second entry is "Yours"
      {"x.2dp", 1, 0},   // "CMX"
      {"x.2dp", 4, 6},   // "Jeol": unchanged
      {"x.2dp", 9, 6},   // no such entry: unchanged
  };
  Program p;
  p.start();
  for (const auto& c : cases) {
    p.Setup().FidStyle.itemIndex = 6;
    p.S().FID_Filter = StyleDialog::FidStyleFilters[0];
    p.S().DataFile = c.file;
    p.Setup().OpenDialogFilterIndex = c.filterIndex;
    p.Setup().GetSetFilter();
    EXPECT_EQ(p.Setup().FidStyle.itemIndex, c.want) << c.file << " " << c.filterIndex;
    EXPECT_EQ(p.S().FID_Filter, StyleDialog::FidStyleFilters[c.want]);
  }
}

TEST(StyleDialog, ColoursFontsAndCheckBoxes) {
  Program p;
  p.start();
  StyleDialog& D = p.Setup();
  Session& S = p.S();
  // Cursor colour: the not-xor pen follows.
  p.desk.colors.push_back(Color{0x123456});
  D.ColorGrp.itemIndex = 1;
  D.ColorGrpClick();
  EXPECT_EQ(S.Colors[2], 0x123456u);
  EXPECT_EQ(S.NotXorColors[2], 0x123456u ^ 0xFFFFFFu ^ S.Colors[9]);
  EXPECT_EQ(D.ColorGrp.itemIndex, -1);
  // Canvas colour: background and surface change.
  p.desk.colors.push_back(Color{0x202020});
  D.ColorGrp.itemIndex = 8;
  D.ColorGrpClick();
  EXPECT_EQ(S.Colors[9], 0x202020u);
  EXPECT_EQ(S.Colors[0], 0x202020u);
  EXPECT_EQ(p.surface.pixel(10, 10), 0x202020u);
  EXPECT_EQ(S.NotXorColors[2], 0x123456u ^ 0xFFFFFFu ^ 0x202020u);
  // Cancelled colour dialog changes nothing.
  D.ColorGrp.itemIndex = 0;
  D.ColorGrpClick();
  EXPECT_EQ(S.Colors[1], 0x00FFFFu);
  D.DefaultBtnClick();
  EXPECT_EQ(S.Colors[2], 0x0000FFu);
  EXPECT_EQ(S.Colors[0], 0xFFFFFFu);
  EXPECT_EQ(p.surface.pixel(10, 10), 0xFFFFFFu);

  Font_Type f{"DejaVu Serif", 20, "b", 0};
  p.desk.fonts.push_back(f);
  D.FontBtnClick();
  EXPECT_EQ(S.Axis_Font.Name, "DejaVu Serif");
  EXPECT_EQ(D.Axis_Area, 46);
  EXPECT_EQ(S.Axis_Font.Style, "b");

  D.ShowCursorBox.checked = false;
  D.ShowCursorBoxClick();
  EXPECT_FALSE(S.ShowShiftLine);
  D.ThinFIDBox.checked = true;
  D.ThinFIDBoxClick();
  EXPECT_TRUE(S.ThinFID);
  D.EqualPhaseCheckBox.checked = true;
  D.EqualPhaseCheckBoxClick();
  EXPECT_TRUE(S.Equal_Phase);
  // Without a spectrum the absolute-offset box changes only itself.
  D.AbsOffsetBox.checked = false;
  D.AbsOffsetBoxClick();
  EXPECT_TRUE(S.AbsOffset);

  p.F().Quit4Click();
  EXPECT_EQ(p.disk("Axis", "Font name"), "DejaVu Serif");
  EXPECT_EQ(p.disk("Axis", "Font size"), "20");
  EXPECT_EQ(p.disk("Axis", "Font style"), "[fsBold]");
  EXPECT_EQ(p.disk("Style", "Show cursor line"), "0");
  EXPECT_EQ(p.disk("Style", "Thin FID"), "1");
  EXPECT_EQ(p.disk("Style", "Equal Phase"), "1");
  EXPECT_EQ(p.disk("Color", "Cursor"), "255");
  EXPECT_EQ(p.disk("Style", "Favorite Editor"), "Notepad.exe");  // no favourite
}

TEST(StyleDialog, SameSizeWritesTheSizeAndClosesWithoutOk) {
  Program p;
  p.start();
  p.F().Width = 812;
  p.F().Height = 613;
  p.desk.modal["Setup"] = [&](DialogBase&) {
    p.Setup().SameSizeBtnClick();
    return ModalResult::None;
  };
  EXPECT_EQ(p.Setup().ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(p.disk("Form", "Width"), "812");
  EXPECT_EQ(p.disk("Form", "Height"), "613");
  EXPECT_EQ(p.disk("Form", "Top"), "<missing>");
}

TEST(StyleDialog, FavouriteEditorIsUsedOnlyWhenItExists) {
  TempDir d;
  const std::string ed = d.write("myedit", "#!/bin/sh\n");
  Program p;
  p.writeIni("[Style]\nFavorite Editor=" + ed + "\n");
  p.start();
  EXPECT_TRUE(p.Setup().FavoriteEditor.checked);
  EXPECT_EQ(p.Setup().EditorProgram(), ed);
  EXPECT_TRUE(StyleDialog::EditorExists("sh"));  // found on PATH
  EXPECT_FALSE(StyleDialog::EditorExists("Notepad.exe-not-here"));
  p.Setup().FavoriteEditor.checked = false;
  EXPECT_NE(p.Setup().EditorProgram(), ed);
}

// --- the drawing surface and the window frame ---

TEST(Surface, ResetImageFollowsThePanelAndTheAxisFont) {
  Program p;
  p.desk.ppi = 120;  // ScreenScale 1.25
  p.start();
  MainWindowLogic& F = p.F();
  F.ClientWidth = 703;
  F.ClientHeight = 535;
  F.FormResize();
  const Session& S = p.S();
  EXPECT_EQ(S.Yoff, 6);  // Round(6.25)
  EXPECT_EQ(S.ImageWidth, 700);
  EXPECT_EQ(S.ImageHeight, 500);  // 535 - Round(1.25 * 28)
  EXPECT_EQ(S.Xmax, 700);
  EXPECT_EQ(S.YAxis, 500 - 37);
  EXPECT_EQ(S.Ymax, 500 - 37 - 12);
  EXPECT_EQ(p.surface.width(), 700);
  EXPECT_EQ(p.surface.height(), 500);
  EXPECT_EQ(S.Shift_Prev, -1);
  EXPECT_FALSE(F.Image1.visible);  // nothing open
}

TEST(Surface, ResizeBeforeTheSettingsAreLoadedDoesNothing) {
  Program p;
  p.app = std::make_unique<App>(p.desk, p.exe());
  p.app->S.Bitmap = &p.surface;
  p.F().ClientWidth = 300;
  p.F().ClientHeight = 200;
  p.F().FormResize();
  EXPECT_EQ(p.surface.width(), 600);
}

TEST(MainFrame, SetOriginKeepsDialogsOnTheScreen) {
  Program p;
  p.start();
  MainWindowLogic& F = p.F();
  F.Left = 100;
  F.Top = 70;
  F.Width = 600;
  StyleDialog& D = p.Setup();
  D.Width = 300;
  F.SetOrigin(D);
  EXPECT_EQ(D.Left, 700);
  EXPECT_EQ(D.Top, 70);
  F.Left = 1500;
  F.SetOrigin(D);
  EXPECT_EQ(D.Left, 1500 - 300);  // no room on the right: to the left, off the plot
  EXPECT_EQ(D.Top, 70);
}

TEST(MainFrame, HelpOpensThePageBesideTheProgram) {
  Program p;
  p.start();
  p.F().Help1Click();  // not installed
  EXPECT_TRUE(p.desk.opened.empty());
  ASSERT_EQ(p.desk.messages.size(), 1u);
  EXPECT_EQ(p.desk.messages[0], "Cannot show the help file " + p.dir.file("help/index.html"));
  std::filesystem::create_directory(p.dir.file("help"));
  p.dir.write("help/index.html", "<html></html>");
  p.F().Help1Click();
  ASSERT_EQ(p.desk.opened.size(), 1u);
  EXPECT_EQ(p.desk.opened[0], p.dir.file("help/index.html"));
  EXPECT_EQ(p.desk.messages.size(), 1u);
}

// Installed, the program is prefix/bin/sorvel and its help and examples are in prefix/share/sorvel.
TEST(MainFrame, InstalledProgramFindsHelpAndExamplesUnderShare) {
  TempDir t;
  std::filesystem::create_directories(t.file("usr/bin"));
  std::filesystem::create_directories(t.file("usr/share/sorvel/help"));
  std::filesystem::create_directories(t.file("usr/share/sorvel/examples"));
  t.write("usr/share/sorvel/help/index.html", "<html></html>");
  ScriptedDesktop desk;
  MemCanvas surface{600, 300};
  App app(desk, t.file("usr/bin/sorvel"));
  app.S.Bitmap = &surface;
  app.mainWindow->FormCreate();
  EXPECT_EQ(app.ResourceDir(), t.file("usr/share/sorvel/"));
  // The open dialog first shows the folder holding the examples.
  EXPECT_EQ(app.S.FID_Dir, t.file("usr/share/sorvel/"));
  app.mainWindow->Help1Click();
  EXPECT_TRUE(desk.messages.empty());
  ASSERT_EQ(desk.opened.size(), 1u);
  EXPECT_EQ(desk.opened[0], t.file("usr/share/sorvel/help/index.html"));
}

TEST(MainFrame, MenuStartsAsTheTableSays) {
  Program p;
  p.start();
  const MainWindowLogic& F = p.F();
  struct Item {
    const Control* c;
    const char* caption;
    const char* hint;
    bool enabled;
  };
  const Item items[] = {
      {&F.SetUp1, "&Style", "Several conditions", true}, {&F.FID1, "&FID", "get FID data", true},
      {&F.FT1, "F&T", "Do FT!", false},                  {&F.Phase, "&Phase", "Adjust phases", false},
      {&F.OutPut, "&OutPut", "Output data", false},       {&F.Param, "P&aram", "", false},
      {&F.Help1, "&Help", "", true},                      {&F.Quit4, "&Quit", "Bye bye...", true},
  };
  for (const auto& it : items) {
    EXPECT_EQ(it.c->caption, it.caption);
    EXPECT_EQ(it.c->hint, it.hint);
    EXPECT_EQ(it.c->enabled, it.enabled) << it.caption;
  }
  EXPECT_FALSE(F.XYBar.visible);
  EXPECT_FALSE(F.GoBackPanel.visible);
  EXPECT_TRUE(F.WelcomeTitle.visible);
}

}  // namespace
}  // namespace sorvel
