// The analysis kernels: baseline correction (a polynomial through automatic or picked points,
// the asymmetric Whittaker smoother, one banded solve) at 65536 and 1048576 points, and a line
// fit of four overlapping lines in a region of 2000 points. scripts/bench-analysis.sh runs them
// beside the numpy/scipy/nmrglue equivalents.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "dsp/BaselineCorrection.h"
#include "dsp/LineFit.h"

namespace {

using namespace sorvel::dsp;

// Normal deviates from a fixed generator, so that every run sees the same spectrum.
struct Gauss {
  std::uint64_t s = 88172645463325252ULL;
  double Uniform() {
    s ^= s << 13;
    s ^= s >> 7;
    s ^= s << 17;
    return (static_cast<double>(s >> 11) + 1) / 9007199254740992.0;
  }
  double operator()() { return std::sqrt(-2 * std::log(Uniform())) * std::cos(2 * M_PI * Uniform()); }
};

double Lorentzian(double x, double x0, double h, double w) {
  const double u = 2 * (x - x0) / w;
  return h / (1 + u * u);
}

// 40 Lorentzian lines (widths n/8000 points) on a cubic baseline with a roll, noise 1e-4 of the
// tallest line.
std::vector<double> Spectrum(int n) {
  Gauss g;
  std::vector<double> y(static_cast<std::size_t>(n));
  const double w = std::max(3.0, n / 8000.0);
  for (int i = 0; i < n; ++i) {
    const double t = 2.0 * i / (n - 1) - 1;
    y[i] = 0.05 + 0.08 * t - 0.1 * t * t + 0.06 * t * t * t + 0.02 * std::sin(5 * t) + 1e-4 * g();
  }
  for (int k = 0; k < 40; ++k) {
    const double at = n * (0.05 + 0.9 * k / 39.0), h = 0.2 + 0.8 * ((k * 7) % 10) / 9.0;
    const int reach = static_cast<int>(400 * w);
    for (int i = std::max(0, static_cast<int>(at) - reach); i < std::min(n, static_cast<int>(at) + reach); ++i)
      y[i] += Lorentzian(i, at, h, w);
  }
  return y;
}

void PolynomialAuto(benchmark::State& st) {
  const auto y = Spectrum(static_cast<int>(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(PolynomialBaseline(y, 3, {}).baseline.data());
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(PolynomialAuto)->Name("Analysis/PolynomialBaseline/auto points")->Arg(65536)->Arg(1048576)->Unit(benchmark::kMillisecond);

// Through picked ranges: ten of a tenth of the spectrum each, every other one.
void PolynomialPicked(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  const auto y = Spectrum(n);
  std::vector<PointRange> ranges;
  for (int k = 0; k < 10; k += 2) ranges.push_back({k * n / 10 + 1, (k + 1) * n / 10});
  for (auto _ : st) benchmark::DoNotOptimize(PolynomialBaseline(y, 3, ranges).baseline.data());
  st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(PolynomialPicked)->Name("Analysis/PolynomialBaseline/picked points")->Arg(65536)->Arg(1048576)->Unit(benchmark::kMillisecond);

void Whittaker(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  const auto y = Spectrum(n);
  int rounds = 0;
  for (auto _ : st) {
    const BaselineResult r = WhittakerBaseline(y, DefaultSmoothing(n), DefaultAsymmetry);
    rounds = r.rounds;
    benchmark::DoNotOptimize(r.baseline.data());
  }
  st.counters["rounds"] = rounds;
  st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(Whittaker)->Name("Analysis/WhittakerBaseline")->Arg(65536)->Arg(1048576)->Unit(benchmark::kMillisecond);

// One banded solve, the work of one re-weighting round.
void WhittakerSolve(benchmark::State& st) {
  const int n = static_cast<int>(st.range(0));
  const auto y = Spectrum(n);
  std::vector<double> w(static_cast<std::size_t>(n), 1.0), z(static_cast<std::size_t>(n));
  for (auto _ : st) {
    WhittakerSmooth(y, w, DefaultSmoothing(n), z);
    benchmark::DoNotOptimize(z.data());
  }
  st.SetItemsProcessed(st.iterations() * n);
}
BENCHMARK(WhittakerSolve)->Name("Analysis/WhittakerSmooth/one solve")->Arg(65536)->Arg(1048576)->Unit(benchmark::kMillisecond);

void Auto(benchmark::State& st) {
  const auto y = Spectrum(static_cast<int>(st.range(0)));
  for (auto _ : st) benchmark::DoNotOptimize(AutoBaseline(y).baseline.data());
  st.SetItemsProcessed(st.iterations() * st.range(0));
}
BENCHMARK(Auto)->Name("Analysis/AutoBaseline")->Arg(65536)->Arg(1048576)->Unit(benchmark::kMillisecond);

// Four Lorentzians, two pairs overlapping, in 2000 points with noise 1e-3 of the tallest.
std::vector<double> Quartet() {
  Gauss g;
  std::vector<double> y(2000);
  const double lines[4][3] = {{700, 1.0, 30}, {745, 0.6, 26}, {1200, 0.8, 40}, {1260, 0.5, 36}};
  for (int i = 0; i < 2000; ++i) {
    double v = 0.01 + 1e-3 * g();
    for (const auto& l : lines) v += Lorentzian(i + 1, l[0], l[1], l[2]);
    y[i] = v;
  }
  return y;
}

void FitFour(benchmark::State& st) {
  const auto y = Quartet();
  LineFitSpec spec;
  spec.region = {1, 2000};
  spec.shape = static_cast<LineShape>(st.range(0));
  spec.lines = 4;
  int iterations = 0;
  for (auto _ : st) {
    const LineFitResult r = FitLines(y, spec);
    iterations = r.iterations;
    benchmark::DoNotOptimize(r.sum.data());
  }
  st.counters["iterations"] = iterations;
}
BENCHMARK(FitFour)->Name("Analysis/FitLines/4 lines, 2000 points")->ArgName("shape")->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond);

void FitAuto(benchmark::State& st) {
  const auto y = Quartet();
  LineFitSpec spec;
  spec.region = {1, 2000};
  std::size_t lines = 0;
  for (auto _ : st) {
    const LineFitResult r = FitLines(y, spec);
    lines = r.lines.size();
    benchmark::DoNotOptimize(r.sum.data());
  }
  st.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(FitAuto)->Name("Analysis/FitLines/automatic count, 2000 points")->Unit(benchmark::kMillisecond);

}  // namespace
