// Undo and redo over the processing: conditioning steps, the transform, phase, reference and
// baseline come back with the session, the plot and the parameter file as they were.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "dialogs/ShiftDialog.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/ProcessingUndo.h"
#include "display/Canvas.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/StyleDialog.h"

using namespace sorvel;

namespace {

// An SMD FID of 512 points: two decaying lines on a small offset.
std::string smdText() {
  std::string t = "point=512\r\ndw=100\r\nsf1=400\r\n#\r\n";
  for (int i = 0; i < 512; ++i) {
    const double e = std::exp(-i / 80.0);
    t += std::to_string(0.3 + e * (std::cos(i * 0.6) + 0.5 * std::cos(i * 1.9))) + " " +
         std::to_string(e * (std::sin(i * 0.6) + 0.5 * std::sin(i * 1.9))) + "\r\n";
  }
  return t;
}

struct UndoTest : ::testing::Test {
  test::TempDir dir;
  test::ScriptedDesktop desk;
  MemCanvas surface{800, 400};
  App app{desk, dir.file("sorvel")};
  Session& S = app.S;
  std::string file;

  void SetUp() override {
    S.Bitmap = &surface;
    app.mainWindow->FormCreate();
    app.mainWindow->ClientWidth = 803;
    app.mainWindow->ClientHeight = 428;
    app.mainWindow->FormResize();
    file = dir.write("x.smd", smdText());
    app.mainWindow->Droped_File(file);
    ASSERT_EQ(S.status, status_type::FID);
  }
  MainWindowLogic& F() { return *app.mainWindow; }
  ProcessingUndo& U() { return *app.undo; }
  std::string disk() const { return test::readFile(file); }
  // The FT command with a 5 Hz window and zero filling to 1024 points, played in its dialog.
  void Transform() {
    desk.modal["FT_Conditions"] = [this](DialogBase&) {
      FTConditionsDialog& d = *app.ftDialog;
      d.LineBroad.text = "5";
      d.lbwind();
      d.ZFPoint.text = "1024";
      d.ZF();
      d.OKBtnClick();
      return ModalResult::None;
    };
    F().FT1Click();
    ASSERT_EQ(S.status, status_type::SPEC);
  }
};

}  // namespace

TEST_F(UndoTest, PhaseReferenceAndBaselineComeBackByteForByte) {
  Transform();
  app.styleDialog->Reset_Image();  // the picture as a redraw gives it
  const UndoHistory::State before = U().Capture();
  const auto pixels = surface.pixels;
  const std::string lines = disk();

  // phase, reference and baseline, each written or drawn
  F().PhaseClick();
  app.phaseDialog->p0value.text = "37";
  app.phaseDialog->p1value.text = "-12";
  app.phaseDialog->OKBtnClick();
  ASSERT_NE(disk(), lines);
  ShiftDialog& Sh = *app.shiftDialog;
  Sh.Ref_Po.text = "300";
  Sh.Shift_Val.text = "7.26";
  Sh.Reset_Ref(&Sh.SetRefBtn);
  Sh.Set_Baseline(10, 300, 200, 360);
  EXPECT_EQ(F().Undo1.caption, "&Undo baseline");
  app.styleDialog->Reset_Image();
  const UndoHistory::State after = U().Capture();
  const auto pixelsAfter = surface.pixels;
  const std::string linesAfter = disk();

  for (int k = 0; k < 3; ++k) ASSERT_TRUE(U().Undo()) << k;
  EXPECT_TRUE(U().Capture().SameData(before));
  EXPECT_EQ(surface.pixels, pixels);
  EXPECT_EQ(disk(), lines);  // the lines the phase and reference added are gone again
  EXPECT_EQ(F().Redo1.caption, "&Redo phase");

  for (int k = 0; k < 3; ++k) ASSERT_TRUE(U().Redo()) << k;
  EXPECT_TRUE(U().Capture().SameData(after));
  EXPECT_EQ(disk(), linesAfter);
  app.styleDialog->Reset_Image();
  EXPECT_EQ(surface.pixels, pixelsAfter);
  EXPECT_FALSE(U().CanRedo());
  EXPECT_TRUE(desk.messages.empty()) << desk.messages.front();
}

