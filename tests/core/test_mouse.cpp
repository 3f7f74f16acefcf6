#include <gtest/gtest.h>

#include <set>

#include "AppFixture.h"
#include "RealData.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/PeakDialog.h"
#include "display/Plot1D.h"
#include "basics/Color.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"

using namespace sorvel;

namespace {
constexpr Color White = 0xFFFFFF, Black = 0x000000;
const ShiftState NoKeys{};
ShiftState Shifted() {
  ShiftState s;
  s.shift = true;
  return s;
}
}  // namespace

class MouseTest : public sorvel::test::AppFixture {
 protected:
  MainWindowLogic& M() { return *app->mainWindow; }
  ShiftDialog& Sh() { return *app->shiftDialog; }

  void SetUp() override {
    AppFixture::SetUp();
    S->Colors = {White, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x808000, 0x404040, Black, White, 0};
    for (int k = 2; k <= 6; ++k) S->NotXorColors[k] = S->Colors[k] ^ 0xFFFFFF ^ S->Colors[9];
    canvas.setPen(Black);
    MakeSpectrum(1024, 10240, 100);
    for (int i = 1; i <= 1024; ++i) S->yr[i] = S->sigr[i];
    S->GetMaxMin();
    S->Y_top = S->max_sig;
    S->Y_bottom = S->min_sig;
    S->DataFile = tmp.file("x.vnp");
    // A measured area also becomes an integral region; its curve would stand on the surface
    // these tests compare pixel for pixel.
    app->peakDialog->ShowIntegrals = false;
    app->Plot->Plot_Axis();
    app->Plot->Plot_Spec();
  }
  void Drag(int x0, int y0, int x1, int y1, ShiftState s = {}) {
    M().Image1MouseDown(MouseButton::Left, s, x0, y0);
    M().Image1MouseMove(s, (x0 + x1) / 2, (y0 + y1) / 2);
    M().Image1MouseMove(s, x1, y1);
    M().Image1MouseUp(MouseButton::Left, s, x1, y1);
  }
  std::set<Color> colours() const { return {canvas.pixels.begin(), canvas.pixels.end()}; }
  static std::int32_t P(int X) { return static_cast<std::int32_t>(Round(X * 1023.0 / 799)) + 1; }
};

TEST_F(MouseTest, CursorLineFollowsTheMouseAndLeavesNoTrace) {
  M().ppmBtnClick();
  ASSERT_TRUE(S->ShiftDlgFlag);
  EXPECT_TRUE(M().ppmBtn.checked);
  const auto before = canvas.pixels;
  M().Image1MouseMove(NoKeys, 100, 20);
  EXPECT_EQ(canvas.pixel(100, 2), S->Colors[2]);
  EXPECT_EQ(canvas.pixel(100, S->YAxis - 1), S->Colors[2]);
  EXPECT_EQ(canvas.pixel(100, S->YAxis + 1), White);
  EXPECT_EQ(S->Shift_Prev, 100);
  EXPECT_EQ(M().XYBarPanels[0], std::to_string(P(100)) + "/1024");
  EXPECT_EQ(Sh().current_point.caption, std::to_string(P(100)));
  for (int x : {200, 201, 799, 0, 350}) M().Image1MouseMove(NoKeys, x, 20);
  EXPECT_EQ(canvas.pixel(100, 2), White);
  EXPECT_EQ(canvas.pixel(350, 2), S->Colors[2]);
  EXPECT_EQ(canvas.penColor, S->Colors[8]);
  EXPECT_EQ(canvas.penMode, PenMode::Copy);
  M().Del_Line();
  EXPECT_EQ(S->Shift_Prev, -1);
  EXPECT_TRUE(canvas.pixels == before);
  M().Del_Line();  // nothing left to remove: nothing drawn
  EXPECT_TRUE(canvas.pixels == before);

  // without the dialog and without "always draw the cursor line" nothing is drawn
  Sh().Hide();
  S->ShowShiftLine = false;
  M().Image1MouseMove(NoKeys, 300, 20);
  EXPECT_TRUE(canvas.pixels == before);
  EXPECT_EQ(M().XYBarPanels[0], std::to_string(P(300)) + "/1024");
}

