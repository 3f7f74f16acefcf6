// Peaks and integrals on the plot: picking over the displayed range, labels and curves that come
// off the surface without a trace, regions kept beside the data set, the threshold line dragged.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

#include "AppFixture.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/PeakDialog.h"
#include "display/Plot1D.h"

using namespace sorvel;

class PeakDialogTest : public sorvel::test::AppFixture {
 protected:
  PeakDialog& P() { return *app->peakDialog; }

  // 1024 points, one pixel column each (800 px would thin them), two lines on a quiet floor:
  // 100 at point 300.4 and 40 at point 700, a ripple of 0.2.
  void SetUp() override {
    AppFixture::SetUp();
    MakeSpectrum(1024, 10240, 100);
    S->DataFile = tmp.file("x.vnp");
    for (int i = 1; i <= 1024; ++i) {
      const double a = (i - 300.4) / 3, b = (i - 700.0) / 4;
      S->yr[i] = 0.2 * std::sin(i * 1.7) + 100 / (1 + a * a) + 40 / (1 + b * b);
    }
    S->Y_top = 110;
    S->Y_bottom = -10;
    S->baseline = 0;
    S->Gmode = 2;
    S->Colors[4] = 0x00FF00;  // the area colour, apart from the black trace
  }
  bool blank() const {
    return std::all_of(canvas.pixels.begin(), canvas.pixels.end(), [](std::uint32_t p) { return p == 0xFFFFFF; });
  }
};

TEST_F(PeakDialogTest, PeaksAboveTheThresholdOfTheDisplayedRange) {
  P().Threshold = 0.2;
  P().PickPeaks();
  ASSERT_EQ(P().peaks.size(), 2u);
  EXPECT_NEAR(P().peaks[0].point, 300.4, 0.1);
  EXPECT_NEAR(P().peaks[1].point, 700.0, 0.1);
  EXPECT_NEAR(P().peaks[0].position, S->PointToPPM(P().peaks[0].point), 1e-12);
  EXPECT_NEAR(P().peaks[0].intensity, 100, 2);
  // The threshold is a fraction of the largest line shown: zoomed on the small line, 0.5 finds it.
  S->start_p = 600;
  S->stop_p = 800;
  P().Threshold = 0.5;
  P().PickPeaks();
  ASSERT_EQ(P().peaks.size(), 1u);
  EXPECT_NEAR(P().peaks[0].point, 700.0, 0.1);
  // Positions follow the axis unit; intensities the baseline.
  S->Uaxis = Axis_Unit::Hz;
  S->baseline = 10;
  P().PickPeaks();
  EXPECT_NEAR(P().peaks[0].position, S->PointToHz(P().peaks[0].point), 1e-9);
  EXPECT_NEAR(P().peaks[0].intensity, 30, 1);
}

TEST_F(PeakDialogTest, ThresholdBelowTheNoiseIsCappedAndSaid) {
  for (int i = 1; i <= 1024; ++i) S->yr[i] = (i % 2) ? 1.0 + (i % 5) : 0.0;
  P().Threshold = 0;
  P().ShowPeaks = true;
  P().PickPeaks();
  EXPECT_EQ(P().peaks.size(), PeakDialog::MaxLabels);
  EXPECT_GT(P().peaksFound, PeakDialog::MaxLabels);
  P().Refresh();
  EXPECT_NE(P().PeakCount.caption.find("raise the threshold"), std::string::npos) << P().PeakCount.caption;
}

TEST_F(PeakDialogTest, LabelsAndCurvesComeOffWithoutATrace) {
  P().ShowPeaks = true;
  P().Threshold = 0.2;
  P().AddRegion(280, 320);
  P().AddRegion(680, 720);
  canvas.texts.clear();
  app->Plot->Plot_Spec();
  // labels: upright, one per peak, with the position in ppm (texts in the background colour
  // are the old labels being erased)
  std::vector<std::string> labels;
  for (const auto& t : canvas.texts)
    if (t.font.angle == 90 && t.font.color != 0xFFFFFF) labels.push_back(t.text);
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0], P().PositionText(P().peaks[0].position));
  // the curves are drawn in the area colour
  EXPECT_NE(std::count(canvas.pixels.begin(), canvas.pixels.end(), S->Colors[4]), 0);
  // cls removes labels, curves and trace: the surface is as before
  app->Plot->cls();
  app->Plot->Del_Base();
  EXPECT_TRUE(blank());
  // a redraw after a change of the view leaves nothing of the old overlay behind
  app->Plot->Plot_Spec();
  app->Plot->cls();
  S->start_p = 250;
  S->stop_p = 750;
  app->Plot->Plot_Spec();
  app->Plot->cls();
  EXPECT_TRUE(blank());
}

