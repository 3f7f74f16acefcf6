// The transform's output contract and accuracy against a direct DFT in extended precision, its
// refusals, concurrent use and measured plans with their wisdom file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "dsp/FourierTransform.h"

using namespace sorvel::dsp;

namespace {

using LC = std::complex<long double>;

std::vector<LC> Twiddles(std::size_t n) {
  const long double twoPi = 6.283185307179586476925286766559L;
  std::vector<LC> w(n);
  for (std::size_t j = 0; j < n; ++j) w[j] = LC(std::cos(twoPi * j / n), -std::sin(twoPi * j / n));
  return w;
}

LC DirectBin(const std::vector<double>& re, const std::vector<double>& im, const std::vector<LC>& w, std::size_t k) {
  const std::size_t n = re.size();
  LC sum = 0;
  for (std::size_t t = 0; t < n; ++t) sum += LC(re[t], im[t]) * w[(t * k) % n];
  return sum;
}

std::vector<double> Noise(std::size_t n, unsigned seed) {
  std::mt19937_64 rng(seed);
  std::normal_distribution<double> g(0.0, 1.0);
  std::vector<double> v(n);
  for (auto& x : v) x = g(rng);
  return v;
}

}  // namespace

// re[p] = -Re X[(p + n/2) mod n], im[p] = Im X[...], with an error of about one rounding.
TEST(DspTransform, ContractAndAccuracyAgainstADirectDft) {
  for (std::size_t n : {4u, 8u, 64u, 1024u, 4096u, 16384u, 65536u, 262144u}) {
    auto re = Noise(n, static_cast<unsigned>(n)), im = Noise(n, static_cast<unsigned>(n) + 1);
    for (std::size_t t = 0; t < n; ++t) {  // and a decaying line, so there is a dominant peak
      const double a = 50.0 * std::exp(-3.0 * t / n);
      re[t] += a * std::cos(0.37 * t);
      im[t] += a * std::sin(0.37 * t);
    }
    auto oRe = re, oIm = im;
    ASSERT_TRUE(Transform(oRe.data(), oIm.data(), static_cast<std::int32_t>(n)));
    const auto w = Twiddles(n);
    const std::size_t bins = n <= 4096 ? n : (n <= 16384 ? 509 : 61);
    // rms error over the bins checked, against the rms of the whole output (by Parseval, sqrt(n)
    // times the rms of the input)
    long double err2 = 0, in2 = 0;
    for (std::size_t b = 0; b < bins; ++b) {
      const std::size_t p = b * n / bins;
      const LC X = DirectBin(re, im, w, (p + n / 2) % n);
      err2 += std::norm(LC(oRe[p], oIm[p]) - LC(-X.real(), X.imag()));
    }
    for (std::size_t t = 0; t < n; ++t) in2 += static_cast<long double>(re[t]) * re[t] + static_cast<long double>(im[t]) * im[t];
    const double rel = static_cast<double>(std::sqrt((err2 / bins) / in2));
    EXPECT_LT(rel, 5e-16) << "n = " << n;
    std::printf("n = %7zu: rms error %.2g of the rms output\n", n, rel);
  }
}

TEST(DspTransform, ImpulseConstantAndUntouchedTail) {
  double re[4] = {1, 0, 0, 0}, im[4] = {0, 0, 0, 0};
  ASSERT_TRUE(Transform(re, im, 4));
  for (int p = 0; p < 4; ++p) {
    EXPECT_EQ(re[p], -1.0);
    EXPECT_EQ(im[p], 0.0);
  }
  for (int n : {4, 8, 32, 256, MaxTransform}) {
    std::vector<double> r(2 * n, 1.0), i(2 * n, 0.0);
    for (int t = n; t < 2 * n; ++t) r[t] = 3, i[t] = -4;
    ASSERT_TRUE(Transform(r.data(), i.data(), n));
    for (int p = 0; p < n; ++p) {
      ASSERT_NEAR(r[p], p == n / 2 ? -n : 0.0, 1e-13 * n) << n << " " << p;
      ASSERT_NEAR(i[p], 0.0, 1e-13 * n);
    }
    for (int t = n; t < 2 * n; ++t) ASSERT_TRUE(r[t] == 3 && i[t] == -4);
  }
}

TEST(DspTransform, RefusesOtherLengthsAndChangesNothing) {
  std::vector<double> re(8, 1.0), im(8, 2.0);
  for (long long n : {-8LL, 0LL, 1LL, 2LL, 3LL, 6LL, 100LL, 1000LL, 65535LL, 2097152LL}) {
    const Status st = Transform(re.data(), im.data(), static_cast<std::int32_t>(n));
    EXPECT_EQ(st.fault, Fault::TransformSize) << n;
    EXPECT_EQ(st.value, static_cast<std::int32_t>(n));
    EXPECT_FALSE(IsTransformSize(n));
  }
  EXPECT_EQ(re, std::vector<double>(8, 1.0));
  EXPECT_EQ(im, std::vector<double>(8, 2.0));
  EXPECT_TRUE(IsTransformSize(4));
  EXPECT_TRUE(IsTransformSize(MaxTransform));
}

