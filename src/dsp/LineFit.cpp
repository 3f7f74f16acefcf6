#include "dsp/LineFit.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <memory>
#include <mutex>

#include "dsp/Noise.h"
#include "dsp/Peaks.h"
#include "dsp/ProcessingChain.h"

namespace sorvel::dsp {

namespace {

const double Ln2 = std::log(2.0);
const double GaussArea = 0.5 * std::sqrt(M_PI / std::log(2.0));  // area of a unit Gaussian of unit width
constexpr double LorentzArea = M_PI / 2;
constexpr double PickLevel = 5;     // noise deviations above the local baseline for a starting peak
constexpr double AddLevel = 3;      // noise deviations a residual peak needs to become a line
constexpr int MaxAdded = 40;
constexpr std::size_t MaxIterations = 300;
constexpr std::size_t TrialIterations = 50;  // a fit that only decides whether a new line helps
constexpr double DropCost = 1.02;  // how much a fit without the faded lines may be worse
constexpr std::size_t Tries = 3;  // residual peaks tried in turn for a new line
constexpr double AddGain = 0.99;  // the residual's rms a new line must at least bring it down to, as a fraction

double AreaFactor(LineShape s, double mixing) {
  switch (s) {
    case LineShape::Lorentzian: return LorentzArea;
    case LineShape::Gaussian: return GaussArea;
    case LineShape::PseudoVoigt: break;
  }
  return mixing * LorentzArea + (1 - mixing) * GaussArea;
}

// Where each line's parameters sit in the parameter vector; a shared width (and mixing) has one
// slot for all lines, a mixing held at a bound has none (-1).
struct Layout {
  LineShape shape = LineShape::Lorentzian;
  int lines = 0, baseTerms = 0;
  std::vector<int> pos, height, width, mixing;
  std::vector<double> heldMixing;
  int base = 0, count = 0;

