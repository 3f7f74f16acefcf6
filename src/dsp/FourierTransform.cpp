#include "dsp/FourierTransform.h"

#include <fcntl.h>
#include <fftw3.h>
#if defined(__x86_64__) || defined(__SSE2__)
#include <immintrin.h>
#endif
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace sorvel::dsp {

namespace {

constexpr int MaxLog = 20;
static_assert(MaxTransform == 1 << MaxLog);

int Log2(std::int64_t n) {
  int m = 0;
  while (m <= MaxLog && (std::int64_t{1} << m) < n) ++m;
  return m;
}

// Work (n log2 n per transform, summed) above which a measured plan is worth its planning: on the
// development machine measuring costs some hundred to thousand estimated transforms' time and
// saves a quarter of a transform at best.
constexpr double MeasureWork = 4.0e9;

// FFTW's planner is not reentrant: everything but fftw_execute_dft runs under this lock.
struct Planner {
  std::mutex lock;
  std::array<fftw_plan, MaxLog + 1> plans{};
  std::array<bool, MaxLog + 1> measured{};
  std::vector<fftw_plan> retired;  // replaced by measured plans; another thread may still run one
  std::string wisdomFile;
  bool wisdomRead = false;
  int measuredCount = 0;
  ~Planner() {
    for (fftw_plan q : plans)
      if (q) fftw_destroy_plan(q);
    for (fftw_plan q : retired) fftw_destroy_plan(q);
  }
};

Planner& P() {
  static Planner p;
  return p;
}

// The interleaved working array of this thread, in FFTW's alignment (so one plan serves all).
struct Scratch {
  fftw_complex* data = nullptr;
  std::int32_t size = 0;
  ~Scratch() {
    if (data) fftw_free(data);
  }
  fftw_complex* get(std::int32_t n) {
    if (size < n) {
      if (data) fftw_free(data);
      data = fftw_alloc_complex(static_cast<std::size_t>(n));
      size = data ? n : 0;
    }
    return data;
  }
};

// The copies and sign flips around FFTW's plan. They only move values and flip signs, so every
// variant gives the same bits; the widest the processor has is taken (they are most of what the
// wrapper adds to FFTW's own time). n is a transform size: a multiple of 4. The interleaved
// array is in FFTW's alignment (16 bytes at least; wider loads make no assumption about it); the
// split arrays may be aligned anyhow.
struct SignKernels {
  // z[t] = (-1)^t (re[t] + i im[t])
  void (*interleave)(const double* re, const double* im, double* z, std::int32_t n);
  // re[p] = -Re z[p], im[p] = Im z[p]
  void (*split)(const double* z, double* re, double* im, std::int32_t n);
  // z[t] *= (-1)^t, in place
  void (*alternate)(double* z, std::int32_t n);
  // Re z[p] = -Re z[p], in place
  void (*negateReal)(double* z, std::int32_t n);
};

#if defined(__SSE2__)
void InterleaveBaseline(const double* re, const double* im, double* z, std::int32_t n) {
  const __m128d odd = _mm_set1_pd(-0.0);
  for (std::int32_t t = 0; t < n; t += 2) {
    const __m128d r = _mm_loadu_pd(re + t), i = _mm_loadu_pd(im + t);
    _mm_store_pd(z + 2 * t, _mm_unpacklo_pd(r, i));
    _mm_store_pd(z + 2 * t + 2, _mm_xor_pd(_mm_unpackhi_pd(r, i), odd));
  }
}
void SplitBaseline(const double* z, double* re, double* im, std::int32_t n) {
  const __m128d neg = _mm_set1_pd(-0.0);
  for (std::int32_t p = 0; p < n; p += 2) {
    const __m128d a = _mm_load_pd(z + 2 * p), b = _mm_load_pd(z + 2 * p + 2);
    _mm_storeu_pd(re + p, _mm_xor_pd(_mm_unpacklo_pd(a, b), neg));
    _mm_storeu_pd(im + p, _mm_unpackhi_pd(a, b));
  }
}
void AlternateBaseline(double* z, std::int32_t n) {
  const __m128d both = _mm_set1_pd(-0.0);
  for (std::int32_t t = 1; t < n; t += 2) _mm_store_pd(z + 2 * t, _mm_xor_pd(_mm_load_pd(z + 2 * t), both));
}
void NegateRealBaseline(double* z, std::int32_t n) {
  const __m128d real = _mm_set_pd(0.0, -0.0);
  for (std::int32_t p = 0; p < n; ++p) _mm_store_pd(z + 2 * p, _mm_xor_pd(_mm_load_pd(z + 2 * p), real));
}
#else
void InterleaveBaseline(const double* re, const double* im, double* z, std::int32_t n) {
  for (std::int32_t t = 0; t < n; t += 2) {
    z[2 * t] = re[t];
    z[2 * t + 1] = im[t];
    z[2 * t + 2] = -re[t + 1];
    z[2 * t + 3] = -im[t + 1];
  }
}
void SplitBaseline(const double* z, double* re, double* im, std::int32_t n) {
  for (std::int32_t p = 0; p < n; ++p) {
    re[p] = -z[2 * p];
    im[p] = z[2 * p + 1];
  }
}
void AlternateBaseline(double* z, std::int32_t n) {
  for (std::int32_t t = 1; t < n; t += 2) {
    z[2 * t] = -z[2 * t];
    z[2 * t + 1] = -z[2 * t + 1];
  }
}
void NegateRealBaseline(double* z, std::int32_t n) {
  for (std::int32_t p = 0; p < n; ++p) z[2 * p] = -z[2 * p];
}
#endif

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define SORVEL_AVX2_KERNELS 1
__attribute__((target("avx2"))) void InterleaveAvx2(const double* re, const double* im, double* z, std::int32_t n) {
  const __m256d odd = _mm256_set_pd(-0.0, -0.0, 0.0, 0.0);
  for (std::int32_t t = 0; t < n; t += 4) {
    const __m256d r = _mm256_loadu_pd(re + t), i = _mm256_loadu_pd(im + t);
    const __m256d lo = _mm256_unpacklo_pd(r, i);  // t, t+2
    const __m256d hi = _mm256_unpackhi_pd(r, i);  // t+1, t+3
    _mm256_storeu_pd(z + 2 * t, _mm256_xor_pd(_mm256_permute2f128_pd(lo, hi, 0x20), odd));
    _mm256_storeu_pd(z + 2 * t + 4, _mm256_xor_pd(_mm256_permute2f128_pd(lo, hi, 0x31), odd));
  }
}
__attribute__((target("avx2"))) void SplitAvx2(const double* z, double* re, double* im, std::int32_t n) {
  const __m256d neg = _mm256_set1_pd(-0.0);
  for (std::int32_t p = 0; p < n; p += 4) {
    const __m256d a = _mm256_loadu_pd(z + 2 * p), b = _mm256_loadu_pd(z + 2 * p + 4);
    const __m256d lo = _mm256_permute2f128_pd(a, b, 0x20);  // p, p+2
    const __m256d hi = _mm256_permute2f128_pd(a, b, 0x31);  // p+1, p+3
    _mm256_storeu_pd(re + p, _mm256_xor_pd(_mm256_unpacklo_pd(lo, hi), neg));
    _mm256_storeu_pd(im + p, _mm256_unpackhi_pd(lo, hi));
  }
}
__attribute__((target("avx2"))) void AlternateAvx2(double* z, std::int32_t n) {
  const __m256d odd = _mm256_set_pd(-0.0, -0.0, 0.0, 0.0);
  for (std::int32_t t = 0; t < n; t += 2) _mm256_storeu_pd(z + 2 * t, _mm256_xor_pd(_mm256_loadu_pd(z + 2 * t), odd));
}
__attribute__((target("avx2"))) void NegateRealAvx2(double* z, std::int32_t n) {
  const __m256d real = _mm256_set_pd(0.0, -0.0, 0.0, -0.0);
  for (std::int32_t p = 0; p < n; p += 2) _mm256_storeu_pd(z + 2 * p, _mm256_xor_pd(_mm256_loadu_pd(z + 2 * p), real));
}
#endif

const SignKernels& Kernels() {
  static const SignKernels k = [] {
#if defined(SORVEL_AVX2_KERNELS)
    __builtin_cpu_init();
    if (__builtin_cpu_supports("avx2")) return SignKernels{InterleaveAvx2, SplitAvx2, AlternateAvx2, NegateRealAvx2};
#endif
    return SignKernels{InterleaveBaseline, SplitBaseline, AlternateBaseline, NegateRealBaseline};
  }();
  return k;
}

void ReadWisdom(Planner& p) {
  if (p.wisdomRead) return;
  p.wisdomRead = true;
  if (!p.wisdomFile.empty()) fftw_import_wisdom_from_filename(p.wisdomFile.c_str());  // absent: no wisdom
}

// Writes the wisdom next to the old file and renames it over, so a reader never sees half of it.
void WriteWisdom(const Planner& p) {
  if (p.wisdomFile.empty()) return;
  const std::string& path = p.wisdomFile;
  const auto slash = path.find_last_of('/');
  if (slash != std::string::npos && slash > 0) {
    // create the folder (and its parents) if need be
    for (std::size_t i = 1; i <= slash; ++i)
      if (i == slash || path[i] == '/') ::mkdir(path.substr(0, i).c_str(), 0700);
  }
  char* text = fftw_export_wisdom_to_string();
  if (!text) return;
  const std::string tmp = path + ".part" + std::to_string(::getpid());
  const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  bool ok = fd >= 0;
  const std::size_t len = std::strlen(text);
  for (std::size_t done = 0; ok && done < len;) {
    const ssize_t w = ::write(fd, text + done, len - done);
    if (w < 0 && errno == EINTR) continue;
    ok = w > 0;
    if (ok) done += static_cast<std::size_t>(w);
  }
  if (fd >= 0) ok = ::fsync(fd) == 0 && ::close(fd) == 0 && ok;
  ok = ok && std::rename(tmp.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(tmp.c_str());  // wisdom is only a cache: a failure costs a later start its speed
  fftw_free(text);
}

// The plan of size 2^m; made on first use. `measure`: plan with FFTW_MEASURE unless done.
fftw_plan PlanOf(int m, bool measure) {
  Planner& p = P();
  std::lock_guard<std::mutex> g(p.lock);
  if (p.plans[m] && (p.measured[m] || !measure)) return p.plans[m];
  ReadWisdom(p);
  const int n = 1 << m;
  // Planning may overwrite its arrays, so it gets arrays of its own (FFTW's alignment, like every
  // thread's scratch).
  fftw_complex* buf = fftw_alloc_complex(static_cast<std::size_t>(n));
  if (!buf) return p.plans[m];
  fftw_plan plan = fftw_plan_dft_1d(n, buf, buf, FFTW_FORWARD, FFTW_MEASURE | FFTW_WISDOM_ONLY);
  bool fromMeasure = plan != nullptr;
  if (!plan && measure) {
    plan = fftw_plan_dft_1d(n, buf, buf, FFTW_FORWARD, FFTW_MEASURE);
    fromMeasure = plan != nullptr;
    if (plan) WriteWisdom(p);
  }
  if (!plan) plan = fftw_plan_dft_1d(n, buf, buf, FFTW_FORWARD, FFTW_ESTIMATE);
  fftw_free(buf);
  if (!plan) return p.plans[m];
  if (p.plans[m]) p.retired.push_back(p.plans[m]);
  p.plans[m] = plan;
  p.measured[m] = fromMeasure;
  if (fromMeasure) ++p.measuredCount;
  return plan;
}

}  // namespace

bool IsTransformSize(std::int64_t n) {
  return n >= 4 && n <= MaxTransform && (n & (n - 1)) == 0;
}

Status Transform(double* re, double* im, std::int32_t n) {
  if (!IsTransformSize(n) || re == nullptr || im == nullptr) return Fail(Fault::TransformSize, n);
  fftw_plan plan = PlanOf(Log2(n), false);
  thread_local Scratch scratch;
  fftw_complex* z = scratch.get(n);
  if (!plan || !z) return Fail(Fault::TransformSize, n);
  // Multiplying point t by (-1)^t moves zero frequency to n/2; the real part is negated on the
  // way back. Both are exact, so the numbers are FFTW's own.
  double* zd = reinterpret_cast<double*>(z);
  const SignKernels& k = Kernels();
  k.interleave(re, im, zd, n);
  fftw_execute_dft(plan, z, z);
  k.split(zd, re, im, n);
  return Ok();
}

Status TransformInPlace(std::complex<double>* z, std::int32_t n) {
  if (!IsTransformSize(n) || z == nullptr) return Fail(Fault::TransformSize, n);
  double* d = reinterpret_cast<double*>(z);
  // Plans are made on FFTW's own allocations: an array aligned otherwise goes through scratch.
  if (fftw_alignment_of(d) != 0) {
    thread_local std::vector<double> re, im;
    re.resize(static_cast<std::size_t>(n));
    im.resize(static_cast<std::size_t>(n));
    for (std::int32_t t = 0; t < n; ++t) re[t] = d[2 * t], im[t] = d[2 * t + 1];
    const Status st = Transform(re.data(), im.data(), n);
    if (!st) return st;
    for (std::int32_t t = 0; t < n; ++t) d[2 * t] = re[t], d[2 * t + 1] = im[t];
    return st;
  }
  fftw_plan plan = PlanOf(Log2(n), false);
  if (!plan) return Fail(Fault::TransformSize, n);
  // As in Transform: (-1)^t on the way in, the real part negated on the way out.
  const SignKernels& k = Kernels();
  k.alternate(d, n);
  auto* w = reinterpret_cast<fftw_complex*>(d);
  fftw_execute_dft(plan, w, w);
  k.negateReal(d, n);
  return Ok();
}

ComplexBuffer::ComplexBuffer(ComplexBuffer&& o) noexcept : data_(o.data_), size_(o.size_), capacity_(o.capacity_) {
  o.data_ = nullptr;
  o.size_ = o.capacity_ = 0;
}

ComplexBuffer& ComplexBuffer::operator=(ComplexBuffer&& o) noexcept {
  if (this != &o) {
    if (data_) fftw_free(data_);
    data_ = o.data_;
    size_ = o.size_;
    capacity_ = o.capacity_;
    o.data_ = nullptr;
    o.size_ = o.capacity_ = 0;
  }
  return *this;
}

ComplexBuffer::~ComplexBuffer() {
  if (data_) fftw_free(data_);
}

bool ComplexBuffer::resize(std::size_t n) {
  if (n > capacity_) {
    auto* fresh = reinterpret_cast<std::complex<double>*>(fftw_alloc_complex(n));
    if (!fresh) return false;
    for (std::size_t i = 0; i < size_; ++i) fresh[i] = data_[i];
    for (std::size_t i = size_; i < n; ++i) fresh[i] = 0.0;
    if (data_) fftw_free(data_);
    data_ = fresh;
    capacity_ = n;
  } else {
    for (std::size_t i = size_; i < n; ++i) data_[i] = 0.0;
  }
  size_ = n;
  return true;
}

void PlanFor(std::int32_t n, std::int64_t transforms) {
  if (!IsTransformSize(n) || transforms < 1) return;
  const int m = Log2(n);
  PlanOf(m, static_cast<double>(transforms) * n * m >= MeasureWork);
}

void UseWisdomFile(std::string path) {
  Planner& p = P();
  std::lock_guard<std::mutex> g(p.lock);
  if (path == p.wisdomFile) return;
  p.wisdomFile = std::move(path);
  p.wisdomRead = false;
}

int MeasuredPlans() {
  Planner& p = P();
  std::lock_guard<std::mutex> g(p.lock);
  return p.measuredCount;
}

}  // namespace sorvel::dsp
