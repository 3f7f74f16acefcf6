/*
 * Tests for the FT conditions dialog, run through an app fixture. Each test sets fields on the
 * session S and calls FormShow to fill the dialog. It then writes control texts, fires their
 * OnClick or OnEnter handlers, and checks the dialog's captions and the conditioning Record
 * reached through cv(). Modal runs are answered by desk.modal callbacks, file pickers by entries
 * queued in desk.files, and every message lands in desk.messages, so nothing waits for a user.
 */
#include <gtest/gtest.h>

#include "AppFixture.h"
#include "display/Plot1D.h"
#include "dialogs/FidConditioning.h"
#include "basics/Color.h"
#include "basics/Numbers.h"

using namespace sorvel;

// Every test starts from the same 1000-point FID at 10000 Hz and 100 MHz with auto DC off. The
// expected numbers in the tests below are derived from these values.
class FTDlgTest : public sorvel::test::AppFixture {
 protected:
  FTConditionsDialog& F() { return *app->ftDialog; }
  FidConditioning& cv() { return *app->conditioning; }
  void SetUp() override {
    AppFixture::SetUp();
    // points and o_points are equal, so a zero-fill target of 1000 counts as no change and reads
    // "Not Zero Filled".
    S->points = S->o_points = 1000;
    S->fr = 10000;
    S->obsrf = 100;
    S->status = status_type::FID;
    S->AutoDC = false;
    S->AutoDCRatio = 10;
    // The span is 80 and the midline is 0, so the preview in HeadPointPreview draws value v at y =
    // 80 + v.
    app->Plot->maxsig = 40;
    app->Plot->minsig = -40;  // preview scale 1
  }
};

TEST_F(FTDlgTest, ShowingAnFid) {
  S->mask = ".dmp";
  S->LF_Point = 68;
  app->mainWindow->Left = 100;
  app->mainWindow->Top = 50;
  app->mainWindow->Width = 600;
  app->mainWindow->Height = 400;
  // A stale caption proves that FormShow rewrites the condition labels.
  F().ZFcond.caption = "old";
  F().FormShow();
  EXPECT_EQ(F().Pages.itemIndex, FTConditionsDialog::Page1Index);
  EXPECT_TRUE(F().Page1.visible && F().Page2.visible);
  EXPECT_FALSE(F().Page3.visible || F().Page4.visible);
  EXPECT_TRUE(F().OKBtn.visible);
  EXPECT_TRUE(F().CutGroup.visible);
  EXPECT_FALSE(F().FT2DBtn.visible);
  EXPECT_EQ(F().ZFPoint.text, "1000");
  EXPECT_EQ(F().ZFcond.caption, "Not Zero Filled");
  EXPECT_EQ(F().ZFcond.color, FTConditionsDialog::Yellow);
  EXPECT_EQ(F().LBcon.caption, "No Windowing");
  EXPECT_EQ(F().DCcon.caption, "No DC-offset correction");
  EXPECT_EQ(F().DCcon.color, FTConditionsDialog::Yellow);
  EXPECT_EQ(F().AutoDCEdit.text, "10.00");
  EXPECT_EQ(F().Label15.caption, "68");
  // beside the main window, level with its top: the FID stays in sight
  EXPECT_EQ(F().Left, 700);
  EXPECT_EQ(F().Top, 50);
  // With the .cmp mask Label15 is emptied. Auto DC then derives the offset count from the ratio:
  // 12.5 % of 1000 points is 125.
  S->mask = ".cmp";
  S->AutoDC = true;
  S->AutoDCRatio = 12.5;
  F().FormShow();
  EXPECT_EQ(F().Label15.caption, "");
  EXPECT_EQ(F().DCcon.caption, "Auto DC correction");
  EXPECT_EQ(F().DCcon.color, FTConditionsDialog::Lime);
  EXPECT_EQ(cv().Record.dcOffset.points, 125);
  EXPECT_EQ(F().Offset.text, "125");
}

