// Nothing clipped, nothing off the screen: every label, edit, button, box and status panel of
// every dialog and of the main window is at least as wide as its text in the font in use, and
// tool dialogs open inside the screen beside the main window. ctest runs these tests at a device
// pixel ratio of 1, of 2, and with the fonts of 200 % scaling.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPainter>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QRadioButton>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <filesystem>
#include <functional>

#include "dialogs/BaselineDialog.h"
#include "dialogs/FitDialog.h"
#include "GenericDialog.h"
#include "QtConvert.h"
#include "UiTestUtil.h"
#include "dialogs/PeakDialog.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/ExpandDialog.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/StyleDialog.h"
#include "basics/TextFormat.h"

namespace sorvel::ui {
namespace {

using namespace testutil;

QString plain(QString t) {
  t.remove(QRegularExpression("&(?!&)"));  // accelerator marks take no room
  return t;
}

int widest(const QFontMetrics& fm, const QString& text) {
  int w = 0;
  for (const QString& line : text.split('\n')) w = std::max(w, fm.horizontalAdvance(line));
  return w;
}

// What of one widget's text does not fit, or empty.
std::string clipped(QWidget* w) {
  const QFontMetrics fm(w->font());
  QStyle* st = w->style();
  auto report = [&](const QString& text, int need, int have) {
    return w->objectName().toStdString() + " \"" + text.toStdString() + "\" needs " + std::to_string(need) +
           " px, has " + std::to_string(have);
  };
  if (auto* l = qobject_cast<QLabel*>(w)) {
    if (l->text().isEmpty() || l->wordWrap() || l->textFormat() == Qt::RichText) return {};
    const int need = widest(fm, l->text()), have = l->contentsRect().width() - 2 * l->margin();
    if (need > have && std::getenv("DEBUG_FIT")) {
      for (QWidget* p = l; p; p = p->parentWidget())
        fprintf(stderr, "%s %s %dx%d min %dx%d hint %dx%d vis %d\n", p->metaObject()->className(), qPrintable(p->objectName()), p->width(), p->height(), p->minimumSize().width(), p->minimumSize().height(), p->minimumSizeHint().width(), p->minimumSizeHint().height(), p->isVisible());
    }
    return need > have ? report(l->text(), need, have) : std::string();
  }
  if (auto* e = qobject_cast<QLineEdit*>(w)) {
    if (e->text().isEmpty()) return {};
    const int frame = e->hasFrame() ? st->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e) : 0;
    const QMargins m = e->textMargins();
    const int need = fm.horizontalAdvance(e->text()) + 2 * frame + m.left() + m.right() + 4;
    return need > e->width() ? report(e->text(), need, e->width()) : std::string();
  }
  if (auto* c = qobject_cast<QComboBox*>(w)) {
    QStyleOptionComboBox opt;
    opt.initFrom(c);
    opt.editable = c->isEditable();
    const QRect field = st->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, c);
    const int need = fm.horizontalAdvance(c->currentText()) + 4;
    return need > field.width() ? report(c->currentText(), need, field.width()) : std::string();
  }
  if (auto* b = qobject_cast<QCheckBox*>(w); b || qobject_cast<QRadioButton*>(w)) {
    auto* a = static_cast<QAbstractButton*>(w);
    if (a->text().isEmpty()) return {};
    const int need = fm.horizontalAdvance(plain(a->text())) + st->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, a) +
                     st->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, a);
    return need > a->width() ? report(a->text(), need, a->width()) : std::string();
  }
  if (auto* a = qobject_cast<QAbstractButton*>(w)) {
    if (a->text().isEmpty()) return {};
    const int margin = qobject_cast<QPushButton*>(w) ? 8 : 4;  // a few pixels each side of the text
    const int need = widest(fm, plain(a->text())) + margin;
    return need > a->width() ? report(a->text(), need, a->width()) : std::string();
  }
  if (auto* g = qobject_cast<QGroupBox*>(w)) {
    if (g->title().isEmpty()) return {};
    const int need = fm.horizontalAdvance(plain(g->title())) + 8;
    return need > g->width() ? report(g->title(), need, g->width()) : std::string();
  }
  return {};
}

