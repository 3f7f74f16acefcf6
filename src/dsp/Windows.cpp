#include "dsp/Windows.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace sorvel::dsp {

namespace {

std::int32_t Room(std::span<double> re, std::span<double> im) {
  return static_cast<std::int32_t>(std::min({re.size(), im.size(), std::size_t{0x7fffffff}}));
}

bool UsableWidth(double fr) { return std::isnormal(fr) && fr > 0; }

// Start of the taper: round(0.9 acquired), halves to even.
std::int32_t TaperStart(std::int32_t o) { return static_cast<std::int32_t>(std::nearbyint(o * 0.9)); }

}  // namespace

Status ExpWindow(std::span<double> re, std::span<double> im, std::int32_t acquired, double lb, double fr) {
  if (!UsableWidth(fr)) return Fail(Fault::NoWidth);
  const std::int32_t o = std::min(acquired, Room(re, im));
  double* r = re.data();
  double* m = im.data();
  const double bf = lb * 3.1415926535 / fr;
  const double fc0 = std::exp(-bf);
  double fc = fc0;
  // One exponential and a running product: point ii (1-based) gets fc0^(ii-1).
  for (std::int32_t i = 1; i < o; ++i) {
    r[i] = r[i] * fc;
    m[i] = m[i] * fc;
    fc = fc * fc0;
  }
  if (o >= 1) {
    const std::int32_t d90 = TaperStart(o);
    if (o == d90) {
      // Too short to ramp: the ramp would end at zero on the last point anyway.
      r[o - 1] = 0;
      m[o - 1] = 0;
    } else {
      const double ft = std::exp(-bf * d90 / o);
      for (std::int32_t ii = d90; ii <= o; ++ii) {
        const double sc = ft / (o - d90) * (o - ii);
        r[ii - 1] = r[ii - 1] * sc;
        m[ii - 1] = m[ii - 1] * sc;
      }
    }
  }
  return Ok();
}

Status GaussWindow(std::span<double> re, std::span<double> im, std::int32_t acquired, double lb, double fr) {
  if (!UsableWidth(fr)) return Fail(Fault::NoWidth);
  using X = long double;  // extended precision where the platform has it
  const std::int32_t o = std::min(acquired, Room(re, im));
  double* r = re.data();
  double* m = im.data();
  const X b = 1.8867186680562387756L;
  const X L = lb;
  const X bf = (b * L) * (b * L) + 2 * L * L * b * b;
  const X fr2 = static_cast<X>(fr) * static_cast<X>(fr);
  // The factor of point ii is exp(-bf ii^2 / fr^2). Up to the taper it is taken exactly at the
  // first point of every block of K; within a block, from its first point i0 on,
  //   f(i0 + j) = f(i0) * G^j * H[j],  G = exp(-2 bf i0 / fr^2),  H[j] = exp(-bf j^2 / fr^2),
  // with G^j as a running product: two exponentials per block instead of one per point, and the
  // rounding of at most K + 3 extended products (far below a double's last bit). The tapered
  // points are rounded twice (factor, then taper), so they take their factors exactly.
  const std::int32_t d90 = o >= 1 ? TaperStart(o) : 0;
  const std::int32_t head = std::min(o, d90 - 1);  // points before the taper
  constexpr std::int32_t K = 64;
  std::array<X, K> H;
  const std::int32_t hn = std::min(K, std::max(head, 0));
  for (std::int32_t j = 0; j < hn; ++j) H[j] = std::exp(-bf * ((static_cast<X>(j) * j) / fr2));
  auto exact = [&](std::int32_t ii) {
    return std::exp(-bf * ((static_cast<X>(ii) * static_cast<X>(ii)) / fr2));  // ii*ii overflows 32 bits
  };
  for (std::int32_t i0 = 1; i0 <= head; i0 += K) {
    const X f0 = exact(i0);
    const X G = std::exp(-bf * ((2 * static_cast<X>(i0)) / fr2));
    r[i0 - 1] = static_cast<double>(f0 * r[i0 - 1]);
    m[i0 - 1] = static_cast<double>(f0 * m[i0 - 1]);
    const std::int32_t n = std::min(K, head - i0 + 1);
    X Gj = 1;
    for (std::int32_t j = 1; j < n; ++j) {
      Gj *= G;
      const X fc = f0 * (Gj * H[j]);
      r[i0 + j - 1] = static_cast<double>(fc * r[i0 + j - 1]);
      m[i0 + j - 1] = static_cast<double>(fc * m[i0 + j - 1]);
    }
  }
  X fc = 1;
  for (std::int32_t ii = std::max(head, 0) + 1; ii <= o; ++ii) {
    fc = exact(ii);
    r[ii - 1] = static_cast<double>(fc * r[ii - 1]);
    m[ii - 1] = static_cast<double>(fc * m[ii - 1]);
  }
  if (o >= 1) {
    if (o == d90) {
      r[o - 1] = 0;
      m[o - 1] = 0;
    } else {
      // the taper starts from the last factor
      for (std::int32_t ii = d90; ii <= o; ++ii) {
        const X sc = fc / (o - d90) * (o - ii);
        r[ii - 1] = static_cast<double>(r[ii - 1] * sc);
        m[ii - 1] = static_cast<double>(m[ii - 1] * sc);
      }
    }
  }
  return Ok();
}

