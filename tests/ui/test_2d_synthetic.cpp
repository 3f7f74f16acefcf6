// A small synthetic hypercomplex 2D set in the real window: the series panel through t1
// interferograms between the two transforms and through rows and columns of the 2D spectrum
// afterwards, the 2D window's cursor bars following; the 2D page printed to PDF in portrait and in
// landscape, read back with poppler.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QPrintDialog>
#include <QPrinter>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "MainWindow.h"
#include "TempDir.h"
#include "TwoDWindowView.h"
#include "UiTestUtil.h"
#include "QtDesktop.h"
#include "QtPrinter.h"
#include "basics/Paths.h"
#include "core/TwoDFixture.h"
#include "dialogs/TwoDWindow.h"
#include "session/Data2D.h"

namespace sorvel::ui {
namespace {

using namespace testutil;

constexpr int kIncrements = 16, kPoints = 64;

// Runs the FT command with `act` played on the FT dialog's widgets.
void FTDialog(MainWindow& w, const std::function<void(QWidget*)>& act) {
  w.activateWindow();
  QTimer::singleShot(0, [act] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    act(dlg);
  });
  QTest::keySequence(&w, QKeySequence("Ctrl+T"));
  QApplication::processEvents();
}

void Press(QWidget* dlg, const char* name) {
  auto* b = find<QAbstractButton>(dlg, name);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(std::min(8, b->width() / 2), b->height() / 2));
}

void Screenshot(QWidget* w, const char* name) {
  if (const char* dir = std::getenv("SORVEL_SCREENSHOTS"); dir && *dir) w->grab().save(QString("%1/%2").arg(dir, name));
}

std::string Title(const std::string& what, int n, int of) {
  return "  Sorvel (Ver.1.71)  ：set.dmp（" + what + std::to_string(n) + "/" + std::to_string(of) + "）";
}

// Two lines in States (hypercomplex) form, written as a Bruker data set; returns its ".dmp".
std::string WriteSet(const test::TempDir& dir) {
  const std::vector<test::Peak2D> peaks = {{300, 500, 1.0, 0}, {-700, -1200, 0.6, 0}};
  return test::WriteBruker2D(
      dir, "set", test::Synthetic2D(dsp::AcquisitionMode::Hypercomplex, peaks, kIncrements, kPoints, 4000, 5000), 5000,
      4000, 4);
}

