// A whole program object on a scripted desktop, with the long-lived dialogs and an in-memory
// drawing surface, for tests of the processing dialogs and the FT command.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "dialogs/ShiftDialog.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Canvas.h"
#include "dialogs/ExpandDialog.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/PhaseDialog.h"
#include "io/IniFile.h"
#include "dialogs/StyleDialog.h"

namespace sorvel::test {

class AppFixture : public ::testing::Test {
 protected:
  TempDir tmp;
  ScriptedDesktop desk;
  std::unique_ptr<App> app;
  Session* S = nullptr;
  MemCanvas canvas{800, 400};

  void SetUp() override {
    app = std::make_unique<App>(desk, tmp.file("sorvel"));
    S = &app->S;
    S->Bitmap = &canvas;
    S->ImageWidth = S->Xmax = 800;
    S->ImageHeight = 400;
    S->Yoff = 5;
    S->Ymax = 340;
    S->YAxis = 355;
    for (int k = 0; k <= 10; ++k) S->Colors[k] = 0;
    S->Colors[0] = S->Colors[9] = 0xFFFFFF;
    for (int k = 2; k <= 6; ++k) S->NotXorColors[k] = 0x00FF00 ^ 0xFFFFFF ^ 0xFFFFFF;
  }
  void TearDown() override {
    if (S) S->Bitmap = nullptr;
  }

  // A complex spectrum of n points with a few lines and a slope, and the session set for it.
  void MakeSpectrum(int n, double fr = 20000, double obsrf = 100.0) {
    S->points = S->o_points = n;
    S->fr = fr;
    S->obsrf = obsrf;
    S->todat = 1;
    for (int i = 1; i <= n; ++i) {
      const double x = static_cast<double>(i) / n;
      S->sigr[i] = 100 * std::exp(-std::pow((x - 0.3) * 60, 2)) + 40 * std::exp(-std::pow((x - 0.7) * 90, 2)) +
                   std::sin(i * 0.37) + 3 * x;
      S->sigi[i] = 70 * std::exp(-std::pow((x - 0.3) * 40, 2)) - 20 * std::cos(i * 0.11) * x;
    }
    S->status = status_type::SPEC;
    S->start_p = 1;
    S->stop_p = n;
    S->rmp = 0.5;
    S->ppm0 = 0;
    S->RefPointFromRmp();
    S->Store_Par(S->Dim0);
    S->ppm_per_point = S->Dim0.ppm_per_point0;
    S->Hz_per_point = S->Dim0.Hz_per_point0;
    S->get_maxi();
    S->phase_center = S->max_i;
  }
};

}  // namespace sorvel::test
