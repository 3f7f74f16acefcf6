// The desktop services of the core, on Qt.
#pragma once

#include <QWidget>
#include <functional>
#include <map>

#include "app/Desktop.h"
#include "app/Dialog.h"

namespace sorvel::ui {

class QtDesktop : public Desktop {
 public:
  explicit QtDesktop(QWidget* mainWindow = nullptr) : main_(mainWindow) {}
  void setMainWindow(QWidget* w) { main_ = w; }

  void ShowMessage(const std::string& text) override;
  ModalResult Question(const std::string& text, const std::string& caption, bool withCancel) override;
  std::optional<FileDialogResult> OpenFile(const FileDialogOptions& o) override;
  std::optional<FileDialogResult> SaveFile(const FileDialogOptions& o) override;
  std::optional<Font_Type> ChooseFont(const Font_Type& initial) override;
  std::optional<Color> ChooseColor(Color initial) override;
  void SetClipboardText(const std::string& text) override;
  std::string ClipboardText() override;
  void SetBusyCursor(bool busy) override;
  bool ShiftDown() override;
  bool StartProcess(const std::string& program, const std::vector<std::string>& args) override;
  bool OpenDocument(const std::string& path) override;
  double ScreenPixelsPerInch() override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  ScreenRect VirtualScreen() override;
  ScreenRect AvailableScreen() override;
  ScreenRect MainWindowFrame() override;
  void MeasureDialog(DialogBase& dlg) override;
  std::optional<double> PrinterPixelsPerInch() override;

  ModalResult ShowModal(DialogBase& dlg) override;
  void ShowModeless(DialogBase& dlg) override;
  void HideDialog(DialogBase& dlg) override;
  void DialogChanged(DialogBase& dlg) override;
  void Repaint() override;
  void ProcessEvents() override;

  // A view for each dialog kind: the factory makes the widget that mirrors a core dialog.
  class View {
   public:
    virtual ~View() = default;
    virtual QWidget* widget() = 0;
    virtual void sync() = 0;                // copy the core state into the widgets
    virtual int exec() { return 0; }        // modal run; returns a ModalResult as int
    virtual void done(ModalResult r) { (void)r; }  // end a modal run
  };
  using Factory = std::function<View*(DialogBase&, QtDesktop&, QWidget* parent)>;
  // Views for particular kinds; every other kind gets the generic view.
  static std::map<std::string, Factory>& factories();
  View* viewFor(DialogBase& dlg);
  // The view showing a dialog now, if any.
  View* existingView(const DialogBase& dlg) const;
  // The outer size of a window around a widget of the given size (frame and title bar).
  QSize frameAround(QSize inner) const;
  // Moves a top-level window so that it lies wholly inside the available screen.
  void keepOnScreen(QWidget* w) const;

  // Runs after every event a view forwarded to the core (the main window re-syncs).
  void afterEvent() { if (onAfterEvent) onAfterEvent(); }

  std::function<void()> onRepaint;
  // When set, messages go here instead of a message box (tests read them).
  std::function<void(const std::string&)> messageHook;
  std::function<void()> onAfterEvent;
  // A dialog without a view of its own changed (the main window's form).
  std::function<void(DialogBase&)> onUnviewedChanged;
  // Whether hints (tool tips) show; follows the style dialog's "Show Hint?".
  std::function<bool()> hintsOn;

 private:
  QWidget* main_;
  // Drops the windows of dialogs that no longer exist.
  void purge();
  struct Entry {
    std::unique_ptr<View> view;
    std::weak_ptr<const void> alive;
  };
  std::map<const DialogBase*, Entry> views_;
};

// Turns "Label|*.a;*.b|Other|*.*" into Qt's "Label (*.a *.b);;Other (*)".
QString qtFilter(const std::string& filter);

}  // namespace sorvel::ui
