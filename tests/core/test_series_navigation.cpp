// The series panel (">", "<", Shift, the index box), "+"/"-" with a second FID, "P&aram", and
// the messages of other running copies.
#include <gtest/gtest.h>

#include "SeriesFixture.h"
#include "dialogs/OtherCopies.h"
#include "dialogs/ExpandDialog.h"
#include "dialogs/StyleDialog.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

using namespace sorvel;

namespace {

class SeriesPanelTest : public sorvel::test::SeriesFixture {
 protected:
  void ExpectMember(int k, int n) {
    std::vector<double> re, im;
    Member(k, n, re, im);
    ASSERT_EQ(S->points, n);
    for (int j = 0; j < n; ++j) {
      ASSERT_EQ(S->sigr[j + 1], re[j]) << "member " << k << " point " << j + 1;
      ASSERT_EQ(S->sigi[j + 1], im[j]) << "member " << k << " point " << j + 1;
    }
  }
};

TEST_F(SeriesPanelTest, StepsThroughTheFIDsOfASeries) {
  Open(*app, WriteSeries("t1", 128, 6));
  EXPECT_TRUE(M().GoBackPanel.visible);
  const struct {
    std::function<void()> act;
    int member;
  } steps[] = {
      {[&] { M().NextBtn.OnClick(); }, 2},
      {[&] { M().NextBtn.OnClick(); }, 3},
      {[&] { M().PrevBtn.OnClick(); }, 2},
      {[&] { desk.shift = true; M().NextBtn.OnClick(); desk.shift = false; }, 6},
      {[&] { M().NextBtn.OnClick(); }, 6},  // the last one: nothing
      {[&] { desk.shift = true; M().PrevBtn.OnClick(); desk.shift = false; }, 1},
      {[&] { M().PrevBtn.OnClick(); }, 1},  // the first one: nothing
      {[&] { M().datano_Edit.text = "4"; M().datano_Edit.OnEnter(); }, 4},
      {[&] { M().datano_Edit.text = "0"; M().datano_Edit.OnEnter(); }, 1},
      {[&] { M().datano_Edit.text = "99"; M().datano_Edit.OnEnter(); }, 6},
      {[&] { M().datano_Edit.text = "x"; M().datano_Edit.OnEnter(); }, 6},
      {[&] { M().WMKEYDOWN(VK::Left, {}); }, 5},
      {[&] { M().WMKEYDOWN(VK::Right, {}); }, 6},
  };
  int k = 0;
  for (const auto& s : steps) {
    SCOPED_TRACE(++k);
    s.act();
    EXPECT_EQ(S->datano, s.member);
    EXPECT_EQ(M().datano_Edit.text, I(s.member));
    EXPECT_EQ(M().Caption, "  Sorvel (Ver.1.71)  ：t1.opp（" + I(s.member) + "/6）");
    ExpectMember(s.member, 128);
    EXPECT_EQ(S->status, status_type::FID);
  }
  EXPECT_TRUE(desk.messages.empty());
}

TEST_F(SeriesPanelTest, OnASpectrumEachMemberIsProcessedLikeTheFirst) {
  Open(*app, WriteSeries("t1", 256, 4));
  S->AutoY = true;
  Transform(*app, desk, {.zf = 512, .lb = 10});
  M().NextBtn.OnClick();
  EXPECT_EQ(S->datano, 2);
  EXPECT_EQ(S->status, status_type::SPEC);
  EXPECT_EQ(S->points, 512);
  const auto two = Spectrum(*S);
  ASSERT_TRUE(P().ProcessFID(2));
  EXPECT_EQ(Spectrum(*S), two);
  EXPECT_EQ(S->Y_top, S->max_sig);  // automatic height
  EXPECT_EQ(app->expandDialog->Y_100.text, "100.0");

  // a member that cannot be read: told, and the spectrum on screen stays
  tmp.write("t1.opd", "short");
  desk.messages.clear();
  M().NextBtn.OnClick();
  EXPECT_FALSE(desk.messages.empty());
  EXPECT_EQ(S->datano, 2);
  EXPECT_EQ(M().datano_Edit.text, "2");
  EXPECT_EQ(Spectrum(*S), two);
}

TEST_F(SeriesPanelTest, StepsKeepTheRecoveringLinesInViewAndShowTheirDelays) {
  const std::string dir = "bruker/inversion_recovery_1h_pseudo2d/1/";
  const std::string dmp = CopyReal(dir + "acqus", dir + "ser", "ir.dmp");
  tmp.copy(test::RealData(dir + "vdlist"), "vdlist");
  Open(*app, dmp);
  ASSERT_EQ(S->todat, 10);
  M().NextBtn.OnClick();
  EXPECT_EQ(M().XYBarPanels[4], "vdlist = 5 s");
  Transform(*app, desk, {.lb = 1});
  ASSERT_FALSE(S->AutoY);
  // 10 ms after the inversion every line points down: the range follows to the new extremes.
  desk.shift = true;
  M().NextBtn.OnClick();
  desk.shift = false;
  ASSERT_EQ(S->datano, 10);
  EXPECT_EQ(M().XYBarPanels[4], "vdlist = 0.01 s");
  S->GetMaxMin();
  EXPECT_LT(S->min_sig, 0);
  EXPECT_EQ(S->Y_top, S->max_sig);
  EXPECT_EQ(S->Y_bottom, S->min_sig);
  // A range the user set stays while stepping.
  S->Y_top = 1e7;
  S->Y_bottom = -2e7;
  M().PrevBtn.OnClick();
  EXPECT_EQ(S->datano, 9);
  EXPECT_EQ(S->Y_top, 1e7);
  EXPECT_EQ(S->Y_bottom, -2e7);
  EXPECT_EQ(M().XYBarPanels[4], "vdlist = 0.1 s");
}

TEST_F(SeriesPanelTest, AddingThenSubtractingTheSameScaledFIDGivesTheFirstBack) {
  const std::string first = WriteSeries("a", 256, 3);
  const std::string second = WriteSeries("b", 256, 3);
  Open(*app, first);
  M().NextBtn.OnClick();  // member 2
  const std::vector<double> re(S->sigr.begin() + 1, S->sigr.begin() + 257), im(S->sigi.begin() + 1, S->sigi.begin() + 257);
  M().AddSubFactorEdit.text = "0.37";
  desk.files.push_back(FileDialogResult{second, 1});
  M().EqualBtn.OnClick();  // "+" on an FID
  EXPECT_EQ(M().EqualBtn.caption, "+");
  EXPECT_FALSE(M().GoBackPanel.visible);
  EXPECT_EQ(M().Caption, "  Sorvel (Ver.1.71)  ：a.opp（2/3）+" + second);
  EXPECT_EQ(S->DataFile, first);
  std::vector<double> r1, i1;
  Member(1, 256, r1, i1);  // the second file is read at its FID 1
  EXPECT_NEAR(S->sigr[10], re[9] + 0.37 * r1[9], 1e-9);
  desk.files.push_back(FileDialogResult{second, 1});
  M().SubtractBtn.OnClick();
  for (int j = 0; j < 256; ++j) {
    ASSERT_NEAR(S->sigr[j + 1], re[j], 1e-12 * 1000) << j;
    ASSERT_NEAR(S->sigi[j + 1], im[j], 1e-12 * 1000) << j;
  }
  // the same FID subtracted from itself: nothing left
  Open(*app, second);
  M().AddSubFactorEdit.text = "1.0";
  desk.files.push_back(FileDialogResult{second, 1});
  M().SubtractBtn.OnClick();
  for (int j = 1; j <= 256; ++j) ASSERT_EQ(S->sigr[j], 0.0);
  EXPECT_TRUE(desk.messages.empty());
}

TEST_F(SeriesPanelTest, TheSecondFIDMustBeOfTheSameKindAndTheShorterLengthStays) {
  const std::string first = WriteSeries("a", 512, 2);
  Open(*app, first);
  const std::vector<double> re(S->sigr.begin(), S->sigr.begin() + 513);
  // shorter: the sum keeps the shorter length
  desk.files.push_back(FileDialogResult{WriteSeries("short", 256, 1), 1});
  M().EqualBtn.OnClick();
  EXPECT_EQ(S->points, 256);
  EXPECT_TRUE(desk.messages.empty());

  Open(*app, first);
  // another spectral width: refused, the first FID stays
  const std::string wide = tmp.write("wide.opp", "point=512\r\ndw=20\r\nsf1=100.5\r\n");
  tmp.copy(ChangeFileExt(first, ".opd"), "wide.opd");
  desk.files.push_back(FileDialogResult{wide, 1});
  M().EqualBtn.OnClick();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_NE(desk.messages[0].find("nothing was added"), std::string::npos);
  EXPECT_EQ(std::vector<double>(S->sigr.begin(), S->sigr.begin() + 513), re);
  EXPECT_EQ(S->DataFile, first);
  EXPECT_EQ(S->fr, 20000);
  // stepping still reads the first data set
  M().NextBtn.OnClick();
  EXPECT_EQ(S->datano, 2);
  ExpectMember(2, 512);
  // an unreadable factor changes nothing
  desk.messages.clear();
  M().AddSubFactorEdit.text = "1..2";
  M().SubtractBtn.OnClick();
  EXPECT_EQ(desk.messages, std::vector<std::string>{"'1..2' is not a valid floating point value"});
  EXPECT_TRUE(desk.fileDialogs.size() == 2u);
}

TEST_F(SeriesPanelTest, ParamShowsTheParameterFileInTheEditorWithoutAShell) {
  StyleDialog& St = *app->styleDialog;
  const std::string file = WriteSeries("with blank", 64, 1);
  Open(*app, file);
  EXPECT_TRUE(M().Param.enabled);
  const std::string editor = tmp.write("my editor", "#!/bin/sh\n");
  struct Case {
    const char* name;
    bool favourite;
    std::string favouriteText;
    std::string program;
    std::vector<std::string> args;
    std::vector<std::string> messages;
  } cases[] = {
      {"favourite with a blank in its path", true, editor, editor, {file}, {}},
      {"favourite with an option", true, "sh -x", "sh", {"-x", file}, {}},
      {"favourite missing", true, "/no/such/editor", St.EditorProgram(), {file}, {"No such file:/no/such/editor"}},
      {"default", false, "", "", {file}, {}},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.name);
    St.FavoriteEditor.checked = c.favourite;
    St.DefaultEditor.checked = !c.favourite;
    St.FavoriteEdit.text = c.favouriteText;
    desk.started.clear();
    desk.messages.clear();
    M().Param.OnClick();
    ASSERT_EQ(desk.started.size(), 1u);
    if (!c.program.empty()) {
      EXPECT_EQ(desk.started[0].first, c.program);
    }
    EXPECT_EQ(desk.started[0].second, c.args);  // the file is one argument, blanks and all
    EXPECT_EQ(desk.messages, c.messages);
    if (!c.favourite || !c.messages.empty()) {
      EXPECT_TRUE(St.DefaultEditor.checked);
    }
  }
}

