/*
 * Turns an AnalysisStatus into the sentence shown to the user, inserting the status's value as
 * decimal text in the faults that carry a number.
 */
#include "dsp/AnalysisStatus.h"

namespace sorvel::dsp {

std::string AnalysisMessage(const AnalysisStatus& s) {
  // Formatted once for every fault, including those that ignore it. Example: TooShort with value
  // 12 gives "too few points (12)".
  const std::string v = std::to_string(s.value);
  switch (s.fault) {
    // No fault yields an empty string rather than a sentence.
    case AnalysisFault::None: return "";
    case AnalysisFault::TooShort: return "too few points (" + v + ")";
    // The value is a 1-based point number, so the first point reads "at point 1".
    case AnalysisFault::NotFinite: return "the spectrum holds a value that is not a number at point " + v;
    case AnalysisFault::Order: return "the polynomial order must be 0 to 7, not " + v;
    case AnalysisFault::Smoothing: return "the smoothing parameter must be a positive number";
    case AnalysisFault::Asymmetry: return "the asymmetry must lie between 0 and 0.5";
    case AnalysisFault::TooFewBaselinePoints:
      return "too few baseline points (" + v + ") for the polynomial";
    case AnalysisFault::Singular: return "the baseline points do not determine the polynomial";
    case AnalysisFault::NoLines: return "no line to fit in the region";
    case AnalysisFault::TooManyLines: return "the region has too few points for " + v + " lines";
    case AnalysisFault::LineStart: return "line " + v + " has no usable starting values";
    case AnalysisFault::NoConvergence: return "the fit did not converge";
    // Here the value is the number of points the region held, not a limit.
    case AnalysisFault::NoNoiseRegion: return "the noise region needs at least 4 points, it has " + v;
    case AnalysisFault::NoSignal: return "the signal region is empty";
    case AnalysisFault::UnknownSolvent: return "unknown solvent";
    case AnalysisFault::NoSolventLine: return "the solvent has no line for this nucleus";
    case AnalysisFault::LineNotFound: return "no line of the solvent's multiplicity within the window";
    case AnalysisFault::NoAxis: return "the spectrum has no ppm axis";
  }
  // Reached only for a fault value outside the enumerators, because every listed fault returns
  // inside the switch.
  return "analysis failed";
}

}  // namespace sorvel::dsp
