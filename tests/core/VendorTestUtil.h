// Shared set-up of the tests on data sets as spectrometers leave them: a whole program on a
// scripted desktop, real data copied into a temporary folder, the FT command played through
// its dialog, and a measure of the linear phase a spectrum still carries.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RealData.h"
#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Canvas.h"
#include "session/FidReader.h"
#include "session/TraceExport.h"
#include "dialogs/FTConditionsDialog.h"
#include "basics/TextFormat.h"

namespace sorvel::vendortest {

// Copies a file or folder into `to` (a folder), writable there; returns the copy's path.
inline std::string CopyInto(const std::string& from, const std::string& to) {
  namespace fs = std::filesystem;
  const fs::path target = fs::path(to) / fs::path(from).filename();
  fs::copy(from, target, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  if (fs::is_directory(target))
    for (auto& e : fs::recursive_directory_iterator(target))
    fs::permissions(e.path(), fs::perms::owner_write, fs::perm_options::add);
  fs::permissions(target, fs::perms::owner_write, fs::perm_options::add);
  return target.string();
}

class Program {
 public:
  test::ScriptedDesktop D;
  std::unique_ptr<App> app;
  MemCanvas C{640, 300, 0xFFFFFF};

  explicit Program(const std::string& exe) {
    app = std::make_unique<App>(D, exe);
    app->mainWindow->FormCreate();
    Session& S = app->S;
    S.Bitmap = &C;
    S.ImageWidth = S.Xmax = 640;
    S.ImageHeight = 300;
    S.Yoff = 5;
    S.YAxis = 300 - 37;
    S.Ymax = S.YAxis - 10;
    D.messages.clear();
  }
  ~Program() { app->S.Bitmap = nullptr; }
  Session& S() { return app->S; }
  MainWindowLogic& F() { return *app->mainWindow; }

  // Opens `path` as a drop does; true when an FID is on screen.
  bool Open(const std::string& path) {
    D.messages.clear();
    F().Droped_File(path);
    return !app->reader->File_error && S().status == status_type::FID;
  }
  // Opens `path` as the open dialog does.
  bool Choose(const std::string& path) {
    D.messages.clear();
    D.files.push_back(FileDialogResult{path, 1});
    F().FID1Click();
    return !app->reader->File_error && S().status == status_type::FID;
  }
  // The FT command: cut `cut` head points, zero fill or truncate to `n`, exponential window `lb`.
  void Transform(int cut, int n, bool filterCorrection = true, double lb = 0) {
    D.modal["FT_Conditions"] = [&, cut, n, filterCorrection, lb](DialogBase& d) {
      auto& f = static_cast<FTConditionsDialog&>(d);
      if (cut > 0) {
        f.Cut_No.text = I(cut);
        f.CutBtnClick();
      }
      f.ZFPoint.text = I(n);
      f.ZF();
      if (lb > 0) {
        f.LineBroad.text = FloatToStr(lb);
        f.lbwind();
      }
      f.FilterCorrBox.checked = filterCorrection;
      f.OKBtnClick();
      return ModalResult::OK;
    };
    F().FT1Click();
  }
};

// The phased complex spectrum of a session (p0 and p1 as they stand, the filter phase included).
inline std::vector<std::complex<double>> Phased(const Session& S) {
  std::vector<double> c, s;
  PhaseRotations(S, c, s);
  std::vector<std::complex<double>> w(S.points + 1);
  for (int i = 1; i <= S.points; ++i)
    w[i] = std::complex<double>(S.sigr[i], S.sigi[i]) * std::complex<double>(c[i], -s[i]);
  return w;
}

// The linear phase (degrees across the whole spectrum) by which spectrum `a` differs from `b` of
// the same data: the slope of the phase of a * conj(b), each point weighted by its size.
inline double PhaseSlopeBetween(const Session& a, const Session& b) {
  const auto wa = Phased(a), wb = Phased(b);
  const int N = a.points;
  std::complex<double> mean = 0;
  for (int i = 1; i <= N; ++i) mean += wa[i] * std::conj(wb[i]);
  double top = 0;
  for (int i = 1; i <= N; ++i) top = std::max(top, std::abs(wa[i] * std::conj(wb[i])));
  double sw = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (int i = 1; i <= N; ++i) {
    const std::complex<double> d = wa[i] * std::conj(wb[i]);
    const double w = std::abs(d);
    if (w < 1e-4 * top) continue;
    const double y = std::arg(d / mean) * 180 / M_PI;
    sw += w;
    sx += w * i;
    sy += w * y;
    sxx += w * i * i;
    sxy += w * i * y;
  }
  return (sw * sxy - sx * sy) / (sw * sxx - sx * sx) * N;
}

}  // namespace sorvel::vendortest