// A spectrum of a 16-member series opens only page 3 without OK. Once the set is two-dimensional
// and t2-transformed, page 4 replaces it.
TEST_F(FTDlgTest, ShowingASpectrumOfASeries) {
  S->status = status_type::SPEC;
  S->todat = 16;
  F().FormShow();
  EXPECT_EQ(F().Pages.itemIndex, FTConditionsDialog::Page3Index);
  EXPECT_TRUE(F().Page3.visible);
  EXPECT_FALSE(F().Page1.visible || F().Page2.visible || F().Page4.visible);
  EXPECT_FALSE(F().OKBtn.visible);
  EXPECT_TRUE(F().TwoDGroup.visible);
  EXPECT_FALSE(F().CutGroup.visible);

  S->Two_Dim = S->T2_FTed = true;
  S->Dim2.obsrf0 = 400.5;
  S->Dim2.fr0 = 50000;
  S->Dim1.obsrf0 = 100.25;
  S->Dim1.fr0 = 8000;
  F().FormShow();
  EXPECT_EQ(F().Pages.itemIndex, FTConditionsDialog::Page4Index);
  EXPECT_TRUE(F().Page4.visible);
  EXPECT_FALSE(F().Page3.visible || F().TwoDGroup.visible);
  EXPECT_TRUE(F().FT2DBtn.visible);
  // The dwell time in microseconds is 1e6 / fr, so 50000 Hz gives 20 us.
  EXPECT_EQ(F().F2label.caption,
            "Larmor Frequency = 400.5 MHz\r\nSampling Interval = 20 us\r\nFrequency range = 50000 Hz");
  EXPECT_EQ(F().Obsrf1Edit.text, "100.25");
  // The same rule in f1: 1e6 / 8000 = 125 us.
  EXPECT_EQ(F().dw1Edit.text, "125");
  EXPECT_EQ(F().fr1Label.caption, "Frequency range = 8000 Hz");
  EXPECT_EQ(F().UpperLevelEdit.text, "80.00");
}

// Each click adds the broadening again. The caption keeps the step, while LineBroad,
// Record.windowWidth and lb hold the running sum.
TEST_F(FTDlgTest, WindowBroadeningAccumulates) {
  F().FormShow();
  F().LineBroad.text = "1.5";
  F().window.OnClick();
  EXPECT_EQ(F().LBcon.caption, "Window applied 1.5 Hz");
  EXPECT_EQ(F().LBcon.color, FTConditionsDialog::Lime);
  EXPECT_EQ(F().LineBroad.text, "1.5");
  F().window.OnClick();
  EXPECT_EQ(F().LBcon.caption, "Window applied 1.5 Hz");
  EXPECT_EQ(F().LineBroad.text, "3");
  EXPECT_EQ(cv().Record.windowWidth, 3);
  EXPECT_EQ(cv().lb, 3);
  // A negative width is ignored on Enter. Unreadable text is put back to the current sum.
  F().LineBroad.text = "-2";
  F().LineBroad.OnEnter();
  EXPECT_EQ(cv().Record.windowWidth, 3);
  F().LineBroad.text = "abc";
  F().LineBroad.OnEnter();
  EXPECT_EQ(F().LineBroad.text, "3");
  // a new kind starts the sum again but undoes nothing
  F().WndGrp.itemIndex = 1;
  F().WndGrp.OnClick();
  EXPECT_EQ(cv().Record.windowWidth, 0);
  EXPECT_EQ(F().LineBroad.text, "0");
  EXPECT_EQ(F().Label1.caption, "Broadening=");
  EXPECT_TRUE(F().LineBroad.visible);
}

// The settings' directory and last file seed the picker. After a choice both are rewritten with
// the chosen file's directory and full path.
TEST_F(FTDlgTest, UserWindowFileThroughTheSettings) {
  app->Ini->WriteString("Window", "Directory", "/data/windows");
  app->Ini->WriteString("Window", "Filename-1", "/data/windows/old.wnd");
  const std::string chosen = tmp.write("mine.wnd", "1\n0.5\n");
  // The queued result answers the next file dialog the form opens.
  desk.files.push_back(FileDialogResult{chosen, 1});
  F().FormShow();
  F().WndGrp.itemIndex = 2;
  F().WndGrp.OnClick();
  EXPECT_EQ(F().Label1.caption, "Select your Window file");
  EXPECT_FALSE(F().LineBroad.visible);
  ASSERT_EQ(desk.fileDialogs.size(), 1u);
  const auto& o = desk.fileDialogs[0];
  EXPECT_EQ(o.filter, "Window fn|*.wnd|Other|*.*");
  EXPECT_EQ(o.initialDir, "/data/windows");
  EXPECT_EQ(o.fileName, "/data/windows/old.wnd");
  EXPECT_EQ(o.okCaption, "Apply !");
  EXPECT_EQ(o.cancelCaption, "Cancel !");
  EXPECT_EQ(cv().Record.windowFile, chosen);
  EXPECT_EQ(F().LBcon.caption, "User Window applied");
  // Reloading shows the values were stored in the settings and not only kept in memory.
  app->Ini->Reload();
  EXPECT_EQ(app->Ini->ReadString("Window", "Directory", ""), tmp.path());
  EXPECT_EQ(app->Ini->ReadString("Window", "Filename-1", ""), chosen);

  // after the t2 transform the second name; a cancelled dialog writes nothing
  S->T2_FTed = true;
  F().FormShow();
  // Kind 2 is still selected, so the click opens the picker again. The queue is empty now, so the
  // picker acts as cancelled, and since Filename-2 is unset it starts blank.
  F().window.OnClick();
  ASSERT_EQ(desk.fileDialogs.size(), 2u);
  EXPECT_EQ(desk.fileDialogs[1].fileName, "");
  EXPECT_EQ(F().LBcon.caption, "No Windowing");
  app->Ini->Reload();
  EXPECT_FALSE(app->Ini->ValueExists("Window", "Filename-2"));
}

