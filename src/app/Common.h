// Shared numeric and text helpers used by every module.
#pragma once

#include <cmath>
#include <concepts>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvel {

using Color = std::uint32_t;  // 0x00BBGGRR

// The one way a real becomes an integer. A bare cast of NaN, an infinity or a value outside the
// target type is undefined behaviour, and damaged files bring all three, so every conversion goes
// through these: `CheckedInt` refuses such a value, `ClampedInt` pins it to the nearest limit.
enum class Rounding { HalfEven, TowardZero };

// The integer value of x rounded as asked; empty when x is NaN, infinite or outside T.
template <std::integral T>
std::optional<T> CheckedInt(double x, Rounding how = Rounding::HalfEven) {
  if (!std::isfinite(x)) return std::nullopt;
  const double r = how == Rounding::HalfEven ? std::nearbyint(x) : std::trunc(x);
  // The bounds are powers of two (or 0), so both are exact doubles; max + 1 is the first value out.
  constexpr double lo = static_cast<double>(std::numeric_limits<T>::min());
  constexpr double hiOut = static_cast<double>(std::numeric_limits<T>::max() / 2 + 1) * 2.0;
  if (r < lo || r >= hiOut) return std::nullopt;
  return static_cast<T>(r);
}

// x rounded as asked and pinned to [lo, hi]; NaN gives `ifNaN` (itself pinned).
template <std::integral T>
T ClampedInt(double x, T lo = std::numeric_limits<T>::min(), T hi = std::numeric_limits<T>::max(),
             Rounding how = Rounding::HalfEven, T ifNaN = 0) {
  if (std::isnan(x)) return ifNaN < lo ? lo : (ifNaN > hi ? hi : ifNaN);
  if (const auto v = CheckedInt<T>(x, how)) return *v < lo ? lo : (*v > hi ? hi : *v);
  return x < 0 ? lo : hi;
}

// Round half to the even neighbour (2.5 -> 2, 3.5 -> 4), as every "Round" in the program; values
// beyond the 64-bit range are pinned to it and NaN gives 0.
std::int64_t Round(double x);
// Cut toward zero, pinned the same way.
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
