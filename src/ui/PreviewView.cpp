#include "PreviewView.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QResizeEvent>

#include "QImageCanvas.h"
#include "QtConvert.h"

namespace sorvel::ui {

PreviewView::PreviewView(PreviewDialog& dlg, QtDesktop& desktop, QWidget* parent)
    : GenericDialogView(dlg, desktop, parent), dlg_(dlg), desk_(desktop) {
  page_ = new PreviewPage(this);
  page_->setObjectName("PageImage");
  page_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  page_->setMinimumSize(160, 160);
  if (auto* outer = qobject_cast<QBoxLayout*>(layout())) {
    outer->insertWidget(0, page_, 1);
    // The page takes what the window grows by; the text box and the buttons keep their height.
    for (int k = 1; k < outer->count(); ++k) outer->setStretch(k, 0);
  }
  sync();
}

void PreviewView::sync() {
  GenericDialogView::sync();
  if (!alive() || !page_) return;
  // The text box shows the font new texts get.
  if (auto* e = qobject_cast<QLineEdit*>(binder().widgetOf(dlg_.TextIn))) {
    QFont f(qs(dlg_.current.Name));
    f.setPointSize(11);
    f.setBold(dlg_.current.Style == "b");
    e->setFont(f);
    e->setMinimumWidth(QFontMetrics(f).averageCharWidth() * 32);  // room for a line of a caption
  }
  page_->update();
}

void PreviewView::afterPageEvent() {
  if (!alive()) return;
  sync();
  desk_.afterEvent();
}

PreviewPage::PreviewPage(PreviewView* view) : QWidget(view), view_(view) { setCursor(Qt::CrossCursor); }

QSize PreviewPage::sizeHint() const { return {view_->preview().w, view_->preview().h}; }

void PreviewPage::resizeEvent(QResizeEvent*) {
  if (!view_->alive()) return;
  view_->preview().FitTo(width(), height());
  update();
}

void PreviewPage::paintEvent(QPaintEvent*) {
  if (!view_->alive()) return;
  QPainter p(this);
  Canvas& c = view_->preview().Surface();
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
  view_->preview().PageMouseDown(e->pos().x(), e->pos().y());
  view_->afterPageEvent();
}

void PreviewPage::mouseMoveEvent(QMouseEvent* e) {
  if (!view_->alive() || !(e->buttons() & Qt::LeftButton)) return;
  view_->preview().PageMouseMove(e->pos().x(), e->pos().y());
  update();
}

void PreviewPage::mouseReleaseEvent(QMouseEvent* e) {
  if (!view_->alive() || e->button() != Qt::LeftButton) return;
  view_->preview().PageMouseUp(e->pos().x(), e->pos().y());
  view_->afterPageEvent();
}

void PreviewPage::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!view_->alive() || e->button() != Qt::LeftButton) return;
  view_->preview().PageDblClick(e->pos().x(), e->pos().y());
  view_->afterPageEvent();
}

}  // namespace sorvel::ui
