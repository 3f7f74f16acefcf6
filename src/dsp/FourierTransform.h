// The forward Fourier transform with the program's output contract, computed by FFTW.
//
// For n points (a power of two, 4 <= n <= MaxTransform) held in re[0..n-1] and im[0..n-1], with
//   X[k] = sum_t (re[t] + i im[t]) exp(-2 pi i t k / n),
// Transform leaves re[p] = -Re X[(p + n/2) mod n] and im[p] = +Im X[(p + n/2) mod n]: zero
// frequency at element n/2, the real part negated, no scaling. Callers choose which of their
// arrays is the real part (the program passes the imaginary buffer as `re` unless real and
// imaginary are swapped). Elements from n on are neither read nor written.
//
// Plans are made once per size and kept for the life of the process; any thread may transform at
// any time. A plan is FFTW's quick estimate unless wisdom for the size is at hand or a caller
// announces enough work of one size for a measured plan to repay its planning (PlanFor).
#pragma once

#include <complex>
#include <cstddef>
#include <cstdint>
#include <string>

#include "dsp/Status.h"

namespace sorvel::dsp {

constexpr std::int32_t MaxTransform = 1 << 20;

bool IsTransformSize(std::int64_t n);

// Fault::TransformSize (value n) for a length the transform does not take; nothing changes then.
Status Transform(double* re, double* im, std::int32_t n);

// Interleaved complex values in the alignment FFTW's plans are made for, so that a transform runs
// on them in place. Growing keeps the values held; new ones are zero.
class ComplexBuffer {
 public:
  ComplexBuffer() = default;
  explicit ComplexBuffer(std::size_t n) { resize(n); }
  ComplexBuffer(const ComplexBuffer&) = delete;
  ComplexBuffer& operator=(const ComplexBuffer&) = delete;
  ComplexBuffer(ComplexBuffer&& o) noexcept;
  ComplexBuffer& operator=(ComplexBuffer&& o) noexcept;
  ~ComplexBuffer();
  // False (the buffer as it was) when the memory cannot be had.
  bool resize(std::size_t n);
  std::complex<double>* data() { return data_; }
  const std::complex<double>* data() const { return data_; }
  std::size_t size() const { return size_; }
  std::complex<double>& operator[](std::size_t i) { return data_[i]; }
  const std::complex<double>& operator[](std::size_t i) const { return data_[i]; }

 private:
  std::complex<double>* data_ = nullptr;
  std::size_t size_ = 0, capacity_ = 0;
};

// Transform's contract on interleaved values, in place: z[p] = -Re X[(p + n/2) mod n] +
// i Im X[(p + n/2) mod n] for the values z held; the numbers are those Transform gives for the
// same real and imaginary parts. Nothing is copied when z lies in a ComplexBuffer.
Status TransformInPlace(std::complex<double>* z, std::int32_t n);

// Announces about `transforms` transforms of n points. When that much work repays measuring
// (FFTW_MEASURE), the size is planned so now and the wisdom file, if any, is rewritten.
void PlanFor(std::int32_t n, std::int64_t transforms);

// Where FFTW wisdom is kept between runs (read when the first plan is made, rewritten atomically
// after a measured plan). An empty path keeps wisdom in memory only.
void UseWisdomFile(std::string path);

// Plans made so far in this process that came from wisdom or were measured (for tests and
// benchmarks); the others are estimates.
int MeasuredPlans();

}  // namespace sorvel::dsp