TEST_F(SeriesPanelTest, AJEOLDeltaSetShowsItsCompanionFileAndAFailedStartIsTold) {
  struct NoStart : sorvel::test::ScriptedDesktop {
    bool StartProcess(const std::string& p, const std::vector<std::string>& a) override {
      started.emplace_back(p, a);
      return false;
    }
  } d;
  MemCanvas c{800, 400, 0xFFFFFF};
  auto a = MakeApp(d, c);
  a->S.status = status_type::FID;
  a->S.DataFile = "/data/x.JDF";
  a->S.mask = ".jdf";
  a->styleDialog->FavoriteEditor.checked = false;
  a->mainWindow->ParamClick();
  ASSERT_EQ(d.started.size(), 1u);
  EXPECT_EQ(d.started[0].second.back(), "/data/x.jdp");
  // the message names the editor tried and why it did not start
  const std::string tried = "\nThe editor tried: " + a->styleDialog->EditorProgram();
  ASSERT_EQ(d.messages.size(), 1u);
  EXPECT_EQ(d.messages[0].rfind("Can not run NotePad.exe?" + tried + ", which ", 0), 0u) << d.messages[0];
  a->styleDialog->FavoriteEditor.checked = true;
  a->styleDialog->FavoriteEdit.text = "/no/such/editor";
  d.messages.clear();
  a->mainWindow->ParamClick();
  ASSERT_EQ(d.messages.size(), 2u);
  EXPECT_EQ(d.messages[0], "No such file:/no/such/editor");
  EXPECT_EQ(d.messages[1].rfind("Even notepad.exe can not be found!" + tried + ", which ", 0), 0u) << d.messages[1];
  a->S.Bitmap = nullptr;
}

