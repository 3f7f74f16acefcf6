/*
 * Implements the shared numeric and text helpers. Reals become integers through ClampedInt,
 * numbers are written as fixed-width text for files, and text is parsed with std::from_chars so
 * the decimal point never depends on the locale. Paths are split on '/', and whole files are read
 * and written atomically with POSIX calls. E23 first tries a fast long double path (e23Digits) and
 * falls back to std::to_chars when that path cannot be sure of the rounding. The parse helpers
 * share parseDouble, which skips one leading '+' that from_chars would refuse.
 */
#include "app/Common.h"

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace sorvel {

namespace fs = std::filesystem;

// Half-even rounding with the int64 limits as bounds; NaN gives 0.
std::int64_t Round(double x) { return ClampedInt<std::int64_t>(x); }

std::int64_t Trunc(double x) {
  return ClampedInt<std::int64_t>(x, INT64_MIN, INT64_MAX, Rounding::TowardZero);
}

namespace {

// Writes the 15 significant digits of ax (> 0) correctly rounded, and its decimal exponent, with
// long double arithmetic. Gives up (false) near a rounding tie or out of the exact power range, where
// the exact formatter decides; spectrum files are mostly written through here, so it must be quick.
bool e23Digits(double ax, char* digits, int& e10) {
  // The powers of ten 1e0 to 1e27; they bound the scale k checked below.
  static const long double pow10[28] = {
      1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
      1e14L, 1e15L, 1e16L, 1e17L, 1e18L, 1e19L, 1e20L, 1e21L, 1e22L, 1e23L, 1e24L, 1e25L, 1e26L, 1e27L};
  // A first guess at the decimal exponent, for 1.5 it is 0; log10 can be off by one near powers of
  // ten, so the loop corrects it.
  int e = static_cast<int>(std::floor(std::log10(ax)));
  // Each try either accepts the digits or moves e by one, so three tries cover the off-by-one
  // guess.
  for (int tries = 0; tries < 3; ++tries) {
    const int k = 14 - e;
    // The scale must be an entry of pow10.
    if (k > 27 || k < -27) return false;
    const long double v = k >= 0 ? static_cast<long double>(ax) * pow10[k] : static_cast<long double>(ax) / pow10[-k];
    // v must hold exactly 15 integer digits, 1e14 <= v < 1e15; for 1.5, k = 14 gives v = 1.5e14.
    if (v >= 1e15L) { ++e; continue; }
    if (v < 1e14L) { --e; continue; }
    const long double fl = std::floor(v);
    const long double frac = v - fl;
    // A fraction this close to .5 could round either way in long double, so the exact formatter
    // decides.
    if (std::fabs(frac - 0.5L) < 1e-3L) return false;
    auto m = static_cast<std::uint64_t>(fl) + (frac > 0.5L ? 1u : 0u);
    // Rounding up can carry, 999999999999999.7 becomes 1e15, so one digit is dropped and the
    // exponent rises.
    if (m >= 1000000000000000ULL) {
      m /= 10;
      ++e;
    }
    // The 15 digits are written from the last one backwards; for 1.5 they are 150000000000000.
    for (int d = 14; d >= 0; --d) {
      digits[d] = static_cast<char>('0' + m % 10);
      m /= 10;
    }
    e10 = e;
    return true;
  }
  return false;
}

}  // namespace

// Builds the text by fixed positions: sign or blank, first digit, '.', 14 digits, 'E', exponent
// sign and four exponent digits.
std::string E23(double x) {
  // NaN and the infinities are right-aligned in the same 23 columns, so file columns stay aligned.
  if (!std::isfinite(x)) {
    std::string t = std::isnan(x) ? "NAN" : (x > 0 ? "+INF" : "-INF");
    return fmt::format("{:>23}", t);
  }
  char digits[15];
  int exp10 = 0;
  const double ax = std::fabs(x);
  // Zero gives " 0.00000000000000E+0000"; -0.0 is not below zero, so it gets no '-'.
  if (ax == 0.0) {
    std::memset(digits, '0', sizeof digits);
  } else if (!e23Digits(ax, digits, exp10)) {
    // The exact path: scientific form with 14 decimals (it rounds 9.99...e0 up to 1.0e+01).
    char buf[40];
    // Fifteen significant digits in scientific form, for example "1.50000000000000e+00"; the
    // exponent follows the 'e'.
    auto res = std::to_chars(buf, buf + sizeof buf - 1, ax, std::chars_format::scientific, 14);
    *res.ptr = '\0';
    // Skips the '.' at buf[1], keeping the first digit and the 14 decimals.
    digits[0] = buf[0];
    std::memcpy(digits + 1, buf + 2, 14);
    exp10 = static_cast<int>(std::strtol(std::strchr(buf, 'e') + 1, nullptr, 10));
  }
  std::string r(23, ' ');
  // Column 0 holds the sign; for a positive value it stays blank.
  if (x < 0) r[0] = '-';
  r[1] = digits[0];
  r[2] = '.';
  std::memcpy(&r[3], digits + 1, 14);
  r[17] = 'E';
  r[18] = exp10 < 0 ? '-' : '+';
  // The exponent is always written with four digits, for example E-0012.
  const int a = std::abs(exp10);
  r[19] = static_cast<char>('0' + a / 1000 % 10);
  r[20] = static_cast<char>('0' + a / 100 % 10);
  r[21] = static_cast<char>('0' + a / 10 % 10);
  r[22] = static_cast<char>('0' + a % 10);
  return r;
}

// Width and precision come in as nested format arguments; a wider value is not cut.
std::string Fw(double x, int w, int d) { return fmt::format("{:>{}.{}f}", x, w, d); }

std::string Iw(long long v, int w) { return fmt::format("{:>{}}", v, w); }

std::string I(long long v) { return fmt::format("{}", v); }

// All-blank text gives an empty string.
std::string Trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n\f\v");
  return std::string(s.substr(b, e - b + 1));
}

