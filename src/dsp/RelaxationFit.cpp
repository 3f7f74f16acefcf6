/*
 * Fits a relaxation series with one of three models, each I0·g(t) + B·h(t), where Basis builds g
 * and h from exp(−t/T). Start scans T on a logarithmic grid and solves I0 and B exactly for each
 * candidate. The best candidate seeds GSL's trust-region least squares, which calls Residuals and
 * Jacobian on the Data passed through its void pointer. Parameter errors come from the covariance
 * at the solution, scaled by the residual variance.
 */
#include "dsp/RelaxationFit.h"

#include <gsl/gsl_blas.h>
#include <gsl/gsl_errno.h>
#include <gsl/gsl_matrix.h>
#include <gsl/gsl_multifit_nlinear.h>
#include <gsl/gsl_vector.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <mutex>
#include <vector>

namespace sorvel::dsp {

namespace {

// The order of the parameter vector, the Jacobian columns and the covariance diagonal.
constexpr std::size_t NParams = 3;  // I0, B, T

struct Data {
  RelaxationModel m;
  std::span<const double> t, y;
};

// The model is linear in I0 and B once T is fixed: I(t) = I0·g(t) + B·h(t).
void Basis(RelaxationModel m, double e, double& g, double& h) {
  switch (m) {
    case RelaxationModel::InversionRecovery: g = 1; h = e; break;
    case RelaxationModel::SaturationRecovery: g = 1 - e; h = 1; break;
    case RelaxationModel::Decay: g = e; h = 1; break;
  }
}

int Residuals(const gsl_vector* x, void* p, gsl_vector* f) {
  const auto& d = *static_cast<const Data*>(p);
  const double I0 = gsl_vector_get(x, 0), B = gsl_vector_get(x, 1), T = gsl_vector_get(x, 2);
  // Model minus measurement at each delay; GSL minimises the sum of their squares.
  for (std::size_t i = 0; i < d.t.size(); ++i) gsl_vector_set(f, i, RelaxationValue(d.m, I0, B, T, d.t[i]) - d.y[i]);
  return GSL_SUCCESS;
}

int Jacobian(const gsl_vector* x, void* p, gsl_matrix* J) {
  const auto& d = *static_cast<const Data*>(p);
  const double I0 = gsl_vector_get(x, 0), B = gsl_vector_get(x, 1), T = gsl_vector_get(x, 2);
  for (std::size_t i = 0; i < d.t.size(); ++i) {
    const double t = d.t[i];
    const double e = std::exp(-t / T);
    double g = 0, h = 0;
    Basis(d.m, e, g, h);
    // d/dT of exp(−t/T) is exp(−t/T)·t/T²; it enters with the weight of the exponential term
    const double de = e * t / (T * T);
    double dT = 0;
    // The T column follows whichever basis holds e: h = e for inversion recovery, g = 1 − e (hence
    // −de) for saturation recovery, and g = e for decay.
    switch (d.m) {
      case RelaxationModel::InversionRecovery: dT = B * de; break;
      case RelaxationModel::SaturationRecovery: dT = -I0 * de; break;
      case RelaxationModel::Decay: dT = I0 * de; break;
    }
    // The I0 and B columns are the basis values themselves, since the model is linear in them.
    gsl_matrix_set(J, i, 0, g);
    gsl_matrix_set(J, i, 1, h);
    gsl_matrix_set(J, i, 2, dT);
  }
  return GSL_SUCCESS;
}

// Least squares of I0 and B for a fixed T; false when the two basis curves cannot be told apart.
bool LinearPart(const Data& d, double T, double& I0, double& B, double& sse) {
  double gg = 0, gh = 0, hh = 0, gy = 0, hy = 0;
  for (std::size_t i = 0; i < d.t.size(); ++i) {
    double g = 0, h = 0;
    Basis(d.m, std::exp(-d.t[i] / T), g, h);
    gg += g * g;
    gh += g * h;
    hh += h * h;
    gy += g * d.y[i];
    hy += h * d.y[i];
  }
  const double det = gg * hh - gh * gh;
  // The threshold is relative, and a NaN determinant fails it too. For saturation recovery with a
  // very short T, e is 0 at every positive delay, so g = h = 1, gg = gh = hh = n and det = 0.
  if (!(std::abs(det) > 1e-12 * gg * hh)) return false;
  // The 2×2 normal equations, solved by Cramer's rule.
  I0 = (gy * hh - hy * gh) / det;
  B = (hy * gg - gy * gh) / det;
  sse = 0;
  for (std::size_t i = 0; i < d.t.size(); ++i) {
    const double r = RelaxationValue(d.m, I0, B, T, d.t[i]) - d.y[i];
    sse += r * r;
  }
  return std::isfinite(sse);
}

// Starting values: the time constant from a logarithmic scan over the range the delays span,
// with I0 and B solved exactly for each candidate.
bool Start(const Data& d, double x[NParams]) {
  const auto [lo, hi] = std::minmax_element(d.t.begin(), d.t.end());
  double smallest = std::numeric_limits<double>::infinity();
  for (double t : d.t)
    if (t > 0) smallest = std::min(smallest, t);
  const double span = *hi - *lo;
  // With no positive delay, the smallest delay is taken as a hundredth of the span.
  if (!std::isfinite(smallest)) smallest = span / 100;
  // The scan runs a decade past both ends: delays 0.01 to 2 give T from 0.001 to 20, over 401
  // candidates spaced by a constant ratio.
  const double tLo = smallest / 10, tHi = std::max(std::abs(*hi), span) * 10;
  constexpr int Steps = 400;
  double best = std::numeric_limits<double>::infinity();
  for (int k = 0; k <= Steps; ++k) {
    const double T = tLo * std::pow(tHi / tLo, static_cast<double>(k) / Steps);
    double I0 = 0, B = 0, sse = 0;
    if (LinearPart(d, T, I0, B, sse) && sse < best) {
      best = sse;
      x[0] = I0;
      x[1] = B;
      x[2] = T;
    }
  }
  // False when no candidate gave a solvable, finite fit.
  return std::isfinite(best);
}

struct WorkspaceFree {
  void operator()(gsl_multifit_nlinear_workspace* w) const { gsl_multifit_nlinear_free(w); }
};
struct MatrixFree {
  void operator()(gsl_matrix* m) const { gsl_matrix_free(m); }
};

// Only the model and the reason are set on the result.
RelaxationFit Failed(RelaxationModel m, std::string why) {
  RelaxationFit r;
  r.model = m;
  r.error = std::move(why);
  return r;
}

}  // namespace

double RelaxationValue(RelaxationModel m, double I0, double B, double T, double t) {
  double g = 0, h = 0;
  Basis(m, std::exp(-t / T), g, h);
  return I0 * g + B * h;
}

RelaxationFit FitRelaxation(RelaxationModel m, std::span<const double> t, std::span<const double> y) {
  // GSL's default handler aborts the process; every error is reported through return values here.
  static std::once_flag quiet;
  // The handler is process-wide, so it is switched off once, for every caller and for any other
  // GSL use in the process.
  std::call_once(quiet, [] { gsl_set_error_handler_off(); });

  if (t.size() != y.size()) return Failed(m, "the series has " + std::to_string(t.size()) + " times but " +
                                                 std::to_string(y.size()) + " values");
  const std::size_t n = t.size();
  // At least four points, so the n − 3 degrees of freedom used for the variance below stay
  // positive.
  if (n <= NParams)
    return Failed(m, "a fit of " + std::to_string(NParams) + " parameters needs at least " + std::to_string(NParams + 1) +
                         " points; the series has " + std::to_string(n));
  for (std::size_t i = 0; i < n; ++i)
    if (!std::isfinite(t[i]) || !std::isfinite(y[i])) return Failed(m, "the series holds values that are not numbers");
  const auto [lo, hi] = std::minmax_element(t.begin(), t.end());
  // Equal times leave no span for the scan of T.
  if (!(*hi > *lo)) return Failed(m, "all points of the series have the same time");

  Data d{m, t, y};
  double x0[NParams] = {0, 0, 1};
  if (!Start(d, x0)) return Failed(m, "no starting values could be found");

  gsl_multifit_nlinear_fdf fdf{};
  fdf.f = Residuals;
  fdf.df = Jacobian;
  fdf.fvv = nullptr;
  fdf.n = n;
  fdf.p = NParams;
  // d lives on this stack frame until the return, which covers every callback the driver makes.
  fdf.params = &d;
  gsl_multifit_nlinear_parameters params = gsl_multifit_nlinear_default_parameters();
  std::unique_ptr<gsl_multifit_nlinear_workspace, WorkspaceFree> w(
      gsl_multifit_nlinear_alloc(gsl_multifit_nlinear_trust, &params, n, NParams));
  std::unique_ptr<gsl_matrix, MatrixFree> covar(gsl_matrix_alloc(NParams, NParams));
  if (!w || !covar) return Failed(m, "out of memory");
  gsl_vector_view x = gsl_vector_view_array(x0, NParams);
  gsl_multifit_nlinear_init(&x.vector, &fdf, w.get());
  int info = 0;
  // At most 200 iterations, step and gradient tolerances of 1e-12, no cost tolerance and no
  // per-iteration callback.
  const int status = gsl_multifit_nlinear_driver(200, 1e-12, 1e-12, 0.0, nullptr, nullptr, &info, w.get());
  if (status != GSL_SUCCESS) return Failed(m, std::string("the fit did not converge (") + gsl_strerror(status) + ")");

  const gsl_vector* best = gsl_multifit_nlinear_position(w.get());
  const gsl_vector* f = gsl_multifit_nlinear_residual(w.get());
  gsl_matrix* J = gsl_multifit_nlinear_jac(w.get());
  gsl_multifit_nlinear_covar(J, 0.0, covar.get());
  double chisq = 0;
  gsl_blas_ddot(f, f, &chisq);
  // The residual variance over n − 3 degrees of freedom: n = 10 and chisq = 0.07 give s2 = 0.01,
  // and each error is the root of its covariance diagonal times s2.
  const double s2 = chisq / static_cast<double>(n - NParams);

  RelaxationFit r;
  r.model = m;
  r.I0 = gsl_vector_get(best, 0);
  r.B = gsl_vector_get(best, 1);
  r.T = gsl_vector_get(best, 2);
  r.I0_err = std::sqrt(gsl_matrix_get(covar.get(), 0, 0) * s2);
  r.B_err = std::sqrt(gsl_matrix_get(covar.get(), 1, 1) * s2);
  r.T_err = std::sqrt(gsl_matrix_get(covar.get(), 2, 2) * s2);
  // The rms divides by all n points, not by the degrees of freedom.
  r.rms = std::sqrt(chisq / static_cast<double>(n));
  r.iterations = static_cast<int>(gsl_multifit_nlinear_niter(w.get()));
  // A NaN fails the comparison, so it is rejected along with the non-positive cases.
  if (!(r.T > 0) || !std::isfinite(r.T) || !std::isfinite(r.I0) || !std::isfinite(r.B))
    return Failed(m, "the fit did not converge to a positive time constant");
  if (!std::isfinite(r.T_err))
    return Failed(m, "the delays do not determine the time constant");
  r.ok = true;
  return r;
}

}  // namespace sorvel::dsp
