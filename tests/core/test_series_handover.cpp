// "=": the hand-over file to a second copy (its text, its round trip, its damaged forms), the
// start of the second copy and what that copy makes of it, and "=" with Shift in this window.
#include <gtest/gtest.h>

#include <filesystem>

#include "SeriesFixture.h"
#include "session/HandOver.h"
#include "dialogs/ExpandDialog.h"
#include "basics/Paths.h"

using namespace sorvel;
using sorvel::test::FTConditions;

namespace {

HandOver Sample() {
  HandOver h;
  h.conditions.p0 = 12.5;
  h.conditions.p1 = -3.25;
  h.conditions.pivotFraction = 0.375;
  h.Equal_Phase = true;
  h.conditions.referenceFraction = 0.25;
  h.conditions.referencePPM = 7.26;
  h.points = 8192;
  h.start_p = 100;
  h.stop_p = 4000;
  h.unit = "Hz   ";
  h.AbsOffset = true;
  h.Y_100 = 87.5;
  h.Y_0 = -2.5;
  h.conditions.conditioning.dcOffset.applied = true;
  h.conditions.conditioning.dcOffset.points = 205;
  h.conditions.conditioning.tailCut.applied = false;
  h.conditions.conditioning.tailCut.points = 0;
  h.conditions.conditioning.zeroFill.applied = true;
  h.conditions.conditioning.zeroFill.points = 8192;
  h.conditions.conditioning.headCut.applied = true;
  h.conditions.conditioning.headCut.points = 3;
  h.conditions.conditioning.windowApplied = true;
  h.conditions.conditioning.windowWidth = 1.5;
  h.conditions.conditioning.windowKind = 1;
  h.conditions.swapRealImag = true;
  h.conditions.magnitude = false;
  return h;
}

TEST(HandOverFile, FifteenLinesInTheFixedFieldsAndBackAgain) {
  const HandOver h = Sample();
  const std::string text = HandOverText(h);
  EXPECT_EQ(text,
            " 1.25000000000000E+0001 -3.25000000000000E+0000  3.75000000000000E-0001\n"
            "TRUE\n"
            " 2.50000000000000E-0001  7.26000000000000E+0000\n"
            "8192\n"
            "100 4000\n"
            "Hz   \n"
            "TRUE\n"
            " 8.75000000000000E+0001 -2.50000000000000E+0000\n"
            "TRUE 205\n"
            "FALSE 0\n"
            "TRUE 8192\n"
            "TRUE 3\n"
            "TRUE  1.50000000000000E+0000 1\n"
            "TRUE\n"
            "FALSE\n");
  HandOver back;
  std::string why;
  ASSERT_TRUE(ParseHandOver(text, back, why)) << why;
  EXPECT_EQ(back, h);
  // written on another system: CR LF line ends
  std::string crlf;
  for (char c : text) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  ASSERT_TRUE(ParseHandOver(crlf, back, why)) << why;
  EXPECT_EQ(back, h);
}

TEST(HandOverFile, ATruncatedOrForeignFileIsRefusedWithTheLineAtFault) {
  const std::string good = HandOverText(Sample());
  auto lines = [&](int n) {
    std::string r;
    std::size_t p = 0;
    for (int k = 0; k < n; ++k) p = good.find('\n', p) + 1;
    return good.substr(0, p);
  };
  auto replaced = [&](int line, const std::string& with) {
    std::string r;
    std::size_t b = 0;
    for (int k = 1; b < good.size(); ++k) {
      const std::size_t e = good.find('\n', b);
      r += (k == line ? with : good.substr(b, e - b)) + "\n";
      b = e + 1;
    }
    return r;
  };
  const struct {
    std::string text;
    std::string error;
  } cases[] = {
      {"", "it holds 0 of its 15 lines"},
      {lines(9), "it holds 9 of its 15 lines"},
      {replaced(2, "YES"), "line 2: TRUE or FALSE expected, 'YES' found"},
      {replaced(4, "0"), "line 4: a whole number from 1 to 65536 expected, '0' found"},
      {replaced(5, "4000 100"), "line 5: a whole number from 4000 to 8192 expected, '100' found"},
      {replaced(6, "ppb"), "line 6: a unit (ppm, kHz, Hz or point) expected, 'ppb' found"},
      {replaced(1, " 1.0 nan 0.5"), "line 1: a number expected, 'nan' found"},
      {replaced(13, "TRUE 1.5 7"), "line 13: a whole number from 0 to 2 expected, '7' found"},
      {replaced(9, "TRUE 205 9"), "line 9: the end of the line expected, '9' found"},
  };
  for (const auto& c : cases) {
    HandOver h;
    std::string why;
    EXPECT_FALSE(ParseHandOver(c.text, h, why)) << c.error;
    EXPECT_EQ(why, c.error);
  }
}

class HandOverTest : public sorvel::test::SeriesFixture {
 protected:
  // A first copy with a transformed series, its view narrowed and its unit set.
  std::string FirstCopy() {
    const std::string file = WriteSeries("first", 256, 5, true);
    Open(*app, file);
    S->p0 = 35;
    S->p1 = -3;
    S->rpp = 0.37;
    S->Pick_Phase_Center = false;
    S->Equal_Phase = true;
    Transform(*app, desk, {.zf = 1024, .lb = 20});
    S->start_p = 300;
    S->stop_p = 700;
    S->Uaxis = Axis_Unit::Hz;
    S->rmp = 0.4;
    S->ppm0 = 2.5;
    return file;
  }
};

TEST_F(HandOverTest, EqualWritesTheConditionsAndStartsThisProgramWithOpen) {
  FirstCopy();
  const auto spectrum = Spectrum(*S);
  M().EqualBtnClick();
  ASSERT_EQ(desk.started.size(), 1u);
  EXPECT_EQ(desk.started[0].first, app->ExePath);
  EXPECT_EQ(desk.started[0].second, std::vector<std::string>{"Open"});
  const std::string path = tmp.file("sorvel.tmp");
  HandOver h;
  std::string why;
  ASSERT_TRUE(ParseHandOver(sorvel::test::readFile(path), h, why)) << why;
  EXPECT_EQ(h.conditions.p0, 35);
  EXPECT_EQ(h.points, 1024);
  EXPECT_EQ(h.start_p, 300);
  EXPECT_EQ(h.stop_p, 700);
  EXPECT_EQ(h.unit, "Hz   ");
  EXPECT_TRUE(h.conditions.conditioning.zeroFill.applied);
  EXPECT_EQ(h.conditions.conditioning.zeroFill.points, 1024);
  EXPECT_TRUE(h.conditions.conditioning.windowApplied);
  EXPECT_EQ(h.conditions.conditioning.windowWidth, 20);
  EXPECT_EQ(Spectrum(*S), spectrum);  // this copy goes on unchanged
  EXPECT_TRUE(desk.messages.empty());
}

TEST_F(HandOverTest, ASecondCopyThatCannotStartLeavesNoHandOverBehind) {
  struct NoStart : sorvel::test::ScriptedDesktop {
    bool StartProcess(const std::string&, const std::vector<std::string>&) override { return false; }
  } d;
  MemCanvas c{800, 400, 0xFFFFFF};
  auto a = MakeApp(d, c);
  Open(*a, WriteSeries("s", 128, 2));
  Transform(*a, d, {.zf = 256});
  a->mainWindow->EqualBtnClick();
  EXPECT_FALSE(std::filesystem::exists(tmp.file("sorvel.tmp")));
  EXPECT_EQ(d.messages, std::vector<std::string>{"Cannot start a second copy of Sorvel (" + a->ExePath + ")"});
  a->S.Bitmap = nullptr;
}

TEST_F(HandOverTest, TheSecondCopyProcessesItsDataSetWithTheHandedOverConditions) {
  const std::string first = FirstCopy();
  M().EqualBtnClick();
  const auto screen = Spectrum(*S);
  // the same data under another name, given to the second copy before "Open"
  const std::string other = tmp.copy(first, "other.sm2p");
  tmp.copy(ChangeFileExt(first, ".sm2d"), "other.sm2d");
  sorvel::test::ScriptedDesktop d2;
  MemCanvas c2{800, 400, 0xFFFFFF};
  auto b = MakeApp(d2, c2, {other, "Open"});
  EXPECT_TRUE(b->mainWindow->HandOverPending);
  b->mainWindow->FormShow();
  const Session& T = b->S;
  EXPECT_TRUE(d2.messages.empty()) << d2.messages.front();
  ASSERT_EQ(T.status, status_type::SPEC);
  EXPECT_EQ(T.DataFile, other);
  EXPECT_FALSE(std::filesystem::exists(tmp.file("sorvel.tmp")));
  EXPECT_EQ(T.p0, 35);
  EXPECT_EQ(T.start_p, 300);
  EXPECT_EQ(T.stop_p, 700);
  EXPECT_EQ(T.Uaxis, Axis_Unit::Hz);
  EXPECT_EQ(T.rmp, 0.4);
  EXPECT_EQ(T.ppm0, 2.5);
  EXPECT_TRUE(T.Equal_Operation);
  EXPECT_EQ(b->expandDialog->Y_100.text, "100.000");
  const auto second = Spectrum(T);
  ASSERT_EQ(second.size(), screen.size());
  for (std::size_t i = 0; i < screen.size(); ++i) ASSERT_NEAR(second[i], screen[i], 1e-9 * Largest(screen)) << i;
  // the reference went into the second data set's parameter file
  EXPECT_NE(sorvel::test::readFile(other).find("rmp="), std::string::npos);
  b->S.Bitmap = nullptr;
}

TEST_F(HandOverTest, AMissingStaleOrDamagedHandOverIsNotUsed) {
  const std::string file = WriteSeries("s", 128, 2);
  const std::string path = tmp.file("sorvel.tmp");
  const struct {
    const char* name;
    std::function<void()> prepare;
    std::string message;
    bool removed;
  } cases[] = {
      {"missing", [] {}, "No hand-over file " + path + ": this copy was started without conditions to take over.", false},
      {"damaged", [&] { tmp.write("sorvel.tmp", "TRUE\n"); },
       "The hand-over file " + path + " cannot be used: it holds 1 of its 15 lines", false},
      {"stale",
       [&] {
         tmp.write("sorvel.tmp", HandOverText(Sample()));
         std::filesystem::last_write_time(path, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
       },
       "The hand-over file " + path + " is stale (written 120 minutes ago) and was not used.", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(path);
    c.prepare();
    sorvel::test::ScriptedDesktop d2;
    MemCanvas c2{800, 400, 0xFFFFFF};
    auto b = MakeApp(d2, c2, {file, "Open"});
    b->mainWindow->FormShow();
    EXPECT_EQ(d2.messages, std::vector<std::string>{c.message});
    // nothing asked; the named data set opens as on any start, as an FID
    EXPECT_TRUE(d2.fileDialogs.empty());
    EXPECT_EQ(b->S.status, status_type::FID);
    EXPECT_EQ(b->S.DataFile, file);
    EXPECT_EQ(std::filesystem::exists(path), !c.removed && std::string(c.name) != "missing");
    b->S.Bitmap = nullptr;
  }
}

TEST_F(HandOverTest, ShiftEqualProcessesAnotherDataSetHereAndAFailureKeepsTheSpectrum) {
  FirstCopy();
  const auto screen = Spectrum(*S);
  const std::string other = WriteSeries("other", 256, 3, true);
  desk.shift = true;
  desk.files.push_back(FileDialogResult{other, 1});
  M().EqualBtnClick();
  EXPECT_TRUE(desk.messages.empty()) << desk.messages.front();
  EXPECT_EQ(S->DataFile, other);
  EXPECT_EQ(S->points, 1024);
  EXPECT_EQ(S->todat, 3);
  EXPECT_EQ(S->p0, 35);
  // member 1 of the other set is member 1 of the first: the same spectrum
  const auto again = Spectrum(*S);
  for (std::size_t i = 0; i < screen.size(); ++i) ASSERT_NEAR(again[i], screen[i], 1e-9 * Largest(screen)) << i;
  EXPECT_EQ(M().Caption, "  Sorvel (Ver.1.71)  ：other.sm2p（1/3）");

  // cancelled: nothing changes
  desk.files.push_back(std::nullopt);
  M().EqualBtnClick();
  EXPECT_EQ(S->DataFile, other);
  EXPECT_EQ(Spectrum(*S), again);

  // a set too short for the recorded DC offset: told, and the spectrum stays
  const std::string tiny = WriteSeries("tiny", 16, 2, true);
  desk.files.push_back(FileDialogResult{tiny, 1});
  desk.messages.clear();
  M().EqualBtnClick();
  EXPECT_FALSE(desk.messages.empty());
  EXPECT_EQ(S->DataFile, other);
  EXPECT_EQ(Spectrum(*S), again);
  EXPECT_EQ(S->todat, 3);
}

}  // namespace