std::string ToLower(std::string_view s) {
  std::string r(s);
  // Only ASCII letters change; bytes from 128 up, as in UTF-8 sequences, are kept.
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char ch) {
    return static_cast<char>(ch < 128 ? std::tolower(ch) : ch);
  });
  return r;
}

std::string ToUpper(std::string_view s) {
  std::string r(s);
  std::transform(r.begin(), r.end(), r.begin(), [](unsigned char ch) {
    return static_cast<char>(ch < 128 ? std::toupper(ch) : ch);
  });
  return r;
}

// used counts from the start of t, including a skipped '+'.
static bool parseDouble(std::string_view t, double& out, std::size_t& used) {
  // from_chars does not accept a leading '+'
  std::size_t off = 0;
  if (!t.empty() && t[0] == '+') off = 1;
  // After one '+' has been skipped, a second sign is refused, so "+-5" fails.
  if (off < t.size() && (t[off] == '+' || t[off] == '-') && off == 1) return false;
  auto r = std::from_chars(t.data() + off, t.data() + t.size(), out, std::chars_format::general);
  if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return false;
  if (r.ec == std::errc::result_out_of_range) return false;
  // Out-of-range values fail above, so out is only set to a finite, in-range parse.
  used = static_cast<std::size_t>(r.ptr - t.data());
  return true;
}

bool StrToFloatStrict(std::string_view text, double& out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  double v = 0;
  std::size_t used = 0;
  // Trailing characters fail the strict form: "1.5x" parses 3 of 4 characters.
  if (!parseDouble(t, v, used) || used != t.size()) return false;
  out = v;
  return true;
}

bool StrToIntStrict(std::string_view text, long long& out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  // A leading '+' is skipped because from_chars does not accept it.
  std::size_t off = (t[0] == '+') ? 1 : 0;
  long long v = 0;
  auto r = std::from_chars(t.data() + off, t.data() + t.size(), v);
  if (r.ec != std::errc() || r.ptr != t.data() + t.size()) return false;
  out = v;
  return true;
}

bool StrToFloatPrefix(std::string_view text, double& out) {
  std::size_t b = 0;
  while (b < text.size() && (text[b] == ' ' || text[b] == '\t')) ++b;
  double v = 0;
  std::size_t used = 0;
  // Only spaces and tabs are skipped; "2.5mm" gives 2.5.
  if (!parseDouble(text.substr(b), v, used) || used == 0) return false;
  out = v;
  return true;
}

// For example 0.1 prints as "0.1", but 0.1 + 0.2 prints as "0.3" at 15 digits, which does not read
// back, so it becomes "0.30000000000000004".
std::string FloatToStr(double x) {
  std::string s = fmt::format("{:.15g}", x);
  double back = 0;
  if (!StrToFloatStrict(s, back) || back != x) s = fmt::format("{:.17g}", x);
  return s;
}

std::string ExtractFileExt(const std::string& path) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  // A dot before the last '/' belongs to a folder, so "a.b/c" has no extension.
  if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
  return path.substr(dot);
}

std::string ChangeFileExt(const std::string& path, const std::string& ext) {
  auto slash = path.find_last_of('/');
  auto dot = path.find_last_of('.');
  // With no extension, ext is appended to the whole path.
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
  // The root keeps its "/", so "/x" gives "/" and "x" gives "".
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

bool FileExists(const std::string& path) {
  std::error_code ec;
  // The error_code overload reports problems as false instead of throwing.
  return !path.empty() && fs::is_regular_file(fs::path(path), ec);
}

bool DirectoryExists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_directory(fs::path(path), ec);
}

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
  // A directory or a missing path fails here, and out stays cleared.
  if (!FileExists(path)) return false;
  std::ifstream f(path, std::ios::binary);
  if (!f) return false;
  std::ostringstream ss;
  ss << f.rdbuf();
  if (f.bad()) return false;
  out = ss.str();
  return true;
}

bool WriteFileAtomically(const std::string& path, std::string_view content, std::string* error) {
  auto fail = [&](const std::string& why) {
    if (error) *error = why;
    return false;
  };
  std::string dir = ExtractFileDir(path);
  if (dir.empty()) dir = ".";
  // The hidden temporary file sits in the target's folder, so the rename stays within one file
  // system.
  std::string tmpl = dir + "/." + ExtractFileName(path) + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  // mkstemp replaces the XXXXXX and creates the file without clashing with an existing name.
  int fd = ::mkstemp(name.data());
  if (fd < 0) return fail(path + ": " + std::strerror(errno));
  std::string tmp(name.data());
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      // A write cut by a signal is retried; any other error drops the temporary file.
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return fail(path + ": " + std::strerror(e));
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  // Keep the permissions of the file being replaced.
  struct stat st {};
  // A replaced file keeps its mode bits; a new file gets 0644.
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  else ::fchmod(fd, 0644);
  // The data is flushed to disk before the rename, so the target never points at unwritten
  // content.
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return fail(path + ": " + std::strerror(e));
  }
  // The rename replaces the target in one step; if it fails, the old file stays and the temporary
  // one is removed.
  if (std::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return fail(path + ": " + std::strerror(e));
  }
  return true;
}

bool ResetReadOnly(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // A file the owner can already write is left unchanged.
  if (st.st_mode & S_IWUSR) return true;
  return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

}  // namespace sorvel
