#include <benchmark/benchmark.h>

#include "session/Session.h"
#include "session/TraceExport.h"

static void BM_get_maxi(benchmark::State& st) {
  sorvel::Session S;
  S.points = 65536;
  for (int i = 1; i <= S.points; ++i) S.sigr[i] = (i * 7919L) % 1000, S.sigi[i] = (i * 104729L) % 777;
  for (auto _ : st) {
    S.get_maxi();
    benchmark::DoNotOptimize(S.max_i);
  }
}
BENCHMARK(BM_get_maxi);

// The text of one spectrum file (sequential layout, every point of an 8192-point spectrum), as
// "process --all" writes one per FID; the text is reused from file to file there.
static void BM_SpectrumText(benchmark::State& st) {
  sorvel::Session S;
  S.points = 8192;
  S.start_p = 1;
  S.stop_p = S.points;
  for (int i = 1; i <= S.points; ++i) S.yr[i] = 1000 / (1 + 0.01 * (i - 3000) * (i - 3000)) + 0.37 * ((i * 7919L) % 101);
  std::string text;
  for (auto _ : st) {
    sorvel::SpectrumText(S, {}, text);
    benchmark::DoNotOptimize(text.data());
  }
  st.SetItemsProcessed(st.iterations() * S.points);
}
BENCHMARK(BM_SpectrumText)->Unit(benchmark::kMicrosecond);
