/*
 * Turns a spectrometer's stored processing (Bruker or Varian parameters) into a VendorReplay.
 * ReplayOf picks the vendor, and that vendor's function records the cuts and zero fill through
 * Sizes and the window through UserWindow, then sets the phase, magnitude mode, scaling and strip.
 * It also adds a sentence for each stored request the chain cannot carry out. Conditions and Chain
 * then hand the filled replay to the processing chain, with the pivot fraction taken from the
 * point count.
 */
#include "session/VendorReplay.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "basics/TextFormat.h"
#include "dsp/FourierTransform.h"
#include "dsp/GroupDelay.h"
#include "dsp/StoredWindows.h"

namespace sorvel {

namespace {

using K = dsp::Step::Kind;

// Tail cut to `used` (when the FID holds more) and zero fill or cut to the transform size `size`.
void Sizes(ConditioningRecord& r, std::int32_t stored, std::int32_t used, std::int32_t size) {
  // The transform cannot use more than size points: with size 4096 and 8192 used, used drops to
  // 4096 and only a tail cut is recorded.
  if (size < used) used = size;
  // The tail cut goes into asRun before the zero fill: 8192 stored, 6000 used and size 16384
  // record a cut to 6000, then a fill to 16384.
  if (used < stored) {
    r.tailCut = {true, used};
    r.asRun.push_back({K::CutEnd, used});
  }
  if (size > used) {
    r.zeroFill = {true, size};
    r.asRun.push_back({K::ZeroFill, size});
  }
}

void UserWindow(VendorReplay& v, std::vector<double> weights) {
  if (weights.empty()) return;
  v.weights = std::move(weights);
  v.conditioning.windowApplied = true;
  v.conditioning.windowKind = 2;
  v.conditioning.asRun.push_back({K::Window, 0, dsp::WindowKind::User, 0});
}

void Bruker(const BrukerProcessing& b, std::int32_t stored, double fr, VendorReplay& v) {
  const double delay = b.groupDelay.value_or(0) > 0 ? *b.groupDelay : 0.0;
  const std::int32_t size = std::clamp(b.si, 1, dsp::MaxTransform);
  std::int32_t used = stored;
  // tdEff halved replaces the stored count only when it is positive and smaller: tdEff 6000 with
  // 4096 stored points gives 3000.
  if (b.tdEff / 2 > 0 && b.tdEff / 2 < stored) used = b.tdEff / 2;
  Sizes(v.conditioning, stored, used, size);
  v.points = std::max(size, 1);
  const std::int32_t n = std::min(used, size);

  // The filter's rise stays in front of the decay: the whole delay goes as a linear phase, and
  // the window's time zero lies at its whole points.
  const std::int32_t origin = dsp::WholeDelayPoints(delay);
  std::vector<double> w = dsp::BrukerWeights({b.wdw, b.lb, b.gb, b.ssb, b.tm1, b.tm2}, n, fr, origin);
  if (w.empty() && b.wdw != 0)
    v.notReplayed.push_back(b.wdw == 2 ? "The Gaussian window (WDW 2) states no GB: no window is applied."
                                       : "The window WDW " + I(b.wdw) + " is not one this program knows: no window is applied.");
  // A filtered FID's first stored point is the filter's rise, where the first-point factor
  // changes nothing.
  if (delay == 0 && b.fcor != 1 && n > 0) {
    // Without a window the weights become all ones, with the first scaled by fcor.
    if (w.empty()) w.assign(static_cast<std::size_t>(n), 1.0);
    w[0] *= b.fcor;
  }
  UserWindow(v, std::move(w));

  v.filterPhase = dsp::DelayPhase(delay);
  // With 16384 points the filter constant is filterPhase × 8190 / 16384; points / 2 is integer
  // division.
  const double N = v.points;
  // Their rotation runs the other way and pivots on the left edge (point 2 here, where this
  // program's first-order term vanishes); the filter phase's own constant there comes out of p0.
  const double filterConstant = v.filterPhase * (v.points / 2 - 2) / N;
  const bool phased = b.phMod == 1;
  v.p0 = WrapDegrees((phased ? -b.phc0 : 0.0) - filterConstant);
  v.p1 = phased ? b.phc1 / 5 : 0.0;
  v.magnitude = b.phMod == 2 || b.phMod == 3;
  if (b.phMod == 3) v.notReplayed.push_back("The power spectrum (PH_mod 3) is shown as its magnitude.");

  if (b.bcMod == 1 || b.bcMod == 2)
    v.notReplayed.push_back("The FID's DC offset (BC_mod " + std::string(b.bcMod == 1 ? "single" : "quad") +
                            ") is not subtracted: which points the spectrometer averaged is not stored.");
  else if (b.bcMod >= 3)
    v.notReplayed.push_back("The FID baseline mode BC_mod " + I(b.bcMod) + " (polynomial or filter) has no step here.");
  if (b.meMod != 0)
    v.notReplayed.push_back("The spectrometer used linear prediction (ME_mod " + I(b.meMod) +
                            "); the replay is without it.");
  if (b.ftMod != 6 && b.ftMod != 0)
    v.notReplayed.push_back("FT_mod " + I(b.ftMod) + " is replayed as the complex forward transform (FT_mod 6).");
  // NC 0 with NC_proc -3 gives a scale of 2^3 = 8.
  v.scale = std::ldexp(1.0, std::clamp(b.nc - b.ncProc, -1000, 1000));
  // The sum is taken in 64 bits so it cannot overflow; a strip outside the spectrum falls back to
  // the whole spectrum from point 0.
  if (b.stsi > 0 && b.stsr >= 0 && static_cast<std::int64_t>(b.stsr) + b.stsi <= v.points) {
    v.stripStart = b.stsr;
    v.stripPoints = b.stsi;
  } else {
    v.stripPoints = v.points;
  }
}

void Varian(const VarianProcessing& p, std::int32_t stored, double fr, VendorReplay& v) {
  std::int32_t size = 0;
  // An fn of at least 8 gives half of it as complex points, capped at MaxTransform (65536 gives
  // 32768); otherwise the stored count, clamped to 4 .. MaxTransform, rounds up to a power of two,
  // so 3000 gives 4096.
  if (p.fn && *p.fn >= 8) size = static_cast<std::int32_t>(std::min(*p.fn / 2, 1.0 * dsp::MaxTransform));
  else size = static_cast<std::int32_t>(std::bit_ceil(static_cast<std::uint32_t>(std::clamp(stored, 4, dsp::MaxTransform))));
  Sizes(v.conditioning, stored, stored, size);
  v.points = size;
  std::int32_t n = std::min(stored, size);
  // The head cut leaves at least one point; lsfid is truncated to whole points, and n shrinks so
  // the weights cover what remains.
  if (p.lsfid && *p.lsfid >= 1 && *p.lsfid < n) {
    const auto cut = static_cast<std::int32_t>(*p.lsfid);
    v.conditioning.headCut = {true, cut};
    v.conditioning.asRun.push_back({K::CutHead, cut});
    n -= cut;
  } else if (p.lsfid && *p.lsfid < 0) {
    v.notReplayed.push_back("The right shift of the FID (lsfid " + FloatToStr(*p.lsfid) + ") is not replayed.");
  }
  // Parameters not stated default to 0, and fpmult to 1.
  if (p.lb || p.gf || p.sb || p.fpmult) {
    dsp::VarianWindow w;
    w.lb = p.lb.value_or(0);
    w.gf = p.gf.value_or(0);
    w.gfs = p.gfs.value_or(0);
    w.sb = p.sb.value_or(0);
    w.sbs = p.sbs.value_or(0);
    w.fpmult = p.fpmult.value_or(1);
    UserWindow(v, dsp::VarianWeights(w, n, fr));
  }
  if (p.awc && *p.awc != 0) v.notReplayed.push_back("The additive weighting constant (awc) is not replayed.");
  // The same sense of rotation as this program's; lp vanishes at the right edge, where the
  // phase is rp.
  v.p0 = WrapDegrees(p.rp + p.lp + p.phfid);
  v.p1 = p.lp / 5;
  v.magnitude = p.dmg == "av" || p.dmg == "pwr";
  if (p.dmg == "pwr") v.notReplayed.push_back("The power display (dmg pwr) is shown as the magnitude.");
  if (p.dcrmv) v.notReplayed.push_back("The FID's DC removal (dcrmv) is not replayed: which points it averages is not stored.");
  if ((p.lvl && *p.lvl != 0) || (p.tlt && *p.tlt != 0))
    v.notReplayed.push_back("The spectrum's drift correction (lvl, tlt) is not replayed.");
  if (p.linearPrediction) v.notReplayed.push_back("The spectrometer used linear prediction; the replay is without it.");
  v.stripPoints = v.points;
}

}  // namespace

double WrapDegrees(double a) {
  if (!std::isfinite(a)) return 0;
  // fmod keeps the sign of a, so one correction each way suffices: 190 gives -170, -540 gives -180
  // and then 180, and 540 gives 180.
  a = std::fmod(a, 360.0);
  if (a > 180) a -= 360;
  if (a <= -180) a += 360;
  return a;
}

ProcessingConditions VendorReplay::Conditions() const {
  ProcessingConditions c;
  c.conditioning = conditioning;
  c.p0 = p0;
  c.p1 = p1;
  c.pivotFraction = PivotFraction();
  c.magnitude = magnitude;
  return c;
}

dsp::Conditions VendorReplay::Chain(double fr, double frequency) const {
  return AsRunChain(Conditions(), weights, fr, frequency, false, filterPhase, std::nullopt);
}

VendorReplay ReplayOf(const StoredProcessing& p, std::int32_t stored, double fr) {
  VendorReplay v;
  // A negative count is taken as 0. Bruker wins when both vendors are present, and with neither
  // the replay stays empty with points 0.
  stored = std::max(stored, 0);
  if (p.bruker) Bruker(*p.bruker, stored, fr, v);
  else if (p.varian) Varian(*p.varian, stored, fr, v);
  return v;
}

}  // namespace sorvel
