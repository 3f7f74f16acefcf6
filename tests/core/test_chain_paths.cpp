// The window's ways to a spectrum all go through the one processing chain: the FT command, a
// member of a series processed like the one on screen, and the passes of a 2D transform each
// refuse a data set with an overflowing point, with the program's message, and leave what was on
// screen as it was; a spectral width no transform can use is refused when the set is opened.
#include <gtest/gtest.h>

#include "SeriesFixture.h"
#include "UnsoundSets.h"
#include "dialogs/Transform2D.h"
#include "session/Data2D.h"

using namespace sorvel;
using test::Unsound;

namespace {

class ChainPaths : public test::SeriesFixture {
 protected:
  std::string Open(Unsound u) {
    desk.messages.clear();
    const std::string f = test::WriteUnsoundSet(tmp, "s", u);
    SeriesFixture::Open(*app, f);
    return f;
  }
  // The FT command with nothing changed in its dialog.
  void PressFT() {
    desk.modal["FT_Conditions"] = [&](DialogBase&) {
      app->ftDialog->OKBtnClick();
      return ModalResult::None;
    };
    M().FT1Click();
  }
  bool Told(Unsound u) const {
    for (const auto& m : desk.messages)
      if (m.find(test::UnsoundMessage(u)) != std::string::npos) return true;
    return false;
  }
  std::vector<double> Fid() const { return {S->sigr.begin() + 1, S->sigr.begin() + 1 + S->points}; }
};

}  // namespace

TEST_F(ChainPaths, AWidthNoTransformCanUseIsRefusedAtOpen) {
  desk.messages.clear();
  M().Droped_File(test::WriteUnsoundSet(tmp, "s", Unsound::DenormalWidth));
  EXPECT_TRUE(Told(Unsound::DenormalWidth)) << (desk.messages.empty() ? "" : desk.messages.back());
  EXPECT_NE(S->status, status_type::FID);
}

TEST_F(ChainPaths, TheFTCommandRefusesAndTheFidStays) {
  S->AutoDC = false;  // nothing changes the FID in the dialog
  Open(Unsound::OverflowingPoint);
  M().GoBack(3);  // the FID with the point
  ASSERT_EQ(S->datano, 3);
  const auto fid = Fid();
  PressFT();
  EXPECT_TRUE(Told(Unsound::OverflowingPoint)) << (desk.messages.empty() ? "" : desk.messages.back());
  EXPECT_EQ(S->status, status_type::FID);
  EXPECT_EQ(Fid(), fid);
}

TEST_F(ChainPaths, ASeriesMemberIsRefusedAndTheSpectrumOnScreenStays) {
  // Stepping to the member with the point, from a spectrum of a sound one.
  Open(Unsound::OverflowingPoint);
  PressFT();
  ASSERT_EQ(S->status, status_type::SPEC);
  const auto spectrum = Spectrum(*S);
  M().GoBack(3);
  EXPECT_TRUE(Told(Unsound::OverflowingPoint));
  EXPECT_EQ(S->datano, 1);
  EXPECT_EQ(Spectrum(*S), spectrum);
}

TEST_F(ChainPaths, The2DPassesRefuseAndMakeNoMatrices) {
  {
    const Unsound u = Unsound::OverflowingPoint;
    Open(u);
    PressFT();
    ASSERT_EQ(S->status, status_type::SPEC);
    Transform2D t(*S, desk, *app->reader, *app->conditioning, *app->data2D, app->phaseDialog->Absolute_Mode, std::nullopt);
    t.Begin();
    Pass2DSettings ps;
    ps.mode = dsp::AcquisitionMode::Hypercomplex;
    EXPECT_FALSE(t.Rows(ps));
    EXPECT_TRUE(Told(u)) << (desk.messages.empty() ? "" : desk.messages.back());
    EXPECT_FALSE(S->T2_FTed);
    EXPECT_FALSE(S->Buffer_Created);
    EXPECT_TRUE(app->data2D->BufR.Empty());
    // Another try makes its matrices afresh (the flag followed them).
    EXPECT_FALSE(t.Rows(ps));
    EXPECT_FALSE(S->Buffer_Created);
  }
}
