// From FID to a phased, referenced spectrum in the real window: the FT conditions, phasing and
// shift dialogs driven through their Qt views, on a copy of a real Varian data set.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

#include "MainWindow.h"
#include "TempDir.h"
#include "UiTestUtil.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/PhaseDialog.h"

namespace sorvel::ui {
namespace {

using namespace testutil;

// The window group shows the label, edit and unit of the kind selected, also when the kind was
// set back by opening a data set rather than by a click.
TEST(ProcessingWindow, TheFTDialogShowsTheFieldsOfTheSelectedWindowOnly) {
  Session1H set;
  qtApplication();
  auto w = std::make_unique<MainWindow>(set.dir.file("sorvel"), std::vector<std::string>{});
  w->desktop().messageHook = [](const std::string&) {};
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  auto open = [&] {
    w->form().WMDropFiles({set.vnp});
    w->sync();
    ASSERT_EQ(w->app().S.status, status_type::FID);
  };
  // Runs `look` in the FT dialog opened by its shortcut, then leaves it by "Close".
  auto ftDialog = [&](std::function<void(QWidget*)> look) {
    QTimer::singleShot(0, [look] {
      QWidget* dlg = QApplication::activeModalWidget();
      ASSERT_NE(dlg, nullptr);
      look(dlg);
      QTest::mouseClick(find<QPushButton>(dlg, "CancelBtn"), Qt::LeftButton);
    });
    QTest::keySequence(w.get(), QKeySequence("Ctrl+T"));
    QApplication::processEvents();
  };
  auto fields = [](QWidget* dlg) {
    return find<QLabel>(dlg, "Label1")->text() + "|" + find<QLabel>(dlg, "HzLabel")->text() + "|" +
           (find<QLineEdit>(dlg, "LineBroad")->isVisible() ? "edit" : "no edit");
  };
  open();
  ftDialog([&](QWidget* dlg) {
    EXPECT_EQ(fields(dlg), "Broadening=|Hz|edit");
    QRadioButton* sine = find<QRadioButton>(dlg, "WndGrp_3");  // "Sine bell", clicked on its circle
    QTest::mouseClick(sine, Qt::LeftButton, {}, QPoint(6, sine->height() / 2));
    EXPECT_EQ(fields(dlg), "Offset =|pi|edit");
    // a cut of head points is confirmed where the FID's length is told
    dlg->findChild<QTabWidget*>()->setCurrentIndex(1);
    typeAndEnter(find<QLineEdit>(dlg, "Cut_No"), "5");
    QTest::mouseClick(find<QPushButton>(dlg, "CutBtn"), Qt::LeftButton);
    EXPECT_EQ(find<QLabel>(dlg, "ZFcond")->text(), "5 head points cut");
  });
  open();  // the kind goes back to "Exponential", and its fields with it
  ftDialog([&](QWidget* dlg) {
    EXPECT_TRUE(find<QRadioButton>(dlg, "WndGrp_0")->isChecked());
    EXPECT_EQ(fields(dlg), "Broadening=|Hz|edit");
  });

  // Enter in an edit acts there only; elsewhere it presses the default button, "FT".
  QTimer::singleShot(0, [] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    typeAndEnter(find<QLineEdit>(dlg, "LineBroad"), "1");
    EXPECT_TRUE(dlg->isVisible());
    QWidget* box = find<QCheckBox>(dlg, "SwapRIBox");
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Return);
  });
  QTimer guard;  // a dialog Enter did not close must not hang the test
  guard.setSingleShot(true);
  QObject::connect(&guard, &QTimer::timeout, [] {
    if (QWidget* dlg = QApplication::activeModalWidget())
      QTest::mouseClick(find<QPushButton>(dlg, "CancelBtn"), Qt::LeftButton);
  });
  guard.start(3000);
  QTest::keySequence(w.get(), QKeySequence("Ctrl+T"));
  QApplication::processEvents();
  guard.stop();
  EXPECT_EQ(w->app().S.status, status_type::SPEC);
}

