// The spectrometer's stored processing, read and replayed: each parameter's conversion checked
// against the vendor's own definition of the spectrum, computed here with a plain DFT on small
// FIDs, so a wrong sign, pivot, unit, time origin, size or scale shows at the first point.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <string>
#include <vector>

#include "TempDir.h"
#include "dsp/ProcessingChain.h"
#include "io/Formats.h"
#include "io/VendorProcessing.h"
#include "session/VendorReplay.h"

using namespace sorvel;
using cx = std::complex<double>;

namespace {

constexpr double Rad = M_PI / 180;

// A few decaying lines; the first `rise` points stand for a digital filter's rise.
std::vector<cx> TestFid(int n, int rise = 0) {
  std::vector<cx> f(static_cast<std::size_t>(n));
  for (int j = 0; j < n; ++j) {
    const double t = j - rise;
    f[static_cast<std::size_t>(j)] = (1000.0 * std::exp(cx(-0.05 * t, 2 * M_PI * 0.21 * t)) +
                                      400.0 * std::exp(cx(-0.02 * t, -2 * M_PI * 0.33 * t + 0.7))) *
                                     (t < 0 ? 0.01 : 1.0);
  }
  return f;
}

// fftshift(DFT(x)) with zero frequency at element n/2.
std::vector<cx> ShiftedDft(const std::vector<cx>& x) {
  const auto n = x.size();
  std::vector<cx> out(n);
  for (std::size_t k = 0; k < n; ++k) {
    cx s = 0;
    for (std::size_t j = 0; j < n; ++j) s += x[j] * std::polar(1.0, -2 * M_PI * double(j * k % n) / double(n));
    out[(k + n / 2) % n] = s;
  }
  return out;
}

// Bruker's spectrum of stored integers `fid`: the conjugated FID times 2^NC, windowed with time
// zero at round(d), the first TDeff/2 points zero-filled to SI, transformed, turned by
// PHC0 + (PHC1 + 360 d) k / SI from the left edge, divided by 2^NC_proc.
std::vector<double> BrukerSpectrum(const std::vector<cx>& fid, const BrukerProcessing& b, double sw) {
  const double d = b.groupDelay.value_or(0);
  std::size_t used = fid.size();
  if (b.tdEff > 0) used = std::min<std::size_t>(used, static_cast<std::size_t>(b.tdEff / 2));
  std::vector<cx> g(static_cast<std::size_t>(b.si), 0.0);
  for (std::size_t j = 0; j < used && j < g.size(); ++j) {
    const double t = (static_cast<double>(j) - std::round(d)) / sw;
    const double w = b.wdw == 1 ? std::exp(-M_PI * b.lb * t) : 1.0;
    g[j] = std::conj(fid[j]) * std::ldexp(1.0, b.nc) * w * (j == 0 && d == 0 ? b.fcor : 1.0);
  }
  const std::vector<cx> G = ShiftedDft(g);
  std::vector<double> out(G.size());
  for (std::size_t k = 0; k < G.size(); ++k) {
    const double x = double(k) / double(G.size());
    const cx z = G[k] * std::ldexp(1.0, -b.ncProc);
    out[k] = b.phMod == 2 ? std::abs(z) : (z * std::polar(1.0, (b.phc0 + (b.phc1 + 360 * d) * x) * Rad)).real();
  }
  return out;
}

// Varian's displayed spectrum of the stored FID: window from the first point, zero fill to
// fn/2, transformed, turned by -(rp + lp (1 - k/N) + phfid).
std::vector<double> VarianSpectrum(const std::vector<cx>& stored, const VarianProcessing& p, int size) {
  std::vector<cx> g(static_cast<std::size_t>(size), 0.0);
  const int shift = p.lsfid ? static_cast<int>(*p.lsfid) : 0;
  for (int j = 0; j + shift < static_cast<int>(stored.size()) && j < size; ++j) {
    const double t = j / p.sw;
    g[static_cast<std::size_t>(j)] = stored[static_cast<std::size_t>(j + shift)] * std::exp(-M_PI * p.lb.value_or(0) * t);
  }
  const std::vector<cx> S = ShiftedDft(g);
  std::vector<double> out(S.size());
  for (std::size_t k = 0; k < S.size(); ++k) {
    const double x = double(k) / double(S.size());
    out[k] = p.dmg == "av" ? std::abs(S[k]) : (S[k] * std::polar(1.0, -(p.rp + p.lp * (1 - x) + p.phfid) * Rad)).real();
  }
  return out;
}

// The chain's spectrum of the FID as the reader hands it (re, im), replaying `p`.
dsp::Spectrum Replayed(const std::vector<cx>& asRead, const StoredProcessing& p, double sw, VendorReplay& v) {
  std::vector<double> re, im;
  for (const cx& z : asRead) {
    re.push_back(z.real());
    im.push_back(z.imag());
  }
  v = ReplayOf(p, static_cast<std::int32_t>(asRead.size()), sw);
  dsp::Spectrum s;
  const dsp::Status st = dsp::Process({re, im, static_cast<std::int32_t>(re.size())}, v.Chain(sw, 400), s);
  EXPECT_TRUE(st);
  return s;
}

// Bruker parameters of a 16-point transform, changed by `f`.
template <class F>
BrukerProcessing with(F f) {
  BrukerProcessing b;
  b.si = 16;
  f(b);
  return b;
}

double Largest(const std::vector<double>& v) {
  double m = 0;
  for (double x : v) m = std::max(m, std::fabs(x));
  return m;
}

}  // namespace

