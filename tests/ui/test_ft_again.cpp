// The FT dialog as a user tries conditions on a real data set: another broadening after a
// transform, the status lines of the steps applied, and the open dialog's entries.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <functional>
#include <memory>

#include "MainWindow.h"
#include "UiTestUtil.h"
#include "io/Formats.h"

namespace sorvel::ui {
namespace {

using namespace testutil;

// The modal window running now (on X the active window may not be known yet).
QWidget* modalWindow() {
  if (QWidget* m = QApplication::activeModalWidget()) return m;
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && w->isModal()) return w;
  return nullptr;
}

// Runs `act` in the FT dialog opened by its shortcut; `act` ends it.
void inFTDialog(MainWindow& w, const std::function<void(QWidget*)>& act) {
  QTimer::singleShot(0, [act] {
    QWidget* dlg = modalWindow();
    ASSERT_NE(dlg, nullptr);
    act(dlg);
  });
  QTest::keySequence(&w, QKeySequence("Ctrl+T"));
  QApplication::processEvents();
}

// Types the broadening and presses "FT".
void transformWith(MainWindow& w, const QString& lb) {
  inFTDialog(w, [lb](QWidget* dlg) {
    auto* e = find<QLineEdit>(dlg, "LineBroad");
    e->selectAll();
    QTest::keyClicks(e, lb);
    QTest::mouseClick(find<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
  });
}

// A window with the set dropped on it; messages go to `messages` when given.
std::unique_ptr<MainWindow> opened(const Session1H& set, std::vector<std::string>* messages = nullptr) {
  qtApplication();
  auto w = std::make_unique<MainWindow>(set.dir.file("sorvel"), std::vector<std::string>{});
  w->desktop().messageHook = [messages](const std::string& m) {
    if (messages) messages->push_back(m);
  };
  w->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  w->form().WMDropFiles({set.vnp});
  w->sync();
  EXPECT_EQ(w->app().S.status, status_type::FID);
  return w;
}

std::vector<double> spectrum(const Session& S) {
  std::vector<double> v(S.sigr.begin() + 1, S.sigr.begin() + 1 + S.points);
  v.insert(v.end(), S.sigi.begin() + 1, S.sigi.begin() + 1 + S.points);
  return v;
}

TEST(FTAgain, AnotherBroadeningAfterATransformWithoutUndo) {
  Session1H set;
  // What a fresh transform with 3 Hz gives.
  std::vector<double> fresh;
  {
    auto once = opened(set);
    transformWith(*once, "3");
    ASSERT_EQ(once->app().S.status, status_type::SPEC);
    fresh = spectrum(once->app().S);
    once->close();
  }
  std::vector<std::string> messages;
  auto window = opened(set, &messages);
  MainWindow& w = *window;
  transformWith(w, "1");
  const Session& S = w.app().S;
  ASSERT_EQ(S.status, status_type::SPEC);
  const std::vector<double> first = spectrum(S);
  EXPECT_TRUE(w.action("FT1")->isEnabled());

  inFTDialog(w, [](QWidget* dlg) {
    // the broadening the spectrum had, on the FID as read
    EXPECT_EQ(find<QLineEdit>(dlg, "LineBroad")->text(), "1");
    auto* e = find<QLineEdit>(dlg, "LineBroad");
    e->selectAll();
    QTest::keyClicks(e, "3");
    QTest::mouseClick(find<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
  });
  ASSERT_EQ(S.status, status_type::SPEC);
  EXPECT_EQ(spectrum(S), fresh);

  QTest::keySequence(&w, QKeySequence("Ctrl+Z"));
  QApplication::processEvents();
  EXPECT_EQ(S.status, status_type::SPEC);
  EXPECT_EQ(spectrum(S), first);
  EXPECT_EQ(messages, std::vector<std::string>{});
  w.close();
}

// Each step applied says so where the FID's length is told, the cut beside the zero fill.
TEST(FTAgain, StatusLinesAfterACutAndAZeroFill) {
  Session1H set;
  auto window = opened(set);
  MainWindow& w = *window;
  inFTDialog(w, [](QWidget* dlg) {
    auto* tabs = dlg->findChild<QTabWidget*>();
    tabs->setCurrentIndex(1);
    typeAndEnter(find<QLineEdit>(dlg, "Cut_No"), "4");
    QTest::mouseClick(find<QPushButton>(dlg, "CutBtn"), Qt::LeftButton);
    EXPECT_EQ(find<QLabel>(dlg, "ZFcond")->text(), "4 head points cut");
    tabs->setCurrentIndex(0);
    auto* zf = find<QComboBox>(dlg, "ZFPoint");
    zf->lineEdit()->selectAll();
    QTest::keyClicks(zf->lineEdit(), "131072");
    QTest::keyClick(zf->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(find<QLabel>(dlg, "ZFcond")->text(), "Zero Filled up to 131072, 4 head points cut");
    QTest::mouseClick(find<QPushButton>(dlg, "CancelBtn"), Qt::LeftButton);
  });
  // shown again: what was applied still is
  inFTDialog(w, [](QWidget* dlg) {
    EXPECT_EQ(find<QLabel>(dlg, "ZFcond")->text(), "Zero Filled up to 131072, 4 head points cut");
    QTest::mouseClick(find<QPushButton>(dlg, "CancelBtn"), Qt::LeftButton);
  });
  w.close();
}

// The open dialog's entries are the format table's, "All data sets" first.
TEST(FTAgain, TheOpenDialogListsTheFormatTable) {
  qtApplication();
  test::TempDir dir;
  MainWindow w(dir.file("sorvel"), {});
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  QStringList shown;
  QTimer::singleShot(0, [&shown] {
    auto* dlg = qobject_cast<QFileDialog*>(modalWindow());
    ASSERT_NE(dlg, nullptr);
    shown = dlg->nameFilters();
    EXPECT_EQ(dlg->selectedNameFilter(), shown.value(0));
    if (const char* dir = std::getenv("SORVEL_SCREENSHOTS"); dir && *dir) {
      const char* tag = std::getenv("SORVEL_SCREENSHOT_TAG");
      dlg->grab().save(QString("%1/open-dialog%2.png").arg(dir, tag ? QString("-") + tag : QString()));
    }
    dlg->reject();
  });
  w.form().FID1Click();  // the FID command (its shortcut needs an active window, which X may not give)
  QApplication::processEvents();
  const std::vector<FileFilter> table = OpenFilters("Chemagnetics");  // the first style's spectrometer
  ASSERT_EQ(shown.size(), static_cast<qsizetype>(table.size()));
  EXPECT_TRUE(shown.value(0).startsWith("All data sets ("));
  for (std::size_t k = 0; k < table.size(); ++k) {
    QStringList patterns;
    for (const std::string& p : table[k].patterns) patterns << (p == "*.*" ? QString("*") : QString::fromStdString(p));
    EXPECT_EQ(shown.value(static_cast<qsizetype>(k)),
              QString("%1 (%2)").arg(QString::fromStdString(table[k].label), patterns.join(' ')));
  }
  for (const char* family : {"Bruker", "Varian", "JEOL", "Chemagnetics", "Tecmag", "JCAMP-DX", "Spinsolve", "NMRPipe", "Sorvel"})
    EXPECT_TRUE(std::any_of(table.begin(), table.end(), [&](const FileFilter& f) { return f.label == family; })) << family;
  w.close();
}

}  // namespace
}  // namespace sorvel::ui