  Layout(LineShape s, int n, bool shared, int baselineOrder, const std::vector<double>& held)
      : shape(s), lines(n), baseTerms(baselineOrder + 1), pos(n), height(n), width(n), mixing(n, -1), heldMixing(held) {
    const bool voigt = s == LineShape::PseudoVoigt;
    int k = 0;
    for (int i = 0; i < n; ++i) {
      pos[i] = k++;
      height[i] = k++;
      if (!shared) width[i] = k++;
      if (voigt && !shared && std::isnan(held[i])) mixing[i] = k++;
    }
    if (shared) {
      const int w = k++;
      std::fill(width.begin(), width.end(), w);
      if (voigt && std::isnan(held[0])) {
        const int m = k++;
        std::fill(mixing.begin(), mixing.end(), m);
      }
    }
    base = k;
    count = k + baseTerms;
  }
  double Mixing(const double* x, int i) const {
    if (shape == LineShape::Lorentzian) return 1;
    if (shape == LineShape::Gaussian) return 0;
    return mixing[i] >= 0 ? x[mixing[i]] : heldMixing[i];
  }
  Line LineOf(const double* x, int i) const { return {x[pos[i]], x[height[i]], x[width[i]], Mixing(x, i)}; }
};

struct Problem {
  const Layout* layout;
  std::span<const double> y;  // the region, scaled
  double first;               // point number of y[0]
  double centre;              // of the region, for the local baseline
};

// Value and derivatives of the unit-height shape at offset u = 2 (x - x0) / w.
struct Shape {
  double v, dx0, dw, dmix;  // derivatives per unit height; dmix: L - G
};
Shape ShapeAt(LineShape s, double mixing, double x, double x0, double w) {
  const double u = 2 * (x - x0) / w;
  const double L = 1 / (1 + u * u);
  const double G = std::exp(-Ln2 * u * u);
  const double Lx = 4 * u * L * L / w, Lw = 2 * u * u * L * L / w;
  const double Gx = 4 * Ln2 * u * G / w, Gw = 2 * Ln2 * u * u * G / w;
  switch (s) {
    case LineShape::Lorentzian: return {L, Lx, Lw, 0};
    case LineShape::Gaussian: return {G, Gx, Gw, 0};
    case LineShape::PseudoVoigt: break;
  }
  return {mixing * L + (1 - mixing) * G, mixing * Lx + (1 - mixing) * Gx, mixing * Lw + (1 - mixing) * Gw, L - G};
}

int Residuals(const gsl_vector* xv, void* p, gsl_vector* f) {
  const auto& P = *static_cast<const Problem*>(p);
  const Layout& Ly = *P.layout;
  const double* x = xv->data;
  for (std::size_t i = 0; i < P.y.size(); ++i) {
    const double at = P.first + static_cast<double>(i);
    double v = 0;
    for (int b = 0; b < Ly.baseTerms; ++b) v += x[Ly.base + b] * std::pow(at - P.centre, b);
    for (int k = 0; k < Ly.lines; ++k) {
      const Line l = Ly.LineOf(x, k);
      v += l.height * ShapeAt(Ly.shape, l.mixing, at, l.position, l.width).v;
    }
    gsl_vector_set(f, i, v - P.y[i]);
  }
  return GSL_SUCCESS;
}

int Jacobian(const gsl_vector* xv, void* p, gsl_matrix* J) {
  const auto& P = *static_cast<const Problem*>(p);
  const Layout& Ly = *P.layout;
  const double* x = xv->data;
  gsl_matrix_set_zero(J);
  for (std::size_t i = 0; i < P.y.size(); ++i) {
    const double at = P.first + static_cast<double>(i);
    double* row = gsl_matrix_ptr(J, i, 0);
    for (int b = 0; b < Ly.baseTerms; ++b) row[Ly.base + b] = std::pow(at - P.centre, b);
    for (int k = 0; k < Ly.lines; ++k) {
      const Line l = Ly.LineOf(x, k);
      const Shape s = ShapeAt(Ly.shape, l.mixing, at, l.position, l.width);
      row[Ly.pos[k]] += l.height * s.dx0;
      row[Ly.height[k]] += s.v;
      row[Ly.width[k]] += l.height * s.dw;
      if (Ly.mixing[k] >= 0) row[Ly.mixing[k]] += l.height * s.dmix;
    }
  }
  return GSL_SUCCESS;
}

struct WorkspaceFree {
  void operator()(gsl_multifit_nlinear_workspace* w) const { gsl_multifit_nlinear_free(w); }
};
struct MatrixFree {
  void operator()(gsl_matrix* m) const { gsl_matrix_free(m); }
};

// One least-squares fit from `start`, by variable projection: for given positions, widths and
// mixings the heights and the local baseline are a linear least-squares problem, solved exactly
// at every step, so the iteration moves only the shapes (fewer parameters, and no line can drift
// to a height its shape does not earn). The Jacobian is Kaufman's (the projection of the shape
// derivatives). The standard errors come from the full Jacobian at the solution. False when the
// iteration fails.
struct Solution {
  std::vector<double> x, err;
  std::vector<double> covar;  // count x count, scaled by the residual variance
  double chisq = 0;
  int iterations = 0;
};

struct Separable {
  const Problem* P = nullptr;
  std::vector<int> shapeIndex;  // the Layout's parameters the iteration moves
  std::vector<double> full;     // the Layout's parameter vector, heights and baseline as last solved
  std::size_t n = 0, m = 0;     // points; linear columns (lines, then baseline terms)
  std::vector<double> A, Q, R, c;  // columns n x m (column-major), their orthonormal basis, coefficients
  std::vector<std::uint8_t> dropped;

  // The columns at the shapes in `full`, and the coefficients that fit them to the data.
  void Project() {
    const Layout& Ly = *P->layout;
    const auto lines = static_cast<std::size_t>(Ly.lines);
    A.assign(n * m, 0);
    for (std::size_t i = 0; i < n; ++i) {
      const double at = P->first + static_cast<double>(i);
      for (std::size_t k = 0; k < lines; ++k) {
        const Line l = Ly.LineOf(full.data(), static_cast<int>(k));
        A[k * n + i] = ShapeAt(Ly.shape, l.mixing, at, l.position, l.width).v;
      }
      for (int b = 0; b < Ly.baseTerms; ++b) A[(lines + static_cast<std::size_t>(b)) * n + i] = std::pow(at - P->centre, b);
    }
    // Modified Gram-Schmidt, twice over: a column the others already span is dropped.
    Q = A;
    R.assign(m * m, 0);
    dropped.assign(m, 0);
    for (std::size_t k = 0; k < m; ++k) {
      double* q = &Q[k * n];
      double norm0 = 0;
      for (std::size_t i = 0; i < n; ++i) norm0 += q[i] * q[i];
      norm0 = std::sqrt(norm0);
      for (int pass = 0; pass < 2; ++pass)
        for (std::size_t j = 0; j < k; ++j) {
          if (dropped[j]) continue;
          const double* qj = &Q[j * n];
          double d = 0;
          for (std::size_t i = 0; i < n; ++i) d += qj[i] * q[i];
          R[j * m + k] += d;
          for (std::size_t i = 0; i < n; ++i) q[i] -= d * qj[i];
        }
      double norm = 0;
      for (std::size_t i = 0; i < n; ++i) norm += q[i] * q[i];
      norm = std::sqrt(norm);
      if (!(norm > 1e-10 * norm0)) {
        dropped[k] = 1;
        std::fill(q, q + n, 0.0);
        continue;
      }
      R[k * m + k] = norm;
      for (std::size_t i = 0; i < n; ++i) q[i] /= norm;
    }
    // R c = Q' y, by back substitution over the columns kept.
    std::vector<double> qty(m, 0);
    for (std::size_t k = 0; k < m; ++k) {
      const double* q = &Q[k * n];
      for (std::size_t i = 0; i < n; ++i) qty[k] += q[i] * P->y[i];
    }
    c.assign(m, 0);
    for (std::size_t k = m; k-- > 0;) {
      if (dropped[k]) continue;
      double v = qty[k];
      for (std::size_t j = k + 1; j < m; ++j) v -= R[k * m + j] * c[j];
      c[k] = v / R[k * m + k];
    }
    for (std::size_t k = 0; k < lines; ++k) full[static_cast<std::size_t>(Ly.height[k])] = c[k];
    for (int b = 0; b < Ly.baseTerms; ++b) full[static_cast<std::size_t>(Ly.base + b)] = c[lines + static_cast<std::size_t>(b)];
  }
  std::vector<double> last;     // the shapes Project last ran for
  std::vector<int> column;      // the iteration's column of each Layout parameter (-1: linear)