// A target above the current length zero-fills it. A smaller one cuts the tail instead, to the
// counts listed. Anything past MaxPoints clamps to it.
TEST_F(FTDlgTest, ZeroFillOrTruncate) {
  const struct {
    const char* text;
    int zf, cut;
    const char* cond;
    Color color;
  } cases[] = {{"4096", 4096, 0, "Zero Filled up to 4096", FTConditionsDialog::Lime},
               {"3", 0, 4, "FID below 3 is discarded", FTConditionsDialog::Lime},
               {"512", 0, 512, "FID below 512 is discarded", FTConditionsDialog::Lime},
               {"1000", 0, 0, "Not Zero Filled", FTConditionsDialog::Yellow},
               {"9999999", MaxPoints, 0, "Zero Filled up to 1048576", FTConditionsDialog::Lime}};
  for (const auto& c : cases) {
    S->points = 1000;  // each case starts from the acquired length
    F().FormShow();
    // Both counts are cleared so a case cannot pass on a value left by the one before.
    cv().Record.zeroFill.points = cv().Record.tailCut.points = 0;
    F().ZFPoint.text = c.text;
    F().Apply.OnClick();
    EXPECT_EQ(cv().Record.zeroFill.points, c.zf) << c.text;
    EXPECT_EQ(cv().Record.tailCut.points, c.cut) << c.text;
    EXPECT_EQ(F().ZFcond.caption, c.cond);
    EXPECT_EQ(F().ZFcond.color, c.color);
  }
  // Unreadable text on Enter reverts to the current length, and that length is recorded as the
  // zero-fill count.
  S->points = 1000;
  F().ZFPoint.text = "x";
  F().ZFPoint.OnEnter();
  EXPECT_EQ(F().ZFPoint.text, "1000");
  EXPECT_EQ(cv().Record.zeroFill.points, 1000);
}

// The offset count and the percentage mirror each other against 1000 points: 50 points is 5.00 %.
// "0" and "x" are refused and keep the last count. 5000 clamps to 1000, which is 100.00 %.
TEST_F(FTDlgTest, DcOffsetCountAndPercentage) {
  F().FormShow();
  cv().Record.dcOffset.points = 7;
  const struct {
    const char* text;
    int k;
    const char* ratio;
  } cases[] = {{"50", 50, "5.00"}, {"0", 50, "5.00"}, {"5000", 1000, "100.00"}, {"x", 1000, "100.00"}, {"125", 125, "12.50"}};
  for (const auto& c : cases) {
    F().Offset.text = c.text;
    F().Offset.OnEnter();
    EXPECT_EQ(cv().Record.dcOffset.points, c.k) << c.text;
    EXPECT_EQ(F().Offset.text, std::to_string(c.k));
    EXPECT_EQ(F().AutoDCEdit.text, c.ratio);
  }
  F().AutoDCEdit.text = "2.25";  // 22.5 points, to the even neighbour
  F().AutoDCEdit.OnEnter();
  EXPECT_EQ(cv().Record.dcOffset.points, 22);
  EXPECT_EQ(S->AutoDCRatio, 2.25);
  // A comma decimal raises one message and leaves the count at 22.
  F().AutoDCEdit.text = "1,5";
  F().AutoDCEdit.OnEnter();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(cv().Record.dcOffset.points, 22);

  // "Apply" takes the count from the percentage
  F().AutoDCEdit.text = "10";
  F().Offset.text = "0";
  // With the percentage at 10, Apply gives 10 % of 1000 = 100 and ignores the "0" typed in Offset.
  F().DCoff.OnClick();
  EXPECT_EQ(cv().Record.dcOffset.points, 100);
  EXPECT_EQ(F().Offset.text, "100");
  EXPECT_EQ(F().DCcon.caption, "DC offset corrected");
  EXPECT_EQ(F().DCcon.color, FTConditionsDialog::Lime);

  F().AutoDCck.checked = true;
  F().AutoDCEdit.text = "20";
  // Ticking auto DC stores the flag and recomputes the count at once: 20 % gives 200.
  F().AutoDCck.OnClick();
  EXPECT_TRUE(S->AutoDC);
  EXPECT_EQ(cv().Record.dcOffset.points, 200);
  EXPECT_EQ(F().DCcon.caption, "Auto DC correction");
  F().AutoDCck.checked = false;
  F().AutoDCck.OnClick();
  EXPECT_FALSE(S->AutoDC);
  EXPECT_EQ(F().DCcon.caption, "Manual DC correction");
  EXPECT_EQ(F().DCcon.color, FTConditionsDialog::Yellow);
}

