#include "PreviewView.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include "QImageCanvas.h"
#include "QtConvert.h"

namespace sorvel::ui {

PreviewView::PreviewView(TPreviewDlg& dlg, QtDesktop& desktop, QWidget* parent)
    : QDialog(parent), dlg_(dlg), desk_(desktop), binder_(desktop, [this](Control& c) {
        // Buttons that end the run close it after their handler, unless it closed already.
        if (modal_ && c.modalCancel && dlg_.modalResult == ModalResult::None) dlg_.Close(ModalResult::Cancel);
        afterEvent();
      }, this) {
  setObjectName("Preview");
  setWindowFlag(Qt::WindowContextHelpButtonHint, false);
  binder_.alive = [alive = dlg.Liveness()] { return !alive.expired(); };
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(2, 2, 2, 8);
  page_ = new PreviewPage(this);
  page_->setObjectName("PageImage");
  outer->addWidget(page_, 0, Qt::AlignLeft | Qt::AlignTop);
  auto* row = new QHBoxLayout();
  row->setContentsMargins(6, 0, 6, 0);
  outer->addLayout(row);
  auto* group = static_cast<QGroupBox*>(binder_.create(dlg.TextGroup, this));
  auto* g = new QHBoxLayout(group);
  g->addWidget(binder_.create(dlg.TextIn, group), 1);
  g->addWidget(binder_.create(dlg.FontBtn, group));
  row->addWidget(group, 1);
  for (Control* b : {&dlg.OKBtn, &dlg.CancelBtn}) {
    QWidget* w = binder_.create(*b, this);
    w->setMinimumWidth(80);
    row->addWidget(w, 0, Qt::AlignBottom);
  }
  sync();
}

void PreviewView::sync() {
  if (!binder_.alive()) return;
  setWindowTitle(qs(dlg_.Caption));
  if (!isVisible()) move(dlg_.Left, dlg_.Top);
  binder_.sync();
  // The text box shows the font new texts get.
  if (auto* e = qobject_cast<QLineEdit*>(binder_.widgetOf(dlg_.TextIn))) {
    QFont f(qs(dlg_.current.Name));
    f.setPointSize(11);
    f.setBold(dlg_.current.Style == "b");
    e->setFont(f);
  }
  page_->setFixedSize(dlg_.w, dlg_.h);
  page_->update();
}

void PreviewView::afterEvent() {
  if (!binder_.alive()) return;
  if (isVisible()) sync();
  desk_.afterEvent();
}

int PreviewView::exec() {
  modal_ = true;
  const int r = QDialog::exec();
  modal_ = false;
  return r == 0 ? static_cast<int>(ModalResult::Cancel) : r;
}

void PreviewView::done(ModalResult r) {
  if (modal_) QDialog::done(static_cast<int>(r == ModalResult::None ? ModalResult::Cancel : r));
  else hide();
}

void PreviewView::reject() {
  if (binder_.alive() && modal_) dlg_.Close(ModalResult::Cancel);
  else hide();
}

void PreviewView::closeEvent(QCloseEvent* e) {
  e->ignore();
  reject();
}

PreviewPage::PreviewPage(PreviewView* view) : QWidget(view), view_(view) {
  setCursor(Qt::CrossCursor);
  setMouseTracking(false);
}

QSize PreviewPage::sizeHint() const { return {view_->dialog().w, view_->dialog().h}; }

void PreviewPage::paintEvent(QPaintEvent*) {
  if (!view_->alive()) return;
  QPainter p(this);
  Canvas& c = view_->dialog().Surface();
  if (auto* img = dynamic_cast<QImageCanvas*>(&c)) {
    p.drawImage(0, 0, img->toImage());
  } else if (auto* mem = dynamic_cast<MemCanvas*>(&c)) {
    const QImage raw(reinterpret_cast<const uchar*>(mem->pixels.data()), mem->width(), mem->height(),
                     mem->width() * 4, QImage::Format_RGB32);
    p.drawImage(0, 0, raw.rgbSwapped());
  }
}

void PreviewPage::mousePressEvent(QMouseEvent* e) {
  if (!view_->alive() || e->button() != Qt::LeftButton) return;
  view_->dialog().PageMouseDown(e->pos().x(), e->pos().y());
  view_->afterEvent();
}

void PreviewPage::mouseMoveEvent(QMouseEvent* e) {
  if (!view_->alive() || !(e->buttons() & Qt::LeftButton)) return;
  view_->dialog().PageMouseMove(e->pos().x(), e->pos().y());
  update();
}

void PreviewPage::mouseReleaseEvent(QMouseEvent* e) {
  if (!view_->alive() || e->button() != Qt::LeftButton) return;
  view_->dialog().PageMouseUp(e->pos().x(), e->pos().y());
  view_->afterEvent();
}

void PreviewPage::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!view_->alive() || e->button() != Qt::LeftButton) return;
  view_->dialog().PageDblClick(e->pos().x(), e->pos().y());
  view_->afterEvent();
}

}  // namespace sorvel::ui
