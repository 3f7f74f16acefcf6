// The 2D window and its dialogs without a screen: coordinates, clicks, drags, keys, the wheel,
// the contour, expand and output dialogs, on a small synthetic 2D spectrum.
#include <gtest/gtest.h>

#include "TwoDFixture.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/ContourDialog.h"
#include "dsp/AutoLevels.h"
#include "dialogs/ExpandDialog2D.h"
#include "dialogs/OutputDialog2D.h"
#include "dialogs/Slices2D.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"

using namespace sorvel;
using namespace sorvel::test;

class TwoDWindowTest : public TwoDFixture {
 protected:
  static constexpr int Rows = 64, Cols = 128;
  TwoDWindow& W() { return *app->window2D; }

  // A 64 x 128 spectrum with two peaks and a sloping floor, shown in a 201 x 101 map.
  void SetUp() override {
    TwoDFixture::SetUp();
    S->t1_points = Rows;
    S->t2_points = Cols;
    S->points = Rows;
    ASSERT_TRUE(P().Make_2D_Mem());
    for (int j = 1; j <= Rows; ++j)
      for (int i = 1; i <= Cols; ++i)
        P().RR(j, i) = 1000 * std::exp(-(std::pow(j - 20, 2) + std::pow(i - 90, 2)) / 8.0) -
                       600 * std::exp(-(std::pow(j - 45, 2) + std::pow(i - 30, 2)) / 8.0) + 0.01 * (i + j);
    const dsp::Extremes2D e = dsp::FindExtremes(P().RR);
    P().Max_2D = e.max;
    P().Min_2D = e.min;
    P().Max_2D_f1 = e.maxCol;
    P().Max_2D_f2 = e.maxRow;
    P().NewMatrixDone();
    for (Par* d : {&S->Dim1, &S->Dim2}) {
      d->obsrf0 = 400;
      d->ppm00 = 0;
      d->UAxis0 = Axis_Unit::ppm;
    }
    S->Dim1.fr0 = 1600, S->Dim1.points0 = Rows, S->Dim1.ref_point0 = Rows / 2 + 1;
    S->Dim2.fr0 = 6400, S->Dim2.points0 = Cols, S->Dim2.ref_point0 = Cols / 2 + 1;
    S->SetPerPoint(S->Dim1);
    S->SetPerPoint(S->Dim2);
    S->No_of_Contour[1] = 4;
    S->No_of_Contour[2] = 2;
    S->Two_Dim = S->T1_FTed = S->T2_FTed = true;
    S->status = status_type::SPEC;
    S->NotXorColors[2] = 0x00FF00;
    Create_Spec_2D(*app);
    W().Image2D.width = W().F2_Image.width = W().Ax2_Image.width = 201;
    W().Image2D.height = W().F1_Image.height = W().Ax1_Image.height = 101;
    W().FormResize();
    ASSERT_NE(W().Bitmap2D, nullptr);
  }
  std::vector<std::uint32_t> Map() const {
    const auto& m = static_cast<const MemCanvas&>(*app->window2D->Bitmap2D);
    return m.pixels;
  }
  std::vector<std::uint32_t> Trace(bool f1) const {
    const auto& m = static_cast<const MemCanvas&>(f1 ? *app->window2D->BitmapF1 : *app->window2D->BitmapF2);
    return m.pixels;
  }
  void Drag(CanvasPoint a, CanvasPoint b, bool shift = false) {
    ShiftState s;
    s.shift = shift;
    W().Image2DMouseDown(MouseButton::Left, s, a.x, a.y);
    if (a.x != b.x || a.y != b.y) W().Image2DMouseMove(s, b.x, b.y);
    W().Image2DMouseUp(MouseButton::Left, s, b.x, b.y);
  }
  std::array<int, 4> Window() { return {P().f1_start, P().f1_stop, P().f2_start, P().f2_stop}; }
};