  // Takes the shapes and solves for the coefficients, unless they are the ones solved last
  // (the driver asks for the residual and the Jacobian at the same point).
  void At(const gsl_vector* theta) {
    bool same = last.size() == shapeIndex.size();
    for (std::size_t j = 0; j < shapeIndex.size(); ++j) {
      const double v = gsl_vector_get(theta, j);
      same = same && last[j] == v;
      full[static_cast<std::size_t>(shapeIndex[j])] = v;
    }
    if (same) return;
    last.resize(shapeIndex.size());
    for (std::size_t j = 0; j < shapeIndex.size(); ++j) last[j] = gsl_vector_get(theta, j);
    Project();
  }

  static int F(const gsl_vector* theta, void* p, gsl_vector* f) {
    auto& S = *static_cast<Separable*>(p);
    S.At(theta);
    for (std::size_t i = 0; i < S.n; ++i) {
      double v = 0;
      for (std::size_t k = 0; k < S.m; ++k) v += S.A[k * S.n + i] * S.c[k];
      gsl_vector_set(f, i, v - S.P->y[i]);
    }
    return GSL_SUCCESS;
  }
  static int DF(const gsl_vector* theta, void* p, gsl_matrix* J) {
    auto& S = *static_cast<Separable*>(p);
    S.At(theta);
    const Layout& Ly = *S.P->layout;
    // Column j: the derivative of the model along shape parameter j with the coefficients held,
    // less its projection on the columns' span.
    const std::size_t q = S.shapeIndex.size();
    std::vector<double> d(S.n * q, 0.0);  // column-major
    for (int k = 0; k < Ly.lines; ++k) {
      const Line l = Ly.LineOf(S.full.data(), k);
      const double ck = S.c[static_cast<std::size_t>(k)];
      const int cp = S.column[static_cast<std::size_t>(Ly.pos[k])], cw = S.column[static_cast<std::size_t>(Ly.width[k])];
      const int cm = Ly.mixing[k] >= 0 ? S.column[static_cast<std::size_t>(Ly.mixing[k])] : -1;
      for (std::size_t i = 0; i < S.n; ++i) {
        const Shape sh = ShapeAt(Ly.shape, l.mixing, S.P->first + static_cast<double>(i), l.position, l.width);
        d[static_cast<std::size_t>(cp) * S.n + i] += ck * sh.dx0;
        d[static_cast<std::size_t>(cw) * S.n + i] += ck * sh.dw;
        if (cm >= 0) d[static_cast<std::size_t>(cm) * S.n + i] += ck * sh.dmix;
      }
    }
    for (std::size_t j = 0; j < q; ++j) {
      double* dj = &d[j * S.n];
      for (std::size_t k = 0; k < S.m; ++k) {
        if (S.dropped[k]) continue;
        const double* qk = &S.Q[k * S.n];
        double dot = 0;
        for (std::size_t i = 0; i < S.n; ++i) dot += qk[i] * dj[i];
        for (std::size_t i = 0; i < S.n; ++i) dj[i] -= dot * qk[i];
      }
      for (std::size_t i = 0; i < S.n; ++i) gsl_matrix_set(J, i, j, dj[i]);
    }
    return GSL_SUCCESS;
  }
};

bool Solve(const Problem& P, std::vector<double> start, Solution& out, std::size_t iterations) {
  const Layout& Ly = *P.layout;
  const auto n = P.y.size();
  const auto p = static_cast<std::size_t>(Ly.count);
  Separable S;
  S.P = &P;
  S.full = std::move(start);
  S.n = n;
  S.m = static_cast<std::size_t>(Ly.lines + Ly.baseTerms);
  std::vector<std::uint8_t> linear(p, 0);
  for (int k = 0; k < Ly.lines; ++k) linear[static_cast<std::size_t>(Ly.height[k])] = 1;
  for (int b = 0; b < Ly.baseTerms; ++b) linear[static_cast<std::size_t>(Ly.base + b)] = 1;
  S.column.assign(p, -1);
  for (std::size_t j = 0; j < p; ++j)
    if (!linear[j]) {
      S.column[j] = static_cast<int>(S.shapeIndex.size());
      S.shapeIndex.push_back(static_cast<int>(j));
    }
  std::vector<double> theta;
  for (int j : S.shapeIndex) theta.push_back(S.full[static_cast<std::size_t>(j)]);

  gsl_multifit_nlinear_fdf fdf{};
  fdf.f = Separable::F;
  fdf.df = Separable::DF;
  fdf.n = n;
  fdf.p = theta.size();
  fdf.params = &S;
  gsl_multifit_nlinear_parameters params = gsl_multifit_nlinear_default_parameters();
  std::unique_ptr<gsl_multifit_nlinear_workspace, WorkspaceFree> w(
      gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &params, n, theta.size()));
  std::unique_ptr<gsl_matrix, MatrixFree> J(gsl_matrix_alloc(n, p)), covar(gsl_matrix_alloc(p, p));
  if (!w || !J || !covar) return false;
  gsl_vector_view t0 = gsl_vector_view_array(theta.data(), theta.size());
  if (gsl_multifit_nlinear_init(&t0.vector, &fdf, w.get()) != GSL_SUCCESS) return false;
  int info = 0;
  const int status = gsl_multifit_nlinear_driver(iterations, 1e-10, 1e-10, 0.0, nullptr, nullptr, &info, w.get());
  // Running out of iterations close to the minimum is still a fit; anything else is not.
  if (status != GSL_SUCCESS && status != GSL_EMAXITER) return false;
  S.last.clear();
  S.At(gsl_multifit_nlinear_position(w.get()));
  out.x = S.full;
  for (double v : out.x)
    if (!std::isfinite(v)) return false;

