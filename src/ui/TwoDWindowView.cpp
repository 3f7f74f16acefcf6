#include "TwoDWindowView.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include "InputEvents.h"
#include "QImageCanvas.h"
#include "QtConvert.h"

namespace sorvel::ui {

namespace {
MouseButton buttonOf(const QMouseEvent* e) {
  return e->button() == Qt::RightButton ? MouseButton::Right
         : e->button() == Qt::MiddleButton ? MouseButton::Middle : MouseButton::Left;
}
}  // namespace

TwoDWindowPane::TwoDWindowPane(TwoDWindowView* view, Control& image, std::unique_ptr<Canvas> TwoDWindow::*bitmap, QWidget* parent)
    : QWidget(parent), view_(view), image_(image), bitmap_(bitmap) {
  setObjectName(qs(image.name));
  setToolTip(qs(image.hint));
  setAttribute(Qt::WA_OpaquePaintEvent);
  setMinimumSize(16, 16);
}

void TwoDWindowPane::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.fillRect(rect(), Qt::white);
  if (!view_->alive()) return;
  if (auto* c = dynamic_cast<QImageCanvas*>((view_->dialog().*bitmap_).get())) p.drawImage(0, 0, c->toImage());
}

void TwoDWindowPane::mousePressEvent(QMouseEvent* e) {
  if (this != view_->map() || !view_->alive()) return;
  view_->dialog().Image2DMouseDown(buttonOf(e), shiftState(e->modifiers(), e->buttons()), e->pos().x(), e->pos().y());
  view_->after();
}

void TwoDWindowPane::mouseMoveEvent(QMouseEvent* e) {
  if (this != view_->map() || !view_->alive()) return;
  view_->dialog().Image2DMouseMove(shiftState(e->modifiers(), e->buttons()), e->pos().x(), e->pos().y());
  view_->after();
}

void TwoDWindowPane::mouseReleaseEvent(QMouseEvent* e) {
  if (this != view_->map() || !view_->alive()) return;
  view_->dialog().Image2DMouseUp(buttonOf(e), shiftState(e->modifiers(), e->buttons()), e->pos().x(), e->pos().y());
  view_->after();
}

void TwoDWindowPane::mouseDoubleClickEvent(QMouseEvent* e) {
  if (!view_->alive() || !image_.OnDblClick) return QWidget::mouseDoubleClickEvent(e);
  const bool trace = this != view_->map();
  image_.OnDblClick();
  if (!view_->alive()) return;
  view_->after();
  // A side trace went to the main window: the keys go there too, for ">" and "<".
  if (QWidget* main = view_->parentWidget(); trace && main && main->isVisible()) {
    main->raise();
    main->activateWindow();
  }
}

void TwoDWindowPane::wheelEvent(QWheelEvent* e) {
  if (!view_->alive()) return;
  view_->dialog().FormMouseWheel(e->angleDelta().y(), shiftState(e->modifiers(), e->buttons()));
  view_->after();
}

void TwoDWindowPane::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  view_->sizesChanged();
}