TEST_F(TwoDWindowTest, PixelsToPointsAndAxisValues) {
  EXPECT_EQ(W().PointsAt({1, 1}).x, 1);
  EXPECT_EQ(W().PointsAt({1, 1}).y, Rows);  // the last row is at the top
  EXPECT_EQ(W().PointsAt({201, 101}).x, Cols);
  EXPECT_EQ(W().PointsAt({201, 101}).y, 1);
  EXPECT_EQ(W().PointsAt({101, 51}).x, 1 + static_cast<int>(Round(127 * 100 / 200.0)));  // 64.5: halves to even
  EXPECT_DOUBLE_EQ(W().F2Value(Cols / 2 + 1), 0);
  EXPECT_DOUBLE_EQ(W().F2Value(1), 64 * S->Dim2.ppm_per_point0);
  S->Dim2.UAxis0 = Axis_Unit::Hz;
  EXPECT_NEAR(W().F2Value(1), 3200, 1e-9);
  W().Reset_Shift2DBar({1, 1});
  EXPECT_EQ(W().Shift2DBarPanels[0], "F1 64/64");
  EXPECT_EQ(W().Shift2DBarPanels[2], "F2 1/128");
  EXPECT_EQ(W().Shift2DBarPanels[3], "F2= 3200.000 Hz");
}

TEST_F(TwoDWindowTest, CrossHairAndCursorBarsComeOffAgain) {
  const auto clean = Map();
  W().Image2DMouseMove({}, 50, 40);
  EXPECT_NE(Map(), clean);
  W().Image2DMouseMove({}, 60, 30);
  W().Image2DMouseMove({}, 50, 40);
  W().Image2DMouseDown(MouseButton::Left, {}, 50, 40);  // the press takes the cross-hair away
  EXPECT_EQ(Map(), clean);
  W().Image2DMouseUp(MouseButton::Left, {}, 50, 40);
  // A click moved both cursor bars: drawing them back where they were restores the map.
  W().New_f1 = P().Max_2D_f1;
  W().New_f2 = P().Max_2D_f2;
  W().Replot_F1();
  W().Replot_F2();
  EXPECT_EQ(Map(), clean);
}

TEST_F(TwoDWindowTest, ClicksPickTracesDragsZoomOrDoNothing) {
  Drag({150, 20}, {150, 20});
  EXPECT_EQ(W().Current_f1, W().PointsAt({150, 20}).x);
  EXPECT_EQ(W().Current_f2, W().PointsAt({150, 20}).y);
  const auto whole = Window();
  // Two points on one axis neither zooms nor picks.
  const int f1 = W().Current_f1;
  const int dx = 2 * 200 / (Cols - 1) + 1;  // pixels for two columns
  Drag({100, 20}, {100 + dx - 1, 80});
  EXPECT_EQ(W().PointsAt({100 + dx - 1, 80}).x - W().PointsAt({100, 20}).x, 2);
  EXPECT_EQ(Window(), whole);
  EXPECT_EQ(W().Current_f1, f1);
  // A rectangle zooms; at the left edge the columns start at 2, at the bottom the rows at 1.
  const int stop = W().PointsAt({120, 101}).x;
  Drag({0, 50}, {120, 101});
  EXPECT_EQ(P().f2_start, 2);
  EXPECT_EQ(P().f1_start, 1);
  EXPECT_EQ(P().f2_stop, stop);
  // Shift: the point's position and intensity go to the notes, nothing zooms.
  const auto zoomed = Window();
  Drag({60, 40}, {60, 40}, true);
  EXPECT_EQ(Window(), zoomed);
  ASSERT_NE(app->notes, nullptr);
  const auto lines = app->notes->Lines();
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines.back().find("ppm, "), std::string::npos);
  EXPECT_NE(lines.back().find(" -> "), std::string::npos);
}

TEST_F(TwoDWindowTest, ANewBasePlaneFromARectangle) {
  W().ContourDlg->GetBaseBox.checked = true;
  W().ContourDlg->GetBaseBoxClick();
  ASSERT_TRUE(W().Get_Base);
  const auto whole = Window();
  Drag({150, 70}, {200, 100});
  const CanvasPoint a = W().PointsAt({150, 70}), b = W().PointsAt({200, 100});
  EXPECT_DOUBLE_EQ(P().Base_Value, dsp::WindowMean(P().RR, {b.y, a.y, a.x, std::min(b.x, Cols)}));
  EXPECT_FALSE(W().Get_Base);
  EXPECT_FALSE(W().ContourDlg->GetBaseBox.checked);
  EXPECT_EQ(Window(), whole);
}

