// The desktop services of the core, on Qt.
#pragma once

#include <QWidget>
#include <functional>
#include <map>

#include "dialogs/Desktop.h"
#include "dialogs/DialogBase.h"
#include "basics/Color.h"

namespace sorvel::ui {

class QtPrinter;

class QtDesktop : public Desktop {
 public:
  explicit QtDesktop(QWidget* mainWindow = nullptr);
  ~QtDesktop() override;
  void setMainWindow(QWidget* w);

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
  int TellOtherCopies(const std::string& message) override { return tellOthers ? tellOthers(message) : 0; }
  double ScreenPixelsPerInch() override;
  int ScreenWidth() override;
  int ScreenHeight() override;
  ScreenRect VirtualScreen() override;
  ScreenRect AvailableScreen() override;
  ScreenRect MainWindowFrame() override;
  void MeasureDialog(DialogBase& dlg) override;
  std::optional<double> PrinterPixelsPerInch() override;
  PrintDevice* Printer() override;
  QtPrinter& qtPrinter();
  std::unique_ptr<PictureFile> NewPicture(const std::string& kind, int w, int h) override;
  std::unique_ptr<Canvas> NewSurface(int w, int h) override;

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
    // The user gave the window its size: it keeps it when it opens again.
    virtual bool userSized() const { return false; }
  };
  using Factory = std::function<View*(DialogBase&, QtDesktop&, QWidget* parent)>;
  // Views for particular kinds, and for every other kind (the generic view); a kind without a
  // view cannot be shown.
  static std::map<std::string, Factory>& factories();
  static Factory& otherKinds();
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
  // Reaches the other running copies (set by the main window).
  std::function<int(const std::string&)> tellOthers;
  // When set, processes are started by it instead (tests start them themselves).
  std::function<bool(const std::string&, const std::vector<std::string>&)> processHook;
  // When set, messages go here instead of a message box (tests read them).
  std::function<void(const std::string&)> messageHook;
  std::function<void()> onAfterEvent;
  // A dialog without a view of its own changed (the main window's form).
  std::function<void(DialogBase&)> onUnviewedChanged;
  // Whether hints (tool tips) show; follows the style dialog's "Show Hint?".
  std::function<bool()> hintsOn;

 private:
  QWidget* main_;
  std::unique_ptr<QtPrinter> printer_;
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
