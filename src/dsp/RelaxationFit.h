// Relaxation curves fitted by non-linear least squares: inversion recovery
// I(t) = I0 + B·exp(−t/T), saturation recovery I(t) = I0·(1 − exp(−t/T)) + B, and a decay
// I(t) = I0·exp(−t/T) + B. Starting values come from the data themselves.
#pragma once

#include <span>
#include <string>

namespace sorvel::dsp {

enum class RelaxationModel { InversionRecovery, SaturationRecovery, Decay };

struct RelaxationFit {
  bool ok = false;
  std::string error;  // why there is no fit (ok false)
  RelaxationModel model = RelaxationModel::InversionRecovery;
  double T = 0, T_err = 0;    // time constant, in the unit of t, with its standard error
  double I0 = 0, I0_err = 0;
  double B = 0, B_err = 0;    // P of the inversion recovery, c of the other two
  double rms = 0;             // root mean square of the residuals
  int iterations = 0;
};

// The model's value at t.
double RelaxationValue(RelaxationModel m, double I0, double B, double T, double t);

// Fits y(t). Needs more points than the three parameters, finite values and at least two
// different times; a fit that does not converge, or ends on a time constant that is not positive
// and finite, comes back with ok false and the reason.
RelaxationFit FitRelaxation(RelaxationModel m, std::span<const double> t, std::span<const double> y);

}  // namespace sorvel::dsp
