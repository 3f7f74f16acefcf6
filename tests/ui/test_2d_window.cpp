// The 2D road in the real window: "2D FT" twice through the FT dialog's widgets on copies of real
// data sets, then the 2D window's cross-hair, zoom, keys and its three dialogs through Qt events.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <filesystem>
#include <functional>

#include "MainWindow.h"
#include "TwoDWindowView.h"
#include "RealData.h"
#include "TempDir.h"
#include "UiTestUtil.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/ContourDialog.h"
#include "dialogs/ExpandDialog2D.h"
#include "dialogs/OutputDialog2D.h"
#include "session/Data2D.h"
#include "dialogs/TwoDWindow.h"
#include "basics/Color.h"
#include "basics/Paths.h"

namespace sorvel::ui {
namespace {

using namespace testutil;
namespace fs = std::filesystem;

// Plays the FT dialog: `act` runs on its widgets once it shows; then the FT command runs.
void FTDialog(MainWindow& w, const std::function<void(QWidget*)>& act) {
  QTimer::singleShot(0, [act] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    act(dlg);
  });
  QTest::keySequence(&w, QKeySequence("Ctrl+T"));
  QApplication::processEvents();
}

// A mouse move with the buttons held (QTest's own moves carry no button state).
void Move(QWidget* w, QPoint p, Qt::MouseButtons held = Qt::NoButton) {
  QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(w->mapToGlobal(p)), Qt::NoButton, held, Qt::NoModifier);
  QApplication::sendEvent(w, &e);
}

// A radio button takes clicks only on its mark and text, which may be far from the middle of a
// wide one: the click goes near its left edge.
void Click(QWidget* parent, const char* name) {
  auto* b = find<QAbstractButton>(parent, name);
  QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(std::min(8, b->width() / 2), b->height() / 2));
}

void SineBell(QWidget* dlg) {
  find<QTabWidget>(dlg, "Pages")->setCurrentIndex(0);
  Click(dlg, "WndGrp_3");
  typeAndEnter(find<QLineEdit>(dlg, "LineBroad"), "0");
}

void Screenshot(QWidget* w, const char* name) {
  if (const char* dir = std::getenv("SORVEL_SCREENSHOTS"); dir && *dir) w->grab().save(QString("%1/%2").arg(dir, name));
}

// Opens a Bruker experiment under the renamed layout and runs both 2D transforms through the
// FT dialog: the filter's delay cut and a sine bell in F2, zero fill and a sine bell in F1.
std::unique_ptr<MainWindow> Transform2D(test::TempDir& dir, const std::string& folder, int f1zf, const char* f2phase,
                                        const char* f1phase) {
  const std::string dmp = dir.copy(folder + "/acqus", "set.dmp");
  dir.copy(folder + "/ser", "set.dmd");
  dir.copy(folder + "/acqu2s", "acqu2s");
  qtApplication();
  auto w = std::make_unique<MainWindow>(dir.file("sorvel"), std::vector<std::string>{});
  w->resize(900, 600);
  w->show();
  EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  Session& S = w->app().S;
  w->form().WMDropFiles({dmp});
  w->sync();
  EXPECT_EQ(S.status, status_type::FID);
  FTDialog(*w, [&](QWidget* dlg) {
    auto* tabs = find<QTabWidget>(dlg, "Pages");
    tabs->setCurrentIndex(1);
    typeAndEnter(find<QLineEdit>(dlg, "Cut_No"), QString::number(S.LF_Point));
    Click(dlg, "CutBtn");
    SineBell(dlg);
    Click(dlg, "OKBtn");
  });
  EXPECT_EQ(S.status, status_type::SPEC);
  S.p0 = std::atof(f2phase);
  // The first "2D FT": every FID to an F2 spectrum; a t1 interferogram comes on screen.
  FTDialog(*w, [&](QWidget* dlg) {
    Click(dlg, "Two_Dim_Checked");
    Click(dlg, "FT2DBtn");
  });
  EXPECT_TRUE(S.T2_FTed);
  EXPECT_EQ(S.status, status_type::FID);
  EXPECT_TRUE(w->action("FT1")->isEnabled());
  FTDialog(*w, [&](QWidget* dlg) {
    auto* zf = find<QComboBox>(dlg, "ZFPoint");
    zf->lineEdit()->selectAll();
    QTest::keyClicks(zf->lineEdit(), QString::number(f1zf));
    QTest::keyClick(zf->lineEdit(), Qt::Key_Return);
    SineBell(dlg);
    Click(dlg, "OKBtn");
  });
  EXPECT_EQ(S.status, status_type::SPEC);
  EXPECT_EQ(S.points, f1zf);
  S.p0 = std::atof(f1phase);
  // The second "2D FT": every column to the F1 spectrum; the 2D window opens.
  FTDialog(*w, [&](QWidget* dlg) { Click(dlg, "FT2DBtn"); });
  EXPECT_TRUE(S.T1_FTed);
  QApplication::processEvents();
  return w;
}