TEST_F(UndoTest, BackThroughTheTransformToEachConditioningStep) {
  const UndoHistory::State asRead = U().Capture();
  Transform();
  ASSERT_EQ(S.points, 1024);
  // the transform: the FID with its window and zero filling, ready for another broadening
  ASSERT_TRUE(U().Undo());
  EXPECT_EQ(S.status, status_type::FID);
  EXPECT_EQ(S.points, 1024);
  EXPECT_TRUE(app.conditioning->Record.windowApplied);
  EXPECT_TRUE(app.conditioning->Record.zeroFill.applied);
  EXPECT_DOUBLE_EQ(app.conditioning->Record.windowWidth, 5);
  EXPECT_TRUE(F().FT1.enabled);
  EXPECT_FALSE(F().Phase.enabled);
  // the zero filling, then the window
  ASSERT_TRUE(U().Undo());
  EXPECT_EQ(S.points, 512);
  EXPECT_FALSE(app.conditioning->Record.zeroFill.applied);
  EXPECT_TRUE(app.conditioning->Record.windowApplied);
  ASSERT_TRUE(U().Undo());
  // the FID as read (the dialog's own settings, such as the DC-offset point count, aside)
  const UndoHistory::State now = U().Capture();
  EXPECT_EQ(now.points, 512);
  EXPECT_TRUE(now.sigr == asRead.sigr && now.sigi == asRead.sigi);
  EXPECT_FALSE(now.conditioning.windowApplied || now.conditioning.zeroFill.applied || now.conditioning.dcOffset.applied);
  // past the first state: nothing breaks, the user is told
  EXPECT_FALSE(U().Undo());
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_EQ(desk.messages[0], "Nothing to undo.");
  EXPECT_FALSE(F().Undo1.enabled);
  // all the way forward again, and a new data set forgets it all
  for (int k = 0; k < 3; ++k) ASSERT_TRUE(U().Redo());
  EXPECT_EQ(S.status, status_type::SPEC);
  F().Droped_File(file);
  EXPECT_FALSE(U().CanUndo());
  EXPECT_FALSE(U().CanRedo());
}

TEST_F(UndoTest, AParameterFileEditedMeanwhileKeepsTheEdit) {
  Transform();
  const std::string lines = disk();
  F().PhaseClick();
  app.phaseDialog->p0value.text = "90";
  app.phaseDialog->OKBtnClick();
  // the user edits a header line of the file in an editor
  std::string edited = disk();
  edited.replace(edited.find("sf1=400"), 7, "sf1=400.0");
  dir.write("x.smd", edited);
  ASSERT_TRUE(U().Undo());
  const std::string now = disk();
  EXPECT_NE(now.find("sf1=400.0"), std::string::npos);     // the edit stays
  EXPECT_NE(now.find("p0 =  0.000"), std::string::npos);   // the phase line goes back
  EXPECT_EQ(now.find("p0 = 90"), std::string::npos);
  EXPECT_EQ(S.p0, 0);
}

TEST_F(UndoTest, ACancelledPhaseIsNoStep) {
  Transform();
  const UndoHistory::State before = U().Capture();
  F().PhaseClick();
  app.phaseDialog->CancelBtnClick();
  ASSERT_TRUE(U().Undo());  // goes past the cancelled phase to the transform
  EXPECT_EQ(S.status, status_type::FID);
  ASSERT_TRUE(U().Redo());
  EXPECT_TRUE(U().Capture().SameData(before));
}

// The history alone, on plain states: the newest steps are kept, a new step ends what could be
// done again, and a step that changed nothing is not one.
TEST(UndoHistoryAlone, KeepsTheNewestStepsAndEndsRedoOnANewStep) {
  UndoHistory h;
  auto state = [](double p0, const std::string& what) {
    UndoHistory::State s;
    s.status = status_type::SPEC;
    s.p0 = p0;
    s.what = what;
    return s;
  };
  const int pushed = static_cast<int>(UndoHistory::MaxSteps) + 5;
  for (int k = 0; k < pushed; ++k) h.Push(state(k, "step " + std::to_string(k)));
  h.Push(state(pushed - 1, "renamed"));  // the same data as the last step: one step, new name
  EXPECT_EQ(h.UndoName(), "renamed");
  std::vector<std::string> names;
  double now = pushed;
  while (auto back = h.TakeUndo(state(now, ""))) {
    names.push_back(back->what);
    now = back->p0;
  }
  ASSERT_EQ(names.size(), UndoHistory::MaxSteps);
  EXPECT_EQ(names.back(), "step 5");  // the oldest five went
  EXPECT_TRUE(h.CanRedo());
  EXPECT_EQ(h.TakeRedo(state(now, ""))->what, "step 5");
  h.Push(state(100, "new"));
  EXPECT_FALSE(h.CanRedo());
  // Undoing from the state the last step left passes over it to the one before.
  h.Push(state(100, "again"));
  EXPECT_EQ(h.TakeUndo(state(100, ""))->p0, 5);
}