TEST_F(PeakDialogTest, IntegralsRelativeToAChosenRegion) {
  P().AddRegion(280, 320);
  P().AddRegion(680, 720);
  P().AddRegion(320, 280);  // the same region again: not added
  ASSERT_EQ(P().regions.size(), 2u);
  // The area equals the shift dialog's read-out of the same range.
  app->shiftDialog->Calc_Area(280, 320);
  const auto areas = P().Areas();
  EXPECT_EQ(areas[0], app->shiftDialog->Current_Intensity);
  P().SetReference(1, 2.0);
  const auto rel = P().Relative();
  ASSERT_EQ(rel.size(), 2u);
  EXPECT_DOUBLE_EQ(rel[1], 2.0);
  EXPECT_NEAR(rel[0], 2.0 * areas[0] / areas[1], 1e-12);
  // Re-phasing (here: a new spectrum in yr) changes the values the next drawing shows.
  for (int i = 1; i <= 1024; ++i) S->yr[i] *= -1;
  EXPECT_DOUBLE_EQ(P().Relative()[1], 2.0);
  EXPECT_NEAR(P().Areas()[0], -areas[0], 1e-9 * std::abs(areas[0]));
  // The list and the notes.
  P().Refresh();
  ASSERT_EQ(P().RegionList.items.size(), 2u);
  EXPECT_NE(P().RegionList.items[1].find("(set)"), std::string::npos);
  const auto lines = P().IntegralLines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Integrals (region 2 = 2.00):");
}

TEST_F(PeakDialogTest, RegionsAreKeptBesideTheDataSet) {
  P().AddRegion(280, 320);
  P().AddRegion(680, 720);
  P().SetReference(1, 3.0);
  const std::string file = tmp.file("x.integrals");
  ASSERT_TRUE(std::filesystem::exists(file));
  const std::vector<PeakDialog::Region> kept = P().regions;
  P().NewData();  // opening the data set again reads them back
  ASSERT_EQ(P().regions.size(), 2u);
  for (std::size_t k = 0; k < 2; ++k) {
    std::int32_t f = 0, l = 0;
    ASSERT_TRUE(P().RegionPoints(P().regions[k], f, l));
    EXPECT_EQ(f, k == 0 ? 280 : 680);
    EXPECT_EQ(l, k == 0 ? 320 : 720);
  }
  EXPECT_EQ(P().Reference, 1u);
  EXPECT_EQ(P().ReferenceValue, 3.0);
  // Removing all regions removes the file; batch runs never write one.
  P().ClearRegions();
  EXPECT_FALSE(std::filesystem::exists(file));
  app->S.WriteParamFiles = false;
  P().AddRegion(10, 20);
  EXPECT_FALSE(std::filesystem::exists(file));
}

TEST_F(PeakDialogTest, RegionsAndNotesWhereEarlierVersionsKeptThemAreStillRead) {
  // A spectrometer's file keeps its processing lines in a companion ("x.jdx.sorvel"); regions and
  // notes go beside it now, and those left beside the data file by earlier versions still open.
  S->DataFile = tmp.file("x.jdx");
  S->mask = ".jdx";
  tmp.write("x.integrals", "# regions\n" + std::to_string(S->PointToPPM(280)) + " " + std::to_string(S->PointToPPM(320)) + "\n");
  tmp.write("x.peak", "kept notes\r\n");
  P().NewData();
  ASSERT_EQ(P().regions.size(), 1u);
  app->notes->FormCreate();
  EXPECT_EQ(app->notes->Memo.text, "kept notes");
  EXPECT_EQ(app->notes->NoteFileName, tmp.file("x.jdx.peak"));
  P().AddRegion(680, 720);  // saved in the new place; the earlier file stays as it was
  EXPECT_TRUE(std::filesystem::exists(tmp.file("x.jdx.integrals")));
  EXPECT_TRUE(std::filesystem::exists(tmp.file("x.integrals")));
  P().NewData();
  EXPECT_EQ(P().regions.size(), 2u);
}

