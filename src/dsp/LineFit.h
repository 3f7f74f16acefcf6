// Line fitting (deconvolution) of a region of a real spectrum: a sum of lines on a local
// baseline, fitted by non-linear least squares (GSL's trust-region solver) over the lines'
// positions, widths and mixings, with the heights and the baseline solved exactly for each
// (variable projection); standard errors of every parameter from the covariance at the solution,
// scaled by the residual variance.
//
// A line has a position and a width (full width at half height), both in points of the spectrum
// (1-based, fractional), a height, and for the pseudo-Voigt shape a mixing: the fraction of
// Lorentzian, 1 - mixing of Gaussian with the same width. Its area is the integral over all
// points, in intensity x points like the program's areas: pi/2 h w for a Lorentzian,
// sqrt(pi / ln 2)/2 h w for a Gaussian.
//
// Starting values: the lines given, or the peaks the peak picker finds in the region that stand
// five noise deviations above the local baseline and above the saddle to any higher ground (their
// prominence; the `lines` most prominent when a count is given), each with its width at half
// height. Automatic count (lines = 0 and no start): after each fit the largest peak of the
// residual, smoothed over three points, becomes a new line while it rises more than four noise
// deviations and the new fit lowers the residual's rms by at least 5%; lines that end with a
// height below one noise deviation or a width under half a point are dropped.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "dsp/AnalysisStatus.h"
#include "dsp/SpectrumAxis.h"

namespace sorvel::dsp {

enum class LineShape : std::uint8_t { Lorentzian, Gaussian, PseudoVoigt };

struct Line {
  double position = 0;  // point, 1-based, fractional
  double height = 0;
  double width = 0;     // full width at half height, points
  double mixing = 1;    // pseudo-Voigt: Lorentzian fraction 0..1 (the others ignore it)
};

// The line's value at point x, and its area.
double LineValue(LineShape shape, const Line& line, double x);
double LineArea(LineShape shape, const Line& line);

struct LineFitSpec {
  PointRange region;
  LineShape shape = LineShape::Lorentzian;
  bool sharedWidth = false;   // one width (and one mixing) for all lines
  std::vector<Line> start;    // starting values; none: from the peak picker
  int lines = 0;              // without start: the count (0: automatic)
  int baselineOrder = 0;      // local baseline: -1 none, 0 a constant, 1 a straight line
  double noise = 0;           // noise deviation of the spectrum; 0: estimated (Noise.h)
};

struct FittedLine {
  Line line;
  Line error;                 // standard errors (mixing 0 when it was held at 0 or 1)
  double area = 0, areaError = 0;
};

struct LineFitResult {
  AnalysisStatus status;
  LineShape shape = LineShape::Lorentzian;
  PointRange region;                  // first..last, ordered
  std::vector<FittedLine> lines;      // by position
  // Local baseline: offset + slope (x - centre), centre the middle of the region.
  double offset = 0, offsetError = 0, slope = 0, slopeError = 0;
  // Over the region, one value per point from region.first: the data, the fitted sum (with the
  // local baseline), each line alone, and data - sum.
  std::vector<double> data, sum, residual;
  std::vector<std::vector<double>> components;
  double residualRms = 0;
  double noise = 0;                   // the noise deviation the fit was judged by
  int iterations = 0;
};

LineFitResult FitLines(std::span<const double> y, const LineFitSpec& spec);

// The result as a table for the notes: a heading line, then per line its position (ppm), width
// (Hz), height, mixing, area and share of the total area, each with its standard error. Without
// a usable axis positions and widths are in points.
std::string LineFitTable(const LineFitResult& r, const PpmAxis& axis);

}  // namespace sorvel::dsp
