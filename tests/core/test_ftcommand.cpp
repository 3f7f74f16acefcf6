#include <gtest/gtest.h>

#include "AppFixture.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/ProcessingUndo.h"

using namespace sorvel;

namespace {
constexpr double Deg = 0.01745329252;
}

class FTCommandTest : public sorvel::test::AppFixture {
 protected:
  MainWindowLogic& M() { return *app->mainWindow; }
  FTConditionsDialog& F() { return *app->ftDialog; }

  // The FID on screen is declared a spectrum in the dialog and "Set" is pressed.
  void DeclareSpectrum() {
    desk.modal["FT_Conditions"] = [&](DialogBase&) {
      F().ThisIsSpec.checked = true;
      F().ThisIsSpecClick();
      F().OKBtn.OnClick();
      return ModalResult::None;
    };
  }
  void LoadFid(int n) {
    MakeSpectrum(n);
    S->status = status_type::FID;
    S->AutoDC = false;
    S->mask = ".cmp";
    S->DataFile = tmp.file("none.cmp");  // no file: nothing is rewritten
  }
};

TEST_F(FTCommandTest, DeclaredSpectrumIsSetUpWithoutTransform) {
  LoadFid(4096);
  const auto re = S->sigr, im = S->sigi;
  S->rpp = 0.25;
  S->p0 = 30;
  S->p1 = 0;
  S->rmp = 0.5;
  S->start_p = 100;
  S->stop_p = 200;
  app->expandDialog->Show();
  DeclareSpectrum();
  M().FT1Click();
  EXPECT_EQ(S->status, status_type::SPEC);
  EXPECT_EQ(S->sigr, re);  // no transform
  EXPECT_EQ(S->sigi, im);
  EXPECT_EQ(S->phase_center, 1025);
  EXPECT_DOUBLE_EQ(S->rpp, 1024.0 / 4096);
  EXPECT_EQ(S->start_p, 1);
  EXPECT_EQ(S->stop_p, 4096);
  EXPECT_EQ(app->shiftDialog->Base_x0, 1);
  EXPECT_EQ(app->shiftDialog->Base_x1, 256);
  EXPECT_EQ(S->ref_point, 2049);
  EXPECT_EQ(S->Dim0.points0, 4096);
  EXPECT_DOUBLE_EQ(S->ppm_per_point, S->Dim0.ppm_per_point0);
  EXPECT_NEAR(S->yr[10], std::cos(30 * Deg) * re[10] + std::sin(30 * Deg) * im[10], 1e-9);
  const double hi = *std::max_element(S->yr.begin() + 1, S->yr.begin() + 4097);
  EXPECT_EQ(S->Y_top, hi);
  EXPECT_TRUE(M().Phase.enabled);
  EXPECT_FALSE(S->ExpDlgFlag);
  EXPECT_FALSE(S->PhaseDlgFlag);
  EXPECT_TRUE(M().MouseModePanel.visible);
  EXPECT_EQ(M().EqualBtn.caption, "=");
  EXPECT_FALSE(M().FT1.enabled);
  EXPECT_TRUE(desk.messages.empty());
}

TEST_F(FTCommandTest, PhaseCentreFromTheStoredFractionOrTheLargestPoint) {
  const struct {
    double rpp;
    bool pick;
    bool largest;
  } cases[] = {{0.25, false, false}, {1.5, false, true}, {0, false, true}, {1.0, false, true}, {0.25, true, true}};
  for (const auto& c : cases) {
    LoadFid(4096);
    S->rpp = c.rpp;
    S->Pick_Phase_Center = c.pick;
    DeclareSpectrum();
    M().FT1Click();
    S->get_maxi();
    EXPECT_EQ(S->phase_center, c.largest ? S->max_i : 1025) << c.rpp << c.pick;
    EXPECT_DOUBLE_EQ(S->rpp, (S->phase_center - 1) / 4096.0);
    EXPECT_FALSE(S->Pick_Phase_Center);
  }
}

