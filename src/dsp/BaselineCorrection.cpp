#include "dsp/BaselineCorrection.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "dsp/ProcessingChain.h"

namespace sorvel::dsp {

namespace {

constexpr double LevelLimit = 3;     // noise deviations a baseline point may lie off the baseline
constexpr double WeightLimit = 2;    // noise deviations above the smoother that count as a line
constexpr int MaxSelectionRounds = 30;
constexpr double StrayLimit = 10;   // noise deviations a chosen polynomial may stray from the smoother (whose own
                                     // bias under broad lines reaches a few)
constexpr int MaxWeightingRounds = 50;

AnalysisStatus CheckSpectrum(std::span<const double> y, std::size_t least) {
  if (y.size() < least) return AnalysisFail(AnalysisFault::TooShort, static_cast<std::int64_t>(y.size()));
  if (const std::int32_t bad = FirstNotFinite(y)) return AnalysisFail(AnalysisFault::NotFinite, bad);
  return AnalysisOk();
}

BaselineResult Failed(AnalysisStatus s) {
  BaselineResult r;
  r.status = s;
  return r;
}

void Finish(std::span<const double> y, BaselineResult& r) {
  r.corrected.resize(y.size());
  for (std::size_t i = 0; i < y.size(); ++i) r.corrected[i] = y[i] - r.baseline[i];
}

// Chebyshev polynomials T_0..T_order at t in [-1, 1]: well conditioned where powers of x are not.
void Chebyshev(double t, int order, std::array<double, MaxBaselineOrder + 1>& T) {
  T[0] = 1;
  if (order >= 1) T[1] = t;
  for (int k = 2; k <= order; ++k) T[static_cast<std::size_t>(k)] = 2 * t * T[static_cast<std::size_t>(k - 1)] - T[static_cast<std::size_t>(k - 2)];
}

// Every point whose neighbours within w are all good.
std::vector<std::uint8_t> Erode(const std::vector<std::uint8_t>& good, std::int32_t w) {
  const auto n = static_cast<std::int32_t>(good.size());
  std::vector<std::int32_t> lastBad(good.size());
  std::int32_t last = -1 - w;
  for (std::int32_t i = 0; i < n; ++i) {
    if (!good[static_cast<std::size_t>(i)]) last = i;
    lastBad[static_cast<std::size_t>(i)] = last;
  }
  std::vector<std::uint8_t> out(good.size(), 0);
  std::int32_t next = n + w;
  for (std::int32_t i = n - 1; i >= 0; --i) {
    if (!good[static_cast<std::size_t>(i)]) next = i;
    out[static_cast<std::size_t>(i)] = i - lastBad[static_cast<std::size_t>(i)] > w && next - i > w;
  }
  return out;
}

std::int64_t Count(const std::vector<std::uint8_t>& m) { return std::count(m.begin(), m.end(), std::uint8_t{1}); }

// The points that lie, with their neighbours, within the noise of the baseline `b`.
std::vector<std::uint8_t> PointsNear(std::span<const double> y, std::span<const double> b, const NoiseEstimate& noise,
                                     std::int32_t w) {
  const std::size_t n = y.size();
  double top = 0;
  for (double v : y) top = std::max(top, std::abs(v));
  // A floor keeps exact data (no noise at all) from losing every point to rounding.
  const double level = LevelLimit * noise.sd + 1e-12 * top, slope = LevelLimit * noise.slopeSd + 1e-12 * top;
  std::vector<std::uint8_t> good(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    const double r = y[i] - b[i];
    bool ok = std::abs(r) <= level;
    if (ok && i > 0 && i + 1 < n) {
      const double d = 0.5 * ((y[i + 1] - b[i + 1]) - (y[i - 1] - b[i - 1]));
      ok = std::abs(d) <= slope;
    }
    good[i] = ok;
  }
  return Erode(good, w);
}

// The automatic baseline points for a polynomial of `order`, and the polynomial through them.
AnalysisStatus AutoPolynomial(std::span<const double> y, int order, const NoiseEstimate& noise, BaselineResult& r) {
  const auto n = static_cast<std::int32_t>(y.size());
  std::vector<std::uint8_t> mask(y.size(), 0);
  for (std::size_t k = 0; k < noise.quiet.size(); ++k) {
    if (!noise.quiet[k]) continue;
    const std::int32_t a = static_cast<std::int32_t>(k) * noise.segment;
    const std::int32_t b = k + 1 == noise.quiet.size() ? n : a + noise.segment;
    std::fill(mask.begin() + a, mask.begin() + b, std::uint8_t{1});
  }
  r.baseline.assign(y.size(), 0);
  const std::int32_t w = std::max<std::int32_t>(2, n / 4096);
  // Settled when no point, or a thousandth of them at most, changes sides (a few on the edge of
  // the noise band may swap for ever): then one last fit through the new points.
  bool settled = false;
  for (r.rounds = 1;; ++r.rounds) {
    if (Count(mask) <= order) return AnalysisFail(AnalysisFault::TooFewBaselinePoints, Count(mask));
    if (AnalysisStatus s = FitPolynomial(y, mask, order, r.baseline); !s) return s;
    if (settled || r.rounds == MaxSelectionRounds) break;
    std::vector<std::uint8_t> next = PointsNear(y, r.baseline, noise, w);
    std::int64_t changed = 0;
    for (std::size_t i = 0; i < next.size(); ++i) changed += next[i] != mask[i];
    if (changed == 0) break;
    mask = std::move(next);
    settled = changed * 1000 <= n;
  }
  r.used = std::move(mask);
  return AnalysisOk();
}

// Solves (W + lambda D'D) z = W y for the second-difference matrix D by a banded LDL'
// factorisation, the forward substitution run in the same pass; the work arrays are kept, so
// re-weighting allocates nothing.
struct Pentadiagonal {
  std::vector<double> inv, l1, l2;  // 1 / D, and L's two subdiagonals
  void Solve(std::span<const double> y, std::span<const double> w, double lambda, std::span<double> z) {
    const std::size_t n = y.size();
    inv.resize(n);
    l1.resize(n);
    l2.resize(n);
    // Row i of D'D: 1 -4 6 -4 1 inside; the difference rows that reach past an end are missing.
    auto diag = [n](std::size_t i) {
      if (n == 3) return i == 1 ? 4.0 : 1.0;
      if (i == 0 || i + 1 == n) return 1.0;
      if (i == 1 || i + 2 == n) return 5.0;
      return 6.0;
    };
    auto off1 = [n](std::size_t i) { return i == 0 || i + 2 == n ? -2.0 : -4.0; };  // (i, i+1)
    double dPrev2 = 0, dPrev = 0;
    for (std::size_t i = 0; i < n; ++i) {
      double d = w[i] + lambda * diag(i), u = w[i] * y[i];
      if (i >= 2) {
        // l2 d[i-2] is lambda itself, which keeps l1 free of a product.
        l2[i] = lambda * inv[i - 2];
        l1[i] = (lambda * off1(i - 1) - lambda * l1[i - 1]) * inv[i - 1];
        d -= l1[i] * l1[i] * dPrev + l2[i] * l2[i] * dPrev2;
        u -= l1[i] * z[i - 1] + l2[i] * z[i - 2];
      } else if (i == 1) {
        l2[i] = 0;
        l1[i] = lambda * off1(0) * inv[0];
        d -= l1[i] * l1[i] * dPrev;
        u -= l1[i] * z[0];
      } else {
        l1[i] = l2[i] = 0;
      }
      inv[i] = 1 / d;
      z[i] = u;
      dPrev2 = dPrev;
      dPrev = d;
    }
    for (std::size_t i = n; i-- > 0;) {
      double v = z[i] * inv[i];
      if (i + 1 < n) v -= l1[i + 1] * z[i + 1];
      if (i + 2 < n) v -= l2[i + 2] * z[i + 2];
      z[i] = v;
    }
  }
};

// The smoother on blocks of k points when lambda is so large that the banded solve would lose
// digits (its rounding error grows about as lambda^(3/4)): each block is one point of weight
// sum(w) at the weighted mean of its values, the penalty scaled by 1 / k^3 (a second difference
// over blocks is k^2 times one over points, and there are k times fewer of them), and the
// baseline, smooth over lambda^(1/4) points, is interpolated linearly between block centres.
class BlockSmoother {
 public:
  BlockSmoother(std::size_t n, double lambda) : n_(n), lambda_(lambda) {
    while (lambda_ > MaxDirectSmoothing && n_ / (2 * k_) >= 64) {
      k_ *= 2;
      lambda_ = lambda / (static_cast<double>(k_) * static_cast<double>(k_) * static_cast<double>(k_));
    }
    const std::size_t m = (n + k_ - 1) / k_;
    yb_.resize(m);
    wb_.resize(m);
    zb_.resize(m);
    xb_.resize(m);
  }
  void Smooth(std::span<const double> y, std::span<const double> w, std::span<double> z) {
    if (k_ == 1) return solver_.Solve(y, w, lambda_, z);
    const std::size_t m = yb_.size();
    for (std::size_t b = 0; b < m; ++b) {
      const std::size_t a = b * k_, e = std::min(n_, a + k_);
      double sw = 0, swy = 0;
      for (std::size_t i = a; i < e; ++i) {
        sw += w[i];
        swy += w[i] * y[i];
      }
      wb_[b] = sw;
      yb_[b] = sw > 0 ? swy / sw : 0;
      xb_[b] = 0.5 * static_cast<double>(a + e - 1);
    }
    solver_.Solve(yb_, wb_, lambda_, zb_);
    std::size_t b = 0;
    for (std::size_t i = 0; i < n_; ++i) {
      const double x = static_cast<double>(i);
      while (b + 2 < m && xb_[b + 1] < x) ++b;
      const double t = (x - xb_[b]) / (xb_[b + 1] - xb_[b]);  // beyond the end blocks: the same line on
      z[i] = zb_[b] + t * (zb_[b + 1] - zb_[b]);
    }
  }