TEST_F(SeriesPanelTest, EqualizeAndSameSizeReachTheOtherCopiesAndComeFromThem) {
  struct Copies : sorvel::test::ScriptedDesktop {
    std::vector<std::string> told;
    int TellOtherCopies(const std::string& m) override {
      told.push_back(m);
      return 1;
    }
  } d;
  MemCanvas c{800, 400, 0xFFFFFF};
  auto a = MakeApp(d, c);
  Open(*a, WriteSeries("s", 256, 1));
  Transform(*a, d, {.zf = 1024});
  ExpandDialog& E = *a->expandDialog;
  E.L_point.text = "200";
  E.R_point.text = "600";
  E.Y_100.text = "80.0";
  E.Y_0.text = "10.0";
  E.Button1Click();
  EXPECT_EQ(a->S.start_p, 200);
  EXPECT_EQ(a->S.stop_p, 600);
  ASSERT_EQ(d.told.size(), 1u);
  EXPECT_EQ(d.told[0], "Equalize\t200\t600\t80.000\t10.000");  // the texts as this dialog shows them

  // this copy receives another's view
  a->mainWindow->OtherCopyMessage(EqualizeMessage("10", "90", "100.0", "0.0"));
  EXPECT_EQ(a->S.start_p, 10);
  EXPECT_EQ(a->S.stop_p, 90);
  EXPECT_DOUBLE_EQ(a->S.Y_top, a->S.max_sig);  // min + 100 % of (max - min)

  a->mainWindow->Width = 640;
  a->mainWindow->Height = 480;
  a->styleDialog->SameSizeBtnClick();
  EXPECT_EQ(d.told.back(), "SameSize\t640\t480");
  a->mainWindow->OtherCopyMessage(SameSizeMessage(1000, 700));
  EXPECT_EQ(a->mainWindow->Width, 1000);
  EXPECT_EQ(a->mainWindow->Height, 700);
  for (const char* bad : {"SameSize\t5\t5", "SameSize\tx\t700", "Equalize\t1", "", "Reboot\tnow"})
    a->mainWindow->OtherCopyMessage(bad);
  EXPECT_EQ(a->mainWindow->Width, 1000);
  EXPECT_EQ(a->S.start_p, 10);
  a->S.Bitmap = nullptr;
}

}  // namespace
