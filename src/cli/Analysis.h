// The analysis options of the batch tool: positions on the spectrum in ppm, Hz or points,
// baseline correction, referencing to the solvent or TMS, the signal-to-noise ratio and line
// fitting, each run on the spectrum in the session by the kernels the window uses.
//
// Positions: a number with an optional unit, "ppm", "hz" or "pt" (any case: "7.26ppm", "1450Hz",
// "812pt"). A number without a unit is in the option's own unit: points for --range (as it always
// was), the series --unit for --at and --area, ppm for --region and --snr. Ranges in ppm or Hz
// may be written either way round; ranges in points are first:last.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "dsp/BaselineCorrection.h"
#include "dsp/LineFit.h"
#include "dsp/SignalToNoise.h"
#include "dsp/SpectrumAxis.h"
#include "dialogs/SpectrumAnalysis.h"
#include "session/ProcessingConditions.h"

namespace sorvel {
class App;
struct Session;
}

namespace sorvel::cli {

enum class PositionUnit { Default, Point, Ppm, Hz };

struct Position {
  double value = 0;
  PositionUnit unit = PositionUnit::Default;
};

struct PositionRange {
  Position a, b;
  // Both ends in points (given so, or bare numbers read as points).
  bool InPoints(PositionUnit fallback) const;
};

// "7.26", "7.26ppm", "1450 Hz", "812pt"; false for anything else (no number, another unit,
// not finite).
bool ParsePosition(std::string_view text, Position& p);
// "A:B" of two positions.
bool ParsePositionRange(std::string_view text, PositionRange& r);

// The fractional point of a position on the spectrum in the session; bare numbers in `fallback`.
double PointOf(const Session& S, const Position& p, PositionUnit fallback);
// The points a range covers: in ppm or Hz those whose positions lie within it (either order), in
// points the rounded ends. Empty when it covers none; an error naming `option` in `error` when it
// reaches beyond the spectrum.
std::optional<dsp::PointRange> PointsOf(const Session& S, const PositionRange& r, PositionUnit fallback,
                                        const std::string& option, std::string& error);

// "poly:N" (order 0..7), "whittaker[:LAMBDA]", "auto": the record a data set keeps of it.
bool ParseBaseline(const std::string& text, BaselineRecord& record, std::string& error);
// Subtracts the baseline `r` describes from the spectrum on screen (the phased real part) in place
// of `curve`, the one subtracted before (see CorrectSpectrum); the result's description in `note`.
bool CorrectSpectrumBaseline(Session& S, const BaselineRecord& r, std::vector<double>& curve, std::string& note,
                             std::string& error);

// Sets the reference so that the line of `solvent` ("auto": the one the data set names; "TMS",
// "DSS": 0 ppm) sits at the table's shift; what was found in `note`.
bool ReferenceToSolvent(App& app, const std::string& solvent, std::string& note, std::string& error);

// The signal-to-noise ratio between two ranges of the spectrum on screen, as "name value" lines
// (positions in ppm).
bool MeasureSnr(const Session& S, const PositionRange& signal, const PositionRange& noise, std::string& text,
                std::string& error);

}  // namespace sorvel::cli