TEST(TwoDSlices, TheSeriesPanelStepsInterferogramsThenRowsAndColumnsWithTheCursorBars) {
  test::TempDir dir;
  const std::string dmp = WriteSet(dir);
  qtApplication();
  MainWindow w(dir.file("sorvel"), {});
  std::vector<std::string> messages;
  w.desktop().messageHook = [&](const std::string& m) { messages.push_back(m); };
  w.resize(900, 600);
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  Session& S = w.app().S;
  Data2D& P = *w.app().data2D;
  S.AutoDC = false;
  w.form().WMDropFiles({dmp});
  w.sync();
  ASSERT_EQ(S.status, status_type::FID);
  FTDialog(w, [](QWidget* dlg) { Press(dlg, "OKBtn"); });
  ASSERT_EQ(S.status, status_type::SPEC);
  FTDialog(w, [](QWidget* dlg) {
    Press(dlg, "Two_Dim_Checked");
    Press(dlg, "FT2DBtn");
  });
  ASSERT_TRUE(S.T2_FTed);
  ASSERT_EQ(S.status, status_type::FID);
  w.sync();

  auto* next = find<QPushButton>(w.panel(), "NextBtn");
  auto* prev = find<QPushButton>(w.panel(), "PrevBtn");
  auto* index = find<QLineEdit>(w.panel(), "datano_Edit");
  auto* points = find<QLabel>(w.statusBarWidget(), "XYBarPanel0");
  ASSERT_TRUE(next->isVisible());
  EXPECT_EQ(points->text(), QString("%1 points").arg(kIncrements));
  // The interferogram at t2 point n: the t1 values of column n, the two parts crossed.
  auto showsInterferogram = [&](int n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(S.datano, n);
    EXPECT_EQ(index->text(), QString::number(n));
    EXPECT_EQ(w.windowTitle().toStdString(), Title("Slice at F2=", n, kPoints));
    EXPECT_EQ(points->text(), QString("%1 points").arg(kIncrements));
    for (int i = 1; i <= kIncrements; ++i) {
      ASSERT_EQ(S.sigr[i], P.BufI(i, n)) << i;
      ASSERT_EQ(S.sigi[i], P.BufR(i, n)) << i;
    }
  };
  const int centre = S.datano;
  QTest::mouseClick(next, Qt::LeftButton);
  showsInterferogram(centre + 1);
  // Beyond the number of FIDs in the file, where a raw FID cannot stand in.
  typeAndEnter(index, "60");
  showsInterferogram(60);
  QTest::mouseClick(next, Qt::LeftButton, Qt::ShiftModifier);
  showsInterferogram(kPoints);
  QTest::mouseClick(next, Qt::LeftButton);  // the last one stays
  showsInterferogram(kPoints);
  typeAndEnter(index, "999");
  showsInterferogram(kPoints);
  typeAndEnter(index, "0");
  showsInterferogram(1);
  QTest::mouseClick(prev, Qt::LeftButton);
  showsInterferogram(1);
  typeAndEnter(index, "20");
  QTest::mouseClick(prev, Qt::LeftButton);
  showsInterferogram(19);
  w.sync();
  Screenshot(&w, "2d-interferogram.png");

  // A transformed interferogram goes back to the untransformed t1 data on a step.
  FTDialog(w, [](QWidget* dlg) { Press(dlg, "OKBtn"); });
  ASSERT_EQ(S.status, status_type::SPEC);
  QTest::mouseClick(next, Qt::LeftButton);
  EXPECT_EQ(S.status, status_type::FID);
  showsInterferogram(20);

  // The second pass; the main window shows the F1 trace through the largest point.
  FTDialog(w, [](QWidget* dlg) { Press(dlg, "OKBtn"); });
  FTDialog(w, [](QWidget* dlg) { Press(dlg, "FT2DBtn"); });
  ASSERT_TRUE(S.T1_FTed);
  ASSERT_NE(w.app().window2D, nullptr);
  TwoDWindow& W = *w.app().window2D;
  EXPECT_TRUE(messages.empty()) << messages.front();
  QApplication::processEvents();
  const int rows = P.RR.Rows(), cols = P.RR.Cols();
  ASSERT_EQ(S.ON_Screen, 1);
  ASSERT_EQ(S.todat, cols);
  auto showsColumn = [&](int n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(S.datano, n);
    EXPECT_EQ(W.Current_f1, n);
    EXPECT_EQ(w.windowTitle().toStdString(), Title("Slice at F2=", n, cols));
    EXPECT_EQ(points->text(), QString("%1 points").arg(rows));
    for (int i = 1; i <= rows; ++i) ASSERT_EQ(S.yr[i], P.RR(i, n)) << i;
  };
  showsColumn(P.Max_2D_f1);
  QTest::mouseClick(next, Qt::LeftButton);
  showsColumn(P.Max_2D_f1 + 1);
  typeAndEnter(index, "5");
  showsColumn(5);
  QTest::mouseClick(prev, Qt::LeftButton, Qt::ShiftModifier);
  showsColumn(1);
  w.sync();
  Screenshot(&w, "2d-f1-trace.png");
  auto* view = dynamic_cast<TwoDWindowView*>(w.desktop().existingView(W));
  ASSERT_NE(view, nullptr);
  Screenshot(view, "2d-window-f1-bar.png");

  // A double click on the F2 trace brings the rows; the series panel then steps through them.
  QTest::mouseDClick(find<QWidget>(view, "F2_Image"), Qt::LeftButton);
  QApplication::processEvents();
  ASSERT_EQ(S.ON_Screen, 2);
  ASSERT_EQ(S.todat, rows);
  auto showsRow = [&](int n) {
    SCOPED_TRACE(n);
    EXPECT_EQ(S.datano, n);
    EXPECT_EQ(W.Current_f2, n);
    EXPECT_EQ(w.windowTitle().toStdString(), Title("Slice at F1=", n, rows));
    EXPECT_EQ(points->text(), QString("%1 points").arg(cols));
    for (int i = 1; i <= cols; ++i) ASSERT_EQ(S.yr[i], P.RR(n, i)) << i;
  };
  showsRow(W.New_f2);
  typeAndEnter(index, "3");
  showsRow(3);
  QTest::mouseClick(next, Qt::LeftButton);
  showsRow(4);
  QTest::mouseClick(next, Qt::LeftButton, Qt::ShiftModifier);
  showsRow(rows);
  EXPECT_TRUE(messages.empty()) << messages.front();
  // The double click opens no window beside the two.
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (top->isVisible()) {
      EXPECT_TRUE(top == &w || top == view) << top->objectName().toStdString();
    }
  }
}

