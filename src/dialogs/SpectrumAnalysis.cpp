/*
 * Adapts the session's spectrum to the dsp analysis kernels and turns their results into text.
 * AxisOf and SpectrumOf hand the kernels the ppm axis and yr[1..points]. CorrectSpectrum,
 * FindSolventReference and SpectrumSignalToNoise run a kernel on them, and NoteFigure, NoteShift
 * and SolventFailureText write what came out.
 */
#include "dialogs/SpectrumAnalysis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "basics/TextFormat.h"
#include "dsp/BaselineCorrection.h"
#include "session/Session.h"

namespace sorvel {

// %.6g: 12.5 gives "12.5", 1234567 gives "1.23457e+06".
std::string NoteFigure(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}

// 7.26 gives "7.2600".
std::string NoteShift(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", v);
  return b;
}

namespace {
// Held to 0..Capacity so the span never reaches past the arrays; a negative point count gives an
// empty span.
std::size_t PointsOf(const Session& S) { return static_cast<std::size_t>(std::clamp(S.points, 0, S.Capacity())); }

// The nucleus a data set names ("1H", "H1", "^13C", "Proton", "Carbon13" ...).
std::optional<dsp::Nucleus> NucleusOf(const std::string& stored) {
  // Only letters and digits are kept, lowercased: "^13C" becomes "13c" and "Carbon-13" becomes
  // "carbon13". A few spelled-out names are matched here, and the rest go to NucleusFromName;
  // nullopt means the name was not recognised.
  std::string k;
  for (char c : stored)
    if (std::isalnum(static_cast<unsigned char>(c))) k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (k == "proton" || k == "hydrogen" || k == "hydrogen1") return dsp::Nucleus::H1;
  if (k == "carbon13" || k == "carbon") return dsp::Nucleus::C13;
  return dsp::NucleusFromName(k);
}
}  // namespace

dsp::PpmAxis AxisOf(const Session& S) {
  return {static_cast<double>(S.ref_point), S.ppm0, S.ppm_per_point, S.obsrf};
}

// yr[0] is skipped because the spectrum starts at index 1.
std::span<double> SpectrumOf(Session& S) { return {S.yr.data() + 1, PointsOf(S)}; }
std::span<const double> SpectrumOf(const Session& S) { return {S.yr.data() + 1, PointsOf(S)}; }

bool CorrectSpectrum(Session& S, const BaselineRecord& r, std::vector<double>& curve, std::string& note,
                     std::string& error) {
  const std::span<double> y = SpectrumOf(S);
  std::vector<double> raw(y.begin(), y.end());
  // The spectrum as phased: a baseline subtracted before goes back first.
  if (curve.size() == raw.size())
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] += curve[i];
  // Switching the correction off restores the phased spectrum and clears the curve and the note.
  if (!r.applied) {
    std::copy(raw.begin(), raw.end(), y.begin());
    curve.clear();
    note.clear();
    return true;
  }
  const dsp::BaselineResult b = dsp::CorrectBaseline(raw, r.Spec());
  // y still holds the spectrum as it was, since only the copy raw has been changed so far.
  if (!b.status) {
    error = dsp::AnalysisMessage(b.status);
    return false;
  }
  std::copy(b.corrected.begin(), b.corrected.end(), y.begin());
  curve = b.baseline;
  S.baseline = 0;
  const auto used = std::count(b.used.begin(), b.used.end(), std::uint8_t{1});
  if (b.model == dsp::BaselineModel::Polynomial)
    note = "baseline: polynomial of order " + I(b.order) + " through " + I(used) + " baseline points";
  else
    note = "baseline: Whittaker smoother, lambda " + NoteFigure(b.lambda) + ", " + I(used) + " baseline points";
  note += " (noise deviation " + NoteFigure(b.noise) + ")";
  return true;
}

std::string KnownSolvents() {
  std::string known;
  for (const dsp::Solvent& k : dsp::Solvents()) known += (known.empty() ? "" : ", ") + std::string(k.name);
  return known;
}

SolventReference FindSolventReference(const Session& S, const std::string& asked, const std::string& storedSolvent,
                                      const std::string& storedNucleus) {
  SolventReference r;
  r.name = asked;
  // "auto" is matched in any case; a data set that names no solvent then fails with
  // NoSolventNamed.
  if (ToLower(asked) == "auto") {
    r.name = storedSolvent;
    if (r.name.empty()) {
      r.failure = SolventReference::Failure::NoSolventNamed;
      return r;
    }
  }
  r.solvent = dsp::FindSolvent(r.name);
  if (r.solvent == nullptr) {
    r.failure = SolventReference::Failure::UnknownSolvent;
    return r;
  }
  // A recognised nucleus is used and an unrecognised name fails. No name at all keeps the default
  // H1 and marks it as assumed.
  if (const std::optional<dsp::Nucleus> n = NucleusOf(storedNucleus)) {
    r.nucleus = *n;
  } else if (!storedNucleus.empty()) {
    r.failure = SolventReference::Failure::OtherNucleus;
    return r;
  } else {
    r.nucleusAssumed = true;
  }
  const auto lines = r.solvent->Lines(r.nucleus);
  if (lines.empty()) {
    r.failure = SolventReference::Failure::NoLine;
    return r;
  }
  const dsp::PpmAxis axis = AxisOf(S);
  // The search window: wide enough for an axis a little off, narrow enough to keep to one line.
  r.window = r.nucleus == dsp::Nucleus::H1 ? 0.1 : 1.0;
  // Only the table's first line for the nucleus is searched.
  r.match = dsp::FindSolventLine(SpectrumOf(S), axis, lines[0], r.window);
  if (!r.match.status) {
    r.failure = SolventReference::Failure::NotFound;
    return r;
  }
  // The reference point is the nearest whole point; its shift puts the line's centre on the table's.
  const double point = std::round(r.match.point);
  r.point = static_cast<std::int32_t>(point);
  r.shift = r.match.shift - (point - r.match.point) * axis.ppmPerPoint;
  return r;
}

std::string SolventFailureText(const SolventReference& r) {
  using F = SolventReference::Failure;
  switch (r.failure) {
    case F::None: break;
    case F::NoSolventNamed: return "the data set names no solvent; choose one from the list";
    case F::UnknownSolvent: return "the solvent '" + r.name + "' is not in the table (" + KnownSolvents() + ")";
    case F::OtherNucleus: return "the table holds 1H and 13C lines; the data set observes another nucleus";
    case F::NoLine: return std::string(r.solvent ? r.solvent->name : "") + " has no " + r.NucleusName() + " line";
    case F::NotFound: {
      // at is 0 when there is no solvent or no line to quote.
      const double at = r.solvent && !r.solvent->Lines(r.nucleus).empty() ? r.solvent->Lines(r.nucleus)[0].shift : 0;
      return std::string(r.solvent ? r.solvent->name : "") + ": " + dsp::AnalysisMessage(r.match.status) + " (" +
             NoteShift(at) + " +- " + NoteFigure(r.window) + " ppm)";
    }
  }
  // Failure None gives an empty string.
  return {};
}

dsp::SignalToNoise SpectrumSignalToNoise(const Session& S, dsp::PointRange signal, dsp::PointRange noise) {
  return dsp::MeasureSignalToNoise(SpectrumOf(S), signal, noise);
}

}  // namespace sorvel