TEST_F(MouseTest, RedrawsFromTheShiftDialogTakeTheCursorLineAwayFirst) {
  M().ppmBtnClick();
  const auto before = canvas.pixels;
  // the line crosses the trace, then the mouse goes to the dialog
  M().Image1MouseMove(NoKeys, 240, 20);
  Sh().LShiftBtn.OnClick();
  Sh().RShiftBtn.OnClick();
  Sh().DrawBaseLineBox.checked = true;
  Sh().DrawBaseLineBox.OnClick();
  Sh().DrawBaseLineBox.checked = false;
  Sh().DrawBaseLineBox.OnClick();
  M().Del_Line();
  EXPECT_TRUE(canvas.pixels == before);
}

TEST_F(MouseTest, RubberBandLeavesNoTrace) {
  M().ppmBtnClick();
  Sh().MeasureAreaBox.checked = true;
  Sh().MeasureAreaBox.OnClick();
  M().Image1MouseMove(NoKeys, 500, 20);  // a cursor line first: the press removes it
  const auto beforeLine = canvas.pixels;
  M().Image1MouseDown(MouseButton::Left, NoKeys, 100, 40);
  for (auto [x, y] : std::vector<std::pair<int, int>>{{300, 200}, {50, 390}, {1200, 600}, {-30, -20}, {640, 300}})
    M().Image1MouseMove(NoKeys, x, y);
  int band = 0;
  for (int x = 101; x < 640; ++x) band += canvas.pixel(x, 40) == S->Colors[4];
  EXPECT_GT(band, 100);  // dash-dot in the area colour
  M().Image1MouseUp(MouseButton::Left, NoKeys, 640, 300);
  EXPECT_EQ(S->Shift_Prev, -1);
  // the surface is the one before the press, less the cursor line
  M().Image1MouseMove(NoKeys, 500, 20);
  EXPECT_TRUE(canvas.pixels == beforeLine);
  EXPECT_EQ(canvas.penStyle, PenStyle::Solid);
  EXPECT_EQ(Sh().Selected_Point, P(100));
  EXPECT_EQ(Sh().Selected_Point1, P(640));
}

TEST_F(MouseTest, AKeyInTheMiddleOfADragTakesTheBandAwayFirst) {
  M().ppmBtnClick();
  Sh().MeasureAreaBox.checked = true;
  Sh().MeasureAreaBox.OnClick();
  // the band's lower edge runs along the noise floor, through the trace again and again
  const int floor = Sh().DrawnRow(S->yr[P(600)]);
  M().Image1MouseDown(MouseButton::Left, NoKeys, 20, 10);
  M().Image1MouseMove(NoKeys, 780, floor);
  int crossings = 0;
  for (int x = 21; x < 780; ++x) crossings += canvas.pixel(x, floor) == (~S->NotXorColors[4] & 0xFFFFFF);
  ASSERT_GT(crossings, 5);
  EXPECT_TRUE(M().WMKEYDOWN(VK::Up, NoKeys));
  M().Image1MouseMove(NoKeys, 700, 300);
  M().CMMouseWheel(120, NoKeys);
  M().Image1MouseUp(MouseButton::Left, NoKeys, 700, 300);
  // only the background, the trace and the axis remain: no inverted leftovers
  for (Color c : colours()) EXPECT_TRUE(c == White || c == Black) << std::hex << c;
}