TEST_F(FTCommandTest, TransformRefusedKeepsTheFid) {
  LoadFid(3000);  // not a power of two
  desk.modal["FT_Conditions"] = [&](DialogBase&) {
    F().OKBtn.OnClick();
    return ModalResult::None;
  };
  M().FT1Click();
  EXPECT_EQ(S->status, status_type::FID);
  EXPECT_FALSE(M().Phase.enabled);
  EXPECT_TRUE(M().FT1.enabled);
}

// A transform that overflows (values near the largest double) gives no spectrum: the user is
// told, and the FID stays as it was.
TEST_F(FTCommandTest, AResultThatIsNotFiniteKeepsTheFid) {
  LoadFid(1024);
  for (int i = 1; i <= 1024; ++i) S->sigr[i] = S->sigi[i] = 1e308;
  const auto re = S->sigr, im = S->sigi;
  desk.modal["FT_Conditions"] = [&](DialogBase&) {
    F().OKBtn.OnClick();
    return ModalResult::None;
  };
  M().FT1Click();
  EXPECT_EQ(S->status, status_type::FID);
  EXPECT_EQ(S->sigr, re);
  EXPECT_EQ(S->sigi, im);
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0].rfind("Error!! The processing gives a value that is not a number at point ", 0), 0u)
      << desk.messages[0];
  EXPECT_FALSE(M().Phase.enabled);
}

TEST_F(FTCommandTest, CloseLaysOutPanelsAgain) {
  LoadFid(1024);
  S->todat = 4;
  M().GoBackPanel.visible = false;
  M().XYBar.visible = false;
  desk.modal["FT_Conditions"] = [&](DialogBase&) {
    F().CancelBtn.OnClick();
    return ModalResult::None;
  };
  M().FT1Click();
  EXPECT_EQ(S->status, status_type::FID);
  EXPECT_TRUE(M().GoBackPanel.visible);
  EXPECT_TRUE(M().XYBar.visible);
  EXPECT_TRUE(M().EqualPanel.visible);
  // a window closed without a button counts as "Close"
  desk.modal["FT_Conditions"] = [&](DialogBase&) { return ModalResult::Cancel; };
  M().FT1Click();
  EXPECT_EQ(S->status, status_type::FID);
}

TEST_F(FTCommandTest, PanelsAndMenuFollowTheState) {
  struct Case {
    status_type status;
    int todat;
    bool twoDim, t1, t2;
    const char* mask;
    bool ft, output, param, bar, series, arith, mouse;
    const char* eq;
  };
  const Case cases[] = {
      {status_type::none, 1, false, false, false, "", false, false, false, false, false, false, false, "+"},
      {status_type::FID, 1, false, false, false, ".cmp", true, true, true, true, false, true, false, "+"},
      {status_type::SPEC, 1, false, false, false, ".tnt", false, true, false, true, false, true, true, "="},
      {status_type::SPEC, 16, false, false, false, ".sm2p", true, true, true, true, true, true, true, "="},
      {status_type::SPEC, 16, true, true, true, ".2dp", false, true, true, true, true, false, true, "="},
      {status_type::FID, 16, true, false, true, ".jdf", true, true, true, true, true, false, false, "+"},
  };
  S->ImageWidth = 800;
  for (const auto& c : cases) {
    S->status = c.status;
    S->todat = c.todat;
    S->Two_Dim = c.twoDim;
    S->T1_FTed = c.t1;
    S->T2_FTed = c.t2;
    S->mask = c.mask;
    M().Set_Panels();
    const std::string at = std::to_string(static_cast<int>(c.status)) + "/" + std::to_string(c.todat) + c.mask;
    EXPECT_EQ(M().FT1.enabled, c.ft) << at;
    EXPECT_EQ(M().OutPut.enabled, c.output) << at;
    EXPECT_EQ(M().Param.enabled, c.param) << at;
    EXPECT_EQ(M().XYBar.visible, c.bar) << at;
    EXPECT_EQ(M().GoBackPanel.visible, c.series) << at;
    EXPECT_EQ(M().EqualPanel.visible, c.arith) << at;
    EXPECT_EQ(M().MouseModePanel.visible, c.mouse) << at;
    EXPECT_EQ(M().ExpBtn.checked, c.status == status_type::SPEC) << at;
    EXPECT_EQ(M().EqualBtn.caption, c.eq) << at;
  }
  // geometry: on a spectrum only "=" shows, right of the mouse-mode panel
  S->Two_Dim = false;
  S->status = status_type::SPEC;
  S->todat = 1;
  M().Set_Panels();
  EXPECT_EQ(M().EqualBtn.hint, "Process another one");
  EXPECT_EQ(M().EqualPanel.width, M().EqualBtn.width);
  EXPECT_EQ(M().EqualPanel.left, M().MouseModePanel.left + M().MouseModePanel.width);
  EXPECT_EQ(M().XYBar.left, M().MouseModePanel.width + M().EqualPanel.width);
  EXPECT_EQ(M().XYBar.width, 800 - M().XYBar.left);
  // on an FID "+", "-" and the factor, from the left edge; the series panel after them
  S->status = status_type::FID;
  S->todat = 8;
  M().Set_Panels();
  EXPECT_EQ(M().EqualBtn.hint, "Add FID/Spectrum");
  EXPECT_EQ(M().EqualPanel.left, 1);
  EXPECT_EQ(M().EqualPanel.width, M().EqualBtn.width + M().SubtractBtn.width + M().AddSubFactorEdit.width);
  EXPECT_EQ(M().GoBackPanel.left, M().EqualPanel.left + M().EqualPanel.width);
  EXPECT_EQ(M().XYBar.left, M().GoBackPanel.left + M().GoBackPanel.width);
}

