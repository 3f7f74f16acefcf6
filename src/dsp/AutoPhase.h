// Automatic phase correction by entropy minimisation (ACME: Chen, Weng, Goh, Garland, J. Magn.
// Reson. 158 (2002) 164): the zero- and first-order phase that minimise the entropy of the
// derivative of the real spectrum, with a penalty on negative intensity.
#pragma once

#include <span>
#include <string>

namespace sorvel::dsp {

struct AutoPhaseResult {
  bool ok = false;
  std::string error;
  double zero = 0;   // degrees
  double first = 0;  // degrees of change across the whole spectrum
  double objective = 0;
};

// Phase convention: point j (0-based) of the phased spectrum is cos θ_j · re_j + sin θ_j · im_j
// with θ_j = zero + first · (pivot − j) / n degrees, n = re.size(). With firstOrder false only
// the zero order is searched and first is 0.
AutoPhaseResult FindPhase(std::span<const double> re, std::span<const double> im, double pivot, bool firstOrder);

// The quantity minimised, for tests and tuning: derivative entropy plus the negative penalty.
double PhaseObjective(std::span<const double> re, std::span<const double> im, double pivot, double zero,
                      double first);

}  // namespace sorvel::dsp
