// Opening data files: the menu command, drops and the command line.
#include <filesystem>

#include "app/App.h"
#include "app/MainForm.h"

namespace sorvel {

void TMainForm::FID1Click() {}
void TMainForm::GetFidFile() {}
void TMainForm::OpenFID() {}
void TMainForm::NewFID() {}
void TMainForm::Droped_File(const std::string& Filename) { (void)Filename; }
void TMainForm::WMDropFiles(const std::vector<std::string>& files) {
  if (!files.empty()) Droped_File(files.front());
}

std::string TMainForm::ExpandShortName(const std::string& ShortName) {
  std::error_code ec;
  auto p = std::filesystem::canonical(ShortName, ec);
  return ec ? ShortName : p.string();
}

}  // namespace sorvel
