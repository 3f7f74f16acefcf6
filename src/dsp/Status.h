// How a kernel reports that it refused its input. Kernels never show anything: the caller that
// owns the session turns a fault into the program's own message.
#pragma once

#include <cstdint>

namespace sorvel::dsp {

enum class Fault : std::uint8_t {
  None,
  CutNegative,      // head cut of fewer than zero points; value: the count asked for
  CutTooMany,       // head cut longer than the signal; value: the signal length
  DcOffset,         // DC estimate over more points than were acquired (or fewer than none)
  ZeroFillRange,    // zero fill outside 1..capacity; value: the length asked for
  CutEndTooLong,    // tail cut to more points than the signal has; value: the signal length
  CutEndTooShort,   // tail cut to fewer than one point; value: the length asked for
  NoWidth,          // the spectral width is zero, negative, denormal, infinite or NaN
  TransformSize,    // the transform needs a power of two in range; value: the length asked for
  WindowNumber,     // a window-file line that is no number; value: its line number
  SineBellOffset,   // a sine-bell offset outside 0 <= offset < 1
  NotFinite,        // the result holds a value that is not a finite number (or is beyond
                    // MaxMagnitude, where its square is not); value: its 1-based point
  Frequency,        // the observe frequency is zero, negative, denormal, infinite or NaN
  NoSignal,         // a 2D pass was given no FID or column to transform; value: the one missing
};

struct Status {
  Fault fault = Fault::None;
  std::int64_t value = 0;
  constexpr bool ok() const { return fault == Fault::None; }
  constexpr explicit operator bool() const { return ok(); }
};

constexpr Status Ok() { return {}; }
constexpr Status Fail(Fault f, std::int64_t value = 0) { return {f, value}; }

}  // namespace sorvel::dsp
