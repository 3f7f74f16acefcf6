/*
 * Tests for the shift dialog, driven through the fixture's app. Each test fills the dialog's edit
 * texts, fires a handler, then checks the Session fields `S` and the texts the dialog shows. The
 * handlers cover setting a reference point and its shift, refusing bad edits, and converting a
 * cursor point to ppm, Hz or kHz. They also cover storing the reference in the ini file, writing
 * reference lines into parameter files, and circular X shifting.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"

using namespace sorvel;
using sorvel::test::readFile;

class ShiftRefTest : public sorvel::test::AppFixture {
 protected:
  // Every test drives the one dialog owned by the fixture's `app` through this reference.
  ShiftDialog& Sh() { return *app->shiftDialog; }
};

TEST_F(ShiftRefTest, ClickedPointDeclaredAsAShiftIsKeptAtTheCentre) {
  MakeSpectrum(1024, 20000, 400.13);
  Sh().Shift_Val.text = "7.26";
  Sh().Ref_Po.text = "100";
  Sh().SetRefBtn.OnClick();
  // The clicked point keeps its 7.26 ppm, but the stored reference moves to the centre point 513
  // (1024/2 + 1), with rmp 0.5.
  EXPECT_EQ(S->ref_point, 513);
  EXPECT_EQ(S->rmp, 0.5);
  EXPECT_NEAR(Sh().GetPPM(100), 7.26, 1e-9);
  EXPECT_EQ(Sh().Ref_Po.text, "513");
  EXPECT_EQ(Sh().rmpEdit.text, "0.500000");
  // The shift box now shows the centre's shift to three decimals, not the 7.26 typed in.
  EXPECT_EQ(Sh().Shift_Val.text, FloatToStrF(S->ppm0, FloatFormat::Fixed, 15, 3));
  EXPECT_FALSE(Sh().SetRefBtn.enabled);
  // the shift scale follows the frequency of 0 ppm
  const double d = 100 - 513;
  // The clicked point lies 413 points below the centre, about 8066 Hz at 20000/1024 Hz per point.
  // nu0 is the frequency of 0 ppm, derived from 400.13, that offset and 7.26 ppm.
  const double nu0 = (400.13 - 1e-6 * d * (20000.0 / 1024)) / (1e-6 * 7.26 + 1);
  EXPECT_DOUBLE_EQ(S->ppm_per_point, 20000 / (1024 * nu0));
  // The reference is also copied into the `Dim0` parameters.
  EXPECT_EQ(S->Dim0.ref_point0, 513);
  EXPECT_DOUBLE_EQ(S->Dim0.ppm00, S->ppm0);
}

TEST_F(ShiftRefTest, CentrePointAtZeroKeepsTheNominalScale) {
  MakeSpectrum(1024, 20000, 100);
  Sh().Shift_Val.text = "0";
  Sh().Ref_Po.text = "513";
  Sh().Ref_Po.OnEnter();
  // With 0 ppm at the centre, nu0 equals the observe frequency 100, so the scale is simply Hz per
  // point divided by 100.
  EXPECT_DOUBLE_EQ(S->ppm_per_point, 20000.0 / (1024 * 100));
  EXPECT_EQ(S->ppm0, 0);
  EXPECT_EQ(Sh().PageControl1.itemIndex, ShiftDialog::RefPageIndex);
  EXPECT_EQ(Sh().ReferenceBox.caption, " Click to set Point or Key-In ");
}

TEST_F(ShiftRefTest, EditsFallBackToThePreviousValues) {
  MakeSpectrum(1024);
  S->ppm0 = 2;
  S->ref_point = 513;
  // rmp: unparsable or outside 0..1 is refused
  for (const char* bad : {"x", "1.5", "-0.1"}) {
    S->rmp = 0.25;
    Sh().rmpEdit.text = bad;
    Sh().rmpEdit.OnEnter();
    EXPECT_NEAR(Sh().GetPPM(257), 2, 1e-9) << bad;  // the reference stayed at rmp 0.25 = point 257
    S->ppm0 = 2;
    S->ref_point = 513;
    // Restores `Dim0` so that the next bad value starts from the same stored reference.
    S->Store_Par(S->Dim0);
  }
  Sh().rmpEdit.text = "0.25";
  Sh().rmpEdit.OnEnter();
  EXPECT_NEAR(Sh().GetPPM(257), 2, 1e-9);

  const double before = S->ppm0;
  Sh().Shift_Val.text = "abc";
  Sh().Ref_Po.text = "513";
  // An unparsable shift leaves ppm0 as it was.
  Sh().Shift_Val.OnEnter();
  EXPECT_DOUBLE_EQ(S->ppm0, before);

  Sh().Ref_Po.text = "5x";
  Sh().SetRefBtn.OnClick();
  // An unparsable point raises exactly one message on the scripted desktop.
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0], "'5x' is not a valid integer value");
}

TEST_F(ShiftRefTest, ConversionsInEveryUnit) {
  MakeSpectrum(1024, 10240, 100);  // 10 Hz per point, 0.1 ppm per point
  S->ppm0 = 5;
  S->ref_point = 513;
  struct Case {
    Axis_Unit unit;
    bool abs;
    double cs;
    const char* u;
  };
  // Point 500 lies 13 points below reference 513, so it reads 5 + 13 × 0.1 ppm. pointNO is
  // reported in ppm, Hz multiplies by the 100 MHz observe frequency, and kHz by 0.1. The absolute
  // offsets, 130 Hz and 0.13 kHz, do not depend on ppm0.
  const Case cases[] = {{Axis_Unit::ppm, false, 5 + 13 * 0.1, "ppm"},
                        {Axis_Unit::pointNO, false, 5 + 13 * 0.1, "ppm"},
                        {Axis_Unit::Hz, false, (5 + 13 * 0.1) * 100, "Hz"},
                        {Axis_Unit::kHz, false, (5 + 13 * 0.1) * 0.1, "kHz"},
                        {Axis_Unit::Hz, true, 10.0 * (512 - 500 + 1), "Hz"},
                        {Axis_Unit::kHz, true, 0.01 * (512 - 500 + 1), "kHz"}};
  for (const auto& c : cases) {
    S->Uaxis = c.unit;
    S->AbsOffset = c.abs;
    Sh().ShiftAtPoint(500);
    EXPECT_NEAR(Sh().CursorShift, c.cs, 1e-9) << static_cast<int>(c.unit) << c.abs;
    EXPECT_EQ(Sh().CursorUnit, c.u);
  }
  S->Uaxis = Axis_Unit::ppm;
  S->AbsOffset = false;
  S->start_p = 101;
  S->stop_p = 900;
  Sh().ReadCursor(400);
  // 800 points from 101 to 900 span 800 pixels, one point per pixel, so pixel 400 is point 501.
  EXPECT_DOUBLE_EQ(Sh().PointsPerPixel, 799.0 / 799);
  EXPECT_EQ(Sh().CursorPoint, 501);
  Sh().ppm_calc();
  // The view start, point 101, lies 412 points below the reference; the view end, point 900, lies
  // 387 points above it.
  EXPECT_NEAR(Sh().ppmstart, 5 + 412 * 0.1, 1e-9);
  EXPECT_NEAR(Sh().Hzend, (5 - 387 * 0.1) * 100, 1e-9);
  S->AbsOffset = true;
  Sh().ppm_calc();
  // With AbsOffset the start is 10 Hz × (513 − 101) = 4120 Hz.
  EXPECT_NEAR(Sh().Hzstart, 10.0 * (513 - 101), 1e-9);
}

TEST_F(ShiftRefTest, DefaultReferenceFromTheFraction) {
  MakeSpectrum(1024);
  S->rmp = 0.25;
  S->ppm0 = 3;
  Sh().ppm_default();
  // ppm_default derives the point from rmp: 0.25 × 1024 + 1 = 257.
  EXPECT_EQ(S->ref_point, 257);
  EXPECT_EQ(S->Dim0.ref_point0, 257);
  EXPECT_EQ(Sh().Ref_Po.text, "257");
  EXPECT_EQ(Sh().Shift_Val.text, "3.000");
}

TEST_F(ShiftRefTest, StoredReferenceMapsToAnotherLength) {
  MakeSpectrum(1024, 20000, 100);
  Sh().Shift_Val.text = "4.5";
  Sh().Ref_Po.text = "300";
  Sh().Ref_Po.OnEnter();
  Sh().OkBtn.OnClick();  // applies the edits as shown, then stores
  const double centreShift = S->ppm0;
  EXPECT_NEAR(Sh().GetPPM(300), 4.5, 1e-3);
  app->Ini->Reload();
  // Only the centre point 513 is stored, not the typed 300, together with the total of 1024
  // points.
  EXPECT_EQ(app->Ini->ReadInteger("Shift", "Reference point", 0), 513);
  EXPECT_EQ(app->Ini->ReadInteger("Shift", "Total point", 0), 1024);
  EXPECT_DOUBLE_EQ(app->Ini->ReadFloat("Shift", "Reference value", 0), centreShift);

  MakeSpectrum(4096, 20000, 100);
  Sh().Set_prev_ref.OnClick();
  // Recalled on 4096 points, the stored centre maps to the new centre 2049 with the same shift.
  EXPECT_EQ(S->ref_point, 2049);
  EXPECT_DOUBLE_EQ(S->ppm0, centreShift);
  EXPECT_EQ(Sh().PageControl1.itemIndex, ShiftDialog::ShiftPageIndex);
}

TEST_F(ShiftRefTest, StoredDefaultsAndADamagedTotal) {
  MakeSpectrum(1024);
  // Nothing is stored yet, so the defaults put 0 ppm at point 1.
  Sh().Set_prev_ref.OnClick();  // nothing stored: point 1 of 512 at 0 ppm
  EXPECT_NEAR(Sh().GetPPM(1), 0, 1e-9);
  app->Ini->WriteInteger("Shift", "Total point", 0);
  Sh().Set_prev_ref.OnClick();
  // Even a stored total of 0 must leave ppm0 a finite number.
  EXPECT_TRUE(std::isfinite(S->ppm0));
}

TEST_F(ShiftRefTest, ReferenceLinesInTheParameterFile) {
  MakeSpectrum(1024);
  const struct {
    const char* data;
    const char* param;
    std::string in, want;
  } cases[] = {
      {"a.cmp", "a.cmp", "x\n", "x\nrmp= 5.00000000000000E-0001\nrmv= 1.23400000000000E+0000p\n"},
      {"a.dx", "a.dx.sorvel", "rmv=0k\nrmp=0.1\n", "rmv= 1.23400000000000E+0000p\nrmp= 5.00000000000000E-0001\n"},
      {"a.jdf", "a.jdp", "**\n", "**\nrmp= 5.00000000000000E-0001\nrmv= 1.23400000000000E+0000p\n"},
      {"a.smd", "a.smd", "h\n#\n1\n", "h\nrmp= 5.00000000000000E-0001\nrmv= 1.23400000000000E+0000p\n#\n1\n"},
      {"a.opp", "", "x\n", "x\n"},
  };
  // Each case gives the data file, the file the lines go into, the text both start with, and the
  // result. .dx lines are replaced in place, .smd lines go before the '#' line, and .opp gets no
  // lines.
  for (const auto& c : cases) {
    sorvel::test::TempDir dir;
    const std::string data = dir.write(c.data, c.in);
    // An empty name means the lines go into the data file itself.
    const std::string param = c.param[0] ? dir.write(c.param, c.in) : data;
    S->DataFile = data;
    S->ref_point = 513;
    S->ppm0 = 1.234;
    EXPECT_TRUE(Sh().Modify_Param_File());
    EXPECT_EQ(readFile(param), c.want) << c.data;
    // A second write gives the same text, so existing rmp/rmv lines are replaced rather than added
    // again.
    Sh().Modify_Param_File();
    EXPECT_EQ(readFile(param), c.want) << c.data << " twice";
  }
  // after the t2 transform the F1 lines
  const std::string p = tmp.write("b.vnp", "rmp=0.5\n");
  S->DataFile = p;
  S->Two_Dim = S->T2_FTed = true;
  S->ppm0 = -2;
  Sh().Modify_Param_File();
  // After the t2 transform of a 2-D set, rmp1/rmv1 are added and the existing rmp line stays as it
  // was.
  EXPECT_EQ(readFile(p), "rmp=0.5\nrmp1= 5.00000000000000E-0001\nrmv1=-2.00000000000000E+0000p\n");
}

TEST_F(ShiftRefTest, ReferenceKeepsAFileItCannotRewrite) {
  MakeSpectrum(1024);
  // A read-only parameter file is made writable for the reference lines, after telling the user.
  const std::string p = tmp.write("r.cmp", "x\n");
  ::chmod(p.c_str(), 0444);
  S->DataFile = p;
  Sh().Shift_Val.text = "1";
  Sh().Ref_Po.text = "513";
  Sh().Ref_Po.OnEnter();
  ASSERT_EQ(desk.messages.size(), 1u);
  // One message warns that the file is read-only, yet the lines are still written and the shift
  // applied.
  EXPECT_NE(desk.messages[0].find("is read-only"), std::string::npos);
  EXPECT_EQ(readFile(p), "x\nrmp= 5.00000000000000E-0001\nrmv= 1.00000000000000E+0000p\n");
  EXPECT_EQ(S->ppm0, 1);
  // In a read-only folder it cannot be rewritten: it stays as it was, the reference is applied.
  sorvel::test::TempDir dir;
  const std::string q = dir.write("r.cmp", "x\n");
  ::chmod(dir.path().c_str(), 0555);
  S->DataFile = q;
  Sh().Shift_Val.text = "2";
  // The folder is made read-only, so the file cannot be replaced. A second message follows, the
  // file keeps its text, and ppm0 still becomes 2.
  Sh().Ref_Po.OnEnter();
  ::chmod(dir.path().c_str(), 0755);
  EXPECT_EQ(desk.messages.size(), 2u);
  EXPECT_EQ(readFile(q), "x\n");
  EXPECT_EQ(S->ppm0, 2);
}

TEST_F(ShiftRefTest, XShiftRoundTripsAndGuardsPhasing) {
  MakeSpectrum(64);
  for (int i = 1; i <= 64; ++i) S->yr[i] = i * 1.5;
  const auto before = S->yr;
  app->mainWindow->Phase.enabled = true;
  for (int k = 0; k < 3; ++k) Sh().LShiftBtn.OnClick();
  // Three left shifts rotate the data circularly by three points: new[i] = old[i − 3], wrapping,
  // so point 1 gets old point 62.
  EXPECT_EQ(S->yr[1], 62 * 1.5);
  EXPECT_EQ(S->yr[4], 1.5);
  EXPECT_EQ(Sh().ShiftLabel.caption, "3");
  // Phase stays disabled while the net shift is not zero.
  EXPECT_FALSE(app->mainWindow->Phase.enabled);
  for (int k = 0; k < 3; ++k) Sh().RShiftBtn.OnClick();
  EXPECT_EQ(S->yr, before);
  EXPECT_EQ(Sh().ShiftLabel.caption, "0");
  EXPECT_TRUE(app->mainWindow->Phase.enabled);
  Sh().RShiftBtn.OnClick();
  // One more right shift wraps old point 1 round to point 64 and shows −1.
  EXPECT_EQ(S->yr[64], 1.5);
  EXPECT_EQ(Sh().ShiftLabel.caption, "-1");
}

TEST_F(ShiftRefTest, ClickOnTheReferencePageOffersThePoint) {
  MakeSpectrum(1024);
  S->start_p = 1;
  S->stop_p = 1024;
  Sh().Show();
  EXPECT_TRUE(S->ShiftDlgFlag);
  EXPECT_FALSE(Sh().SetRefBtn.enabled);
  Sh().Ref_Set(400);
  EXPECT_TRUE(Sh().SetRefBtn.enabled);
  EXPECT_EQ(Sh().ReferenceBox.caption, "Click Set! Button to set this");
  // Pixel 400 over 799 pixels and 1024 points: Round(400 × 1023 / 799) + 1 = Round(512.14) + 1 =
  // 513.
  EXPECT_EQ(Sh().Ref_Po.text, I(Round(400 * 1023.0 / 799) + 1));
  Sh().CloseBtn.OnClick();
  EXPECT_FALSE(S->ShiftDlgFlag);
  EXPECT_TRUE(app->mainWindow->ExpBtn.checked);
}
