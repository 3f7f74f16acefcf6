#include "MainWindow.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QHBoxLayout>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QPainter>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>
#include <QCursor>

#include "CopyLink.h"
#include "GenericDialog.h"
#include "InputEvents.h"
#include "FitPlotView.h"
#include "NoteView.h"
#include "PreviewView.h"
#include "QtConvert.h"
#include "TwoDWindowView.h"
#include "dialogs/StyleDialog.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"

namespace sorvel::ui {

namespace {
const QColor kSilver(0xC0, 0xC0, 0xC0);
const int kXYBarWidths[] = {80, 80, 80, 110, 50};
}  // namespace

MainWindow::MainWindow(const std::string& exePath, const std::vector<std::string>& args)
    : desktop_(this) {
  // The surface holds the screen's device pixels, so nothing is drawn at one scale and stretched.
  canvas_ = std::make_unique<QImageCanvas>(600, 300, 96.0, PlotWidget::ratioOf(this));
  app_ = std::make_unique<App>(desktop_, exePath, args);
  app_->S.Bitmap = canvas_.get();
  desktop_.onRepaint = [this] { if (plot_) plot_->update(); };
  desktop_.onAfterEvent = [this] { afterCommand(); };
  desktop_.hintsOn = [this] { return hintsOn(); };
  desktop_.onUnviewedChanged = [this](DialogBase& d) {
    if (app_ && app_->mainWindow && &d == app_->mainWindow.get()) sync();
  };

  // Border with the system menu and the minimise box, no maximise box.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                 Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
  setAcceptDrops(true);
  QtDesktop::otherKinds() = [](DialogBase& d, QtDesktop& k, QWidget* parent) -> QtDesktop::View* {
    return new GenericDialogView(d, k, parent);
  };
  QtDesktop::factories()["Note"] = [](DialogBase& d, QtDesktop& k, QWidget* parent) -> QtDesktop::View* {
    return new NoteView(static_cast<NotesWindow&>(d), k, parent);
  };
  FitPlotView::Register();
  LinkOtherCopies(*this);
  QtDesktop::factories()["Preview"] = [](DialogBase& d, QtDesktop& k, QWidget* parent) -> QtDesktop::View* {
    return new PreviewView(static_cast<PreviewDialog&>(d), k, parent);
  };
  QtDesktop::factories()["Spec2D"] = MakeSpec2DView;
  buildPanel();
  buildMenu();
  qApp->installEventFilter(this);
  built_ = true;

  form().FormCreate();
  if (form().Closed) return;  // the start failed; the caller ends the program
  // Position and size from the settings.
  move(form().Left, form().Top);
  resize(form().Width, form().Height);
  // The menu may need more room than was stored: once shown at its true size, the whole window
  // stays reachable.
  QTimer::singleShot(0, this, [this] { desktop_.keepOnScreen(this); });
  sync();
}

MainWindow::~MainWindow() {
  built_ = false;
  desktop_.onAfterEvent = nullptr;
  desktop_.onRepaint = nullptr;
  desktop_.onUnviewedChanged = nullptr;
}

QWidget* MainWindow::panel() const { return panel_; }

bool MainWindow::hintsOn() const {
  return !app_->styleDialog || app_->styleDialog->ShowHintBox.checked;
}

void MainWindow::buildPanel() {
  MainWindowLogic& F = form();
  panel_ = new PanelWidget(this, this);
  panel_->setObjectName("Panel1");
  panel_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
  panel_->setAutoFillBackground(true);
  QPalette pal = panel_->palette();
  pal.setColor(QPalette::Window, kSilver);
  panel_->setPalette(pal);
  setCentralWidget(panel_);

  QFont f("Times New Roman");
  f.setPixelSize(16);
  f.setBold(true);
  welcomeTitle_ = new QLabel(panel_);
  welcomeTitle_->setObjectName("WelcomeTitle");
  QFont big = f;
  big.setPixelSize(27);
  welcomeTitle_->setFont(big);
  welcomeTitle_->setAlignment(Qt::AlignCenter);
  welcomeVersion_ = new QLabel(panel_);
  welcomeVersion_->setObjectName("WelcomeVersion");
  welcomeVersion_->setFont(f);
  welcomeVersion_->setAlignment(Qt::AlignCenter);

  plot_ = new PlotWidget(this, panel_);
  plot_->setObjectName("Image1");
  plot_->hide();

  // The mouse-mode buttons.
  F.ExpBtn.OnClick = [&F] { F.ExpBtnClick(); };
  F.ppmBtn.OnClick = [&F] { F.ppmBtnClick(); };
  // The tool panels of the bottom strip, built from the core's controls.
  binder_ = new ControlBinder(desktop_, [this](Control&) { afterCommand(); }, this);
  binder_->alive = [this] { return live(); };
  // In the order of the strip: mouse mode, arithmetic, series.
  for (Control* p : {&F.MouseModePanel, &F.EqualPanel, &F.GoBackPanel}) {
    QWidget* frame = binder_->create(*p, panel_);
    auto* lay = new QHBoxLayout(frame);
    lay->setContentsMargins(2, 1, 2, 1);
    lay->setSpacing(2);
    for (Control* c : F.Controls()) {
      if (c->parent != p->name) continue;
      QWidget* w = binder_->create(*c, frame);
      if (!w) continue;
      // Sized for what they show in the font in use: a FID number up to the largest count, a
      // factor with a few decimals, one-character buttons.
      const QFontMetrics fm(w->font());
      if (c->kind == ControlKind::Edit)
        w->setFixedWidth(fm.horizontalAdvance(c->name == "datano_Edit" ? QString("0000000") : QString("-0.00000")) + 12);
      if (c->kind == ControlKind::Button)
        w->setFixedWidth(std::max(fm.horizontalAdvance("+") + fm.horizontalAdvance("0") * 2 + 12, fm.height() + 8));
      lay->addWidget(w);
    }
    toolPanels_.emplace_back(p, frame);
  }
  if (QWidget* e = binder_->widgetOf(F.ExpBtn)) static_cast<QAbstractButton*>(e)->setText("Exp");
  if (QWidget* e = binder_->widgetOf(F.ppmBtn)) static_cast<QAbstractButton*>(e)->setText("ppm");

  // The status bar with its five read-out panels.
  xyBar_ = new QFrame(panel_);
  xyBar_->setObjectName("XYBar");
  auto* lay = new QHBoxLayout(xyBar_);
  lay->setContentsMargins(0, 0, 0, 0);
  lay->setSpacing(2);
  // The panel widths are for a small status-bar font.
  QFont small = QApplication::font();
  small.setPointSizeF(std::min<qreal>(small.pointSizeF() > 0 ? small.pointSizeF() : 8.0, 8.0));
  xyBar_->setFont(small);
  for (int k = 0; k < 5; ++k) {
    auto* l = new QLabel(xyBar_);
    l->setObjectName(QString("XYBarPanel%1").arg(k));
    l->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    l->installEventFilter(this);
    lay->addWidget(l, k == 4 ? 1 : 0);
    xyPanels_.push_back(l);
  }
  sizeStatusPanels();
  // The title bar belongs to the window manager: its double click (where the open file lives)
  // is offered here and on the empty part of the menu bar.
  fileBtn_ = new QToolButton(xyBar_);
  fileBtn_->setObjectName("FileLocationBtn");
  fileBtn_->setText("...");
  fileBtn_->setToolTip("Folder and name of the open file");
  fileBtn_->setAutoRaise(true);
  fileBtn_->setFocusPolicy(Qt::NoFocus);  // keys stay with the plot and the edits
  connect(fileBtn_, &QToolButton::clicked, this, [this] { showFileLocation(); });
  lay->addWidget(fileBtn_);
  xyBar_->hide();
}

void MainWindow::sizeStatusPanels() {
  // The longest read-out each panel shows: point of the largest trace, a time or shift, an
  // intensity in eight digits, a frequency of a 1 GHz magnet.
  const std::string big = I(MaxPoints);
  const QString longest[] = {qs(big + "/" + big), "-99999.999 ms", "-8.8888888E+308", " 1000.00000000 MHz", ""};
  const QFontMetrics fm(xyBar_->font());
  const double scale = app_->D.ScreenPixelsPerInch() / 96.0;
  for (std::size_t k = 0; k < xyPanels_.size(); ++k) {
    QLabel* l = xyPanels_[k];
    const int frame = 2 * l->frameWidth() + 2 * l->margin() + 8;
    const int pw = std::max(static_cast<int>(Round(kXYBarWidths[k] * scale)),
                            fm.horizontalAdvance(longest[k]) + frame);
    l->setMinimumWidth(pw);
    if (k < 4) l->setFixedWidth(pw);
  }
}

void MainWindow::buildMenu() {
  MainWindowLogic& F = form();
  menuBar()->setFont(QApplication::font());
  struct Item {
    Control* c;
    const char* key;
    std::function<void()> run;
  };
  const std::vector<Item> items = {
      {&F.SetUp1, "Ctrl+S", [&F] { F.SetUp1Click(); }},
      {&F.FID1, "Ctrl+F", [&F] { F.FID1Click(); }},
      {&F.Undo1, "Ctrl+Z", [&F] { F.Undo1Click(); }},
      {&F.Redo1, "Ctrl+Shift+Z", [&F] { F.Redo1Click(); }},
      {&F.FT1, "Ctrl+T", [&F] { F.FT1Click(); }},
      {&F.Phase, "Ctrl+P", [&F] { F.PhaseClick(); }},
      {&F.Peaks1, "Ctrl+K", [&F] { F.PeaksClick(); }},
      {&F.Baseline1, "Ctrl+B", [&F] { F.BaselineClick(); }},
      {&F.Fit1, "Ctrl+I", [&F] { F.FitClick(); }},
      {&F.OutPut, "Ctrl+O", [&F] { F.OutPutClick(); }},
      {&F.Param, "Ctrl+A", [&F] { if (F.Param.OnClick) F.Param.OnClick(); }},
      {&F.Quit4, "Ctrl+Q", [&F] { F.Quit4Click(); }},
      {&F.Help1, "Ctrl+H", [&F] { F.Help1Click(); }},
  };
  // "&Help" is the right-justified item: it sits in a bar of its own at the right end.
  auto* right = new QMenuBar(menuBar());
  right->setObjectName("HelpBar");
  for (const auto& it : items) {
    auto* a = new QAction(menuText(it.c->caption), this);
    a->setObjectName(qs(it.c->name));
    a->setShortcut(QKeySequence(it.key));
    a->setShortcutContext(Qt::WindowShortcut);
    auto run = it.run;
    connect(a, &QAction::triggered, this, [this, run] {
      if (!live()) return;
      try {
        run();
      } catch (const std::exception& e) {
        desktop_.ShowMessage(e.what());
      }
      afterCommand();
    });
    addAction(a);  // shortcuts work while the window has focus, whatever widget has it
    if (it.c == &F.Help1) {
      right->addAction(a);
    } else if (it.c == &F.FID1) {
      buildFidMenu(a);
    } else if (it.c == &F.Undo1 || it.c == &F.Redo1) {
      // "&Edit" holds the undo and redo of the processing
      if (!editMenu_) {
        editMenu_ = new QMenu("&Edit", this);
        editMenu_->setObjectName("EditMenu");
        menuBar()->addMenu(editMenu_)->setObjectName("EditMenuBar");
      }
      editMenu_->addAction(a);
    } else if (it.c == &F.Baseline1 || it.c == &F.Fit1) {
      // "&Analysis" holds the baseline correction and the line fit
      if (!analysisMenu_) {
        analysisMenu_ = new QMenu("&Analysis", this);
        analysisMenu_->setObjectName("AnalysisMenu");
        menuBar()->addMenu(analysisMenu_)->setObjectName("AnalysisMenuBar");
      }
      analysisMenu_->addAction(a);
    } else {
      menuBar()->addAction(a);
    }
    actions_[qs(it.c->name)] = a;
  }
  menuBar()->setCornerWidget(right, Qt::TopRightCorner);
  menuBar()->installEventFilter(this);
  // A menu bar shows no tool tips by itself: the hint of the item under the mouse pops up.
  for (QMenuBar* bar : {menuBar(), right}) {
    connect(bar, &QMenuBar::hovered, this, [this, bar](QAction* a) {
      if (!hintsOn() || !a || a->statusTip().isEmpty()) return;
      QToolTip::showText(QCursor::pos(), a->statusTip(), bar, bar->actionGeometry(a), 3000);
    });
  }
}

void MainWindow::buildFidMenu(QAction* open) {
  // "&FID" opens a menu: the open dialog first, then the data sets opened last. Its shortcut
  // still opens the dialog straight away.
  fidMenu_ = new QMenu(this);
  fidMenu_->setObjectName("FIDMenu");
  QAction* bar = menuBar()->addMenu(fidMenu_);
  bar->setObjectName("FIDMenuBar");
  auto* get = new QAction(fidMenu_);
  get->setObjectName("FIDOpen");
  connect(get, &QAction::triggered, open, &QAction::trigger);
  fidMenu_->addAction(get);
  fidMenuBar_ = bar;
  fidOpen_ = get;
  connect(fidMenu_, &QMenu::aboutToShow, this, [this] { fillRecent(); });
  fillRecent();
}

void MainWindow::fillRecent() {
  if (!fidMenu_ || !app_) return;
  MainWindowLogic& F = form();
  for (QAction* a : recent_) {
    fidMenu_->removeAction(a);
    a->deleteLater();
  }
  recent_.clear();
  fidOpen_->setText("&Open a data set...\tCtrl+F");
  fidOpen_->setEnabled(F.FID1.enabled);
  fidOpen_->setStatusTip(hintsOn() ? qs(F.FID1.hint) : QString());
  fidMenuBar_->setText(menuText(F.FID1.caption));
  const std::vector<std::string> files = F.Recent.Existing();
  if (files.empty()) return;
  recent_.push_back(fidMenu_->addSeparator());
  for (std::size_t k = 0; k < files.size(); ++k) {
    const QFileInfo fi(qs(files[k]));
    // "&1 name  (folder)": the number is the accelerator
    const QString text = QString("&%1  %2   (%3)").arg(k + 1 == 10 ? QString("0") : QString::number(k + 1),
                                                       fi.fileName().replace("&", "&&"), fi.absolutePath().replace("&", "&&"));
    auto* a = new QAction(text, fidMenu_);
    a->setObjectName(QString("Recent%1").arg(k + 1));
    a->setStatusTip(qs(files[k]));
    a->setToolTip(qs(files[k]));
    connect(a, &QAction::triggered, this, [this, k] {
      if (!live()) return;
      try {
        form().OpenRecent(k);
      } catch (const std::exception& e) {
        desktop_.ShowMessage(e.what());
      }
      afterCommand();
    });
    fidMenu_->addAction(a);
    recent_.push_back(a);
  }
}

void MainWindow::afterCommand() {
  if (!built_) return;
  if (form().Closed) {
    if (!closing_ && isVisible()) {
      closing_ = true;
      QTimer::singleShot(0, this, [this] { close(); });
    }
    return;
  }
  sync();
}

void MainWindow::sync() {
  if (!built_) return;
  MainWindowLogic& F = form();
  setWindowTitle(qs(F.Caption));
  const bool hints = hintsOn();
  for (Control* c : F.Controls()) {
    if (QAction* a = actions_.value(qs(c->name))) {
      a->setEnabled(c->enabled);
      a->setText(menuText(c->caption));
      a->setStatusTip(hints ? qs(c->hint) : QString());
      a->setToolTip(hints && !c->hint.empty() ? qs(c->hint) : QString());
    }
  }
  welcomeTitle_->setText(qs(F.WelcomeTitle.caption));
  welcomeVersion_->setText(qs(F.WelcomeVersion.caption));
  welcomeTitle_->setVisible(F.WelcomeTitle.visible);
  welcomeVersion_->setVisible(F.WelcomeVersion.visible);
  plot_->setVisible(F.Image1.visible);
  binder_->sync();
  xyBar_->setVisible(F.XYBar.visible);
  for (std::size_t k = 0; k < xyPanels_.size() && k < F.XYBarPanels.size(); ++k)
    xyPanels_[k]->setText(qs(F.XYBarPanels[k]));
  layoutPanel();
  plot_->update();
}

void MainWindow::panelResized(int w, int h) {
  if (!built_) return;
  MainWindowLogic& F = form();
  F.ClientWidth = w;
  F.ClientHeight = h;
  F.FormResize();
  layoutPanel();
}

void MainWindow::layoutPanel() {
  const Session& S = app_->S;
  const int W = panel_->width();
  const int H = panel_->height();
  const int strip = static_cast<int>(Round(S.ScreenScale * 28));
  const int imageW = S.ImageWidth > 0 ? S.ImageWidth : W - 3;
  const int imageH = S.ImageHeight > 0 ? S.ImageHeight : H - strip;
  plot_->setGeometry(1, 1, imageW, imageH);
  // The bottom strip: the tool panels that show, then the status bar to the image's right edge.
  const int y = 1 + imageH + 1;
  const int h = std::max(18, std::min(strip - 3, H - y - 1));
  int x = 1;
  for (auto& [c, w] : toolPanels_) {
    if (!c->visible) continue;
    const int pw = w->sizeHint().width();
    w->setGeometry(x, y, pw, h);
    x += pw + 2;
  }
  xyBar_->setGeometry(x, y, std::max(0, imageW - x + 1), h);
  // The window is never narrower than its menu bar and, while data are open, its bottom strip:
  // nothing there is cut at any font size. The strip is counted whole (every control of the
  // panels, shown or not), so the window does not change its size between FID and spectrum.
  int need = 0;
  const QFontMetrics mfm(menuBar()->font());
  QList<QAction*> items = menuBar()->actions();
  if (QWidget* corner = menuBar()->cornerWidget(Qt::TopRightCorner))
    items += corner->actions();
  for (QAction* a : items) need += mfm.horizontalAdvance(QString(a->text()).remove('&')) + 3 * mfm.averageCharWidth();
  if (xyBar_->isVisibleTo(this)) {
    int bottom = xyBar_->layout()->sizeHint().width() + 8;
    for (auto& [c, frame] : toolPanels_) {
      if (c == &form().GoBackPanel && !c->visible) continue;  // only series have it
      int wpanel = 8;
      for (QWidget* k : frame->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
        wpanel += (k->minimumWidth() == k->maximumWidth() ? k->minimumWidth() : k->sizeHint().width()) + 2;
      bottom += wpanel;
    }
    need = std::max(need, bottom);
  }
  need += 2 * panel_->frameWidth() + 2;  // the panel fills the window
  if (need > minimumWidth()) setMinimumWidth(need);
  // The welcome labels stay centred while nothing is open.
  welcomeTitle_->adjustSize();
  welcomeVersion_->adjustSize();
  const int y1 = std::max(4, H / 3 - welcomeTitle_->height());
  welcomeTitle_->move((W - welcomeTitle_->width()) / 2, y1);
  welcomeVersion_->move((W - welcomeVersion_->width()) / 2, y1 + welcomeTitle_->height() + 8);
}

void MainWindow::closeEvent(QCloseEvent* e) {
  closing_ = true;
  form().FormClose();  // writes the settings unless "&Quit" already did
  e->accept();
}

void MainWindow::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  if (!built_) return;
  form().Width = width();
  form().Height = height();
}

void MainWindow::moveEvent(QMoveEvent* e) {
  QMainWindow::moveEvent(e);
  if (!built_) return;
  form().Left = x();
  form().Top = y();
}

void MainWindow::keyPressEvent(QKeyEvent* e) {
  if (live() && form().WMKEYDOWN(virtualKey(e->key()), shiftState(e->modifiers(), Qt::NoButton))) {
    afterCommand();
    return;
  }
  QMainWindow::keyPressEvent(e);
}

void MainWindow::showFileLocation() {
  if (!live()) return;
  form().WMNCLButtonDBLCLK();
  afterCommand();
}

bool MainWindow::inToolPanel(const QObject* o) const {
  for (const auto& [c, frame] : toolPanels_)
    if (o != frame && frame->isAncestorOf(qobject_cast<const QWidget*>(o))) return true;
  return false;
}

void MainWindow::dragEnterEvent(QDragEnterEvent* e) {
  if (e->mimeData()->hasUrls()) e->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* e) {
  if (!live()) return;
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
  // After the window has its size, so a file opened now is drawn on the right surface.
  QTimer::singleShot(0, this, [this] {
    if (form().Closed) return;
    form().FormShow();
    afterCommand();
  });
}

bool MainWindow::eventFilter(QObject* o, QEvent* e) {
  if (e->type() == QEvent::ToolTip && !hintsOn()) return true;  // "Show Hint?" is off
  if (e->type() == QEvent::MouseButtonDblClick && o->parent() == xyBar_ && o != fileBtn_ && live()) {
    form().XYBarDblClick();
    afterCommand();
    return true;
  }
  if (e->type() == QEvent::MouseButtonDblClick && o == menuBar() && live() &&
      !menuBar()->actionAt(static_cast<QMouseEvent*>(e)->position().toPoint())) {
    showFileLocation();
    return true;
  }
  // Keys typed in the tool panels' edits and buttons reach the window's key handler first; what
  // it does not use stays with the control.
  if (e->type() == QEvent::KeyPress && live() && inToolPanel(o)) {
    auto* k = static_cast<QKeyEvent*>(e);
    if (form().WMKEYDOWN(virtualKey(k->key()), shiftState(k->modifiers(), Qt::NoButton))) {
      afterCommand();
      return true;
    }
  }
  return QMainWindow::eventFilter(o, e);
}

PanelWidget::PanelWidget(MainWindow* w, QWidget* parent) : QFrame(parent), w_(w) {}

void PanelWidget::resizeEvent(QResizeEvent* e) {
  QFrame::resizeEvent(e);
  w_->panelResized(width(), height());
}

PlotWidget::PlotWidget(MainWindow* w, QWidget* parent) : QWidget(parent), w_(w) {
  setMouseTracking(true);
  setFocusPolicy(Qt::StrongFocus);
}

int PlotWidget::ratioOf(const QWidget* w) { return std::max(1, qRound(w->devicePixelRatioF())); }

void PlotWidget::paintEvent(QPaintEvent*) {
  QPainter p(this);
  p.drawImage(0, 0, w_->canvas().toImage());
  // Moved to a screen of another density: the surface is made again at the new ratio.
  const int ratio = ratioOf(this);
  if (ratio != w_->canvas().pixelRatio() && !ratioPending_) {
    ratioPending_ = true;
    QTimer::singleShot(0, this, [this] {
      ratioPending_ = false;
      if (!w_->live()) return;
      w_->canvas().setPixelRatio(ratioOf(this));
      w_->app().styleDialog->Reset_Image();
      w_->afterCommand();
    });
  }
}

void PlotWidget::mousePressEvent(QMouseEvent* e) {
  if (!w_->live()) return;
  MouseButton b = e->button() == Qt::RightButton ? MouseButton::Right
                  : e->button() == Qt::MiddleButton ? MouseButton::Middle : MouseButton::Left;
  w_->form().Image1MouseDown(b, shiftState(e->modifiers(), e->buttons()), e->pos().x(), e->pos().y());
  w_->afterCommand();
}

void PlotWidget::mouseMoveEvent(QMouseEvent* e) {
  if (!w_->live()) return;
  w_->form().Image1MouseMove(shiftState(e->modifiers(), e->buttons()), e->pos().x(), e->pos().y());
  w_->afterCommand();
}

void PlotWidget::mouseReleaseEvent(QMouseEvent* e) {
  if (!w_->live()) return;
  MouseButton b = e->button() == Qt::RightButton ? MouseButton::Right
                  : e->button() == Qt::MiddleButton ? MouseButton::Middle : MouseButton::Left;
  w_->form().Image1MouseUp(b, shiftState(e->modifiers(), e->buttons()), e->pos().x(), e->pos().y());
  w_->afterCommand();
}

void PlotWidget::wheelEvent(QWheelEvent* e) {
  if (!w_->live()) return;
  w_->form().CMMouseWheel(e->angleDelta().y(), shiftState(e->modifiers(), e->buttons()));
  w_->afterCommand();
}

}  // namespace sorvel::ui