TwoDWindowView::TwoDWindowView(TwoDWindow& dlg, QtDesktop& desktop, QWidget* parent)
    : QWidget(parent, Qt::Window), dlg_(dlg), desk_(desktop), alive_(dlg.Liveness()),
      binder_(desktop, [this](Control&) { after(); }, this) {
  setObjectName("Spec2D");
  binder_.alive = [this] { return alive(); };
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
  dlg_.MakeSurface = [](int w, int h) -> std::unique_ptr<Canvas> { return std::make_unique<QImageCanvas>(w, h); };

  // Sizes follow the font so that labels and numbers fit at any scaling.
  const QFontMetrics fm(font());
  const int trace = std::max(64, fm.height() * 4);
  const int axis1 = std::max(42, fm.horizontalAdvance("-0000") + fm.height() + 14);
  const int axis2 = std::max(42, fm.height() * 3);

  auto* grid = new QGridLayout(this);
  grid->setContentsMargins(4, 4, 4, 4);
  grid->setSpacing(2);
  auto* buttons = new QWidget(this);
  auto* bl = new QVBoxLayout(buttons);
  bl->setContentsMargins(0, 0, 0, 0);
  bl->addWidget(binder_.create(dlg_.OutPutBtn, buttons));
  bl->addWidget(binder_.create(dlg_.SetUpBtn, buttons));
  bl->addStretch(1);
  grid->addWidget(buttons, 0, 0);

  f2_ = new TwoDWindowPane(this, dlg_.F2_Image, &TwoDWindow::BitmapF2, this);
  f2_->setFixedHeight(trace);
  grid->addWidget(f2_, 0, 1);
  grid->addWidget(binder_.create(dlg_.F2_Mode, this), 0, 2);

  f1_ = new TwoDWindowPane(this, dlg_.F1_Image, &TwoDWindow::BitmapF1, this);
  f1_->setFixedWidth(trace);
  grid->addWidget(f1_, 1, 0);
  map_ = new TwoDWindowPane(this, dlg_.Image2D, &TwoDWindow::Bitmap2D, this);
  map_->setMouseTracking(true);
  map_->setCursor(Qt::CrossCursor);
  map_->setMinimumSize(120, 120);
  grid->addWidget(map_, 1, 1);
  ax1_ = new TwoDWindowPane(this, dlg_.Ax1_Image, &TwoDWindow::BitmapAX1, this);
  ax1_->setFixedWidth(axis1);
  grid->addWidget(ax1_, 1, 2);

  grid->addWidget(binder_.create(dlg_.F1_Mode, this), 2, 0);
  ax2_ = new TwoDWindowPane(this, dlg_.Ax2_Image, &TwoDWindow::BitmapAX2, this);
  ax2_->setFixedHeight(axis2);
  grid->addWidget(ax2_, 2, 1);
  QWidget* region = binder_.create(dlg_.RegionBtn, this);
  static_cast<QAbstractButton*>(region)->setText("...");
  grid->addWidget(region, 2, 2, Qt::AlignCenter);
  grid->setRowStretch(1, 1);
  grid->setColumnStretch(1, 1);

  auto* bar = new QWidget(this);
  bar->setObjectName("Shift2DBar");
  auto* hl = new QHBoxLayout(bar);
  hl->setContentsMargins(0, 0, 0, 0);
  hl->setSpacing(2);
  for (std::size_t k = 0; k < dlg_.Shift2DBarPanels.size(); ++k) {
    auto* l = new QLabel(bar);
    l->setObjectName(QString("Shift2DBarPanel%1").arg(k));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->setMinimumWidth(std::max(dlg_.Shift2DBarWidths[k], fm.horizontalAdvance("F1= -000.000 ppm") + 8));
    hl->addWidget(l, k + 1 == dlg_.Shift2DBarPanels.size() ? 1 : 0);
    bar_.push_back(l);
  }
  grid->addWidget(bar, 3, 0, 1, 3);

  resizeTimer_.setSingleShot(true);
  resizeTimer_.setInterval(0);
  connect(&resizeTimer_, &QTimer::timeout, this, [this] { reportSizes(); });
  move(dlg_.Left, dlg_.Top);
  resize(dlg_.Width, dlg_.Height);
}

void TwoDWindowView::reportSizes() {
  if (!alive()) return;
  for (TwoDWindowPane* p : {map_, f1_, f2_, ax1_, ax2_}) {
    p->image().width = p->width();
    p->image().height = p->height();
  }
  dlg_.FormResize();
  after();
}

void TwoDWindowView::sync() {
  if (!alive()) return;
  setWindowTitle(qs(dlg_.Caption));
  binder_.sync();
  for (std::size_t k = 0; k < bar_.size() && k < dlg_.Shift2DBarPanels.size(); ++k) bar_[k]->setText(qs(dlg_.Shift2DBarPanels[k]));
  if (dlg_.SizeRequested) {
    // The contour dialog asked for a map of a given size: the window grows or shrinks around it.
    dlg_.SizeRequested = false;
    const int dw = dlg_.Image2D.width - map_->width(), dh = dlg_.Image2D.height - map_->height();
    if (dw != 0 || dh != 0) resize(width() + dw, height() + dh);
  }
  for (TwoDWindowPane* p : {map_, f1_, f2_, ax1_, ax2_}) p->update();
}

void TwoDWindowView::after() {
  if (alive()) sync();
  desk_.afterEvent();
}

void TwoDWindowView::keyPressEvent(QKeyEvent* e) {
  if (alive() && dlg_.FormKeyDown(virtualKey(e->key()), shiftState(e->modifiers(), Qt::NoButton))) {
    after();
    return;
  }
  QWidget::keyPressEvent(e);
}

void TwoDWindowView::closeEvent(QCloseEvent* e) {
  e->accept();
  if (!alive()) return;
  if (dlg_.CloseWindow) dlg_.CloseWindow();  // the core window is gone after this
  desk_.afterEvent();
}

void TwoDWindowView::moveEvent(QMoveEvent* e) {
  QWidget::moveEvent(e);
  if (alive() && isVisible()) {
    dlg_.Left = x();
    dlg_.Top = y();
  }
}

void TwoDWindowView::resizeEvent(QResizeEvent* e) {
  QWidget::resizeEvent(e);
  if (alive()) {
    dlg_.Width = width();
    dlg_.Height = height();
  }
}

QtDesktop::View* MakeSpec2DView(DialogBase& d, QtDesktop& desktop, QWidget* parent) {
  return new TwoDWindowView(static_cast<TwoDWindow&>(d), desktop, parent);
}

}  // namespace sorvel::ui