// Twelve points with sigr = -3j and sigi = 2, of which the preview draws the first ten. The x
// positions step by 21 from 2, so xpp[10] = 2 + 9·21 = 191.
TEST_F(FTDlgTest, HeadPointPreview) {
  S->points = 12;
  for (int j = 1; j <= 12; ++j) {
    S->sigr[j] = -3.0 * j;
    S->sigi[j] = 2;
  }
  F().FormShow();
  const MemCanvas& C = F().FID_Canvas;
  EXPECT_EQ(F().sclY, 1);
  EXPECT_EQ(F().xpp[1], 2);
  EXPECT_EQ(F().xpp[10], 191);
  for (int i = 1; i <= 10; ++i) {
    EXPECT_EQ(F().ypr[i], 80 - 3 * i);
    EXPECT_EQ(F().ypi[i], 82);
    EXPECT_EQ(F().ypa[i], 80 + Round(std::sqrt(9.0 * i * i + 4)));
    // Real values at 80 - 3i, imaginary at 82 and magnitude at 80 + round(sqrt(9i² + 4)). The
    // pixel checks pick a spot in each mark's drawing.
    EXPECT_EQ(C.pixel(F().xpp[i], F().ypr[i]), 0x000000u) << i;       // real: black cross
    EXPECT_EQ(C.pixel(F().xpp[i] + 1, F().ypr[i] + 1), 0x000000u) << i;
    EXPECT_EQ(C.pixel(F().xpp[i] + 1, 81), 0xFF00FFu) << i;           // imaginary: fuchsia
    EXPECT_EQ(C.pixel(F().xpp[i], F().ypa[i]), i == 10 ? 0x0000FFu : 0xFF0000u) << i;  // magnitude
  }
  // Pixels not covered by a mark keep the white background.
  EXPECT_EQ(C.pixel(F().xpp[1], 150), 0xFFFFFFu);

  // One cut shifts the preview by a point, so ypr[1] shows sigr[2] = -6, giving 74, and ypr[10]
  // shows sigr[11] = -33.
  F().Cut.OnClick();
  EXPECT_EQ(F().C_point, 1);
  EXPECT_EQ(F().Cut_No.text, "1");
  EXPECT_EQ(F().ypr[1], 74);
  EXPECT_EQ(F().ypr[10], 80 - 33);
  // Cutting stops at the 12 points of the signal. Beyond it the values read as zero, so they draw
  // on the midline at 80.
  for (int k = 0; k < 20; ++k) F().Cut.OnClick();
  EXPECT_EQ(F().C_point, 12);
  EXPECT_EQ(F().ypr[1], 80);  // past the signal: zero
  // Recover stops at zero cut points.
  for (int k = 0; k < 20; ++k) F().Recover.OnClick();
  EXPECT_EQ(F().C_point, 0);
  EXPECT_EQ(F().Cut_No.text, "0");

  F().Cut_No.text = "abc";
  F().Cut_No.OnEnter();
  EXPECT_EQ(F().C_point, 0);
  EXPECT_EQ(F().Cut_No.text, "0");
  // Typing 3 jumps straight there, so ypr[1] shows sigr[4] = -12.
  F().Cut_No.text = "3";
  F().Cut_No.OnEnter();
  EXPECT_EQ(F().ypr[1], 80 - 12);

  // arrow keys on the cut page
  F().Pages.itemIndex = FTConditionsDialog::Page2Index;
  // On the cut page Left adds a cut point and Right removes one. The keys are not handled while
  // Offset has focus or on another page.
  EXPECT_TRUE(F().WMKEYDOWN(VK::Left));
  EXPECT_EQ(F().C_point, 4);
  EXPECT_TRUE(F().WMKEYDOWN(VK::Right));
  EXPECT_EQ(F().C_point, 3);
  F().ActiveControl = "Offset";
  EXPECT_FALSE(F().WMKEYDOWN(VK::Left));
  F().ActiveControl.clear();
  F().Pages.itemIndex = FTConditionsDialog::Page1Index;
  EXPECT_FALSE(F().WMKEYDOWN(VK::Left));

  F().Cut_No.text = "3";
  // CutBtn applies the cut and resets the counter to zero.
  F().CutBtn.OnClick();
  EXPECT_EQ(F().C_point, 0);
  EXPECT_EQ(F().Cut_No.text, "0");
  // Closing the form clears the preview canvas to white.
  F().FormClose();
  EXPECT_EQ(C.pixel(F().xpp[1], F().ypr[1]), 0xFFFFFFu);
}