 private:
  static constexpr double MaxDirectSmoothing = 1e10;
  std::size_t n_, k_ = 1;
  double lambda_;
  std::vector<double> yb_, wb_, zb_, xb_;
  Pentadiagonal solver_;
};

}  // namespace

void WhittakerSmooth(std::span<const double> y, std::span<const double> w, double lambda, std::span<double> z) {
  Pentadiagonal solver;
  solver.Solve(y, w, lambda, z);
}

double DefaultSmoothing(std::int32_t n) { return std::pow(std::max(n, 1) / 200.0, 4); }

AnalysisStatus FitPolynomial(std::span<const double> y, std::span<const std::uint8_t> mask, int order,
                             std::span<double> out) {
  if (order < 0 || order > MaxBaselineOrder) return AnalysisFail(AnalysisFault::Order, order);
  const std::size_t n = y.size(), m = static_cast<std::size_t>(order) + 1;
  const double scale = n > 1 ? 2.0 / static_cast<double>(n - 1) : 0;
  std::array<double, MaxBaselineOrder + 1> T{};
  std::array<std::array<double, MaxBaselineOrder + 1>, MaxBaselineOrder + 1> G{};
  std::array<double, MaxBaselineOrder + 1> b{};
  std::int64_t count = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (!mask[i]) continue;
    ++count;
    Chebyshev(static_cast<double>(i) * scale - 1, order, T);
    for (std::size_t j = 0; j < m; ++j) {
      b[j] += T[j] * y[i];
      for (std::size_t k = j; k < m; ++k) G[j][k] += T[j] * T[k];
    }
  }
  if (count < static_cast<std::int64_t>(m)) return AnalysisFail(AnalysisFault::TooFewBaselinePoints, count);
  // Cholesky of the normal equations; a pivot lost to rounding means the points do not
  // determine the polynomial.
  double largest = 0;
  for (std::size_t j = 0; j < m; ++j) largest = std::max(largest, G[j][j]);
  for (std::size_t j = 0; j < m; ++j) {
    double s = G[j][j];
    for (std::size_t k = 0; k < j; ++k) s -= G[k][j] * G[k][j];
    if (!(s > 1e-13 * largest)) return AnalysisFail(AnalysisFault::Singular);
    const double root = std::sqrt(s);
    G[j][j] = root;
    for (std::size_t c = j + 1; c < m; ++c) {
      double t = G[j][c];
      for (std::size_t k = 0; k < j; ++k) t -= G[k][j] * G[k][c];
      G[j][c] = t / root;
    }
  }
  std::array<double, MaxBaselineOrder + 1> c{};
  for (std::size_t j = 0; j < m; ++j) {
    double s = b[j];
    for (std::size_t k = 0; k < j; ++k) s -= G[k][j] * c[k];
    c[j] = s / G[j][j];
  }
  for (std::size_t j = m; j-- > 0;) {
    double s = c[j];
    for (std::size_t k = j + 1; k < m; ++k) s -= G[j][k] * c[k];
    c[j] = s / G[j][j];
  }
  for (std::size_t i = 0; i < n; ++i) {
    Chebyshev(static_cast<double>(i) * scale - 1, order, T);
    double v = 0;
    for (std::size_t j = 0; j < m; ++j) v += c[j] * T[j];
    out[i] = v;
  }
  return AnalysisOk();
}