// A widget that sticks out of one of its parents is cut there, however wide it is itself.
std::string cutByParent(QWidget* w) {
  QRect r = w->rect();
  for (QWidget* p = w; p->parentWidget() && !p->isWindow(); p = p->parentWidget()) {
    r.translate(p->pos());
    // scroll areas show part of their contents by design
    if (p->parentWidget()->inherits("QAbstractScrollArea") || p->parentWidget()->inherits("QScrollArea")) return {};
    if (!p->parentWidget()->rect().contains(r))
      return w->objectName().toStdString() + " sticks out of " + p->parentWidget()->objectName().toStdString();
  }
  return {};
}

// Every visible widget of a window, each page of its page controls in turn.
std::vector<std::string> walk(QWidget* root) {
  std::vector<std::string> out;
  auto check = [&] {
    QApplication::processEvents();
    for (QWidget* w : root->findChildren<QWidget*>())
      if (w->isVisible() && !w->objectName().startsWith("qt_"))
        for (std::string r : {clipped(w), cutByParent(w)})
          if (!r.empty() && std::find(out.begin(), out.end(), r) == out.end()) out.push_back(r);
  };
  check();
  for (QTabWidget* tabs : root->findChildren<QTabWidget*>()) {
    const int keep = tabs->currentIndex();
    for (int k = 0; k < tabs->count(); ++k) {
      tabs->setCurrentIndex(k);
      check();
    }
    tabs->setCurrentIndex(keep);
  }
  return out;
}

std::string joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += "\n  " + x;
  return s;
}

void shot(QWidget* w, const std::string& name) {
  const char* dir = std::getenv("SORVEL_SCREENSHOTS");
  if (!dir || !*dir) return;
  const char* tag = std::getenv("SORVEL_SCREENSHOT_TAG");
  w->grab().save(QString("%1/%2%3.png").arg(dir, qs(name), tag ? QString("-") + tag : QString()));
}

// The screen with the windows where they stand (composed from the windows themselves, as the
// offscreen platform keeps no screen picture).
void screenShot(QWidget* any, const std::string& name) {
  const char* dir = std::getenv("SORVEL_SCREENSHOTS");
  if (!dir || !*dir) return;
  const char* tag = std::getenv("SORVEL_SCREENSHOT_TAG");
  QApplication::processEvents();
  const QRect screen = any->screen()->geometry();
  QImage img(screen.size(), QImage::Format_RGB32);
  img.fill(QColor(0x30, 0x40, 0x50));
  QPainter p(&img);
  for (QWidget* w : QApplication::topLevelWidgets())
    if (w->isVisible() && !w->inherits("QMenu")) p.drawPixmap(w->geometry().topLeft() - screen.topLeft(), w->grab());
  p.end();
  img.save(QString("%1/%2%3.png").arg(dir, qs(name), tag ? QString("-") + tag : QString()));
}

class TextFits : public ::testing::Test {
 protected:
  std::unique_ptr<Session1H> set;
  std::unique_ptr<MainWindow> w;

  void SetUp() override {
    set = std::make_unique<Session1H>();
    w = openAndTransform(set->dir.file("sorvel"), set->vnp);
    w->desktop().messageHook = [](const std::string&) {};
    ASSERT_EQ(w->app().S.status, status_type::SPEC);
  }
  void TearDown() override {
    if (w) w->close();
  }
  QWidget* viewOf(DialogBase& d) {
    QtDesktop::View* v = w->desktop().existingView(d);
    return v ? v->widget() : nullptr;
  }
  // A modal dialog run from the core; `look` sees its window while it shows.
  void modal(DialogBase& d, const std::function<void(QWidget*)>& look) {
    QTimer::singleShot(0, [&d, look] {
      QWidget* m = QApplication::activeModalWidget();
      ASSERT_NE(m, nullptr);
      look(m);
      d.Close(ModalResult::Cancel);
    });
    d.ShowModal();
  }
  void expectInsideTheScreen(QWidget* dlg) {
    const QRect avail = dlg->screen()->availableGeometry();
    EXPECT_TRUE(avail.contains(dlg->frameGeometry())) << dlg->objectName().toStdString();
  }
};

