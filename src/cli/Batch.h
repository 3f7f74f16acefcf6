// Headless processing for the command-line tool: the core's own dialogs and commands, driven as a
// user would drive them, so a batch run and the window give the same spectrum.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/Desktop.h"

namespace sorvel {
class App;
}

namespace sorvel::cli {

struct ProcessOptions {
  std::string dc = "auto";  // "auto", "off" or a point count
  int cut = 0;
  int zf = 0;
  int cutEnd = 0;
  double lb = 0;
  double gb = 0;
  std::string windowFile;
  bool swapRI = false;
  std::optional<double> p0, p1;
  std::optional<int> pivot;
  bool magnitude = false;
  std::optional<int> refPoint;
  double refPPM = 0;
  std::string unit;  // "", "ppm", "khz", "hz", "point"
  std::optional<int> rangeStart, rangeStop;
  std::string format = "sequential";
  int width = 1200, height = 600;
};

// A desktop without a screen: messages go to standard error, the FT dialog is played by a script.
class BatchDesktop : public Desktop {
 public:
  std::vector<std::string> messages;
  std::string windowFile;
  std::function<ModalResult(DialogBase&)> ftScript;

  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  ModalResult Question(const std::string&, const std::string&, bool) override { return ModalResult::No; }
  std::optional<FileDialogResult> OpenFile(const FileDialogOptions&) override;
  std::optional<FileDialogResult> SaveFile(const FileDialogOptions&) override { return std::nullopt; }
  std::optional<Font_Type> ChooseFont(const Font_Type&) override { return std::nullopt; }
  std::optional<Color> ChooseColor(Color) override { return std::nullopt; }
  void SetClipboardText(const std::string&) override {}
  std::string ClipboardText() override { return {}; }
  void SetBusyCursor(bool) override {}
  bool ShiftDown() override { return false; }
  bool StartProcess(const std::string&, const std::vector<std::string>&) override { return false; }
  bool OpenDocument(const std::string&) override { return false; }
  ModalResult ShowModal(DialogBase& dlg) override;
  void ShowModeless(DialogBase&) override {}
  void HideDialog(DialogBase&) override {}
};

// Opens a data file as the window does; false with the program's message in `error`.
bool OpenData(App& app, BatchDesktop& D, const std::string& file, std::string& error);
// Reads FID `n` (1-based) of the open data set, conditions, transforms, phases and references it.
bool ProcessFID(App& app, BatchDesktop& D, int n, const ProcessOptions& o, std::string& error);
// Writes the processed spectrum: ".png", ".svg", ".pdf" pictures, otherwise a spectrum text file.
bool WriteOutput(App& app, const ProcessOptions& o, const std::string& out, std::string& error);

}  // namespace sorvel::cli
