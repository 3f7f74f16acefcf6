// Shared numeric and text helpers used by every module.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvel {

using Color = std::uint32_t;  // 0x00BBGGRR

// Round half to the even neighbour (2.5 -> 2, 3.5 -> 4), as every "Round" in the program.
std::int64_t Round(double x);
// Cut toward zero.
std::int64_t Trunc(double x);

// E23: a real in exactly 23 characters, " 1.50000000000000E+0000" for 1.5, correctly rounded
// to 15 significant digits. E23Into writes them to out[0..22]; AppendE23 adds them to a text.
std::string E23(double x);
void E23Into(char* out, double x);
void AppendE23(std::string& out, double x);
// F(w:d): fixed notation with d decimals, right-aligned in at least w characters.
std::string Fw(double x, int w, int d);
// I(w): integer right-aligned in at least w characters; I: the digits only.
std::string Iw(long long v, int w);
std::string I(long long v);

// Locale-independent conversions: the decimal point is always ".".
// Strict forms succeed only when the whole text (blanks trimmed) is a number.
bool StrToFloatStrict(std::string_view text, double& out);
bool StrToIntStrict(std::string_view text, long long& out);
// Lenient form: reads the longest numeric prefix after leading blanks; false when there is none.
bool StrToFloatPrefix(std::string_view text, double& out);
// Shortest general form that reads back to the same double ("%.15g" widened when needed).
std::string FloatToStr(double x);

std::string Trim(std::string_view s);
std::string ToLower(std::string_view s);
std::string ToUpper(std::string_view s);

// Path helpers (UTF-8 paths).
std::string ExtractFileExt(const std::string& path);   // ".cmp", with the dot; "" if none
std::string ChangeFileExt(const std::string& path, const std::string& ext);
std::string ExtractFileName(const std::string& path);
std::string ExtractFileDir(const std::string& path);    // without a trailing separator
bool FileExists(const std::string& path);                // a regular file
bool DirectoryExists(const std::string& path);

// Reads a whole file; false with an empty result when it cannot be read.
bool ReadWholeFile(const std::string& path, std::string& out);
// Writes a file so that a failure part-way never leaves a damaged file in place of the old one:
// the content goes to a temporary file in the same folder, is flushed, then renamed over the target.
// On failure `error` names the reason and the old file is untouched.
// FileSync::Later (batches writing many new files): a file that did not exist yet is not flushed
// to the disk one by one; the batch calls SyncFolder once at its end. A file that is replaced is
// always flushed before the rename.
enum class FileSync { Now, Later };
bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error = nullptr,
                         FileSync sync = FileSync::Now);
// Flushes everything written to the file system of `dir`, and the folder itself, to the disk.
bool SyncFolder(const std::string& dir, std::string* error = nullptr);

// "File attribute reset": gives the owner write permission; false when that is impossible.
bool ResetReadOnly(const std::string& path);

}  // namespace sorvel
