// Arrayed data sets in the real window: the series panel, "+"/"-" and the "Process array data"
// dialog driven through their widgets, two windows reaching each other through their sockets, and
// a second copy of the program started by "=" that takes over the conditions.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "MainWindow.h"
#include "TempDir.h"
#include "UiTestUtil.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/OtherCopies.h"
#include "dialogs/ExpandDialog.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/SeriesDialog.h"
#include "dialogs/StyleDialog.h"

namespace sorvel::ui {
namespace {

using namespace testutil;

// Member k of a synthetic series: a line whose height recovers with k, and a fixed one.
double Re(int k, int j) { return 1000 * (1 - 2 * std::exp(-0.4 * k)) * std::exp(-j / 90.0) * std::cos(0.3 * j) + 200 * std::exp(-j / 60.0) * std::cos(-0.9 * j); }
double Im(int k, int j) { return 1000 * (1 - 2 * std::exp(-0.4 * k)) * std::exp(-j / 90.0) * std::sin(0.3 * j) + 200 * std::exp(-j / 60.0) * std::sin(-0.9 * j); }

// In the program's OPP/OPD format (doubles), or SM2P/SM2D (singles) whose parameter file takes the
// reference lines.
std::string WriteSeries(const test::TempDir& dir, const std::string& name, int n, int m, bool singles = false) {
  const std::string par =
      dir.write(name + (singles ? ".sm2p" : ".opp"), "point=" + std::to_string(n) + "\r\ndw=50\r\nsf1=100.5\r\n");
  std::string bytes;
  for (int k = 1; k <= m; ++k) {
    for (int j = 0; j < n; ++j) {
      if (singles) {
        const float v[2] = {static_cast<float>(Re(k, j)), static_cast<float>(Im(k, j))};
        bytes.append(reinterpret_cast<const char*>(v), 8);
      } else {
        const double v[2] = {Re(k, j), Im(k, j)};
        bytes.append(reinterpret_cast<const char*>(v), 16);
      }
    }
  }
  dir.write(name + (singles ? ".sm2d" : ".opd"), bytes);
  return par;
}

// Answers the next modal file dialog with `file`.
void ChooseFileNext(const std::string& file) {
  QTimer::singleShot(0, [file] {
    auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    ASSERT_NE(fd, nullptr);
    fd->selectFile(QString::fromStdString(file));
    QMetaObject::invokeMethod(fd, "accept");
  });
}

// "FT" with the dialog's defaults, through its widgets.
void TransformThroughTheDialog(MainWindow& w) {
  w.sync();
  // after a file dialog the offscreen platform leaves no window active
  w.activateWindow();
  EXPECT_TRUE(QTest::qWaitForWindowActive(&w));
  QTimer::singleShot(0, [] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(find<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
  });
  QTest::keySequence(&w, QKeySequence("Ctrl+T"));
  QApplication::processEvents();
}

TEST(SeriesWindow, ThePanelFIDArithmeticAndTheProcessArrayDialogThroughTheirWidgets) {
  test::TempDir dir;
  const std::string file = WriteSeries(dir, "t1", 256, 8);
  const std::string other = WriteSeries(dir, "other", 256, 1);
  qtApplication();
  MainWindow w(dir.file("sorvel"), {});
  std::vector<std::string> messages;
  w.desktop().messageHook = [&](const std::string& m) { messages.push_back(m); };
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.form().WMDropFiles({file});
  w.sync();
  Session& S = w.app().S;
  ASSERT_EQ(S.status, status_type::FID);

  // the series panel
  auto* next = find<QPushButton>(w.panel(), "NextBtn");
  auto* prev = find<QPushButton>(w.panel(), "PrevBtn");
  auto* index = find<QLineEdit>(w.panel(), "datano_Edit");
  ASSERT_TRUE(next->isVisible());
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(S.datano, 2);
  EXPECT_EQ(index->text(), "2");
  EXPECT_EQ(S.sigr[11], Re(2, 10));
  typeAndEnter(index, "6");
  EXPECT_EQ(S.datano, 6);
  EXPECT_EQ(S.sigi[11], Im(6, 10));
  QTest::mouseClick(next, Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_EQ(S.datano, 8);
  QTest::mouseClick(prev, Qt::LeftButton);
  EXPECT_EQ(S.datano, 7);
  EXPECT_EQ(w.windowTitle(), QString::fromStdString("  Sorvel (Ver.1.71)  ：t1.opp（7/8）"));

  // "+" and "-" with a factor
  auto* plus = find<QPushButton>(w.panel(), "EqualBtn");
  auto* minus = find<QPushButton>(w.panel(), "SubtractBtn");
  auto* factor = find<QLineEdit>(w.panel(), "AddSubFactorEdit");
  EXPECT_EQ(plus->text(), "+");
  typeAndEnter(factor, "2.5");
  const double before = S.sigr[30];
  ChooseFileNext(other);
  QTest::mouseClick(plus, Qt::LeftButton);
  EXPECT_NEAR(S.sigr[30], before + 2.5 * Re(1, 29), 1e-9);
  EXPECT_FALSE(next->isVisible());  // the sum is no member of the series
  ChooseFileNext(other);
  QTest::mouseClick(minus, Qt::LeftButton);
  EXPECT_NEAR(S.sigr[30], before, 1e-9);
  EXPECT_TRUE(messages.empty()) << messages.front();

  // a spectrum, a point picked in the shift dialog, and the series of that point
  w.form().WMDropFiles({file});
  TransformThroughTheDialog(w);
  ASSERT_EQ(S.status, status_type::SPEC);
  // the last member, where the recovering line is tallest, phased and its top picked
  QTest::mouseClick(next, Qt::LeftButton, Qt::ShiftModifier);
  ASSERT_EQ(S.datano, 8);
  // "Auto" in the phase dialog, then "OK"
  QTest::keySequence(&w, QKeySequence("Ctrl+P"));
  QApplication::processEvents();
  QWidget* phase = w.desktop().viewFor(*w.app().phaseDialog)->widget();
  ASSERT_TRUE(phase->isVisible());
  S.p0 = 123;
  QTest::mouseClick(find<QPushButton>(phase, "AutoBtn"), Qt::LeftButton);
  EXPECT_NE(find<QLineEdit>(phase, "p0value")->text(), "123");
  EXPECT_TRUE(messages.empty()) << messages.front();
  if (const char* shots = std::getenv("SORVEL_SCREENSHOTS"); shots && *shots) {
    phase->grab().save(QString("%1/phase-auto.png").arg(shots));
    w.grab().save(QString("%1/main-auto-preview.png").arg(shots));
  }
  QTest::mouseClick(find<QPushButton>(phase, "OKBtn"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_FALSE(phase->isVisible());
  if (const char* shots = std::getenv("SORVEL_SCREENSHOTS"); shots && *shots)
    w.grab().save(QString("%1/main-auto-phased.png").arg(shots));

  QTest::mouseClick(find<QWidget>(w.panel(), "ppmBtn"), Qt::LeftButton);
  ASSERT_TRUE(S.ShiftDlgFlag);
  const std::int32_t top = static_cast<std::int32_t>(
      std::max_element(S.yr.begin() + 1, S.yr.begin() + S.points + 1) - S.yr.begin());
  const int x = static_cast<int>(std::lround((top - S.start_p) * (S.Xmax - 1.0) / (S.stop_p - S.start_p)));
  QTest::mouseClick(w.plot(), Qt::LeftButton, Qt::NoModifier, QPoint(x, 100));
  QWidget* shift = w.desktop().viewFor(*w.app().shiftDialog)->widget();
  auto* process = find<QPushButton>(shift, "Do_ProcessBtn");
  ASSERT_TRUE(process->isEnabled());
  QTest::mouseClick(process, Qt::LeftButton);
  QApplication::processEvents();
  QWidget* dlg = w.desktop().viewFor(*w.app().seriesDialog)->widget();
  ASSERT_TRUE(dlg->isVisible());
  if (const char* shots = std::getenv("SORVEL_SCREENSHOTS"); shots && *shots) {
    dlg->grab().save(QString("%1/process-array-smd.png").arg(shots));
    find<QTabWidget>(dlg, "PageControl1")->setCurrentIndex(1);
    QApplication::processEvents();
    dlg->grab().save(QString("%1/process-array-dat.png").arg(shots));
  }
  find<QTabWidget>(dlg, "PageControl1")->setCurrentIndex(1);
  auto* init = find<QLineEdit>(dlg, "Init_value");
  auto* inc = find<QLineEdit>(dlg, "Inc_value");
  typeAndEnter(init, "0.5");
  typeAndEnter(inc, "0.25");
  // the members follow an inversion recovery over the FID number
  QAbstractButton* ir = nullptr;
  for (auto* b : find<QWidget>(dlg, "FitGrp")->findChildren<QAbstractButton*>())
    if (b->text() == "Inversion recovery") ir = b;
  ASSERT_NE(ir, nullptr);
  ASSERT_TRUE(ir->isVisible());
  QTest::mouseClick(ir, Qt::LeftButton, {}, QPoint(8, ir->height() / 2));
  ASSERT_EQ(w.app().seriesDialog->FitGrp.itemIndex, 1);
  auto* name = find<QLineEdit>(dlg, "DAT_filename");
  name->selectAll();
  QTest::keyClicks(name, QString::fromStdString(dir.file("table.dat")));
  QTest::mouseClick(find<QPushButton>(dlg, "Make_datBtn"), Qt::LeftButton);
  QApplication::processEvents();
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_FALSE(dlg->isVisible());
  const std::string table = test::readFile(dir.file("table.dat"));
  EXPECT_EQ(std::count(table.begin(), table.end(), '\n'), 8);
  EXPECT_EQ(table.substr(0, 11), "    0.5000 ");
  EXPECT_NE(table.find("\n    2.2500 "), std::string::npos);
  // the current member is on screen again, processed as before
  EXPECT_EQ(S.datano, 8);
  EXPECT_EQ(w.app().seriesDialog->SeriesY.size(), 8u);
  // the fit: in the notes and in its own window
  const auto& fit = w.app().seriesDialog->LastFit;
  ASSERT_TRUE(fit && fit->ok) << (fit ? fit->error : std::string("no fit"));
  EXPECT_NEAR(fit->T, 0.25 / 0.4, 0.05);  // x = 0.5 + 0.25 (k - 1): T = 2.5 FIDs
  QWidget* plot = w.desktop().viewFor(*w.app().seriesDialog->FitWindow)->widget();
  ASSERT_TRUE(plot->isVisible());
  if (const char* shots = std::getenv("SORVEL_SCREENSHOTS"); shots && *shots) {
    plot->grab().save(QString("%1/fit-window.png").arg(shots));
    w.grab().save(QString("%1/main-series.png").arg(shots));
  }
}

// Two windows stand for two copies: each listens on its own socket.
// The bottom strip in its order (mouse mode, arithmetic, series); on a spectrum the arithmetic
// panel is "=" alone; stepping a spectrum keeps the line in view as it turns over.
TEST(SeriesWindow, TheStripOnAFIDAndOnASpectrumAndTheRangeFollowingTheMember) {
  test::TempDir dir;
  const std::string file = WriteSeries(dir, "t1", 256, 8);
  qtApplication();
  MainWindow w(dir.file("sorvel"), {});
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.form().WMDropFiles({file});
  w.sync();
  Session& S = w.app().S;
  auto* equalPanel = find<QWidget>(w.panel(), "EqualPanel");
  auto* seriesPanel = find<QWidget>(w.panel(), "GoBackPanel");
  auto* minus = find<QPushButton>(w.panel(), "SubtractBtn");
  auto* factor = find<QLineEdit>(w.panel(), "AddSubFactorEdit");
  EXPECT_TRUE(minus->isVisible());
  EXPECT_TRUE(factor->isVisible());
  EXPECT_LT(equalPanel->x(), seriesPanel->x());
  const int fidWidth = equalPanel->width();

  TransformThroughTheDialog(w);
  ASSERT_EQ(S.status, status_type::SPEC);
  w.sync();
  EXPECT_EQ(find<QPushButton>(w.panel(), "EqualBtn")->text(), "=");
  EXPECT_FALSE(minus->isVisible());
  EXPECT_FALSE(factor->isVisible());
  EXPECT_LT(equalPanel->width(), fidWidth);
  EXPECT_GE(seriesPanel->x(), equalPanel->x() + equalPanel->width());
  if (const char* shots = std::getenv("SORVEL_SCREENSHOTS"); shots && *shots)
    w.grab().save(QString("%1/strip-spectrum.png").arg(shots));

  // Member 1 has its line inverted, member 8 upright: the range follows it.
  ASSERT_FALSE(S.AutoY);
  QTest::mouseClick(find<QPushButton>(w.panel(), "NextBtn"), Qt::LeftButton, Qt::ShiftModifier);
  ASSERT_EQ(S.datano, 8);
  S.GetMaxMin();
  EXPECT_EQ(S.Y_top, S.max_sig);
  EXPECT_EQ(S.Y_bottom, S.min_sig);
  if (const char* shots = std::getenv("SORVEL_SCREENSHOTS"); shots && *shots) {
    w.sync();
    w.grab().save(QString("%1/series-member-8.png").arg(shots));
    QTest::mouseClick(find<QPushButton>(w.panel(), "PrevBtn"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(w.panel(), "PrevBtn"), Qt::LeftButton);
    QTest::mouseClick(find<QPushButton>(w.panel(), "PrevBtn"), Qt::LeftButton);
    w.sync();
    w.grab().save(QString("%1/series-member-5.png").arg(shots));
  }
}

// The real inversion-recovery series (a Bruker pseudo-2D folder with its vdlist) stepped with ">":
// each member's delay in the status bar, FID and spectrum alike, and the lines of every member
// inside the plot, also those that the inversion turned down.
TEST(SeriesWindow, TheRealInversionRecoveryStepsWithItsDelaysAndItsLinesInView) {
  const std::string from = test::RealData("bruker/inversion_recovery_1h_pseudo2d/1");
  if (::testing::Test::IsSkipped()) return;
  test::TempDir dir;
  const std::string set = dir.copyTree(from, "ir/1");
  qtApplication();
  MainWindow w(dir.file("sorvel"), {});
  std::vector<std::string> messages;
  w.desktop().messageHook = [&](const std::string& m) { messages.push_back(m); };
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.resize(1200, 700);
  w.form().WMDropFiles({set});
  w.sync();
  Session& S = w.app().S;
  ASSERT_EQ(S.status, status_type::FID);
  ASSERT_EQ(S.todat, 10);
  const char* shots = std::getenv("SORVEL_SCREENSHOTS");
  auto shot = [&](const char* name) {
    w.sync();
    if (shots && *shots) w.grab().save(QString("%1/%2.png").arg(shots, name));
  };
  auto* next = find<QPushButton>(w.panel(), "NextBtn");
  auto* delay = find<QLabel>(w.statusBarWidget(), "XYBarPanel4");
  QTest::mouseClick(next, Qt::LeftButton);
  w.sync();
  EXPECT_EQ(delay->text(), "vdlist = 5 s");
  shot("ir-fid-2");

  TransformThroughTheDialog(w);
  ASSERT_EQ(S.status, status_type::SPEC);
  ASSERT_TRUE(w.app().phaseDialog->AutoPhase(true));
  w.app().phaseDialog->AcculatePhase();
  w.app().Plot->cls();
  w.app().Plot->Plot_Spec();
  shot("ir-spectrum-2");
  const char* delays[] = {"10 s", "5 s", "4 s", "3 s", "2 s", "1 s", "0.5 s", "0.25 s", "0.1 s", "0.01 s"};
  for (int k = S.datano + 1; k <= 10; ++k) {
    QTest::mouseClick(next, Qt::LeftButton);
    w.sync();
    ASSERT_EQ(S.datano, k);
    EXPECT_EQ(delay->text().toStdString(), std::string("vdlist = ") + delays[k - 1]);
    // The member's extremes within the vertical range: nothing cut at the top or the bottom.
    S.GetMaxMin();
    EXPECT_GE(S.Y_top, S.max_sig) << "member " << k;
    EXPECT_LE(S.Y_bottom, S.min_sig) << "member " << k;
    if (k == 6 || k == 8 || k == 10) shot(("ir-spectrum-" + std::to_string(k)).c_str());
  }
  S.GetMaxMin();
  EXPECT_LT(S.min_sig, -0.5 * S.max_sig);  // 10 ms after the inversion the lines point down
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST(SeriesWindow, EqualizeAndSameSizeReachTheOtherWindows) {
  test::TempDir dir;
  const std::string run = dir.file("run");
  std::filesystem::create_directories(run);
  ::chmod(run.c_str(), 0700);
  const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(run));
  const std::string file = WriteSeries(dir, "s", 256, 1);
  qtApplication();
  MainWindow a(dir.file("sorvel"), {}), b(dir.file("sorvel"), {});
  for (MainWindow* w : {&a, &b}) {
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->form().WMDropFiles({file});
    TransformThroughTheDialog(*w);
    ASSERT_EQ(w->app().S.status, status_type::SPEC);
  }
  ExpandDialog& E = *a.app().expandDialog;
  E.L_point.text = "40";
  E.R_point.text = "200";
  E.Y_100.text = "70.0";
  E.Y_0.text = "5.0";
  E.Button1.OnClick();
  QTRY_COMPARE(b.app().S.start_p, 40);
  EXPECT_EQ(b.app().S.stop_p, 200);
  EXPECT_EQ(b.app().expandDialog->Y_100.text, "70.000");

  a.resize(640, 470);
  QApplication::processEvents();
  a.app().styleDialog->SameSizeBtnClick();
  QTRY_COMPARE(b.width(), 640);
  EXPECT_EQ(b.height(), 470);
  qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

TEST(SeriesWindow, ASecondCopyStartedByEqualTakesOverTheConditions) {
  const std::string exe = SORVEL_GUI_EXE;
  if (!std::filesystem::exists(exe)) GTEST_SKIP() << "missing " << exe;
  test::TempDir dir;
  const std::string run = dir.file("run");
  std::filesystem::create_directories(run);
  ::chmod(run.c_str(), 0700);
  const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
  qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(run));
  // a copy of the program of its own, so its settings and the hand-over file stay in this folder
  const std::string copy = dir.file("sorvel");
  std::filesystem::copy_file(exe, copy);
  std::filesystem::permissions(copy, std::filesystem::perms::owner_all);
  const std::string first = WriteSeries(dir, "first", 256, 3, true);
  const std::string second = WriteSeries(dir, "second", 256, 3, true);

  qtApplication();
  MainWindow w(copy, {});
  std::vector<std::string> messages;
  w.desktop().messageHook = [&](const std::string& m) { messages.push_back(m); };
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  w.form().WMDropFiles({first});
  TransformThroughTheDialog(w);
  ASSERT_EQ(w.app().S.status, status_type::SPEC);
  w.app().S.rmp = 0.25;
  w.app().S.ppm0 = 4.5;

  QProcess other;
  std::vector<std::string> asked;
  w.desktop().processHook = [&](const std::string& program, const std::vector<std::string>& args) {
    asked = args;
    // the test names the data set the user would choose, before "Open"
    other.start(QString::fromStdString(program), {QString::fromStdString(second), "Open"});
    return other.waitForStarted(10000);
  };
  QTest::mouseClick(find<QPushButton>(w.panel(), "EqualBtn"), Qt::LeftButton);
  EXPECT_EQ(asked, std::vector<std::string>{"Open"});
  EXPECT_TRUE(messages.empty()) << messages.front();
  // the second copy reads the hand-over file, removes it and writes its reference lines
  QTRY_VERIFY_WITH_TIMEOUT(!std::filesystem::exists(dir.file("sorvel.tmp")), 60000);
  QTRY_VERIFY_WITH_TIMEOUT(test::readFile(second).find("rmv=") != std::string::npos, 60000);
  const std::string par = test::readFile(second);
  EXPECT_NE(par.find("rmp= 2.50000000000000E-0001"), std::string::npos) << par;
  EXPECT_NE(par.find("rmv= 4.50000000000000E+0000p"), std::string::npos) << par;

  // it is a running copy: it takes this window's size, and keeps it when it closes
  QTRY_VERIFY_WITH_TIMEOUT(w.desktop().TellOtherCopies(SameSizeMessage(707, 505)) == 1, 20000);
  QTest::qWait(500);
  other.terminate();
  ASSERT_TRUE(other.waitForFinished(20000));
  const std::string ini = test::readFile(dir.file("sorvel.ini"));
  EXPECT_NE(ini.find("Width=707"), std::string::npos) << ini;
  EXPECT_NE(ini.find("Height=505"), std::string::npos) << ini;
  qputenv("XDG_RUNTIME_DIR", oldRuntime);
}

}  // namespace
}  // namespace sorvel::ui
