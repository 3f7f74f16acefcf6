#include "app/App.h"

#include "analysis/MemoPad.h"
#include "analysis/Shift.h"
#include "app/MainForm.h"
#include "display/Expand.h"
#include "display/Plot_nmr.h"
#include "import/FidData.h"
#include "processing/Nmr_cond.h"
#include "processing/Phase.h"
#include "processing/convert.h"
#include "processing/ft0.h"
#include "settings/IniFile.h"
#include "settings/Setup.h"

namespace sorvel {

App::App(Desktop& desktop, std::string exePath, std::vector<std::string> args)
    : D(desktop), ExePath(std::move(exePath)), Args(std::move(args)) {
  Ini = std::make_unique<IniFile>(SettingsFilePath(ExePath));
  ft0 = std::make_unique<FT0>(*this);
  convert = std::make_unique<Convert>(*this);
  Plot = std::make_unique<Plot_nmr>(*this);
  Fid = std::make_unique<FidData>(*this);
  MainForm = std::make_unique<TMainForm>(*this);
}

App::~App() = default;

std::string App::ExeDir() const {
  std::string d = ExtractFileDir(ExePath);
  return d.empty() ? std::string("./") : d + "/";
}

}  // namespace sorvel
