// A real arrayed data set (the Bruker inversion-recovery series) transformed with "FT": the
// spectra stay a 1D series in the main window, one member at a time, and no 2D window opens.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <algorithm>
#include <filesystem>
#include <vector>

#include "MainWindow.h"
#include "TempDir.h"
#include "UiTestUtil.h"
#include "dialogs/PeakDialog.h"

namespace sorvel::ui {
namespace {

using namespace testutil;

bool twoDWindowShows() {
  for (QWidget* top : QApplication::topLevelWidgets())
    if (top->objectName() == "Spec2D" && top->isVisible()) return true;
  return false;
}

TEST(SeriesSpectra, FTOnAnInversionRecoverySeriesKeepsOneDSpectraInTheMainWindow) {
  const std::string from = test::RealData("bruker/inversion_recovery_1h_pseudo2d/1");
  if (from.empty() || ::testing::Test::IsSkipped()) return;
  test::TempDir dir;
  dir.copyTree(from, "ir/1");
  qtApplication();
  MainWindow w(dir.file("sorvel"), {});
  std::vector<std::string> messages;
  w.desktop().messageHook = [&](const std::string& m) { messages.push_back(m); };
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.form().WMDropFiles({dir.file("ir/1")});
  w.sync();
  Session& S = w.app().S;
  ASSERT_EQ(S.status, status_type::FID);
  ASSERT_EQ(S.todat, 10);

  bool looked = false;
  QTimer::singleShot(0, [&] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    // a series is not a 2D set until the user says so
    EXPECT_FALSE(find<QPushButton>(dlg, "FT2DBtn")->isVisible());
    looked = true;
    QTest::mouseClick(find<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
  });
  QTest::keySequence(&w, QKeySequence("Ctrl+T"));
  QApplication::processEvents();
  ASSERT_TRUE(looked);
  ASSERT_EQ(S.status, status_type::SPEC);
  EXPECT_FALSE(S.Two_Dim);
  EXPECT_FALSE(S.T2_FTed);
  EXPECT_FALSE(twoDWindowShows());
  EXPECT_EQ(S.datano, 1);
  const std::vector<double> first(S.yr.begin() + 1, S.yr.begin() + S.points + 1);

  // The series panel steps through the members, each transformed with the same conditions.
  auto* next = find<QPushButton>(w.panel(), "NextBtn");
  ASSERT_TRUE(next->isVisible());
  QTest::mouseClick(next, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(S.datano, 10);
  EXPECT_EQ(S.status, status_type::SPEC);
  EXPECT_FALSE(S.Two_Dim);
  EXPECT_FALSE(twoDWindowShows());
  EXPECT_EQ(w.windowTitle(), QString::fromStdString("  Sorvel (Ver.1.71)  ：1（10/10）"));
  const std::vector<double> last(S.yr.begin() + 1, S.yr.begin() + S.points + 1);
  ASSERT_EQ(last.size(), first.size());
  // 10 s of recovery against 10 ms: every line has turned over, whatever the phase
  double dot = 0;
  for (std::size_t i = 0; i < first.size(); ++i) dot += first[i] * last[i];
  EXPECT_LT(dot, 0);

  // F&T on a member offers the 2D road, which only the user's tick takes: "Close" leaves the
  // member on screen as it was, a 1D spectrum.
  looked = false;
  QTimer::singleShot(0, [&] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    auto* tabs = find<QTabWidget>(dlg, "Pages");
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "2D");
    EXPECT_FALSE(find<QCheckBox>(dlg, "Two_Dim_Checked")->isChecked());
    EXPECT_FALSE(find<QPushButton>(dlg, "FT2DBtn")->isVisible());
    looked = true;
    QTest::mouseClick(find<QPushButton>(dlg, "CancelBtn"), Qt::LeftButton);
  });
  QTest::keySequence(&w, QKeySequence("Ctrl+T"));
  QApplication::processEvents();
  ASSERT_TRUE(looked);
  EXPECT_EQ(S.status, status_type::SPEC);
  EXPECT_FALSE(S.Two_Dim);
  EXPECT_FALSE(twoDWindowShows());
  EXPECT_EQ(S.datano, 10);
  EXPECT_TRUE(std::equal(last.begin(), last.end(), S.yr.begin() + 1));

  // The inverted member labelled at 5 %: its lines, on the side they stand on, not the noise
  // and ripple above the baseline.
  w.activateWindow();
  QApplication::setActiveWindow(&w);
  QTest::keySequence(&w, QKeySequence("Ctrl+K"));
  QApplication::processEvents();
  PeakDialog& P = *w.app().peakDialog;
  QWidget* peaks = w.desktop().existingView(P)->widget();
  ASSERT_TRUE(peaks->isVisible());
  QTest::mouseClick(find<QCheckBox>(peaks, "PeakBox"), Qt::LeftButton);
  typeAndEnter(find<QLineEdit>(peaks, "ThresholdEdit"), "5");
  ASSERT_FALSE(P.peaks.empty());
  EXPECT_EQ(P.PeakSign(), -1.0);
  for (const auto& p : P.peaks) EXPECT_LT(p.intensity, 0) << p.position;
  const QString count = find<QLabel>(peaks, "PeakCount")->text();
  EXPECT_FALSE(count.contains("highest")) << count.toStdString();
  EXPECT_TRUE(messages.empty()) << messages.front();
  w.close();
}

}  // namespace
}  // namespace sorvel::ui
