// A whole program on a scripted desktop for 2D work: synthetic 2D data sets written in the Bruker
// layout (acqus as ".dmp", ser as ".dmd", acqu2s beside them), the FT command driven through both
// 2D transforms as a user would, and an independent 2D DFT to hold the result against.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstring>
#include <fstream>
#include <functional>
#include <numbers>
#include <vector>

#include "AppFixture.h"
#include "dsp/AcquisitionMode.h"
#include "dialogs/FidConditioning.h"
#include "session/Data2D.h"
#include "dialogs/TwoDWindow.h"

namespace sorvel::test {

using cplx = std::complex<double>;
using Fid = std::vector<cplx>;

// One line of a synthetic 2D spectrum: offsets from the carriers in Hz, amplitude, phase.
struct Peak2D {
  double f1, f2, amp, phase;
};

// Writes a Bruker-layout data set (doubles, little-endian) and returns the ".dmp" path.
inline std::string WriteBruker2D(const TempDir& dir, const std::string& stem, const std::vector<Fid>& fids,
                                 double sw2, double sw1, int fnmode, double sfo1 = 400.0) {
  const std::size_t n = fids.empty() ? 0 : fids[0].size();
  std::string acqus = "##TITLE= synthetic\n##$TD= " + std::to_string(2 * n) + "\n##$SW_h= " + std::to_string(sw2) +
                      "\n##$SFO1= " + std::to_string(sfo1) + "\n##$BYTORDA= 0\n##$DTYPA= 2\n##END=\n";
  const std::string dmp = dir.write(stem + ".dmp", acqus);
  std::string ser;
  const std::size_t block = ((n * 16 - 1) / 1024 + 1) * 1024;
  for (const Fid& f : fids) {
    std::string b(block, '\0');
    for (std::size_t k = 0; k < n; ++k) {
      const double re = f[k].real(), im = f[k].imag();
      std::memcpy(&b[16 * k], &re, 8);
      std::memcpy(&b[16 * k + 8], &im, 8);
    }
    ser += b;
  }
  dir.write(stem + ".dmd", ser);
  if (fnmode >= 0)
    dir.write("acqu2s", "##$TD= " + std::to_string(fids.size()) + "\n##$SW= " + std::to_string(sw1 / sfo1) +
                            "\n##$SW_h= 1\n##$SFO1= " + std::to_string(sfo1) + "\n##$BF1= " + std::to_string(sfo1) +
                            "\n##$FnMODE= " + std::to_string(fnmode) + "\n");
  return dmp;
}

// The FIDs of each acquisition mode for the same peaks: n2 complex points at 1/sw2, n1 t1
// increments at 1/sw1 (TPPI: 2 n1 real increments at 1/(2 sw1)).
inline std::vector<Fid> Synthetic2D(dsp::AcquisitionMode mode, const std::vector<Peak2D>& peaks, int n1, int n2,
                                    double sw1, double sw2) {
  using dsp::AcquisitionMode;
  const double tau = 2 * std::numbers::pi;
  auto t2part = [&](const Peak2D& p, int k) { return std::polar(p.amp, p.phase) * std::polar(1.0, tau * p.f2 * k / sw2); };
  // The cosine and the sine FID of increment i.
  auto states = [&](int i, double t1, Fid& c, Fid& s) {
    (void)i;
    c.assign(static_cast<std::size_t>(n2), 0.0);
    s.assign(static_cast<std::size_t>(n2), 0.0);
    for (const Peak2D& p : peaks)
      for (int k = 0; k < n2; ++k) {
        c[static_cast<std::size_t>(k)] += std::cos(tau * p.f1 * t1) * t2part(p, k);
        s[static_cast<std::size_t>(k)] += std::sin(tau * p.f1 * t1) * t2part(p, k);
      }
  };
  std::vector<Fid> out;
  Fid c, s;
  switch (mode) {
    case AcquisitionMode::Hypercomplex:
    case AcquisitionMode::StatesTPPI:
      for (int i = 0; i < n1; ++i) {
        states(i, i / sw1, c, s);
        const double sign = mode == AcquisitionMode::StatesTPPI && i % 2 == 1 ? -1.0 : 1.0;
        for (auto* f : {&c, &s})
          for (auto& v : *f) v *= sign;
        out.push_back(c);
        out.push_back(s);
      }
      break;
    case AcquisitionMode::EchoAntiecho:
      for (int i = 0; i < n1; ++i) {
        states(i, i / sw1, c, s);
        Fid e(c.size()), a(c.size());
        for (std::size_t k = 0; k < c.size(); ++k) {
          e[k] = (c[k] - cplx(0, 1) * s[k]) / 2.0;
          a[k] = (c[k] + cplx(0, 1) * s[k]) / 2.0;
        }
        out.push_back(e);
        out.push_back(a);
      }
      break;
    case AcquisitionMode::T1Real:
      for (int i = 0; i < n1; ++i) {
        states(i, i / sw1, c, s);
        out.push_back(c);
      }
      break;
    case AcquisitionMode::TPPI:
      // Real increments at twice the rate, the phase stepped by 90 degrees each time.
      for (int i = 0; i < 2 * n1; ++i) {
        Fid f(static_cast<std::size_t>(n2), 0.0);
        const double t1 = i / (2 * sw1);
        for (const Peak2D& p : peaks)
          for (int k = 0; k < n2; ++k) f[static_cast<std::size_t>(k)] += std::cos(tau * p.f1 * t1 + i * std::numbers::pi / 2) * t2part(p, k);
        out.push_back(f);
      }
      break;
    case AcquisitionMode::QF:
      // Gradient-selected echoes (the N-type pathway): the t1 phase runs against the t2 phase.
      for (int i = 0; i < n1; ++i) {
        Fid f(static_cast<std::size_t>(n2), 0.0);
        for (const Peak2D& p : peaks)
          for (int k = 0; k < n2; ++k) f[static_cast<std::size_t>(k)] += std::polar(1.0, -tau * p.f1 * i / sw1) * t2part(p, k);
        out.push_back(f);
      }
      break;
  }
  return out;
}

// The expected 2D spectrum by a direct DFT of the peaks' signal, F1 rows by F2 columns, highest
// frequency at index 1 on both axes, zero frequency at n/2 + 1; nf1 F1 points from n1 increments
// (zero-filled beyond them). Phase-sensitive modes give the States form Re(F1) Re(F2) of the
// hypercomplex spectrum; t1-real data only its cosine part; QF the magnitude of the complex one.
inline std::vector<std::vector<double>> Reference2D(dsp::AcquisitionMode mode, const std::vector<Peak2D>& peaks, int n1,
                                                    int n2, double sw1, double sw2, int nf1 = 0) {
  using dsp::AcquisitionMode;
  using lcplx = std::complex<long double>;
  const long double tau = 2 * std::numbers::pi_v<long double>;
  if (nf1 == 0) nf1 = n1;
  // F2 first, peak by peak: the sum over t2 of each peak's signal at every F2 frequency.
  std::vector<std::vector<lcplx>> a2(peaks.size(), std::vector<lcplx>(static_cast<std::size_t>(n2) + 1));
  for (std::size_t p = 0; p < peaks.size(); ++p)
    for (int k = 1; k <= n2; ++k) {
      const long double nu2 = (n2 / 2 + 1 - k) * (sw2 / n2);
      for (int m = 0; m < n2; ++m)
        a2[p][static_cast<std::size_t>(k)] +=
            std::polar<long double>(peaks[p].amp, peaks[p].phase + tau * (peaks[p].f2 - nu2) * m / sw2);
    }
  std::vector<std::vector<double>> r(static_cast<std::size_t>(nf1) + 1, std::vector<double>(static_cast<std::size_t>(n2) + 1));
  for (int j = 1; j <= nf1; ++j) {
    const long double nu1 = (nf1 / 2 + 1 - j) * (sw1 / nf1);
    for (int k = 1; k <= n2; ++k) {
      long double rr = 0;
      lcplx q = 0;
      for (int i = 0; i < n1; ++i) {
        const long double t1 = i / static_cast<long double>(sw1);
        lcplx xc = 0, xs = 0, xq = 0;
        for (std::size_t p = 0; p < peaks.size(); ++p) {
          const lcplx f2 = a2[p][static_cast<std::size_t>(k)];
          xc += std::cos(tau * peaks[p].f1 * t1) * f2;
          xs += std::sin(tau * peaks[p].f1 * t1) * f2;
          xq += std::polar<long double>(1, tau * peaks[p].f1 * t1) * f2;
        }
        if (mode == AcquisitionMode::T1Real) xs = 0;
        const lcplx e1 = std::polar<long double>(1, -tau * nu1 * t1);
        rr += (lcplx(xc.real(), xs.real()) * e1).real();
        q += xq * e1;
      }
      r[static_cast<std::size_t>(j)][static_cast<std::size_t>(k)] = static_cast<double>(mode == AcquisitionMode::QF ? std::abs(q) : rr);
    }
  }
  return r;
}

class TwoDFixture : public AppFixture {
 protected:
  MainWindowLogic& M() { return *app->mainWindow; }
  FTConditionsDialog& F() { return *app->ftDialog; }
  Data2D& P() { return *app->data2D; }