TEST_F(MouseTest, DragZoomsAndAClickMarks) {
  const double top = S->Y_top, bottom = S->Y_bottom, s = (top - bottom) / S->Ymax;
  Drag(200, 50, 400, 300);
  EXPECT_EQ(S->start_p, P(200));
  EXPECT_EQ(S->stop_p, P(400));
  EXPECT_DOUBLE_EQ(S->Y_top, top - (50 - S->Yoff) * s);
  EXPECT_DOUBLE_EQ(S->Y_bottom, bottom - (300 - S->Yoff - S->Ymax) * s);
  EXPECT_EQ(S->old_start_p, 1);
  EXPECT_FALSE(S->ExpDlgFlag);
  EXPECT_FALSE(S->MDown);

  // released beyond the image: clamped to its edges
  app->expandDialog->ResetSpc('R');
  Drag(700, 20, 1500, 900);
  EXPECT_EQ(S->start_p, P(700));
  EXPECT_EQ(S->stop_p, 1024);

  // "Keep displayed": the expand dialog comes up after a zoom
  app->expandDialog->ResetSpc('R');
  S->HideMode = true;
  Drag(100, 30, 300, 200);
  EXPECT_TRUE(S->ExpDlgFlag);
  EXPECT_EQ(app->expandDialog->L_point.text, std::to_string(P(100)));

  // a press and release within one pixel is a click: the point is marked; the shift dialog
  // does not come up for it (the ppm button brings it)
  app->expandDialog->Hide();
  app->expandDialog->ResetSpc('R');
  Drag(300, 100, 301, 101);
  EXPECT_EQ(S->start_p, 1);
  EXPECT_EQ(S->stop_p, 1024);
  EXPECT_FALSE(S->ShiftDlgFlag);
  EXPECT_FALSE(M().ppmBtn.checked);
  EXPECT_EQ(Sh().Selected_Point, P(301));
}

TEST_F(MouseTest, ShiftDragMeasuresAnAreaAndNotesIt) {
  const auto before = canvas.pixels;
  Drag(100, 50, 300, 60, Shifted());
  EXPECT_TRUE(canvas.pixels == before);  // the band, drawn in the expand colour, is gone
  EXPECT_TRUE(S->ShiftDlgFlag);
  EXPECT_TRUE(Sh().MeasureAreaBox.checked);
  EXPECT_TRUE(S->MeasureArea);
  EXPECT_EQ(Sh().Selected_Point, P(100));
  EXPECT_EQ(Sh().Selected_Point1, P(300));
  double sum = 0;
  for (int i = P(100); i <= P(300); ++i) sum += S->yr[i];
  EXPECT_NEAR(Sh().Current_Intensity, sum, 1e-9 * std::abs(sum));
  ASSERT_TRUE(S->MemoExist);
  EXPECT_EQ(app->notes->Lines(), std::vector<std::string>{Sh().Selected_S.caption + "ppm -> " + Sh().Selected_I.caption});
  EXPECT_EQ(S->start_p, 1);  // no zoom

  // Shift-click: a peak reading in the notes
  M().Image1MouseDown(MouseButton::Left, Shifted(), 250, 100);
  M().Image1MouseUp(MouseButton::Left, Shifted(), 250, 100);
  EXPECT_EQ(Sh().Selected_Point, P(250));
  EXPECT_EQ(app->notes->Lines().size(), 2u);
  EXPECT_EQ(app->notes->Lines()[1], Sh().Selected_S.caption + " -> " + ShiftDialog::Exp7(S->yr[P(250)]));
}

TEST_F(MouseTest, EnclosingTheBaselineWithTheMouse) {
  M().ppmBtnClick();
  Sh().PageControl1.itemIndex = ShiftDialog::RefPageIndex;
  Sh().BaselineBox.checked = true;
  Sh().BaselineBox.OnClick();
  // points 680 to 760 around the smaller line at 717
  const int y0 = Sh().DrawnRow(S->yr[P(540)]) - 20, y1 = y0 + 40;
  Drag(530, y0, 593, y1);
  double sum = 0;
  int n = 0;
  for (int i = P(530); i <= P(593); ++i) {
    const int r = Sh().DrawnRow(S->yr[i]);
    if (r >= y0 && r <= y1) sum += S->yr[i], ++n;
  }
  ASSERT_GT(n, 0);
  EXPECT_LT(n, P(593) - P(530) + 1);  // the line rises out of the band
  EXPECT_DOUBLE_EQ(S->baseline, sum / n);
  EXPECT_FALSE(Sh().BaselineBox.checked);
  EXPECT_EQ(Sh().PageControl1.itemIndex, ShiftDialog::ShiftPageIndex);
  EXPECT_TRUE(Sh().Shift_Val.enabled);
}

