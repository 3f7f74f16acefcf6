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
#include "session/FidReader.h"

namespace sorvel::ui {
namespace {

using namespace testutil;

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

}  // namespace
}  // namespace sorvel::ui