TEST_F(TwoDWindowTest, KeysMoveWidenAndSqueezeTheWindow) {
  const auto whole = Window();
  // "S" at full view: the traces go and nothing else happens.
  W().FormKeyDown('S', {});
  EXPECT_EQ(Window(), whole);
  EXPECT_TRUE(std::all_of(Trace(true).begin(), Trace(true).end(), [](std::uint32_t p) { return p == 0xFFFFFF; }));
  // "Z" squeezes by a twentieth on each side; Right at the left edge keeps the window.
  W().FormKeyDown('Z', {});
  EXPECT_EQ(Window(), (std::array<int, 4>{1 + Rows / 20, Rows - Rows / 20, 1 + Cols / 20, Cols - Cols / 20}));
  W().FormKeyDown('X', {});
  W().FormKeyDown(VK::Right, {});
  EXPECT_EQ(P().f2_start, 1);
  EXPECT_EQ(P().f2_stop, Cols);
  ShiftState sh;
  sh.shift = true;
  W().FormKeyDown(VK::Right, sh);  // Shift+Right squeezes F2
  EXPECT_EQ(P().f2_start, 1 + Cols / 20);
  W().FormKeyDown(VK::Down, {});   // Down moves F1 by a twentieth, keeping its width
  EXPECT_EQ(P().f1_stop, Rows);
  W().FormKeyDown('A', {});
  EXPECT_EQ(Window(), whole);
  EXPECT_FALSE(W().FormKeyDown('Q', {}));
  // The whole-range keys redraw without new sums: those of the last window stay.
  for (const int key : {'A', 'R', 'X', 'Y'}) {
    SCOPED_TRACE(static_cast<char>(key));
    W().FormKeyDown('Z', {});
    const auto f1 = P().Sum_F1, f2 = P().Sum_F2;
    W().FormKeyDown(key, {});
    EXPECT_EQ(P().Sum_F1, f1);
    EXPECT_EQ(P().Sum_F2, f2);
  }
}

TEST_F(TwoDWindowTest, WheelStepsATraceAndModesSwitchWhatItShows) {
  const int f2 = W().Current_f2, f1 = W().Current_f1;
  W().FormMouseWheel(120, {});
  EXPECT_EQ(W().Current_f2, f2 + 1);
  ShiftState sh;
  sh.shift = true;
  W().FormMouseWheel(-120, sh);
  EXPECT_EQ(W().Current_f1, f1 - 1);
  P().f1_start = 10;
  P().f1_stop = 20;
  W().Current_f2 = 20;
  W().FormMouseWheel(120, {});
  EXPECT_EQ(W().Current_f2, 10);  // wraps within the window
  const auto indiv = Trace(false);
  W().F2_Mode.itemIndex = 2;
  W().F2_ModeClick();
  EXPECT_EQ(W().F2Mode, FMode::Proj);
  EXPECT_NE(Trace(false), indiv);
}

