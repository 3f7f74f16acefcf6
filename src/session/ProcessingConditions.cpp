/*
 * Turns recorded processing conditions into dsp::Conditions chains. ReplayChain replays the
 * conditioning steps in their fixed order with a fixed phase pivot. AsRunChain replays the steps
 * exactly as they were run and picks the pivot the way the FT command does. TakeSpectrum copies a
 * finished spectrum back into the session's 1-based buffers, and FidOf gives the dsp layer a view
 * of the FID. The rest builds fault messages and parameter lines and parses the baseline line.
 */
#include "session/ProcessingConditions.h"

#include <algorithm>
#include <cmath>

#include "basics/TextFormat.h"
#include "dsp/FourierTransform.h"
#include "session/Session.h"

namespace sorvel {

std::vector<dsp::Step> ConditioningRecord::ReplaySteps(int kind) const {
  using K = dsp::Step::Kind;
  std::vector<dsp::Step> steps;
  // The order is fixed, whatever order the steps were first run in.
  if (dcOffset.applied) steps.push_back({K::DcOffset, dcOffset.points});
  if (tailCut.applied) steps.push_back({K::CutEnd, tailCut.points});
  if (zeroFill.applied) steps.push_back({K::ZeroFill, zeroFill.points});
  if (headCut.applied) steps.push_back({K::CutHead, headCut.points});
  // A negative kind means the recorded window kind is used. A window is added only when it was
  // applied and the kind lies from 0 to 4.
  if (kind < 0) kind = windowKind;
  if (windowApplied && kind >= 0 && kind <= 4)
    steps.push_back({K::Window, 0, static_cast<dsp::WindowKind>(kind), windowWidth});
  return steps;
}

void ConditioningRecord::Forget() {
  // The counts stay: they are what the dialog offers next.
  dcOffset.applied = tailCut.applied = zeroFill.applied = headCut.applied = windowApplied = false;
  // dcOffset.points and zeroFill.points keep their values, while the head and tail cut counts go
  // back to 0.
  headCut.points = 0;
  tailCut.points = 0;
  windowWidth = 0;
  windowKind = 0;
  asRun.clear();
}

dsp::PhaseAngles PhaseOf(const ProcessingConditions& c, std::int32_t pivot, double filterPhase) {
  return {c.p0, c.p1, pivot, filterPhase, 0};
}

namespace {
dsp::Conditions Common(const ProcessingConditions& c, const std::vector<double>& weights, double fr,
                       double frequency, double filterPhase, std::optional<dsp::BaselineRegion> baseline) {
  dsp::Conditions k;
  k.fr = fr;
  k.frequency = frequency;
  k.weights = weights;
  k.swapRI = c.swapRealImag;
  // Pivot 1 is a placeholder. ReplayChain overwrites it, and AsRunChain keeps it but selects the
  // AsFTCommand pivot mode.
  k.phase = PhaseOf(c, 1, filterPhase);
  k.magnitude = c.magnitude;
  k.baseline = std::move(baseline);
  return k;
}
}  // namespace

dsp::Conditions ReplayChain(const ProcessingConditions& c, const std::vector<double>& weights, double fr,
                            double frequency, std::int32_t pivot, double filterPhase,
                            std::optional<dsp::BaselineRegion> baseline, int windowKind) {
  dsp::Conditions k = Common(c, weights, fr, frequency, filterPhase, std::move(baseline));
  k.steps = c.conditioning.ReplaySteps(windowKind);
  k.phase.pivot = pivot;
  k.pivot = dsp::Conditions::Pivot::Fixed;
  return k;
}

dsp::Conditions AsRunChain(const ProcessingConditions& c, const std::vector<double>& weights, double fr,
                           double frequency, bool pickPivot, double filterPhase,
                           std::optional<dsp::BaselineRegion> baseline) {
  dsp::Conditions k = Common(c, weights, fr, frequency, filterPhase, std::move(baseline));
  k.steps = c.conditioning.asRun;
  k.pivot = dsp::Conditions::Pivot::AsFTCommand;
  // With pickPivot set, -1 is passed in place of the recorded fraction.
  k.rpp = pickPivot ? -1 : c.pivotFraction;
  return k;
}

void TakeSpectrum(Session& S, const dsp::Spectrum& s, bool dcRan) {
  // Reserve first, so the 1-based buffers hold at least points+1 entries before data is copied to
  // index 1 onward.
  S.Reserve(s.points);
  // A negative point count copies nothing.
  const auto n = static_cast<std::ptrdiff_t>(std::max(s.points, 0));
  std::copy(s.re.begin(), s.re.begin() + n, S.sigr.begin() + 1);
  std::copy(s.im.begin(), s.im.begin() + n, S.sigi.begin() + 1);
  std::copy(s.yr.begin(), s.yr.begin() + n, S.yr.begin() + 1);
  S.points = s.points;
  S.baseline = s.baseline;
  // The DC offsets are updated only when a DC step ran; otherwise the session keeps its earlier
  // values.
  if (dcRan) {
    S.DC_offset_r = s.dcRe;
    S.DC_offset_i = s.dcIm;
  }
}

dsp::Fid FidOf(const Session& S, std::int32_t length) {
  // The view starts at index 1 and is limited to the buffer capacity. The valid point count is
  // limited to the view length. For example, length 4096, capacity 2048 and points 3000 give spans
  // of 2048 and a point count of 2048.
  const auto n = static_cast<std::size_t>(std::clamp(length, 0, S.Capacity()));
  return {std::span<const double>(S.sigr.data() + 1, n), std::span<const double>(S.sigi.data() + 1, n),
          std::clamp(S.points, 0, static_cast<std::int32_t>(n))};
}

std::string NotFiniteText(std::int64_t point) {
  return "Error!! The processing gives a value that is not a number at point " + I(point) +
         ": the data are left as they were.";
}

std::string ChainFaultText(const dsp::Status& st, double fr, double frequency) {
  using dsp::Fault;
  switch (st.fault) {
    case Fault::CutTooMany: return "Error!! Try to cut too many points! " + I(st.value);
    case Fault::CutNegative: return "Error!! Can not cut a negative number of points! " + I(st.value);
    case Fault::DcOffset: return "Error!! DC offset error! ";
    case Fault::ZeroFillRange:
      return "Error!! Zero fill point out of range (1.." + I(dsp::MaxTransform) + ")! " + I(st.value);
    case Fault::CutEndTooLong: return "Error! Try to cut off more than the point number!->" + I(st.value);
    case Fault::CutEndTooShort: return "Error! A signal needs at least one point!->" + I(st.value);
    case Fault::NoWidth:
      return "Error!! The spectral width is not a usable number (" + FloatToStr(fr) +
             " Hz): it must be positive and finite. Nothing is processed.";
    case Fault::Frequency:
      return "Error!! The observe frequency is not a usable number (" + FloatToStr(frequency) +
             " MHz): it must be positive and finite. Nothing is processed.";
    case Fault::TransformSize:
      return "Error!! The FFT needs a power of two between 4 and " + I(dsp::MaxTransform) + " points! " + I(st.value);
    case Fault::SineBellOffset: return "Error!! The sine-bell offset must lie from 0 up to 1 (in units of pi)! ";
    case Fault::NotFinite: return NotFiniteText(st.value);
    case Fault::WindowNumber: return "Error!! Invalid number in the window file (line " + I(st.value) + ")";
    case Fault::NoSignal: return "Error!! Nothing to transform at " + I(st.value);
    case Fault::None: break;
  }
  // This covers Fault::None and any value not listed above.
  return "the processing failed";
}

// Each pair is a key and the full line. With f1 set, the keys ending in 2 are used.
std::vector<ParamLine> PhaseLines(double p0, double p1, double pivotFraction, bool f1) {
  if (f1)
    return {{"p02 =", "p02 =" + Fw(p0, 7, 3)}, {"p12 =", "p12 =" + Fw(p1, 7, 3)}, {"rpp2=", "rpp2=" + E23(pivotFraction)}};
  return {{"p0 =", "p0 =" + Fw(p0, 7, 3)}, {"p1 =", "p1 =" + Fw(p1, 7, 3)}, {"rpp=", "rpp=" + E23(pivotFraction)}};
}

std::vector<ParamLine> ReferenceLines(double referenceFraction, double referencePPM, bool f1) {
  // The reference value carries a "p" suffix after the number, as the F2 line does.
  if (f1) return {{"rmp1=", "rmp1=" + E23(referenceFraction)}, {"rmv1=", "rmv1=" + E23(referencePPM) + "p"}};
  return {{"rmp=", "rmp=" + E23(referenceFraction)}, {"rmv=", "rmv=" + E23(referencePPM) + "p"}};
}

dsp::BaselineSpec BaselineRecord::Spec() const {
  dsp::BaselineSpec s;
  s.model = model;
  s.order = order;
  s.lambda = lambda;
  s.ranges = picked;
  return s;
}

std::vector<ParamLine> AnalysisLines(const BaselineRecord& b, const std::string& solvent) {
  // Gives "off" when the baseline is not applied, "poly 3 10-200 500-800" for a polynomial with
  // two picked ranges, and "auto" for the automatic model. For Whittaker, lambda is appended only
  // when it is positive.
  std::string v = "off";
  if (b.applied) {
    switch (b.model) {
      case dsp::BaselineModel::Polynomial:
        v = "poly " + I(b.order);
        for (const dsp::PointRange& r : b.picked) v += " " + I(r.first) + "-" + I(r.last);
        break;
      case dsp::BaselineModel::Whittaker: v = "whittaker" + (b.lambda > 0 ? E23(b.lambda) : ""); break;
      case dsp::BaselineModel::Auto: v = "auto"; break;
    }
  }
  return {{"bsl=", "bsl=" + v}, {"rsv=", "rsv=" + solvent}};
}

bool ParseBaselineLine(std::string_view value, BaselineRecord& r) {
  std::vector<std::string> words;
  // Words are split on spaces, tabs and carriage returns, and runs of separators give no empty
  // words.
  for (std::size_t i = 0; i < value.size();) {
    while (i < value.size() && (value[i] == ' ' || value[i] == '\t' || value[i] == '\r')) ++i;
    const std::size_t from = i;
    while (i < value.size() && value[i] != ' ' && value[i] != '\t' && value[i] != '\r') ++i;
    if (i > from) words.emplace_back(value.substr(from, i - from));
  }
  if (words.empty()) return false;
  BaselineRecord b;
  b.applied = true;
  const std::string kind = ToLower(words[0]);
  // The keyword is matched without regard to case. A lone "off" resets the record to its defaults,
  // which include not applied.
  if (kind == "off" && words.size() == 1) {
    b = BaselineRecord{};
  } else if (kind == "auto" && words.size() == 1) {
    b.model = dsp::BaselineModel::Auto;
  } else if (kind == "whittaker" && words.size() <= 2) {
    b.model = dsp::BaselineModel::Whittaker;
    // An optional lambda must be a positive, finite number.
    if (words.size() == 2 && !(StrToFloatStrict(words[1], b.lambda) && std::isfinite(b.lambda) && b.lambda > 0))
      return false;
  } else if (kind == "poly" && words.size() >= 2) {
    b.model = dsp::BaselineModel::Polynomial;
    long long order = 0;
    if (!StrToIntStrict(words[1], order) || order < 0 || order > dsp::MaxBaselineOrder) return false;
    b.order = static_cast<int>(order);
    for (std::size_t k = 2; k < words.size(); ++k) {
      // The dash is searched from index 1, so a leading minus sign is not taken as the separator.
      // The resulting negative value then fails the check that both ends are at least 1.
      const auto dash = words[k].find('-', 1);
      long long a = 0, z = 0;
      if (dash == std::string::npos || !StrToIntStrict(words[k].substr(0, dash), a) ||
          !StrToIntStrict(words[k].substr(dash + 1), z) || a < 1 || z < 1 || a > MaxPoints || z > MaxPoints)
        return false;
      // "poly 2 10-200" gives order 2 and the range 10 to 200. The two ends are not required to be
      // in order.
      b.picked.push_back({static_cast<std::int32_t>(a), static_cast<std::int32_t>(z)});
    }
  } else {
    return false;
  }
  // The caller's record changes only when the whole line parsed.
  r = std::move(b);
  return true;
}

}  // namespace sorvel
