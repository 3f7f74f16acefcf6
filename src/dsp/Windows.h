// Window (apodisation) functions: exponential and Gaussian line broadening with the tail taper of
// the last tenth of the acquisition, and user weights read from a window file. Signals are two
// parallel 0-based arrays as in Conditioning.h.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "dsp/Status.h"

namespace sorvel::dsp {

enum class WindowKind : std::uint8_t { Exponential = 0, Gaussian = 1, User = 2, SineBell = 3, SquaredSineBell = 4 };

// exp(-pi lb t) on the acquired points (point 1 unchanged), then a linear taper from point
// round(0.9 acquired) down to zero at the last acquired point. fr: spectral width in Hz.
// Fault::NoWidth unless fr is positive and finite.
Status ExpWindow(std::span<double> re, std::span<double> im, std::int32_t acquired, double lb, double fr);

// exp(-3 (b lb)^2 (k/fr)^2) on acquired point k (k = 1.., so point 1 is attenuated too), with
// b = 1.8867186680562387756 (about pi / (2 sqrt(ln 2))), then the taper scaled by the last factor.
// Factors are formed in extended precision where the platform has it.
Status GaussWindow(std::span<double> re, std::span<double> im, std::int32_t acquired, double lb, double fr);

// Multiplies point k by weights[k] for as many points as both have.
void ApplyWeights(std::span<double> re, std::span<double> im, std::span<const double> weights);

struct Weights {
  Status status;  // Fault::WindowNumber with the 1-based line of the first bad number
  std::vector<double> values;
};
// The weights of a window file: the first number of each line (blank lines skipped; anything
// after the number is a comment), at most `limit` of them. A number is [+-]digits[.digits] with
// an optional exponent; "." is always the decimal separator. Vanishing weights underflow to 0.
Weights ParseWeights(std::string_view text, std::size_t limit);

}  // namespace sorvel::dsp