BaselineResult PolynomialBaseline(std::span<const double> y, int order, std::span<const PointRange> ranges) {
  if (order < 0 || order > MaxBaselineOrder) return Failed(AnalysisFail(AnalysisFault::Order, order));
  if (AnalysisStatus s = CheckSpectrum(y, 8); !s) return Failed(s);
  BaselineResult r;
  r.model = BaselineModel::Polynomial;
  r.order = order;
  const NoiseEstimate noise = EstimateNoise(y);
  r.noise = noise.sd;
  if (ranges.empty()) {
    if (AnalysisStatus s = AutoPolynomial(y, order, noise, r); !s) return Failed(s);
  } else {
    const auto n = static_cast<std::int32_t>(y.size());
    r.used.assign(y.size(), 0);
    for (const PointRange& g : ranges) {
      const PointRange in = g.Within(n);
      for (std::int32_t x = in.first; x <= in.last; ++x) r.used[static_cast<std::size_t>(x - 1)] = 1;
    }
    r.baseline.assign(y.size(), 0);
    r.rounds = 1;
    if (AnalysisStatus s = FitPolynomial(y, r.used, order, r.baseline); !s) return Failed(s);
  }
  Finish(y, r);
  return r;
}

BaselineResult WhittakerBaseline(std::span<const double> y, double lambda, double asymmetry) {
  if (!(lambda > 0) || !std::isfinite(lambda)) return Failed(AnalysisFail(AnalysisFault::Smoothing));
  if (!(asymmetry > 0 && asymmetry < 0.5)) return Failed(AnalysisFail(AnalysisFault::Asymmetry));
  if (AnalysisStatus s = CheckSpectrum(y, 8); !s) return Failed(s);
  BaselineResult r;
  r.model = BaselineModel::Whittaker;
  r.lambda = lambda;
  const NoiseEstimate noise = EstimateNoise(y);
  r.noise = noise.sd;
  const std::size_t n = y.size();
  std::vector<double> w(n, 1.0);
  r.baseline.assign(n, 0);
  double top = 0;
  for (double v : y) top = std::max(top, std::abs(v));
  const double limit = WeightLimit * noise.sd + 1e-12 * top;
  BlockSmoother smoother(n, lambda);
  // Rounds until the weights settle, or the baseline moves by less than a hundredth of the noise
  // (a few points on the threshold may flip back and forth for ever).
  std::vector<double> before(n);
  for (r.rounds = 1;; ++r.rounds) {
    before.swap(r.baseline);
    r.baseline.resize(n);
    smoother.Smooth(y, w, r.baseline);
    bool changed = false;
    for (std::size_t i = 0; i < n; ++i) {
      const double wi = y[i] - r.baseline[i] > limit ? asymmetry : 1.0;
      changed |= wi != w[i];
      w[i] = wi;
    }
    double moved = 0;
    if (r.rounds > 1)
      for (std::size_t i = 0; i < n; ++i) moved = std::max(moved, std::abs(r.baseline[i] - before[i]));
    if (!changed || (r.rounds > 1 && moved <= 0.01 * noise.sd) || r.rounds == MaxWeightingRounds) break;
  }
  r.used.resize(n);
  for (std::size_t i = 0; i < n; ++i) r.used[i] = w[i] == 1.0;
  Finish(y, r);
  return r;
}

