#include "GenericDialog.h"

#include <algorithm>

#include <QAbstractSpinBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontMetrics>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

#include "QtConvert.h"

namespace sorvel::ui {

namespace {

// Enter presses the dialog's default button, the one that ends it with OK ("FT", "OK"). An edit
// has acted on its Enter already (its handler ran): there the key ends.
class EnterPressesDefault : public QObject {
 public:
  EnterPressesDefault(QDialog& view, DialogBase& dlg, ControlBinder& binder)
      : QObject(&view), view_(view), dlg_(dlg), binder_(binder) {}

  bool eventFilter(QObject* o, QEvent* e) override {
    if (o != &view_ || e->type() != QEvent::KeyPress) return false;
    auto* k = static_cast<QKeyEvent*>(e);
    if ((k->key() != Qt::Key_Return && k->key() != Qt::Key_Enter) ||
        (k->modifiers() & ~Qt::KeyboardModifiers(Qt::KeypadModifier)))
      return false;
    QWidget* f = view_.focusWidget();
    if (qobject_cast<QLineEdit*>(f) || qobject_cast<QComboBox*>(f) || qobject_cast<QAbstractSpinBox*>(f) ||
        qobject_cast<QPlainTextEdit*>(f))
      return true;
    for (Control* c : dlg_.Controls()) {
      if (!c->modalOk || c->kind != ControlKind::Button) continue;
      auto* b = qobject_cast<QPushButton*>(binder_.widgetOf(*c));
      if (b && b->isVisible() && b->isEnabled()) {
        b->click();
        return true;
      }
    }
    return false;
  }

 private:
  QDialog& view_;
  DialogBase& dlg_;
  ControlBinder& binder_;
};

// How a control sits in the flowing layout of its container.
enum class Flow { Block, Line, Inline, None };

Flow flowOf(ControlKind k) {
  switch (k) {
    case ControlKind::GroupBox:
    case ControlKind::RadioGroup:
    case ControlKind::Panel:
    case ControlKind::PageControl:
    case ControlKind::Memo:
    case ControlKind::ListBox:
    case ControlKind::Image:
      return Flow::Block;
    case ControlKind::CheckBox:
    case ControlKind::Radio:
      return Flow::Line;
    case ControlKind::Page:
    case ControlKind::MenuItem:
      return Flow::None;
    default:
      return Flow::Inline;
  }
}

bool isContainer(ControlKind k) { return k == ControlKind::GroupBox || k == ControlKind::Panel; }

// The dialog's body, which scrolls when the screen cannot hold it (a 1000-pixel screen at 200 %)
// so that the buttons below it stay in reach. It asks for the whole body; the window gives it
// what the screen has.
class BodyScroll : public QScrollArea {
 public:
  explicit BodyScroll(QWidget* parent) : QScrollArea(parent) {
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
  }
  QSize sizeHint() const override {
    const QWidget* w = widget();
    if (!w) return QScrollArea::sizeHint();
    return w->sizeHint().expandedTo(w->minimumSizeHint()) + QSize(2 * frameWidth(), 2 * frameWidth());
  }
  QSize minimumSizeHint() const override {
    // a few lines of the body and a bar to scroll the rest
    const QFontMetrics fm(font());
    const QWidget* w = widget();
    const int width = w ? std::min(w->minimumSizeHint().width(), 30 * fm.averageCharWidth()) : 0;
    return {width + verticalScrollBar()->sizeHint().width(), 6 * fm.height()};
  }
};

}  // namespace

GenericDialogView::GenericDialogView(DialogBase& dlg, QtDesktop& desktop, QWidget* parent)
    : QDialog(parent), dlg_(dlg), desk_(desktop),
      binder_(desktop, [this](Control& c) { afterEvent(c); }, this) {
  setObjectName(qs(dlg.Kind()));
  binder_.alive = [alive = dlg.Liveness()] { return !alive.expired(); };
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  build();
  installEventFilter(new EnterPressesDefault(*this, dlg, binder_));
  sync();
}

void GenericDialogView::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  outer->setSpacing(8);
  scroll_ = new BodyScroll(this);
  auto* content = new QWidget(scroll_);
  auto* body = new QVBoxLayout(content);
  body->setContentsMargins(0, 0, 0, 0);
  fill(content, "", body);
  scroll_->setWidget(content);
  outer->addWidget(scroll_, 1);
  // The dialog's own buttons sit in a row at the bottom right.
  auto* row = new QHBoxLayout();
  row->addStretch(1);
  bool any = false;
  for (Control* c : dlg_.Controls()) {
    if (!c->parent.empty() || c->kind != ControlKind::Button) continue;
    QWidget* w = binder_.create(*c, this);
    w->setMinimumWidth(80);
    row->addWidget(w);
    any = true;
  }
  if (any) outer->addLayout(row);
}

