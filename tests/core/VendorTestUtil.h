// Shared set-up of the tests on data sets as spectrometers leave them: a whole program on a
// scripted desktop, real data copied into a temporary folder, the FT command played through
// its dialog, and a measure of the linear phase a spectrum still carries.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ScriptedDesktop.h"
#include "TempDir.h"
#include "app/App.h"
#include "app/MainForm.h"
#include "display/Canvas.h"
#include "import/FidData.h"
#include "output/SpecFile.h"
#include "processing/FTConditionsDialog.h"

namespace sorvel::vendortest {

inline std::string Real(const std::string& rel) { return std::string(SORVEL_REAL_DATA) + "/" + rel; }

// The path of a real data set, or a skipped test when a plain clone has no data beside it.
#define SORVEL_REAL_OR_SKIP(var, rel)                               \
  const std::string var = ::sorvel::vendortest::Real(rel);          \
  if (!std::filesystem::exists(var)) GTEST_SKIP() << "missing " << var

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
    app->MainForm->FormCreate();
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
  TMainForm& F() { return *app->MainForm; }

  // Opens `path` as a drop does; true when an FID is on screen.
  bool Open(const std::string& path) {
    D.messages.clear();
    F().Droped_File(path);
    return !app->Fid->File_error && S().status == status_type::FID;
  }
  // Opens `path` as the open dialog does.
  bool Choose(const std::string& path) {
    D.messages.clear();
    D.files.push_back(FileDialogResult{path, 1});
    F().FID1Click();
    return !app->Fid->File_error && S().status == status_type::FID;
  }
  // The FT command: cut `cut` head points, zero fill or truncate to `n`, exponential window `lb`.
  void Transform(int cut, int n, bool filterCorrection = true, double lb = 0) {
    D.modal["FT_Conditions"] = [&, cut, n, filterCorrection, lb](DialogBase& d) {
      auto& f = static_cast<TFT_Dlg&>(d);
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

// The linear phase (degrees across the whole spectrum) left in the spectrum with the session's
// phase applied, p0 and p1 at 0: the phase of each of the strongest lines is read where the
// line peaks (the reciprocal of a Lorentzian line is a straight line in the complex plane, whose
// direction gives the line's phase), and a straight line is fitted through them.
inline double LinearPhaseLeft(const Session& S, std::size_t lines = 40) {
  const int N = S.points;
  std::vector<double> c, s;
  PhaseRotations(S, c, s);
  std::vector<std::complex<double>> w(N + 1);
  for (int i = 1; i <= N; ++i) w[i] = std::complex<double>(S.sigr[i], S.sigi[i]) * std::complex<double>(c[i], -s[i]);
  double top = 0;
  for (int i = 1; i <= N; ++i) top = std::max(top, std::abs(w[i]));
  std::vector<std::pair<double, int>> peaks;
  for (int i = 3; i <= N - 2; ++i) {
    const double m = std::abs(w[i]);
    if (m > 0.02 * top && m > std::abs(w[i - 1]) && m >= std::abs(w[i + 1])) peaks.emplace_back(m, i);
  }
  std::sort(peaks.rbegin(), peaks.rend());
  if (peaks.size() > lines) peaks.resize(lines);
  if (peaks.size() < 3) return NAN;
  std::vector<double> x, y;
  double ref = 0;
  for (std::size_t k = 0; k < peaks.size(); ++k) {
    const int i = peaks[k].second;
    const std::complex<double> v = 1.0 / w[i + 1] - 1.0 / w[i - 1];
    double phi = -std::arg(v) * 180 / M_PI;
    if (k == 0) ref = phi;
    // Lines of either sign: phases are compared modulo 180 degrees.
    phi = ref + std::remainder(phi - ref, 180.0);
    x.push_back(i);
    y.push_back(phi);
    if (std::getenv("SORVEL_PHASE_DEBUG")) std::fprintf(stderr, "peak %d |w| %g phi %g\n", i, peaks[k].first, phi);
  }
  const double n = static_cast<double>(x.size());
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  for (std::size_t k = 0; k < x.size(); ++k) {
    sx += x[k];
    sy += y[k];
    sxx += x[k] * x[k];
    sxy += x[k] * y[k];
  }
  const double slope = (n * sxy - sx * sy) / (n * sxx - sx * sx);
  return slope * N;
}

}  // namespace sorvel::vendortest
