// How the analysis kernels (baseline correction, line fitting, signal-to-noise, solvent
// referencing) report that they refused their input or found no answer. Like the chain's Status,
// a fault is a value; AnalysisMessage gives the sentence the window or the tool shows.
#pragma once

#include <cstdint>
#include <string>

namespace sorvel::dsp {

enum class AnalysisFault : std::uint8_t {
  None,
  TooShort,            // the spectrum or region has too few points; value: the points it has
  NotFinite,           // the input holds NaN or an infinity; value: its 1-based point
  Order,               // polynomial order outside 0..7; value: the order asked for
  Smoothing,           // Whittaker smoothing parameter not positive and finite
  Asymmetry,           // asymmetry outside 0 < p < 0.5
  TooFewBaselinePoints,// fewer baseline points than the model has terms; value: the points found
  Singular,            // the baseline points do not determine the polynomial (all bunched together)
  NoLines,             // no line to fit: none given and none found above the noise
  TooManyLines,        // more parameters than points in the region; value: the lines asked for
  LineStart,           // a starting value that is not usable (width <= 0, not finite); value: line number
  NoConvergence,       // the non-linear fit did not converge
  NoNoiseRegion,       // the noise region holds too few points; value: the points it has
  NoSignal,            // the signal region is empty
  UnknownSolvent,      // a solvent name the table does not know
  NoSolventLine,       // the table has no line of that solvent for the nucleus
  LineNotFound,        // no line of the right multiplicity within the window
  NoAxis,              // the axis has no scale (ppm per point 0 or not finite)
};

struct AnalysisStatus {
  AnalysisFault fault = AnalysisFault::None;
  std::int64_t value = 0;
  constexpr bool ok() const { return fault == AnalysisFault::None; }
  constexpr explicit operator bool() const { return ok(); }
};

constexpr AnalysisStatus AnalysisOk() { return {}; }
constexpr AnalysisStatus AnalysisFail(AnalysisFault f, std::int64_t value = 0) { return {f, value}; }

// One English sentence for the user, without a final full stop.
std::string AnalysisMessage(const AnalysisStatus& s);

}  // namespace sorvel::dsp