TEST_F(FTDlgTest, ThisIsASpectrumAndLeaving) {
  // Ticking ThisIsSpec turns OK into "Set". Pressing it marks the data as a spectrum with result
  // FT, then unticks the box and restores the "FT" caption.
  F().ThisIsSpec.checked = true;
  F().ThisIsSpec.OnClick();
  EXPECT_EQ(F().OKBtn.caption, "Set");
  // The callback runs inside ShowModal. It returns None, so the modal result comes from the OK
  // handler alone.
  desk.modal["FT_Conditions"] = [&](DialogBase&) {
    F().OKBtn.OnClick();
    return ModalResult::None;
  };
  EXPECT_EQ(F().ShowModal(), ModalResult::OK);
  EXPECT_EQ(F().Result, FTConditionsDialog::FTResult::FT);
  EXPECT_EQ(S->status, status_type::SPEC);
  EXPECT_FALSE(F().ThisIsSpec.checked);
  EXPECT_EQ(F().OKBtn.caption, "FT");

  S->status = status_type::FID;
  // OK takes the selected window kind into the record. Without ThisIsSpec the status stays FID.
  desk.modal["FT_Conditions"] = [&](DialogBase&) {
    F().WndGrp.itemIndex = 1;
    F().OKBtn.OnClick();
    return ModalResult::None;
  };
  EXPECT_EQ(F().ShowModal(), ModalResult::OK);
  EXPECT_EQ(cv().Record.windowKind, 1);
  EXPECT_EQ(S->status, status_type::FID);

  desk.modal["FT_Conditions"] = [&](DialogBase&) {
    F().CancelBtn.OnClick();
    return ModalResult::None;
  };
  EXPECT_EQ(F().ShowModal(), ModalResult::Cancel);
  EXPECT_EQ(F().Result, FTConditionsDialog::FTResult::Close);
}

// Switching on 2D splits the series. t1 gets todat / 2 = 8 points and t2 keeps the 512-point FID,
// and the dimensions swap todat0. The f1 reference sits at 8 / 2 = 4 with rmp0 0.5 and ppm00 0,
// regardless of ppm0 3.
TEST_F(FTDlgTest, TwoDimensionalSetUp) {
  S->status = status_type::SPEC;
  S->todat = 16;
  S->points = 512;
  S->ppm0 = 3;
  F().FormShow();
  F().Two_Dim_Checked.checked = true;
  F().Two_Dim_Checked.OnClick();
  EXPECT_TRUE(S->Two_Dim);
  EXPECT_TRUE(F().FT2DBtn.visible);
  EXPECT_EQ(S->t1_points, 8);
  EXPECT_EQ(S->t2_points, 512);
  EXPECT_EQ(S->Dim2.points0, 512);
  EXPECT_EQ(S->Dim2.todat0, 8);
  EXPECT_EQ(S->Dim1.points0, 8);
  EXPECT_EQ(S->Dim1.todat0, 512);
  EXPECT_EQ(S->Dim1.o_points0, 8);
  EXPECT_EQ(S->Dim1.ppm00, 0);
  EXPECT_EQ(S->Dim1.rmp0, 0.5);
  EXPECT_EQ(S->Dim1.ref_point0, 4);

  // Switching 2D off disables FT1 in the main window and closes the dialog with Cancel.
  app->mainWindow->FT1.enabled = true;
  F().Two_Dim_Checked.checked = false;
  F().Two_Dim_Checked.OnClick();
  EXPECT_FALSE(S->Two_Dim);
  EXPECT_FALSE(app->mainWindow->FT1.enabled);
  EXPECT_EQ(F().Result, FTConditionsDialog::FTResult::Close);
  EXPECT_EQ(F().modalResult, ModalResult::Cancel);

  F().SkewCheckBox.checked = true;
  F().SkewCheckBox.OnClick();
  EXPECT_TRUE(F().Skew_Value_Edit.enabled);
  F().SwapRIBox.checked = true;
  F().SwapBox.OnClick();
  EXPECT_TRUE(S->Swap_RI);
}

