// The processing chain against the window, on a real arrayed data set: the conditions the FT
// command applied to FID 1, replayed by dsp::Process on any FID, give what the FT command gives
// on that FID, bit for bit; and a series replay's conditions give what FidConditioning::Replay, the
// transform, Do_Phase and Calc_Baseline give on the session.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "RealData.h"
#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "dialogs/ShiftDialog.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Canvas.h"
#include "dsp/ProcessingChain.h"
#include "session/FidReader.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/SessionTransform.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/RecordedConditions.h"
#include "basics/TextFormat.h"

using namespace sorvel;

namespace {

// What a user does in the FT dialog before pressing "FT".
struct Script {
  const char* name;
  bool autoDC;
  int zf;         // zero fill or truncate to this length (0: leave)
  int cut;        // head points
  int kind;       // window kind; lb 0: none
  double lb;
  int windows;    // how often "Apply" is pressed in the window group
  bool swapRI;
  bool magnitude;
  double p0, p1;
};

const Script kScripts[] = {
    {"exponential, zero fill", true, 8192, 0, 0, 1.0, 1, false, false, 30, -10},
    {"Gaussian twice, head cut", true, 16384, 3, 1, 2.0, 2, false, false, -45, 20},
    {"manual DC, truncate, swapped", false, 2048, 0, 0, 0.5, 1, true, false, 0, 0},
    {"magnitude", true, 4096, 5, 0, 3.0, 1, false, true, 0, 0},
};

class RecordedConditionsTest : public ::testing::Test {
 protected:
  test::TempDir tmp;
  test::ScriptedDesktop desk;
  std::unique_ptr<App> app;
  MemCanvas canvas{800, 400, 0xFFFFFF};
  Session* S = nullptr;
  std::string file;
  double rppAtFT = 0;
  bool pickAtFT = true;

  void SetUp() override {
    const std::string dir = "bruker/inversion_recovery_1h_pseudo2d/1/";
    tmp.copy(test::RealData(dir + "acqus"), "ir.dmp");
    tmp.copy(test::RealData(dir + "ser"), "ir.dmd");
    file = tmp.file("ir.dmp");
    app = std::make_unique<App>(desk, tmp.file("sorvel"));
    app->S.WriteParamFiles = false;
    app->mainWindow->FormCreate();
    S = &app->S;
    S->Bitmap = &canvas;
    app->mainWindow->ClientWidth = S->ImageWidth = S->Xmax = 800;
    app->mainWindow->ClientHeight = S->ImageHeight = 400;
    S->Yoff = 5;
    S->YAxis = 355;
    S->Ymax = 340;
  }
  void TearDown() override {
    if (S) S->Bitmap = nullptr;
  }

  // Opens the set and loads FID k as the window's stepping does; returns the raw FID.
  std::vector<double> Load(int k) {
    app->mainWindow->Droped_File(file);
    EXPECT_EQ(S->status, status_type::FID);
    if (k > 1) {
      S->datano = static_cast<std::uint16_t>(k);
      app->reader->ReadFID(static_cast<std::uint16_t>(k));
      EXPECT_FALSE(app->reader->File_error);
      app->mainWindow->ResetFTBool();
      S->Signal0 = S->sigr[1];
    }
    std::vector<double> raw(S->sigr.begin() + 1, S->sigr.begin() + 1 + S->o_points);
    raw.insert(raw.end(), S->sigi.begin() + 1, S->sigi.begin() + 1 + S->o_points);
    return raw;
  }

  void FT(const Script& s) {
    app->phaseDialog->Absolute_Mode = s.magnitude;
    S->p0 = s.p0;
    S->p1 = s.p1;
    desk.modal["FT_Conditions"] = [&](DialogBase&) {
      FTConditionsDialog& f = *app->ftDialog;
      f.AutoDCck.checked = s.autoDC;
      f.AutoDCckClick();
      if (!s.autoDC) {
        f.Offset.text = "64";
        f.OffsetEnter();
        f.DCoffClick();
      }
      if (s.zf) {
        f.ZFPoint.text = I(s.zf);
        f.ZF();
      }
      if (s.cut) {
        f.Cut_No.text = I(s.cut);
        f.CutBtnClick();
      }
      f.WndGrp.itemIndex = s.kind;
      f.WndGrpClick();
      for (int w = 0; w < s.windows; ++w) {
        f.LineBroad.text = FloatToStr(s.lb);
        f.lbwind();
      }
      f.SwapRIBox.checked = s.swapRI;
      f.SwapBoxClick();
      rppAtFT = S->rpp;
      pickAtFT = S->Pick_Phase_Center;
      f.OKBtnClick();
      return ModalResult::None;
    };
    app->mainWindow->FT1Click();
    ASSERT_EQ(S->status, status_type::SPEC);
  }