  // Errors of every parameter from the full Jacobian at the solution.
  gsl_vector_view xv = gsl_vector_view_array(out.x.data(), p);
  std::vector<double> res(n);
  gsl_vector_view fv = gsl_vector_view_array(res.data(), n);
  Residuals(&xv.vector, const_cast<Problem*>(&P), &fv.vector);
  Jacobian(&xv.vector, const_cast<Problem*>(&P), J.get());
  gsl_multifit_nlinear_covar(J.get(), 0.0, covar.get());
  out.chisq = 0;
  for (double v : res) out.chisq += v * v;
  const double s2 = n > p ? out.chisq / static_cast<double>(n - p) : 0;
  out.covar.assign(p * p, 0);
  out.err.assign(p, 0);
  for (std::size_t i = 0; i < p; ++i) {
    for (std::size_t j = 0; j < p; ++j) out.covar[i * p + j] = gsl_matrix_get(covar.get(), i, j) * s2;
    out.err[i] = std::sqrt(std::max(0.0, out.covar[i * p + i]));
  }
  out.iterations = static_cast<int>(gsl_multifit_nlinear_niter(w.get()));
  return true;
}

// Width at half height of the peak at fractional index c (0-based in `y`) above `base`: the
// half-height crossings on either side, or twice the one side's half width where the other
// side meets a neighbour (a minimum) first.
double HalfWidth(std::span<const double> y, double c, double height, double base) {
  const double half = base + 0.5 * (height - base);
  const auto n = static_cast<std::ptrdiff_t>(y.size());
  const auto top = static_cast<std::ptrdiff_t>(std::lround(c));
  auto side = [&](int dir) -> double {
    for (std::ptrdiff_t i = top; i + dir >= 0 && i + dir < n; i += dir) {
      const double a = y[static_cast<std::size_t>(i)], b = y[static_cast<std::size_t>(i + dir)];
      if (b <= half) return std::abs(static_cast<double>(i) + dir * (a - half) / (a - b) - c);
      if (b > a) return -1;  // a neighbour before half height
    }
    return -1;
  };
  const double l = side(-1), r = side(1);
  if (l > 0 && r > 0) return l + r;
  if (l > 0 || r > 0) return 2 * std::max(l, r);
  return 2;
}

// A robust level under the lines of a region: the lower of the means of its first and last few
// points.
double EdgeLevel(std::span<const double> y) {
  const std::size_t k = std::max<std::size_t>(1, std::min<std::size_t>(5, y.size() / 10));
  double a = 0, b = 0;
  for (std::size_t i = 0; i < k; ++i) {
    a += y[i];
    b += y[y.size() - 1 - i];
  }
  return std::min(a, b) / static_cast<double>(k);
}

// How far a peak rises above the deeper of the two lowest points that separate it from higher
// ground on either side (or from the region's ends): noise riding on a line's flank makes local
// maxima that rise little.
double Prominence(std::span<const double> y, const Peak& p) {
  const auto n = static_cast<std::ptrdiff_t>(y.size());
  const auto at = static_cast<std::ptrdiff_t>(std::lround(p.index));
  const double h = y[static_cast<std::size_t>(at)];
  double saddle = -std::numeric_limits<double>::infinity();
  for (int dir : {-1, 1}) {
    double low = h;
    for (std::ptrdiff_t i = at + dir; i >= 0 && i < n; i += dir) {
      const double v = y[static_cast<std::size_t>(i)];
      if (v > h) break;
      low = std::min(low, v);
    }
    saddle = std::max(saddle, low);
  }
  return h - saddle;
}

std::vector<Line> StartingLines(std::span<const double> y, double first, double base, double noise, int count) {
  const double least = PickLevel * noise;
  std::vector<std::pair<double, Peak>> ranked;  // prominence, peak
  for (const Peak& p : PickPeaks(y, base + least, y.size()).peaks) {
    const double prominence = Prominence(y, p);
    if (prominence >= least) ranked.emplace_back(prominence, p);
  }
  std::sort(ranked.begin(), ranked.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  if (count > 0 && ranked.size() > static_cast<std::size_t>(count)) ranked.resize(static_cast<std::size_t>(count));
  std::vector<Line> lines;
  for (const auto& [prominence, p] : ranked)
    lines.push_back({first + p.index, p.height - base, std::max(1.0, HalfWidth(y, p.index, p.height, base)), 0.5});
  std::sort(lines.begin(), lines.end(), [](const Line& a, const Line& b) { return a.position < b.position; });
  // The picker needs a neighbour on each side: a region whose highest point is at its edge still
  // gets one line.
  if (lines.empty() && !y.empty()) {
    const auto top = static_cast<std::size_t>(std::max_element(y.begin(), y.end()) - y.begin());
    if (y[top] > base + least)
      lines.push_back({first + static_cast<double>(top), y[top] - base,
                       std::max(1.0, HalfWidth(y, static_cast<double>(top), y[top], base)), 0.5});
  }
  return lines;
}

struct Attempt {
  Solution sol;
  std::vector<double> held;  // mixing held per line (NaN: free)
  double rms = 0;
};

// Fits `lines` (in the region's scaled units), holding a pseudo-Voigt mixing that leaves 0..1
// at its bound and fitting again.
bool FitOnce(const LineFitSpec& spec, const Problem& base, const std::vector<Line>& lines, double offset, Attempt& a,
             std::unique_ptr<Layout>& layout, std::size_t iterations = MaxIterations) {
  const int n = static_cast<int>(lines.size());
  a.held.assign(static_cast<std::size_t>(n), std::nan(""));
  if (spec.shape != LineShape::PseudoVoigt) a.held.assign(static_cast<std::size_t>(n), 0);
  std::vector<double> x;
  for (int round = 0; round < 3; ++round) {
    layout = std::make_unique<Layout>(spec.shape, n, spec.sharedWidth, spec.baselineOrder, a.held);
    const Layout& Ly = *layout;
    x.assign(static_cast<std::size_t>(Ly.count), 0);
    double widthSum = 0, mixSum = 0;
    for (int k = 0; k < n; ++k) {
      widthSum += lines[static_cast<std::size_t>(k)].width;
      mixSum += lines[static_cast<std::size_t>(k)].mixing;
    }
    for (int k = 0; k < n; ++k) {
      const Line& l = lines[static_cast<std::size_t>(k)];
      x[static_cast<std::size_t>(Ly.pos[k])] = l.position;
      x[static_cast<std::size_t>(Ly.height[k])] = l.height;
      x[static_cast<std::size_t>(Ly.width[k])] = spec.sharedWidth ? widthSum / n : l.width;
      if (Ly.mixing[k] >= 0) x[static_cast<std::size_t>(Ly.mixing[k])] = spec.sharedWidth ? mixSum / n : l.mixing;
    }
    if (Ly.baseTerms > 0) x[static_cast<std::size_t>(Ly.base)] = offset;
    Problem P = base;
    P.layout = &Ly;
    if (static_cast<std::size_t>(Ly.count) >= P.y.size()) return false;
    if (!Solve(P, x, a.sol, iterations)) return false;
    if (spec.shape != LineShape::PseudoVoigt) break;
    bool again = false;
    for (int k = 0; k < n; ++k) {
      if (Ly.mixing[k] < 0) continue;
      const double m = a.sol.x[static_cast<std::size_t>(Ly.mixing[k])];
      if (m < 0 || m > 1) {
        again = true;
        if (spec.sharedWidth) std::fill(a.held.begin(), a.held.end(), std::clamp(m, 0.0, 1.0));
        else a.held[static_cast<std::size_t>(k)] = std::clamp(m, 0.0, 1.0);
      }
    }
    if (!again) break;
  }
  a.rms = std::sqrt(a.sol.chisq / static_cast<double>(base.y.size()));
  return true;
}

std::vector<Line> LinesOf(const Layout& Ly, const std::vector<double>& x) {
  std::vector<Line> out;
  for (int k = 0; k < Ly.lines; ++k) {
    Line l = Ly.LineOf(x.data(), k);
    l.width = std::abs(l.width);
    out.push_back(l);
  }
  return out;
}

std::string Fixed(double v, int decimals) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
  return buf;
}
std::string General(double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.5g", v);
  return buf;
}

}  // namespace

