// The in-place fast Fourier transform with the program's output contract: real part negated,
// zero frequency at element n/2, no scaling. Callers choose which buffer is the real part.
#pragma once

#include <cstdint>

namespace sorvel {

class App;

class FT0 {
 public:
  explicit FT0(App& app);
  // re, im: 0-based arrays of n doubles (pass &sigr[1] for a 1-based session buffer).
  // n must be a power of two between 4 and 65536; otherwise a message is shown and nothing changes.
  // Returns false when the size was refused.
  bool fft(double* re, double* im, std::int32_t n);

 private:
  App& A;
};

}  // namespace sorvel
