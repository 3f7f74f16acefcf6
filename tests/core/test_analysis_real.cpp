// The analysis kernels on real spectra made by the processing chain: baseline correction of a
// DC-offset 113Cd set and a solid-state 29Si set, a line fit of an aspirin multiplet, the
// signal-to-noise ratio against an independent numpy computation, and referencing to the
// solvent's line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "VendorTestUtil.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/RecordedConditions.h"
#include "dialogs/ShiftDialog.h"
#include "dsp/AutoPhase.h"
#include "dsp/BaselineCorrection.h"
#include "dsp/LineFit.h"
#include "dsp/Peaks.h"
#include "dsp/ProcessingChain.h"
#include "dsp/SignalToNoise.h"
#include "dsp/SolventTable.h"

using namespace sorvel;
using namespace sorvel::vendortest;

namespace {

struct RealSpectrum {
  std::vector<double> y;
  dsp::PpmAxis axis;
  int size() const { return static_cast<int>(y.size()); }
};

// How a spectrum is phased: by entropy minimisation (zero and first order), or with the
// zero-order phase that makes the tallest point absorptive (for broad rolls, which mislead the
// entropy).
enum class Phasing { Entropy, TallestLine };

// A data set's spectrum: the FID as the reader gives it, the FT command's conditions (automatic
// DC correction, zero fill or truncation to n, exponential broadening lb, the filter's delay
// removed) replayed by dsp::Process, then phased; the axis is the spectrometer's, as the FT
// command sets it.
RealSpectrum Make(const char* rel, int n, double lb, Phasing phasing = Phasing::Entropy) {
  const std::string from = test::RealData(rel);
  test::TempDir T;
  Program P(T.file("Sorvel"));
  EXPECT_TRUE(P.Open(CopyInto(from, T.path()))) << rel;
  const Session& S = P.S();
  const std::vector<double> re(S.sigr.begin() + 1, S.sigr.begin() + 1 + S.o_points);
  const std::vector<double> im(S.sigi.begin() + 1, S.sigi.begin() + 1 + S.o_points);
  P.Transform(0, n, true, lb);
  EXPECT_EQ(S.status, status_type::SPEC) << rel;
  dsp::Conditions c = AppliedConditions(S, *P.app->conditioning, P.app->phaseDialog->Absolute_Mode,
                                         P.app->shiftDialog->CurrentBaselineRegion(), S.rpp, S.Pick_Phase_Center);
  dsp::Spectrum s;
  EXPECT_TRUE(dsp::Process({re, im, static_cast<std::int32_t>(re.size())}, c, s)) << rel;
  // The real and imaginary parts with only the filter's delay removed, then the phase found.
  std::vector<double> pr(s.points), pi(s.points);
  dsp::PhaseAngles delay = c.phase;
  delay.p0 = delay.p1 = 0;
  delay.pivot = s.points / 2 + 1;
  dsp::Phase(s.re, s.im, pr, delay);
  delay.p0 = 90;
  dsp::Phase(s.re, s.im, pi, delay);
  const double pivot = s.points / 2;
  double zero = 0, first = 0;  // degrees
  if (phasing == Phasing::Entropy) {
    const dsp::AutoPhaseResult ph = dsp::FindPhase(pr, pi, pivot, true);
    EXPECT_TRUE(ph.ok) << ph.error;
    zero = ph.zero;
    first = ph.first;
  } else {
    int top = 0;
    for (int j = 0; j < s.points; ++j)
      if (std::hypot(pr[j], pi[j]) > std::hypot(pr[top], pi[top])) top = j;
    zero = std::atan2(pi[top], pr[top]) * 180 / M_PI;
  }
  RealSpectrum out;
  out.y.resize(s.points);
  for (int j = 0; j < s.points; ++j) {
    const double t = (zero + first * (pivot - j) / s.points) * M_PI / 180;
    out.y[j] = std::cos(t) * pr[j] + std::sin(t) * pi[j];
  }
  out.axis = {static_cast<double>(S.ref_point), S.ppm0, S.ppm_per_point, S.obsrf};
  return out;
}

// The noise of regions without signal, as a reference independent of the kernels' own estimate:
// the pooled deviation about a parabola fitted to each block of 64 points.
double BlockNoise(const std::vector<double>& y, const std::vector<dsp::PointRange>& regions) {
  double ss = 0;
  long dof = 0;
  for (const auto& r : regions)
    for (int a = r.first; a + 63 <= r.last; a += 64) {
      const std::span<const double> b(y.data() + a - 1, 64);
      const dsp::Parabola p = dsp::FitParabola(b);
      for (int i = 0; i < 64; ++i) ss += std::pow(b[i] - p.At(i - 31.5), 2);
      dof += 61;
    }
  return std::sqrt(ss / static_cast<double>(dof));
}

// Standard deviation of a region about its least-squares straight line.
double LineNoise(const std::vector<double>& y, dsp::PointRange r) {
  const std::span<const double> v(y.data() + r.first - 1, static_cast<std::size_t>(r.size()));
  const dsp::Parabola line = dsp::FitParabola(v, 1);
  double ss = 0;
  for (std::size_t i = 0; i < v.size(); ++i) ss += std::pow(v[i] - line.At(i - 0.5 * (v.size() - 1)), 2);
  return std::sqrt(ss / static_cast<double>(v.size() - 2));
}

// Root mean square about zero over the regions.
double Rms(const std::vector<double>& y, const std::vector<dsp::PointRange>& regions) {
  double ss = 0;
  long n = 0;
  for (const auto& r : regions)
    for (int i = r.first; i <= r.last; ++i, ++n) ss += y[i - 1] * y[i - 1];
  return std::sqrt(ss / static_cast<double>(n));
}

// The shift of the tallest line between two shifts: the vertex of the parabola through its top.
double LineAt(const RealSpectrum& s, const dsp::PpmAxis& axis, double from, double to) {
  const dsp::PointRange r = axis.Between(from, to, s.size());
  int top = r.first;
  for (int x = r.first; x <= r.last; ++x)
    if (s.y[x - 1] > s.y[top - 1]) top = x;
  const dsp::Peak v = dsp::ParabolicVertex(s.y[top - 2], s.y[top - 1], s.y[top]);
  return axis.Ppm(top + v.index);
}

}  // namespace

