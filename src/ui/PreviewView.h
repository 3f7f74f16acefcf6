// The print preview window: the page as the core draws it, the mouse forwarded to place, drag,
// edit and remove annotations, and the text, font, print and cancel controls.
#pragma once

#include <QDialog>

#include "ControlBinder.h"
#include "QtDesktop.h"
#include "output/PreviewDialog.h"

namespace sorvel::ui {

class PreviewPage;

class PreviewView : public QDialog, public QtDesktop::View {
  Q_OBJECT
 public:
  PreviewView(TPreviewDlg& dlg, QtDesktop& desktop, QWidget* parent);

  QWidget* widget() override { return this; }
  void sync() override;
  int exec() override;
  void done(ModalResult r) override;
  TPreviewDlg& dialog() { return dlg_; }
  bool alive() const { return binder_.alive(); }
  void afterEvent();

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;

 private:
  TPreviewDlg& dlg_;
  QtDesktop& desk_;
  ControlBinder binder_;
  PreviewPage* page_ = nullptr;
  bool modal_ = false;
};

// The page area: paints the core's picture and forwards the mouse in its pixels.
class PreviewPage : public QWidget {
  Q_OBJECT
 public:
  explicit PreviewPage(PreviewView* view);
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent*) override;
  void mousePressEvent(QMouseEvent* e) override;
  void mouseMoveEvent(QMouseEvent* e) override;
  void mouseReleaseEvent(QMouseEvent* e) override;
  void mouseDoubleClickEvent(QMouseEvent* e) override;

 private:
  PreviewView* view_;
};

}  // namespace sorvel::ui
