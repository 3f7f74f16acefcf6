#include "app/App.h"

#include <filesystem>

#include "dialogs/NotesWindow.h"
#include "dialogs/PeakDialog.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/MainWindowLogic.h"
#include "session/UndoHistory.h"
#include "dialogs/ExpandDialog.h"
#include "display/Plot1D.h"
#include "session/FidReader.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/SessionTransform.h"
#include "dialogs/SeriesDialog.h"
#include "io/IniFile.h"
#include "dialogs/StyleDialog.h"
#include "session/Data2D.h"
#include "dialogs/TwoDWindow.h"
#include "basics/Paths.h"

namespace sorvel {

App::App(Desktop& desktop, std::string exePath, std::vector<std::string> args)
    : D(desktop), ExePath(std::move(exePath)), Args(std::move(args)) {
  Ini = std::make_unique<IniFile>(SettingsFilePath(ExePath));
  transform = std::make_unique<SessionTransform>(D);
  conditioning = std::make_unique<FidConditioning>(S, D);
  Plot = std::make_unique<Plot1D>(*this);
  reader = std::make_unique<FidReader>(S, [this](const std::string& text) { D.ShowMessage(text); });
  seriesDialog = std::make_unique<SeriesDialog>(*this);
  data2D = std::make_unique<Data2D>(S);
  mainWindow = std::make_unique<MainWindowLogic>(*this);
  undo = std::make_unique<UndoHistory>(*this);
}

App::~App() = default;

std::string App::ExeDir() const {
  std::string d = ExtractFileDir(ExePath);
  return d.empty() ? std::string("./") : d + "/";
}

std::string App::ResourceDir() const {
  const std::string exe = ExeDir();
  std::error_code ec;
  if (std::filesystem::is_directory(exe + "help", ec)) return exe;
  const std::filesystem::path installed = std::filesystem::path(exe + "../share/sorvel/").lexically_normal();
  if (std::filesystem::is_directory(installed / "help", ec)) return installed.string();
  return exe;
}

}  // namespace sorvel