TEST_F(MouseTest, ClickOnTheReferencePageOffersThePoint) {
  M().ppmBtnClick();
  Sh().PageControl1.itemIndex = ShiftDialog::RefPageIndex;
  Drag(400, 100, 400, 100);
  EXPECT_TRUE(Sh().SetRefBtn.enabled);
  EXPECT_EQ(Sh().Ref_Po.text, std::to_string(P(400)));
  EXPECT_EQ(Sh().ReferenceBox.caption, "Click Set! Button to set this");
}

TEST_F(MouseTest, PickingThePhaseCentre) {
  M().PhaseClick();
  ASSERT_TRUE(S->PhaseDlgFlag);
  app->phaseDialog->P_CenterChange.checked = true;
  M().Image1MouseDown(MouseButton::Left, NoKeys, 400, 100);
  EXPECT_FALSE(S->MDown);
  M().Image1MouseUp(MouseButton::Left, NoKeys, 400, 100);
  EXPECT_EQ(S->phase_center, P(400));
  EXPECT_DOUBLE_EQ(S->rpp, (P(400) - 1) / 1024.0);
  EXPECT_FALSE(app->phaseDialog->P_CenterChange.checked);
  // ppm mode is refused while phasing
  M().ppmBtnClick();
  EXPECT_FALSE(S->ShiftDlgFlag);
  EXPECT_TRUE(M().ExpBtn.checked);
  // so a Shift-drag reads nothing, and later drags still zoom
  Drag(100, 50, 300, 60, Shifted());
  EXPECT_FALSE(S->ShiftDlgFlag);
  EXPECT_FALSE(Sh().MeasureAreaBox.checked);
  EXPECT_FALSE(S->MemoExist);
  Drag(100, 50, 300, 200);
  EXPECT_EQ(S->start_p, P(100));
  EXPECT_EQ(S->stop_p, P(300));
}

// While the phase dialog shows: a drag turns the phase (Ctrl: the first order), a click within a
// pixel moves the pivot, Shift-drag still zooms, and the pivot's guide line leaves no trace.
TEST_F(MouseTest, PhasingWithTheMouse) {
  const auto before = canvas.pixels;
  M().PhaseClick();
  ASSERT_TRUE(S->PhaseDlgFlag);
  const double p0 = S->p0, p1 = S->p1;
  const std::int32_t pivot = S->phase_center;
  Drag(400, 200, 401, 201);  // within a pixel: a click
  EXPECT_EQ(S->p0, p0);
  EXPECT_EQ(S->phase_center, P(400));
  EXPECT_FALSE(S->MDown);
  Drag(400, 200, 420, 150);
  EXPECT_EQ(S->p0, p0 + 50 * PhaseDialog::ZeroOrderPerPixel);
  EXPECT_EQ(app->phaseDialog->p0value.text, FloatToStr(S->p0));
  ShiftState ctrl;
  ctrl.ctrl = true;
  Drag(600, 200, 600, 230, ctrl);
  EXPECT_DOUBLE_EQ(S->p1, p1 - 30 * PhaseDialog::FirstOrderPerPixel);
  EXPECT_EQ(S->p0, p0 + 50 * PhaseDialog::ZeroOrderPerPixel);
  EXPECT_EQ(S->phase_center, P(400));
  Drag(200, 50, 600, 300, Shifted());
  EXPECT_EQ(S->start_p, P(200));
  EXPECT_EQ(S->stop_p, P(600));
  EXPECT_DOUBLE_EQ(S->p1, p1 - 30 * PhaseDialog::FirstOrderPerPixel);
  EXPECT_FALSE(S->ShiftDlgFlag);
  // Cancel: the angles and pivot of the opening, and the surface as a redraw leaves it
  app->phaseDialog->CancelBtn.OnClick();
  EXPECT_EQ(S->p0, p0);
  EXPECT_EQ(S->p1, p1);
  EXPECT_EQ(S->phase_center, pivot);
  S->start_p = 1;
  S->stop_p = S->points;
  app->Plot->cls();
  app->Plot->Clr_Axis();
  app->Plot->Plot_Axis();
  app->Plot->Plot_Spec();
  EXPECT_EQ(canvas.pixels, before);
}