void GenericDialogView::fill(QWidget* host, const std::string& parent, QBoxLayout* layout) {
  QHBoxLayout* row = nullptr;
  Flow rowFlow = Flow::None;
  int inRow = 0;
  int rowWidth = 0;  // preferred width of the blocks in the row so far
  // Groups and panels stand side by side only while the row stays about ninety characters wide:
  // a tool window has to fit beside the main window.
  const int budget = 90 * QFontMetrics(font()).averageCharWidth();
  auto newRow = [&](Flow f) {
    if (row && rowFlow != Flow::Block) row->addStretch(1);
    row = new QHBoxLayout();
    row->setSpacing(8);
    layout->addLayout(row);
    rowFlow = f;
    inRow = 0;
    rowWidth = 0;
  };
  // The inline controls of this container, to look one ahead.
  std::vector<Control*> mine;
  for (Control* c : dlg_.Controls())
    if (c->parent == parent && !(parent.empty() && c->kind == ControlKind::Button)) mine.push_back(c);
  Control* before = nullptr;
  for (std::size_t k = 0; k < mine.size(); ++k) {
    Control* c = mine[k];
    // A status label (text on a coloured background) reads best on a line of its own.
    const bool statusLabel = c->kind == ControlKind::Label && c->color != 0 && !c->caption.empty();
    const Flow f = statusLabel ? Flow::Line : flowOf(c->kind);
    if (f == Flow::None) continue;
    // A label stays on the row of the field after it ("rmp =" beside its box): the row breaks
    // before the label when both would not fit, never between them.
    const bool pairedField = before && before->kind == ControlKind::Label && c->kind != ControlKind::Label &&
                             rowFlow == Flow::Inline;
    const bool labelWithField = c->kind == ControlKind::Label && k + 1 < mine.size() &&
                                mine[k + 1]->kind != ControlKind::Label && flowOf(mine[k + 1]->kind) == Flow::Inline;
    before = c;
    if (f == Flow::Block) {
      if (rowFlow != Flow::Block || inRow >= 3) newRow(f);  // placed for width once it is filled
    } else if (f == Flow::Line) {
      newRow(f);
    } else if (rowFlow == Flow::Block || rowFlow == Flow::None) {
      newRow(f);
    } else if (!pairedField && inRow + (labelWithField ? 2 : 1) > 6) {
      newRow(f);
    }
    QWidget* w = binder_.create(*c, host);
    if (!w) continue;
    QHBoxLayout* rowOfW = row;
    if (f != Flow::Block) {
      row->addWidget(w, 0, Qt::AlignVCenter);
      ++inRow;
    }
    if (isContainer(c->kind)) {
      auto* inner = new QVBoxLayout(w);
      inner->setSpacing(4);
      fill(w, c->name, inner);
    } else if (c->kind == ControlKind::PageControl) {
      if (auto* tabs = qobject_cast<QTabWidget*>(w))
        connect(tabs, &QTabWidget::currentChanged, this, [this] { QTimer::singleShot(0, this, [this] { fitContents(); }); });
      for (Control* p : dlg_.Controls()) {
        if (p->parent != c->name || p->kind != ControlKind::Page) continue;
        QWidget* page = binder_.addPage(*p, *c);
        auto* inner = new QVBoxLayout(page);
        inner->setContentsMargins(10, 10, 10, 10);
        fill(page, p->name, inner);
        inner->addStretch(1);
      }
    }
    if (f == Flow::Block) {
      // With its contents in it, the block's width is known: it starts a row of its own when the
      // row would grow too wide.
      const int hint = w->sizeHint().width();
      if (inRow > 0 && rowWidth + hint > budget) newRow(f);
      rowOfW = row;
      rowOfW->addWidget(w, 0, Qt::Alignment());
      rowWidth += hint + rowOfW->spacing();
      ++inRow;
    }
  }
  if (row && rowFlow != Flow::Block) row->addStretch(1);
}

