// The print preview window: the generic view of the preview's controls with the page above
// them, painted from the core's picture; the mouse on the page goes to the preview's handlers.
#pragma once

#include "GenericDialog.h"
#include "dialogs/PreviewDialog.h"

namespace sorvel::ui {

class PreviewPage;

class PreviewView : public GenericDialogView {
  Q_OBJECT
 public:
  PreviewView(PreviewDialog& dlg, QtDesktop& desktop, QWidget* parent);

  void sync() override;
  PreviewDialog& preview() { return dlg_; }
  bool alive() { return binder().alive(); }
  // After a mouse event on the page: mirror the dialog, let the program follow.
  void afterPageEvent();

 private:
  PreviewDialog& dlg_;
  QtDesktop& desk_;
  PreviewPage* page_ = nullptr;
};

// The page area: paints the core's picture and forwards the mouse in its pixels.
class PreviewPage : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewPage(PreviewView* view);
  QSize sizeHint() const override;

 protected:
  // The page grows and shrinks with the window, in the paper's proportions.
  void resizeEvent(QResizeEvent*) override;
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  PreviewView* view_;
};

}  // namespace sorvel::ui