TEST_F(PeakDialogTest, DamagedOrForeignRegionFilesAreTold) {
  tmp.write("x.integrals", "# regions\n9.9 9.8\nnonsense here\n1e9 2e9\nreference 7 1.0\n");
  P().NewData();
  ASSERT_EQ(desk.messages.size(), 1u);
  EXPECT_NE(desk.messages[0].find(tmp.file("x.integrals")), std::string::npos);
  EXPECT_EQ(P().regions.size(), 2u);
  EXPECT_EQ(P().Reference, 0u);  // no seventh region to refer to
  // A region far outside this spectrum is neither drawn nor counted; the dialog says so.
  P().Refresh();
  EXPECT_EQ(P().RegionCount.caption, "1 region lies outside the spectrum");
  EXPECT_EQ(P().Areas()[1], 0.0);
  app->Plot->Plot_Spec();
  app->Plot->cls();
  app->Plot->Del_Base();
  EXPECT_TRUE(blank());
}

TEST_F(PeakDialogTest, DraggingTheThresholdLine) {
  P().ShowPeaks = true;
  P().Threshold = 0.2;
  P().Show();
  app->Plot->Plot_Spec();
  const int row = P().ThresholdRow();
  ASSERT_GT(row, S->Yoff);
  const auto withLine = canvas.pixels;
  EXPECT_FALSE(P().ThresholdMouseDown(100, row + 10));  // away from the line: an ordinary drag
  ASSERT_TRUE(P().ThresholdMouseDown(100, row + 2));
  // Halfway up to the largest line: the threshold becomes about 0.6.
  const int target = (S->Ymax + S->Yoff) - static_cast<int>((0.6 * 100 + 10) * S->Ymax / 120.0);
  P().ThresholdMouseMove(target);
  P().ThresholdMouseUp(target);
  EXPECT_NEAR(P().Threshold, 0.6, 0.02);
  P().PickPeaks();
  EXPECT_EQ(P().peaks.size(), 1u);
  EXPECT_NE(canvas.pixels, withLine);
  // Hiding the dialog takes the line away, and the labels stay.
  P().Hide();
  EXPECT_EQ(P().ThresholdRow(), -1);
  app->Plot->cls();
  app->Plot->Del_Base();
  EXPECT_TRUE(blank());
}

TEST_F(PeakDialogTest, PeakListGoesToTheNotes) {
  P().ShowPeaks = true;
  P().Threshold = 0.2;
  P().PeakNoteBtnClick();
  ASSERT_TRUE(app->notes);
  const auto lines = app->notes->Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], "Peaks above 20 % of the largest: 2");
  EXPECT_EQ(lines[1].substr(lines[1].find("ppm -> ")), "ppm -> " + ShiftDialog::Exp7(P().peaks[0].intensity));
}

TEST(PeakLabels, SpreadAsLittleAsTheyMust) {
  // Apart already: where they want to be.
  EXPECT_EQ(SpreadLabels({10, 50, 90}, 20, 0, 800), (std::vector<double>{10, 50, 90}));
  // Three on one spot: side by side, centred on it.
  EXPECT_EQ(SpreadLabels({100, 100, 100}, 20, 0, 800), (std::vector<double>{80, 100, 120}));
  // Pushed off the left edge: they start at the edge.
  EXPECT_EQ(SpreadLabels({0, 0, 5}, 20, 0, 800), (std::vector<double>{0, 20, 40}));
  // A cluster that grows into the next one takes it along.
  const auto at = SpreadLabels({100, 100, 130, 131}, 20, 0, 800);
  for (std::size_t k = 1; k < at.size(); ++k) EXPECT_GE(at[k] - at[k - 1], 20 - 1e-9);
  EXPECT_GE(at.back() + 20, 131);
  // At the right edge they stay inside.
  const auto r = SpreadLabels({790, 795}, 20, 0, 800);
  EXPECT_LE(r.back() + 20, 800 + 1e-9);
}

