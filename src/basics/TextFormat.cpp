#include "basics/TextFormat.h"

#include <fmt/format.h>

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace sorvel {

namespace {

// 10^k as c * 2^s with a 64-bit c (exact for k >= 0, correctly rounded below), k = -27..27.
struct Pow10 {
  std::uint64_t c[55];
  int s[55];
  Pow10() {
    long double p = 1;
    for (int k = 0; k <= 27; ++k, p *= 10) set(k, p);
    static const long double down[28] = {
        1e-0L,  1e-1L,  1e-2L,  1e-3L,  1e-4L,  1e-5L,  1e-6L,  1e-7L,  1e-8L,  1e-9L,  1e-10L, 1e-11L, 1e-12L, 1e-13L,
        1e-14L, 1e-15L, 1e-16L, 1e-17L, 1e-18L, 1e-19L, 1e-20L, 1e-21L, 1e-22L, 1e-23L, 1e-24L, 1e-25L, 1e-26L, 1e-27L};
    for (int k = 1; k <= 27; ++k) set(-k, down[k]);
  }
  void set(int k, long double v) {
    int e = 0;
    const long double f = std::frexp(v, &e);  // f in [0.5, 1): 64 significant bits
    c[k + 27] = static_cast<std::uint64_t>(std::ldexp(f, 64));
    s[k + 27] = e - 64;
  }
};

// The 15 significant digits of ax (> 0, finite) correctly rounded, written to field[1] and
// field[3..16] of an E23 field, and its decimal exponent:
// ax * 10^k as one exact 128-bit product of the mantissas, good to 2^-64 of itself (a few units
// of 1e-5 at 15 digits, against a margin of 2^-10 kept from a rounding tie). Gives up near a tie,
// for subnormal numbers and outside about 1e-13..1e41, where the exact formatter decides.
__extension__ typedef unsigned __int128 u128;

bool e23Digits(double ax, char* field, int& e10) {
  static const Pow10 P;
  static const char pairs[] =
      "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
      "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
      "8081828384858687888990919293949596979899";
  const auto bits = std::bit_cast<std::uint64_t>(ax);
  const int E = static_cast<int>(bits >> 52);
  if (E == 0) return false;
  const std::uint64_t m = (bits & ((std::uint64_t{1} << 52) - 1)) | (std::uint64_t{1} << 52);
  const int q = E - 1075;  // ax = m * 2^q, 2^(q+52) <= ax < 2^(q+53)
  int e = ((q + 52) * 1262611) >> 22;  // floor((q + 52) log10 2): floor(log10 ax), or one less
  for (int tries = 0; tries < 3; ++tries) {
    const int k = 14 - e;
    if (k > 27 || k < -27) return false;
    const u128 prod = static_cast<u128>(m) * P.c[k + 27];
    const int sh = -(q + P.s[k + 27]);  // fraction bits of prod
    if (sh < 12 || sh > 120) return false;
    const auto whole = static_cast<std::uint64_t>(prod >> sh);
    if (whole >= 1000000000000000ULL) { ++e; continue; }
    if (whole < 100000000000000ULL) { --e; continue; }
    const u128 one = static_cast<u128>(1) << sh;
    const u128 frac = prod & (one - 1), half = one >> 1, margin = one >> 10;
    if ((frac > half ? frac - half : half - frac) < margin) return false;
    std::uint64_t n = whole + (frac > half ? 1u : 0u);
    if (n == 1000000000000000ULL) {
      n /= 10;
      ++e;
    }
    // Straight into the field (" d.dddddddddddddd"), two digits at a time: the low 8, then
    // the 6 after the point, then the first.
    auto put = [&](std::uint32_t v, char* end, int count) {
      for (; count > 0; count -= 2) {
        const std::uint32_t d = v / 100, r = v - 100 * d;
        end -= 2;
        std::memcpy(end, pairs + 2 * r, 2);
        v = d;
      }
    };
    const auto low = static_cast<std::uint32_t>(n % 100000000u), high = static_cast<std::uint32_t>(n / 100000000u);
    put(low, field + 17, 8);
    put(high % 1000000u, field + 9, 6);
    field[1] = static_cast<char>('0' + high / 1000000u);
    e10 = e;
    return true;
  }
  return false;
}

}  // namespace

void E23Into(char* r, double x) {
  if (!std::isfinite(x)) {
    const char* t = std::isnan(x) ? "NAN" : (x > 0 ? "+INF" : "-INF");
    const std::size_t n = std::strlen(t);
    std::memset(r, ' ', 23 - n);
    std::memcpy(r + 23 - n, t, n);
    return;
  }
  int exp10 = 0;
  const double ax = std::fabs(x);
  if (ax == 0.0) {
    std::memset(r, '0', 17);
  } else if (!e23Digits(ax, r, exp10)) {
    // The exact path: scientific form with 14 decimals (it rounds 9.99...e0 up to 1.0e+01).
    char buf[40];
    auto res = std::to_chars(buf, buf + sizeof buf - 1, ax, std::chars_format::scientific, 14);
    *res.ptr = '\0';
    r[1] = buf[0];
    std::memcpy(r + 3, buf + 2, 14);
    exp10 = static_cast<int>(std::strtol(std::strchr(buf, 'e') + 1, nullptr, 10));
  }
  r[0] = x < 0 ? '-' : ' ';
  r[2] = '.';
  r[17] = 'E';
  r[18] = exp10 < 0 ? '-' : '+';
  const int a = std::abs(exp10);
  r[19] = static_cast<char>('0' + a / 1000 % 10);
  r[20] = static_cast<char>('0' + a / 100 % 10);
  r[21] = static_cast<char>('0' + a / 10 % 10);
  r[22] = static_cast<char>('0' + a % 10);
}

std::string E23(double x) {
  std::string r(23, ' ');
  E23Into(r.data(), x);
  return r;
}

void AppendE23(std::string& out, double x) {
  const std::size_t n = out.size();
  out.resize(n + 23);
  E23Into(out.data() + n, x);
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

// ---------------------------------------------------------------------------------------------
// Number texts of the dialogs

namespace {

std::string expText(double mant, int e, int mantDecimals, int expDigits, bool plusSign) {
  std::string m = fmt::format("{:.{}f}", mant, mantDecimals);
  std::string es = fmt::format("{:0{}d}", std::abs(e), expDigits < 1 ? 1 : expDigits);
  return m + "E" + (e < 0 ? "-" : (plusSign ? "+" : "")) + es;
}

// Splits |x| rounded to `precision` significant digits into a mantissa 1 <= m < 10 and exponent.
void splitRounded(double x, int precision, double& mant, int& e) {
  if (x == 0) {
    mant = 0;
    e = 0;
    return;
  }
  std::string s = fmt::format("{:.{}e}", x, precision - 1);
  auto p = s.find('e');
  mant = std::strtod(s.substr(0, p).c_str(), nullptr);
  e = std::atoi(s.c_str() + p + 1);
}

std::string trimZeros(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

}  // namespace

std::string FloatToStrF(double x, FloatFormat format, int precision, int digits) {
  if (std::isnan(x)) return "NAN";
  if (std::isinf(x)) return x > 0 ? "INF" : "-INF";
  precision = std::clamp(precision, 1, 18);
  double mant = 0;
  int e = 0;
  splitRounded(x, precision, mant, e);
  const double rounded = mant * std::pow(10.0, e);
  switch (format) {
    case FloatFormat::Exponent:
      return expText(mant, e, precision - 1, digits, true);
    case FloatFormat::Fixed: {
      if (e >= precision) return expText(mant, e, precision - 1, std::clamp(digits, 0, 4), true);
      std::string s = fmt::format("{:.{}f}", rounded, std::max(digits, 0));
      if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
      return s;
    }
    case FloatFormat::General:
      break;
  }
  if (x == 0) return "0";
  if (e >= precision || e < -5) {
    std::string m = trimZeros(fmt::format("{:.{}f}", mant, precision - 1));
    return m + "E" + (e < 0 ? "-" : "") + fmt::format("{:0{}d}", std::abs(e), std::max(digits, 1));
  }
  const int dec = std::max(0, precision - 1 - e);
  return trimZeros(fmt::format("{:.{}f}", rounded, dec));
}

}  // namespace sorvel