// Threads share the plans: every thread gets the result a lone transform gives, bit for bit.
TEST(DspTransform, ConcurrentTransformsGiveTheLoneResult) {
  const std::vector<int> sizes = {1024, 8192, 512, 32768};
  std::vector<std::vector<double>> want;
  for (int n : sizes) {
    auto r = Noise(n, 11), i = Noise(n, 12);
    ASSERT_TRUE(Transform(r.data(), i.data(), n));
    r.insert(r.end(), i.begin(), i.end());
    want.push_back(r);
  }
  std::vector<int> bad(4, 0);
  std::vector<std::thread> pool;
  for (int th = 0; th < 4; ++th)
    pool.emplace_back([&, th] {
      for (int rep = 0; rep < 20; ++rep) {
        const std::size_t k = static_cast<std::size_t>(th + rep) % sizes.size();
        const int n = sizes[k];
        auto r = Noise(n, 11), i = Noise(n, 12);
        if (!Transform(r.data(), i.data(), n)) ++bad[th];
        r.insert(r.end(), i.begin(), i.end());
        if (r != want[k]) ++bad[th];
      }
    });
  for (auto& t : pool) t.join();
  EXPECT_EQ(bad, std::vector<int>(4, 0));
}

// Enough announced work gets a measured plan, kept as wisdom in the file given (written whole:
// no temporary file is left); the contract does not change.
TEST(DspTransform, MeasuredPlanAndItsWisdomFile) {
  const auto dir = std::filesystem::temp_directory_path() / ("sorvel-wisdom-" + std::to_string(::getpid()));
  const auto file = dir / "cache" / "fftw-wisdom";
  UseWisdomFile(file.string());
  const int before = MeasuredPlans();
  PlanFor(256, 10);  // too little work to measure
  EXPECT_EQ(MeasuredPlans(), before);
  PlanFor(256, 100'000'000);
  EXPECT_EQ(MeasuredPlans(), before + 1);
  ASSERT_TRUE(std::filesystem::exists(file));
  std::ifstream in(file);
  std::string head;
  std::getline(in, head);
  EXPECT_EQ(head.rfind("(fftw-3", 0), 0u) << head;
  int entries = 0;
  for (const auto& e : std::filesystem::directory_iterator(file.parent_path())) ++entries, (void)e;
  EXPECT_EQ(entries, 1);
  double re[256], im[256];
  for (int t = 0; t < 256; ++t) re[t] = 1, im[t] = 0;
  ASSERT_TRUE(Transform(re, im, 256));
  EXPECT_NEAR(re[128], -256.0, 1e-12);
  EXPECT_NEAR(re[0], 0.0, 1e-12);
  UseWisdomFile("");
  std::filesystem::remove_all(dir);
}

// In place on interleaved values, aligned as FFTW allocates or not: the numbers of Transform.
TEST(DspTransform, InPlaceOnInterleavedValuesGivesTransformsNumbers) {
  for (std::int32_t n : {4, 1024, 65536}) {
    const auto re = Noise(n, 7), im = Noise(n, 8);
    auto oRe = re, oIm = im;
    ASSERT_TRUE(Transform(oRe.data(), oIm.data(), n));
    ComplexBuffer z(static_cast<std::size_t>(n) + 1);
    for (int shift : {0, 1}) {  // FFTW's alignment, and one value off it
      for (std::int32_t t = 0; t < n; ++t) z[static_cast<std::size_t>(t + shift)] = {re[t], im[t]};
      ASSERT_TRUE(TransformInPlace(z.data() + shift, n));
      for (std::int32_t p = 0; p < n; ++p) {
        ASSERT_EQ(z[static_cast<std::size_t>(p + shift)].real(), oRe[p]) << n << " " << shift << " " << p;
        ASSERT_EQ(z[static_cast<std::size_t>(p + shift)].imag(), oIm[p]) << n << " " << shift << " " << p;
      }
    }
  }
  EXPECT_EQ(TransformInPlace(nullptr, 1024).fault, Fault::TransformSize);
  ComplexBuffer z(12);
  EXPECT_EQ(TransformInPlace(z.data(), 12).fault, Fault::TransformSize);
}

// The split arrays are the caller's, aligned anyhow: one value off the allocator's alignment
// gives the same numbers.
TEST(DspTransform, SplitArraysOffTheAlignmentGiveTheSameNumbers) {
  for (std::int32_t n : {4, 8, 1024, 65536}) {
    const auto re = Noise(n, 21), im = Noise(n, 22);
    auto oRe = re, oIm = im;
    ASSERT_TRUE(Transform(oRe.data(), oIm.data(), n));
    std::vector<double> r(static_cast<std::size_t>(n) + 1), i(r.size());
    std::copy(re.begin(), re.end(), r.begin() + 1);
    std::copy(im.begin(), im.end(), i.begin() + 1);
    ASSERT_TRUE(Transform(r.data() + 1, i.data() + 1, n));
    EXPECT_TRUE(std::equal(oRe.begin(), oRe.end(), r.begin() + 1)) << n;
    EXPECT_TRUE(std::equal(oIm.begin(), oIm.end(), i.begin() + 1)) << n;
  }
}
