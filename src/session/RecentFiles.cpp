#include "session/RecentFiles.h"

#include <algorithm>

#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "io/IniFile.h"

namespace sorvel {

namespace {
std::string key(std::size_t k) { return "File" + I(static_cast<long long>(k) + 1); }
}  // namespace

void RecentFiles::Load(const IniFile& ini) {
  files_.clear();
  for (std::size_t k = 0; k < Max; ++k) {
    const std::string f = ini.ReadString(Section, key(k), "");
    if (!f.empty() && std::find(files_.begin(), files_.end(), f) == files_.end()) files_.push_back(f);
  }
}

void RecentFiles::Save(IniFile& ini) const {
  // Every key is written, so entries dropped since the start do not linger in the file.
  for (std::size_t k = 0; k < Max; ++k) ini.WriteString(Section, key(k), k < files_.size() ? files_[k] : "");
}

void RecentFiles::Add(const std::string& path) {
  if (path.empty()) return;
  Remove(path);
  files_.insert(files_.begin(), path);
  if (files_.size() > Max) files_.resize(Max);
}

void RecentFiles::Remove(const std::string& path) {
  files_.erase(std::remove(files_.begin(), files_.end(), path), files_.end());
}

const std::vector<std::string>& RecentFiles::Existing() {
  // A data set may be a folder (a Bruker experiment, a Varian .fid folder) as well as a file.
  files_.erase(std::remove_if(files_.begin(), files_.end(),
                              [](const std::string& f) { return !FileExists(f) && !DirectoryExists(f); }),
               files_.end());
  return files_;
}

}  // namespace sorvel
