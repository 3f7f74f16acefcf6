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

std::int64_t Round(double x) { return static_cast<std::int64_t>(std::nearbyint(x)); }

std::int64_t Trunc(double x) { return static_cast<std::int64_t>(std::trunc(x)); }

std::string E23(double x) {
  if (!std::isfinite(x)) {
    std::string t = std::isnan(x) ? "NAN" : (x > 0 ? "+INF" : "-INF");
    return fmt::format("{:>23}", t);
  }
  // 14 decimals, exponent with sign and four digits.
  int exp10 = 0;
  double mant = 0.0;
  if (x != 0.0) {
    std::string s = fmt::format("{:.14e}", x);  // d.ddddddddddddddde[+-]xx
    auto epos = s.find('e');
    exp10 = std::stoi(s.substr(epos + 1));
    mant = std::stod(s.substr(0, epos));
  }
  std::string m = fmt::format("{:.14f}", std::fabs(mant));
  return fmt::format("{}{}E{}{:04d}", x < 0 ? "-" : " ", m, exp10 < 0 ? '-' : '+', std::abs(exp10));
}

std::string Fw(double x, int w, int d) { return fmt::format("{:>{}.{}f}", x, w, d); }

std::string Iw(long long v, int w) { return fmt::format("{:>{}}", v, w); }

std::string I(long long v) { return fmt::format("{}", v); }

std::string Trim(std::string_view s) {
  auto b = s.find_first_not_of(" \t\r\n\f\v");
  if (b == std::string_view::npos) return {};
  auto e = s.find_last_not_of(" \t\r\n\f\v");
  return std::string(s.substr(b, e - b + 1));
}

std::string ToLower(std::string_view s) {
  std::string r(s);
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

static bool parseDouble(std::string_view t, double& out, std::size_t& used) {
  // from_chars does not accept a leading '+'
  std::size_t off = 0;
  if (!t.empty() && t[0] == '+') off = 1;
  if (off < t.size() && (t[off] == '+' || t[off] == '-') && off == 1) return false;
  auto r = std::from_chars(t.data() + off, t.data() + t.size(), out, std::chars_format::general);
  if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return false;
  if (r.ec == std::errc::result_out_of_range) return false;
  used = static_cast<std::size_t>(r.ptr - t.data());
  return true;
}

bool StrToFloatStrict(std::string_view text, double& out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
  double v = 0;
  std::size_t used = 0;
  if (!parseDouble(t, v, used) || used != t.size()) return false;
  out = v;
  return true;
}

bool StrToIntStrict(std::string_view text, long long& out) {
  std::string t = Trim(text);
  if (t.empty()) return false;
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
  if (!parseDouble(text.substr(b), v, used) || used == 0) return false;
  out = v;
  return true;
}

std::string FloatToStr(double x) {
  std::string s = fmt::format("{:.15g}", x);
  double back = 0;
  if (!StrToFloatStrict(s, back) || back != x) s = fmt::format("{:.17g}", x);
  return s;
}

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

bool ReadWholeFile(const std::string& path, std::string& out) {
  out.clear();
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
  std::string tmpl = dir + "/." + ExtractFileName(path) + ".XXXXXX";
  std::vector<char> name(tmpl.begin(), tmpl.end());
  name.push_back('\0');
  int fd = ::mkstemp(name.data());
  if (fd < 0) return fail(path + ": " + std::strerror(errno));
  std::string tmp(name.data());
  const char* p = content.data();
  std::size_t left = content.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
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
  if (::stat(path.c_str(), &st) == 0) ::fchmod(fd, st.st_mode & 07777);
  else ::fchmod(fd, 0644);
  if (::fsync(fd) != 0 || ::close(fd) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return fail(path + ": " + std::strerror(e));
  }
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
  if (st.st_mode & S_IWUSR) return true;
  return ::chmod(path.c_str(), (st.st_mode & 07777) | S_IWUSR) == 0;
}

}  // namespace sorvel