double LineValue(LineShape shape, const Line& line, double x) {
  return line.height * ShapeAt(shape, line.mixing, x, line.position, line.width).v;
}

double LineArea(LineShape shape, const Line& line) {
  return line.height * std::abs(line.width) * AreaFactor(shape, line.mixing);
}

namespace {

// A fit in progress: the best attempt so far and the layout of its parameters.
struct Fit {
  Attempt best;
  std::unique_ptr<Layout> layout;
  double Offset() const { return layout->baseTerms > 0 ? best.sol.x[static_cast<std::size_t>(layout->base)] : 0; }
  std::vector<Line> Lines() const { return LinesOf(*layout, best.sol.x); }
  // Fits `lines` afresh and keeps the result when `better` says so.
  template <class Better>
  bool Try(const LineFitSpec& spec, const Problem& problem, const std::vector<Line>& lines, std::size_t iterations,
           Better better) {
    Attempt next;
    std::unique_ptr<Layout> nextLayout;
    if (!FitOnce(spec, problem, lines, Offset(), next, nextLayout, iterations) || !better(next.rms, best.rms)) return false;
    best = std::move(next);
    layout = std::move(nextLayout);
    return true;
  }
};

// The automatic count: lines added where the data stand above the fit, faded lines dropped, and
// a last fit run to convergence.
void AddLines(const LineFitSpec& spec, const Problem& problem, double noise, std::int32_t points, Fit& fit) {
  for (int added = 0; added < MaxAdded; ++added) {
    // The residual smoothed over three points, so that one noisy point does not count, and its
    // peaks, largest first.
    std::vector<double> res(problem.y.size());
    {
      const Problem view{fit.layout.get(), problem.y, problem.first, problem.centre};
      gsl_vector_view xv = gsl_vector_view_array(fit.best.sol.x.data(), fit.best.sol.x.size());
      gsl_vector_view fv = gsl_vector_view_array(res.data(), res.size());
      Residuals(&xv.vector, const_cast<Problem*>(&view), &fv.vector);
    }
    std::vector<double> above(res.size(), 0);
    for (std::size_t i = 1; i + 1 < res.size(); ++i) above[i] = -(res[i - 1] + res[i] + res[i + 1]) / 3;
    std::vector<Peak> bumps = PickPeaks(above, AddLevel * noise, Tries).peaks;
    std::sort(bumps.begin(), bumps.end(), [](const Peak& a, const Peak& b) { return a.height > b.height; });
    if (bumps.empty() || (fit.layout->lines + 1) * 4 + spec.baselineOrder + 1 >= points) break;
    // A new line where the residual has its peak, as wide as the residual's bump; when the fit
    // with it does not lower the residual enough, the next peak is tried.
    bool improved = false;
    for (const Peak& b : bumps) {
      std::vector<Line> lines = fit.Lines();
      lines.push_back({problem.first + b.index, b.height, std::max(1.0, HalfWidth(above, b.index, b.height, 0)), 0.5});
      if (fit.Try(spec, problem, lines, TrialIterations, [](double next, double best) { return next < AddGain * best; })) {
        improved = true;
        break;
      }
    }
    if (!improved) break;
  }
  // Lines that faded into the noise, or shrank onto one point, are not lines: dropped when the
  // fit without them is as good.
  std::vector<Line> kept;
  for (const Line& l : fit.Lines())
    if (l.height > noise && l.width > 0.5) kept.push_back(l);
  if (!kept.empty() && kept.size() < static_cast<std::size_t>(fit.layout->lines))
    fit.Try(spec, problem, kept, TrialIterations, [](double next, double best) { return next <= DropCost * best; });
  // The trial fits stop early; the last one runs to convergence.
  fit.Try(spec, problem, fit.Lines(), MaxIterations, [](double next, double best) { return next <= best; });
}

// The fitted parameters back in the spectrum's units, the areas with their errors, and the
// arrays a plot draws.
void Report(const LineFitSpec& spec, std::span<const double> region, double scale, double origin, const Fit& fit,
            LineFitResult& r) {
  const Layout& Ly = *fit.layout;
  const std::vector<double>& x = fit.best.sol.x;
  const auto P = static_cast<std::size_t>(Ly.count);
  auto cov = [&](int i, int j) { return fit.best.sol.covar[static_cast<std::size_t>(i) * P + static_cast<std::size_t>(j)]; };
  auto err = [&](int i) { return i >= 0 ? std::sqrt(std::max(0.0, cov(i, i))) : 0.0; };
  for (int k = 0; k < Ly.lines; ++k) {
    FittedLine f;
    f.line = Ly.LineOf(x.data(), k);
    f.line.width = std::abs(f.line.width);
    f.error = {err(Ly.pos[k]), err(Ly.height[k]) * scale, err(Ly.width[k]), err(Ly.mixing[k])};
    // Area = h |w| c(mixing): its variance from the gradient over h, w and mixing.
    const double c = AreaFactor(spec.shape, f.line.mixing);
    const double gw = f.line.height * c;
    const int idx[3] = {Ly.height[k], Ly.width[k], Ly.mixing[k]};
    const double g[3] = {f.line.width * c, x[static_cast<std::size_t>(Ly.width[k])] < 0 ? -gw : gw,
                         f.line.height * f.line.width * (LorentzArea - GaussArea)};
    double var = 0;
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b)
        if (idx[a] >= 0 && idx[b] >= 0) var += g[a] * g[b] * cov(idx[a], idx[b]);
    f.line.height *= scale;
    f.line.position += origin;
    f.area = LineArea(spec.shape, f.line);
    f.areaError = std::sqrt(std::max(0.0, var)) * scale;
    r.lines.push_back(f);
  }
  std::sort(r.lines.begin(), r.lines.end(),
            [](const FittedLine& a, const FittedLine& b) { return a.line.position < b.line.position; });
  if (Ly.baseTerms > 0) {
    r.offset = x[static_cast<std::size_t>(Ly.base)] * scale;
    r.offsetError = err(Ly.base) * scale;
  }
  if (Ly.baseTerms > 1) {
    r.slope = x[static_cast<std::size_t>(Ly.base + 1)] * scale;
    r.slopeError = err(Ly.base + 1) * scale;
  }
  const std::size_t m = region.size();
  r.data.assign(region.begin(), region.end());
  r.sum.assign(m, 0);
  r.residual.assign(m, 0);
  r.components.assign(r.lines.size(), std::vector<double>(m, 0));
  double ss = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const double at = r.region.first + static_cast<double>(i);
    double v = r.offset + r.slope * (at - origin);
    for (std::size_t k = 0; k < r.lines.size(); ++k) {
      const double c = LineValue(spec.shape, r.lines[k].line, at);
      r.components[k][i] = c;
      v += c;
    }
    r.sum[i] = v;
    r.residual[i] = region[i] - v;
    ss += r.residual[i] * r.residual[i];
  }
  r.residualRms = std::sqrt(ss / static_cast<double>(m));
  r.iterations = fit.best.sol.iterations;
}

}  // namespace

