#include "MainWindow.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "QtConvert.h"

namespace sorvel::ui {

ShiftState shiftState(Qt::KeyboardModifiers m, Qt::MouseButtons b) {
  ShiftState s;
  s.shift = m & Qt::ShiftModifier;
  s.ctrl = m & Qt::ControlModifier;
  s.alt = m & Qt::AltModifier;
  s.left = b & Qt::LeftButton;
  s.right = b & Qt::RightButton;
  return s;
}

int virtualKey(int k) {
  switch (k) {
    case Qt::Key_Left: return VK::Left;
    case Qt::Key_Right: return VK::Right;
    case Qt::Key_Up: return VK::Up;
    case Qt::Key_Down: return VK::Down;
    case Qt::Key_PageUp: return VK::PageUp;
    case Qt::Key_PageDown: return VK::PageDown;
    case Qt::Key_Home: return VK::Home;
    case Qt::Key_End: return VK::End;
    case Qt::Key_Return: case Qt::Key_Enter: return VK::Return;
    case Qt::Key_Escape: return VK::Escape;
    case Qt::Key_Space: return VK::Space;
    case Qt::Key_Delete: return VK::Delete;
    default: break;
  }
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return 'A' + (k - Qt::Key_A);
  if (k >= Qt::Key_0 && k <= Qt::Key_9) return '0' + (k - Qt::Key_0);
  return k;
}

MainWindow::MainWindow(const std::string& exePath, const std::vector<std::string>& args)
    : desktop_(this) {
  canvas_ = std::make_unique<QImageCanvas>(600, 300);
  app_ = std::make_unique<App>(desktop_, exePath, args);
  app_->S.Bitmap = canvas_.get();
  desktop_.onRepaint = [this] { if (plot_) plot_->update(); };

  setAcceptDrops(true);
  QFont f("Times New Roman");
  f.setPixelSize(16);
  f.setBold(true);
  setFont(f);

  central_ = new QWidget(this);
  auto* lay = new QVBoxLayout(central_);
  aisatu1_ = new QLabel(central_);
  QFont big = f;
  big.setPixelSize(27);
  aisatu1_->setFont(big);
  aisatu1_->setAlignment(Qt::AlignCenter);
  aisatu2_ = new QLabel(central_);
  aisatu2_->setAlignment(Qt::AlignCenter);
  plot_ = new PlotWidget(this, central_);
  lay->addStretch(1);
  lay->addWidget(aisatu1_);
  lay->addWidget(aisatu2_);
  lay->addStretch(1);
  lay->addWidget(plot_, 100);
  setCentralWidget(central_);

  buildMenu();
  form().FormCreate();
  if (form().Closed) {
    QMetaObject::invokeMethod(this, "close", Qt::QueuedConnection);
  }
  sync();
}

MainWindow::~MainWindow() = default;

void MainWindow::buildMenu() {
  TMainForm& F = form();
  struct Item { Control* c; QKeySequence key; std::function<void()> run; };
  std::vector<Item> items = {
      {&F.SetUp1, QKeySequence("Ctrl+S"), [&F] { F.SetUp1Click(); }},
      {&F.FID1, QKeySequence("Ctrl+F"), [&F] { F.FID1Click(); }},
      {&F.FT1, QKeySequence("Ctrl+T"), [&F] { F.FT1Click(); }},
      {&F.Phase, QKeySequence("Ctrl+P"), [&F] { F.PhaseClick(); }},
      {&F.OutPut, QKeySequence("Ctrl+O"), [&F] { F.OutPutClick(); }},
      {&F.Param, QKeySequence("Ctrl+A"), [] {}},
      {&F.Quit4, QKeySequence("Ctrl+Q"), [&F] { F.Quit4Click(); }},
  };
  for (auto& it : items) {
    auto* a = new QAction(menuText(it.c->caption), this);
    a->setShortcut(it.key);
    a->setStatusTip(qs(it.c->hint));
    a->setToolTip(qs(it.c->hint));
    a->setObjectName(qs(it.c->name));
    auto run = it.run;
    connect(a, &QAction::triggered, this, [this, run] {
      run();
      afterCommand();
    });
    menuBar()->addAction(a);
    actions_[qs(it.c->name)] = a;
  }
  // "&Help" sits at the right end of the bar.
  auto* right = new QMenuBar(menuBar());
  auto* help = new QAction(menuText(F.Help1.caption), this);
  help->setShortcut(QKeySequence("Ctrl+H"));
  help->setObjectName("Help1");
  connect(help, &QAction::triggered, this, [this] { form().Help1Click(); afterCommand(); });
  addAction(help);
  right->addAction(help);
  menuBar()->setCornerWidget(right, Qt::TopRightCorner);
  actions_["Help1"] = help;
}

void MainWindow::afterCommand() {
  if (form().Closed) {
    close();
    return;
  }
  sync();
}

void MainWindow::sync() {
  TMainForm& F = form();
  setWindowTitle(qs(F.Caption));
  for (Control* c : F.Controls()) {
    if (QAction* a = actions_.value(qs(c->name))) {
      a->setEnabled(c->enabled);
      a->setText(menuText(c->caption));
    }
  }
  aisatu1_->setText(qs(F.aisatu1.caption));
  aisatu2_->setText(qs(F.aisatu2.caption));
  aisatu1_->setVisible(F.aisatu1.visible);
  aisatu2_->setVisible(F.aisatu2.visible);
  plot_->setVisible(F.Image1.visible);
  plot_->update();
}

void MainWindow::closeEvent(QCloseEvent* e) {
  form().FormClose();
  e->accept();
  QApplication::quit();
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  form().Width = width();
  form().Height = height();
  form().ClientWidth = central_->width();
  form().ClientHeight = central_->height();
  form().FormResize();
}

void MainWindow::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  form().Left = x();
  form().Top = y();
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
  if (form().WMKEYDOWN(virtualKey(e->key()), shiftState(e->modifiers(), Qt::NoButton))) {
    afterCommand();
    return;
  }
  QMainWindow::keyPressEvent(e);
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
  std::vector<std::string> files;
  for (const QUrl& u : e->mimeData()->urls())
    if (u.isLocalFile()) files.push_back(u.toLocalFile().toStdString());
  form().WMDropFiles(files);
  afterCommand();
}

