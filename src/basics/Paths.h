// Paths as text (UTF-8): extension, name and folder, and whether a file or folder exists.
#pragma once

#include <string>

namespace sorvel {

std::string ExtractFileExt(const std::string& path);   // ".cmp", with the dot; "" if none
std::string ChangeFileExt(const std::string& path, const std::string& ext);
std::string ExtractFileName(const std::string& path);
std::string ExtractFileDir(const std::string& path);    // without a trailing separator
bool FileExists(const std::string& path);                // a regular file
bool DirectoryExists(const std::string& path);

// Folder of the executable `exePath`, with a trailing "/".
std::string ExecutableDir(const std::string& exePath);
// Folder holding help/ and examples/, with a trailing "/": the executable's own folder in a build
// tree, ../share/sorvel/ beside it when installed.
std::string ResourceDirOf(const std::string& exePath);

}  // namespace sorvel