TEST_F(MouseTest, KeysAndWheel) {
  S->start_p = 101;
  S->stop_p = 900;  // step 100
  EXPECT_TRUE(M().WMKEYDOWN(VK::Left, NoKeys));
  EXPECT_EQ(S->start_p, 201);
  EXPECT_EQ(S->stop_p, 1000);
  EXPECT_TRUE(M().WMKEYDOWN(VK::Right, Shifted()));  // narrow
  EXPECT_EQ(S->start_p, 301);
  EXPECT_EQ(S->stop_p, 900);
  EXPECT_TRUE(M().WMKEYDOWN('x', NoKeys));
  EXPECT_EQ(S->start_p, 1);
  EXPECT_EQ(S->stop_p, 1024);
  EXPECT_FALSE(M().WMKEYDOWN('Q', NoKeys));
  const double h = S->Y_top - S->Y_bottom, top = S->Y_top;
  M().CMMouseWheel(120, NoKeys);  // forward: the trace moves down
  EXPECT_DOUBLE_EQ(S->Y_top, top + 0.08 * h);
  M().CMMouseWheel(-120, Shifted());
  EXPECT_DOUBLE_EQ(S->Y_top, top + 0.08 * h - 0.02 * h);

  // on an FID of a series the arrows step through it; letters are not taken
  S->status = status_type::FID;
  S->todat = 2;
  std::vector<std::string> steps;
  M().PrevBtn.OnClick = [&] { steps.push_back("<"); };
  M().NextBtn.OnClick = [&] { steps.push_back(">"); };
  EXPECT_TRUE(M().WMKEYDOWN(VK::Right, NoKeys));
  EXPECT_TRUE(M().WMKEYDOWN(VK::Left, NoKeys));
  EXPECT_TRUE(M().WMKEYDOWN(VK::Up, NoKeys));
  EXPECT_EQ(steps, (std::vector<std::string>{">", "<"}));
  EXPECT_FALSE(M().WMKEYDOWN('X', NoKeys));
  S->todat = 1;
  EXPECT_FALSE(M().WMKEYDOWN(VK::Right, NoKeys));
  EXPECT_EQ(steps.size(), 2u);
}

TEST_F(MouseTest, FidReadOut) {
  S->status = status_type::FID;
  S->fr = 10000;
  const struct {
    int fpmode, x;
    const char* point;
    double value;
  } cases[] = {{0, 400, "512/1024", S->sigr[512]}, {1, 0, "1/1024", S->sigi[1]},
               {2, 200, "512/1024", S->sigr[512]}, {2, 600, "512/1024", S->sigi[512]},
               {0, 5000, "1024/1024", S->sigr[1024]}};
  for (const auto& c : cases) {
    S->FPmode = c.fpmode;
    M().Image1MouseMove(NoKeys, c.x, 50);
    EXPECT_EQ(M().XYBarPanels[0], c.point) << c.fpmode << " " << c.x;
    EXPECT_EQ(M().XYBarPanels[2], FloatToStrF(c.value, FloatFormat::General, 8, 0));
    EXPECT_EQ(M().XYBarPanels[3], " 100.00000000 MHz");
  }
  M().Image1MouseMove(NoKeys, 400, 50);
  EXPECT_EQ(M().XYBarPanels[1], "51.100 ms");
  // at the very left edge in real mode there is nothing to read
  S->FPmode = 0;
  M().XYBarPanels[0] = "kept";
  M().Image1MouseMove(NoKeys, 0, 50);
  EXPECT_EQ(M().XYBarPanels[0], "kept");
  // no drags on an FID
  M().Image1MouseDown(MouseButton::Left, NoKeys, 10, 10);
  EXPECT_FALSE(S->MDown);
}

