// The main window: mirrors TMainForm's controls and forwards menu, mouse, key, drop and close events.
#pragma once

#include <QLabel>
#include <QMainWindow>
#include <QMap>
#include <memory>

#include "QImageCanvas.h"
#include "QtDesktop.h"
#include "app/App.h"
#include "app/MainForm.h"

class QAction;
class QStatusBar;

namespace sorvel::ui {

class PlotWidget;

class MainWindow : public QMainWindow {
  Q_OBJECT
 public:
  MainWindow(const std::string& exePath, const std::vector<std::string>& args);
  ~MainWindow() override;

  App& app() { return *app_; }
  TMainForm& form() { return *app_->MainForm; }
  QtDesktop& desktop() { return desktop_; }
  QImageCanvas& canvas() { return *canvas_; }
  QAction* action(const std::string& name) const { return actions_.value(QString::fromStdString(name)); }
  PlotWidget* plot() const { return plot_; }
  // Copies the core's control states into the widgets.
  void sync();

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
  void afterCommand();

  QtDesktop desktop_;
  std::unique_ptr<QImageCanvas> canvas_;
  std::unique_ptr<App> app_;
  QMap<QString, QAction*> actions_;
  QLabel* aisatu1_ = nullptr;
  QLabel* aisatu2_ = nullptr;
  PlotWidget* plot_ = nullptr;
  QWidget* central_ = nullptr;
  bool shown_ = false;
};

// Shows the drawing surface and forwards the mouse.
class PlotWidget : public QWidget {
  Q_OBJECT
 public:
  PlotWidget(MainWindow* w, QWidget* parent);
 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void wheelEvent(QWheelEvent* e) override;
 private:
  MainWindow* w_;
};

ShiftState shiftState(Qt::KeyboardModifiers m, Qt::MouseButtons b);
int virtualKey(int qtKey);

}  // namespace sorvel::ui