// A dwell time of 20 us gives an f1 range of 1e6 / 20 = 50000 Hz. It is copied into S->fr and
// S->obsrf as well.
TEST_F(FTDlgTest, F1ParametersAndContourLevels) {
  F().Obsrf1Edit.text = "75.5";
  F().dw1Edit.text = "20";
  F().dw1Edit.OnEnter();
  EXPECT_EQ(S->Dim1.obsrf0, 75.5);
  EXPECT_EQ(S->Dim1.fr0, 50000);
  EXPECT_EQ(S->fr, 50000);
  EXPECT_EQ(S->obsrf, 75.5);
  EXPECT_EQ(F().fr1Label.caption, "Frequency range = 50000 Hz");
  // An empty frequency or a zero dwell is refused, and both edits show the stored values again.
  F().Obsrf1Edit.text = "";
  F().dw1Edit.text = "0";
  F().Obsrf1Edit.OnEnter();
  EXPECT_EQ(S->Dim1.obsrf0, 75.5);  // the current values
  EXPECT_EQ(F().dw1Edit.text, "20");

  // Set_Contour swaps levels typed the wrong way round and divides them by 100. It caps the
  // negative contour count, here from 70 to 50.
  F().UpperLevelEdit.text = "30";
  F().LowerLevelEdit.text = "80";
  F().ContourNoP.text = "6";
  F().ContourNoN.text = "70";
  EXPECT_TRUE(F().Set_Contour());
  EXPECT_DOUBLE_EQ(F().UpperLevel, 0.8);
  EXPECT_DOUBLE_EQ(F().LowerLevel, 0.3);
  EXPECT_EQ(F().UpperLevelEdit.text, "80.00");
  EXPECT_EQ(F().LowerLevelEdit.text, "30.00");
  EXPECT_EQ(F().ContourPositive, 6);
  EXPECT_EQ(F().ContourNegative, 50);
  EXPECT_EQ(F().ContourNoN.text, "50");
  // Levels clamp to 99.99 and 0.01 percent.
  F().UpperLevelEdit.text = "100";
  F().LowerLevelEdit.text = "0";
  F().UpperLevelEdit.OnEnter();
  EXPECT_DOUBLE_EQ(F().UpperLevel, 0.9999);
  EXPECT_EQ(F().UpperLevelEdit.text, "99.99");
  EXPECT_DOUBLE_EQ(F().LowerLevel, 0.0001);
  EXPECT_EQ(F().LowerLevelEdit.text, "0.01");
  // An unreadable level makes Set_Contour return false, shows one message and keeps the previous
  // value.
  F().LowerLevelEdit.text = "x";
  EXPECT_FALSE(F().Set_Contour());
  EXPECT_EQ(desk.messages.size(), 1u);
  EXPECT_DOUBLE_EQ(F().LowerLevel, 0.0001);

  // showing the t1/f1 page fills it, leaving it takes its values
  S->Dim1.fr0 = 4000;
  // Entering page 4 writes 1e6 / 4000 = 250 us. Leaving it reads 100 us back as 10000 Hz.
  F().Pages.itemIndex = FTConditionsDialog::Page4Index;
  F().Pages.OnChange();
  EXPECT_EQ(F().dw1Edit.text, "250");
  F().dw1Edit.text = "100";
  F().Pages.itemIndex = FTConditionsDialog::Page1Index;
  F().Pages.OnChange();
  EXPECT_EQ(S->Dim1.fr0, 10000);
}
