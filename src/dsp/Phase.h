// Phase correction of a complex spectrum (two parallel 0-based arrays of N points).
#pragma once

#include <cstdint>
#include <span>

namespace sorvel::dsp {

// Degrees to radians with the program's own constant: the angles stored in files were made with it.
constexpr double Deg = 0.01745329252;

struct PhaseAngles {
  double p0 = 0;              // zero order, degrees
  double p1 = 0;              // first order: 5 * p1 degrees across the whole spectrum
  std::int32_t pivot = 1;     // 1-based point where the first-order term vanishes
  double pdiz = 0;            // digital-filter delay, degrees across the spectrum (pivot N div 2)
  double skew = 0;            // 2D skew, degrees across the spectrum (pivot N div 2)
};

// out[i] = Re((re[i] + i im[i]) exp(-i theta(i))) for 1-based point k = i + 1, with
//   theta = p0 + (pivot - 1 - k) 5 p1 / N + (N div 2 - 1 - k) (pdiz + skew) / N   (degrees);
// the angle advances by rotation (one sine and cosine pair for the start and one for the step).
// N is the length of `out`; re and im hold at least N points.
void Phase(std::span<const double> re, std::span<const double> im, std::span<double> out, const PhaseAngles& a);

// Points first..first+out.size()-1 (1-based, cut at N) of what Phase gives for the whole spectrum:
// from point 1 the same values to the last bit. The phasing preview draws every displayed point
// with it, so it shows what leaving the dialog will give.
void PhaseRange(std::span<const double> re, std::span<const double> im, std::int32_t N, std::int32_t first,
                std::span<double> out, const PhaseAngles& a);

// The whole turned spectrum: outRe + i outIm = (re + i im) exp(-i theta) with theta as above, the
// same angles to the last bit (N: the length of outRe).
void Rotate(std::span<const double> re, std::span<const double> im, std::span<double> outRe, std::span<double> outIm,
            const PhaseAngles& a);

// The factors themselves: cosv[i] = cos theta, sinv[i] = sin theta of point i + 1, i < cosv.size().
void RotationFactors(std::span<double> cosv, std::span<double> sinv, const PhaseAngles& a);

// out[i] = sqrt(re[i]^2 + im[i]^2).
void Magnitude(std::span<const double> re, std::span<const double> im, std::span<double> out);

// The decimated preview of the displayed range: out[i] (i = 0..count-1) is point
// j = start + round(i step) (1-based, kept within 1..N) phased as above, the angle advancing by
// `step` points per preview point from the angle of point `start`. N: the spectrum length.
void PhasePreview(std::span<const double> re, std::span<const double> im, std::int32_t N, std::int32_t start,
                  double step, std::span<double> out, const PhaseAngles& a);

// 1-based index of the first point of largest magnitude (1 for an empty signal).
std::int32_t LargestPoint(std::span<const double> re, std::span<const double> im);

}  // namespace sorvel::dsp
