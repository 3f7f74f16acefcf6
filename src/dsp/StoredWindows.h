// The weighting functions spectrometer software applies before its transform, as weights on the
// FID's points (the chain's user window), so that a stored processing is replayed with its own
// time origin and without the tail taper of the program's own windows.
#pragma once

#include <cstdint>
#include <vector>

namespace sorvel::dsp {

// Bruker's windows by their code: 1 exponential (lb Hz), 2 Lorentz-to-Gauss (lb < 0, gb the
// fraction of the acquisition time where the maximum lies), 3 sine and 4 squared sine bell (ssb:
// the bell starts at pi/ssb, from ssb 2 on), 5 trapezoid (tm1, tm2: fractions of the acquisition
// time). Time zero lies at point `origin` (0-based: the whole points of a digital filter's
// delay); the filter's rise before it gets negative times, and zero weight under the bells.
struct BrukerWindow {
  int code = 0;
  double lb = 0, gb = 0, ssb = 0, tm1 = 0, tm2 = 0;
};
// The weights of `n` points `sw` Hz apart; empty when the code is no window (0) or one this
// function does not know, or its parameters describe none (a Gaussian without gb).
std::vector<double> BrukerWeights(const BrukerWindow& w, std::int32_t n, double sw, std::int32_t origin);

// Varian's weighting, the product of those given (times in seconds from the first point):
// exponential lb (Hz), Gaussian exp(-((t - gfs)/gf)^2), sine bell sin(pi (t - sbs) / (2 sb)) over
// sbs..sbs + 2 sb and zero outside (sb < 0: squared, with |sb|), and the first point times
// fpmult.
struct VarianWindow {
  double lb = 0, gf = 0, gfs = 0, sb = 0, sbs = 0;
  double fpmult = 1;
};
std::vector<double> VarianWeights(const VarianWindow& w, std::int32_t n, double sw);

}  // namespace sorvel::dsp