TEST(ProcessingWindow, PhaseAndReferenceAreWrittenAndTheSetReopensPhased) {
  Session1H set;
  auto w = openAndTransform(set.dir.file("sorvel"), set.vnp);
  Session& S = w->app().S;
  std::vector<std::string> messages;
  w->desktop().messageHook = [&](const std::string& m) { messages.push_back(m); };
  ASSERT_EQ(S.status, status_type::SPEC);
  ASSERT_EQ(S.points, 65536);
  EXPECT_TRUE(w->action("Phase")->isEnabled());

  // Phasing: coarse p0 up three times, fine p1 down twice.
  QTest::keySequence(w.get(), QKeySequence("Ctrl+P"));
  QApplication::processEvents();
  QWidget* phase = w->desktop().viewFor(*w->app().phaseDialog)->widget();
  ASSERT_TRUE(phase->isVisible());
  ASSERT_NE(phase, nullptr);
  auto p0up = find<QWidget>(phase, "P0SpinCoarse")->findChildren<QToolButton*>();
  auto p1fine = find<QWidget>(phase, "P1SpinFine")->findChildren<QToolButton*>();
  ASSERT_EQ(p0up.size(), 2);
  ASSERT_EQ(p1fine.size(), 2);
  for (int k = 0; k < 3; ++k) QTest::mouseClick(p0up[0], Qt::LeftButton);
  if (const char* dir = std::getenv("SORVEL_SCREENSHOTS"); dir && *dir) phase->grab().save(QString("%1/phase-dialog.png").arg(dir));
  for (int k = 0; k < 2; ++k) QTest::mouseClick(p1fine[1], Qt::LeftButton);
  EXPECT_EQ(find<QLineEdit>(phase, "p0value")->text(), "30");
  EXPECT_EQ(find<QLineEdit>(phase, "p1value")->text(), "-2");

  // Referencing: point 30000 is 7.26 ppm.
  w->app().shiftDialog->Show();
  QApplication::processEvents();
  QWidget* shift = w->desktop().viewFor(*w->app().shiftDialog)->widget();
  ASSERT_NE(shift, nullptr);
  auto* shiftVal = find<QLineEdit>(shift, "Shift_Val");
  shiftVal->selectAll();
  QTest::keyClicks(shiftVal, "7.26");
  typeAndEnter(find<QLineEdit>(shift, "Ref_Po"), "30000");
  EXPECT_NEAR(S.PointToPPM(30000), 7.26, 1e-9);

  // Leaving the phase dialog phases the whole spectrum and writes the angles.
  QTest::mouseClick(find<QPushButton>(phase, "OKBtn"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(S.p0, 30);
  EXPECT_DOUBLE_EQ(S.p1, -2);
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_FALSE(S.PhaseDlgFlag);
  EXPECT_FALSE(w->app().phaseDialog->Visible);
  const std::string par = test::readFile(set.vnp);
  EXPECT_NE(par.find("p0 = 30.000"), std::string::npos);
  EXPECT_NE(par.find("p1 = -2.000"), std::string::npos);
  EXPECT_NE(par.find("rpp="), std::string::npos);
  EXPECT_NE(par.find("rmp="), std::string::npos);
  EXPECT_NE(par.find("rmv="), std::string::npos);
  const std::vector<double> phased(S.yr.begin() + 1, S.yr.begin() + 1 + S.points);
  const double ppmAt = S.PointToPPM(12345);
  if (const char* dir = std::getenv("SORVEL_SCREENSHOTS"); dir && *dir)
    w->grab().save(QString("%1/phased-spectrum.png").arg(dir));
  w->close();
  w.reset();

  // The set reopens with its phase and reference.
  auto again = openAndTransform(set.dir.file("sorvel"), set.vnp);
  Session& S2 = again->app().S;
  ASSERT_EQ(S2.status, status_type::SPEC);
  EXPECT_DOUBLE_EQ(S2.p0, 30);
  EXPECT_DOUBLE_EQ(S2.p1, -2);
  EXPECT_NEAR(S2.PointToPPM(12345), ppmAt, 1e-9);
  double worst = 0, scale = 0;
  for (int i = 1; i <= S2.points; ++i) {
    worst = std::max(worst, std::fabs(S2.yr[i] - phased[i - 1]));
    scale = std::max(scale, std::fabs(phased[i - 1]));
  }
  EXPECT_LT(worst, 1e-9 * scale);
  again->close();
}

}  // namespace
}  // namespace sorvel::ui