TEST_F(MouseTest, TitleAndStatusBarDoubleClicksAndModeButtons) {
  M().XYBarDblClick();
  EXPECT_EQ(desk.clipboard, "100.00000000");
  M().WMNCLButtonDBLCLK();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0], tmp.path() + "\r\nx.vnp");
  S->DataFile.clear();
  M().WMNCLButtonDBLCLK();
  EXPECT_EQ(desk.messages.size(), 1u);

  M().ppmBtnClick();
  EXPECT_TRUE(S->ShiftDlgFlag);
  M().ExpBtnClick();
  EXPECT_FALSE(S->ShiftDlgFlag);
  EXPECT_TRUE(S->ExpDlgFlag);
  EXPECT_TRUE(M().ExpBtn.checked);
  M().ExpBtnClick();
  EXPECT_FALSE(S->ExpDlgFlag);
  M().ExpBtnClick();
  M().ppmBtnClick();
  EXPECT_FALSE(S->ExpDlgFlag);
  EXPECT_TRUE(S->ShiftDlgFlag);
  M().ppmBtnClick();
  EXPECT_FALSE(S->ShiftDlgFlag);
  EXPECT_TRUE(M().ExpBtn.checked);
  EXPECT_FALSE(M().ppmBtn.checked);
}

// The mouse on a real proton spectrum: Varian 1H in CDCl3, 16384 complex points.
class RealSpectrumMouseTest : public ::testing::Test {
 protected:
  sorvel::test::TempDir tmp;
  sorvel::test::ScriptedDesktop desk;
  std::unique_ptr<App> app;
  MemCanvas canvas{800, 400, White};
  Session* S = nullptr;
  MainWindowLogic& M() { return *app->mainWindow; }
  ShiftDialog& Sh() { return *app->shiftDialog; }

  void SetUp() override {
    tmp.copy(sorvel::test::RealData("varian/1H.fid/procpar"), "x.vnp");
    tmp.copy(sorvel::test::RealData("varian/1H.fid/fid"), "x.vnd");
    app = std::make_unique<App>(desk, tmp.file("sorvel"));
    M().FormCreate();
    S = &app->S;
    S->Bitmap = &canvas;
    M().ClientWidth = S->ImageWidth = S->Xmax = 800;
    M().ClientHeight = S->ImageHeight = 400;
    S->Yoff = 5;
    S->YAxis = 355;
    S->Ymax = 340;
    S->Colors = {White, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0x808000, 0x404040, Black, White, 0};
    for (int k = 2; k <= 6; ++k) S->NotXorColors[k] = S->Colors[k] ^ 0xFFFFFF ^ S->Colors[9];
    canvas.setPen(Black);
    M().Droped_File(tmp.file("x.vnp"));
    ASSERT_EQ(S->status, status_type::FID);
    desk.modal["FT_Conditions"] = [this](DialogBase&) {
      app->ftDialog->OKBtn.OnClick();
      return ModalResult::None;
    };
    M().FT1Click();
    ASSERT_EQ(S->status, status_type::SPEC);
    ASSERT_EQ(S->points, 16384);
  }
  std::int32_t largest() const {
    return static_cast<std::int32_t>(std::max_element(S->yr.begin() + 1, S->yr.begin() + S->points + 1) - S->yr.begin());
  }
  int pixelOf(std::int32_t p) const {
    return static_cast<int>(Round((p - S->start_p) * (S->Xmax - 1.0) / (S->stop_p - S->start_p)));
  }
};