LineFitResult FitLines(std::span<const double> y, const LineFitSpec& spec) {
  static std::once_flag quiet;
  std::call_once(quiet, [] { gsl_set_error_handler_off(); });
  LineFitResult r;
  r.shape = spec.shape;
  const auto n = static_cast<std::int32_t>(y.size());
  r.region = spec.region.Within(n);
  auto fail = [&](AnalysisFault f, std::int64_t v = 0) {
    r.status = AnalysisFail(f, v);
    return r;
  };
  if (spec.baselineOrder < -1 || spec.baselineOrder > 1) return fail(AnalysisFault::Order, spec.baselineOrder);
  if (r.region.size() < 4) return fail(AnalysisFault::TooShort, r.region.size());
  const auto region = y.subspan(static_cast<std::size_t>(r.region.first - 1), static_cast<std::size_t>(r.region.size()));
  if (const std::int32_t bad = FirstNotFinite(region)) return fail(AnalysisFault::NotFinite, r.region.first - 1 + bad);
  r.noise = spec.noise > 0 ? spec.noise : EstimateNoise(y).sd;

  // Fit in units of the region's largest magnitude, so heights are near 1 whatever the spectrum's
  // scale, and positions from the region's middle, small numbers whatever its length.
  double scale = 0;
  for (double v : region) scale = std::max(scale, std::abs(v));
  if (!(scale > 0)) scale = 1;
  std::vector<double> scaled(region.begin(), region.end());
  for (double& v : scaled) v /= scale;
  const double noise = r.noise / scale;
  const double origin = 0.5 * (r.region.first + r.region.last);
  const double first = r.region.first - origin;
  const double base = spec.baselineOrder >= 0 ? EdgeLevel(scaled) : 0;

  std::vector<Line> lines;
  if (!spec.start.empty()) {
    for (std::size_t k = 0; k < spec.start.size(); ++k) {
      Line l = spec.start[k];
      if (!(l.width > 0) || !std::isfinite(l.width) || !std::isfinite(l.position) || !std::isfinite(l.height) ||
          !std::isfinite(l.mixing))
        return fail(AnalysisFault::LineStart, static_cast<std::int64_t>(k + 1));
      l.height /= scale;
      l.position -= origin;
      l.mixing = std::clamp(l.mixing, 0.0, 1.0);
      lines.push_back(l);
    }
  } else {
    lines = StartingLines(scaled, first, base, noise, spec.lines);
  }
  if (lines.empty()) return fail(AnalysisFault::NoLines);
  const int params = static_cast<int>(lines.size()) * 4 + spec.baselineOrder + 1;
  if (params >= r.region.size()) return fail(AnalysisFault::TooManyLines, static_cast<std::int64_t>(lines.size()));

  const Problem problem{nullptr, scaled, first, 0};
  const bool automatic = spec.start.empty() && spec.lines == 0;
  Fit fit;
  // With the count automatic, the first fit is a trial too: the last one converges.
  if (!FitOnce(spec, problem, lines, base, fit.best, fit.layout, automatic ? TrialIterations : MaxIterations))
    return fail(AnalysisFault::NoConvergence);
  if (automatic) AddLines(spec, problem, noise, r.region.size(), fit);
  Report(spec, region, scale, origin, fit, r);
  return r;
}