// The check of the issue on the DC-offset 113Cd set (a broad roll a quarter of the tallest line
// high under three sharp lines) and the first FID of the 29Si saturation-recovery set (one broad
// line, a nearly flat baseline): after the automatic correction the rms of the signal-free
// regions, about zero, is within 1.5 times their noise. Measured: 113Cd 11.0 times the noise
// before, 1.06 after; 29Si 1.30 before, 1.10 after (noise: 2305 and 16085).
TEST(AnalysisRealData, BaselineFlattensSignalFreeRegions) {
  const struct {
    const char* rel;
    int n;
    double lb;
    std::vector<dsp::PointRange> free;  // points without signal, away from the edges
    double before;                      // at least this many noise deviations before
  } sets[] = {
      {"bruker/cadmium_113Cd_wsolids_dcoffset/100", 2048, 50, {{20, 900}, {1450, 2030}}, 5},
      {"bruker/relax_29Si_satrec_dnp/100", 4096, 100, {{50, 1900}, {2700, 4050}}, 1.2},
  };
  test::ForEachRealCase(sets, [&](const auto& c) {
    SCOPED_TRACE(c.rel);
    const RealSpectrum s = Make(c.rel, c.n, c.lb, Phasing::TallestLine);
    const double noise = BlockNoise(s.y, c.free);
    EXPECT_GT(Rms(s.y, c.free), c.before * noise);
    for (dsp::BaselineModel model : {dsp::BaselineModel::Auto, dsp::BaselineModel::Whittaker}) {
      dsp::BaselineSpec spec;
      spec.model = model;
      const dsp::BaselineResult r = dsp::CorrectBaseline(s.y, spec);
      ASSERT_TRUE(r.status) << dsp::AnalysisMessage(r.status);
      EXPECT_LT(Rms(r.corrected, c.free), 1.5 * noise) << "model " << static_cast<int>(model);
    }
  });
}