TwoDWindowView* View(MainWindow& w) {
  if (!w.app().window2D) return nullptr;
  return dynamic_cast<TwoDWindowView*>(w.desktop().existingView(*w.app().window2D));
}

TEST(TwoDWindow, TwoTransformsThenCrossHairZoomKeysAndDialogs) {
  const std::string folder = ExtractFileDir(test::RealData("bruker/cyclosporin_cosy_processed/1/ser"));
  if (!fs::exists(folder + "/ser")) GTEST_SKIP() << "missing " << folder + "/ser";
  test::TempDir dir;
  auto w = Transform2D(dir, folder, 1024, "0", "0");
  std::vector<std::string> messages;
  w->desktop().messageHook = [&](const std::string& m) { messages.push_back(m); };
  Session& S = w->app().S;
  Data2D& P = *w->app().data2D;
  TwoDWindowView* v = View(*w);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->isVisible());
  v->resize(900, 820);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
  QApplication::processEvents();
  TwoDWindow& W = *w->app().window2D;
  ASSERT_NE(W.Bitmap2D, nullptr);
  EXPECT_EQ(W.Bitmap2D->width(), v->map()->width());  // the map is drawn at the size shown
  EXPECT_EQ(S.ON_Screen, 1);  // the main window shows the F1 trace through the maximum
  Screenshot(v, "cosy-2d-window.png");
  Screenshot(w.get(), "cosy-main-window.png");

  // The cross-hair follows the mouse and reads out in ppm; it leaves the map as it was.
  QWidget* map = v->map();
  const std::vector<std::uint32_t> before = [&] {
    std::vector<std::uint32_t> px;
    for (int x = 0; x < W.Bitmap2D->width(); ++x) px.push_back(W.Bitmap2D->pixel(x, 100));
    return px;
  }();
  Move(map, QPoint(150, 100));
  EXPECT_EQ(W.Prev_Cursor.x, 150);
  EXPECT_NE(W.Bitmap2D->pixel(10, 100), before[10]);  // the horizontal line of the cross
  auto* bar1 = find<QLabel>(v, "Shift2DBarPanel1");
  EXPECT_EQ(bar1->text().left(4), "F1= ");
  EXPECT_TRUE(bar1->text().endsWith(" ppm"));
  Move(map, QPoint(160, 120));
  Move(map, QPoint(150, 100));
  Move(map, QPoint(160, 120));
  EXPECT_EQ(W.Bitmap2D->pixel(10, 100), before[10]);

  // A click picks the traces; a rectangle zooms; "A" shows everything again.
  QTest::mouseClick(map, Qt::LeftButton, {}, QPoint(200, 210));
  EXPECT_EQ(W.Current_f1, W.PointsAt({200, 210}).x);
  EXPECT_EQ(W.Current_f2, W.PointsAt({200, 210}).y);
  QTest::mousePress(map, Qt::LeftButton, {}, QPoint(40, 50));
  Move(map, QPoint(120, 90), Qt::LeftButton);
  Move(map, QPoint(200, 160), Qt::LeftButton);
  const CanvasPoint a = W.PointsAt({40, 50}), b = W.PointsAt({200, 160});
  QTest::mouseRelease(map, Qt::LeftButton, {}, QPoint(200, 160));
  EXPECT_EQ(P.f2_start, a.x);
  EXPECT_EQ(P.f2_stop, b.x);
  EXPECT_EQ(P.f1_start, b.y);
  EXPECT_EQ(P.f1_stop, a.y);
  Screenshot(v, "cosy-2d-zoomed.png");
  QTest::keyClick(v, Qt::Key_A);
  EXPECT_EQ(P.f1_start, 1);
  EXPECT_EQ(P.f2_stop, S.t2_points);

  // The contour dialog: twelve levels down to 3 per cent.
  QTimer::singleShot(0, [] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    typeAndEnter(find<QLineEdit>(dlg, "ContourNoP"), "12");
    typeAndEnter(find<QLineEdit>(dlg, "LowestEdit"), "3");
    Screenshot(dlg, "contour-dialog.png");
    Click(dlg, "CloseBtn");
  });
  QTest::mouseClick(find<QPushButton>(v, "SetUpBtn"), Qt::LeftButton);
  EXPECT_EQ(S.No_of_Contour[1], 12);
  EXPECT_DOUBLE_EQ(S.LowerLevel, 0.03);
  EXPECT_EQ(W.Plot.Thresh.size(), 12u + S.No_of_Contour[2]);

  // The 2D expand dialog: F1 points typed in, then "RePlot".
  QTimer::singleShot(0, [] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    typeAndEnter(find<QLineEdit>(dlg, "f1_startEdit"), "700");
    typeAndEnter(find<QLineEdit>(dlg, "f1_stopEdit"), "300");
    Screenshot(dlg, "expand-2d-dialog.png");
    Click(dlg, "RePlotBtn");
  });
  QTest::mouseClick(find<QToolButton>(v, "RegionBtn"), Qt::LeftButton);
  EXPECT_EQ(P.f1_start, 300);
  EXPECT_EQ(P.f1_stop, 700);

  // The output dialog: the whole 2D spectrum saved where the data are.
  QTimer::singleShot(0, [] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    find<QTabWidget>(dlg, "Pages")->setCurrentIndex(1);
    Click(dlg, "OutFileTypeGrp_1");
    Screenshot(dlg, "output-2d-dialog.png");
    Click(dlg, "OutToFileBtn");
    Click(dlg, "CloseBtn");
  });
  QTest::mouseClick(find<QPushButton>(v, "OutPutBtn"), Qt::LeftButton);
  EXPECT_TRUE(messages.empty()) << messages.front();
  EXPECT_EQ(fs::file_size(dir.file("set.2dd")), 4u * 1024 * 1024);

  // The contour map as a picture, through the desktop's picture files.
  QTimer::singleShot(0, [] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    find<QTabWidget>(dlg, "Pages")->setCurrentIndex(1);
    Click(dlg, "OutFileTypeGrp_0");
    Click(dlg, "OutToFileBtn");
    Click(dlg, "CloseBtn");
  });
  QTest::mouseClick(find<QPushButton>(v, "OutPutBtn"), Qt::LeftButton);
  EXPECT_TRUE(messages.empty()) << messages.front();
  ASSERT_TRUE(fs::exists(dir.file("set.svg")));
  EXPECT_NE(test::readFile(dir.file("set.svg")).find("<svg"), std::string::npos);

  // Closing the window releases the 2D set.
  v->close();
  QApplication::processEvents();
  EXPECT_EQ(w->app().window2D, nullptr);
  EXPECT_TRUE(P.RR.Empty());

  // The saved spectrum opens again in a new 2D window.
  w->form().WMDropFiles({dir.file("set.2dp")});
  QApplication::processEvents();
  ASSERT_NE(View(*w), nullptr);
  EXPECT_EQ(P.RR.Rows(), 1024);
  EXPECT_EQ(P.f1_start, 300);
  EXPECT_TRUE(messages.empty()) << messages.front();
  w->close();
}