TEST(VendorReplay, BrukerParametersGiveTheVendorsSpectrum) {
  struct Case {
    std::string name;
    int stored;
    double delay;
    BrukerProcessing b;
  };
  const Case cases[] = {
      {"PHC0 alone", 16, 0, with([](auto& b) { b.phc0 = 30; })},
      {"PHC1 pivots on the left edge, in degrees", 16, 0, with([](auto& b) { b.phc1 = 90; })},
      {"both, as aspirin stores them", 16, 0, with([](auto& b) { b.phc0 = -106.2; b.phc1 = 9.2; })},
      {"odd whole delay: its constant flips the sign", 16, 3, with([](auto& b) { b.phc0 = 10; })},
      {"even delay with EM from its whole points", 16, 4, with([](auto& b) { b.wdw = 1; b.lb = 40; b.phc1 = 20; })},
      {"fractional delay", 16, 2.3, with([](auto& b) { b.phc0 = -50; b.phc1 = -12.7; })},
      {"long delay as inversion recovery's", 128, 67.985,
       with([](auto& b) { b.si = 128; b.wdw = 1; b.lb = 0.5; b.phc0 = 20; b.phc1 = -12.7; })},
      {"zero fill, TDeff and the integer scaling", 16, 0,
       with([](auto& b) { b.si = 32; b.tdEff = 24; b.nc = -2; b.ncProc = -3; b.phc0 = 45; })},
      {"SI below the FID cuts its tail", 32, 4, with([](auto& b) { b.si = 16; b.phc0 = 5; })},
      {"magnitude (PH_mod 2)", 16, 3, with([](auto& b) { b.phMod = 2; b.phc0 = 77; })},
      {"no phase (PH_mod 0) still removes the filter", 16, 3, with([](auto& b) { b.phMod = 0; b.phc0 = 77; })},
      {"first-point factor of unfiltered data", 16, 0, with([](auto& b) { b.fcor = 0.5; })},
  };
  const double sw = 1000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BrukerProcessing b = c.b;
    if (c.delay > 0) b.groupDelay = c.delay;
    const std::vector<cx> fid = TestFid(c.stored, static_cast<int>(std::round(c.delay)));
    StoredProcessing p;
    p.bruker = b;
    VendorReplay v;
    const dsp::Spectrum s = Replayed(fid, p, sw, v);
    std::vector<double> vendorB = BrukerSpectrum(fid, b, sw);
    if (b.phMod == 0) {
      // No stored phase: the vendor's spectrum is the transform with the filter's phase only.
      BrukerProcessing plain = b;
      plain.phc0 = plain.phc1 = 0;
      vendorB = BrukerSpectrum(fid, plain, sw);
    }
    ASSERT_EQ(s.yr.size(), vendorB.size());
    EXPECT_EQ(v.points, b.si);
    const double top = Largest(vendorB);
    for (std::size_t k = 0; k < vendorB.size(); ++k) EXPECT_NEAR(s.yr[k] * v.scale, vendorB[k], 1e-9 * top) << k;
    EXPECT_TRUE(v.notReplayed.empty());
  }
}

