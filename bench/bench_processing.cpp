// The conditioning chain and the transform, with FFTW's complex transform of the same sizes as a
// yardstick (FFTW is linked into the benchmarks only).
#include <benchmark/benchmark.h>

#include <cmath>
#include <complex>
#include <random>
#include <vector>

#include "app/App.h"
#include "processing/Conditioning.h"
#include "processing/FourierTransform.h"

#ifdef SORVEL_HAVE_FFTW
#include <fftw3.h>
#endif

namespace {

using namespace sorvel;


struct Bench {
  sorvel::QuietDesktop D;
  App app{D, "/tmp/sorvel-bench/sorvel"};
  Session& S = app.S;

  // A decaying two-line FID with noise and a DC offset in the first `acq` points.
  void Fid(int acq) {
    std::mt19937 rng(1);
    std::normal_distribution<double> g(0, 0.05);
    S.Reserve(acq);
    for (int t = 1; t < static_cast<int>(S.sigr.size()); ++t) {
      if (t > acq) {
        S.sigr[t] = S.sigi[t] = 0;
        continue;
      }
      const double d = std::exp(-(t - 1) / 4000.0);
      S.sigr[t] = d * (std::cos(0.01 * t) + 0.5 * std::cos(0.2 * t)) + 0.3 + g(rng);
      S.sigi[t] = d * (std::sin(0.01 * t) + 0.5 * std::sin(0.2 * t)) - 0.1 + g(rng);
    }
    S.points = S.o_points = acq;
    S.fr = 50000;
  }
};

void BM_fft(benchmark::State& st) {
  Bench b;
  const auto n = static_cast<std::int32_t>(st.range(0));
  b.Fid(n);
  b.S.Array_Process = true;
  b.app.ft0->fft(&b.S.sigi[1], &b.S.sigr[1], n);  // tables built outside the timing
  for (auto _ : st) {
    b.app.ft0->fft(&b.S.sigi[1], &b.S.sigr[1], n);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(BM_fft)->Arg(1024)->Arg(16384)->Arg(65536);

#ifdef SORVEL_HAVE_FFTW
void FftwBench(benchmark::State& st, unsigned flags) {
  const int n = static_cast<int>(st.range(0));
  auto* in = fftw_alloc_complex(static_cast<std::size_t>(n));
  fftw_plan p = fftw_plan_dft_1d(n, in, in, FFTW_FORWARD, flags);
  for (int t = 0; t < n; ++t) in[t][0] = std::cos(0.01 * t), in[t][1] = std::sin(0.01 * t);
  for (auto _ : st) {
    fftw_execute(p);
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * n);
  fftw_destroy_plan(p);
  fftw_free(in);
}
void BM_fftw_estimate(benchmark::State& st) { FftwBench(st, FFTW_ESTIMATE); }
void BM_fftw_measure(benchmark::State& st) { FftwBench(st, FFTW_MEASURE); }
BENCHMARK(BM_fftw_estimate)->Arg(1024)->Arg(16384)->Arg(65536);
BENCHMARK(BM_fftw_measure)->Arg(1024)->Arg(16384)->Arg(65536);
#endif

void BM_Exp_Window(benchmark::State& st) {
  Bench b;
  b.Fid(65536);
  b.app.convert->lb = 1e-3;  // keeps the values finite over many repetitions
  for (auto _ : st) {
    b.app.convert->Exp_Window();
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * 65536);
}
BENCHMARK(BM_Exp_Window);

void BM_Gauss_Window(benchmark::State& st) {
  Bench b;
  b.Fid(65536);
  b.app.convert->lb = 1e-3;
  for (auto _ : st) {
    b.app.convert->Gauss_Window();
    benchmark::ClobberMemory();
  }
  st.SetItemsProcessed(st.iterations() * 65536);
}
BENCHMARK(BM_Gauss_Window);

// One FID of a series: DC offset, zero fill 32768 -> 65536, window, transform.
void BM_ReplayChain(benchmark::State& st) {
  Bench b;
  auto& C = *b.app.convert;
  C.offset_k = 4096;
  C.DCapplied = true;
  C.Zero_Fill_Point = 65536;
  C.ZFapplied = true;
  C.TotalLB = 5;
  C.Wapplied = true;
  b.S.Array_Process = true;
  const int kind = static_cast<int>(st.range(0));
  b.Fid(32768);
  C.Replay(kind, true);
  b.app.ft0->fft(&b.S.sigi[1], &b.S.sigr[1], b.S.points);
  for (auto _ : st) {
    st.PauseTiming();
    b.Fid(32768);  // a freshly read FID
    st.ResumeTiming();
    C.Replay(kind, true);
    b.app.ft0->fft(&b.S.sigi[1], &b.S.sigr[1], b.S.points);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_ReplayChain)->Arg(0)->Arg(1)->ArgName("kind");

}  // namespace
