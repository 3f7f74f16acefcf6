#include "app/App.h"

#include <filesystem>

#include "analysis/NotesWindow.h"
#include "analysis/PeakDialog.h"
#include "analysis/ShiftDialog.h"
#include "app/MainForm.h"
#include "app/Undo.h"
#include "display/ExpandDialog.h"
#include "display/Plotting.h"
#include "import/FidData.h"
#include "processing/FTConditionsDialog.h"
#include "processing/PhaseDialog.h"
#include "processing/Conditioning.h"
#include "processing/FourierTransform.h"
#include "series/ProcessDialog.h"
#include "settings/IniFile.h"
#include "settings/StyleDialog.h"
#include "twod/Process2D.h"
#include "twod/Spec2D.h"

namespace sorvel {

App::App(Desktop& desktop, std::string exePath, std::vector<std::string> args)
    : D(desktop), ExePath(std::move(exePath)), Args(std::move(args)) {
  Ini = std::make_unique<IniFile>(SettingsFilePath(ExePath));
  ft0 = std::make_unique<FT0>(*this);
  convert = std::make_unique<Convert>(*this);
  Plot = std::make_unique<Plot_nmr>(*this);
  Fid = std::make_unique<FidData>(*this);
  ProcessDlg = std::make_unique<TProcessDlg>(*this);
  P2D = std::make_unique<TProcess2D>(*this);
  MainForm = std::make_unique<TMainForm>(*this);
  Undo = std::make_unique<UndoHistory>(*this);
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