TEST_F(FTCommandTest, Resets) {
  F().WndGrp.itemIndex = 2;
  M().ResetFTBool();
  EXPECT_EQ(F().WndGrp.itemIndex, 0);
  S->Two_Dim = S->T1_FTed = S->T2_FTed = true;
  M().Reset_2D();
  EXPECT_FALSE(S->Two_Dim || S->T1_FTed || S->T2_FTed);
}

// "F&T" on a spectrum made here goes back to the FID it was made from: another broadening or size
// gives what a fresh transform with them gives, one Undo brings the first spectrum back, and
// "Close" leaves the spectrum as it was.
class TransformAgainTest : public FTCommandTest {
 protected:
  // The dialog shows `ready` to the test, then takes `lb` and `size` (empty: as offered) and FT.
  void Transform(const std::string& lb, const std::string& size, const std::function<void()>& ready = {}) {
    desk.modal["FT_Conditions"] = [=, this](DialogBase&) {
      if (ready) ready();
      if (!lb.empty()) F().LineBroad.text = lb;
      if (!size.empty()) F().ZFPoint.text = size;
      F().OKBtn.OnClick();
      return ModalResult::None;
    };
    M().FT1Click();
  }
  struct Spectrum {
    std::int32_t points = 0;
    std::vector<double> re, im, phased;
  };
  Spectrum Shown() const {
    const auto n = static_cast<std::ptrdiff_t>(S->points);
    return {S->points, {S->sigr.begin() + 1, S->sigr.begin() + 1 + n}, {S->sigi.begin() + 1, S->sigi.begin() + 1 + n},
            {S->yr.begin() + 1, S->yr.begin() + 1 + n}};
  }
  void Fresh() {
    app->mainWindow->ResetFTBool();
    app->undo->Forget();
    LoadFid(2048);
    S->p0 = 20;
    S->p1 = 5;
    S->rpp = 0.3;
    S->Pick_Phase_Center = false;
  }
};

