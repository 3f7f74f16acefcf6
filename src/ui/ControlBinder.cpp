/*
 * Joins the core's Control records to Qt widgets. create makes one widget per control kind, stores
 * the pair in bound_ with its index in byWidget_, and connects the widget's signals to lambdas.
 * Each lambda writes the user's change into the Control and runs its handlers through fire or
 * fireAll, which then call afterEvent. sync copies every Control back into its widget with
 * syncing_ set, so the signals those updates raise run no handler. eventFilter adds key filtering
 * and click selection to edits, and clicks to labels. Controls are kept by pointer, so each must
 * stay where it is while bound.
 */
#include "ControlBinder.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpression>
#include <QStyle>
#include <QRegularExpressionValidator>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>

#include "QtConvert.h"
#include "display/Canvas.h"

namespace sorvel::ui {

namespace {

// A control with no text of its own shows its caption.
QString shownText(const Control& c) { return qs(c.text.empty() ? c.caption : c.text); }

// Up and down arrows of a spin button.
class SpinArrows : public QWidget {
 public:
  explicit SpinArrows(QWidget* parent) : QWidget(parent) {
    auto* lay = new QVBoxLayout(this);
    lay->setContentsMargins(0, 0, 0, 0);
    lay->setSpacing(0);
    up = new QToolButton(this);
    down = new QToolButton(this);
    // Arrows as tall as half a line of text, so they scale with the font.
    const int h = std::max(11, fontMetrics().height() * 2 / 3);
    for (QToolButton* b : {up, down}) {
      // Held down, a button keeps clicking, so each repeat spins one more step.
      b->setAutoRepeat(true);
      b->setMinimumSize(h * 3 / 2, h);
      lay->addWidget(b);
    }
    up->setArrowType(Qt::UpArrow);
    down->setArrowType(Qt::DownArrow);
  }
  // A spin button with a caption says what one click does: "+10°" above "−10°".
  void setStep(const QString& step) {
    // An unchanged step returns at once, so each sync does not redo the layout.
    if (step == step_) return;
    step_ = step;
    // An empty step brings the plain arrows back and clears the text.
    const bool text = !step.isEmpty();
    up->setArrowType(text ? Qt::NoArrow : Qt::UpArrow);
    down->setArrowType(text ? Qt::NoArrow : Qt::DownArrow);
    up->setText(text ? "+" + step : QString());
    down->setText(text ? QString::fromUtf8("\u2212") + step : QString());
    up->setToolButtonStyle(Qt::ToolButtonTextOnly);
    down->setToolButtonStyle(Qt::ToolButtonTextOnly);
    // The width fits the longer of the two texts plus 10 pixels; the minimum width only grows, so
    // it never drops below the arrow size.
    const int w = text ? std::max(fontMetrics().horizontalAdvance(down->text()), fontMetrics().horizontalAdvance(up->text())) + 10 : 0;
    for (QToolButton* b : {up, down}) b->setMinimumWidth(std::max(b->minimumWidth(), w));
  }
  void setHints(const QString& hint) {
    up->setToolTip(hint);
    down->setToolTip(hint);
  }
  QToolButton* up;
  QToolButton* down;
  QString step_;
};

}  // namespace

ControlBinder::ControlBinder(Desktop& desktop, std::function<void(Control&)> afterEvent, QObject* parent)
    : QObject(parent), desk_(desktop), afterEvent_(std::move(afterEvent)) {}

ControlBinder::Bound* ControlBinder::find(const QObject* w) {
  auto it = byWidget_.find(w);
  // byWidget_ holds indexes rather than pointers, since bound_ may move its elements when it
  // grows.
  return it == byWidget_.end() ? nullptr : &bound_[it->second];
}

QWidget* ControlBinder::widgetOf(const Control& c) const {
  // A linear search; it returns null when the control has no widget.
  for (const Bound& b : bound_)
    if (b.c == &c) return b.w;
  return nullptr;
}

void ControlBinder::fire(Control& c, const std::function<void()>& handler) { fireAll(c, {&handler}); }

void ControlBinder::fireAll(Control& c, std::initializer_list<const std::function<void()>*> handlers) {
  // Nothing runs while sync is setting widgets or once alive reports false; otherwise the handlers
  // run in order, empty ones are skipped, and one that throws stops the rest.
  if (syncing_ || (alive && !alive())) return;
  try {
    for (const auto* h : handlers)
      if (h && *h) (*h)();
  } catch (const std::exception& e) {
    // An error that escapes a handler abandons the command with its text, as a top-level handler would.
    desk_.ShowMessage(e.what());
  }
  // afterEvent runs even after a handler has failed, so the screen follows whatever the handlers
  // did change.
  if (afterEvent_) afterEvent_(c);
}

QWidget* ControlBinder::create(Control& c, QWidget* parent) {
  // The lambdas capture this index and the Control pointer, never a Bound reference, which a later
  // push_back could leave dangling.
  const std::size_t index = bound_.size();
  Bound b;
  b.c = &c;
  Control* cp = &c;
  switch (c.kind) {
    // Menu items and pages get no widget here; pages are made by addPage.
    case ControlKind::MenuItem:
    case ControlKind::Page:
      return nullptr;
    case ControlKind::Label: {
      auto* w = new QLabel(parent);
      // Labels are filtered for the clicks and double clicks that eventFilter turns into handler
      // calls.
      w->installEventFilter(this);
      b.w = w;
      break;
    }
    case ControlKind::StatusBar: {
      auto* w = new QLabel(parent);
      w->setFrameStyle(QFrame::Panel | QFrame::Sunken);
      w->installEventFilter(this);
      b.w = w;
      break;
    }
    case ControlKind::Image: {
      auto* w = new QLabel(parent);
      w->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
      b.w = w;
      break;
    }
    case ControlKind::Button: {
      auto* w = new QPushButton(parent);
      w->setAutoDefault(false);  // Enter belongs to the edits
      connect(w, &QPushButton::clicked, this, [this, cp] { fire(*cp, cp->OnClick); });
      b.w = w;
      break;
    }
    case ControlKind::SpeedButton: {
      auto* w = new QToolButton(parent);
      w->setCheckable(true);
      w->setAutoRaise(false);
      connect(w, &QToolButton::clicked, this, [this, cp] {
        // Speed buttons of one panel act as a group: one is down.
        for (Bound& o : bound_)
          if (o.c->kind == ControlKind::SpeedButton && o.c->parent == cp->parent) o.c->checked = false;
        cp->checked = true;
        fire(*cp, cp->OnClick);
      });
      b.w = w;
      break;
    }
    case ControlKind::Edit: {
      auto* w = new QLineEdit(parent);
      w->installEventFilter(this);
      // textEdited comes only from the user, not from setText; recording shownText keeps the next
      // sync from writing the same text back and moving the caret.
      connect(w, &QLineEdit::textEdited, this, [this, cp, index](const QString& t) {
        cp->text = t.toStdString();
        bound_[index].shownText = cp->text;
        fire(*cp, cp->OnChange);
      });
      connect(w, &QLineEdit::returnPressed, this, [this, cp] { fire(*cp, cp->OnEnter); });
      b.w = w;
      break;
    }
    case ControlKind::Memo: {
      auto* w = new QPlainTextEdit(parent);
      connect(w, &QPlainTextEdit::textChanged, this, [this, cp, w, index] {
        // textChanged also comes from setPlainText in syncOne, hence the syncing_ check.
        if (syncing_) return;
        cp->text = w->toPlainText().toStdString();
        bound_[index].shownText = cp->text;
        fire(*cp, cp->OnChange);
      });
      b.w = w;
      break;
    }
    case ControlKind::CheckBox: {
      auto* w = new QCheckBox(parent);
      // clicked comes only from the user, so sync's setChecked fires nothing.
      connect(w, &QCheckBox::clicked, this, [this, cp](bool on) {
        cp->checked = on;
        fireAll(*cp, {&cp->OnClick, &cp->OnChange});
      });
      b.w = w;
      break;
    }
    case ControlKind::Radio: {
      auto* w = new QRadioButton(parent);
      // Siblings under the same parent are turned off in the core; the widgets follow on the next
      // sync.
      connect(w, &QRadioButton::clicked, this, [this, cp] {
        for (Bound& o : bound_)
          if (o.c->kind == ControlKind::Radio && o.c->parent == cp->parent) o.c->checked = false;
        cp->checked = true;
        fireAll(*cp, {&cp->OnClick, &cp->OnChange});
      });
      b.w = w;
      break;
    }
    case ControlKind::RadioGroup: {
      auto* w = new QGroupBox(parent);
      b.grid = new QGridLayout(w);
      b.grid->setVerticalSpacing(2);
      b.group = new QButtonGroup(w);
      // Button ids are the item indexes set in rebuildRadioItems.
      connect(b.group, &QButtonGroup::idClicked, this, [this, cp](int id) {
        cp->itemIndex = id;
        fireAll(*cp, {&cp->OnClick, &cp->OnChange});
      });
      b.w = w;
      break;
    }
    case ControlKind::GroupBox: {
      b.w = new QGroupBox(parent);
      break;
    }
    case ControlKind::Panel: {
      auto* w = new QFrame(parent);
      w->setFrameStyle(QFrame::StyledPanel | QFrame::Raised);
      b.w = w;
      break;
    }
    case ControlKind::PageControl: {
      auto* w = new QTabWidget(parent);
      b.tabs = w;
      connect(w, &QTabWidget::currentChanged, this, [this, cp](int k) {
        // currentChanged also comes from addTab and setCurrentIndex, which addPage and sync call.
        if (syncing_) return;
        cp->itemIndex = k;
        fire(*cp, cp->OnChange);
      });
      b.w = w;
      break;
    }
    case ControlKind::ComboBox: {
      auto* w = new QComboBox(parent);
      connect(w, &QComboBox::activated, this, [this, cp, w](int k) {
        cp->itemIndex = k;
        cp->text = w->itemText(k).toStdString();
        fire(*cp, cp->OnChange);
      });
      if (!cp->keyFilter.empty()) {
        // A combo box that takes typed values (a point count, say): typed text, Enter acts.
        w->setEditable(true);
        w->setInsertPolicy(QComboBox::NoInsert);
        // The filter's characters, escaped, form a character class: "0123456789" gives
        // "[0123456789]*", so the line edit takes only those characters.
        const QString allowed = QRegularExpression::escape(qs(cp->keyFilter));
        w->lineEdit()->setValidator(new QRegularExpressionValidator(QRegularExpression("[" + allowed + "]*"), w));
        // Typing only updates the text; no handler runs until Enter is pressed.
        connect(w->lineEdit(), &QLineEdit::textEdited, this, [cp](const QString& t) { cp->text = t.toStdString(); });
        connect(w->lineEdit(), &QLineEdit::returnPressed, this, [this, cp, w] {
          cp->text = w->currentText().toStdString();
          fire(*cp, cp->OnEnter);
        });
      }
      b.w = w;
      break;
    }
    case ControlKind::ListBox: {
      auto* w = new QListWidget(parent);
      connect(w, &QListWidget::itemClicked, this, [this, cp, w](QListWidgetItem* it) {
        cp->itemIndex = w->row(it);
        fireAll(*cp, {&cp->OnClick, &cp->OnChange});
      });
      connect(w, &QListWidget::itemDoubleClicked, this, [this, cp, w](QListWidgetItem* it) {
        cp->itemIndex = w->row(it);
        fire(*cp, cp->OnDblClick);
      });
      b.w = w;
      break;
    }
    case ControlKind::SpinButton: {
      auto* w = new SpinArrows(parent);
      connect(w->up, &QToolButton::clicked, this, [this, cp] {
        // The direction is wrapped into a plain handler so fire can run it: +1 for up, −1 for
        // down.
        std::function<void()> h = [cp] { if (cp->OnSpin) cp->OnSpin(+1); };
        fire(*cp, h);
      });
      connect(w->down, &QToolButton::clicked, this, [this, cp] {
        std::function<void()> h = [cp] { if (cp->OnSpin) cp->OnSpin(-1); };
        fire(*cp, h);
      });
      b.w = w;
      break;
    }
    case ControlKind::ColorBox: {
      auto* w = new QPushButton(parent);
      w->setAutoDefault(false);
      const int h = std::max(20, w->fontMetrics().height() + 6);
      // A font 16 pixels high gives h 22 and a 39 × 22 swatch; 20 is the least height.
      w->setFixedSize(h * 9 / 5, h);
      connect(w, &QPushButton::clicked, this, [this, cp] { fire(*cp, cp->OnClick); });
      b.w = w;
      break;
    }
  }
  b.w->setObjectName(qs(c.name));
  byWidget_[b.w] = index;
  bound_.push_back(b);
  // The new widget shows the control's state at once.
  syncOne(bound_.back());
  return bound_.back().w;
}

QWidget* ControlBinder::addPage(Control& page, Control& pageControl) {
  QWidget* tabsW = widgetOf(pageControl);
  auto* tabs = qobject_cast<QTabWidget*>(tabsW);
  if (!tabs) return nullptr;
  auto* w = new QWidget(tabs);
  w->setObjectName(qs(page.name));
  // Adding a first tab makes it current and emits currentChanged, which must not reach the core as
  // a user choice.
  syncing_ = true;
  tabs->addTab(w, qs(page.caption));
  syncing_ = false;
  Bound b;
  b.c = &page;
  b.w = w;
  // The page's Bound keeps its tab widget, through which syncOne sets the tab's caption,
  // visibility and enabled state.
  b.tabs = tabs;
  byWidget_[w] = bound_.size();
  bound_.push_back(b);
  return w;
}

void ControlBinder::rebuildRadioItems(Bound& b) {
  for (QAbstractButton* old : b.group->buttons()) {
    b.group->removeButton(old);
    delete old;
  }
  const int n = static_cast<int>(b.c->items.size());
  const int cols = std::max(1, b.c->columns);
  const int perCol = (n + cols - 1) / cols;  // items fill the columns top to bottom
  for (int k = 0; k < n; ++k) {
    auto* r = new QRadioButton(qs(b.c->items[k]), b.w);
    r->setObjectName(qs(b.c->name + "_" + std::to_string(k)));
    b.group->addButton(r, k);
    // With 5 items in 2 columns perCol is 3: items 0–2 go down column 0 and items 3–4 down column
    // 1; with no items the loop never runs.
    b.grid->addWidget(r, perCol ? k % perCol : 0, perCol ? k / perCol : 0);
  }
  // The cached list lets syncOne rebuild only when the items change.
  b.items = b.c->items;
}

void ControlBinder::syncOne(Bound& b) {
  const Control& c = *b.c;
  QWidget* w = b.w;
  // Every kind takes its hint and its enabled state from the control.
  w->setToolTip(qs(c.hint));
  w->setEnabled(c.enabled);
  switch (c.kind) {
    case ControlKind::Label:
    case ControlKind::StatusBar: {
      auto* l = static_cast<QLabel*>(w);
      l->setText(shownText(c));
      // Status labels carry their state in a background colour (yellow: not done, lime: done).
      if (c.kind == ControlKind::Label) {
        // A zero colour means no background; the font colour is then used if one is set.
        l->setAutoFillBackground(c.color != 0);
        if (c.color != 0) {
          // Room for the whole state text, which grows as steps are applied.
          l->setMinimumWidth(l->fontMetrics().horizontalAdvance(l->text()) + 6);
          QPalette pal = l->palette();
          pal.setColor(QPalette::Window, toQColor(c.color));
          pal.setColor(QPalette::WindowText, Qt::black);
          l->setPalette(pal);
        } else if (c.fontColor) {
          QPalette pal = l->palette();
          pal.setColor(QPalette::WindowText, toQColor(*c.fontColor));
          l->setPalette(pal);
        }
      }
      break;
    }
    case ControlKind::Button:
      static_cast<QPushButton*>(w)->setText(qs(c.caption));
      break;
    case ControlKind::SpeedButton: {
      auto* t = static_cast<QToolButton*>(w);
      if (!c.caption.empty()) t->setText(qs(c.caption));
      t->setChecked(c.checked);
      break;
    }
    case ControlKind::Edit: {
      auto* e = static_cast<QLineEdit*>(w);
      // The text is set only when it differs from what was last shown or from what the widget
      // holds, so an edit the user is typing in keeps its caret.
      if (b.shownText != c.text || e->text().toStdString() != c.text) {
        e->setText(qs(c.text));
        b.shownText = c.text;
      }
      // Wide enough for what it holds and for a number of the kind it takes, in the font in use.
      const QFontMetrics fm(e->font());
      // A filter made only of digits, signs, point and exponent letters counts as numeric and
      // reserves room for "-0000.000"; any other filter reserves room for ten M's.
      const bool numeric = !c.keyFilter.empty() && c.keyFilter.find_first_not_of("0123456789.-+eE") == std::string::npos;
      const int room = std::max(fm.horizontalAdvance(e->text()), fm.horizontalAdvance(numeric ? "-0000.000" : "MMMMMMMMMM"));
      const int frame = 2 * e->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, e);
      // (unless its host sized it itself)
      if (e->maximumWidth() == QWIDGETSIZE_MAX)
        e->setMinimumWidth(room + frame + e->textMargins().left() + e->textMargins().right() + 8);
      break;
    }
    case ControlKind::Memo: {
      auto* m = static_cast<QPlainTextEdit*>(w);
      // Only the last shown text is compared; a change calls setPlainText once.
      if (b.shownText != c.text) {
        m->setPlainText(qs(c.text));
        b.shownText = c.text;
      }
      break;
    }
    case ControlKind::CheckBox: {
      auto* x = static_cast<QCheckBox*>(w);
      x->setText(qs(c.caption));
      x->setChecked(c.checked);
      break;
    }
    case ControlKind::Radio: {
      auto* r = static_cast<QRadioButton*>(w);
      r->setText(qs(c.caption));
      r->setAutoExclusive(false);  // the core decides which one is on
      r->setChecked(c.checked);
      break;
    }
    case ControlKind::RadioGroup: {
      static_cast<QGroupBox*>(w)->setTitle(qs(c.caption));
      if (b.items != c.items) rebuildRadioItems(b);
      b.group->setExclusive(false);  // lets "no item" show as no button
      for (QAbstractButton* r : b.group->buttons()) r->setChecked(b.group->id(r) == c.itemIndex);
      b.group->setExclusive(true);
      break;
    }
    case ControlKind::GroupBox:
      static_cast<QGroupBox*>(w)->setTitle(qs(c.caption));
      break;
    case ControlKind::PageControl:
      // An index outside the tabs leaves the current tab as it is.
      if (c.itemIndex >= 0 && c.itemIndex < b.tabs->count()) b.tabs->setCurrentIndex(c.itemIndex);
      break;
    case ControlKind::Page: {
      const int k = b.tabs->indexOf(w);
      if (k >= 0) {
        b.tabs->setTabText(k, qs(c.caption));
        b.tabs->setTabVisible(k, c.visible);
        b.tabs->setTabEnabled(k, c.enabled);
      }
      return;  // a page's visibility is its tab's
    }
    case ControlKind::ComboBox: {
      auto* cb = static_cast<QComboBox*>(w);
      if (b.items != c.items) {
        cb->clear();
        for (const auto& it : c.items) cb->addItem(qs(it));
        b.items = c.items;
      }
      // An index past the end shows no selection.
      cb->setCurrentIndex(c.itemIndex < cb->count() ? c.itemIndex : -1);
      // An editable box also shows the typed text the control holds.
      if (cb->isEditable() && cb->currentText() != qs(c.text)) cb->setEditText(qs(c.text));
      break;
    }
    case ControlKind::ListBox: {
      auto* lb = static_cast<QListWidget*>(w);
      if (b.items != c.items) {
        lb->clear();
        for (const auto& it : c.items) lb->addItem(qs(it));
        b.items = c.items;
      }
      lb->setCurrentRow(c.itemIndex < lb->count() ? c.itemIndex : -1);
      break;
    }
    case ControlKind::ColorBox: {
      const QColor q = toQColor(c.color);
      // The swatch is a style-sheet colour with a grey border.
      w->setStyleSheet(QString("background-color: %1; border: 1px solid #606060;").arg(q.name()));
      break;
    }
    case ControlKind::Image: {
      // An empty or missing picture leaves the last pixmap shown.
      if (c.picture && c.picture->width() > 0 && c.picture->height() > 0) {
        const MemCanvas& m = *c.picture;
        // The canvas pixels are read as 32-bit rows of width × 4 bytes; rgbSwapped swaps red and
        // blue into a new image, so the pixmap does not point into the canvas.
        QImage img(reinterpret_cast<const uchar*>(m.pixels.data()), m.width(), m.height(), m.width() * 4,
                   QImage::Format_RGB32);
        static_cast<QLabel*>(w)->setPixmap(QPixmap::fromImage(img.rgbSwapped()));
      }
      break;
    }
    case ControlKind::SpinButton: {
      auto* s = static_cast<SpinArrows*>(w);
      s->setStep(qs(c.caption));
      s->setHints(qs(c.hint));
      break;
    }
    case ControlKind::MenuItem:
    case ControlKind::Panel:
      break;
  }
  w->setVisible(c.visible);
}

