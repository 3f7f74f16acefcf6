#include "app/App.h"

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
#include "settings/IniFile.h"
#include "settings/StyleDialog.h"

namespace sorvel {

App::App(Desktop& desktop, std::string exePath, std::vector<std::string> args)
    : D(desktop), ExePath(std::move(exePath)), Args(std::move(args)) {
  Ini = std::make_unique<IniFile>(SettingsFilePath(ExePath));
  ft0 = std::make_unique<FT0>(*this);
  convert = std::make_unique<Convert>(*this);
  Plot = std::make_unique<Plot_nmr>(*this);
  Fid = std::make_unique<FidData>(*this);
  MainForm = std::make_unique<TMainForm>(*this);
  Undo = std::make_unique<UndoHistory>(*this);
}

App::~App() = default;

std::string App::ExeDir() const {
  std::string d = ExtractFileDir(ExePath);
  return d.empty() ? std::string("./") : d + "/";
}

}  // namespace sorvel
