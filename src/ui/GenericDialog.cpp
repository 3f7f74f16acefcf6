#include "GenericDialog.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QMoveEvent>
#include <QShowEvent>
#include <QTabWidget>
#include <QVBoxLayout>

#include "QtConvert.h"

namespace sorvel::ui {

namespace {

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

}  // namespace

GenericDialogView::GenericDialogView(DialogBase& dlg, QtDesktop& desktop, QWidget* parent)
    : QDialog(parent), dlg_(dlg), desk_(desktop),
      binder_(desktop, [this](Control& c) { afterEvent(c); }, this) {
  setObjectName(qs(dlg.Kind()));
  binder_.alive = [alive = dlg.Liveness()] { return !alive.expired(); };
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  build();
  sync();
}

void GenericDialogView::build() {
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(10, 10, 10, 10);
  outer->setSpacing(8);
  auto* body = new QVBoxLayout();
  outer->addLayout(body);
  fill(this, "", body);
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
  auto newRow = [&](Flow f) {
    if (row && rowFlow != Flow::Block) row->addStretch(1);
    row = new QHBoxLayout();
    row->setSpacing(8);
    layout->addLayout(row);
    rowFlow = f;
    inRow = 0;
  };
  for (Control* c : dlg_.Controls()) {
    if (c->parent != parent) continue;
    if (parent.empty() && c->kind == ControlKind::Button) continue;  // the bottom row
    // A status label (text on a coloured background) reads best on a line of its own.
    const bool statusLabel = c->kind == ControlKind::Label && c->color != 0 && !c->caption.empty();
    const Flow f = statusLabel ? Flow::Line : flowOf(c->kind);
    if (f == Flow::None) continue;
    if (f == Flow::Block) {
      if (rowFlow != Flow::Block || inRow >= 3) newRow(f);
    } else if (f == Flow::Line) {
      newRow(f);
    } else if (rowFlow == Flow::Block || rowFlow == Flow::None || inRow >= 6) {
      newRow(f);
    }
    QWidget* w = binder_.create(*c, host);
    if (!w) continue;
    row->addWidget(w, 0, f == Flow::Block ? Qt::Alignment() : Qt::AlignVCenter);
    ++inRow;
    if (isContainer(c->kind)) {
      auto* inner = new QVBoxLayout(w);
      inner->setSpacing(4);
      fill(w, c->name, inner);
    } else if (c->kind == ControlKind::PageControl) {
      for (Control* p : dlg_.Controls()) {
        if (p->parent != c->name || p->kind != ControlKind::Page) continue;
        QWidget* page = binder_.addPage(*p, *c);
        auto* inner = new QVBoxLayout(page);
        inner->setContentsMargins(10, 10, 10, 10);
        fill(page, p->name, inner);
        inner->addStretch(1);
      }
    }
  }
  if (row && rowFlow != Flow::Block) row->addStretch(1);
}

void GenericDialogView::sync() {
  if (!binder_.alive()) return;
  setWindowTitle(qs(dlg_.Caption));
  if (!isVisible() && (dlg_.Left != 0 || dlg_.Top != 0)) move(dlg_.Left, dlg_.Top);
  binder_.sync();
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
  }
}

void GenericDialogView::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!binder_.alive()) return;
  dlg_.Width = frameGeometry().width();
  dlg_.Height = frameGeometry().height();
}

}  // namespace sorvel::ui