TEST(VendorReplay, VarianParametersGiveTheDisplayedSpectrum) {
  auto with = [](auto f) {
    VarianProcessing p;
    p.sw = 1000;
    f(p);
    return p;
  };
  struct Case {
    std::string name;
    int stored, size;
    VarianProcessing p;
  };
  const Case cases[] = {
      {"rp alone", 16, 16, with([](auto& p) { p.rp = 61.28; })},
      {"lp vanishes at the right edge", 16, 16, with([](auto& p) { p.lp = 90; })},
      {"phfid adds to rp; lb and fn", 16, 32, with([](auto& p) { p.rp = 61.28; p.lp = 21.15; p.phfid = 20.6; p.lb = 30; p.fn = 64; })},
      {"no fn: the next power of two", 12, 16, with([](auto& p) { p.rp = -30; })},
      {"lsfid shifts left", 16, 16, with([](auto& p) { p.lsfid = 2; p.rp = 10; })},
      {"dmg av", 16, 16, with([](auto& p) { p.dmg = "av"; p.rp = 40; })},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<cx> stored = TestFid(c.stored);
    std::vector<cx> asRead;  // the reader hands the imaginary part negated
    for (const cx& z : stored) asRead.push_back(std::conj(z));
    StoredProcessing p;
    p.varian = c.p;
    VendorReplay v;
    const dsp::Spectrum s = Replayed(asRead, p, c.p.sw, v);
    const std::vector<double> shown = VarianSpectrum(stored, c.p, c.size);
    ASSERT_EQ(s.yr.size(), shown.size());
    const double top = Largest(shown);
    for (std::size_t k = 0; k < shown.size(); ++k) EXPECT_NEAR(s.yr[k], shown[k], 1e-9 * top) << k;
  }
}

TEST(VendorReplay, ProcsFileReadWithItsAcquisition) {
  const test::TempDir T;
  const std::string procs = T.write("procs",
                                    "##TITLE= Parameter file\n##$WDW= 1\n##$LB= 0.3\n##$GB= 0\n##$SSB= 0\n##$SI= 32768\n"
                                    "##$TDeff= 16384\n##$PHC0= -106.2011\n##$PHC1= 9.2\n##$PH_mod= 1\n##$BC_mod= 2\n"
                                    "##$FT_mod= 6\n##$ME_mod= 0\n##$STSR= 0\n##$STSI= 32768\n##$NC_proc= -2\n##$FCOR= 0.5\n##END=\n");
  const std::string acqus = T.write("acqus", "##$NC= -2\n##$SW_h= 4789.27203065134\n##$DSPFVS= 10\n##$DECIM= 24\n"
                                             "##$GRPDLY= -1\n##$TD= 16384\n");
  BrukerProcessing b;
  std::string why;
  ASSERT_TRUE(ReadBrukerProcessing(procs, acqus, b, why)) << why;
  EXPECT_EQ(b.wdw, 1);
  EXPECT_DOUBLE_EQ(b.lb, 0.3);
  EXPECT_EQ(b.si, 32768);
  EXPECT_EQ(b.tdEff, 16384);
  EXPECT_DOUBLE_EQ(b.phc0, -106.2011);
  EXPECT_EQ(b.bcMod, 2);
  EXPECT_EQ(b.ncProc, -2);
  EXPECT_EQ(b.nc, -2);
  ASSERT_TRUE(b.groupDelay);
  EXPECT_DOUBLE_EQ(*b.groupDelay, 61.0208);  // the firmware table, not GRPDLY

  // No SI: nothing to replay, said so.
  EXPECT_FALSE(ReadBrukerProcessing(T.write("bad", "##$WDW= 1\n"), acqus, b, why));
  EXPECT_NE(why.find("SI"), std::string::npos);
  EXPECT_FALSE(ReadBrukerProcessing(T.file("none"), acqus, b, why));
}

