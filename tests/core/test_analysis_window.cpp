// The analysis in the window, on the aspirin set as the spectrometer left it: the baseline
// correction previewed, applied as one step of undo and subtracted again after every phasing and
// when the data set reopens; referencing on the solvent's residual line in one step, replayed on
// reopening; the signal-to-noise read-out; a line fit drawn and tabled into the notes; the
// shift dialog's read-outs emptied by another data set.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <utility>

#include "VendorTestUtil.h"
#include "basics/Files.h"
#include "dialogs/BaselineDialog.h"
#include "dialogs/FitDialog.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/ProcessingUndo.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/SpectrumAnalysis.h"
#include "dsp/SolventTable.h"

using namespace sorvel;
using namespace sorvel::vendortest;

namespace {

constexpr const char* Aspirin = "bruker/aspirin_1h_300_xwinnmr/1";

class AnalysisWindow : public ::testing::Test {
 protected:
  test::TempDir T;
  std::unique_ptr<Program> P;
  std::string set;

  // Copies the set, opens and transforms it (32768 points, 0.3 Hz) and phases it automatically.
  void SetUp() override {
    const std::string from = test::RealData(Aspirin);
    if (IsSkipped()) return;
    set = CopyInto(from, T.path());
    P = std::make_unique<Program>(T.file("Sorvel"));
    Reopen();
    ASSERT_TRUE(P->app->phaseDialog->AutoPhase(true));
    P->app->phaseDialog->AcculatePhase();
    P->app->phaseDialog->WritePhaseLines();  // as the phase dialog does when it closes
  }
  void Reopen() {
    ASSERT_TRUE(P->Open(set));
    P->Transform(0, 32768, true, 0.3);
    ASSERT_EQ(S().status, status_type::SPEC);
  }
  Session& S() { return P->S(); }
  ShiftDialog& Sh() { return *P->app->shiftDialog; }
  std::vector<double> Yr() { return {S().yr.begin() + 1, S().yr.begin() + 1 + S().points}; }
  std::string Lines() {
    std::string text;
    ReadWholeFile(ProcessingLinesFile(S()).path, text);
    return text;
  }
  // Where the CHCl3 residual line stands on the axis now.
  double Chloroform() {
    const dsp::Solvent* s = dsp::FindSolvent("CDCl3");
    const dsp::SolventMatch m = dsp::FindSolventLine(SpectrumOf(S()), AxisOf(S()), s->h1[0], 0.1);
    EXPECT_TRUE(m.status);
    return m.found;
  }
  // Moves the axis by `ppm` (every shift larger by it).
  void MoveAxis(double ppm) {
    Sh().Ref_Po.text = I(S().ref_point);
    Sh().Shift_Val.text = FloatToStrF(S().ppm0 + ppm, FloatFormat::General, 17, 0);
    Sh().Reset_Ref(&Sh().SetRefBtn);
  }
};

TEST_F(AnalysisWindow, BaselinePreviewApplyUndoAndReplay) {
  BaselineDialog& B = *P->app->baselineDialog;
  ProcessingUndo& U = *P->app->undo;
  const std::vector<double> before = Yr();
  B.Show();
  B.MethodGroup.itemIndex = BaselineDialog::PolynomialIndex;
  B.OrderEdit.text = "2";
  B.PreviewBtnClick();
  ASSERT_TRUE(B.PreviewShown) << P->D.messages.size();
  ASSERT_TRUE(B.Preview.status);
  EXPECT_EQ(Yr(), before);  // a preview changes nothing
  EXPECT_FALSE(U.CanUndo() && U.UndoName() == "baseline correction");

  B.ApplyBtnClick();
  const std::vector<double> corrected = Yr();
  ASSERT_TRUE(Sh().Correction.applied);
  EXPECT_EQ(Sh().Correction.order, 2);
  for (std::size_t i = 0; i < before.size(); i += 997)
    EXPECT_NEAR(corrected[i], before[i] - B.Preview.baseline[i], 1e-9 * std::abs(before[i]) + 1e-6);
  EXPECT_EQ(S().baseline, 0);
  EXPECT_NE(Lines().find("bsl=poly 2"), std::string::npos) << Lines();
  EXPECT_EQ(U.UndoName(), "baseline correction");

  // Phased again: the same baseline comes off again.
  P->app->phaseDialog->AcculatePhase();
  EXPECT_EQ(Yr(), corrected);

  // One step back and forth.
  ASSERT_TRUE(U.Undo());
  EXPECT_EQ(Yr(), before);
  EXPECT_FALSE(Sh().Correction.applied);
  EXPECT_EQ(Lines().find("bsl="), std::string::npos) << Lines();
  ASSERT_TRUE(U.Redo());
  EXPECT_EQ(Yr(), corrected);
  EXPECT_NE(Lines().find("bsl=poly 2"), std::string::npos);

  // Reopened and transformed alike, the data set comes back corrected.
  Reopen();
  ASSERT_TRUE(Sh().Correction.applied);
  EXPECT_EQ(Sh().Correction.model, dsp::BaselineModel::Polynomial);
  const std::vector<double> again = Yr();
  ASSERT_EQ(again.size(), corrected.size());
  // (the phase comes back from its lines to the thousandth of a degree)
  const double top = *std::max_element(corrected.begin(), corrected.end());
  for (std::size_t i = 0; i < again.size(); i += 997) EXPECT_NEAR(again[i], corrected[i], 1e-3 * top);

  // "Remove" subtracts nothing again, also as a step.
  B.Show();
  B.RemoveBtnClick();
  EXPECT_FALSE(Sh().Correction.applied);
  EXPECT_NE(Lines().find("bsl=off"), std::string::npos);
  EXPECT_TRUE(P->D.messages.empty()) << P->D.messages.front();
}

TEST_F(AnalysisWindow, ABaselineThatCannotBeMadeSaysWhyAndChangesNothing) {
  BaselineDialog& B = *P->app->baselineDialog;
  const std::vector<double> before = Yr();
  B.Show();
  const struct {
    int method;
    const char* order;
    const char* lambda;
  } bad[] = {{BaselineDialog::PolynomialIndex, "8", ""}, {BaselineDialog::PolynomialIndex, "x", ""},
             {BaselineDialog::WhittakerIndex, "3", "-4"}, {BaselineDialog::WhittakerIndex, "3", "nan"}};
  for (const auto& c : bad) {
    P->D.messages.clear();
    B.MethodGroup.itemIndex = c.method;
    B.OrderEdit.text = c.order;
    B.LambdaEdit.text = c.lambda;
    B.ApplyBtnClick();
    EXPECT_EQ(P->D.messages.size(), 1u) << c.order << c.lambda;
    EXPECT_EQ(Yr(), before);
  }
  // Picked points too few for the order: the kernel's reason, nothing subtracted.
  P->D.messages.clear();
  B.OrderEdit.text = "3";
  B.Picked = {{100, 101}};
  B.MethodGroup.itemIndex = BaselineDialog::PolynomialIndex;
  B.ApplyBtnClick();
  ASSERT_EQ(P->D.messages.size(), 1u);
  EXPECT_NE(P->D.messages[0].find("baseline"), std::string::npos) << P->D.messages[0];
  EXPECT_EQ(Yr(), before);
  EXPECT_FALSE(Sh().Correction.applied);
}

TEST_F(AnalysisWindow, ReferencingOnTheSolventInOneStepAndOnReopening) {
  MoveAxis(0.005);
  ASSERT_NEAR(Chloroform(), 7.2556 + 0.005, 0.002);
  // By name from the list.
  const auto& items = Sh().SolventBox.items;
  const auto k = std::find(items.begin(), items.end(), "CDCl3") - items.begin();
  ASSERT_LT(k, static_cast<long>(items.size()));
  Sh().SolventBox.itemIndex = static_cast<int>(k);
  Sh().SolventBtnClick();
  EXPECT_NEAR(Chloroform(), 7.26, 5e-4);
  EXPECT_EQ(Sh().Solvent, "CDCl3");
  EXPECT_NE(Lines().find("rsv=CDCl3"), std::string::npos) << Lines();
  EXPECT_NE(Sh().SolventLabel.caption.find("CDCl3"), std::string::npos);
  EXPECT_EQ(P->app->undo->UndoName(), "reference");
  // The acetyl CH3 moved with it: the spectrometer's 2.2937 plus what the reference moved.
  const double moved = 7.26 - 7.2556;
  const dsp::PointRange r = AxisOf(S()).Between(2.35, 2.25, S().points);
  std::int32_t top = r.first;
  for (std::int32_t x = r.first; x <= r.last; ++x)
    if (S().yr[x] > S().yr[top]) top = x;
  EXPECT_NEAR(S().PointToPPM(top), 2.2937 + moved, 0.002);

  // Undone, the axis is where it was; "auto" takes the solvent the set names.
  ASSERT_TRUE(P->app->undo->Undo());
  EXPECT_NEAR(Chloroform(), 7.2556 + 0.005, 0.002);
  Sh().SolventBox.itemIndex = 0;
  Sh().SolventBtnClick();
  EXPECT_NEAR(Chloroform(), 7.26, 5e-4);

  // Reopened: the stored line is looked for again after the transform.
  MoveAxis(0.004);  // lines written as if the user had moved it since
  Sh().Solvent = "CDCl3";
  Sh().WriteAnalysisLines();
  Reopen();
  EXPECT_EQ(Sh().Solvent, "CDCl3");
  EXPECT_NEAR(Chloroform(), 7.26, 5e-4);
  EXPECT_TRUE(P->D.messages.empty()) << P->D.messages.front();
}

TEST_F(AnalysisWindow, SolventsThatCannotBeFoundAreToldAndChangeNothing) {
  MoveAxis(3.0);  // where the table looks for the line, aspirin has none
  P->D.messages.clear();
  const double ppm0 = S().ppm0;
  const auto& items = Sh().SolventBox.items;
  const auto k = std::find(items.begin(), items.end(), "CDCl3") - items.begin();
  ASSERT_LT(k, static_cast<long>(items.size()));
  Sh().SolventBox.itemIndex = static_cast<int>(k);
  Sh().SolventBtnClick();
  ASSERT_EQ(P->D.messages.size(), 1u);
  EXPECT_NE(P->D.messages[0].find("CDCl3"), std::string::npos) << P->D.messages[0];
  EXPECT_EQ(S().ppm0, ppm0);
  EXPECT_TRUE(Sh().Solvent.empty());
}

TEST_F(AnalysisWindow, SignalToNoiseOfMarkedRanges) {
  Sh().SignalFrom.text = "2.4";
  Sh().SignalTo.text = "2.2";
  Sh().NoiseFrom.text = "10";
  Sh().NoiseTo.text = "9";
  Sh().MeasureSnr();
  ASSERT_TRUE(Sh().LastSnr.status);
  const auto axis = AxisOf(S());
  const dsp::SignalToNoise want =
      dsp::MeasureSignalToNoise(SpectrumOf(S()), axis.Between(2.4, 2.2, S().points), axis.Between(10, 9, S().points));
  EXPECT_EQ(Sh().LastSnr.snr, want.snr);
  EXPECT_GT(want.snr, 1000);
  EXPECT_NE(Sh().SnrValue.caption.find(FloatToStrF(want.snr, FloatFormat::General, 6, 0)), std::string::npos);
  Sh().SnrNoteBtnClick();
  ASSERT_TRUE(S().MemoExist);
  EXPECT_EQ(P->app->notes->Lines().back().rfind("S/N ", 0), 0u);

  // A range typed wrong is told.
  P->D.messages.clear();
  Sh().NoiseTo.text = "";
  Sh().MeasureSnr();
  EXPECT_EQ(P->D.messages.size(), 1u);
}

TEST_F(AnalysisWindow, ALineFitIsDrawnAndTabledIntoTheNotes) {
  FitDialog& Fd = *P->app->fitDialog;
  Fd.Show();
  Fd.RegionFrom.text = "7.1";
  Fd.RegionTo.text = "7.0";
  Fd.LinesEdit.text = "4";
  Fd.ShapeGroup.itemIndex = FitDialog::VoigtIndex;
  const auto before = P->C.pixels;
  Fd.FitBtnClick();
  ASSERT_TRUE(Fd.Fitted) << (P->D.messages.empty() ? "" : P->D.messages.front());
  EXPECT_EQ(Fd.Result.lines.size(), 4u);
  EXPECT_NE(P->C.pixels, before);
  const double tallest = *std::max_element(Fd.Result.data.begin(), Fd.Result.data.end());
  EXPECT_LT(Fd.Result.residualRms, 0.05 * tallest);
  // Each line of the table as the tool prints it.
  Fd.NoteBtnClick();
  std::vector<std::string> table;
  std::istringstream in(dsp::LineFitTable(Fd.Result, AxisOf(S())));
  for (std::string l; std::getline(in, l);) table.push_back(l);
  const std::vector<std::string> notes = P->app->notes->Lines();
  ASSERT_GE(notes.size(), table.size());
  EXPECT_TRUE(std::equal(table.begin(), table.end(), notes.end() - static_cast<long>(table.size())));
  // Cleared, the plot is as before the fit.
  Fd.ClearBtnClick();
  EXPECT_FALSE(Fd.Fitted);
}

// Typing a range end by end, Enter after the first end is no request yet: nothing is told or
// done until every end is there; the buttons still say what is missing.
TEST_F(AnalysisWindow, EnterInAHalfTypedRangeWaitsForTheOtherEnd) {
  FitDialog& Fd = *P->app->fitDialog;
  Fd.Show();
  Fd.LinesEdit.text = "2";
  Fd.RegionFrom.text = "7.1";
  Fd.RegionFrom.OnEnter();
  EXPECT_FALSE(Fd.Fitted);
  EXPECT_TRUE(P->D.messages.empty()) << P->D.messages.front();
  Fd.FitBtnClick();
  EXPECT_EQ(P->D.messages.size(), 1u);
  P->D.messages.clear();
  Fd.RegionTo.text = "7.0";
  Fd.RegionTo.OnEnter();
  EXPECT_TRUE(Fd.Fitted);

  const std::pair<Control*, const char*> ends[] = {
      {&Sh().SignalFrom, "2.4"}, {&Sh().SignalTo, "2.2"}, {&Sh().NoiseFrom, "10"}, {&Sh().NoiseTo, "9"}};
  for (const auto& [edit, value] : ends) {
    ASSERT_EQ(Sh().LastSnr.snr, 0) << "measured before " << edit->name;
    edit->text = value;
    edit->OnEnter();
  }
  EXPECT_GT(Sh().LastSnr.snr, 1000);
  // An end taken away: the ratio of the old ranges goes, not to the notes beside the new ones.
  Sh().NoiseTo.text.clear();
  Sh().NoiseTo.OnEnter();
  EXPECT_EQ(Sh().LastSnr.snr, 0);
  EXPECT_EQ(Sh().SnrValue.caption, "S/N =");
  Sh().SnrNoteBtnClick();
  EXPECT_FALSE(S().MemoExist);
  EXPECT_TRUE(P->D.messages.empty()) << P->D.messages.front();
}

TEST_F(AnalysisWindow, AnotherDataSetEmptiesTheShiftReadouts) {
  Sh().Show();
  Sh().Set_P(200, false);
  Sh().MMove(300);
  ASSERT_FALSE(Sh().Selected_P.text.empty());
  ASSERT_FALSE(Sh().current_point.caption.empty());
  Reopen();
  EXPECT_TRUE(Sh().Selected_P.text.empty());
  EXPECT_TRUE(Sh().Selected_S.caption.empty());
  EXPECT_TRUE(Sh().Selected_I.caption.empty());
  EXPECT_TRUE(Sh().current_point.caption.empty());
  EXPECT_TRUE(Sh().Current_Shift.caption.empty());
  EXPECT_EQ(Sh().Selected_Point, 0);
}

}  // namespace