void MainWindow::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  if (shown_) return;
  shown_ = true;
  form().FormShow();
  afterCommand();
}

PlotWidget::PlotWidget(MainWindow* w, QWidget* parent) : QWidget(parent), w_(w) {
  setMouseTracking(true);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
}

void PlotWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, w_->canvas().toImage());
}

void PlotWidget::mousePressEvent(QMouseEvent* e) {
  MouseButton b = e->button() == Qt::RightButton ? MouseButton::Right
                  : e->button() == Qt::MiddleButton ? MouseButton::Middle : MouseButton::Left;
  w_->form().Image1MouseDown(b, shiftState(e->modifiers(), e->buttons()), e->pos().x(), e->pos().y());
  w_->sync();
}

void PlotWidget::mouseMoveEvent(QMouseEvent* e) {
  w_->form().Image1MouseMove(shiftState(e->modifiers(), e->buttons()), e->pos().x(), e->pos().y());
  w_->sync();
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* e) {
  MouseButton b = e->button() == Qt::RightButton ? MouseButton::Right
                  : e->button() == Qt::MiddleButton ? MouseButton::Middle : MouseButton::Left;
  w_->form().Image1MouseUp(b, shiftState(e->modifiers(), e->buttons()), e->pos().x(), e->pos().y());
  w_->sync();
}

void PlotWidget::wheelEvent(QWheelEvent* e) {
  w_->form().CMMouseWheel(e->angleDelta().y(), shiftState(e->modifiers(), e->buttons()));
  w_->sync();
}

}  // namespace sorvel::ui
