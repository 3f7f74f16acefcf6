// A temporary folder removed at the end of a test, and helpers for writing fixture files.
#pragma once

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <string_view>

namespace sorvel::test {

class TempDir {
 public:
  TempDir() {
    std::random_device rd;
    path_ = std::filesystem::temp_directory_path() / ("sorvel-test-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(path_);
  }
  ~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  std::string path() const { return path_.string(); }
  std::string file(std::string_view name) const { return (path_ / name).string(); }
  std::string write(std::string_view name, std::string_view content) const {
    std::string p = file(name);
    std::ofstream(p, std::ios::binary) << content;
    return p;
  }
  std::string copy(const std::string& from, std::string_view name) const {
    std::string p = file(name);
    std::filesystem::copy_file(from, p, std::filesystem::copy_options::overwrite_existing);
    std::filesystem::permissions(p, std::filesystem::perms::owner_write, std::filesystem::perm_options::add);
    return p;
  }
  // A folder copied in as the user's own: its parents made, everything in it writable whatever the
  // source's modes (the shared data are read-only, and the program writes beside the data).
  std::string copyTree(const std::string& from, std::string_view name) const {
    namespace fs = std::filesystem;
    const fs::path p = path_ / name;
    fs::create_directories(p.parent_path());
    fs::copy(from, p, fs::copy_options::recursive);
    fs::permissions(p, fs::perms::owner_write, fs::perm_options::add);
    for (const auto& e : fs::recursive_directory_iterator(p))
      fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
    return p.string();
  }

 private:
  std::filesystem::path path_;
};

inline std::string readFile(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

}  // namespace sorvel::test