BaselineResult AutoBaseline(std::span<const double> y) {
  if (AnalysisStatus s = CheckSpectrum(y, 8); !s) return Failed(s);
  BaselineResult smooth = WhittakerBaseline(y, DefaultSmoothing(static_cast<std::int32_t>(y.size())), DefaultAsymmetry);
  if (!smooth.status) return smooth;
  const double agree = 0.5 * smooth.noise;
  const std::int64_t followed = Count(smooth.used);
  for (int order = 0; order <= MaxBaselineOrder; ++order) {
    BaselineResult poly = PolynomialBaseline(y, order, {});
    if (!poly.status) continue;
    // Compared where both see baseline; a polynomial that kept under half of the smoother's
    // points has lost the baseline it cannot follow.
    // Nowhere on the smoother's points, the ends included, may it stray far.
    double ss = 0, worst = 0;
    std::int64_t count = 0;
    for (std::size_t i = 0; i < y.size(); ++i) {
      if (!smooth.used[i]) continue;
      const double d = poly.baseline[i] - smooth.baseline[i];
      worst = std::max(worst, std::abs(d));
      if (!poly.used[i]) continue;
      ss += d * d;
      ++count;
    }
    if (count > 0 && 2 * count >= followed && std::sqrt(ss / static_cast<double>(count)) <= agree &&
        worst <= StrayLimit * smooth.noise)
      return poly;
  }
  return smooth;
}

BaselineResult CorrectBaseline(std::span<const double> y, const BaselineSpec& spec) {
  switch (spec.model) {
    case BaselineModel::Polynomial: return PolynomialBaseline(y, spec.order, spec.ranges);
    case BaselineModel::Whittaker:
      return WhittakerBaseline(y, spec.lambda == 0 ? DefaultSmoothing(static_cast<std::int32_t>(y.size())) : spec.lambda,
                               spec.asymmetry);
    case BaselineModel::Auto: break;
  }
  return AutoBaseline(y);
}

}  // namespace sorvel::dsp
