// Everything the logic asks of the desktop goes through this interface: message and question
// boxes, file/font/colour dialogs, the clipboard, the busy cursor, starting processes, help, and
// showing the dialogs whose state lives in the core. The Qt layer implements it; tests script it.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "basics/Color.h"
#include "session/Session.h"

namespace sorvel {

class Canvas;
class DialogBase;
class PictureFile;
class PrintDevice;

enum class ModalResult { None, OK, Cancel, Yes, No, Abort, Retry, Ignore, Custom };

struct FileDialogOptions {
  std::string title;
  std::string filter;        // "Label|*.a;*.b|Label2|*.*" as the program writes it
  int filterIndex = 1;       // 1-based
  std::string initialDir;
  std::string fileName;
  std::string defaultExt;
  std::string okCaption;     // button captions, where the dialog allows
  std::string cancelCaption;
  bool overwritePrompt = true;
  // Open dialogs: a folder the caller reads as a whole (a data set as the spectrometer wrote it)
  // is returned when chosen, instead of being entered.
  std::function<bool(const std::string&)> acceptFolder;
};

// A rectangle on the desktop, in screen pixels.
struct ScreenRect {
  int left = 0, top = 0, width = 0, height = 0;
};

struct FileDialogResult {
  std::string fileName;
  int filterIndex = 1;
};

class Desktop {
 public:
  virtual ~Desktop() = default;

  // Simple message box with the exact text.
  virtual void ShowMessage(const std::string& text) = 0;
  // Question box with Yes and No (and Cancel when asked); returns Yes, No or Cancel.
  virtual ModalResult Question(const std::string& text, const std::string& caption, bool withCancel = false) = 0;

  virtual std::optional<FileDialogResult> OpenFile(const FileDialogOptions& o) = 0;
  virtual std::optional<FileDialogResult> SaveFile(const FileDialogOptions& o) = 0;
  virtual std::optional<Font_Type> ChooseFont(const Font_Type& initial) = 0;
  virtual std::optional<Color> ChooseColor(Color initial) = 0;

  virtual void SetClipboardText(const std::string& text) = 0;
  virtual std::string ClipboardText() = 0;
  virtual void SetBusyCursor(bool busy) = 0;
  virtual bool ShiftDown() = 0;

  // Starts a program with an argument list (never through a shell); does not wait.
  virtual bool StartProcess(const std::string& program, const std::vector<std::string>& args) = 0;
  // Opens a file or URL in the desktop's viewer.
  virtual bool OpenDocument(const std::string& path) = 0;
  // Writes a picture drawn by `draw` on a width × height canvas: PNG, SVG or PDF by the file's
  // extension. False with the reason when it cannot.
  virtual bool SavePicture(const std::string& path, int width, int height, const std::function<void(Canvas&)>& draw,
                           std::string& error);
  // Sends a one-line message to every other running copy of the program; returns how many took it.
  virtual int TellOtherCopies(const std::string& message) {
    (void)message;
    return 0;
  }

  virtual double ScreenPixelsPerInch() { return 96.0; }
  virtual int ScreenWidth() { return 1920; }
  virtual int ScreenHeight() { return 1080; }
  // The bounding rectangle of all monitors.
  virtual ScreenRect VirtualScreen() { return {0, 0, ScreenWidth(), ScreenHeight()}; }
  // The part of the main window's screen that windows may use (without panels and docks).
  virtual ScreenRect AvailableScreen() { return {0, 0, ScreenWidth(), ScreenHeight()}; }
  // The main window's outer rectangle on the screen; empty when the desktop cannot tell.
  virtual ScreenRect MainWindowFrame() { return {}; }
  // Sets the dialog's Width and Height to the outer size its window will have, before placing it.
  virtual void MeasureDialog(DialogBase& dlg) { (void)dlg; }
  // Horizontal resolution of the default printer; none when no printer can be queried.
  virtual std::optional<double> PrinterPixelsPerInch() { return std::nullopt; }
  // The printer the output commands print on (display/PrintPage.h); null when this desktop
  // cannot print.
  virtual PrintDevice* Printer() { return nullptr; }
  // A picture file being drawn, w x h pixels: "png" or "bmp" (raster), "svg" or "pdf" (vector,
  // text kept as text); null when this desktop cannot encode that kind (display/PictureFile.h).
  virtual std::unique_ptr<PictureFile> NewPicture(const std::string& kind, int w, int h);
  // A surface that draws text as the screen does, for a picture inside a dialog (the print
  // preview); null: the dialog draws in memory.
  virtual std::unique_ptr<Canvas> NewSurface(int w, int h);

  // Dialog lifecycle: the core dialog object keeps its controls' state; the desktop shows it.
  virtual ModalResult ShowModal(DialogBase& dlg) = 0;
  virtual void ShowModeless(DialogBase& dlg) = 0;
  virtual void HideDialog(DialogBase& dlg) = 0;
  // The dialog's control state changed outside an event from its window: mirror it.
  virtual void DialogChanged(DialogBase& dlg) { (void)dlg; }
  // The main drawing surface changed: repaint it on screen.
  virtual void Repaint() {}
  // Lets pending window events run during a long operation.
  virtual void ProcessEvents() {}
};

// Why a picture file was not made.
enum class PictureFault { None, Unsupported, Encoding, Writing };

// Draws a w x h picture of `kind` with `draw` on the desktop's picture canvas and writes it to
// `path` atomically (an existing file stays when anything fails). `why` holds the writer's reason
// on PictureFault::Writing.
PictureFault MakePictureFile(Desktop& D, const std::string& kind, int w, int h,
                             const std::function<void(Canvas&)>& draw, const std::string& path, std::string& why);

// A desktop that asks nobody: for batch runs and benchmarks. Messages are kept, questions get
// "No", dialogs are cancelled.
class QuietDesktop : public Desktop {
 public:
  std::vector<std::string> messages;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  ModalResult Question(const std::string&, const std::string&, bool) override { return ModalResult::No; }
  std::optional<FileDialogResult> OpenFile(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<FileDialogResult> SaveFile(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<Font_Type> ChooseFont(const Font_Type&) override { return std::nullopt; }
  std::optional<Color> ChooseColor(Color) override { return std::nullopt; }
  void SetClipboardText(const std::string&) override {}
  std::string ClipboardText() override { return {}; }
  void SetBusyCursor(bool) override {}
  bool ShiftDown() override { return false; }
  bool StartProcess(const std::string&, const std::vector<std::string>&) override { return false; }
  bool OpenDocument(const std::string&) override { return false; }
  ModalResult ShowModal(DialogBase&) override { return ModalResult::Cancel; }
  void ShowModeless(DialogBase&) override {}
  void HideDialog(DialogBase&) override {}
};

}  // namespace sorvel
