#include "dsp/Phase.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cmath>
#include <vector>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sorvel::dsp {

namespace {

// The one phase rotation of the program: the angle of point 1, then a fixed step per point,
// advanced by rotating (c, s) (one sine and cosine pair for the start, one for the step).
// f(i, c, s) is called for i = 0..count-1 in order, i counting from point `first` (1-based). From
// point 1 the arithmetic is the whole spectrum's to the last bit; a later start jumps there at once.
template <class F>
void ForEachTurn(std::int32_t N, const PhaseAngles& a, F&& f, std::int32_t first = 1, std::int32_t count = -1) {
  if (N < 1) return;
  if (count < 0) count = N;
  const double q1 = 5 * a.p1 / N;
  const double pdz = a.pdiz / N;
  const double sk = a.skew / N;
  // The pivot comes from files and dialogs: differences in double, as an int could overflow.
  double a0 = ((pdz + sk) * (N / 2 - 1) + ((static_cast<double>(a.pivot) - 1) * q1 + a.p0)) * Deg;
  const double d = (q1 + sk + pdz) * (-Deg);
  if (first > 1) a0 += static_cast<double>(first - 1) * d;
  double c = std::cos(a0), s = std::sin(a0);
  const double cd = std::cos(d), sd = std::sin(d);
  for (std::int32_t i = 0; i < count; ++i) {
    const double c2 = c * cd - s * sd;
    s = s * cd + c * sd;
    c = c2;
    f(i, c, s);
  }
}

// The factors of the whole spectrum for the last angles phased on this thread. The rows and
// columns of a 2D pass and the members of a series phase many spectra of one length with one or
// two sets of angles; kept, the factors make each of those a product of arrays instead of a
// serial recurrence. Longer spectra are phased once at a time: they are not kept.
struct Factors {
  std::int32_t n = 0;
  PhaseAngles a;
  std::vector<double> c, s;
};

constexpr std::int32_t MaxKeptFactors = 1 << 16;

// Bit for bit: -0 and 0 may give factors of other signs.
bool SameAngles(const PhaseAngles& x, const PhaseAngles& y) {
  auto same = [](double u, double v) { return std::bit_cast<std::uint64_t>(u) == std::bit_cast<std::uint64_t>(v); };
  return same(x.p0, y.p0) && same(x.p1, y.p1) && x.pivot == y.pivot && same(x.pdiz, y.pdiz) && same(x.skew, y.skew);
}

// The kept factors for n points and angles a, or null; `fresh` is then the set to fill (the
// older of the two), marked empty until it is filled.
const Factors* KeptFactors(std::int32_t n, const PhaseAngles& a, Factors*& fresh) {
  thread_local std::array<Factors, 2> kept;
  thread_local std::size_t older = 0;
  for (std::size_t k = 0; k < kept.size(); ++k)
    if (kept[k].n == n && SameAngles(kept[k].a, a)) {
      older = 1 - k;
      return &kept[k];
    }
  fresh = &kept[older];
  older = 1 - older;
  fresh->n = 0;
  fresh->a = a;
  fresh->c.resize(static_cast<std::size_t>(n));
  fresh->s.resize(static_cast<std::size_t>(n));
  return nullptr;
}

}  // namespace

void Phase(std::span<const double> re, std::span<const double> im, std::span<double> out, const PhaseAngles& a) {
  const double* sr = re.data();
  const double* si = im.data();
  double* yr = out.data();
  const auto n = static_cast<std::int32_t>(out.size());
  if (n < 1) return;
  Factors* fresh = nullptr;
  const Factors* f = n <= MaxKeptFactors ? KeptFactors(n, a, fresh) : nullptr;
  if (f) {
    // The same products and sum as the recurrence's below, so the same bits.
    const double* c = f->c.data();
    const double* s = f->s.data();
    for (std::int32_t i = 0; i < n; ++i) yr[i] = c[i] * sr[i] + s[i] * si[i];
    return;
  }
  if (!fresh) {
    ForEachTurn(n, a, [&](std::int32_t i, double c, double s) { yr[i] = c * sr[i] + s * si[i]; });
    return;
  }
  double* kc = fresh->c.data();
  double* ks = fresh->s.data();
  ForEachTurn(n, a, [&](std::int32_t i, double c, double s) {
    kc[i] = c;
    ks[i] = s;
    yr[i] = c * sr[i] + s * si[i];
  });
  fresh->n = n;
}

