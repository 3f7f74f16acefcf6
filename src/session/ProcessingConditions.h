// How an FID becomes a spectrum, as one value: the conditioning recorded on the FID on screen (in
// the fixed order a replay runs it, and step by step as it ran), the transform's binding, the
// phase and the reference. The FT dialog edits it, undo keeps it, the hand-over file carries it,
// the command-line tool resolves its options into it, series and 2D passes apply it, and its phase
// and reference are what the processing lines of a parameter file say.
#pragma once

#include <cstdint>
#include <optional>
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/BaselineCorrection.h"
#include "dsp/ProcessingChain.h"

namespace sorvel {

// A conditioning step and its count: points averaged (DC offset), length kept (tail cut), length
// filled to (zero fill), points cut from the head (all cuts together).
struct StepRecord {
  bool applied = false;
  std::int32_t points = 0;
  bool operator==(const StepRecord&) const = default;
};

struct ConditioningRecord {
  StepRecord dcOffset, tailCut, zeroFill, headCut;
  bool windowApplied = false;
  // 0 exponential, 1 Gaussian, 2 user file, 3 sine bell, 4 squared sine bell: the kind the FT
  // command was given, which a series replays.
  int windowKind = 0;
  // Broadening in Hz, all applications of the kind together; a sine bell's offset (units of pi).
  double windowWidth = 0;
  std::string windowFile;
  // Every step as it ran on the FID on screen, a DC correction repeated before later steps
  // included: replayed on another FID they give what the dialog gave on this one.
  std::vector<dsp::Step> asRun;

  bool operator==(const ConditioningRecord&) const = default;

  // The automatic DC correction runs before a step only while the tail is as acquired: once a
  // window or a cut has changed it, a new estimate would shift the whole FID.
  bool RawTail() const { return !windowApplied && !headCut.applied && !tailCut.applied; }
  // The steps in the fixed order of a replay (DC offset, tail cut, zero fill, head cut, window),
  // the window once with its whole width; `windowKind` chooses the kind (-1: the recorded one).
  std::vector<dsp::Step> ReplaySteps(int windowKind = -1) const;
  // Forgets every step (a new FID).
  void Forget();
};

// A baseline subtracted from the phased spectrum: the model and its one parameter, and the
// points picked for a polynomial (none: found automatically).
struct BaselineRecord {
  bool applied = false;
  dsp::BaselineModel model = dsp::BaselineModel::Auto;
  int order = 3;      // polynomial
  double lambda = 0;  // Whittaker smoothing; 0: from the spectrum's length
  std::vector<dsp::PointRange> picked;

  bool operator==(const BaselineRecord& o) const {
    auto same = [](const dsp::PointRange& a, const dsp::PointRange& b) { return a.first == b.first && a.last == b.last; };
    return applied == o.applied && model == o.model && order == o.order && lambda == o.lambda &&
           std::equal(picked.begin(), picked.end(), o.picked.begin(), o.picked.end(), same);
  }
  dsp::BaselineSpec Spec() const;
};

struct ProcessingConditions {
  ConditioningRecord conditioning;
  bool swapRealImag = false;  // sigr is the transform's real part (by default sigi is)
  // Phase: zero order in degrees, first order as 5 p1 degrees across the spectrum, the pivot as a
  // fraction of the spectrum ((pivot - 1) / points; outside (0, 1): the largest point), and
  // the magnitude instead of the phased real part.
  double p0 = 0, p1 = 0, pivotFraction = 0;
  bool magnitude = false;
  // Reference: the shift in ppm at the reference point, its place as a fraction of the spectrum.
  double referencePPM = 0, referenceFraction = 0.5;
  // After the phase: the baseline subtracted, then the reference set on this solvent's line ("":
  // the reference as it stands).
  BaselineRecord baseline;
  std::string referenceSolvent;

  bool operator==(const ProcessingConditions&) const = default;
};

// The phase of the spectrum of `points` points about `pivot` (1-based), with the reader's
// digital-filter phase `filterPhase` (degrees across the spectrum).
dsp::PhaseAngles PhaseOf(const ProcessingConditions& c, std::int32_t pivot, double filterPhase);

// The kernel's input for a replay of the recorded steps (series members, 2D rows and columns):
// fixed order, the pivot as given, the baseline level of `baseline` (none: 0).
dsp::Conditions ReplayChain(const ProcessingConditions& c, const std::vector<double>& weights, double fr,
                            double frequency, std::int32_t pivot, double filterPhase,
                            std::optional<dsp::BaselineRegion> baseline, int windowKind = -1);
// The kernel's input for the FT command's transform of FID after FID: the steps as they ran, the
// pivot placed per FID from pivotFraction (`pickPivot`: on the largest point).
dsp::Conditions AsRunChain(const ProcessingConditions& c, const std::vector<double>& weights, double fr,
                           double frequency, bool pickPivot, double filterPhase,
                           std::optional<dsp::BaselineRegion> baseline);

struct Session;
// The session holds the spectrum `s` made by the chain: sigr, sigi and yr over its points, the
// length and the baseline level; the DC offsets when the conditions had a DC step.
void TakeSpectrum(Session& S, const dsp::Spectrum& s, bool dcRan);
// The signal in the session's buffers as the chain takes it: `length` points (at most what the
// buffers hold), S.points of them the signal. The buffers must outlive its use.
dsp::Fid FidOf(const Session& S, std::int32_t length);

// The program's message for a fault of the chain; the width (Hz) and frequency (MHz) it was
// given name the one refused.
std::string ChainFaultText(const dsp::Status& st, double fr, double frequency);
// The message for a processing result that holds NaN or an infinity (from point `point` on).
std::string NotFiniteText(std::int64_t point);

// --- the processing lines of a parameter file ---
// One line to put in place of (or add as) the line starting with `prefix`.
struct ParamLine {
  std::string prefix;
  std::string line;  // the whole new line, prefix included, without the line end
};
// "p0 =", "p1 =", "rpp=" (F1 of a 2D set: "p02 =", "p12 =", "rpp2="): the angles with three
// decimals, the pivot fraction in the 23-character scientific field.
std::vector<ParamLine> PhaseLines(double p0, double p1, double pivotFraction, bool f1);
// "rmp=", "rmv=" (F1: "rmp1=", "rmv1="): the reference's place and its shift followed by "p".
std::vector<ParamLine> ReferenceLines(double referenceFraction, double referencePPM, bool f1);

// "bsl=": the baseline subtracted, "bsl=poly 3", "bsl=poly 2 120-900 1500-2000" (picked points),
// "bsl=whittaker 1.00000000000000E+0006", "bsl=auto" or "bsl=off"; "rsv=": the solvent the
// reference was set on ("rsv=CDCl3"; "rsv=" none). Files without them read as before: no baseline
// subtracted, the reference as stored.
std::vector<ParamLine> AnalysisLines(const BaselineRecord& baseline, const std::string& solvent);
// The value after "bsl=" into `r`; false (and `r` untouched) when it is not one of the forms above.
bool ParseBaselineLine(std::string_view value, BaselineRecord& r);

}  // namespace sorvel