TEST_F(RealSpectrumMouseTest, ZoomMarkMeasureAndEncloseTheBaseline) {
  // the cursor line over the spectrum comes and goes without a trace
  M().ppmBtnClick();
  const auto before = canvas.pixels;
  for (int x : {10, 400, 401, 790}) M().Image1MouseMove(NoKeys, x, 100);
  M().Del_Line();
  EXPECT_TRUE(canvas.pixels == before);
  Sh().Hide();

  // zoom around the largest line, then mark it with a click
  const std::int32_t top = largest();
  const int xc = pixelOf(top);
  M().Image1MouseDown(MouseButton::Left, NoKeys, xc - 10, 0);
  M().Image1MouseMove(NoKeys, xc + 10, 500);
  M().Image1MouseUp(MouseButton::Left, NoKeys, xc + 10, 500);
  ASSERT_LT(S->start_p, top);
  ASSERT_GT(S->stop_p, top);
  EXPECT_LT(S->stop_p - S->start_p, 800);  // fewer points than pixels now
  M().ppmBtnClick();  // a click marks in ppm mode; it does not bring up the dialog by itself
  M().Image1MouseDown(MouseButton::Left, NoKeys, pixelOf(top), 100);
  M().Image1MouseUp(MouseButton::Left, NoKeys, pixelOf(top), 100);
  ASSERT_TRUE(S->ShiftDlgFlag);
  EXPECT_EQ(Sh().Selected_Point, top);
  EXPECT_EQ(Sh().Selected_I.caption, ShiftDialog::Gen7(S->yr[top] - S->baseline));

  // Shift-drag across the view: the area of the line
  M().Image1MouseDown(MouseButton::Left, Shifted(), 0, 100);
  M().Image1MouseMove(Shifted(), 799, 120);
  M().Image1MouseUp(MouseButton::Left, Shifted(), 799, 120);
  double area = 0;
  for (int i = S->start_p; i <= S->stop_p; ++i) area += S->yr[i] - S->baseline;
  EXPECT_EQ(Sh().Selected_Point, S->start_p);
  EXPECT_EQ(Sh().Selected_Point1, S->stop_p);
  EXPECT_NEAR(Sh().Current_Intensity, area, 1e-9 * std::abs(area));
  EXPECT_EQ(app->notes->Lines().size(), 1u);

  // the whole spectrum again; enclose the noise at the high-field end, below the lines
  app->expandDialog->ResetSpc('R');
  Sh().MeasureAreaBox.checked = false;
  Sh().MeasureAreaBox.OnClick();
  Sh().BaselineBox.checked = true;
  Sh().BaselineBox.OnClick();
  const int floor = Sh().DrawnRow(S->yr[S->points - 100]);
  M().Image1MouseDown(MouseButton::Left, NoKeys, 760, floor - 15);
  M().Image1MouseMove(NoKeys, 799, floor + 15);
  M().Image1MouseUp(MouseButton::Left, NoKeys, 799, floor + 15);
  const std::int32_t x0 = Sh().Base_x0, x1 = Sh().Base_x1;
  EXPECT_EQ(x1, S->points);
  auto enclosedMean = [&] {
    double s = 0;
    int n = 0;
    for (int i = x0; i <= x1; ++i) {
      const int r = Sh().DrawnRow(S->yr[i]);
      if (r >= floor - 15 && r <= floor + 15) s += S->yr[i], ++n;
    }
    EXPECT_GT(n, (x1 - x0) / 2);
    return s / n;
  };
  EXPECT_DOUBLE_EQ(S->baseline, enclosedMean());
  EXPECT_LT(std::abs(S->baseline), 0.01 * S->yr[top]);

  // re-phasing: the baseline follows over the same region
  const double old = S->baseline;
  M().PhaseClick();
  app->phaseDialog->p0value.text = FloatToStr(S->p0 + 20);
  app->phaseDialog->OKBtn.OnClick();
  EXPECT_FALSE(S->PhaseDlgFlag);
  // the noise floor rose, and the display was rescaled; the enclosed noise is still all there
  double s = 0;
  for (int i = x0; i <= x1; ++i) s += S->yr[i];
  EXPECT_NEAR(S->baseline, s / (x1 - x0 + 1), 1e-12 * std::abs(S->baseline));
  EXPECT_NE(S->baseline, old);
}
