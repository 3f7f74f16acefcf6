// The main window: mirrors MainWindowLogic's controls (menu, welcome labels, plot, tool panels, status
// bar) and forwards menu, mouse, key, drop, resize and close events.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <memory>

#include "ControlBinder.h"
#include "InputEvents.h"
#include "QImageCanvas.h"
#include "QtDesktop.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"

class QAction;
class QMenu;
class QFrame;
class QToolButton;

namespace sorvel::ui {

class PlotWidget;
class PanelWidget;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  // exePath: where the program runs from (its settings, help and example files are found there).
  MainWindow(const std::string& exePath, const std::vector<std::string>& args);
  ~MainWindow() override;

  App& app() { return *app_; }
  MainWindowLogic& form() { return *app_->mainWindow; }
  QtDesktop& desktop() { return desktop_; }
  QImageCanvas& canvas() { return *canvas_; }
  QAction* action(const std::string& name) const { return actions_.value(QString::fromStdString(name)); }
  PlotWidget* plot() const { return plot_; }
  QWidget* panel() const;
  QFrame* statusBarWidget() const { return xyBar_; }
  // Copies the core's control states into the widgets.
  void sync();
  // After any command: close when the core says so, otherwise mirror its state.
  void afterCommand();
  // Places the plot, the tool panels and the status bar inside the main panel.
  void layoutPanel();
  void panelResized(int w, int h);
  // False once the window is closing: the buffers may be gone, input is no longer forwarded.
  bool live() { return built_ && !closing_ && !form().Closed && !form().mem_free; }
  // Swallows tool tips while hints are off; status-bar double clicks.
  bool eventFilter(QObject* o, QEvent* e) override;
  // The title bar's double click: a message with the open file's folder and name.
  void showFileLocation();

 protected:
  void closeEvent(QCloseEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void keyPressEvent(QKeyEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dropEvent(QDropEvent* e) override;
  void showEvent(QShowEvent* e) override;

 private:
  void buildMenu();
  void buildPanel();
  void buildFidMenu(QAction* open);
  // The FID menu's entries of the data sets opened last.
  void fillRecent();
  // Widths of the status-bar panels for their longest read-outs in the font in use.
  void sizeStatusPanels();
  bool hintsOn() const;
  // A control inside one of the bottom tool panels (not the panel itself).
  bool inToolPanel(const QObject* o) const;

  QtDesktop desktop_;
  std::unique_ptr<QImageCanvas> canvas_;
  std::unique_ptr<App> app_;
  QMap<QString, QAction*> actions_;
  ControlBinder* binder_ = nullptr;
  PanelWidget* panel_ = nullptr;
  QLabel* welcomeTitle_ = nullptr;
  QLabel* welcomeVersion_ = nullptr;
  PlotWidget* plot_ = nullptr;
  std::vector<std::pair<Control*, QWidget*>> toolPanels_;
  QFrame* xyBar_ = nullptr;
  std::vector<QLabel*> xyPanels_;
  QToolButton* fileBtn_ = nullptr;
  QMenu* fidMenu_ = nullptr;
  QMenu* editMenu_ = nullptr;
  QMenu* analysisMenu_ = nullptr;
  QAction* fidMenuBar_ = nullptr;
  QAction* fidOpen_ = nullptr;
  std::vector<QAction*> recent_;
  bool shown_ = false;
  bool closing_ = false;
  bool built_ = false;
};

// The main panel: fills the client area; its size drives the drawing surface.
class PanelWidget : public QFrame {
  Q_OBJECT
 public:
  PanelWidget(MainWindow* w, QWidget* parent);

 protected:
  void resizeEvent(QResizeEvent* e) override;

 private:
  MainWindow* w_;
};

// Shows the drawing surface and forwards the mouse.
class PlotWidget : public QWidget {
  Q_OBJECT
 public:
  PlotWidget(MainWindow* w, QWidget* parent);
  // Device pixels per pixel of the drawing surface for widget w's screen (a whole number).
  static int ratioOf(const QWidget* w);

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;

 private:
  MainWindow* w_;
  bool ratioPending_ = false;
};

}  // namespace sorvel::ui
