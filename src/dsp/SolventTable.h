// Referencing to a solvent in one step: a table of the residual lines of common deuterated
// solvents, a matcher for the solvent names spectrometers store, and the search for the line of
// the right multiplicity near its expected shift.
//
// Shifts: G. R. Fulmer et al., "NMR Chemical Shifts of Trace Impurities: Common Laboratory
// Solvents, Organics, and Gases in Deuterated Solvents Relevant to the Organometallic Chemist",
// Organometallics 29 (2010) 2176-2179, Table 1 (residual 1H and 13C signals, TMS at 0); the
// multiplicities are those of coupling to deuterium (spin 1: a CHD2 group gives a 1:2:3:2:1
// quintet, a CD3 carbon a 1:3:6:7:6:3:1 septet) or, for TFA-d, to fluorine (spin 1/2, CF3: a
// 1:3:3:1 quartet); the coupling constants are the usual approximate values (the search measures
// the actual splitting itself).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "dsp/AnalysisStatus.h"
#include "dsp/SpectrumAxis.h"

namespace sorvel::dsp {

enum class Nucleus : std::uint8_t { H1, C13 };

struct SolventLine {
  double shift = 0;       // ppm
  int coupled = 0;        // nuclei the line is split by (0: a singlet)
  bool fluorine = false;  // split by spin-1/2 fluorine rather than deuterium
  double coupling = 0;    // Hz between neighbouring lines of the multiplet
};

struct Solvent {
  const char* name;  // as shown: "CDCl3", "DMSO-d6", ...
  std::span<const SolventLine> h1, c13;  // the usual reference line first
  std::span<const SolventLine> Lines(Nucleus n) const { return n == Nucleus::H1 ? h1 : c13; }
};

std::span<const Solvent> Solvents();

// The solvent a stored name means ("CDCl3", "cdcl3", "CHLOROFORM-D", "<DMSO>", "dmso-d6", "MeOD",
// "H2O+D2O", "TMS", ...): case, spaces and punctuation are ignored; a name that starts with a
// known name of four or more letters counts as that one. Nothing for names it does not know.
const Solvent* FindSolvent(std::string_view name);

// "1H", "H1", "13C", "C13" (any case); nothing for other nuclei.
std::optional<Nucleus> NucleusFromName(std::string_view name);

// Relative heights of the multiplet's lines, the middle one(s) the largest.
std::vector<double> MultipletPattern(const SolventLine& line);

struct SolventMatch {
  AnalysisStatus status;
  double point = 0;       // the multiplet's centre, 1-based, fractional
  double found = 0;       // its shift on the axis given
  double shift = 0;       // the table's shift
  double correction = 0;  // shift - found: what every shift of the axis moves by
  int lines = 0;          // lines of the multiplet seen
};

// The multiplet of `line` nearest its shift within +-window ppm on `axis`: the peaks above five
// noise deviations are candidates, except satellites (a peak within 120 Hz of one at least twenty
// times taller); a multiplet needs every line its pattern makes taller than
// that level, spaced by the splitting measured between the middle lines (within 25% of the
// table's coupling) and of heights within a factor 2 of the pattern. A multiplet whose splitting
// is under two points, or a peak wider at half height than 1.5 splittings, cannot be resolved
// and is taken like a singlet (the nearest peak). The centre is the mean of the lines found (the
// parabolic vertex of a singlet).
SolventMatch FindSolventLine(std::span<const double> y, const PpmAxis& axis, const SolventLine& line, double window);

}  // namespace sorvel::dsp