TEST(TwoDWindow, EchoAntiechoHsqcContourMap) {
  const std::string folder = ExtractFileDir(test::RealData("bruker/cosy_hsqc_400/3/ser"));
  if (!fs::exists(folder + "/ser")) GTEST_SKIP() << "missing " << folder + "/ser";
  test::TempDir dir;
  auto w = Transform2D(dir, folder, 256, "120", "0");
  TwoDWindowView* v = View(*w);
  ASSERT_NE(v, nullptr);
  v->resize(900, 820);
  EXPECT_TRUE(QTest::qWaitForWindowExposed(v));
  QApplication::processEvents();
  TwoDWindow& W = *w->app().window2D;
  EXPECT_EQ(w->app().data2D->Mode, dsp::AcquisitionMode::EchoAntiecho);
  // Positive (black) and negative (blue) levels: the edited HSQC's CH2 groups come out negative.
  Session& S = w->app().S;
  S.No_of_Contour[1] = S.No_of_Contour[2] = 8;
  S.LowerLevel = 0.03;
  W.ContourDlg->SetUp_Contours();
  W.Replot_2D();
  v->sync();
  QApplication::processEvents();
  int blue = 0, black = 0;
  for (int y = 0; y < W.Bitmap2D->height(); ++y)
    for (int x = 0; x < W.Bitmap2D->width(); ++x) {
      const Color c = W.Bitmap2D->pixel(x, y);
      blue += c == 0xFF0000;
      black += c == 0x000000;
    }
  EXPECT_GT(blue, 50);
  EXPECT_GT(black, 50);
  Screenshot(v, "hsqc-2d-window.png");
  // And in colour, for the eye.
  W.Plot.ColorLine = true;
  W.Replot_2D();
  v->sync();
  QApplication::processEvents();
  Screenshot(v, "hsqc-2d-window-colour.png");
  w->close();
}

}  // namespace
}  // namespace sorvel::ui
