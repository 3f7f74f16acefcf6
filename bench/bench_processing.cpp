// The transform against bare FFTW (the same plan, FFTW's own interleaved in-place arrays), on the
// split arrays of the session and in place on interleaved values, the windows, and the processing
// chain of one FID. Sizes 1024, 16384, 65536 and 262144.
#include <benchmark/benchmark.h>
#include <fftw3.h>

#include <cmath>
#include <random>
#include <vector>

#include "app/App.h"
#include "dsp/FourierTransform.h"
#include "dsp/ProcessingChain.h"
#include "dsp/Windows.h"
#include "dialogs/FidConditioning.h"

namespace {

using namespace sorvel;

// A decaying two-line FID with noise and a DC offset, `acq` points long.
void Fid(std::vector<double>& re, std::vector<double>& im, int acq) {
  std::mt19937 rng(1);
  std::normal_distribution<double> g(0, 0.05);
  re.assign(static_cast<std::size_t>(acq), 0.0);
  im.assign(static_cast<std::size_t>(acq), 0.0);
  for (int t = 0; t < acq; ++t) {
    const double d = std::exp(-t / 4000.0);
    re[t] = d * (std::cos(0.01 * t) + 0.5 * std::cos(0.2 * t)) + 0.3 + g(rng);
    im[t] = d * (std::sin(0.01 * t) + 0.5 * std::sin(0.2 * t)) - 0.1 + g(rng);
  }
}

// The wrapper: the program's output contract on split arrays, whatever plan the size has.
void Wrapper(benchmark::State& st) {
  const auto n = static_cast<std::int32_t>(st.range(0));
  std::vector<double> re, im;
  Fid(re, im, n);
  dsp::Transform(re.data(), im.data(), n);  // planned outside the timing
  for (auto _ : st) {
    dsp::Transform(re.data(), im.data(), n);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * n);
}

// The wrapper on interleaved values in place, as the chain's buffers hold them: no copies.
void InPlace(benchmark::State& st) {
  const auto n = static_cast<std::int32_t>(st.range(0));
  std::vector<double> re, im;
  Fid(re, im, n);
  dsp::ComplexBuffer z(static_cast<std::size_t>(n));
  for (std::int32_t t = 0; t < n; ++t) z[static_cast<std::size_t>(t)] = {re[t], im[t]};
  dsp::TransformInPlace(z.data(), n);  // planned outside the timing
  for (auto _ : st) {
    dsp::TransformInPlace(z.data(), n);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * n);
}

// Bare FFTW: the same kind of plan executed on its own aligned interleaved array.
void Bare(benchmark::State& st, unsigned flags) {
  const int n = static_cast<int>(st.range(0));
  auto* z = fftw_alloc_complex(static_cast<std::size_t>(n));
  fftw_plan p = fftw_plan_dft_1d(n, z, z, FFTW_FORWARD, flags);
  for (int t = 0; t < n; ++t) z[t][0] = std::cos(0.01 * t), z[t][1] = std::sin(0.01 * t);
  for (auto _ : st) {
    fftw_execute(p);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * n);
  fftw_destroy_plan(p);
  fftw_free(z);
}

// Estimated plans first (what a run without wisdom uses), then measured ones: PlanFor with
// enough announced work measures the size, in memory only (no wisdom file is written).
void BM_Transform_Estimate(benchmark::State& st) {
  dsp::UseWisdomFile("");
  Wrapper(st);
}
void BM_FFTW_Estimate(benchmark::State& st) { Bare(st, FFTW_ESTIMATE); }
void BM_Transform_Measure(benchmark::State& st) {
  dsp::UseWisdomFile("");
  dsp::PlanFor(static_cast<std::int32_t>(st.range(0)), 1LL << 40);
  Wrapper(st);
}
void BM_FFTW_Measure(benchmark::State& st) { Bare(st, FFTW_MEASURE); }
void BM_TransformInPlace_Estimate(benchmark::State& st) {
  dsp::UseWisdomFile("");
  InPlace(st);
}
void BM_TransformInPlace_Measure(benchmark::State& st) {
  dsp::UseWisdomFile("");
  dsp::PlanFor(static_cast<std::int32_t>(st.range(0)), 1LL << 40);
  InPlace(st);
}
BENCHMARK(BM_Transform_Estimate)->Arg(1024)->Arg(16384)->Arg(65536)->Arg(262144);
BENCHMARK(BM_FFTW_Estimate)->Arg(1024)->Arg(16384)->Arg(65536)->Arg(262144);
BENCHMARK(BM_Transform_Measure)->Arg(1024)->Arg(16384)->Arg(65536)->Arg(262144);
BENCHMARK(BM_FFTW_Measure)->Arg(1024)->Arg(16384)->Arg(65536)->Arg(262144);
BENCHMARK(BM_TransformInPlace_Estimate)->Arg(1024)->Arg(16384)->Arg(65536)->Arg(262144);
BENCHMARK(BM_TransformInPlace_Measure)->Arg(1024)->Arg(16384)->Arg(65536)->Arg(262144);

void Window(benchmark::State& st, dsp::WindowKind kind) {
  std::vector<double> re, im;
  Fid(re, im, 65536);
  for (auto _ : st) {
    // lb 1e-3 keeps the values finite over many repetitions
    if (kind == dsp::WindowKind::Gaussian) dsp::GaussWindow(re, im, 65536, 1e-3, 50000);
    else dsp::ExpWindow(re, im, 65536, 1e-3, 50000);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * 65536);
}
void BM_Exp_Window(benchmark::State& st) { Window(st, dsp::WindowKind::Exponential); }
void BM_Gauss_Window(benchmark::State& st) { Window(st, dsp::WindowKind::Gaussian); }
BENCHMARK(BM_Exp_Window);
BENCHMARK(BM_Gauss_Window);

// One FID of a series: DC offset, zero fill 32768 -> 65536, window, transform, phase, baseline.
void BM_ReplayChain(benchmark::State& st) {
  std::vector<double> re, im;
  Fid(re, im, 32768);
  dsp::Conditions c;
  const auto kind = static_cast<dsp::WindowKind>(st.range(0));
  c.steps = {{dsp::Step::Kind::DcOffset, 4096}, {dsp::Step::Kind::ZeroFill, 65536}, {dsp::Step::Kind::Window, 0, kind, 5}};
  c.fr = 50000;
  c.phase = {30, -10, 20000, 0, 0};
  c.baseline.emplace();
  c.baseline->x1 = 4096;
  dsp::Spectrum s;
  dsp::Process({re, im, 32768}, c, s);
  for (auto _ : st) {
    dsp::Process({re, im, 32768}, c, s);
    benchmark::DoNotOptimize(s.baseline);
  }
}
BENCHMARK(BM_ReplayChain)->Arg(0)->Arg(1)->ArgName("kind");

}  // namespace