void ApplyWeights(std::span<double> re, std::span<double> im, std::span<const double> weights) {
  const std::size_t n = std::min({re.size(), im.size(), weights.size()});
  for (std::size_t i = 0; i < n; ++i) {
    const double w = weights[i];
    re[i] = re[i] * w;
    im[i] = im[i] * w;
  }
}

namespace {

// Length of the longest prefix of `t` of the form [+-]digits[.digits][(e|E)[+-]digits]
// (".5" and "5." are accepted too); 0 when there is none.
std::size_t NumberPrefix(std::string_view t) {
  std::size_t i = 0;
  auto digits = [&](std::size_t& k) {
    const std::size_t b = k;
    while (k < t.size() && t[k] >= '0' && t[k] <= '9') ++k;
    return k - b;
  };
  if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
  std::size_t mant = digits(i);
  if (i < t.size() && t[i] == '.') {
    std::size_t k = i + 1;
    const std::size_t frac = digits(k);
    if (mant + frac > 0) {
      i = k;
      mant += frac;
    }
  }
  if (mant == 0) return 0;
  if (i < t.size() && (t[i] == 'e' || t[i] == 'E')) {
    std::size_t k = i + 1;
    if (k < t.size() && (t[k] == '+' || t[k] == '-')) ++k;
    if (digits(k) > 0) i = k;
  }
  return i;
}

bool ParseWeight(std::string_view tok, double& w) {
  const std::size_t len = NumberPrefix(tok);
  if (len == 0) return false;
  std::string_view num = tok.substr(0, len);
  if (num[0] == '+') num.remove_prefix(1);
  const auto r = std::from_chars(num.data(), num.data() + num.size(), w, std::chars_format::general);
  if (r.ec == std::errc::result_out_of_range) {
    // A vanishing weight underflows to 0; an overflowing one is refused.
    const auto e = num.find_first_of("eE");
    if (e != std::string_view::npos && e + 1 < num.size() && num[e + 1] == '-') {
      w = 0;
      return true;
    }
    return false;
  }
  return r.ec == std::errc() && std::isfinite(w);
}

bool Blank(char ch) { return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n' || ch == '\f' || ch == '\v'; }
bool Numeric(char ch) {
  return (ch >= '0' && ch <= '9') || ch == '.' || ch == '+' || ch == '-' || ch == 'e' || ch == 'E';
}

}  // namespace

Weights ParseWeights(std::string_view text, std::size_t limit) {
  Weights out;
  std::int64_t line = 1;
  std::size_t p = 0;
  const std::size_t end = text.size();
  while (out.values.size() < limit) {
    while (p < end && Blank(text[p])) {
      if (text[p] == '\n') ++line;
      ++p;
    }
    if (p == end) break;
    const std::size_t b = p;
    while (p < end && Numeric(text[p]) && p - b < 80) ++p;
    double w = 0;
    if (!ParseWeight(text.substr(b, p - b), w)) {
      out.status = Fail(Fault::WindowNumber, line);
      out.values.clear();
      return out;
    }
    out.values.push_back(w);
    // The rest of the line is a comment.
    while (p < end && text[p] != '\n') ++p;
  }
  return out;
}

}  // namespace sorvel::dsp