  // The FT dialog: nothing but the button that ends it.
  void PressFT() {
    desk.modal["FT_Conditions"] = [&](DialogBase&) {
      F().OKBtn.OnClick();
      return ModalResult::None;
    };
    M().FT1Click();
  }
  // Opens a data set and runs both 2D transforms without windows, DC correction or baseline.
  // `f1Setup` runs in the FT dialog before the FT of the t1 interferogram.
  void Run2D(const std::string& file, int mode, std::function<void()> f1Setup = {}, bool baseline = false,
             std::function<void()> f2Setup = {}) {
    S->AutoDC = false;
    M().Droped_File(file);
    ASSERT_EQ(S->status, status_type::FID) << (desk.messages.empty() ? "" : desk.messages.back());
    desk.modal["FT_Conditions"] = [&, f2Setup](DialogBase&) {
      if (f2Setup) f2Setup();
      F().OKBtn.OnClick();
      return ModalResult::None;
    };
    M().FT1Click();
    ASSERT_EQ(S->status, status_type::SPEC);
    desk.modal["FT_Conditions"] = [&, mode, baseline](DialogBase&) {
      F().Two_Dim_Checked.checked = true;
      F().Two_Dim_CheckedClick();
      if (mode >= 0) F().TwoD_FileType.itemIndex = mode;
      F().NoBaselineF1.checked = F().NoBaselineF2.checked = !baseline;
      F().FT2DBtn.OnClick();
      return ModalResult::None;
    };
    M().FT1Click();
    ASSERT_TRUE(S->T2_FTed) << (desk.messages.empty() ? "" : desk.messages.back());
    ASSERT_EQ(S->status, status_type::FID);
    desk.modal["FT_Conditions"] = [&, f1Setup](DialogBase&) {
      if (f1Setup) f1Setup();
      F().OKBtn.OnClick();
      return ModalResult::None;
    };
    M().FT1Click();
    ASSERT_EQ(S->status, status_type::SPEC);
    desk.modal["FT_Conditions"] = [&](DialogBase&) {
      F().FT2DBtn.OnClick();
      return ModalResult::None;
    };
    M().FT1Click();
    ASSERT_TRUE(S->T1_FTed) << (desk.messages.empty() ? "" : desk.messages.back());
  }
};

}  // namespace sorvel::test
