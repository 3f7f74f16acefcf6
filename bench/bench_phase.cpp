#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

#include "app/App.h"
#include "display/Canvas.h"
#include "dialogs/PhaseDialog.h"

namespace {


struct Rig {
  sorvel::QuietDesktop desk;
  sorvel::App app{desk, "/nonexistent/sorvel-bench"};
  sorvel::MemCanvas canvas{1000, 400};
  explicit Rig(int points = 65536) {
    sorvel::Session& S = app.S;
    S.Reserve(points);
    S.points = points;
    for (int i = 1; i <= S.points; ++i) {
      const double x = static_cast<double>(i) / S.points;
      S.sigr[i] = 100 * std::exp(-std::pow((x - 0.3) * 300, 2)) + std::sin(i * 0.37);
      S.sigi[i] = 60 * std::exp(-std::pow((x - 0.3) * 200, 2)) + std::cos(i * 0.11);
    }
    S.Bitmap = &canvas;
    S.ImageWidth = S.Xmax = 1000;
    S.Ymax = 340;
    S.Yoff = 5;
    S.start_p = 1;
    S.stop_p = S.points;
    S.Y_top = 120;
    S.Y_bottom = -20;
    S.phase_center = points * 3 / 10;
    S.p0 = 12;
    S.p1 = -3;
  }
  ~Rig() { app.S.Bitmap = nullptr; }
};

}  // namespace

static void BM_Do_Phase_65536(benchmark::State& st) {
  Rig r;
  for (auto _ : st) {
    r.app.phaseDialog->Do_Phase(0);
    benchmark::DoNotOptimize(r.app.S.yr[1]);
  }
}
BENCHMARK(BM_Do_Phase_65536);

// One spin click or mouse move while phasing: the preview of the whole spectrum (every point,
// the lowest and highest of each column drawn) onto a 1000-pixel surface. Arg: the points.
static void BM_PreviewStep(benchmark::State& st) {
  Rig r(static_cast<int>(st.range(0)));
  sorvel::PhaseDialog& P = *r.app.phaseDialog;
  P.Setting();
  for (auto _ : st) {
    r.app.S.p0 += 1;
    P.Phasing();
    benchmark::DoNotOptimize(r.canvas.pixels.data());
  }
}
BENCHMARK(BM_PreviewStep)->Arg(32768)->Arg(65536)->Arg(1 << 20)->Unit(benchmark::kMicrosecond);
