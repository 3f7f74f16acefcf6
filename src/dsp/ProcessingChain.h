// The whole processing of one FID as a function: conditioning steps in their recorded order, the
// window, the transform, the phase and the baseline level, exactly as the FT command does them on
// the FID on screen. Series, 2D passes and batches run it once per FID, each caller with its own
// Conditions (read-only, shareable between threads) and its own Spectrum (reused from FID to
// FID, so a long run allocates nothing after its first FID).
//
//   dsp::Conditions c = ...;               // recorded once (FidConditioning::Recorded, FidConditioning::Applied)
//   dsp::Spectrum s;
//   for each FID k:  if (Status st = dsp::Process(fidOf(k), c, s); !st) report(st);
//                    use s.yr, s.baseline, ...
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "dsp/BaselineAndAreas.h"
#include "dsp/Phase.h"
#include "dsp/Status.h"
#include "dsp/Windows.h"

namespace sorvel::dsp {

// One recorded conditioning step.
struct Step {
  enum class Kind : std::uint8_t { DcOffset, CutEnd, ZeroFill, CutHead, Window };
  Kind kind = Kind::DcOffset;
  std::int32_t n = 0;  // DcOffset: points averaged; CutEnd, ZeroFill: new length; CutHead: points cut
  WindowKind window = WindowKind::Exponential;
  double lb = 0;       // Window: broadening in Hz (exponential and Gaussian)
  bool operator==(const Step&) const = default;
};

struct Conditions {
  std::vector<Step> steps;       // in the order they run
  double fr = 0;                 // spectral width in Hz: a positive normal number
  std::optional<double> frequency;  // observe frequency in MHz, when the caller has one
  std::vector<double> weights;   // the user window's weights
  bool swapRI = false;           // transform sigr as the real part (the default takes sigi)
  bool transform = true;         // false: the data are a spectrum already
  // Phase: `phase` as it stands (a series replay keeps the pivot), or with the pivot placed per
  // FID as the FT command places it: round(rpp N) + 1 when 0 < rpp < 1, else the largest point.
  PhaseAngles phase;
  enum class Pivot : std::uint8_t { Fixed, AsFTCommand };
  Pivot pivot = Pivot::Fixed;
  double rpp = 0;
  bool magnitude = false;        // sqrt(re^2 + im^2) instead of the phased real part
  std::optional<BaselineRegion> baseline;  // none: the baseline level stays 0
  double baselineIfNone = 0;     // the level when the region encloses no point
};

// One FID as read: acquired points (re/im of equal length; `points` of them are the signal,
// normally all).
struct Fid {
  std::span<const double> re, im;
  std::int32_t points = 0;
};

struct Spectrum {
  std::vector<double> re, im;  // the complex spectrum (sigr, sigi), 0-based, `points` long
  std::vector<double> yr;      // the phased real part (or the magnitude)
  std::int32_t points = 0;
  std::int32_t acquired = 0;
  std::int32_t pivot = 1;      // phase centre used (1-based)
  std::int32_t largest = 1;    // largest point of the complex spectrum (1-based)
  double baseline = 0;
  double dcRe = 0, dcIm = 0;   // offsets of the last DC step (0 without one)
};

// A spectral width or frequency the chain takes: positive, normal (not denormal), finite.
bool UsableRate(double v);

// Values of a result beyond this are refused like NaN: their squares (magnitudes, powers) and the
// sums of a whole spectrum must stay finite in whatever follows.
constexpr double MaxMagnitude = 1e150;

// Runs every step on `fid`; the first step that fails stops the run with its fault (the
// Spectrum then holds the partly processed signal). Fault::NoWidth or Fault::Frequency, before
// anything runs, for a width or frequency that is no usable number; Fault::TransformSize when the
// conditioned length is no transform size; Fault::NotFinite when the result holds NaN, an
// infinity or a value beyond MaxMagnitude.
Status Process(const Fid& fid, const Conditions& c, Spectrum& out);

// The check Process makes on its result, for results made otherwise (a spectrum that is phased
// again): NotFinite at the first point (1-based) of NaN or an infinity, else at the first beyond
// MaxMagnitude.
Status CheckResult(std::span<const double> a, std::span<const double> b = {}, std::span<const double> c = {});

// Runs one conditioning step on re/im (0-based, room for the longest length of the run),
// updating points and the DC offsets; used by Process and by callers that keep their own buffers.
Status RunStep(const Step& s, std::span<double> re, std::span<double> im, std::int32_t& points,
               std::int32_t acquired, double fr, std::span<const double> weights, double& dcRe, double& dcIm);

// The 1-based index of the first point at which any of the arrays holds NaN or an infinity; 0
// when every value is finite.
std::int32_t FirstNotFinite(std::span<const double> a, std::span<const double> b = {},
                            std::span<const double> c = {});

}  // namespace sorvel::dsp
