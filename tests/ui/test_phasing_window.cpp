// Phasing by eye on the aspirin spectrum in the real window: the preview draws every point, a drag
// on the plot turns the phase live, Ctrl-drag the first order about the pivot a click sets, and
// one Undo takes the phasing back. The plot surface holds the screen's device pixels.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "MainWindow.h"
#include "RealData.h"
#include "TempDir.h"
#include "UiTestUtil.h"
#include "basics/Files.h"
#include "basics/Numbers.h"
#include "basics/Paths.h"
#include "dialogs/PhaseDialog.h"
#include "dsp/Phase.h"
#include "session/FidReader.h"

using namespace sorvel;
using namespace sorvel::ui;
using namespace sorvel::ui::testutil;

namespace {

void shot(QWidget* w, const char* name) {
  const char* dir = std::getenv("SORVEL_SCREENSHOTS");
  if (dir && *dir) w->grab().save(QString("%1/%2.png").arg(dir, name));
}

// Runs `play` on the next modal dialog once it shows.
void whenModal(std::function<void(QWidget*)> play) {
  QTimer::singleShot(0, [play] {
    QWidget* m = QApplication::activeModalWidget();
    ASSERT_NE(m, nullptr);
    play(m);
  });
}

// The value of the processing line starting with `prefix`, NaN without one.
double lineValue(const std::string& text, const std::string& prefix) {
  std::size_t at = 0;
  while (at < text.size()) {
    const std::size_t end = std::min(text.find('\n', at), text.size());
    const std::string line = text.substr(at, end - at);
    if (line.rfind(prefix, 0) == 0) return std::stod(line.substr(prefix.size()));
    at = end + 1;
  }
  return std::nan("");
}

// Aspirin as the issue found it: LB 0.3, zero filled to 32768, the phase dialog open.
class Phasing : public ::testing::Test {
 protected:
  test::TempDir dir;
  std::unique_ptr<MainWindow> w;
  QWidget* dialog = nullptr;

  void SetUp() override {
    const std::string from = test::RealData("bruker/aspirin_1h_300_xwinnmr/1");
    if (from.empty() || IsSkipped()) return;
    dir.copyTree(from, "aspirin/1");
    qtApplication();
    w = std::make_unique<MainWindow>(dir.file("sorvel"), std::vector<std::string>{});
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w.get()));
    w->resize(1200, 700);
    w->form().WMDropFiles({dir.file("aspirin/1")});
    w->sync();
    ASSERT_EQ(S().status, status_type::FID);
    whenModal([](QWidget* d) {
      auto* zf = find<QComboBox>(d, "ZFPoint");
      zf->lineEdit()->selectAll();
      QTest::keyClicks(zf->lineEdit(), "32768");
      QTest::keyClick(zf->lineEdit(), Qt::Key_Return);
      typeAndEnter(find<QLineEdit>(d, "LineBroad"), "0.3");
      QTest::mouseClick(find<QPushButton>(d, "OKBtn"), Qt::LeftButton);
    });
    QTest::keySequence(w.get(), QKeySequence("Ctrl+T"));
    QApplication::processEvents();
    ASSERT_EQ(S().status, status_type::SPEC);
    ASSERT_EQ(S().points, 32768);
    QTest::keySequence(w.get(), QKeySequence("Ctrl+P"));
    QApplication::processEvents();
    dialog = w->desktop().viewFor(*w->app().phaseDialog)->widget();
    ASSERT_TRUE(dialog->isVisible());
    w->desktop().messageHook = [this](const std::string& m) { messages.push_back(m); };
  }
  void TearDown() override {
    if (w) w->close();
    EXPECT_TRUE(messages.empty()) << messages.front();
  }
  std::vector<std::string> messages;
  Session& S() { return w->app().S; }
  PhaseDialog& P() { return *w->app().phaseDialog; }
  QString text(const char* edit) { return find<QLineEdit>(dialog, edit)->text(); }
  std::string lines() {
    std::string t;
    const std::string path = ProcessingLinesFile(S()).path;
    if (FileExists(path)) ReadWholeFile(path, t);
    return t;
  }
};

