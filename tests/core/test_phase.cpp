/*
 * Checks the phase dialog against a closed form of the correction, and checks its preview, its
 * drawn trace, its controls and buttons, and the lines it writes into parameter files. The helper
 * theta gives each point's angle from p0, from p1 pivoting at phase_center, and from pdiz plus a
 * skew about the middle point; the corrected real value is then cos·sigr + sin·sigi. The tests
 * work on the AppFixture session S: MakeSpectrum fills sigr and sigi, Do_Phase or the dialog's
 * buttons write yr, and OK rewrites parameter files. Messages to the user are collected in
 * desk.messages. RewriteParamText is first tested on strings, then through real files on disk.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

#include "AppFixture.h"
#include "RealData.h"
#include "session/FidReader.h"
#include "basics/Numbers.h"

using namespace sorvel;
using sorvel::test::readFile;

namespace {
// Degrees to radians; theta's result goes straight into std::cos and std::sin.
constexpr double Deg = 0.01745329252;

// The phase of point i written out directly.
double theta(const Session& S, int i, double skew) {
  const int N = S.points;
  // p1 is spread as 5 * p1 over all N points: with N = 1024, p1 = 72 and phase_center = 513, point
  // 256 gets (513 - 1 - 256) * 360 / 1024 = 90 degrees.
  return (S.p0 + (S.phase_center - 1 - i) * 5 * S.p1 / N + (N / 2 - 1 - i) * (S.pdiz + skew) / N) * Deg;
}
}  // namespace

class PhaseTest : public sorvel::test::AppFixture {
 protected:
  PhaseDialog& P() { return *app->phaseDialog; }
};

// Fixed rounds to dig decimals and prints -0.0001 as 0.000 with no minus sign; General drops
// trailing zeros and writes 1e-7 as 1E-7; Exponent uses three exponent digits.
TEST(NumberText, FloatToStrF) {
  const struct {
    double x;
    FloatFormat f;
    int prec, dig;
    const char* want;
  } cases[] = {
      {12.5, FloatFormat::Fixed, 6, 2, "12.50"},
      {7.26, FloatFormat::Fixed, 15, 3, "7.260"},
      {-0.0001, FloatFormat::Fixed, 7, 3, "0.000"},
      {0.5, FloatFormat::Fixed, 15, 6, "0.500000"},
      {12345.6789, FloatFormat::Fixed, 7, 3, "12345.680"},
      {1234.56789, FloatFormat::General, 8, 0, "1234.5679"},
      {20000, FloatFormat::General, 8, 0, "20000"},
      {1e-7, FloatFormat::General, 7, 0, "1E-7"},
      {100.0000001, FloatFormat::General, 8, 0, "100"},
      {1234.5678, FloatFormat::Exponent, 7, 3, "1.234568E+003"},
  };
  for (const auto& c : cases) EXPECT_EQ(FloatToStrF(c.x, c.f, c.prec, c.dig), c.want) << c.x;
}

TEST_F(PhaseTest, DoPhaseMatchesTheClosedForm) {
  MakeSpectrum(1024);
  const struct {
    double p0, p1, pdiz, skew;
    int pc;
  } cases[] = {{0, 0, 0, 0, 1}, {30, 72, 0, 0, 513}, {-45, 13.5, 40, 0, 100}, {10, -7, 0, 15, 900}, {180, 3, -25, 8, 1024}};
  for (const auto& c : cases) {
    S->p0 = c.p0;
    S->p1 = c.p1;
    S->pdiz = c.pdiz;
    S->phase_center = c.pc;
    // The skew is passed to Do_Phase and added to pdiz, as theta does; S->p1 must come back
    // unchanged.
    P().Do_Phase(c.skew);
    double worst = 0;
    for (int i = 1; i <= S->points; ++i) {
      const double t = theta(*S, i, c.skew);
      const double want = std::cos(t) * S->sigr[i] + std::sin(t) * S->sigi[i];
      const double mag = std::hypot(S->sigr[i], S->sigi[i]);
      // The error is scaled by each point's magnitude, floored at 1e-12, so small points weigh as
      // much as tall ones.
      worst = std::max(worst, std::fabs(S->yr[i] - want) / std::max(mag, 1e-12));
    }
    EXPECT_LT(worst, 1e-10) << c.p0 << " " << c.p1 << " " << c.pdiz << " " << c.skew;
    EXPECT_EQ(S->p1, c.p1);
  }
}

TEST_F(PhaseTest, NinetyDegreesGivesTheImaginaryPart) {
  MakeSpectrum(2048);
  S->p0 = 90;
  S->p1 = 0;
  P().Do_Phase(0);
  for (int i = 1; i <= S->points; ++i)
    ASSERT_NEAR(S->yr[i], S->sigi[i], 1e-10 * std::max(1.0, std::hypot(S->sigr[i], S->sigi[i]))) << i;
}

TEST_F(PhaseTest, FirstOrderPivotsAtTheCentrePoint) {
  MakeSpectrum(1024);
  S->p0 = 0;
  S->p1 = 72;  // 360 degrees across the spectrum
  S->phase_center = 513;
  P().Do_Phase(0);
  // theta's first-order term is (phase_center - 1 - i), which is zero at i = 512 when phase_center
  // is 513, so this point keeps its real part.
  EXPECT_NEAR(S->yr[512], S->sigr[512], 1e-9);
  // a quarter of the spectrum further the phase has turned by 90 degrees
  EXPECT_NEAR(S->yr[256], std::cos(90 * Deg) * S->sigr[256] + std::sin(90 * Deg) * S->sigi[256], 1e-9);
}

TEST_F(PhaseTest, AbsoluteModeGivesTheMagnitudeAndKeepsTheData) {
  MakeSpectrum(512);
  const auto r = S->sigr, im = S->sigi;
  P().Absolute_Mode = true;
  S->p0 = 33;
  P().Do_Phase(0);
  // Absolute mode ignores p0 = 33 and gives sqrt(sigr² + sigi²), and it leaves sigr and sigi as
  // they were.
  for (int i = 1; i <= 512; ++i) ASSERT_DOUBLE_EQ(S->yr[i], std::sqrt(r[i] * r[i] + im[i] * im[i]));
  EXPECT_EQ(S->sigr, r);
  EXPECT_EQ(S->sigi, im);
}

TEST_F(PhaseTest, PreviewOfAllPointsEqualsTheFullPhasing) {
  MakeSpectrum(1024);
  S->p0 = 20;
  S->p1 = -11;
  S->pdiz = 35;
  S->phase_center = 300;
  // preview point i stands for spectrum point range.first + i - 1, so in the 200..700 window
  // pyr[1] is yr[200] and there are 501 points.
  for (auto range : {std::pair{1, 1024}, std::pair{200, 700}}) {
    S->start_p = range.first;
    S->stop_p = range.second;
    P().Show_AllBox.checked = true;
    P().Setting();
    P().Phasing();
    ASSERT_EQ(P().plot_point, range.second - range.first + 1);
    P().Do_Phase(0);
    for (int i = 1; i <= P().plot_point; ++i)
      ASSERT_NEAR(P().pyr[i], S->yr[range.first + i - 1], 1e-9) << i;
  }
}

// The preview once drew about one point per two pixels and looked dispersive where the spectrum
// was phased; it now takes every displayed point, whatever the "Show All Points" box says.
TEST_F(PhaseTest, PreviewTakesEveryPointWhateverTheBox) {
  MakeSpectrum(4096);
  S->p0 = 40;
  S->p1 = 0;
  S->start_p = 101;
  S->stop_p = 3100;
  P().Show_AllBox.checked = false;
  P().Setting();
  P().Phasing();
  ASSERT_EQ(P().plot_point, 3000);
  // A step of 1.0 means one preview point for each spectrum point: 3100 - 101 + 1 = 3000.
  EXPECT_DOUBLE_EQ(P().previewStep, 1.0);
  P().Do_Phase(0);
  for (int i = 1; i <= P().plot_point; ++i) ASSERT_NEAR(P().pyr[i], S->yr[100 + i], 1e-9) << i;
  // The first preview point lands on column 0 and the 3000th on column 800, the right end of the
  // plot.
  EXPECT_EQ(P().px[1], 0);
  EXPECT_EQ(P().px[3000], 800);
  // the spectrum itself is not replaced by the preview
  const auto before = S->yr;
  S->p0 = 0;
  // Phasing only redraws the preview with the new p0; yr must stay as it was.
  P().Phasing();
  EXPECT_EQ(S->yr, before);
}

TEST_F(PhaseTest, ResetYFitsThePreview) {
  MakeSpectrum(1024);
  S->Reset_Y_When_Phasing = true;
  P().Setting();
  P().Phasing();
  const auto& v = P().pyr;
  // pyr is indexed from 1, so the search starts at begin() + 1.
  const double hi = *std::max_element(v.begin() + 1, v.begin() + 1 + P().plot_point);
  const double lo = *std::min_element(v.begin() + 1, v.begin() + 1 + P().plot_point);
  EXPECT_DOUBLE_EQ(S->Y_top, hi);
  EXPECT_DOUBLE_EQ(S->Y_bottom, lo);
  // yScale maps the span hi - lo onto the Ymax pixel rows.
  EXPECT_DOUBLE_EQ(P().yScale, S->Ymax / (hi - lo));
}

// The drawn trace is thinned to the pixel columns but must hit exactly the pixels of the full
// polyline through every preview point.
TEST_F(PhaseTest, PlotOutDrawsTheSamePixelsAsTheFullTrace) {
  MakeSpectrum(65536);
  canvas.resize(1000, 400);
  S->ImageWidth = S->Xmax = 1000;
  S->p0 = 25;
  S->p1 = 4;
  S->Y_top = 60;
  S->Y_bottom = -30;  // clips the tallest line
  P().Show_AllBox.checked = true;
  P().Setting();
  // A white field and a black pen, so that the dialog's drawing can be compared pixel by pixel
  // with the reference drawn below.
  canvas.setBrush(0xFFFFFF);
  canvas.fillRect(0, 0, 1000, 400);
  canvas.setPen(0);
  P().Phasing();
  // Here S->plot_point, the thinned drawing, holds at most four points per column.
  EXPECT_LE(S->plot_point, 4 * 1000);

  MemCanvas full(1000, 400);
  std::vector<CanvasPoint> pts;
  const double yScale = S->Ymax / (S->Y_top - S->Y_bottom);
  // The reference polyline takes every preview point: x = (i - 1) * Xmax * previewStep /
  // (total_point - 1), and y is rounded and then clamped to Yoff..Yoff + Ymax, as Y_top = 60
  // requires.
  const double xstep = S->Xmax * P().previewStep / (P().total_point - 1);
  for (int i = 1; i <= P().plot_point; ++i) {
    double y = S->Ymax - Round((P().pyr[i] - S->Y_bottom) * yScale) + S->Yoff;
    y = std::clamp<double>(y, S->Yoff, S->Ymax + S->Yoff);
    pts.push_back({static_cast<int>(Round((i - 1) * xstep)), static_cast<int>(y)});
  }
  full.setPen(0);
  full.polyline(pts);
  EXPECT_EQ(canvas.pixels, full.pixels);
}

TEST_F(PhaseTest, PivotMarkIsRemovedByDrawingItAgain) {
  MakeSpectrum(1024);
  S->phase_center = 400;
  const auto before = canvas.pixels;
  P().p_center();
  EXPECT_NE(canvas.pixels, before);
  // Pivot 400 of 1024 on 800 columns: 399 * 800 / 1023 ≈ 312.02, which rounds to column 312; the
  // mark reaches YAxis + 5.
  const int x = static_cast<int>(Round(399.0 * 800 / 1023));
  EXPECT_NE(canvas.pixel(x, S->YAxis + 5), 0xFFFFFFu);
  // A second call restores every pixel and leaves the pen mode at Copy.
  P().p_center();
  EXPECT_EQ(canvas.pixels, before);
  EXPECT_EQ(canvas.penMode, PenMode::Copy);
  S->phase_center = 1;  // at the end of the range: no mark
  P().p_center();
  EXPECT_EQ(canvas.pixels, before);
}

TEST_F(PhaseTest, SpinsWheelAndTypedAngles) {
  MakeSpectrum(1024);
  P().Show();
  // The coarse spin moves p0 by 10 and the fine spin by 1, and each moves the focus to its value
  // box.
  P().P0SpinCoarse.OnSpin(+1);
  EXPECT_EQ(S->p0, 10);
  EXPECT_EQ(P().p0value.text, "10");
  EXPECT_EQ(P().ActiveControl, "p0value");
  P().P0SpinFine.OnSpin(-1);
  EXPECT_EQ(S->p0, 9);
  P().P1SpinCoarse.OnSpin(-1);
  P().P1SpinFine.OnSpin(+1);
  // p1: -10 from the coarse spin, then +1 from the fine spin, gives -9.
  EXPECT_EQ(S->p1, -9);
  EXPECT_EQ(P().ActiveControl, "p1value");
  // One wheel notch up adds 5 to p1 (-9 to -4), while a notch down takes 1 from p0 (9 to 8).
  EXPECT_TRUE(P().FormMouseWheel(120));
  EXPECT_EQ(S->p1, -4);
  P().ActiveControl = "p0value";
  P().FormMouseWheel(-120);
  EXPECT_EQ(S->p0, 8);

  P().p0value.text = "12.5";
  P().p0value.OnEnter();
  EXPECT_EQ(S->p0, 12.5);
  // "1-2" does not parse: p1 keeps -4 and the box shows it again.
  P().p1value.text = "1-2";
  P().p1value.OnEnter();
  EXPECT_EQ(S->p1, -4);
  EXPECT_EQ(P().p1value.text, "-4");
}

TEST_F(PhaseTest, OriginalCancelAbsoluteAndOk) {
  MakeSpectrum(1024);
  S->p0 = 15;
  S->p1 = 2;
  S->phase_center = 700;
  P().Show();
  EXPECT_TRUE(S->PhaseDlgFlag);
  // Original sets both angles to 0 and the pivot to max_i; Cancel brings back the values from Show
  // and phases the spectrum again with them.
  P().OrgBtn.OnClick();
  EXPECT_EQ(S->p0, 0);
  EXPECT_EQ(S->p1, 0);
  EXPECT_EQ(S->phase_center, S->max_i);
  EXPECT_EQ(P().p0value.text, "0");
  P().CancelBtn.OnClick();
  EXPECT_EQ(S->p0, 15);
  EXPECT_EQ(S->p1, 2);
  EXPECT_EQ(S->phase_center, 700);
  EXPECT_FALSE(P().Visible);
  EXPECT_FALSE(S->PhaseDlgFlag);
  EXPECT_NEAR(S->yr[10], std::cos(theta(*S, 10, 0)) * S->sigr[10] + std::sin(theta(*S, 10, 0)) * S->sigi[10], 1e-9);

  // "Absolute" stays after "Cancel"; only "OK" leaves it
  P().Show();
  // Absolute closes the dialog; after a later Cancel yr is still the magnitude and Y_top is
  // max_sig.
  P().Abs_Mode.OnClick();
  EXPECT_FALSE(P().Visible);
  P().Show();
  P().CancelBtn.OnClick();
  EXPECT_DOUBLE_EQ(S->yr[10], std::hypot(S->sigr[10], S->sigi[10]));
  EXPECT_DOUBLE_EQ(S->Y_top, S->max_sig);

  P().Show();
  // Text that does not parse gives a message and keeps the dialog open.
  P().p0value.text = "abc";
  P().OKBtn.OnClick();
  ASSERT_FALSE(desk.messages.empty());
  EXPECT_EQ(desk.messages.back(), "'abc' is not a valid floating point value");
  EXPECT_TRUE(P().Visible);
  P().p0value.text = "-30";
  P().p1value.text = "5";
  P().OKBtn.OnClick();
  // OK leaves Absolute mode and phases with the typed angles.
  EXPECT_FALSE(P().Absolute_Mode);
  EXPECT_EQ(S->p0, -30);
  EXPECT_EQ(S->p1, 5);
  EXPECT_NEAR(S->yr[10], std::cos(theta(*S, 10, 0)) * S->sigr[10] + std::sin(theta(*S, 10, 0)) * S->sigi[10], 1e-9);
}

TEST_F(PhaseTest, OkAfterTheT2TransformKeepsTheF1Angles) {
  MakeSpectrum(256);
  S->Two_Dim = S->T2_FTed = true;
  S->rpp = 0.125;
  P().Show();
  P().p0value.text = "7";
  P().p1value.text = "-2";
  P().OKBtn.OnClick();
  // After the T2 transform of a 2D set, OK stores the angles as p02 and p12 and the pivot fraction
  // as rpp2.
  EXPECT_EQ(S->p02, 7);
  EXPECT_EQ(S->p12, -2);
  EXPECT_EQ(S->rpp2, 0.125);
}

TEST_F(PhaseTest, CheckBoxesAreQuietWhileTheDialogSetsThem) {
  MakeSpectrum(1024);
  S->Show_All = true;
  P().Show();
  EXPECT_TRUE(P().Show_AllBox.checked);
  EXPECT_EQ(P().plot_point, 1024);
  P().Show_AllBox.checked = false;
  // The click stores the box's state in Show_All for the settings file, yet the box is shown
  // checked again and the preview still has all 1024 points.
  P().Show_AllBox.OnClick();
  EXPECT_FALSE(S->Show_All);  // kept for the settings file
  EXPECT_TRUE(P().Show_AllBox.checked);
  EXPECT_EQ(P().plot_point, 1024);
  P().Reset_Y_W_P.checked = true;
  P().Reset_Y_W_P.OnClick();
  EXPECT_TRUE(S->Reset_Y_When_Phasing);
}

// --- processing lines in parameter files ---

TEST(ParamLines, RewriteRules) {
  // Each ParamLine is a prefix and its full line. If the text already has one of the prefixes,
  // only those lines are replaced where they stand; if it has none, all are added in this order,
  // using the text's own line ends. For smd text they go before the last line that starts with
  // '#', and nothing is written when there is no such line.
  const std::vector<ParamLine> L = {{"p0 =", "p0 = 12.500"}, {"p1 =", "p1 = -3.000"}, {"rpp=", "rpp=R"}};
  const struct {
    const char* name;
    std::string in;
    bool smd;
    std::string want;
  } cases[] = {
      {"replace", "a\np0 =  1.000\nrpp=x\np1 = 2\nz\n", false, "a\np0 = 12.500\nrpp=R\np1 = -3.000\nz\n"},
      {"append", "a\nb", false, "a\nb\np0 = 12.500\np1 = -3.000\nrpp=R\n"},
      {"append to empty", "", false, "p0 = 12.500\np1 = -3.000\nrpp=R\n"},
      {"no pivot line stays so", "p0 =1\np1 =1\n", false, "p0 = 12.500\np1 = -3.000\n"},
      {"crlf kept", "a\r\nb\r\n", false, "a\r\nb\r\np0 = 12.500\r\np1 = -3.000\r\nrpp=R\r\n"},
      {"prefix is exact", "p0=1\nrpp2=4\n", false, "p0=1\nrpp2=4\np0 = 12.500\np1 = -3.000\nrpp=R\n"},
      {"smd before last #", "x\n#1\ny\n#2\nz\n", true, "x\n#1\ny\np0 = 12.500\np1 = -3.000\nrpp=R\n#2\nz\n"},
      {"smd without #", "x\ny\n", true, "x\ny\n"},
      {"smd with line", "#1\np0 =1\n#2\n", true, "#1\np0 = 12.500\n#2\n"},
  };
  for (const auto& c : cases) {
    const std::string once = RewriteParamText(c.in, L, c.smd);
    EXPECT_EQ(once, c.want) << c.name;
    // A second pass must change nothing.
    EXPECT_EQ(RewriteParamText(once, L, c.smd), once) << c.name << " (twice)";
  }
}

TEST_F(PhaseTest, LeavingWritesTheAnglesForEveryHandledExtension) {
  MakeSpectrum(1024);
  const std::string body = "NAME\n";
  // In each case shown, rpp is (phase_center - 1) / points: 256 / 1024 = 0.25 here.
  const std::string want = "NAME\np0 = 12.500\np1 = -3.000\nrpp= 2.50000000000000E-0001\n";
  const struct {
    const char* data;
    const char* param;  // written file, empty: nothing written
  } cases[] = {{"s.cmp", "s.cmp"},   {"s.gxp", "s.gxp"},         {"s.dmp", "s.dmp"},
               {"s.vnp", "s.vnp"},   {"s.sm2p", "s.sm2p"},       {"s.opp", "s.opp"},
               {"s.CMP", "s.CMP"},   {"s.jdf", "s.jdp"},         {"s.als", ""},
               // Files a spectrometer or its export wrote keep theirs in a companion file.
               {"s.dx", "s.dx.sorvel"}, {"s.jdx", "s.jdx.sorvel"}, {"s.tnt", "s.tnt.sorvel"}};
  for (const auto& c : cases) {
    sorvel::test::TempDir dir;
    const std::string data = dir.write(c.data, body);
    const std::string param = c.param[0] ? dir.write(c.param, body) : std::string();
    S->DataFile = data;
    S->p0 = 12.5;
    S->p1 = -3;
    S->phase_center = 257;
    P().Show();
    P().p0value.text = "12.5";
    P().p1value.text = "-3";
    P().OKBtn.OnClick();
    if (param.empty()) {
      EXPECT_EQ(readFile(data), body) << c.data;
    } else {
      EXPECT_EQ(readFile(param), want) << c.data;
      if (param != data) {
        EXPECT_EQ(readFile(data), body) << c.data;
      }
    }
    EXPECT_DOUBLE_EQ(S->rpp, 0.25);
    size_t files = 0;
    // Counting the files in the folder shows that no temporary file stays after the rewrite.
    for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
    EXPECT_EQ(files, param.empty() || param == data ? 1u : 2u) << c.data << ": no temporary file stays";
  }
  EXPECT_TRUE(desk.messages.empty());
}

TEST_F(PhaseTest, SmdGetsTheLinesBeforeItsLastHashLine) {
  MakeSpectrum(1024);
  const std::string path = tmp.write("series.smd", "a\n#\n1 2\n3 4\n");
  S->DataFile = path;
  S->phase_center = 513;
  P().Show();
  P().p0value.text = "1";
  P().p1value.text = "2";
  P().OKBtn.OnClick();
  // The lines go before the only "#" line; the numbers are padded to a fixed width ("p0 =
  // 1.000"), and 513 of 1024 gives rpp 0.5.
  EXPECT_EQ(readFile(path), "a\np0 =  1.000\np1 =  2.000\nrpp= 5.00000000000000E-0001\n#\n1 2\n3 4\n");
  const std::string once = readFile(path);
  P().Show();
  P().OKBtn.OnClick();
  EXPECT_EQ(readFile(path), once);
}

TEST_F(PhaseTest, TwoDimensionalLinesAfterTheT2Transform) {
  MakeSpectrum(1024);
  const std::string path = tmp.write("x.cmp", "p0 =  3.000\n");
  S->DataFile = path;
  S->Two_Dim = S->T2_FTed = true;
  S->phase_center = 257;
  P().Show();
  P().p0value.text = "4";
  P().p1value.text = "0";
  P().OKBtn.OnClick();
  // "p0 =" matches none of the 2D prefixes, so the old line stays and p02, p12 and rpp2 are all
  // added.
  EXPECT_EQ(readFile(path), "p0 =  3.000\np02 =  4.000\np12 =  0.000\nrpp2= 2.50000000000000E-0001\n");
}

TEST_F(PhaseTest, AFileThatCannotBeRewrittenStaysAsItWas) {
  MakeSpectrum(1024);
  const std::string body = "p0 =  1.000\n";
  // A read-only parameter file is made writable when the lines are written, after telling the
  // user once; a second write says nothing more.
  const std::string ro = tmp.write("ro.cmp", body);
  ::chmod(ro.c_str(), 0444);
  S->DataFile = ro;
  P().Show();
  P().p0value.text = "9";
  P().OKBtn.OnClick();
  ASSERT_EQ(desk.messages.size(), 1u);
  // The message is given only the first time; the second OK below writes again without saying
  // anything.
  EXPECT_EQ(desk.messages[0], ro + " is read-only. The phase and reference are kept in it, so it is made writable for you.");
  EXPECT_EQ(readFile(ro).substr(0, 12), "p0 =  9.000\n");
  EXPECT_EQ(S->p0, 9);
  P().Show();
  P().p0value.text = "7";
  P().OKBtn.OnClick();
  EXPECT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(readFile(ro).substr(0, 12), "p0 =  7.000\n");
  desk.messages.clear();

  // read-only folder
  sorvel::test::TempDir dir;
  const std::string inRo = dir.write("f.cmp", body);
  ::chmod(dir.path().c_str(), 0555);
  S->DataFile = inRo;
  P().Show();
  P().p0value.text = "8";
  P().OKBtn.OnClick();
  ::chmod(dir.path().c_str(), 0755);
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(readFile(inRo), body);
  size_t files = 0;
  for (auto& e : std::filesystem::directory_iterator(dir.path())) (void)e, ++files;
  EXPECT_EQ(files, 1u);

  // missing parameter file
  S->DataFile = tmp.file("gone.jdf");
  P().Show();
  // A .jdf looks for a .jdp beside it; when that file is missing the message names it and no file
  // is created.
  P().OKBtn.OnClick();
  ASSERT_EQ(desk.messages.size(), 2u);
  EXPECT_NE(desk.messages[1].find("gone.jdp"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(tmp.file("gone.jdp")));
}

// A real JCAMP-DX file (CRLF lines): the phase and reference lines are added after its last
// line in its own line ends, every original byte stays, and a second pass changes nothing.
// A real parameter file keeps every byte it had and gets the lines in its own line ends; an
// export the spectrometer wrote stays as it is and the lines go to its companion file.
TEST_F(PhaseTest, RealParameterFileKeepsEveryOriginalByte) {
  const struct {
    const char* src;
    const char* name;
    const char* written;
    const char* eol;
  } cases[] = {
      {"bruker/aspirin_1h_300_xwinnmr/1/acqus", "aspirin.dmp", "aspirin.dmp", "\n"},
      {"jcampdx/aspirin_1h_bruker/1h.fid.dx", "aspirin.dx", "aspirin.dx.sorvel", "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.src);
    const std::string src = sorvel::test::RealData(c.src);
    MakeSpectrum(8192);
    sorvel::test::TempDir dir;
    const std::string path = dir.copy(src, c.name), written = dir.file(c.written);
    const std::string original = readFile(path);
    S->DataFile = path;
    S->phase_center = 2049;
    S->ppm0 = 4.7;
    S->ref_point = 4097;
    P().Show();
    P().p0value.text = "-106.2";
    P().p1value.text = "9.2";
    P().OKBtn.OnClick();
    // Modify_Param_File adds the reference lines rmp and rmv after the phase lines; ref_point 4097
    // of 8192 gives rmp 0.5.
    ASSERT_TRUE(app->shiftDialog->Modify_Param_File());
    const std::string once = readFile(written);
    const std::string eol = c.eol;
    const std::string added = "p0 =-106.200" + eol + "p1 =  9.200" + eol + "rpp= 2.50000000000000E-0001" + eol +
                              "rmp= 5.00000000000000E-0001" + eol + "rmv= 4.70000000000000E+0000p" + eol;
    // A companion file starts with CompanionHeader; the spectrometer's own file keeps every
    // original byte.
    EXPECT_EQ(once, (written == path ? original : CompanionHeader) + added);
    EXPECT_EQ(readFile(path), written == path ? once : original);
    P().Show();
    P().OKBtn.OnClick();
    app->shiftDialog->Modify_Param_File();
    // Another OK and another reference write leave the written file as it was.
    EXPECT_EQ(readFile(written), once);
    EXPECT_TRUE(desk.messages.empty());
  }
}
