// Reading and processing member N of a series: the same data and the same spectrum as reading
// and transforming that member on its own.
#include <gtest/gtest.h>

#include <filesystem>

#include "SeriesFixture.h"
#include "basics/TextFormat.h"

using namespace sorvel;
using sorvel::test::FTConditions;

namespace {

class SeriesCoreTest : public sorvel::test::SeriesFixture {
 protected:
  // A second program that opens `file`, reads member k as stepping does and transforms it.
  std::vector<double> Alone(const std::string& file, int k, const FTConditions& c, double p0, double p1, double rpp) {
    sorvel::test::ScriptedDesktop d2;
    MemCanvas c2{800, 400, 0xFFFFFF};
    auto b = MakeApp(d2, c2);
    Open(*b, file);
    EXPECT_TRUE(b->seriesDialog->GetTheFID(k));
    b->S.p0 = p0;
    b->S.p1 = p1;
    b->S.rpp = rpp;
    b->S.Pick_Phase_Center = false;
    Transform(*b, d2, c);
    EXPECT_TRUE(d2.messages.empty()) << d2.messages.front();
    auto y = Spectrum(b->S);
    b->S.Bitmap = nullptr;
    return y;
  }

  // Opens `file`, transforms FID 1 with `c` and checks every listed member against Alone().
  void CheckMembers(const std::string& file, const std::vector<int>& members, const FTConditions& c,
                    double tolerance) {
    Open(*app, file);
    S->p0 = 35;
    S->p1 = -3;
    S->rpp = 0.37;
    S->Pick_Phase_Center = false;
    Transform(*app, desk, c);
    const auto screen = Spectrum(*S);
    ASSERT_TRUE(P().ProcessFID(1));
    const auto again = Spectrum(*S);
    ASSERT_EQ(again.size(), screen.size());
    const double scale = Largest(screen);
    for (std::size_t i = 0; i < screen.size(); ++i) ASSERT_NEAR(again[i], screen[i], tolerance * scale) << "FID 1 point " << i + 1;
    for (int k : members) {
      ASSERT_TRUE(P().ProcessFID(k)) << k;
      const auto series = Spectrum(*S);
      const auto alone = Alone(file, k, c, 35, -3, 0.37);
      ASSERT_EQ(series.size(), alone.size()) << k;
      const double s = Largest(alone);
      for (std::size_t i = 0; i < alone.size(); ++i)
        ASSERT_NEAR(series[i], alone[i], tolerance * s) << "FID " << k << " point " << i + 1;
    }
    EXPECT_TRUE(desk.messages.empty()) << desk.messages.front();
  }
};

TEST_F(SeriesCoreTest, GetTheFIDReadsEveryMemberAsStoredAndKeepsThePhaseAndReference) {
  const std::string file = WriteSeries("t1", 256, 7);
  Open(*app, file);
  Transform(*app, desk, {.zf = 1024, .lb = 3});
  S->p0 = 12.5;
  S->rmp = 0.25;
  S->datano = 3;
  std::vector<double> re, im;
  for (int k : {7, 1, 4}) {
    ASSERT_TRUE(P().GetTheFID(k));
    Member(k, 256, re, im);
    EXPECT_EQ(S->points, 256);
    for (int j = 0; j < 256; ++j) {
      ASSERT_EQ(S->sigr[j + 1], re[j]) << k << " " << j;
      ASSERT_EQ(S->sigi[j + 1], im[j]) << k << " " << j;
    }
    EXPECT_EQ(S->p0, 12.5);
    EXPECT_EQ(S->rmp, 0.25);
    EXPECT_EQ(S->datano, 3);
    EXPECT_EQ(S->todat, 7);
  }
  EXPECT_TRUE(desk.messages.empty());
}

TEST_F(SeriesCoreTest, AMemberOutsideTheSeriesOrAnUnknownFormatIsRefusedAndTheBuffersStay) {
  Open(*app, WriteSeries("t1", 128, 3));
  const auto re = S->sigr;
  for (int k : {0, 4, -1}) {
    desk.messages.clear();
    EXPECT_FALSE(P().GetTheFID(k));
    EXPECT_FALSE(P().ProcessFID(k));
    ASSERT_EQ(desk.messages.size(), 2u);
    EXPECT_EQ(desk.messages[0], "FID " + I(k) + " is outside the series 1..3 of t1.opp");
    EXPECT_EQ(S->sigr, re);
  }
  desk.messages.clear();
  S->mask = ".xyz";
  EXPECT_FALSE(P().GetTheFID(1));
  EXPECT_EQ(desk.messages, std::vector<std::string>{"Unknown filetype ->.xyz"});
}

TEST_F(SeriesCoreTest, ProcessFIDEqualsTransformingTheMemberOnItsOwn) {
  const struct {
    const char* name;
    FTConditions c;
    double tolerance;
  } cases[] = {
      {"DC and zero fill", {.zf = 1024}, 1e-12},
      {"exponential window", {.zf = 512, .lb = 20}, 1e-9},
      {"Gaussian window, no DC", {.zf = 1024, .lb = 15, .window = 1, .autoDC = false}, 1e-12},
      {"head cut", {.zf = 512, .cut = 3, .autoDC = false}, 1e-12},
      {"exponential window, no DC", {.zf = 512, .lb = 20, .autoDC = false}, 1e-12},
      {"everything", {.zf = 1024, .lb = 5, .cut = 2}, 1e-9},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    CheckMembers(WriteSeries("t1", 256, 6), {2, 6, 4}, c.c, c.tolerance);
  }
}

TEST_F(SeriesCoreTest, ARecordedStepThatNoLongerAppliesStopsTheProcessing) {
  const std::string file = WriteSeries("t1", 256, 4);
  const std::string wnd = tmp.write("w.wnd", "1\n0.9\n0.8\n0.7\n");
  Open(*app, file);
  desk.files.push_back(FileDialogResult{wnd, 1});
  desk.modal["FT_Conditions"] = [&](DialogBase&) {
    app->ftDialog->WndGrp.itemIndex = 2;
    app->ftDialog->WndGrpClick();
    app->ftDialog->OKBtnClick();
    return ModalResult::None;
  };
  M().FT1Click();
  ASSERT_EQ(S->status, status_type::SPEC);
  ASSERT_TRUE(P().ProcessFID(2));
  std::filesystem::remove(wnd);
  desk.messages.clear();
  EXPECT_FALSE(P().ProcessFID(3));
  EXPECT_EQ(desk.messages, std::vector<std::string>{"No such file? ->" + wnd});
  EXPECT_TRUE(app->conditioning->Record.windowApplied);  // still recorded: the series did not go on without it
}

// Real arrayed data sets: each member processed in the series equals the member on its own.
TEST_F(SeriesCoreTest, RealSeriesMembersEqualTheMembersOnTheirOwn) {
  const struct {
    const char* par;
    const char* data;
    const char* name;
    std::vector<int> members;
    FTConditions c;
  } sets[] = {
      {"varian/satrec2D.fid/procpar", "varian/satrec2D.fid/fid", "satrec.vnp", {12, 5},
       {.zf = 4096, .lb = 200}},
      {"bruker/inversion_recovery_1h_pseudo2d/1/acqus", "bruker/inversion_recovery_1h_pseudo2d/1/ser", "ir.dmp",
       {10, 3}, {.zf = 8192, .lb = 0.5}},
      {"tecmag/dnplab_1d_and_t1/T1.tnt", "", "t1.tnt", {5, 2}, {.zf = 2048, .lb = 2, .autoDC = false}},
      {"tecmag/dnplab_1d_and_t1/T1.tnt", "", "t1dc.tnt", {4}, {.zf = 2048, .lb = 2}},
  };
  for (const auto& set : sets) {
    SCOPED_TRACE(set.name);
    SetUp();
    const std::string file = CopyReal(set.par, set.data, set.name);
    if (file.empty()) GTEST_SKIP() << "missing " << sorvel::test::RealData(set.par);
    CheckMembers(file, set.members, set.c, 1e-9);
  }
}

}  // namespace
