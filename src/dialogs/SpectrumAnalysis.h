// The analysis of the spectrum on screen that the window and the batch tool share: the baseline
// subtracted from the phased spectrum, the search for the solvent's line that the reference is
// set on, and the signal-to-noise ratio between two ranges. Each runs the analysis kernels on the
// session's spectrum; what the user is told is left to the caller.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dsp/SignalToNoise.h"
#include "dsp/SolventTable.h"
#include "dsp/SpectrumAxis.h"
#include "session/ProcessingConditions.h"

namespace sorvel {

struct Session;

// The session's ppm axis as the kernels take it.
dsp::PpmAxis AxisOf(const Session& S);
// Numbers of the notes the window and the tool write: six significant digits; a shift to a
// ten-thousandth of a ppm.
std::string NoteFigure(double v);
std::string NoteShift(double v);
// yr[1..points] as the kernels take it.
std::span<double> SpectrumOf(Session& S);
std::span<const double> SpectrumOf(const Session& S);

// Puts back `curve` (a baseline subtracted before, when it has a value for every point), then
// subtracts the baseline `r` describes (nothing when it is not applied) and keeps it in `curve`.
// The spectrum's own level is then the corrected one's: S.baseline is 0. What was done in `note`
// ("baseline: polynomial of order 3 through 812 baseline points (noise deviation 12.5)"); false
// with the kernel's reason in `error`, the spectrum and `curve` as they were.
bool CorrectSpectrum(Session& S, const BaselineRecord& r, std::vector<double>& curve, std::string& note,
                     std::string& error);

// The reference a solvent's line gives. `asked` is a name of the table, "TMS" or "DSS", or "auto"
// for the solvent the data set names (`storedSolvent`); the nucleus is the data set's
// (`storedNucleus`; 1H when it names none).
struct SolventReference {
  enum class Failure { None, NoSolventNamed, UnknownSolvent, OtherNucleus, NoLine, NotFound };
  Failure failure = Failure::None;
  std::string name;                 // the name looked up (the stored one for "auto")
  const dsp::Solvent* solvent = nullptr;
  dsp::Nucleus nucleus = dsp::Nucleus::H1;
  bool nucleusAssumed = false;      // the data set names none: taken for 1H
  double window = 0;                // ppm searched on either side of the table's shift
  dsp::SolventMatch match;
  // What to set: the whole point nearest the line's centre and its shift.
  std::int32_t point = 0;
  double shift = 0;
  const char* NucleusName() const { return nucleus == dsp::Nucleus::H1 ? "1H" : "13C"; }
};
SolventReference FindSolventReference(const Session& S, const std::string& asked, const std::string& storedSolvent,
                                      const std::string& storedNucleus);
// One sentence for a failure (without the option names of the tool): "the data set names no
// solvent", "no CDCl3 line of the right multiplicity within 7.2600 +- 0.1 ppm", ...
std::string SolventFailureText(const SolventReference& r);
// The names the table knows, joined by ", ".
std::string KnownSolvents();

// The signal-to-noise ratio of the spectrum on screen (see dsp/SignalToNoise.h), the regions as
// points in either order.
dsp::SignalToNoise SpectrumSignalToNoise(const Session& S, dsp::PointRange signal, dsp::PointRange noise);

}  // namespace sorvel
