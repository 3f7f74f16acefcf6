// The main plot's surface holds the screen's device pixels: at a device pixel ratio of 2 the image
// is twice the widget's size in each direction, text and lines are drawn at that resolution, and
// the inverting marks (cursor line, rubber band, pivot mark) still come off to the last bit.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "MainWindow.h"
#include "QImageCanvas.h"
#include "RealData.h"
#include "TempDir.h"
#include "UiTestUtil.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::testutil;

namespace {

void shot(QWidget* w, const char* name) {
  const char* dir = std::getenv("SORVEL_SCREENSHOTS");
  if (dir && *dir) w->grab().save(QString("%1/%2.png").arg(dir, name));
}

bool scaledTwice() {
  const char* f = std::getenv("QT_SCALE_FACTOR");
  return f && std::string(f) == "2";
}

TEST(PlotSurface, InvertingMarksComeOffExactlyAtRatioTwo) {
  qtApplication();
  QImageCanvas c(120, 80, 96, 2);
  ASSERT_EQ(c.raw().size(), QSize(240, 160));
  EXPECT_EQ(c.raw().devicePixelRatio(), 2.0);
  EXPECT_EQ(c.width(), 120);
  EXPECT_EQ(c.height(), 80);
  // What stands on the surface: a trace, a fill and text.
  c.setPen(0x000000);
  c.polyline({{0, 70}, {30, 10}, {31, 60}, {90, 40}, {119, 75}});
  c.setBrush(0x00FFFF);
  c.fillRect(50, 50, 70, 60);
  c.font.color = 0x0000FF;
  c.textOut(5, 5, "7.280 ppm");
  const QImage before = c.raw().copy();

  auto marks = [&c] {
    c.setPen(0xFF00FF, 1, PenStyle::Solid, PenMode::NotXor);  // cursor line
    c.moveTo(40, 0);
    c.lineTo(40, 78);
    c.setPen(0x00FF00, 1, PenStyle::DashDot, PenMode::NotXor);  // rubber band
    c.moveTo(10, 12);
    c.lineTo(10, 66);
    c.lineTo(101, 66);
    c.lineTo(101, 12);
    c.lineTo(10, 12);
  };
  marks();
  const QImage marked = c.raw().copy();
  EXPECT_FALSE(marked == before);
  // a mark covers whole drawing pixels: where it changed the surface, the device square changed alike
  for (int y = 0; y < 80; ++y)
    for (int x = 0; x < 120; ++x) {
      bool any = false, all = true;
      for (int k = 0; k < 4; ++k) {
        const int u = 2 * x + k % 2, v = 2 * y + k / 2;
        const bool changed = marked.pixel(u, v) != before.pixel(u, v);
        any = any || changed;
        all = all && changed;
      }
      ASSERT_EQ(any, all) << x << "," << y;
    }
  marks();
  EXPECT_TRUE(c.raw() == before);
}

// A sloping line at ratio 2 steps at the device's resolution, not in squares of two.
TEST(PlotSurface, LinesAreDrawnAtTheDeviceResolution) {
  qtApplication();
  QImageCanvas one(60, 40, 96, 1), two(60, 40, 96, 2);
  for (QImageCanvas* c : {&one, &two}) {
    c->setPen(0x000000);
    c->moveTo(0, 0);
    c->lineTo(59, 13);
  }
  const QImage doubled = one.raw().scaled(120, 80, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  EXPECT_FALSE(two.raw().convertToFormat(QImage::Format_RGB32) == doubled.convertToFormat(QImage::Format_RGB32));
  EXPECT_EQ(two.pixel(0, 0), 0u);  // it starts where the program drew it
}

// The aspirin spectrum in the window: the image has the screen's ratio and its device size, and
// the cursor line comes off exactly. Run again at QT_SCALE_FACTOR=2 (ctest PlotSurface.ScaleFactor2).
TEST(PlotSurface, TheSpectrumIsDrawnInTheScreensDevicePixels) {
  const std::string from = test::RealData("bruker/aspirin_1h_300_xwinnmr/1");
  if (from.empty() || ::testing::Test::IsSkipped()) return;
  test::TempDir dir;
  std::filesystem::create_directories(dir.file("aspirin"));
  std::filesystem::copy(from, dir.file("aspirin/1"), std::filesystem::copy_options::recursive);
  qtApplication();
  auto w = std::make_unique<MainWindow>(dir.file("sorvel"), std::vector<std::string>{});
  w->show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
  w->resize(900, 560);
  w->form().WMDropFiles({dir.file("aspirin/1")});
  QTimer::singleShot(0, [] {
    QWidget* d = QApplication::activeModalWidget();
    ASSERT_NE(d, nullptr);
    QTest::mouseClick(find<QPushButton>(d, "OKBtn"), Qt::LeftButton);
  });
  QTest::keySequence(w.get(), QKeySequence("Ctrl+T"));
  QApplication::processEvents();
  ASSERT_EQ(w->app().S.status, status_type::SPEC);
  w->sync();
  QApplication::processEvents();

  QWidget* plot = w->plot();
  const int ratio = PlotWidget::ratioOf(plot);
  if (scaledTwice()) EXPECT_EQ(ratio, 2);
  const QImage image = w->canvas().toImage();
  EXPECT_EQ(image.devicePixelRatio(), static_cast<double>(ratio));
  EXPECT_EQ(image.size(), plot->size() * ratio);
  shot(w.get(), scaledTwice() ? "aspirin-scale2" : "aspirin-scale1");

  // The cursor line follows the mouse and leaves nothing behind.
  const QImage still = w->canvas().raw().copy();
  moveTo(plot, {300, 200});
  moveTo(plot, {420, 200});
  EXPECT_FALSE(w->canvas().raw() == still);
  w->form().Del_Line();
  EXPECT_TRUE(w->canvas().raw() == still);
  w->close();
}

}  // namespace