TEST(VendorReplay, WhatCannotBeReplayedIsNamed) {
  struct Case {
    std::string name;
    BrukerProcessing b;
    std::string said;
  };
  const Case cases[] = {
      {"linear prediction", with([](auto& b) { b.meMod = 2; }), "linear prediction"},
      {"FID offset of unknown region", with([](auto& b) { b.bcMod = 2; }), "DC offset"},
      {"polynomial FID baseline", with([](auto& b) { b.bcMod = 3; }), "BC_mod 3"},
      {"unknown window", with([](auto& b) { b.wdw = 7; }), "WDW 7"},
      {"Gaussian without GB", with([](auto& b) { b.wdw = 2; b.lb = -1; }), "GB"},
      {"power spectrum", with([](auto& b) { b.phMod = 3; }), "power"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StoredProcessing p;
    p.bruker = c.b;
    const VendorReplay v = ReplayOf(p, 16, 1000);
    ASSERT_EQ(v.notReplayed.size(), 1u);
    EXPECT_NE(v.notReplayed[0].find(c.said), std::string::npos) << v.notReplayed[0];
  }
}

TEST(VendorReplay, ProcparHonoursOnlyActiveParameters) {
  // lb and fn are stored but inactive; rp, lp, phfid and proc "lp" are active.
  const std::string text =
      "lb 1 1 100000 -100000 0 3 1 1 0 64\n1 1.5 \n0 \n"
      "fn 7 1 524288 64 -2 3 1 1 0 64\n1 32768 \n0 \n"
      "rp 1 1 3600 -3600 0.1 4 1 3 1 64\n1 61.28 \n0 \n"
      "lp 1 1 3600 -3600 0.1 4 1 3 1 64\n1 21.15 \n0 \n"
      "phfid 1 1 3600 -3600 0.1 3 1 0 1 64\n1 20.6 \n0 \n"
      "dmg 2 2 2 0 0 4 1 3 1 64\n1 \"ph\"\n0 \n"
      "proc 2 2 10 0 0 3 1 1 1 64\n1 \"lp\"\n2 \"ft\" \"lp\" \n"
      "sw 1 1 1e9 0 0 2 1 0 1 64\n1 5000 \n0 \n";
  VarianProcessing p;
  std::string why;
  ASSERT_TRUE(ParseVarianProcessing(text, p, why)) << why;
  EXPECT_FALSE(p.lb);
  EXPECT_FALSE(p.fn);
  EXPECT_TRUE(p.linearPrediction);
  StoredProcessing s;
  s.varian = p;
  const VendorReplay v = ReplayOf(s, 3000, 5000);
  EXPECT_EQ(v.points, 4096);
  EXPECT_TRUE(v.weights.empty());
  EXPECT_NEAR(v.p0, 61.28 + 21.15 + 20.6, 1e-9);
  EXPECT_NEAR(v.p1, 21.15 / 5, 1e-12);
  EXPECT_DOUBLE_EQ(v.PivotFraction(), 1.0 / 4096);
  ASSERT_EQ(v.notReplayed.size(), 1u);
  EXPECT_NE(v.notReplayed[0].find("linear prediction"), std::string::npos);

  EXPECT_FALSE(ParseVarianProcessing("not a procpar at all", p, why));
}

TEST(VendorReplay, WhereTheStoredProcessingComesFrom) {
  const test::TempDir T;
  std::string why;
  // A Bruker folder without a processed spectrum stores none.
  DataSetFiles set;
  set.kind = DataSetKind::Bruker;
  set.folder = T.path();
  set.acquisition = T.write("acqus", "##$NC= 0\n##$SW_h= 1000\n");
  EXPECT_FALSE(ReadStoredProcessing(T.file("fid"), BrukerFolderKey, set, why));
  EXPECT_NE(why.find("pdata"), std::string::npos);
  // A JCAMP-DX export carries both sets of keys in one file.
  const std::string dx = T.write("x.dx", "##TITLE= x\n##$SI= 64\n##$WDW= 1\n##$LB= 2\n##$PHC0= 10\n##$NC= 0\n"
                                         "##$SW_h= 1000\n##$DSPFVS= 20\n##$GRPDLY= 67.98\n##END=\n");
  const auto s = ReadStoredProcessing(dx, ".dx", {}, why);
  ASSERT_TRUE(s) << why;
  ASSERT_TRUE(s->bruker);
  EXPECT_EQ(s->bruker->si, 64);
  EXPECT_DOUBLE_EQ(*s->bruker->groupDelay, 67.98);
  // Formats with no stored processing say so.
  EXPECT_FALSE(ReadStoredProcessing(T.write("a.smd", "x"), ".smd", {}, why));
  EXPECT_FALSE(why.empty());
}