TEST_F(TextFits, EveryToolDialogShowsItsTextsWholeBesideTheMainWindow) {
  App& A = w->app();
  struct Tool {
    DialogBase* d;
    const char* name;
  } tools[] = {{A.phaseDialog.get(), "phase"}, {A.shiftDialog.get(), "shift"}, {A.expandDialog.get(), "expand"},
               {A.peakDialog.get(), "peaks"}, {A.notes.get(), "notes"}, {A.baselineDialog.get(), "baseline"},
               {A.fitDialog.get(), "fit"}};
  const QRect main = w->frameGeometry();
  const QRect avail = w->screen()->availableGeometry();
  for (const Tool& t : tools) {
    SCOPED_TRACE(t.name);
    if (t.d == A.phaseDialog.get()) w->form().PhaseClick();
    else if (t.d == A.notes.get()) A.notes->Open();
    else t.d->Show();
    QApplication::processEvents();
    QWidget* v = viewOf(*t.d);
    ASSERT_NE(v, nullptr);
    ASSERT_TRUE(v->isVisible());
    EXPECT_EQ(walk(v), std::vector<std::string>{}) << joined(walk(v));
    expectInsideTheScreen(v);
    // Off the main window whenever the screen has room for it on some side.
    const QRect f = v->frameGeometry();
    const bool room = main.right() + f.width() < avail.right() || main.left() - f.width() >= avail.left() ||
                      main.bottom() + f.height() < avail.bottom() || main.top() - f.height() >= avail.top();
    if (room) {
      EXPECT_FALSE(f.intersects(main)) << t.name;
    }
    shot(v, std::string("tool-") + t.name);
    screenShot(w.get(), std::string("beside-") + t.name);
    t.d->Hide();
    QApplication::processEvents();
  }
}

// A tool dialog the user moved opens there again (and the next start reads the place back from
// the settings, which the core tests check).
TEST_F(TextFits, AToolDialogOpensWhereTheUserLeftIt) {
  App& A = w->app();
  A.expandDialog->Show();
  QWidget* v = viewOf(*A.expandDialog);
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(A.expandDialog->UserPlaced);
  QTest::qWait(700);  // placed and settled
  v->move(300, 500);  // what the window manager does when the user drags it
  QApplication::processEvents();
  EXPECT_TRUE(A.expandDialog->UserPlaced);
  A.expandDialog->Hide();
  A.expandDialog->Show();
  QApplication::processEvents();
  EXPECT_EQ(v->pos(), QPoint(300, 500));
  A.expandDialog->Hide();
}

TEST_F(TextFits, TheModalDialogsToo) {
  App& A = w->app();
  modal(*A.styleDialog, [&](QWidget* dlg) {
    EXPECT_EQ(walk(dlg), std::vector<std::string>{}) << joined(walk(dlg));
    expectInsideTheScreen(dlg);
    shot(dlg, "styles");
  });
  modal(*A.ftDialog, [&](QWidget* dlg) {
    // the largest values the boxes show
    if (auto* e = dlg->findChild<QLineEdit*>("Offset")) e->setText("12.50");
    EXPECT_EQ(walk(dlg), std::vector<std::string>{}) << joined(walk(dlg));
    expectInsideTheScreen(dlg);
    // beside the main window, the FID in sight
    EXPECT_FALSE(dlg->frameGeometry().intersects(w->frameGeometry()));
    shot(dlg, "ft-conditions");
  });
}

TEST_F(TextFits, TheStatusBarAndToolPanelsHoldTheirLongestReadOuts) {
  MainWindowLogic& F = w->form();
  const std::string big = I(MaxPoints);
  F.XYBarPanels = {big + "/" + big, "-99999.999 ms", "-8.8888888E+308", " 1000.00000000 MHz", ""};
  w->resize(800, 560);
  w->sync();
  QApplication::processEvents();
  EXPECT_EQ(walk(w.get()), std::vector<std::string>{}) << joined(walk(w.get()));
  // The same with the real read-out of a point of the spectrum.
  F.Image1MouseMove({}, 300, 100);
  w->sync();
  EXPECT_EQ(walk(w.get()), std::vector<std::string>{}) << joined(walk(w.get()));
  shot(w.get(), "main-statusbar");
}

}  // namespace
}  // namespace sorvel::ui
