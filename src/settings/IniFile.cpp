/*
 * Wraps the SimpleIni reader as a settings file. The constructor loads the file, and the typed
 * reads parse values out of the loaded copy, giving the default for anything missing or
 * unparsable. Writes change only that copy, and UpdateFile writes all of it back in one atomic
 * replace. SettingsDir and SettingsFilePath choose where the file lives.
 */
#include "settings/IniFile.h"

#define SI_NO_CONVERSION 1
#define SI_IMPLEMENTATION 1
#include <SimpleIni.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

namespace sorvel {

// The library's ANSI-string class under a name of this program's own.
struct IniImpl : CSimpleIniA {};

IniFile::IniFile(std::string path) : path_(std::move(path)), ini_(std::make_unique<IniImpl>()) {
  ini_->SetSpaces(false);  // key=value with no blanks around the equals sign
  Reload();
}

IniFile::~IniFile() = default;

void IniFile::Reload() {
  // Reset comes first so keys gone from the file do not linger; a file that cannot be read leaves
  // the settings empty.
  ini_->Reset();
  std::string text;
  if (ReadWholeFile(path_, text)) ini_->LoadData(text);
}

bool IniFile::ValueExists(const std::string& section, const std::string& key) const {
  // The null default tells a missing key from one stored with an empty value.
  return ini_->GetValue(section.c_str(), key.c_str(), nullptr) != nullptr;
}

std::string IniFile::ReadString(const std::string& section, const std::string& key, const std::string& def) const {
  const char* v = ini_->GetValue(section.c_str(), key.c_str(), nullptr);
  return v ? std::string(v) : def;
}

bool IniFile::TryReadInteger(const std::string& section, const std::string& key, long long& out) const {
  const char* v = ini_->GetValue(section.c_str(), key.c_str(), nullptr);
  if (!v) return false;
  std::string t = Trim(v);
  // Hexadecimal as "0x..." is accepted, as INI readers usually do.
  if (t.size() > 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X')) {
    char* end = nullptr;
    long long r = std::strtoll(t.c_str() + 2, &end, 16);
    // The whole rest must be hex digits: "0x1F" gives 31, "0x1G" fails without trying decimal, and
    // a bare "0x" is too short and goes to the decimal parse.
    if (end && *end == '\0') {
      out = r;
      return true;
    }
    return false;
  }
  return StrToIntStrict(t, out);
}

long long IniFile::ReadInteger(const std::string& section, const std::string& key, long long def) const {
  long long v = 0;
  return TryReadInteger(section, key, v) ? v : def;
}

double IniFile::ReadFloat(const std::string& section, const std::string& key, double def) const {
  const char* v = ini_->GetValue(section.c_str(), key.c_str(), nullptr);
  double r = 0;
  return (v && StrToFloatStrict(v, r)) ? r : def;
}

bool IniFile::ReadBool(const std::string& section, const std::string& key, bool def) const {
  long long v = 0;
  // Any nonzero integer is true; text such as "true" is not an integer and gives def.
  return TryReadInteger(section, key, v) ? v != 0 : def;
}

void IniFile::WriteString(const std::string& section, const std::string& key, const std::string& value) {
  ini_->SetValue(section.c_str(), key.c_str(), value.c_str());
}

void IniFile::WriteInteger(const std::string& section, const std::string& key, long long value) {
  WriteString(section, key, I(value));
}

void IniFile::WriteFloat(const std::string& section, const std::string& key, double value) {
  WriteString(section, key, FloatToStr(value));
}

void IniFile::WriteBool(const std::string& section, const std::string& key, bool value) {
  WriteString(section, key, value ? "1" : "0");
}

bool IniFile::UpdateFile(std::string* error) {
  std::string data;
  if (ini_->Save(data) < 0) {
    if (error) *error = "cannot format " + path_;
    return false;
  }
  // A failure to create the directories is ignored here; the write that follows reports it.
  std::string dir = ExtractFileDir(path_);
  if (!dir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
  }
  return WriteFileAtomically(path_, data, error);
}

std::string SettingsDir(const std::string& executablePath) {
  std::string dir = ExtractFileDir(executablePath);
  // The executable's folder is used as it is when writable; otherwise XDG_CONFIG_HOME, then
  // HOME/.config, then /tmp, each with a Sorvel folder added.
  if (!dir.empty() && ::access(dir.c_str(), W_OK) == 0) return dir;
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  std::string base;
  if (xdg && *xdg) base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home) base = std::string(home) + "/.config";
  else base = "/tmp";
  return base + "/Sorvel";
}

std::string SettingsFilePath(const std::string& executablePath) {
  std::string name = ExtractFileName(executablePath);
  std::string ext = ExtractFileExt(name);
  // The executable's name less its extension names the file, or "sorvel" when nothing is left.
  if (!ext.empty()) name = name.substr(0, name.size() - ext.size());
  if (name.empty()) name = "sorvel";
  return SettingsDir(executablePath) + "/" + name + ".ini";
}

}  // namespace sorvel