void GenericDialogView::sync() {
  if (!binder_.alive()) return;
  setWindowTitle(qs(dlg_.Caption));
  if (!isVisible() && (dlg_.Left != 0 || dlg_.Top != 0)) move(dlg_.Left, dlg_.Top);
  expectedPos_ = pos();
  binder_.sync();
  fitContents();
}

void GenericDialogView::fitContents() {
  // Texts that grew and pages or controls that came into view may need more room than the
  // window had when it was first shown: it grows to hold them, staying on the screen.
  if (!isVisible()) return;
  // The body's layout first: it sits in the scroll area, outside the window's layout, and would
  // otherwise answer with the sizes from before the texts changed (a read-out cut to its old width).
  if (QWidget* body = scroll_->widget(); body && body->layout()) {
    body->layout()->activate();
    scroll_->updateGeometry();
  }
  if (QLayout* l = layout()) l->activate();
  // A size the user chose stays; the body scrolls where it holds more.
  QSize want = userSized_ ? minimumSizeHint() : sizeHint().expandedTo(minimumSizeHint());
  // never more than the screen holds: the body scrolls instead
  if (QScreen* s = screen()) {
    const QSize room = s->availableGeometry().size() - (frameGeometry().size() - size());
    if (want.height() > room.height()) want.rwidth() += scroll_->verticalScrollBar()->sizeHint().width();
    want = want.boundedTo(room);
  }
  if (width() >= want.width() && height() >= want.height()) {
    updateBars(size());
    return;
  }
  expectedSize_ = size().expandedTo(want);
  updateBars(expectedSize_);
  resize(expectedSize_);
  desk_.keepOnScreen(this);
  expectedPos_ = pos();  // the program's own move, not the user's
}

void GenericDialogView::afterEvent(Control& c) {
  if (!binder_.alive()) return;
  // Buttons that end a modal run: the handler first, then the close unless it closed already.
  if (modal_ && (c.modalOk || c.modalCancel) && c.kind != ControlKind::Edit &&
      dlg_.modalResult == ModalResult::None && isVisible())
    dlg_.Close(c.modalOk ? ModalResult::OK : ModalResult::Cancel);
  if (isVisible()) sync();
  desk_.afterEvent();
}

int GenericDialogView::exec() {
  modal_ = true;
  const int r = QDialog::exec();
  modal_ = false;
  return r == 0 ? static_cast<int>(ModalResult::Cancel) : r;
}

void GenericDialogView::done(ModalResult r) {
  if (modal_) QDialog::done(static_cast<int>(r == ModalResult::None ? ModalResult::Cancel : r));
  else hide();
}

void GenericDialogView::reject() {
  if (!binder_.alive()) {
    hide();
    return;
  }
  // Escape or the close box: a modal run ends with Cancel, a modeless dialog hides.
  if (modal_) {
    dlg_.Close(ModalResult::Cancel);
  } else {
    dlg_.Hide();
    desk_.afterEvent();
  }
}

void GenericDialogView::closeEvent(QCloseEvent* e) {
  e->ignore();
  reject();
}

void GenericDialogView::moveEvent(QMoveEvent* e) {
  QDialog::moveEvent(e);
  if (isVisible() && binder_.alive()) {
    dlg_.Left = x();
    dlg_.Top = y();
    // Once the window manager has placed the window, a move the program did not make is the
    // user's: the window opens there again.
    if (settled_ && pos() != expectedPos_) dlg_.UserPlaced = true;
  }
}

void GenericDialogView::updateBars(QSize windowSize) {
  // Bars only where the window is smaller than the body wants: a body that fits is never
  // narrowed by a bar it does not need.
  const QSize full = sizeHint();
  scroll_->setVerticalScrollBarPolicy(windowSize.height() < full.height() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  scroll_->setHorizontalScrollBarPolicy(windowSize.width() < full.width() ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void GenericDialogView::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (binder_.alive()) updateBars(size());
  // Once placed, a size the program did not give is the user's.
  if (settled_ && isVisible() && size() != expectedSize_) userSized_ = true;
}

void GenericDialogView::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!binder_.alive()) return;
  settled_ = false;
  fitContents();
  desk_.keepOnScreen(this);
  expectedPos_ = pos();
  expectedSize_ = size();
  dlg_.Width = frameGeometry().width();
  dlg_.Height = frameGeometry().height();
  QTimer::singleShot(500, this, [this] { settled_ = isVisible(); });
}

void GenericDialogView::hideEvent(QHideEvent* e) {
  settled_ = false;
  QDialog::hideEvent(e);
}

}  // namespace sorvel::ui