// A mouse move with the buttons held (QTest's own moves carry no button state).
void Move(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::NoButton) {
  QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

bool OneTwoFive(double step) {
  const double m = step / std::pow(10.0, std::floor(std::log10(step) + 1e-9));
  return std::fabs(m - 1) < 1e-6 || std::fabs(m - 2) < 1e-6 || std::fabs(m - 5) < 1e-6;
}

// The set opened and taken through both passes as a user does: FT, the 2D set-up and its first
// pass, then FT of an interferogram and the second pass.
void BothPasses(MainWindow& w, const std::string& dmp) {
  w.app().S.AutoDC = false;
  w.form().WMDropFiles({dmp});
  w.sync();
  FTDialog(w, [](QWidget* dlg) { Press(dlg, "OKBtn"); });
  FTDialog(w, [](QWidget* dlg) {
    Press(dlg, "Two_Dim_Checked");
    Press(dlg, "FT2DBtn");
  });
  FTDialog(w, [](QWidget* dlg) { Press(dlg, "OKBtn"); });
  FTDialog(w, [](QWidget* dlg) { Press(dlg, "FT2DBtn"); });
}

TEST(TwoDAxes, ZoomedTwiceBothAxesKeepThreeOrMoreLabelsOnAOneTwoFiveStep) {
  test::TempDir dir;
  const std::string dmp = WriteSet(dir);
  qtApplication();
  MainWindow w(dir.file("sorvel"), {});
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  Session& S = w.app().S;
  BothPasses(w, dmp);
  ASSERT_TRUE(S.T1_FTed);
  QApplication::processEvents();
  TwoDWindow& W = *w.app().window2D;
  Data2D& P = *w.app().data2D;
  auto* view = dynamic_cast<TwoDWindowView*>(w.desktop().existingView(W));
  ASSERT_NE(view, nullptr);
  view->resize(700, 700);
  QApplication::processEvents();
  QWidget* map = view->map();
  auto labelled = [&](const char* what) {
    SCOPED_TRACE(what);
    for (const TickChoice* t : {&W.Plot.F1Ticks, &W.Plot.F2Ticks}) {
      ASSERT_GT(t->step, 0);
      EXPECT_TRUE(OneTwoFive(t->step)) << t->step;
      EXPECT_GE(t->labels.size(), 3u);
    }
  };
  labelled("whole");
  // A rectangle dragged on the map zooms into it, twice.
  for (const char* what : {"zoomed", "zoomed again"}) {
    const std::int32_t rows = P.f1_stop - P.f1_start;
    const QPoint from(map->width() / 4, map->height() / 4), to(map->width() * 3 / 4, map->height() * 3 / 4);
    QTest::mousePress(map, Qt::LeftButton, {}, from);
    Move(map, (from + to) / 2, Qt::LeftButton);
    Move(map, to, Qt::LeftButton);
    QTest::mouseRelease(map, Qt::LeftButton, {}, to);
    QApplication::processEvents();
    ASSERT_LT(P.f1_stop - P.f1_start, rows) << what;
    labelled(what);
  }
  Screenshot(view, "2d-window-zoomed-twice.png");
}

std::string Shell(const std::string& cmd) {
  std::string out;
  if (FILE* p = ::popen(cmd.c_str(), "r")) {
    char buf[4096];
    std::size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    ::pclose(p);
  }
  return out;
}

// Plays the next modal dialog once it shows.
void WhenModal(std::function<void(QWidget*)> play) {
  QTimer::singleShot(0, [play] {
    QWidget* m = QApplication::activeModalWidget();
    ASSERT_NE(m, nullptr);
    play(m);
  });
}

TEST(TwoDPrint, ThePageLiesOnTheSheetInTheOrientationOfThePrintSetUp) {
  if (Shell("command -v pdftoppm").empty()) GTEST_SKIP() << "missing pdftoppm (poppler-utils)";
  test::TempDir dir;
  const std::string dmp = WriteSet(dir);
  qtApplication();
  MainWindow w(dir.file("sorvel"), {});
  std::vector<std::string> messages;
  w.desktop().messageHook = [&](const std::string& m) { messages.push_back(m); };
  w.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));
  Session& S = w.app().S;
  BothPasses(w, dmp);
  ASSERT_TRUE(S.T1_FTed);
  QApplication::processEvents();
  auto* view = dynamic_cast<TwoDWindowView*>(w.desktop().existingView(*w.app().window2D));
  ASSERT_NE(view, nullptr);
  QPrinter& printer = w.desktop().qtPrinter().printer();
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setPageSize(QPageSize(QPageSize::A4));
  const std::string pdf = dir.file("set.pdf");

  for (const bool landscape : {false, true}) {
    SCOPED_TRACE(landscape ? "landscape" : "portrait");
    // "Set Printer" shows the print set-up, where the orientation is chosen; "Print!" prints.
    bool setUp = false, printed = false;
    WhenModal([&](QWidget* d) {
      ASSERT_EQ(d->objectName(), "OutPut2D");
      // (The dialog's own widgets take the printer's settings when it opens and give them back
      // on OK: the orientation is chosen on the printer the dialog edits.)
      printer.setPageOrientation(landscape ? QPageLayout::Landscape : QPageLayout::Portrait);
      WhenModal([&](QWidget* pd) {
        ASSERT_NE(qobject_cast<QPrintDialog*>(pd), nullptr);
        static_cast<QDialog*>(pd)->accept();
        setUp = true;
      });
      QTest::mouseClick(find<QPushButton>(d, "SetPrnBtn"), Qt::LeftButton);
      WhenModal([&](QWidget* pd) {
        ASSERT_NE(qobject_cast<QPrintDialog*>(pd), nullptr);
        static_cast<QDialog*>(pd)->accept();
        printed = true;
      });
      QTest::mouseClick(find<QPushButton>(d, "PlotBtn"), Qt::LeftButton);
    });
    QTest::mouseClick(find<QPushButton>(view, "OutPutBtn"), Qt::LeftButton);
    QApplication::processEvents();
    ASSERT_TRUE(setUp);
    ASSERT_TRUE(printed);
    EXPECT_TRUE(messages.empty()) << messages.front();
    ASSERT_TRUE(FileExists(pdf));
    const std::string stem = dir.file(landscape ? "landscape" : "portrait");
    ASSERT_EQ(std::system(("pdftoppm -r 40 -gray -singlefile " + pdf + " " + stem).c_str()), 0);
    if (const char* shots = std::getenv("SORVEL_SCREENSHOTS"); shots && *shots)
      std::system(("pdftoppm -r 100 -png -singlefile " + pdf + " " + shots + "/2d-page-" + (landscape ? "landscape" : "portrait")).c_str());
    const std::string b = test::readFile(stem + ".pgm");
    int pw = 0, ph = 0, maxv = 0, used = 0;
    ASSERT_EQ(std::sscanf(b.c_str(), "P5 %d %d %d%n", &pw, &ph, &maxv, &used), 3);
    EXPECT_EQ(pw > ph, landscape);
    const auto* px = reinterpret_cast<const unsigned char*>(b.data() + used + 1);
    // Everything drawn lies inside the sheet, clear of its edges; the map's frame (its widest dark
    // rows) stands on the line the origin gives: 25 cm (portrait) or 18 cm (landscape) from the top.
    const double dpcm = 40 / 2.54;
    int top = ph, bottom = -1, left = pw, right = -1, frameRow = -1, widest = 0;
    for (int y = 0; y < ph; ++y) {
      int run = 0;
      for (int x = 0; x < pw; ++x) {
        if (px[y * pw + x] >= 128) continue;
        ++run;
        top = std::min(top, y), bottom = std::max(bottom, y), left = std::min(left, x), right = std::max(right, x);
      }
      if (run > widest) widest = run, frameRow = y;
    }
    ASSERT_GE(bottom, 0) << "an empty page";
    EXPECT_GT(top, 0);
    EXPECT_GT(left, 0);
    EXPECT_LT(bottom, ph - 1);
    EXPECT_LT(right, pw - 1);
    EXPECT_GE(widest, static_cast<int>(9 * dpcm));  // the 10 cm map
    EXPECT_TRUE(std::abs(frameRow - (landscape ? 18 : 25) * dpcm) < 2 || std::abs(frameRow - (landscape ? 8 : 15) * dpcm) < 2)
        << frameRow / dpcm << " cm";
  }
}

}  // namespace
}  // namespace sorvel::ui
