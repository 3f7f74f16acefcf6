// A Bruker experiment folder dropped on the real window as the spectrometer wrote it, and the
// digital-filter check box of the FT conditions dialog in its Qt view.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "MainWindow.h"
#include "TempDir.h"
#include "UiTestUtil.h"
#include "io/BrukerProcessed.h"
#include "session/FidReader.h"

namespace sorvel::ui {
namespace {

using namespace testutil;

// Two tests copy a real Bruker experiment folder into a temporary directory, drop it on a shown
// main window and open the FT conditions dialog with Ctrl+T. That dialog runs modally, so a
// zero-delay single-shot timer queued before the key press runs inside its event loop, inspects
// it, sets a flag and clicks OKBtn to end it. The first test checks the filter-correction box and
// the delay stored after the transform. The second applies the spectrometer's own processing and
// compares the resulting spectrum with the spectrometer's 1r file.
TEST(VendorWindow, BrukerFolderWithTheFilterCorrection) {
  const std::string from = test::RealData("bruker/aspirin_1h_300_xwinnmr/1");
  test::TempDir dir;
  std::filesystem::copy(from, dir.file("1"), std::filesystem::copy_options::recursive);
  qtApplication();
  MainWindow w(dir.file("sorvel"), {});
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.form().WMDropFiles({dir.file("1")});
  w.sync();
  ASSERT_EQ(w.app().S.status, status_type::FID);
  EXPECT_EQ(w.app().S.mask, FidReader::BrukerFolder);
  EXPECT_TRUE(w.windowTitle().contains("1")) << w.windowTitle().toStdString();

  bool seen = false;
  // A failed ASSERT in this lambda only leaves the lambda, so `seen` stays false and the check
  // after the key press reports it.
  QTimer::singleShot(0, [&] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    auto* box = find<QCheckBox>(dlg, "FilterCorrBox");
    EXPECT_TRUE(box->isEnabled());
    EXPECT_TRUE(box->isChecked());
    EXPECT_EQ(box->text(), "Correct the digital-filter delay");
    seen = true;
    auto* tabs = dlg->findChild<QTabWidget*>();
    if (const char* shots = std::getenv("SORVEL_SCREENSHOTS"); shots && *shots) {
      dlg->grab().save(QString("%1/ft-dialog-filter.png").arg(shots));
      // Index 1 is the second page, grabbed for the screenshot, then turned back so the dialog is
      // left as it opened.
      tabs->setCurrentIndex(1);
      dlg->grab().save(QString("%1/ft-dialog-filter-cut.png").arg(shots));
      tabs->setCurrentIndex(0);
    }
    QTest::mouseClick(find<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
  });
  QTest::keySequence(&w, QKeySequence("Ctrl+T"));
  QApplication::processEvents();
  EXPECT_TRUE(seen);
  EXPECT_EQ(w.app().S.status, status_type::SPEC);
  EXPECT_NEAR(w.app().S.pdiz, 360 * 61.0208, 1e-6);  // nothing cut: the whole delay
}

TEST(VendorWindow, TheSpectrometersProcessingFromTheFTDialog) {
  const std::string r1 = test::RealData("bruker/coffee_1h_400_topspin21/pdata/1/1r");
  // Three steps up turn bruker/coffee_1h_400_topspin21/pdata/1/1r into
  // bruker/coffee_1h_400_topspin21, the experiment folder that is copied whole.
  const std::string from = std::filesystem::path(r1).parent_path().parent_path().parent_path().string();
  test::RealData("bruker/coffee_1h_400_topspin21/fid");
  test::TempDir dir;
  std::filesystem::copy(from, dir.file("coffee"), std::filesystem::copy_options::recursive);
  qtApplication();
  MainWindow w(dir.file("sorvel"), {});
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.form().WMDropFiles({dir.file("coffee")});
  w.sync();
  ASSERT_EQ(w.app().S.status, status_type::FID);

  bool seen = false;
  QTimer::singleShot(0, [&] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    auto* button = find<QPushButton>(dlg, "VendorBtn");
    ASSERT_TRUE(button->isVisible());
    EXPECT_EQ(button->text(), "As the spectrometer processed it");
    // The labels are read right after the click, while the dialog is still open and nothing has
    // been transformed.
    QTest::mouseClick(button, Qt::LeftButton);
    // Shown before the transform: the window taken and the phase (SI is the FID's own length).
    EXPECT_EQ(find<QLabel>(dlg, "LBcon")->text(), "The spectrometer's window applied");
    EXPECT_TRUE(find<QLabel>(dlg, "DCcon")->text().startsWith("Phase "));
    seen = true;
    if (const char* shots = std::getenv("SORVEL_SCREENSHOTS"); shots && *shots)
      dlg->grab().save(QString("%1/ft-dialog-vendor.png").arg(shots));
    QTest::mouseClick(find<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
  });
  QTest::keySequence(&w, QKeySequence("Ctrl+T"));
  QApplication::processEvents();
  ASSERT_TRUE(seen);
  const Session& S = w.app().S;
  ASSERT_EQ(S.status, status_type::SPEC);
  ASSERT_EQ(S.points, 32768);
  EXPECT_EQ(S.phase_center, 2);  // the first-order phase pivots on the left edge

  // The spectrum on screen is the spectrometer's.
  ProcessedAxis a;
  std::string why;
  ASSERT_TRUE(ReadProcessedAxis(dir.file("coffee/pdata/1/procs"), a, why)) << why;
  std::vector<double> vendor;
  // Reads a.points values; the loops below read S.points of them, so the file must hold at least
  // 32768.
  ASSERT_TRUE(ReadProcessedValues(dir.file("coffee/pdata/1/1r"), a, a.points, vendor, why)) << why;
  double ma = 0, mb = 0;
  // S.yr starts at index 1 while vendor starts at 0, so yr[i + 1] pairs with vendor[i].
  for (int i = 0; i < S.points; ++i) ma += S.yr[i + 1], mb += vendor[i];
  ma /= S.points;
  mb /= S.points;
  double ab = 0, aa = 0, bb = 0;
  for (int i = 0; i < S.points; ++i) {
    const double x = S.yr[i + 1] - ma, y = vendor[i] - mb;
    ab += x * y;
    aa += x * x;
    bb += y * y;
  }
  // This is the correlation coefficient of the two spectra, which ignores scale and offset, so
  // only their shapes must agree. A flat spectrum makes aa or bb zero, and the NaN fails the
  // check.
  EXPECT_GE(ab / std::sqrt(aa * bb), 0.99999);
}

}  // namespace
}  // namespace sorvel::ui
