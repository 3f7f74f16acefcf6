// The mouse and keys on the plot of the real window: real Qt events on a real proton spectrum
// (Varian 1H, transformed through the FT dialog), read back from the core, the status bar and
// the shift dialog's view.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

#include "NoteView.h"
#include "QtConvert.h"
#include "UiTestUtil.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/PeakDialog.h"
#include "dialogs/ShiftDialog.h"
#include "basics/Numbers.h"
#include "basics/Paths.h"

namespace sorvel::ui {
namespace {

using namespace testutil;

void wheel(QWidget* w, QPoint p, int delta, Qt::KeyboardModifiers m = {}) {
  QWheelEvent e(QPointF(p), QPointF(w->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton, m,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(w, &e);
}

// Answers the next question box with `answer`, keeping its text.
void answerNextQuestion(QString* text, QMessageBox::StandardButton answer) {
  QTimer::singleShot(0, [text, answer] {
    auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
    ASSERT_NE(box, nullptr);
    *text = box->text();
    box->button(answer)->click();
  });
}

class PlotWindow : public ::testing::Test {
 protected:
  Session1H set;
  std::unique_ptr<MainWindow> w;
  std::vector<std::string> messages;

  void SetUp() override { open(); }
  void TearDown() override {
    if (w) w->close();
  }
  void open() {
    w = openAndTransform(set.dir.file("sorvel"), set.vnp);
    w->desktop().messageHook = [this](const std::string& m) { messages.push_back(m); };
    ASSERT_EQ(S().status, status_type::SPEC);
    ASSERT_GT(S().Xmax, 100);
    ASSERT_EQ(w->plot()->width(), S().ImageWidth > 0 ? S().ImageWidth : w->plot()->width());
  }
  Session& S() { return w->app().S; }
  MainWindowLogic& F() { return w->form(); }
  ShiftDialog& Sh() { return *w->app().shiftDialog; }
  QWidget* plot() { return w->plot(); }
  QImage pixels() { return w->canvas().raw().copy(); }
  QWidget* shiftView() { return w->desktop().viewFor(Sh())->widget(); }
  std::int32_t largest() {
    return static_cast<std::int32_t>(std::max_element(S().yr.begin() + 1, S().yr.begin() + S().points + 1) -
                                     S().yr.begin());
  }
  int pixelOf(std::int32_t p) {
    return static_cast<int>(Round((p - S().start_p) * (S().Xmax - 1.0) / (S().stop_p - S().start_p)));
  }
  QString xyPanel(int k) { return find<QLabel>(w->statusBarWidget(), qPrintable(QString("XYBarPanel%1").arg(k)))->text(); }
};

TEST_F(PlotWindow, DragZoomsAndAClickMarksInPpmMode) {
  const std::int32_t top = largest();
  const int xc = pixelOf(top);
  ASSERT_EQ(S().start_p, 1);
  ASSERT_EQ(S().stop_p, S().points);
  drag(plot(), QPoint(xc - 10, 0), QPoint(xc + 10, plot()->height() - 1));
  EXPECT_FALSE(S().MDown);
  ASSERT_LT(S().start_p, top);
  ASSERT_GT(S().stop_p, top);
  EXPECT_LT(S().stop_p - S().start_p, S().points / 10);
  // once more: fewer points than pixels
  drag(plot(), QPoint(pixelOf(top) - 10, 0), QPoint(pixelOf(top) + 10, plot()->height() - 1));
  ASSERT_LT(S().start_p, top);
  ASSERT_GT(S().stop_p, top);
  ASSERT_LT(S().stop_p - S().start_p, S().Xmax);

  // a click where the line now is, in ppm mode: the shift dialog marks it
  QTest::mouseClick(find<QToolButton>(w.get(), "ppmBtn"), Qt::LeftButton);
  QTest::mouseClick(plot(), Qt::LeftButton, {}, QPoint(pixelOf(top), 100));
  ASSERT_TRUE(S().ShiftDlgFlag);
  EXPECT_TRUE(F().ppmBtn.checked);
  EXPECT_TRUE(static_cast<QToolButton*>(find<QToolButton>(w.get(), "ppmBtn"))->isChecked());
  EXPECT_EQ(Sh().Selected_Point, top);
  QWidget* view = shiftView();
  ASSERT_TRUE(view->isVisible());
  EXPECT_EQ(find<QLineEdit>(view, "Selected_P")->text(), QString::number(top));
  EXPECT_EQ(find<QLabel>(view, "Selected_I")->text(), qs(ShiftDialog::Gen7(S().yr[top] - S().baseline)));
  EXPECT_EQ(find<QLabel>(view, "Selected_S")->text(), qs(Sh().Selected_S.caption));
  EXPECT_NE(Sh().Selected_S.caption.find("ppm"), std::string::npos);
}

// "Coarse" and "Normal" draw every second point or one a pixel column, but the mouse reads the
// data itself: the point under column X is round(X (stop - start) / (Xmax - 1)) + start whatever
// is drawn, so a click on a line's top finds the line's own point in every mode. A plain click
// marks the point without bringing up the shift dialog over the plot.
TEST_F(PlotWindow, CoarseNormalAndFinePickThePointUnderTheMouse) {
  struct Mode {
    const char* name;
    int index;
  } modes[] = {{"Coarse", 0}, {"Normal", 1}, {"Fine", 2}};
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.name);
    // Style > Graphic > Points, through the dialog's widgets
    QTimer::singleShot(0, [&m] {
      QWidget* dlg = QApplication::activeModalWidget();
      ASSERT_NE(dlg, nullptr);
      find<QTabWidget>(dlg, "PageControl1")->setCurrentIndex(1);
      auto* radio = find<QRadioButton>(dlg, qPrintable(QString("G_Mode_%1").arg(m.index)));
      ASSERT_EQ(radio->text(), m.name);
      QTest::mouseClick(radio, Qt::LeftButton, {}, QPoint(6, radio->height() / 2));
      QTest::mouseClick(find<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
    });
    QTest::keySequence(w.get(), QKeySequence("Ctrl+S"));
    QApplication::processEvents();
    ASSERT_EQ(S().Gmode, m.index);
    const std::int32_t total = S().stop_p - S().start_p + 1;
    ASSERT_GT(total, 2 * S().ImageWidth);
    const std::int32_t drawn[] = {S().ImageWidth / 2, S().ImageWidth, total};
    EXPECT_EQ(S().plot_point, drawn[m.index]);

    const double perPixel = static_cast<double>(S().stop_p - S().start_p) / (S().Xmax - 1);
    for (int x : {0, 1, 137, 138, S().Xmax / 2 + 1, S().Xmax - 1}) {
      SCOPED_TRACE(x);
      const std::int32_t under = static_cast<std::int32_t>(Round(x * perPixel)) + S().start_p;
      moveTo(plot(), QPoint(x, 100));
      EXPECT_EQ(xyPanel(0), QString("%1/%2").arg(under).arg(S().points));
      QTest::mouseClick(plot(), Qt::LeftButton, {}, QPoint(x, 100));
      EXPECT_EQ(Sh().Selected_Point, under);
      EXPECT_FALSE(S().ShiftDlgFlag);
    }
    // on the tallest line's column the click finds the tallest point of that column
    const std::int32_t top = largest();
    QTest::mouseClick(plot(), Qt::LeftButton, {}, QPoint(pixelOf(top), 100));
    EXPECT_LE(std::abs(Sh().Selected_Point - top), static_cast<std::int32_t>(perPixel / 2) + 1);
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The shift dialog's read-outs belong to the spectrum they were read on: a data set opened from
// the FID menu clears them, with the dialog still showing.
TEST_F(PlotWindow, OpeningADataSetClearsTheShiftDialogsReadOuts) {
  QTest::mouseClick(find<QToolButton>(w.get(), "ppmBtn"), Qt::LeftButton);
  ASSERT_TRUE(S().ShiftDlgFlag);
  moveTo(plot(), QPoint(pixelOf(largest()) + 3, 100));
  QTest::mouseClick(plot(), Qt::LeftButton, {}, QPoint(pixelOf(largest()), 100));
  QWidget* view = shiftView();
  const char* readOuts[] = {"current_point", "Current_Shift", "Current_Inten", "Selected_S", "Selected_I"};
  for (const char* name : readOuts) ASSERT_FALSE(find<QLabel>(view, name)->text().isEmpty()) << name;
  ASSERT_FALSE(find<QLineEdit>(view, "Selected_P")->text().isEmpty());

  QMenu* menu = w->findChild<QMenu*>("FIDMenu");
  ASSERT_NE(menu, nullptr);
  QMetaObject::invokeMethod(menu, "aboutToShow");
  QAction* again = menu->findChild<QAction*>("Recent1");
  ASSERT_NE(again, nullptr);
  again->trigger();
  QApplication::processEvents();
  ASSERT_EQ(S().status, status_type::FID);
  EXPECT_EQ(xyPanel(0), QString("%1 points").arg(S().points));
  // transformed, the shift dialog shows nothing of the spectrum before (the keys go to the main
  // window, as when the user clicks it beside the dialog)
  w->activateWindow();
  QApplication::setActiveWindow(w.get());
  QTimer::singleShot(0, [] {
    QWidget* dlg = QApplication::activeModalWidget();
    ASSERT_NE(dlg, nullptr);
    QTest::mouseClick(find<QPushButton>(dlg, "OKBtn"), Qt::LeftButton);
  });
  QTest::keySequence(w.get(), QKeySequence("Ctrl+T"));
  QApplication::processEvents();
  ASSERT_EQ(S().status, status_type::SPEC);
  QTest::mouseClick(find<QToolButton>(w.get(), "ppmBtn"), Qt::LeftButton);
  ASSERT_TRUE(S().ShiftDlgFlag);
  ASSERT_TRUE(view->isVisible());
  for (const char* name : readOuts) EXPECT_TRUE(find<QLabel>(view, name)->text().isEmpty()) << name;
  EXPECT_TRUE(find<QLineEdit>(view, "Selected_P")->text().isEmpty());
  EXPECT_TRUE(messages.empty()) << messages.front();
}

TEST_F(PlotWindow, TheCursorLineAndTheRubberBandLeaveNoTrace) {
  w->app().peakDialog->ShowIntegrals = false;  // the measured area's curve is not the band's trace
  QTest::mouseClick(find<QToolButton>(w.get(), "ppmBtn"), Qt::LeftButton);
  ASSERT_TRUE(S().ShiftDlgFlag);
  QApplication::processEvents();
  const QImage before = pixels();
  for (int x : {10, 400, 401, S().Xmax - 10}) moveTo(plot(), QPoint(x, 100));
  EXPECT_NE(pixels(), before);  // the line shows
  // the status bar reads the point under the cursor
  const int x = S().Xmax - 10;
  const std::int32_t p = static_cast<std::int32_t>(
      Round(S().start_p + (S().stop_p - S().start_p) * static_cast<double>(x) / (S().Xmax - 1)));
  EXPECT_EQ(xyPanel(0).section('/', 1), QString::number(S().points));
  EXPECT_NEAR(xyPanel(0).section('/', 0, 0).toInt(), p, 1);
  EXPECT_NEAR(xyPanel(1).toDouble(), S().PointToPPM(p), 0.01);
  EXPECT_FALSE(xyPanel(2).isEmpty());
  EXPECT_EQ(xyPanel(3), QString(" %1 MHz").arg(S().obsrf, 0, 'f', 8));
  EXPECT_EQ(find<QLabel>(shiftView(), "current_point")->text(), xyPanel(0).section('/', 0, 0));
  // any key takes the line away first
  QTest::keyClick(plot(), Qt::Key_Shift);
  EXPECT_EQ(S().Shift_Prev, -1);
  EXPECT_EQ(pixels(), before);

  // a Shift-drag draws a band while it lasts and measures an area, zooming nothing
  const std::int32_t start = S().start_p, stop = S().stop_p;
  QTest::mousePress(plot(), Qt::LeftButton, Qt::ShiftModifier, QPoint(100, 50));
  moveTo(plot(), QPoint(200, 120), Qt::LeftButton, Qt::ShiftModifier);
  EXPECT_NE(pixels(), before);
  moveTo(plot(), QPoint(300, 60), Qt::LeftButton, Qt::ShiftModifier);
  QTest::mouseRelease(plot(), Qt::LeftButton, Qt::ShiftModifier, QPoint(300, 60));
  EXPECT_EQ(pixels(), before);
  EXPECT_EQ(S().start_p, start);
  EXPECT_EQ(S().stop_p, stop);
}

TEST_F(PlotWindow, ShiftDragMeasuresTheAreaOfALine) {
  const std::int32_t top = largest();
  const int xc = pixelOf(top);
  drag(plot(), QPoint(xc - 30, 0), QPoint(xc + 30, plot()->height() - 1));  // zoom around the line
  ASSERT_LT(S().start_p, top);
  ASSERT_GT(S().stop_p, top);
  drag(plot(), QPoint(0, 100), QPoint(S().Xmax - 1, 120), Qt::ShiftModifier);
  ASSERT_TRUE(S().ShiftDlgFlag);
  EXPECT_TRUE(Sh().MeasureAreaBox.checked);
  EXPECT_TRUE(find<QCheckBox>(shiftView(), "MeasureAreaBox")->isChecked());
  double area = 0;
  for (int i = S().start_p; i <= S().stop_p; ++i) area += S().yr[i] - S().baseline;
  EXPECT_EQ(Sh().Selected_Point, S().start_p);
  EXPECT_EQ(Sh().Selected_Point1, S().stop_p);
  EXPECT_NEAR(Sh().Current_Intensity, area, 1e-9 * std::abs(area));
  EXPECT_EQ(find<QLabel>(shiftView(), "Label14")->text(), "Area =");
  EXPECT_EQ(find<QLabel>(shiftView(), "Selected_I")->text(), qs(Sh().Selected_I.caption));
  EXPECT_GT(area, 0);
}

TEST_F(PlotWindow, EnclosingTheBaselineThroughTheShiftDialog) {
  QTest::mouseClick(find<QToolButton>(w.get(), "ppmBtn"), Qt::LeftButton);
  QWidget* view = shiftView();
  find<QTabWidget>(view, "PageControl1")->setCurrentIndex(ShiftDialog::RefPageIndex);
  auto* box = find<QCheckBox>(view, "BaselineBox");
  ASSERT_TRUE(box->isVisible());
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, box->height() / 2));
  ASSERT_TRUE(Sh().BaselineBox.checked);
  // the noise at the high-field end, below the lines
  const int floor = Sh().DrawnRow(S().yr[S().points - 100]);
  const int x0 = S().Xmax - 40, x1 = S().Xmax - 1;
  drag(plot(), QPoint(x0, floor - 15), QPoint(x1, floor + 15));
  const std::int32_t p0 = Sh().Base_x0, p1 = Sh().Base_x1;
  EXPECT_EQ(p1, S().points);
  EXPECT_LT(p0, p1);
  double s = 0;
  int n = 0;
  for (int i = p0; i <= p1; ++i) {
    const int r = Sh().DrawnRow(S().yr[i]);
    if (r >= floor - 15 && r <= floor + 15) s += S().yr[i], ++n;
  }
  ASSERT_GT(n, (p1 - p0) / 2);
  EXPECT_DOUBLE_EQ(S().baseline, s / n);
  EXPECT_FALSE(box->isChecked());
  EXPECT_EQ(find<QTabWidget>(view, "PageControl1")->currentIndex(), ShiftDialog::ShiftPageIndex);
}

TEST_F(PlotWindow, KeysInTheWindowAndItsEditsAndTheWheelMoveTheView) {
  const std::int32_t n = S().points;
  drag(plot(), QPoint(200, 0), QPoint(400, plot()->height() - 1));
  const std::int32_t a = S().start_p, b = S().stop_p;
  ASSERT_GT(a, 1);
  ASSERT_LT(b, n);
  struct Case {
    const char* what;
    QWidget* target;
    int key;
    Qt::KeyboardModifiers mods;
  };
  QWidget* datano = find<QLineEdit>(w.get(), "datano_Edit");
  ASSERT_NE(datano, nullptr);
  // keys to the plot and to the series number edit alike
  for (QWidget* target : {plot(), datano}) {
    SCOPED_TRACE(target->objectName().toStdString());
    drag(plot(), QPoint(200, 0), QPoint(400, plot()->height() - 1));
    const std::int32_t a0 = S().start_p, b0 = S().stop_p;
    QTest::keyClick(target, Qt::Key_Left);
    EXPECT_NE(S().start_p, a0);
    EXPECT_EQ(S().stop_p - S().start_p, b0 - a0);  // a pan keeps the width
    const std::int32_t a1 = S().start_p, b1 = S().stop_p;
    QTest::keyClick(target, Qt::Key_Right, Qt::ShiftModifier);
    EXPECT_LT(S().stop_p - S().start_p, b1 - a1);  // narrower
    QTest::keyClick(target, Qt::Key_X);
    EXPECT_EQ(S().start_p, 1);
    EXPECT_EQ(S().stop_p, n);
  }
  // letters the window takes never reach the edit; the others are typed
  auto* edit = static_cast<QLineEdit*>(datano);
  edit->setText("1");
  edit->setCursorPosition(1);
  QTest::keyClick(edit, Qt::Key_Y);
  QTest::keyClick(edit, Qt::Key_2);
  EXPECT_EQ(edit->text(), "12");

  // the wheel moves the trace
  const double top = S().Y_top, h = S().Y_top - S().Y_bottom;
  wheel(plot(), QPoint(100, 100), 120);
  EXPECT_DOUBLE_EQ(S().Y_top, top + 0.08 * h);
  wheel(plot(), QPoint(100, 100), -120);
  EXPECT_NE(S().Y_top, top + 0.08 * h);
}

TEST_F(PlotWindow, TitleAndStatusBarDoubleClicksAndTheModeButtons) {
  // the status bar copies the frequency
  QApplication::clipboard()->clear();
  QTest::mouseDClick(find<QLabel>(w->statusBarWidget(), "XYBarPanel2"), Qt::LeftButton);
  EXPECT_EQ(QApplication::clipboard()->text(), QString::number(S().obsrf, 'f', 8));
  // the title bar's double click: the status bar's button, or the empty menu bar
  QTest::mouseClick(find<QToolButton>(w->statusBarWidget(), "FileLocationBtn"), Qt::LeftButton);
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_EQ(messages[0], ExtractFileDir(set.vnp) + "\r\n1H.vnp");
  QMenuBar* bar = w->menuBar();
  int right = 0;
  for (QAction* a : bar->actions()) right = std::max(right, bar->actionGeometry(a).right());
  ASSERT_LT(right + 10, bar->width() - bar->cornerWidget(Qt::TopRightCorner)->width());
  QTest::mouseDClick(bar, Qt::LeftButton, {}, QPoint(right + 5, bar->height() / 2));
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[1], messages[0]);

  // Exp toggles the expand dialog, ppm the shift dialog
  auto* exp = find<QToolButton>(w.get(), "ExpBtn");
  auto* ppm = find<QToolButton>(w.get(), "ppmBtn");
  QTest::mouseClick(ppm, Qt::LeftButton);
  EXPECT_TRUE(S().ShiftDlgFlag);
  EXPECT_TRUE(ppm->isChecked());
  QTest::mouseClick(exp, Qt::LeftButton);
  EXPECT_FALSE(S().ShiftDlgFlag);
  EXPECT_TRUE(S().ExpDlgFlag);
  EXPECT_TRUE(exp->isChecked());
  EXPECT_FALSE(ppm->isChecked());
  QTest::mouseClick(exp, Qt::LeftButton);
  EXPECT_FALSE(S().ExpDlgFlag);
}

TEST_F(PlotWindow, ShiftClickNotesAreSavedAndReadBack) {
  const std::int32_t top = largest();
  QTest::mouseClick(plot(), Qt::LeftButton, Qt::ShiftModifier, QPoint(pixelOf(top), 100));
  ASSERT_TRUE(S().MemoExist);
  NotesWindow& note = *w->app().notes;
  ASSERT_EQ(note.Lines().size(), 1u);
  const std::string reading = note.Lines()[0];
  const std::int32_t marked = Sh().Selected_Point;
  EXPECT_LE(std::abs(marked - top), S().points / S().Xmax + 1);
  EXPECT_EQ(reading, Sh().Selected_S.caption + " -> " + ShiftDialog::Exp7(S().yr[marked] - S().baseline));
  QWidget* view = w->desktop().viewFor(note)->widget();
  ASSERT_NE(dynamic_cast<NoteView*>(view), nullptr);
  ASSERT_TRUE(view->isVisible());
  auto* memo = find<QPlainTextEdit>(view, "Memo");
  EXPECT_EQ(memo->toPlainText(), qs(reading));
  EXPECT_GT(memo->width(), view->width() * 3 / 4);  // the editor fills the window
  EXPECT_GT(memo->height(), view->height() / 2);

  // typed text goes into the notes; the close box asks before it is lost
  memo->moveCursor(QTextCursor::End);
  QTest::keyClicks(memo, " big");
  EXPECT_EQ(note.Lines()[0], reading + " big");
  QString question;
  answerNextQuestion(&question, QMessageBox::No);
  view->close();
  EXPECT_EQ(question, "File not saved, OK?");
  EXPECT_TRUE(view->isVisible());
  answerNextQuestion(&question, QMessageBox::No);
  QTest::keyClick(view, Qt::Key_Escape);
  EXPECT_TRUE(view->isVisible());
  EXPECT_TRUE(S().MemoExist);

  // "Save" writes the set's notes file and closes the window
  const std::string peak = ChangeFileExt(set.vnp, ".peak");
  view->findChild<QAction*>("SaveItem")->trigger();
  EXPECT_FALSE(view->isVisible());
  EXPECT_EQ(test::readFile(peak), reading + " big\r\n");
  w->close();
  w.reset();

  // reopened, the next reading comes after the saved ones
  open();
  QTest::mouseClick(plot(), Qt::LeftButton, Qt::ShiftModifier, QPoint(pixelOf(largest()), 100));
  ASSERT_TRUE(S().MemoExist);
  ASSERT_EQ(w->app().notes->Lines().size(), 2u);
  EXPECT_EQ(w->app().notes->Lines()[0], reading + " big");
  EXPECT_EQ(w->app().notes->Lines()[1], reading);
  // closing it unsaved with the answer "Yes" lets the text go
  QWidget* again = w->desktop().viewFor(*w->app().notes)->widget();
  answerNextQuestion(&question, QMessageBox::Yes);
  again->close();
  EXPECT_FALSE(again->isVisible());
  EXPECT_FALSE(S().MemoExist);
  EXPECT_EQ(test::readFile(peak), reading + " big\r\n");
}

}  // namespace
}  // namespace sorvel::ui