TEST_F(TwoDWindowTest, ContourDialogClampsAndOrdersItsValues) {
  ContourDialog& C = *W().ContourDlg;
  C.FormShow();
  const struct {
    const char *pos, *neg, *hi, *lo;
    int n1, n2;
    double J, K;
    const char *hiShown, *loShown;
  } cases[] = {
      {"4", "2", "20", "80", 4, 2, 0.8, 0.2, "80.00", "20.00"},
      {"0", "150", "100", "0", 1, 100, 0.9999, 0.0001, "99.99", "0.01"},
  };
  for (const auto& c : cases) {
    C.ContourNoP.text = c.pos;
    C.ContourNoN.text = c.neg;
    C.HighestEdit.text = c.hi;
    C.LowestEdit.text = c.lo;
    C.ReplotBtnClick();
    EXPECT_EQ(S->No_of_Contour[1], c.n1);
    EXPECT_EQ(S->No_of_Contour[2], c.n2);
    EXPECT_DOUBLE_EQ(S->UpperLevel, c.J);
    EXPECT_DOUBLE_EQ(S->LowerLevel, c.K);
    EXPECT_EQ(C.HighestEdit.text, c.hiShown);
    EXPECT_EQ(C.LowestEdit.text, c.loShown);
    EXPECT_EQ(W().Plot.Thresh.size(), static_cast<std::size_t>(c.n1 + c.n2));
  }
  // Only the tick step changed: the axis is drawn again, the map is not.
  const auto map = Map();
  C.F1_TickStepEdit.text = "1";
  C.ReplotBtnClick(&C.F1_TickStepEdit);
  EXPECT_EQ(W().TickStep1, 1);
  EXPECT_EQ(Map(), map);
  // Another unit resets the step to twice the suggestion.
  C.F1_Unit.itemIndex = 2;
  C.UnitClick(true);
  EXPECT_EQ(S->Dim1.UAxis0, Axis_Unit::Hz);
  EXPECT_EQ(W().TickStep1, W().SuggestedTick(true));
  EXPECT_EQ(C.F1NotchLabel.caption, "Hz");
  // A size that is no whole number stops with a message.
  C.Size2DXEdit.text = "5x";
  C.ReplotBtnClick();
  ASSERT_FALSE(desk.messages.empty());
  EXPECT_EQ(desk.messages.back(), "'5x' is not a valid integer value");
}

TEST_F(TwoDWindowTest, AutoLevelsStartAFewNoiseWidthsUpAndReachTheLargestPoint) {
  // Noise on the floor, so that the lowest level has something to stand above.
  std::uint32_t seed = 1;
  for (int j = 1; j <= Rows; ++j)
    for (int i = 1; i <= Cols; ++i) {
      seed = seed * 1664525u + 1013904223u;
      P().RR(j, i) += (static_cast<double>(seed >> 8) / (1 << 24) - 0.5) * 4;
    }
  ContourDialog& C = *W().ContourDlg;
  C.FormShow();
  C.ContourNoN.text = "0";
  C.AutoLevelsClick();
  const double noise = dsp::MatrixNoise(P().RR), span = P().Max_2D - P().Base_Value;
  EXPECT_EQ(W().Plot.CMode, dsp::LevelSpacing::Log);
  EXPECT_EQ(S->No_of_Contour[1], 10);
  ASSERT_EQ(W().Plot.Thresh.size(), 10u);
  EXPECT_NEAR(W().Plot.Thresh.front() - P().Base_Value, 5 * noise, 0.01 * span);
  EXPECT_GT(W().Plot.Thresh.back() - P().Base_Value, 0.98 * span);
  EXPECT_LT(W().Plot.Thresh.back(), P().Max_2D);
}

TEST_F(TwoDWindowTest, ExpandDialogPointsUnitsAndCancel) {
  ExpandDialog2D& E = *W().Expand_2D;
  E.FormShow();
  E.f1_startEdit.text = "100";
  E.f1_stopEdit.text = "20";
  E.PointEnter();
  EXPECT_EQ(P().f1_start, 20);
  EXPECT_EQ(P().f1_stop, Rows);  // beyond the matrix: clipped
  // Cancel after Enter puts back the window of the opening.
  E.CancelBtnClick();
  EXPECT_EQ(P().f1_start, 1);
  EXPECT_EQ(P().f1_stop, Rows);
  // RePlot: the axis values win when they change the window.
  E.FormShow();
  E.f2_startEdit.text = "40";
  E.f2_stopEdit.text = "50";
  E.f2_ppm_start.text = ShiftDialog::Fix3(W().F2Value(100));
  E.f2_ppm_stop.text = ShiftDialog::Fix3(W().F2Value(110));
  E.RePlotBtnClick();
  EXPECT_EQ(P().f2_start, 100);
  EXPECT_EQ(P().f2_stop, 110);
  E.FormShow();
  E.f2_startEdit.text = "40";
  E.f2_stopEdit.text = "50";
  E.RePlotBtnClick();
  EXPECT_EQ(P().f2_start, 40);
  EXPECT_EQ(P().f2_stop, 50);
  EXPECT_EQ(E.PPM2F(S->Dim2, W().F2Value(77)), 77);
}

