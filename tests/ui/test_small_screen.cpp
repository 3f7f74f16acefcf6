// Every dialog fits the screen it opens on, with its buttons in reach: run on a screen of 1600 by
// 1000 pixels at 200 % (the ctest case SmallScreen.Scale2), and on the others as well.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <functional>

#include "MainWindow.h"
#include "UiTestUtil.h"
#include "dialogs/ExpandDialog.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/PeakDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/StyleDialog.h"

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

void shot(QWidget* w, const std::string& name) {
  const char* dir = std::getenv("SORVEL_SCREENSHOTS");
  if (!dir || !*dir) return;
  const char* tag = std::getenv("SORVEL_SCREENSHOT_TAG");
  w->grab().save(QString("%1/%2%3.png").arg(dir, QString::fromStdString(name), tag ? QString("-") + tag : QString()));
}

// The window lies on the screen's available area, and so does every button it shows.
void expectFits(QWidget* dlg, const std::string& name) {
  SCOPED_TRACE(name);
  const QRect avail = dlg->screen()->availableGeometry();
  EXPECT_TRUE(avail.contains(dlg->frameGeometry()))
      << dlg->frameGeometry().width() << "x" << dlg->frameGeometry().height() << " on " << avail.width() << "x"
      << avail.height();
  for (QPushButton* b : dlg->findChildren<QPushButton*>()) {
    if (!b->isVisible() || b->parentWidget() != dlg) continue;  // the dialog's own row of buttons
    const QRect r(b->mapToGlobal(QPoint(0, 0)), b->size());
    EXPECT_TRUE(avail.contains(r)) << b->objectName().toStdString();
  }
  shot(dlg, "fits-" + name);
}

// A modal dialog the core runs; `look` sees its window.
void modal(DialogBase& d, const std::function<void()>& run, const std::string& name) {
  QTimer::singleShot(0, [&d, name] {
    QWidget* m = modalWindow();
    ASSERT_NE(m, nullptr);
    expectFits(m, name);
    d.Close(ModalResult::Cancel);
  });
  run();
  QApplication::processEvents();
}

TEST(SmallScreen, EveryDialogFitsWithItsButtons) {
  Session1H set;
  qtApplication();
  auto w = std::make_unique<MainWindow>(set.dir.file("sorvel"), std::vector<std::string>{});
  w->desktop().messageHook = [](const std::string&) {};
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  expectFits(w.get(), "main");
  App& A = w->app();
  w->form().WMDropFiles({set.vnp});
  w->sync();
  ASSERT_EQ(A.S.status, status_type::FID);
  modal(*A.ftDialog, [&] { w->form().FT1Click(); }, "ft-conditions");
  modal(*A.styleDialog, [&] { w->form().SetUp1Click(); }, "styles");

  // On a spectrum: the tool dialogs, the output dialog and the FT dialog trying another window.
  QTimer::singleShot(0, [] {
    QWidget* m = modalWindow();
    ASSERT_NE(m, nullptr);
    QTest::mouseClick(find<QPushButton>(m, "OKBtn"), Qt::LeftButton);
  });
  w->form().FT1Click();
  QApplication::processEvents();
  App& B = w->app();
  ASSERT_EQ(B.S.status, status_type::SPEC);
  modal(*B.ftDialog, [&] { w->form().FT1Click(); }, "ft-conditions-again");
  struct Tool {
    DialogBase* d;
    const char* name;
  } tools[] = {{B.phaseDialog.get(), "phase"}, {B.shiftDialog.get(), "shift"}, {B.expandDialog.get(), "expand"},
               {B.peakDialog.get(), "peaks"}, {B.notes.get(), "notes"}};
  for (const Tool& t : tools) {
    if (t.d == B.phaseDialog.get()) w->form().PhaseClick();
    else if (t.d == B.notes.get()) B.notes->Open();
    else t.d->Show();
    QApplication::processEvents();
    QtDesktop::View* v = w->desktop().existingView(*t.d);
    ASSERT_NE(v, nullptr) << t.name;
    expectFits(v->widget(), t.name);
    t.d->Hide();
    QApplication::processEvents();
  }
  QTimer::singleShot(0, [] {
    QWidget* m = modalWindow();
    ASSERT_NE(m, nullptr);
    expectFits(m, "output");
    m->close();
  });
  w->form().OutPutClick();
  QApplication::processEvents();
  w->close();
}

}  // namespace
}  // namespace sorvel::ui

namespace sorvel::ui {
namespace {

// A dialog the user resized opens at that size again.
TEST(DialogSize, KeptAcrossOpenings) {
  testutil::Session1H set;
  auto w = testutil::openAndTransform(set.dir.file("sorvel"), set.vnp);
  w->desktop().messageHook = [](const std::string&) {};
  App& A = w->app();
  A.expandDialog->Show();
  QApplication::processEvents();
  QWidget* v = w->desktop().existingView(*A.expandDialog)->widget();
  QTest::qWait(700);  // placed and settled
  const QSize chosen = v->size() + QSize(120, 80);
  v->resize(chosen);  // what the window manager does when the user drags its edge
  QApplication::processEvents();
  A.expandDialog->Hide();
  QApplication::processEvents();
  A.expandDialog->Show();
  QApplication::processEvents();
  EXPECT_EQ(v->size(), chosen);
  A.expandDialog->Hide();
  w->close();
}

}  // namespace
}  // namespace sorvel::ui
