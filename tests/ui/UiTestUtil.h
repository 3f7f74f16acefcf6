// Helpers shared by the Qt tests: the one QApplication of the process, widget look-up, typing,
// and a real Varian 1D set opened and transformed through the FT dialog's widgets.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <cstdlib>
#include <QTimer>
#include <memory>
#include <string>

#include "MainWindow.h"
#include "RealData.h"
#include "TempDir.h"

namespace sorvel::ui::testutil {

// Made once per process, by whichever test needs it first.
inline QApplication& qtApplication() {
  if (auto* a = qobject_cast<QApplication*>(QCoreApplication::instance())) return *a;
  static int argc = 1;
  static char name[] = "sorvel_ui_tests";
  static char* argv[] = {name, nullptr};
  return *new QApplication(argc, argv);
}

template <class T>
T* find(QWidget* parent, const char* name) {
  T* w = parent->findChild<T*>(name);
  EXPECT_NE(w, nullptr) << name;
  return w;
}

// Moves with buttons held are sent as events of their own: QTest's move does not carry the
// held button on every Qt version.
inline void moveTo(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::NoButton, Qt::KeyboardModifiers m = {}) {
  QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, held, m);
  QApplication::sendEvent(w, &e);
}

inline void drag(QWidget* w, QPoint a, QPoint b, Qt::KeyboardModifiers m = {}) {
  QTest::mousePress(w, Qt::LeftButton, m, a);
  moveTo(w, (a + b) / 2, Qt::LeftButton, m);
  moveTo(w, b, Qt::LeftButton, m);
  QTest::mouseRelease(w, Qt::LeftButton, m, b);
}

inline void typeAndEnter(QLineEdit* e, const QString& text) {
  e->setFocus();
  e->selectAll();
  QTest::keyClicks(e, text);
  QTest::keyClick(e, Qt::Key_Return);
}

// A copy of the real Varian 1H set under the program's names.
struct Session1H {
  test::TempDir dir;
  std::string vnp;
  Session1H() {
    vnp = dir.copy(test::RealData("varian/1H.fid/procpar"), "1H.vnp");
    dir.copy(test::RealData("varian/1H.fid/fid"), "1H.vnd");
  }
};

// Opens the set in a fresh window and transforms it with 1 Hz and zero filling to 65536 through
// the FT conditions dialog's widgets.
inline std::unique_ptr<MainWindow> openAndTransform(const std::string& exe, const std::string& file) {
  qtApplication();
  auto w = std::make_unique<MainWindow>(exe, std::vector<std::string>{});
  w->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  w->form().WMDropFiles({file});
  w->sync();
  EXPECT_EQ(w->app().S.status, status_type::FID);
  QTimer::singleShot(0, [] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    auto* zf = find<QComboBox>(dlg, "ZFPoint");
    ASSERT_TRUE(zf->isEditable());
    zf->lineEdit()->selectAll();
    QTest::keyClicks(zf->lineEdit(), "65x536");  // the letter is refused
    QTest::keyClick(zf->lineEdit(), Qt::Key_Return);
    if (const char* dir = std::getenv("SORVEL_SCREENSHOTS"); dir && *dir) {
      dlg->grab().save(QString("%1/ft-dialog.png").arg(dir));
      auto* tabs = dlg->findChild<QTabWidget*>();
      tabs->setCurrentIndex(1);
      dlg->grab().save(QString("%1/ft-dialog-cut.png").arg(dir));
      tabs->setCurrentIndex(0);
    }
    typeAndEnter(find<QLineEdit>(dlg, "LineBroad"), "1");
    QTest::mouseClick(find<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
  });
  QTest::keySequence(w.get(), QKeySequence("Ctrl+T"));
  QApplication::processEvents();
  return w;
}

}  // namespace sorvel::ui::testutil