  static dsp::Fid FidOf(const std::vector<double>& raw) {
    const std::size_t n = raw.size() / 2;
    return {std::span<const double>(raw.data(), n), std::span<const double>(raw.data() + n, n),
            static_cast<std::int32_t>(n)};
  }

  void ExpectSessionHolds(const dsp::Spectrum& s, const std::string& what) {
    ASSERT_EQ(s.points, S->points) << what;
    const auto n = static_cast<std::ptrdiff_t>(S->points);
    EXPECT_TRUE(std::equal(s.re.begin(), s.re.end(), S->sigr.begin() + 1)) << what;
    EXPECT_TRUE(std::equal(s.im.begin(), s.im.end(), S->sigi.begin() + 1)) << what;
    EXPECT_TRUE(std::equal(s.yr.begin(), s.yr.begin() + n, S->yr.begin() + 1)) << what;
    EXPECT_EQ(s.baseline, S->baseline) << what;
    EXPECT_EQ(s.pivot, S->phase_center) << what;
  }
};

}  // namespace

TEST_F(RecordedConditionsTest, FIDOnesConditionsGiveTheFTCommandsResultOnEveryFid) {
  for (const Script& s : kScripts) {
    Load(1);
    FT(s);
    ASSERT_TRUE(desk.messages.empty()) << s.name << ": " << desk.messages.front();
    const dsp::Conditions c = AppliedConditions(*S, *app->conditioning, app->phaseDialog->Absolute_Mode,
                                                app->shiftDialog->CurrentBaselineRegion(), rppAtFT, pickAtFT);
    // DC again before the zero fill, the window and "FT": the dialog's own order, kept.
    EXPECT_GE(c.steps.size(), 3u) << s.name;
    for (int k : {1, 4, 10}) {
      const auto raw = Load(k);
      FT(s);
      dsp::Spectrum spec;
      ASSERT_TRUE(dsp::Process(FidOf(raw), c, spec)) << s.name;
      ExpectSessionHolds(spec, std::string(s.name) + ", FID " + I(k));
      EXPECT_EQ(spec.dcRe, S->DC_offset_r) << s.name;
    }
  }
}

TEST_F(RecordedConditionsTest, SeriesReplayConditionsGiveTheSessionsReplay) {
  for (const Script& s : kScripts) {
    Load(1);
    FT(s);
    const dsp::Conditions c = ReplayConditions(*S, *app->conditioning, app->phaseDialog->Absolute_Mode,
                                               app->shiftDialog->CurrentBaselineRegion());
    for (int k : {2, 7}) {
      // The series way on the session: read, replay, transform, phase, baseline.
      S->datano = static_cast<std::uint16_t>(k);
      app->reader->ReadFID(static_cast<std::uint16_t>(k));
      S->points = S->o_points;
      std::vector<double> raw(S->sigr.begin() + 1, S->sigr.begin() + 1 + S->o_points);
      raw.insert(raw.end(), S->sigi.begin() + 1, S->sigi.begin() + 1 + S->o_points);
      S->Array_Process = true;
      app->conditioning->Replay(app->conditioning->Record.windowKind, true);
      if (S->Swap_RI) ASSERT_TRUE(app->transform->fft(&S->sigr[1], &S->sigi[1], S->points));
      else ASSERT_TRUE(app->transform->fft(&S->sigi[1], &S->sigr[1], S->points));
      app->phaseDialog->Do_Phase(0);
      app->shiftDialog->Calc_Baseline();
      S->Array_Process = false;
      dsp::Spectrum spec;
      ASSERT_TRUE(dsp::Process(FidOf(raw), c, spec)) << s.name;
      ExpectSessionHolds(spec, std::string(s.name) + ", series FID " + I(k));
    }
  }
}
