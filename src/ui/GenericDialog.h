// The view of any core dialog: widgets made from its Controls (pages inside page controls,
// controls inside their group boxes and panels, in declaration order), mirrored on sync() and
// forwarding events to the handlers. Buttons that end a modal run do so after their handler.
#pragma once

#include <QDialog>

#include "ControlBinder.h"
#include "QtDesktop.h"

class QBoxLayout;
class QScrollArea;

namespace sorvel::ui {

class GenericDialogView : public QDialog, public QtDesktop::View {
  Q_OBJECT
 public:
  GenericDialogView(DialogBase& dlg, QtDesktop& desktop, QWidget* parent);

  QWidget* widget() override { return this; }
  void sync() override;
  int exec() override;
  void done(ModalResult r) override;
  bool userSized() const override { return userSized_; }

  DialogBase& dialog() { return dlg_; }
  ControlBinder& binder() { return binder_; }

 public slots:
  void reject() override;

 protected:
  void closeEvent(QCloseEvent* e) override;
  void moveEvent(QMoveEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void build();
  void fill(QWidget* host, const std::string& parent, QBoxLayout* layout);
  void afterEvent(Control& c);
  void fitContents();
  void updateBars(QSize windowSize);

  DialogBase& dlg_;
  QtDesktop& desk_;
  QScrollArea* scroll_ = nullptr;  // the body, above the buttons
  ControlBinder binder_;
  bool modal_ = false;
  bool settled_ = false;  // shown and placed: later moves are the user's
  QPoint expectedPos_;    // where the program last put the window
  QSize expectedSize_;    // the size the program last gave it
  bool userSized_ = false;  // resized by the user: opens at that size again
};

}  // namespace sorvel::ui