TEST_F(TransformAgainTest, AnotherBroadeningAndSizeFromTheFid) {
  const struct {
    const char* lb;
    const char* size;
  } cases[] = {{"3", "4096"}, {"0.5", "8192"}, {"0", "1024"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.lb) + " " + c.size);
    Fresh();
    Transform(c.lb, c.size);
    const Spectrum want = Shown();

    Fresh();
    Transform("1", "4096");
    ASSERT_EQ(S->status, status_type::SPEC);
    const Spectrum first = Shown();
    S->p0 = 20.5;  // phased meanwhile: the new spectrum keeps it
    M().Set_Panels();
    EXPECT_TRUE(M().FT1.enabled);
    Transform(c.lb, c.size, [&] {
      // the dialog offers what the spectrum had, on the FID as read
      EXPECT_EQ(S->status, status_type::FID);
      EXPECT_EQ(S->points, 2048);
      EXPECT_EQ(F().LineBroad.text, "1");
      EXPECT_EQ(F().ZFPoint.text, "4096");
      EXPECT_EQ(F().ZFcond.caption, "Not Zero Filled");
    });
    ASSERT_EQ(S->status, status_type::SPEC);
    EXPECT_EQ(S->p0, 20.5);
    S->p0 = 20;
    app->phaseDialog->Do_Phase(0);
    const Spectrum again = Shown();
    EXPECT_EQ(again.points, want.points);
    EXPECT_EQ(again.re, want.re);
    EXPECT_EQ(again.im, want.im);
    EXPECT_EQ(again.phased, want.phased);

    ASSERT_TRUE(app->undo->Undo());
    EXPECT_EQ(S->status, status_type::SPEC);
    EXPECT_EQ(Shown().re, first.re);
    EXPECT_EQ(Shown().im, first.im);
    // the first spectrum can be made again too
    M().Set_Panels();
    EXPECT_TRUE(M().FT1.enabled);
  }
  EXPECT_TRUE(desk.messages.empty());
}

TEST_F(TransformAgainTest, CloseKeepsTheSpectrum) {
  Fresh();
  Transform("1", "4096");
  const Spectrum first = Shown();
  const std::string lastStep = app->undo->UndoName();
  desk.modal["FT_Conditions"] = [&](DialogBase&) {
    F().LineBroad.text = "5";
    F().window.OnClick();  // tried on the FID, then abandoned
    F().CancelBtn.OnClick();
    return ModalResult::None;
  };
  M().FT1Click();
  EXPECT_EQ(S->status, status_type::SPEC);
  EXPECT_EQ(Shown().re, first.re);
  EXPECT_EQ(Shown().phased, first.phased);
  EXPECT_EQ(app->undo->UndoName(), lastStep);
  EXPECT_TRUE(M().Phase.enabled);
}

TEST_F(TransformAgainTest, OnlyASpectrumMadeFromTheFidKept) {
  Fresh();
  Transform("1", "");
  M().Set_Panels();
  EXPECT_TRUE(M().FT1.enabled);
  // another spectrum on screen (another member, a sum): nothing to go back to
  S->sigr[7] += 1;
  M().Set_Panels();
  EXPECT_FALSE(M().FT1.enabled);
  S->sigr[7] -= 1;
  M().Set_Panels();
  EXPECT_TRUE(M().FT1.enabled);
  // a declared spectrum was made from nothing
  Fresh();
  DeclareSpectrum();
  M().FT1Click();
  EXPECT_FALSE(M().FT1.enabled);
}

// The head cut made before the first transform is made again; the status line says so, beside
// the zero fill.
TEST_F(TransformAgainTest, HeadCutKeptAndShown) {
  Fresh();
  Transform("1", "", [&] {
    F().Cut_No.text = "3";
    F().CutBtn.OnClick();
    EXPECT_EQ(F().ZFcond.caption, "3 head points cut");
    F().ZFPoint.text = "4096";
    F().Apply.OnClick();
    EXPECT_EQ(F().ZFcond.caption, "Zero Filled up to 4096, 3 head points cut");
  });
  Transform("2", "", [&] {
    EXPECT_EQ(app->conditioning->Record.headCut.points, 3);
    EXPECT_EQ(F().ZFcond.caption, "3 head points cut");
    EXPECT_EQ(F().ZFPoint.text, "4096");
  });
  EXPECT_EQ(S->points, 4096);
  EXPECT_EQ(app->conditioning->Record.headCut.points, 3);
  EXPECT_EQ(app->conditioning->Record.windowWidth, 2);
}