std::string LineFitTable(const LineFitResult& r, const PpmAxis& axis) {
  const bool ppm = axis.usable();
  const double hz = ppm ? axis.HzPerPoint() : 0;
  const bool hertz = hz > 0 && std::isfinite(hz);
  const char* names[] = {"Lorentzian", "Gaussian", "pseudo-Voigt"};
  std::string t = "Line fit: " + std::to_string(r.lines.size()) + " " + names[static_cast<int>(r.shape)] +
                  (r.lines.size() == 1 ? " line" : " lines") + ", points " + std::to_string(r.region.first) + "-" +
                  std::to_string(r.region.last);
  if (ppm) t += " (" + Fixed(axis.Ppm(r.region.first), 4) + " to " + Fixed(axis.Ppm(r.region.last), 4) + " ppm)";
  t += ", residual rms " + General(r.residualRms) + ", noise " + General(r.noise) + "\n";
  t += std::string("#\t") + (ppm ? "Position (ppm)" : "Position (point)") + "\t+-\t" +
       (hertz ? "Width (Hz)" : "Width (points)") + "\t+-\tHeight\t+-\tMixing\t+-\tArea\t+-\t%\n";
  double total = 0;
  for (const FittedLine& f : r.lines) total += f.area;
  int k = 0;
  for (const FittedLine& f : r.lines) {
    const double pos = ppm ? axis.Ppm(f.line.position) : f.line.position;
    const double posErr = ppm ? f.error.position * std::abs(axis.ppmPerPoint) : f.error.position;
    const double w = hertz ? f.line.width * hz : f.line.width, wErr = hertz ? f.error.width * hz : f.error.width;
    t += std::to_string(++k) + "\t" + Fixed(pos, ppm ? 5 : 3) + "\t" + General(posErr) + "\t" + Fixed(w, 3) + "\t" +
         General(wErr) + "\t" + General(f.line.height) + "\t" + General(f.error.height) + "\t" +
         Fixed(r.shape == LineShape::PseudoVoigt ? f.line.mixing : (r.shape == LineShape::Lorentzian ? 1 : 0), 3) + "\t" +
         General(f.error.mixing) + "\t" + General(f.area) + "\t" + General(f.areaError) + "\t" +
         Fixed(total != 0 ? 100 * f.area / total : 0, 1) + "\n";
  }
  return t;
}

}  // namespace sorvel::dsp
