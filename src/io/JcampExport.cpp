#include "io/JcampExport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "basics/TextFormat.h"

namespace sorvel {

namespace {

constexpr const char* CRLF = "\r\n";
constexpr std::size_t LineWidth = 80;

// A number with its first digit replaced by a pseudo-digit: `positive` holds the characters of
// the digits 1..9 for positive values, `negative` those for negative ones, `zero` that of 0.
std::string Pseudo(long long v, char zero, const char* positive, const char* negative) {
  if (v == 0) return std::string(1, zero);
  const std::string digits = std::to_string(v < 0 ? -v : v);
  const int first = digits[0] - '0';
  return std::string(1, (v < 0 ? negative : positive)[first - 1]) + digits.substr(1);
}
std::string Sqz(long long v) { return Pseudo(v, '@', "ABCDEFGHI", "abcdefghi"); }
std::string Dif(long long v) { return Pseudo(v, '%', "JKLMNOPQR", "jklmnopqr"); }
// A count of 2 or more of the same value (the first included).
std::string Dup(long long n) { return Pseudo(n, '?', "STUVWXYZs", "STUVWXYZs"); }

std::string Affn(double v) {
  char b[40];
  std::snprintf(b, sizeof b, "%.10g", v);
  return b;
}

// Abscissas in fixed notation: readers take the number before the first pseudo-digit, exponent-free.
std::string Fixed(double v) {
  char b[48];
  std::snprintf(b, sizeof b, "%.4f", v);
  return b;
}

double AxisHz(long long k, const void* c) {
  const auto* s = static_cast<const JcampSpectrum*>(c);
  return (s->firstPpm - static_cast<double>(k) * s->ppmPerPoint) * s->observeMHz;
}

}  // namespace

std::string DifDupLines(const std::vector<long long>& y, double (*x)(long long, const void*), const void* context) {
  std::string out;
  const auto n = static_cast<long long>(y.size());
  long long k = 0;
  while (k < n) {
    // A line: the abscissa, the first ordinate in full, then differences, repeats shortened.
    std::string line = Fixed(x(k, context)) + Sqz(y[static_cast<std::size_t>(k)]);
    long long last = k;
    std::string pendingDif;
    long long pendingCount = 0;
    auto flush = [&]() {
      if (pendingCount == 0) return std::string();
      std::string t = pendingDif + (pendingCount > 1 ? Dup(pendingCount) : std::string());
      return t;
    };
    long long j = k + 1;
    for (; j < n; ++j) {
      const std::string d = Dif(y[static_cast<std::size_t>(j)] - y[static_cast<std::size_t>(j - 1)]);
      if (pendingCount > 0 && d == pendingDif) {
        const std::string grown = line + pendingDif + Dup(pendingCount + 1);
        if (grown.size() > LineWidth) break;
        ++pendingCount;
      } else {
        const std::string candidate = line + flush() + d;
        if (candidate.size() > LineWidth) break;
        line += flush();
        pendingDif = d;
        pendingCount = 1;
      }
      last = j;
    }
    line += flush();
    out += line + CRLF;
    // The next line opens with the last ordinate again: the check of the differences.
    if (last == k) {
      k = last + 1;
    } else {
      k = last;
      if (k == n - 1) {
        out += Fixed(x(k, context)) + Sqz(y[static_cast<std::size_t>(k)]) + CRLF;
        break;
      }
    }
  }
  return out;
}

std::string JcampSpectrumText(const JcampSpectrum& s) {
  const auto n = static_cast<long long>(s.values.size());
  if (n < 2 || !(s.observeMHz > 0) || !std::isfinite(s.observeMHz) || !std::isfinite(s.firstPpm) ||
      !(s.ppmPerPoint != 0) || !std::isfinite(s.ppmPerPoint))
    return {};
  double most = 0, least = s.values[0], greatest = s.values[0];
  for (double v : s.values) {
    if (!std::isfinite(v)) return {};
    most = std::max(most, std::fabs(v));
    least = std::min(least, v);
    greatest = std::max(greatest, v);
  }
  // Ordinates as integers of up to 9 digits: the rounding is below 1e-9 of the largest value.
  const double factor = most > 0 ? most / 999999999.0 : 1.0;
  std::vector<long long> y(static_cast<std::size_t>(n));
  for (std::size_t k = 0; k < y.size(); ++k) y[k] = std::llround(s.values[k] / factor);
  const double firstHz = AxisHz(0, &s), lastHz = AxisHz(n - 1, &s);

  std::string t;
  auto line = [&t](const std::string& label, const std::string& value) { t += "##" + label + "= " + value + CRLF; };
  line("TITLE", s.title.empty() ? "spectrum" : s.title);
  line("JCAMP-DX", "5.01");
  line("DATA TYPE", "NMR SPECTRUM");
  line("DATA CLASS", "XYDATA");
  line("ORIGIN", "Sorvel");
  line("OWNER", "unknown");
  if (!s.nucleus.empty()) line(".OBSERVE NUCLEUS", "^" + s.nucleus);
  line(".OBSERVE FREQUENCY", Affn(s.observeMHz));
  line(".SHIFT REFERENCE", "INTERNAL, , 1, " + Affn(s.firstPpm));
  for (const auto& [key, value] : s.processing) line("$" + key, value);
  line("XUNITS", "HZ");
  line("YUNITS", "ARBITRARY UNITS");
  line("XFACTOR", "1");
  line("YFACTOR", Affn(factor));
  line("FIRSTX", Affn(firstHz));
  line("LASTX", Affn(lastHz));
  line("DELTAX", Affn((lastHz - firstHz) / static_cast<double>(n - 1)));
  line("MAXY", Affn(greatest));
  line("MINY", Affn(least));
  line("NPOINTS", std::to_string(n));
  line("FIRSTY", Affn(static_cast<double>(y[0]) * factor));
  t += std::string("##XYDATA=(X++(R..R))") + CRLF;
  t += DifDupLines(y, AxisHz, &s);
  t += std::string("##END=") + CRLF;
  return t;
}

}  // namespace sorvel
