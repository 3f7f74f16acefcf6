#include "processing/FourierTransform.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/App.h"

// Decimation in frequency on split real/imaginary arrays: one radix-2 stage when log2(n) is odd,
// then radix-4 stages (each fuses two radix-2 stages, so the output stays in bit-reversed order),
// the large stages breadth-first and the small ones block by block while a block stays in the
// cache. The program's output convention costs nothing extra: the last stage negates the real
// part and swaps neighbours (for the half exchange, since rev(p xor n/2) = rev(p) xor 1); from 256
// points on it runs inside the blocked bit-reversal pass, smaller sizes swap pairs afterwards.

#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__) && defined(__linux__)
// One build runs on any x86-64; where the processor has AVX2 and FMA the wider code is chosen.
#define SORVEL_FFT_CLONES __attribute__((target_clones("arch=x86-64-v3", "default")))
#else
#define SORVEL_FFT_CLONES
#endif

#if defined(__GNUC__)
#define SORVEL_INLINE inline __attribute__((always_inline))
#define SORVEL_RESTRICT __restrict__
#else
#define SORVEL_INLINE inline
#define SORVEL_RESTRICT
#endif

namespace sorvel {

struct FT0::Plan {
  std::int32_t n = 0;
  int m = 0;
  bool radix2First = false;
  std::vector<double> w2;  // first radix-2 stage: cos, then -sin, of 2*pi*i/n, i < n/2
  struct Stage {
    std::int32_t Q;       // quarter span
    std::size_t offset;   // 6*Q twiddles in tw: w, w^2, w^3 (real parts, then imaginary parts)
  };
  std::vector<Stage> stages;  // radix-4 stages with Q >= 2, largest first
  std::vector<double> tw;
  // Bit reversal. Small sizes: the swap pairs (a, b), a < b. From 256 points on, the index is
  // split into high, middle and low fields of q, m - 2q and q bits, and the element blocks with
  // middle field b and rev(b) are exchanged through an L1-resident buffer, so that memory is read
  // and written in runs of 2^q instead of one scattered element at a time.
  std::vector<std::uint32_t> swaps;
  int q = 0;
  std::vector<std::uint32_t> revq, revmid;
  mutable std::vector<double> scratch;  // 4 blocks of 2^q x 2^q
  std::vector<double> s, c;          // sin, cos of 2*pi*k/n for k = 0..n/2
};

namespace {

constexpr std::int32_t kBlock = 4096;  // points per block of the depth-first stages (64 KiB)

SORVEL_INLINE void Radix2(double* SORVEL_RESTRICT r0, double* SORVEL_RESTRICT r1, double* SORVEL_RESTRICT i0,
                          double* SORVEL_RESTRICT i1, const double* SORVEL_RESTRICT wr,
                          const double* SORVEL_RESTRICT wi, std::int32_t H) {
  for (std::int32_t i = 0; i < H; ++i) {
    const double ar = r0[i] - r1[i], ai = i0[i] - i1[i];
    r0[i] = r0[i] + r1[i];
    i0[i] = i0[i] + i1[i];
    r1[i] = ar * wr[i] - ai * wi[i];
    i1[i] = ar * wi[i] + ai * wr[i];
  }
}

SORVEL_INLINE void Radix4(double* SORVEL_RESTRICT r0, double* SORVEL_RESTRICT r1, double* SORVEL_RESTRICT r2,
                          double* SORVEL_RESTRICT r3, double* SORVEL_RESTRICT i0, double* SORVEL_RESTRICT i1,
                          double* SORVEL_RESTRICT i2, double* SORVEL_RESTRICT i3,
                          const double* SORVEL_RESTRICT w, std::int32_t Q) {
  const double* SORVEL_RESTRICT w1r = w;
  const double* SORVEL_RESTRICT w2r = w + Q;
  const double* SORVEL_RESTRICT w3r = w + 2 * Q;
  const double* SORVEL_RESTRICT w1i = w + 3 * Q;
  const double* SORVEL_RESTRICT w2i = w + 4 * Q;
  const double* SORVEL_RESTRICT w3i = w + 5 * Q;
  for (std::int32_t i = 0; i < Q; ++i) {
    const double t0r = r0[i] + r2[i], t0i = i0[i] + i2[i];
    const double t1r = r0[i] - r2[i], t1i = i0[i] - i2[i];
    const double t2r = r1[i] + r3[i], t2i = i1[i] + i3[i];
    const double t3r = r1[i] - r3[i], t3i = i1[i] - i3[i];
    r0[i] = t0r + t2r;
    i0[i] = t0i + t2i;
    const double ur = t0r - t2r, ui = t0i - t2i;  // times w^2
    r1[i] = ur * w2r[i] - ui * w2i[i];
    i1[i] = ur * w2i[i] + ui * w2r[i];
    const double vr = t1r + t3i, vi = t1i - t3r;  // (t1 - j t3) times w
    r2[i] = vr * w1r[i] - vi * w1i[i];
    i2[i] = vr * w1i[i] + vi * w1r[i];
    const double xr = t1r - t3i, xi = t1i + t3r;  // (t1 + j t3) times w^3
    r3[i] = xr * w3r[i] - xi * w3i[i];
    i3[i] = xr * w3i[i] + xi * w3r[i];
  }
}

// Last radix-4 stage (no twiddles), writing -Re and the neighbour-swapped order.
SORVEL_INLINE void LastStage(double* SORVEL_RESTRICT re, double* SORVEL_RESTRICT im, std::int32_t len) {
  for (std::int32_t b = 0; b < len; b += 4) {
    const double x0r = re[b], x1r = re[b + 1], x2r = re[b + 2], x3r = re[b + 3];
    const double x0i = im[b], x1i = im[b + 1], x2i = im[b + 2], x3i = im[b + 3];
    const double t0r = x0r + x2r, t0i = x0i + x2i;
    const double t1r = x0r - x2r, t1i = x0i - x2i;
    const double t2r = x1r + x3r, t2i = x1i + x3i;
    const double t3r = x1r - x3r, t3i = x1i - x3i;
    re[b] = t2r - t0r;  // -(t0 - t2)
    im[b] = t0i - t2i;
    re[b + 1] = -(t0r + t2r);
    im[b + 1] = t0i + t2i;
    re[b + 2] = t3i - t1r;  // -(t1 + j t3)
    im[b + 2] = t1i + t3r;
    re[b + 3] = -(t1r + t3i);  // -(t1 - j t3)
    im[b + 3] = t1i - t3r;
  }
}

SORVEL_INLINE void Stage4(const FT0::Plan& p, const FT0::Plan::Stage& st, double* re, double* im, std::int32_t from,
                          std::int32_t to) {
  const std::int32_t Q = st.Q;
  const double* w = p.tw.data() + st.offset;
  for (std::int32_t b = from; b < to; b += 4 * Q)
    Radix4(re + b, re + b + Q, re + b + 2 * Q, re + b + 3 * Q, im + b, im + b + Q, im + b + 2 * Q, im + b + 3 * Q, w,
           Q);
}

// Bit reversal fused with the last radix-4 stage. That stage has no twiddles and acts on groups
// of four neighbours, which the reversal sends to the rows A, A + Q/4, A + Q/2, A + 3Q/4 of a
// block; so the butterflies run on the way out of the buffer, across whole rows at a time.
SORVEL_INLINE void BitReverseLast(const FT0::Plan& p, double* SORVEL_RESTRICT re, double* SORVEL_RESTRICT im) {
  const std::int32_t Q = 1 << p.q;
  const std::int32_t Q4 = Q / 4;
  const std::int32_t QQ = Q * Q;
  const auto M = static_cast<std::uint32_t>(p.revmid.size());
  const std::size_t S = std::size_t{1} << (p.m - p.q);  // distance of the high field's steps
  const std::uint32_t* rq = p.revq.data();
  double* SORVEL_RESTRICT t1r = p.scratch.data();
  double* SORVEL_RESTRICT t1i = t1r + QQ;
  double* SORVEL_RESTRICT t2r = t1i + QQ;
  double* SORVEL_RESTRICT t2i = t2r + QQ;
  // Element (a, c) of a block belongs at (rev(c), rev(a)) of its partner block: the buffer holds
  // the partner's rows in their final order.
  auto load = [&](std::uint32_t b, double* SORVEL_RESTRICT tr, double* SORVEL_RESTRICT ti) {
    for (std::int32_t a = 0; a < Q; ++a) {
      const double* SORVEL_RESTRICT sr = re + a * S + std::size_t{b} * Q;
      const double* SORVEL_RESTRICT si = im + a * S + std::size_t{b} * Q;
      const std::uint32_t ra = rq[a];
      for (std::int32_t c = 0; c < Q; ++c) {
        tr[rq[c] * Q + ra] = sr[c];
        ti[rq[c] * Q + ra] = si[c];
      }
    }
  };
  // Butterflies of the last stage, real parts negated and neighbours swapped (see LastStage).
  auto store = [&](std::uint32_t b, const double* SORVEL_RESTRICT tr, const double* SORVEL_RESTRICT ti) {
    for (std::int32_t A = 0; A < Q4; ++A) {
      const std::size_t o = std::size_t{b} * Q;
      double* SORVEL_RESTRICT d0r = re + A * S + o;
      double* SORVEL_RESTRICT d1r = re + (A + Q4) * S + o;
      double* SORVEL_RESTRICT d2r = re + (A + 2 * Q4) * S + o;
      double* SORVEL_RESTRICT d3r = re + (A + 3 * Q4) * S + o;
      double* SORVEL_RESTRICT d0i = im + A * S + o;
      double* SORVEL_RESTRICT d1i = im + (A + Q4) * S + o;
      double* SORVEL_RESTRICT d2i = im + (A + 2 * Q4) * S + o;
      double* SORVEL_RESTRICT d3i = im + (A + 3 * Q4) * S + o;
      const double* SORVEL_RESTRICT x0r = tr + A * Q;  // neighbour 0 of each group
      const double* SORVEL_RESTRICT x2r = tr + (A + Q4) * Q;
      const double* SORVEL_RESTRICT x1r = tr + (A + 2 * Q4) * Q;
      const double* SORVEL_RESTRICT x3r = tr + (A + 3 * Q4) * Q;
      const double* SORVEL_RESTRICT x0i = ti + A * Q;
      const double* SORVEL_RESTRICT x2i = ti + (A + Q4) * Q;
      const double* SORVEL_RESTRICT x1i = ti + (A + 2 * Q4) * Q;
      const double* SORVEL_RESTRICT x3i = ti + (A + 3 * Q4) * Q;
      for (std::int32_t C = 0; C < Q; ++C) {
        const double t0r = x0r[C] + x2r[C], t0i = x0i[C] + x2i[C];
        const double t1r_ = x0r[C] - x2r[C], t1i_ = x0i[C] - x2i[C];
        const double t2r_ = x1r[C] + x3r[C], t2i_ = x1i[C] + x3i[C];
        const double t3r = x1r[C] - x3r[C], t3i = x1i[C] - x3i[C];
        d0r[C] = t2r_ - t0r;  // -(t0 - t2)
        d0i[C] = t0i - t2i_;
        d2r[C] = -(t0r + t2r_);
        d2i[C] = t0i + t2i_;
        d1r[C] = t3i - t1r_;  // -(t1 + j t3)
        d1i[C] = t1i_ + t3r;
        d3r[C] = -(t1r_ + t3i);  // -(t1 - j t3)
        d3i[C] = t1i_ - t3r;
      }
    }
  };
  for (std::uint32_t b = 0; b < M; ++b) {
    const std::uint32_t bp = p.revmid[b];
    if (bp < b) continue;
    load(b, t1r, t1i);
    if (bp == b) {
      store(b, t1r, t1i);
    } else {
      load(bp, t2r, t2i);
      store(b, t2r, t2i);
      store(bp, t1r, t1i);
    }
  }
}

SORVEL_FFT_CLONES void Transform(const FT0::Plan& p, double* re, double* im) {
  const std::int32_t n = p.n;
  if (p.radix2First) {
    const std::int32_t H = n / 2;
    Radix2(re, re + H, im, im + H, p.w2.data(), p.w2.data() + H, H);
  }
  std::size_t k = 0;
  for (; k < p.stages.size() && 4 * p.stages[k].Q > kBlock; ++k) Stage4(p, p.stages[k], re, im, 0, n);
  const std::int32_t blk = std::min(n, kBlock);
  for (std::int32_t b = 0; b < n; b += blk) {
    for (std::size_t j = k; j < p.stages.size(); ++j) Stage4(p, p.stages[j], re, im, b, b + blk);
    if (p.q == 0) LastStage(re + b, im + b, blk);
  }
  if (p.q > 0) {
    BitReverseLast(p, re, im);
    return;
  }
  const std::uint32_t* sw = p.swaps.data();
  const std::size_t ns = p.swaps.size();
  for (std::size_t q = 0; q < ns; q += 2) {
    const std::uint32_t a = sw[q], b = sw[q + 1];
    const double tr = re[a], ti = im[a];
    re[a] = re[b];
    im[a] = im[b];
    re[b] = tr;
    im[b] = ti;
  }
}

}  // namespace

FT0::FT0(App& app) : A(app) {}
FT0::~FT0() = default;

const FT0::Plan& FT0::GetPlan(int m) {
  auto& slot = plans_[static_cast<std::size_t>(m)];
  // A rebuild would give the same values, so a cached size is reused whether or not a batch runs.
  if (slot) return *slot;
  auto p = std::make_unique<Plan>();
  const std::int32_t n = 1 << m;
  p->n = n;
  p->m = m;
  // Every twiddle straight from the angle in extended precision: no error builds up along a table.
  std::vector<double> cs(static_cast<std::size_t>(n)), sn(static_cast<std::size_t>(n));
  const long double twoPi = 6.283185307179586476925286766559L;
  for (std::int32_t k = 0; k < n; ++k) {
    const long double a = twoPi * k / n;
    cs[static_cast<std::size_t>(k)] = static_cast<double>(std::cos(a));
    sn[static_cast<std::size_t>(k)] = static_cast<double>(std::sin(a));
  }
  p->c.assign(cs.begin(), cs.begin() + n / 2 + 1);
  p->s.assign(sn.begin(), sn.begin() + n / 2 + 1);

  p->radix2First = (m % 2) == 1;
  std::int32_t span = n;  // block size of the next stage
  if (p->radix2First) {
    const std::int32_t H = n / 2;
    p->w2.resize(static_cast<std::size_t>(n));
    for (std::int32_t i = 0; i < H; ++i) {
      p->w2[static_cast<std::size_t>(i)] = cs[static_cast<std::size_t>(i)];
      p->w2[static_cast<std::size_t>(H + i)] = -sn[static_cast<std::size_t>(i)];
    }
    span = H;
  }
  for (; span / 4 >= 2; span /= 4) {
    const std::int32_t Q = span / 4;
    const std::int32_t stride = n / span;  // w = exp(-2*pi*i/span) is entry `stride` of the base table
    Plan::Stage st{Q, p->tw.size()};
    p->tw.resize(p->tw.size() + 6 * static_cast<std::size_t>(Q));
    double* w = p->tw.data() + st.offset;
    for (std::int32_t i = 0; i < Q; ++i) {
      for (int e = 1; e <= 3; ++e) {
        const auto idx = static_cast<std::size_t>(e * i * stride);
        w[(e - 1) * Q + i] = cs[idx];
        w[(e + 2) * Q + i] = -sn[idx];
      }
    }
    p->stages.push_back(st);
  }
  // span is now 4: the last stage. Bit reversal:
  auto rev = [](std::uint32_t i, int bits) {
    std::uint32_t r = 0;
    for (int b = 0; b < bits; ++b) r |= ((i >> b) & 1u) << (bits - 1 - b);
    return r;
  };
  if (m >= 8) {
    p->q = m >= 10 ? 5 : 4;
    for (std::uint32_t i = 0; i < (1u << p->q); ++i) p->revq.push_back(rev(i, p->q));
    for (std::uint32_t i = 0; i < (1u << (m - 2 * p->q)); ++i) p->revmid.push_back(rev(i, m - 2 * p->q));
    p->scratch.resize(std::size_t{4} << (2 * p->q));
  } else {
    for (std::uint32_t i = 0; i < static_cast<std::uint32_t>(n); ++i) {
      const std::uint32_t r = rev(i, m);
      if (i < r) {
        p->swaps.push_back(i);
        p->swaps.push_back(r);
      }
    }
  }
  slot = std::move(p);
  return *slot;
}

bool FT0::fft(double* re, double* im, std::int32_t n) {
  int m = 0;
  while (m <= 16 && (1 << m) < n) ++m;
  if (n < 4 || n > 65536 || (1 << m) != n) {
    A.D.ShowMessage("Error!! The FFT needs a power of two between 4 and 65536 points! " + I(n));
    return false;
  }
  if (re == nullptr || im == nullptr) return false;
  const Plan& p = GetPlan(m);
  if (tablesFor_ != n) {
    auto& S = A.S;
    const std::size_t h = std::min(p.s.size(), std::min(S.s.size(), S.c.size()));
    std::copy_n(p.s.begin(), h, S.s.begin());
    std::copy_n(p.c.begin(), h, S.c.begin());
    tablesFor_ = n;
  }
  Transform(p, re, im);
  return true;
}

}  // namespace sorvel