void ControlBinder::sync() {
  if (alive && !alive()) return;
  // syncing_ stays set for the whole pass, so no signal it raises runs a handler.
  syncing_ = true;
  for (Bound& b : bound_) syncOne(b);
  syncing_ = false;
}

bool ControlBinder::eventFilter(QObject* o, QEvent* e) {
  Bound* b = find(o);
  // Widgets not bound here, and any event once alive turns false, pass through unchanged.
  if (!b || (alive && !alive())) return QObject::eventFilter(o, e);
  Control& c = *b->c;
  if (c.kind == ControlKind::Edit) {
    auto* edit = static_cast<QLineEdit*>(b->w);
    if (e->type() == QEvent::KeyPress && !c.keyFilter.empty()) {
      // Only the listed characters get through; editing and navigation keys always do.
      auto* k = static_cast<QKeyEvent*>(e);
      const QString t = k->text();
      // With the filter "0123456789", a typed "a" is swallowed, while Backspace, the arrow keys
      // and Ctrl or Alt shortcuts pass, their text being empty, unprintable or modified.
      if (!t.isEmpty() && t[0].isPrint() && !(k->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) &&
          !qs(c.keyFilter).contains(t[0]))
        return true;
    } else if (e->type() == QEvent::MouseButtonPress) {
      // The caret's place is taken at the press, before the click moves it.
      caretAtEnd_ = edit->cursorPosition() == edit->text().size() && !edit->hasSelectedText();
    } else if (e->type() == QEvent::MouseButtonRelease) {
      // A click into an edit whose caret stands at the end selects the whole text.
      if (caretAtEnd_ && !edit->hasSelectedText()) edit->selectAll();
      caretAtEnd_ = false;
    }
  } else if ((c.kind == ControlKind::Label || c.kind == ControlKind::StatusBar) &&
             e->type() == QEvent::MouseButtonDblClick) {
    // The double click is consumed, so the label does nothing else with it.
    fire(c, c.OnDblClick);
    return true;
  } else if (c.kind == ControlKind::Label && e->type() == QEvent::MouseButtonRelease && c.OnClick) {
    fire(c, c.OnClick);  // a read-out that takes a click (the summed intensity to the notes)
    return true;
  }
  return QObject::eventFilter(o, e);
}

}  // namespace sorvel::ui
