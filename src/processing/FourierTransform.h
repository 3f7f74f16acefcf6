// The in-place fast Fourier transform with the program's output contract: real part negated,
// zero frequency at element n/2, no scaling. Callers choose which buffer is the real part.
#pragma once

#include <array>
#include <cstdint>
#include <memory>

namespace sorvel {

class App;

// The twiddle factors and the bit-reversal pairs are kept per size in this object (built once
// for each size the first time it is transformed, each twiddle computed from its angle rather than
// by a recurrence), so a transform never allocates once its size has been seen. The session's S.s/S.c
// are refreshed with sin/cos(2*pi*k/n), k = 0..n/2, whenever the size changes, for anyone who looks.
// Because the cache is keyed by size, Array_Process (reuse the tables of the previous call) can
// never pair a transform with the tables of another size.
class FT0 {
 public:
  explicit FT0(App& app);
  ~FT0();
  FT0(const FT0&) = delete;
  FT0& operator=(const FT0&) = delete;
  // re, im: 0-based arrays of n doubles (pass &sigr[1] for a 1-based session buffer).
  // n must be a power of two between 4 and 65536; otherwise a message is shown and nothing changes.
  // Returns false when the size was refused.
  bool fft(double* re, double* im, std::int32_t n);

 struct Plan;  // tables of one size (opaque)

 private:
  App& A;
  std::array<std::unique_ptr<Plan>, 17> plans_;  // indexed by log2(n)
  std::int32_t tablesFor_ = 0;                   // size S.s/S.c were last filled for
  const Plan& GetPlan(int m);
};

}  // namespace sorvel