TEST_F(PeakDialogTest, CrowdedLabelsStandSideBySideInsideThePlot) {
  // Thirty lines three points apart near the right edge: their labels cannot stand each on its
  // own peak; they move apart, stay on the plot and do not overlap.
  for (int i = 1; i <= 1024; ++i) {
    S->yr[i] = 0;
    for (int k = 0; k < 30; ++k) {
      const double a = (i - (930 + 3 * k)) / 0.7;
      S->yr[i] += (50 + k) / (1 + a * a);
    }
  }
  P().ShowPeaks = true;
  P().Threshold = 0.1;
  canvas.texts.clear();
  app->Plot->Plot_Spec();
  std::vector<int> xs;
  for (const auto& t : canvas.texts)
    if (t.font.angle == 90 && t.font.color != 0xFFFFFF) xs.push_back(t.x);
  ASSERT_EQ(xs.size(), 30u);
  const int th = canvas.texts.front().font.height;
  std::sort(xs.begin(), xs.end());
  for (std::size_t k = 1; k < xs.size(); ++k) EXPECT_GE(xs[k] - xs[k - 1], th) << k;
  EXPECT_GE(xs.front(), 0);
  EXPECT_LE(xs.back() + th, S->ImageWidth);
  app->Plot->cls();
  app->Plot->Del_Base();
  EXPECT_TRUE(blank());
}

// An inverted spectrum (the first delays of an inversion recovery) is picked on the side it
// stands on: the threshold is a fraction of its deepest line, and the ripple on the other side
// of the baseline is never taken for lines.
TEST_F(PeakDialogTest, TheThresholdCountsLinesOnTheSideTheSpectrumStandsOn) {
  for (const double sign : {1.0, -1.0}) {
    SCOPED_TRACE(sign);
    for (int i = 1; i <= 1024; ++i) {
      const double a = (i - 300.4) / 3, b = (i - 700.0) / 4;
      S->yr[i] = 0.2 * std::sin(i * 1.7) + sign * (100 / (1 + a * a) + 40 / (1 + b * b));
    }
    S->Y_top = sign > 0 ? 110 : 10;
    S->Y_bottom = sign > 0 ? -10 : -110;
    P().Threshold = 0.05;
    P().PickPeaks();
    EXPECT_EQ(P().PeakSign(), sign);
    ASSERT_EQ(P().peaks.size(), 2u);
    EXPECT_NEAR(P().peaks[0].point, 300.4, 0.1);
    EXPECT_NEAR(P().peaks[1].point, 700.0, 0.1);
    EXPECT_NEAR(P().peaks[0].intensity, sign * 100, 2);
    // the line on the plot stands at 5 % of the deepest line, on its side
    P().ShowPeaks = true;
    P().Visible = true;
    EXPECT_EQ(P().ThresholdRow(), RowOfValue(*S, sign * 5));
    P().Visible = false;
  }
}

// Neighbouring regions whose values would print over each other ("1.001.070.96"): the values
// stand in rows, none touching another.
TEST_F(PeakDialogTest, IntegralValuesOfNeighbouringRegionsNeverOverlap) {
  for (int k = 0; k < 4; ++k) P().AddRegion(290 + 6 * k, 295 + 6 * k);
  canvas.texts.clear();
  app->Plot->Plot_Spec();
  std::vector<MemCanvas::TextCall> values;
  for (const auto& t : canvas.texts)
    if (t.font.color == S->Colors[4]) values.push_back(t);
  ASSERT_EQ(values.size(), 4u);
  for (std::size_t i = 0; i < values.size(); ++i)
    for (std::size_t j = i + 1; j < values.size(); ++j) {
      const auto &a = values[i], &b = values[j];
      canvas.setFont(a.font);
      const int aw = canvas.textWidth(a.text), bw = canvas.textWidth(b.text), h = a.font.height;
      const bool apart = a.x + aw <= b.x || b.x + bw <= a.x || a.y + h <= b.y || b.y + h <= a.y;
      EXPECT_TRUE(apart) << a.text << "@" << a.x << "," << a.y << " " << b.text << "@" << b.x << "," << b.y;
    }
  for (const auto& v : values) {
    EXPECT_GE(v.y, S->Yoff);
    EXPECT_LE(v.y + v.font.height, S->Yoff + S->Ymax);
  }
}