TEST_F(TwoDWindowTest, XyzTableAndSliceFiles) {
  OutputDialog2D& O = *W().OutPut2DDlg;
  O.FormShow();
  P().f1_start = 5, P().f1_stop = 14, P().f2_start = 3, P().f2_stop = 22;
  const std::string xyz = O.XYZText();
  EXPECT_EQ(std::count(xyz.begin(), xyz.end(), '\n'), 10 * 20);
  EXPECT_EQ(xyz.substr(0, 71), E23(W().F2Value(3)) + " " + E23(W().F1Value(5)) + " " + E23(P().RR(5, 3)));
  // An F2 slice of columns 101..300 of a 1024-point axis referenced at 513, 0.01 ppm and
  // 5 Hz per point.
  S->t2_points = 1024;
  dsp::Matrix2D big;
  ASSERT_TRUE(big.Resize(Rows, 1024));
  for (int i = 1; i <= 1024; ++i) big(7, i) = i % 17;
  P().RR = std::move(big);
  P().Sum_F2.assign(1025, 0);
  P().Proj_F2.assign(1025, 0);
  S->Dim2.points0 = 1024, S->Dim2.ref_point0 = 513, S->Dim2.ppm_per_point0 = 0.01, S->Dim2.ppm00 = 0,
  S->Dim2.Hz_per_point0 = 5;
  P().f2_start = 101, P().f2_stop = 300;
  W().Current_f2 = 7;
  const std::string slice = O.OutSlice2();
  EXPECT_EQ(slice.substr(0, slice.find("\r\n", slice.find("\r\n") + 2) + 2),
            "200\r\n" + E23(4.12) + " " + E23(0.01) + " " + E23(2060) + " " + E23(5) + "\r\n");
  EXPECT_EQ(std::count(slice.begin(), slice.end(), '\n'), 203);
  // A flat trace is written as zeros rather than divided by nothing.
  for (int i = 1; i <= 1024; ++i) P().RR(7, i) = 3;
  const std::string flat = O.OutSlice2();
  EXPECT_EQ(flat.find("NAN"), std::string::npos);
  EXPECT_EQ(flat.substr(flat.rfind("\r\n", flat.size() - 3) + 2), E23(0) + "\r\n");
}

TEST_F(TwoDWindowTest, AReferenceOnTheMainScreenReachesItsDimensionAndTheOtherWhenShared) {
  S->ON_Screen = 1;
  S->Recover_Par(S->Dim1);
  S->ppm0 = 4.5;
  W().SameF1F2Shift = true;
  app->slices2D->Store2DReference();
  EXPECT_EQ(S->Dim1.ppm00, 4.5);
  EXPECT_EQ(S->Dim2.ppm00, 4.5);
  W().SameF1F2Shift = false;
  S->ON_Screen = 2;
  S->Recover_Par(S->Dim2);
  S->ppm0 = 1.0;
  app->slices2D->Store2DReference();
  EXPECT_EQ(S->Dim2.ppm00, 1.0);
  EXPECT_EQ(S->Dim1.ppm00, 4.5);
}

TEST_F(TwoDWindowTest, ClosingReleasesTheSetAndWritesTheSettings) {
  S->No_of_Contour[1] = 9;
  Close_Spec_2D(*app);
  EXPECT_EQ(app->window2D, nullptr);
  EXPECT_TRUE(P().RR.Empty());
  EXPECT_FALSE(S->Two_Dim_Mem_Created);
  EXPECT_EQ(app->Ini->ReadInteger("Form2D", "Contour +", 0), 9);
  EXPECT_EQ(app->Ini->ReadString("OutPut2D", "Pen width", ""), "8");
}
