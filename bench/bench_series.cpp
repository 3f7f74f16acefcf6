// Series kernels: automatic phasing of a spectrum (the "Auto" button, `--phase auto`) and a
// relaxation fit of a series table.
#include <benchmark/benchmark.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "dsp/AutoPhase.h"
#include "dsp/RelaxationFit.h"

namespace {

// Five Lorentzian lines turned by 40° + 70° across the spectrum.
void Lines(int n, std::vector<double>& re, std::vector<double>& im) {
  re.assign(n, 0);
  im.assign(n, 0);
  for (int j = 0; j < n; ++j) {
    double a = 0, d = 0;
    for (double at : {0.2, 0.35, 0.5, 0.7, 0.85}) {
      const double u = (static_cast<double>(j) / n - at) / 0.002;
      a += 1 / (1 + u * u);
      d += u / (1 + u * u);
    }
    const double t = (40 + 70.0 * (n / 2 - j) / n) * std::numbers::pi / 180;
    re[j] = a * std::cos(t) - d * std::sin(t);
    im[j] = a * std::sin(t) + d * std::cos(t);
  }
}

void BM_AutoPhase(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  const bool first = st.range(1) != 0;
  std::vector<double> re, im;
  Lines(n, re, im);
  for (auto _ : st) benchmark::DoNotOptimize(sorvel::dsp::FindPhase(re, im, n / 2, first));
  st.SetLabel(first ? "zero and first order" : "zero order");
}
BENCHMARK(BM_AutoPhase)->Args({16384, 0})->Args({16384, 1})->Args({65536, 1})->Unit(benchmark::kMillisecond);

void BM_RelaxationFit(benchmark::State& st) {
  const std::vector<double> t = {0.01, 0.1, 0.25, 0.5, 1, 2, 3, 4, 5, 10};
  std::vector<double> y;
  for (double x : t) y.push_back(1 - 2 * std::exp(-x / 1.4) + 0.01 * std::sin(40 * x));
  for (auto _ : st)
    benchmark::DoNotOptimize(sorvel::dsp::FitRelaxation(sorvel::dsp::RelaxationModel::InversionRecovery, t, y));
}
BENCHMARK(BM_RelaxationFit)->Unit(benchmark::kMicrosecond);

}  // namespace