void PhaseRange(std::span<const double> re, std::span<const double> im, std::int32_t N, std::int32_t first,
                std::span<double> out, const PhaseAngles& a) {
  if (first < 1 || N < 1) return;
  const std::size_t have = std::min({static_cast<std::size_t>(N), re.size(), im.size()});
  if (static_cast<std::size_t>(first) > have) return;
  const auto count = static_cast<std::int32_t>(std::min(out.size(), have - static_cast<std::size_t>(first) + 1));
  const double* sr = re.data() + (first - 1);
  const double* si = im.data() + (first - 1);
  double* yr = out.data();
  ForEachTurn(N, a, [&](std::int32_t i, double c, double s) { yr[i] = c * sr[i] + s * si[i]; }, first, count);
}

void Rotate(std::span<const double> re, std::span<const double> im, std::span<double> outRe, std::span<double> outIm,
            const PhaseAngles& a) {
  const double* sr = re.data();
  const double* si = im.data();
  double* r = outRe.data();
  double* m = outIm.data();
  ForEachTurn(static_cast<std::int32_t>(outRe.size()), a, [&](std::int32_t i, double c, double s) {
    const double x = sr[i], y = si[i];
    r[i] = c * x + s * y;
    m[i] = -s * x + c * y;
  });
}

void RotationFactors(std::span<double> cosv, std::span<double> sinv, const PhaseAngles& a) {
  ForEachTurn(static_cast<std::int32_t>(std::min(cosv.size(), sinv.size())), a, [&](std::int32_t i, double c, double s) {
    cosv[static_cast<std::size_t>(i)] = c;
    sinv[static_cast<std::size_t>(i)] = s;
  });
}

void Magnitude(std::span<const double> re, std::span<const double> im, std::span<double> out) {
  const double* sr = re.data();
  const double* si = im.data();
  std::size_t i = 0;
#if defined(__SSE2__)
  // Two roots at a time: the square root is correctly rounded either way, so the bits are those
  // of std::sqrt (which the compiler keeps scalar for its errno).
  for (; i + 2 <= out.size(); i += 2) {
    const __m128d r = _mm_loadu_pd(sr + i), m = _mm_loadu_pd(si + i);
    _mm_storeu_pd(out.data() + i, _mm_sqrt_pd(_mm_add_pd(_mm_mul_pd(r, r), _mm_mul_pd(m, m))));
  }
#endif
  for (; i < out.size(); ++i) out[i] = std::sqrt(sr[i] * sr[i] + si[i] * si[i]);
}

void PhasePreview(std::span<const double> re, std::span<const double> im, std::int32_t N, std::int32_t start,
                  double step, std::span<double> out, const PhaseAngles& a) {
  if (N < 1) return;
  const double q1 = 5 * a.p1 / N;
  const double pdz = a.pdiz / N;
  const double a0 = ((static_cast<double>(a.pivot) - start) * q1 + a.p0 + (static_cast<double>(N / 2) - start) * pdz) * Deg;
  const double d = (-Deg * q1 * step) - (Deg * pdz * step);
  double c = std::cos(a0), s = std::sin(a0);
  const double cd = std::cos(d), sd = std::sin(d);
  const auto last = static_cast<std::int32_t>(std::min({static_cast<std::size_t>(N), re.size(), im.size()}));
  if (last < 1) return;
  const bool everyPoint = step == 1.0;
  for (std::size_t i = 0; i < out.size(); ++i) {
    // In double and pinned before the conversion: a step or start of any size (or NaN) is safe.
    const double at = static_cast<double>(start) +
                      (everyPoint ? static_cast<double>(i) : std::nearbyint(static_cast<double>(i) * step));
    const std::int32_t j = at >= last ? last : (at >= 1 ? static_cast<std::int32_t>(at) : 1);
    const double c2 = c * cd - s * sd;
    s = s * cd + c * sd;
    c = c2;
    out[i] = c * re[j - 1] + s * im[j - 1];
  }
}

std::int32_t LargestPoint(std::span<const double> re, std::span<const double> im) {
  const std::size_t n = std::min(re.size(), im.size());
  if (n == 0) return 1;
  std::size_t best = 0;
  double top2 = re[0] * re[0] + im[0] * im[0];
  double top = std::sqrt(top2);
  for (std::size_t i = 1; i < n; ++i) {
    // The squares decide unless their roots round to the same magnitude (then the first stays).
    const double m2 = re[i] * re[i] + im[i] * im[i];
    if (!(m2 > top2) && !std::isnan(m2)) continue;
    const double m = std::sqrt(m2);
    if (m > top) {
      top = m;
      top2 = m2;
      best = i;
    }
  }
  return static_cast<std::int32_t>(best + 1);
}

}  // namespace sorvel::dsp
