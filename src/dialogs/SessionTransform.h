// The transform command's module: the forward transform with the program's output contract (real
// part negated, zero frequency at element n/2, no scaling) on the session's buffers, with the
// program's message for a length it cannot take. The arithmetic is dsp::Transform (FFTW).
#pragma once

#include <cstdint>
#include <string>

namespace sorvel {

class Desktop;

class SessionTransform {
 public:
  explicit SessionTransform(Desktop& desktop);
  SessionTransform(const SessionTransform&) = delete;
  SessionTransform& operator=(const SessionTransform&) = delete;
  // re, im: 0-based arrays of n doubles (pass &sigr[1] for a 1-based session buffer); callers
  // choose which buffer is the real part. n must be a power of two between 4 and MaxPoints;
  // otherwise a message is shown and nothing changes. A result that is not finite is refused the
  // same way, the input restored. Returns false when the transform was refused.
  bool fft(double* re, double* im, std::int32_t n);

  // Where the transform's plans are remembered between runs: $XDG_CACHE_HOME/sorvel/fftw-wisdom,
  // else ~/.cache/sorvel/fftw-wisdom (empty when neither can be named).
  static std::string WisdomFilePath();

 private:
  Desktop& D;
};

}  // namespace sorvel