// The check of the issue on aspirin's 7.0-7.1 ppm multiplet (two doublets of 1.2 Hz, 30 million
// high): with the count found automatically the residual's rms is within twice the noise, the
// deviation about a straight line of the empty 13-14.5 ppm. Broadened by 1 Hz, so that the FID,
// cut off while its narrowest lines still ring, ends in noise. Measured: residual 1540 with 19
// pseudo-Voigt lines, noise 1216. At this signal-to-noise ratio no single shape fits a line to a
// part in ten thousand: four lines started at the spectrometer's positions leave 150 (pseudo-Voigt)
// to 800 (Gaussian) times the noise, and the fit adds lines until the residual has no peak left
// above the noise.
// With four lines asked for, on the spectrometer's own broadening, their positions are the
// spectrometer's peak list (SOURCES.md).
TEST(AnalysisRealData, AspirinMultipletFit) {
  const RealSpectrum s = Make("bruker/aspirin_1h_300_xwinnmr/1", 32768, 1.0);
  const dsp::PointRange empty = s.axis.Between(14.5, 13, s.size());
  const double noise = LineNoise(s.y, empty);
  dsp::LineFitSpec spec;
  spec.region = s.axis.Between(7.1, 7.0, s.size());
  spec.shape = dsp::LineShape::PseudoVoigt;
  const dsp::LineFitResult r = dsp::FitLines(s.y, spec);
  ASSERT_TRUE(r.status) << dsp::AnalysisMessage(r.status);
  EXPECT_LT(r.residualRms, 2 * noise) << dsp::LineFitTable(r, s.axis);
  RecordProperty("residual_rms", std::to_string(r.residualRms));
  RecordProperty("noise", std::to_string(noise));
  RecordProperty("lines", std::to_string(r.lines.size()));

  const RealSpectrum narrow = Make("bruker/aspirin_1h_300_xwinnmr/1", 32768, 0.3);
  dsp::LineFitSpec four;
  four.region = narrow.axis.Between(7.1, 7.0, narrow.size());
  four.shape = dsp::LineShape::PseudoVoigt;
  four.lines = 4;
  const dsp::LineFitResult f = dsp::FitLines(narrow.y, four);
  ASSERT_TRUE(f.status) << dsp::AnalysisMessage(f.status);
  ASSERT_EQ(f.lines.size(), 4u);
  const double listed[] = {7.0513, 7.0548, 7.0783, 7.0817};
  for (int k = 0; k < 4; ++k) EXPECT_NEAR(narrow.axis.Ppm(f.lines[3 - k].line.position), listed[k], 5e-4);
}

namespace {

// A python with numpy, if the machine has one.
std::string PythonWithNumpy() {
  for (const char* p : {"python3", "/usr/bin/python3"})
    if (std::system((std::string(p) + " -c 'import numpy' >/dev/null 2>&1").c_str()) == 0) return p;
  return "";
}

std::map<std::string, double> RunNumpy(const std::string& python, const std::string& spectrum, dsp::PointRange signal,
                                       dsp::PointRange noise) {
  const std::string cmd = python + " " SORVEL_SOURCE_DIR "/scripts/snr-check.py " + spectrum + " " +
                          std::to_string(signal.first) + ":" + std::to_string(signal.last) + " " +
                          std::to_string(noise.first) + ":" + std::to_string(noise.last);
  std::map<std::string, double> out;
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return out;
  char name[64];
  double v = 0;
  while (std::fscanf(f, "%63s %lf", name, &v) == 2) out[name] = v;
  pclose(f);
  return out;
}

}  // namespace

// Both definitions against scripts/snr-check.py, numpy's own computation from the same spectrum
// and regions: aspirin's acetyl CH3 over 9-10 ppm, and the tallest line of the Varian 1H set over
// 8.5-9 ppm. Measured: aspirin SNR 18 600 (noise rms 11 783 where the baseline rolls:
// 55 500 about a straight line, 93 200 about a parabola), Varian 1H 14 600 (24 700, 25 300).
TEST(AnalysisRealData, SignalToNoiseAgreesWithNumpy) {
  const std::string python = PythonWithNumpy();
  if (python.empty()) GTEST_SKIP() << "no python3 with numpy to compute the reference";
  const struct {
    const char* rel;
    int n;
    double lb;
    double signal[2], noise[2];  // ppm
  } sets[] = {
      {"bruker/aspirin_1h_300_xwinnmr/1", 32768, 0.3, {2.4, 2.2}, {10, 9}},
      {"varian/1H.fid", 32768, 0.5, {1.4, 1.2}, {9.0, 8.5}},
  };
  test::ForEachRealCase(sets, [&](const auto& c) {
    SCOPED_TRACE(c.rel);
    const RealSpectrum s = Make(c.rel, c.n, c.lb);
    const dsp::PointRange signal = s.axis.Between(c.signal[0], c.signal[1], s.size());
    const dsp::PointRange noise = s.axis.Between(c.noise[0], c.noise[1], s.size());
    const dsp::SignalToNoise r = dsp::MeasureSignalToNoise(s.y, signal, noise);
    ASSERT_TRUE(r.status) << dsp::AnalysisMessage(r.status);
    test::TempDir T;
    {
      std::ofstream f(T.file("spectrum.txt"));
      f.precision(17);
      for (double v : s.y) f << v << "\n";
    }
    const auto ref = RunNumpy(python, T.file("spectrum.txt"), signal, noise);
    ASSERT_EQ(ref.size(), 9u) << "snr-check.py gave no answer";
    const std::pair<const char*, double> ours[] = {
        {"level", r.level},   {"rms", r.rms},       {"sdLine", r.sdLine},   {"sdParabola", r.sdParabola},
        {"position", r.position}, {"height", r.height}, {"snr", r.snr}, {"snrLine", r.snrLine},
        {"snrParabola", r.snrParabola}};
    for (const auto& [name, v] : ours) EXPECT_NEAR(v, ref.at(name), 1e-9 * std::max(1.0, std::abs(v))) << name;
    EXPECT_GT(r.snr, 1000);
  });
}