// Column by column, the drawn preview reaches exactly the lowest and highest pixel of every point
// of the phased spectrum in that column: a preview of picked points (which made the correct
// phase look dispersive) misses the tops of the narrow lines and fails here.
TEST_F(Phasing, ThePreviewIsTheFullSpectrumColumnByColumn) {
  typeAndEnter(find<QLineEdit>(dialog, "p0value"), "-84.9");
  typeAndEnter(find<QLineEdit>(dialog, "p1value"), "3.6");
  ASSERT_EQ(S().p0, -84.9);
  ASSERT_EQ(S().p1, 3.6);
  w->sync();
  shot(w.get(), "phasing-aspirin");

  const std::size_t n = static_cast<std::size_t>(S().points);
  std::vector<double> full(n);
  dsp::Phase({S().sigr.data() + 1, n}, {S().sigi.data() + 1, n}, full, {S().p0, S().p1, S().phase_center, S().pdiz, 0});
  const double yScale = S().Ymax / (S().Y_top - S().Y_bottom);
  const int top = S().Yoff, bottom = S().Ymax + S().Yoff;
  std::map<int, std::pair<int, int>> want, drawn;
  auto widen = [](std::map<int, std::pair<int, int>>& m, int x, int y) {
    auto [it, fresh] = m.try_emplace(x, y, y);
    if (!fresh) it->second = {std::min(it->second.first, y), std::max(it->second.second, y)};
  };
  const int total = S().stop_p - S().start_p + 1;
  for (int i = 1; i <= total; ++i) {
    const int x = static_cast<int>(Round(S().ImageWidth * static_cast<double>(i - 1) / (total - 1)));
    const double v = full[static_cast<std::size_t>(S().start_p + i - 2)];
    const int y = std::clamp(bottom - static_cast<int>(Round((v - S().Y_bottom) * yScale)), top, bottom);
    widen(want, x, y);
  }
  for (int i = 1; i <= S().plot_point; ++i) widen(drawn, S().yp[i].X, S().yp[i].Y);
  ASSERT_EQ(want.size(), static_cast<std::size_t>(S().ImageWidth + 1));
  EXPECT_EQ(drawn, want);
  // The box keeps its caption and never offers a preview of fewer points.
  auto* all = find<QWidget>(dialog, "Show_AllBox");
  EXPECT_FALSE(all->isEnabled());
}

TEST_F(Phasing, DragTurnsThePhaseLiveCtrlTheFirstOrderAndOneUndoTakesItBack) {
  const double p0 = S().p0, p1 = S().p1;
  const std::int32_t pivot = S().phase_center;
  const std::string linesBefore = lines();
  QWidget* plot = w->plot();

  // A drag upwards turns the zero order while the button is held.
  const QImage still = w->canvas().toImage();
  QTest::mousePress(plot, Qt::LeftButton, {}, {600, 300});
  moveTo(plot, {600, 280}, Qt::LeftButton);
  moveTo(plot, {600, 260}, Qt::LeftButton);
  EXPECT_DOUBLE_EQ(S().p0, p0 + 40 * PhaseDialog::ZeroOrderPerPixel);
  EXPECT_EQ(text("p0value").toDouble(), S().p0);
  EXPECT_FALSE(w->canvas().toImage() == still) << "the preview follows the drag";
  w->sync();
  shot(dialog, "phasing-dialog-drag");
  shot(w.get(), "phasing-drag");
  QTest::mouseRelease(plot, Qt::LeftButton, {}, {600, 260});
  EXPECT_DOUBLE_EQ(S().p1, p1);
  const double dragged0 = S().p0;

  // A click puts the pivot there, drawn as a line across the plot.
  QTest::mouseClick(plot, Qt::LeftButton, {}, {300, 250});
  const std::int32_t at =
      static_cast<std::int32_t>(Round(static_cast<double>(S().stop_p - S().start_p) * 300 / (S().Xmax - 1))) + S().start_p;
  EXPECT_EQ(S().phase_center, at);
  EXPECT_DOUBLE_EQ(S().p0, dragged0);
  const QImage guide = w->canvas().toImage();
  const int r = w->canvas().pixelRatio();
  int green = 0;
  for (int y = 0; y < S().YAxis; ++y)
    if (guide.pixelColor(300 * r, y * r) == QColor(0, 0xFF, 0)) ++green;  // "Phase center" colour
  EXPECT_GT(green, S().YAxis / 4);

  // Ctrl-drag: the first order about that pivot; the zero order stays.
  QTest::mousePress(plot, Qt::LeftButton, Qt::ControlModifier, {800, 300});
  moveTo(plot, {800, 290}, Qt::LeftButton, Qt::ControlModifier);
  moveTo(plot, {800, 270}, Qt::LeftButton, Qt::ControlModifier);
  EXPECT_DOUBLE_EQ(S().p1, p1 + 30 * PhaseDialog::FirstOrderPerPixel);
  EXPECT_EQ(text("p1value").toDouble(), S().p1);
  QTest::mouseRelease(plot, Qt::LeftButton, Qt::ControlModifier, {800, 270});
  EXPECT_DOUBLE_EQ(S().p0, dragged0);
  EXPECT_EQ(S().phase_center, at);
  const double dragged1 = S().p1;

  // "OK" keeps the angles as the dialog's own do: in the spectrum and in the processing lines.
  QTest::mouseClick(find<QPushButton>(dialog, "OKBtn"), Qt::LeftButton);
  EXPECT_FALSE(S().PhaseDlgFlag);
  EXPECT_DOUBLE_EQ(lineValue(lines(), "p0 ="), dragged0);
  EXPECT_DOUBLE_EQ(lineValue(lines(), "p1 ="), dragged1);

  // One Undo brings back both orders and the pivot, and the lines as they were.
  ASSERT_TRUE(w->action("Undo1")->isEnabled());
  w->action("Undo1")->trigger();  // Edit > Undo
  QApplication::processEvents();
  EXPECT_EQ(S().p0, p0);
  EXPECT_EQ(S().p1, p1);
  EXPECT_EQ(S().phase_center, pivot);
  EXPECT_EQ(lines(), linesBefore);
}

}  // namespace
