// Conditioning of a free-induction decay before its transform: DC-offset removal, head cut, zero
// fill and tail cut. A signal is two parallel 0-based arrays (point k of the program is element
// k - 1); `points` is its current length and `acquired` the number of points the spectrometer
// recorded. Every step works in place, within the arrays given, and refuses (changing nothing)
// what it cannot do.
#pragma once

#include <cstdint>
#include <span>

#include "dsp/Status.h"

namespace sorvel::dsp {

struct DcResult {
  Status status;
  double offsetRe = 0, offsetIm = 0;  // the offsets subtracted
};

// Subtracts the mean of the last k acquired points from every acquired point; points past
// `acquired` (zero filling) keep their values. Each term is divided by k before it is added.
// k = 0 changes nothing. Fault::DcOffset when k < 0 or k > acquired.
DcResult DcOffset(std::span<double> re, std::span<double> im, std::int32_t acquired, std::int32_t k);

// Moves the signal i points to the left, keeping its length: the last i points become zero.
// Fault::CutNegative (value i) for i < 0, Fault::CutTooMany (value points) for i > points.
Status CutHead(std::span<double> re, std::span<double> im, std::int32_t points, std::int32_t i);

// Clears points acquired..target-1 (nothing when target <= acquired); the new length is target.
// Fault::ZeroFillRange (value target) unless 1 <= target <= the arrays' size.
Status ZeroFill(std::span<double> re, std::span<double> im, std::int32_t acquired, std::int32_t target);

// Clears points target..points-1; the new length is target.
// Fault::CutEndTooLong (value points) for target > points, Fault::CutEndTooShort (value target)
// for target < 1.
Status CutEnd(std::span<double> re, std::span<double> im, std::int32_t points, std::int32_t target);

}  // namespace sorvel::dsp
