// 2D speed: contour tracing of a 2048 x 2048 map at 20 + 20 levels, the 2D window redrawn after a
// zoom at 1024 x 1024, and both transforms of real 2D data sets.
#include <benchmark/benchmark.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <unistd.h>

#include "../tests/ScriptedDesktop.h"
#include "dialogs/ShiftDialog.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/ExpandDialog.h"
#include "dsp/Contour.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/StyleDialog.h"
#include "dialogs/ContourDialog.h"
#include "session/Data2D.h"
#include "dialogs/TwoDWindow.h"

namespace {

using namespace sorvel;

// A 2D spectrum of n x n points: 80 lines of either sign on a little noise.
void FillMap(dsp::Matrix2D& m, int n) {
  m.Resize(n, n);
  std::mt19937 rng(7);
  // Raw spectra run to large numbers.
  std::uniform_real_distribution<double> pos(1, n), amp(-6e5, 1e6), noise(-2e3, 2e3);
  for (int j = 1; j <= n; ++j)
    for (int i = 1; i <= n; ++i) m(j, i) = noise(rng);
  const double w = n / 300.0;
  for (int p = 0; p < 80; ++p) {
    const double cj = pos(rng), ci = pos(rng), a = amp(rng);
    const int r = static_cast<int>(6 * w) + 2;
    for (int j = std::max(1, static_cast<int>(cj) - r); j <= std::min(n, static_cast<int>(cj) + r); ++j)
      for (int i = std::max(1, static_cast<int>(ci) - r); i <= std::min(n, static_cast<int>(ci) + r); ++i)
        m(j, i) += a / (1 + ((j - cj) * (j - cj) + (i - ci) * (i - ci)) / (w * w));
  }
}

// The contour pass alone over the whole map: Arg(threads), 0 for all cores.
void BM_TraceContours_2048(benchmark::State& st) {
  dsp::Matrix2D m;
  FillMap(m, 2048);
  const auto levels = dsp::ContourLevels(1e6, 0, 0.95, 0.02, dsp::LevelSpacing::Log, 20, 20);
  dsp::ContourGrid g;
  g.window = {1, 2048, 1, 2048};
  g.dx = 1000.0 / 2047;
  g.dy = -1000.0 / 2047;
  std::vector<dsp::ContourSegment> segs;
  for (auto _ : st) {
    dsp::TraceContours(m, g, levels, 1e-5, segs, static_cast<int>(st.range(0)));
    benchmark::DoNotOptimize(segs.data());
  }
  st.counters["segments"] = static_cast<double>(segs.size());
}
BENCHMARK(BM_TraceContours_2048)->Arg(1)->Arg(0)->ArgName("threads")->Unit(benchmark::kMillisecond);

// A program with its dialogs on a desktop that answers nothing.
struct Program {
  test::ScriptedDesktop D;
  App app{D, "/nonexistent/Sorvel"};
  MemCanvas C{800, 400};
  Program() {
    app.S.Bitmap = &C;
    app.S.ImageWidth = app.S.Xmax = 800;
    app.S.ImageHeight = 400;
    app.S.Ymax = 340;
    app.S.Colors[0] = 0xFFFFFF;
  }
};

// The whole 2D window drawn again (map, traces, axes) after a zoom: Arg(0) the whole
// 1024 x 1024 matrix in view, Arg(1) a quarter of it.
void BM_Redraw2D_1024(benchmark::State& st) {
  Program p;
  Session& S = p.app.S;
  Data2D& P = *p.app.data2D;
  S.t1_points = S.t2_points = S.points = 1024;
  dsp::Matrix2D m;
  FillMap(m, 1024);
  P.Adopt(std::move(m));
  const dsp::Extremes2D e = dsp::FindExtremes(P.RR);
  P.Max_2D = e.max, P.Min_2D = e.min, P.Max_2D_f1 = e.maxCol, P.Max_2D_f2 = e.maxRow;
  P.NewMatrixDone();
  for (Par* d : {&S.Dim1, &S.Dim2}) {
    d->fr0 = 5000, d->obsrf0 = 500, d->points0 = 1024, d->ref_point0 = 513;
    S.SetPerPoint(*d);
  }
  S.No_of_Contour[1] = S.No_of_Contour[2] = 20;
  S.UpperLevel = 0.95, S.LowerLevel = 0.02;
  Create_Spec_2D(p.app);
  TwoDWindow& W = *p.app.window2D;
  W.Plot.CMode = dsp::LevelSpacing::Log;
  W.Image2D.width = W.F2_Image.width = W.Ax2_Image.width = 800;
  W.Image2D.height = W.F1_Image.height = W.Ax1_Image.height = 800;
  W.FormResize();
  W.ContourDlg->SetUp_Contours();
  if (st.range(0) == 1) P.f1_start = 257, P.f1_stop = 768, P.f2_start = 257, P.f2_stop = 768;
  for (auto _ : st) {
    P.Calc_Sum();
    W.Plot_Whole();
  }
}
BENCHMARK(BM_Redraw2D_1024)->Arg(0)->Arg(1)->ArgName("zoomed")->Unit(benchmark::kMillisecond);

// Both transforms of a real 2D set, from opening the file to the 2D window, as the FT dialog
// runs them: Arg(0) the 1024 x 256 COSY (magnitude) to 1024 x 1024, Arg(1) the Varian States
// DQCOSY of 400 FIDs (901 points) to 1024 x 512.
void BM_Transform2D(benchmark::State& st) {
  namespace fs = std::filesystem;
  const std::string real = SORVEL_REAL_DATA;
  const bool varian = st.range(0) == 1;
  const std::string dir = real + (varian ? "/varian/gDQCOSY.fid" : "/bruker/cosy_hsqc_400/2");
  const fs::path tmp = fs::temp_directory_path() / ("sorvel-bench-2d-" + std::to_string(::getpid()));
  fs::create_directories(tmp);
  std::string file;
  try {
    if (varian) {
      fs::copy_file(dir + "/procpar", tmp / "set.vnp", fs::copy_options::overwrite_existing);
      fs::copy_file(dir + "/fid", tmp / "set.vnd", fs::copy_options::overwrite_existing);
      file = (tmp / "set.vnp").string();
    } else {
      fs::copy_file(dir + "/acqus", tmp / "set.dmp", fs::copy_options::overwrite_existing);
      fs::copy_file(dir + "/ser", tmp / "set.dmd", fs::copy_options::overwrite_existing);
      fs::copy_file(dir + "/acqu2s", tmp / "acqu2s", fs::copy_options::overwrite_existing);
      file = (tmp / "set.dmp").string();
    }
  } catch (const fs::filesystem_error&) {
    st.SkipWithError(("missing " + dir).c_str());
    return;
  }
  auto sine = [](FTConditionsDialog& f) {
    f.WndGrp.itemIndex = 3;
    f.WndGrpClick();
    f.LineBroad.text = "0";
    f.lbwind();
  };
  for (auto _ : st) {
    Program p;
    MainWindowLogic& M = *p.app.mainWindow;
    FTConditionsDialog& F = *p.app.ftDialog;
    p.app.S.AutoDC = false;
    auto ft = [&](const std::function<void()>& act) {
      p.D.modal["FT_Conditions"] = [&, act](DialogBase&) {
        act();
        return ModalResult::None;
      };
      M.FT1Click();
    };
    M.Droped_File(file);
    ft([&] {
      if (!varian) {
        F.Cut_No.text = std::to_string(p.app.S.LF_Point);
        F.CutBtnClick();
      } else {
        F.ZFPoint.text = "1024";
        F.ZF();
      }
      sine(F);
      F.OKBtnClick();
    });
    ft([&] {
      F.Two_Dim_Checked.checked = true;
      F.Two_Dim_CheckedClick();
      F.FT2DBtnClick();
    });
    ft([&] {
      F.ZFPoint.text = varian ? "512" : "1024";
      F.ZF();
      sine(F);
      F.OKBtnClick();
    });
    ft([&] { F.FT2DBtnClick(); });
    if (!p.app.S.T1_FTed) st.SkipWithError("the 2D transform failed");
    benchmark::DoNotOptimize(p.app.data2D->Max_2D);
  }
  fs::remove_all(tmp);
}
BENCHMARK(BM_Transform2D)->Arg(0)->Arg(1)->ArgName("varian")->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