// Referencing in one step on real spectra:
// - aspirin in CDCl3, its axis first moved by +0.005 ppm: the line taken for CHCl3 lands on 7.26
//   and the acetyl CH3 at the spectrometer's 2.2937 plus 7.26 - 7.2556, the pick its peak list
//   marks as CDCl3. (Those marked lines are in fact the upfield pair of aspirin's 7.28 ppm
//   multiplet, 0.004 to 0.01 ppm from its neighbours, and no singlet stands near 7.26: the
//   nearest-line rule takes the marked one only from an axis within 0.005 ppm of the
//   spectrometer's.)
// - the Varian CDCl3 set (TMS present), axis moved by -0.03 ppm: the CHCl3 singlet is found, and
//   TMS then sits within 0.02 ppm of 0 (CHCl3 at 7.27 against TMS in this sample);
// - the Varian 13C set: the CDCl3 triplet (three lines 31.8 Hz apart) that the spectrometer's
//   reference put at 77.00 moves to 77.16;
// - the JEOL rutin set in DMSO-d6: the quintet, broadened into one peak, is taken whole.
TEST(AnalysisRealData, ReferencingToTheSolvent) {
  {
    const RealSpectrum s = Make("bruker/aspirin_1h_300_xwinnmr/1", 32768, 0.3);
    dsp::PpmAxis moved = s.axis;
    moved.ppmAtRef += 0.005;
    const dsp::SolventMatch m = dsp::FindSolventLine(s.y, moved, dsp::FindSolvent("CDCl3")->h1[0], 0.05);
    ASSERT_TRUE(m.status) << dsp::AnalysisMessage(m.status);
    dsp::PpmAxis referenced = moved;
    referenced.ppmAtRef += m.correction;
    EXPECT_NEAR(LineAt(s, referenced, 7.25, 7.27), 7.26, 5e-4);
    EXPECT_NEAR(LineAt(s, referenced, 2.2, 2.4), 2.2937 + (7.26 - 7.2556), 2e-3);
  }
  {
    const RealSpectrum s = Make("varian/1H.fid", 32768, 0.5);
    dsp::PpmAxis moved = s.axis;
    moved.ppmAtRef -= 0.03;
    const dsp::SolventMatch m = dsp::FindSolventLine(s.y, moved, dsp::FindSolvent("cdcl3")->h1[0], 0.05);
    ASSERT_TRUE(m.status) << dsp::AnalysisMessage(m.status);
    EXPECT_EQ(m.lines, 1);
    dsp::PpmAxis referenced = moved;
    referenced.ppmAtRef += m.correction;
    EXPECT_NEAR(LineAt(s, referenced, 7.25, 7.27), 7.26, 5e-4);
    EXPECT_NEAR(LineAt(s, referenced, -0.05, 0.05), 0, 0.02);
  }
  {
    const RealSpectrum s = Make("varian/13C.fid", 65536, 1);
    const dsp::SolventMatch m = dsp::FindSolventLine(s.y, s.axis, dsp::FindSolvent("CDCl3")->c13[0], 0.5);
    ASSERT_TRUE(m.status) << dsp::AnalysisMessage(m.status);
    EXPECT_EQ(m.lines, 3);
    EXPECT_NEAR(m.found, 77.00, 0.005);
    EXPECT_NEAR(m.found + m.correction, 77.16, 1e-12);
  }
  {
    const RealSpectrum s = Make("jeol/rutin_400/Rutin_3080ug200uL_DMSOd6_qHNMR_400MHz_Jeol.jdf", 65536, 0.3);
    const dsp::SolventMatch m = dsp::FindSolventLine(s.y, s.axis, dsp::FindSolvent("DMSO-D6")->h1[0], 0.1);
    ASSERT_TRUE(m.status) << dsp::AnalysisMessage(m.status);
    EXPECT_EQ(m.lines, 1);
    EXPECT_NEAR(m.found, LineAt(s, s.axis, 2.4, 2.55), 1e-3);
  }
}

