// A whole program on a scripted desktop with its start-up done, for tests of arrayed data sets:
// synthetic series in the program's own OPP/OPD format (every value known), copies of real
// series, and the FT command played with given conditions.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RealData.h"
#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "dialogs/ShiftDialog.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Canvas.h"
#include "session/FidReader.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/SeriesDialog.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

namespace sorvel::test {

// Conditions typed into the FT dialog before "FT".
struct FTConditions {
  int zf = 0;          // zero fill to (0: as read)
  double lb = 0;       // broadening, Hz
  int window = 0;      // 0 exponential, 1 Gaussian
  int cut = 0;         // head points cut
  bool autoDC = true;
};

class SeriesFixture : public ::testing::Test {
 protected:
  TempDir tmp;
  ScriptedDesktop desk;
  std::unique_ptr<App> app;
  Session* S = nullptr;
  MemCanvas canvas{800, 400, 0xFFFFFF};

  MainWindowLogic& M() { return *app->mainWindow; }
  SeriesDialog& P() { return *app->seriesDialog; }

  void SetUp() override { app = MakeApp(desk, canvas); S = &app->S; }
  void TearDown() override {
    if (S) S->Bitmap = nullptr;
  }

  // A program after its start-up, drawing on `c`.
  std::unique_ptr<App> MakeApp(ScriptedDesktop& d, MemCanvas& c, std::vector<std::string> args = {}) {
    auto a = std::make_unique<App>(d, tmp.file("sorvel"), std::move(args));
    a->mainWindow->FormCreate();
    Session& s = a->S;
    s.Bitmap = &c;
    a->mainWindow->ClientWidth = s.ImageWidth = s.Xmax = 800;
    a->mainWindow->ClientHeight = s.ImageHeight = 400;
    s.Yoff = 5;
    s.YAxis = 355;
    s.Ymax = 340;
    return a;
  }

  // Member k (1-based) of the synthetic series: two decaying lines whose heights follow an
  // inversion recovery, on a small DC offset.
  static void Member(int k, int n, std::vector<double>& re, std::vector<double>& im) {
    re.assign(n, 0);
    im.assign(n, 0);
    const double a = 1 - 2 * std::exp(-0.3 * k);
    for (int j = 0; j < n; ++j) {
      const double d = std::exp(-j / 150.0);
      re[j] = 1000 * a * d * std::cos(0.31 * j + 0.4) + 300 * d * std::cos(-0.77 * j) + 12.5;
      im[j] = 1000 * a * d * std::sin(0.31 * j + 0.4) + 300 * d * std::sin(-0.77 * j) - 7.25;
    }
  }

  // Writes `name`.opp + `name`.opd holding m FIDs of n points (doubles, little-endian), or with
  // `singles` `name`.sm2p + `name`.sm2d (singles), whose parameter file takes the reference lines.
  std::string WriteSeries(const std::string& name, int n, int m, bool singles = false) {
    const std::string par = tmp.write(name + (singles ? ".sm2p" : ".opp"),
                                      "point=" + std::to_string(n) + "\r\ndw=50\r\nsf1=100.5\r\n");
    std::string bytes;
    std::vector<double> re, im;
    for (int k = 1; k <= m; ++k) {
      Member(k, n, re, im);
      for (int j = 0; j < n; ++j) {
        char b[16];
        if (singles) {
          const float f[2] = {static_cast<float>(re[j]), static_cast<float>(im[j])};
          std::memcpy(b, f, 8);
          bytes.append(b, 8);
        } else {
          std::memcpy(b, &re[j], 8);
          std::memcpy(b + 8, &im[j], 8);
          bytes.append(b, 16);
        }
      }
    }
    tmp.write(name + (singles ? ".sm2d" : ".opd"), bytes);
    return par;
  }

  // Copies a real data set's parameter and data files under the program's names.
  std::string CopyReal(const std::string& par, const std::string& data, const std::string& name) {
    const std::string ext = ExtractFileExt(name);
    const std::string p = tmp.copy(RealData(par), name);
    if (!data.empty()) {
      std::string dext = ext;
      dext[3] = 'd';
      tmp.copy(RealData(data), ChangeFileExt(name, dext));
    }
    return p;
  }

  static void Open(App& a, const std::string& file) {
    a.mainWindow->Droped_File(file);
    ASSERT_EQ(a.S.status, status_type::FID) << file;
  }

  static void Transform(App& a, ScriptedDesktop& d, const FTConditions& c) {
    d.modal["FT_Conditions"] = [&a, c](DialogBase&) {
      FTConditionsDialog& f = *a.ftDialog;
      if (f.AutoDCck.checked != c.autoDC) {
        f.AutoDCck.checked = c.autoDC;
        f.AutoDCckClick();
      }
      if (c.zf > 0) {
        f.ZFPoint.text = I(c.zf);
        f.ZF();
      }
      if (c.cut > 0) {
        f.Cut_No.text = I(c.cut);
        f.CutBtnClick();
      }
      if (c.lb > 0) {
        f.WndGrp.itemIndex = c.window;
        f.WndGrpClick();
        f.LineBroad.text = FloatToStr(c.lb);
        f.lbwind();
      }
      f.OKBtnClick();
      return ModalResult::None;
    };
    a.mainWindow->FT1Click();
    d.modal.erase("FT_Conditions");
    ASSERT_EQ(a.S.status, status_type::SPEC);
  }

  static std::vector<double> Spectrum(const Session& s) { return {s.yr.begin() + 1, s.yr.begin() + 1 + s.points}; }
  static double Largest(const std::vector<double>& v) {
    double m = 0;
    for (double x : v) m = std::max(m, std::abs(x));
    return m;
  }
};

}  // namespace sorvel::test
