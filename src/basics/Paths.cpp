#include "basics/Paths.h"

#include <filesystem>

namespace sorvel {

namespace fs = std::filesystem;

std::string ExtractFileExt(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return path + ext;
  return path.substr(0, dot) + ext;
}

std::string ExtractFileName(const std::string& path) {
  auto slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string ExtractFileDir(const std::string& path) {
  auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return {};
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(fs::path(path), ec);
}
std::string ExecutableDir(const std::string& exePath) {
  std::string d = ExtractFileDir(exePath);
  return d.empty() ? std::string("./") : d + "/";
}

std::string ResourceDirOf(const std::string& exePath) {
  const std::string exe = ExecutableDir(exePath);
  std::error_code ec;
  if (std::filesystem::is_directory(exe + "help", ec)) return exe;
  const std::filesystem::path installed = std::filesystem::path(exe + "../share/sorvel/").lexically_normal();
  if (std::filesystem::is_directory(installed / "help", ec)) return installed.string();
  return exe;
}

}  // namespace sorvel
