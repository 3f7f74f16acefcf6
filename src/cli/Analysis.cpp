#include "Analysis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/App.h"
#include "basics/TextFormat.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/SpectrumAnalysis.h"
#include "dsp/SolventTable.h"
#include "session/FidReader.h"
#include "session/Session.h"

namespace sorvel::cli {


bool PositionRange::InPoints(PositionUnit fallback) const {
  auto unit = [&](const Position& p) { return p.unit == PositionUnit::Default ? fallback : p.unit; };
  return unit(a) == PositionUnit::Point && unit(b) == PositionUnit::Point;
}

bool ParsePosition(std::string_view text, Position& p) {
  std::string t = Trim(text);
  std::size_t end = t.size();
  while (end > 0 && std::isalpha(static_cast<unsigned char>(t[end - 1]))) --end;
  const std::string unit = ToLower(t.substr(end));
  const std::string number = Trim(t.substr(0, end));
  if (unit.empty()) p.unit = PositionUnit::Default;
  else if (unit == "ppm") p.unit = PositionUnit::Ppm;
  else if (unit == "hz") p.unit = PositionUnit::Hz;
  else if (unit == "pt") p.unit = PositionUnit::Point;
  else return false;
  // A number's exponent ("1e3") ends in a digit, so it is never taken for a unit.
  return StrToFloatStrict(number, p.value) && std::isfinite(p.value);
}

bool ParsePositionRange(std::string_view text, PositionRange& r) {
  const auto colon = text.find(':');
  if (colon == std::string_view::npos || text.find(':', colon + 1) != std::string_view::npos) return false;
  return ParsePosition(text.substr(0, colon), r.a) && ParsePosition(text.substr(colon + 1), r.b);
}

double PointOf(const Session& S, const Position& p, PositionUnit fallback) {
  switch (p.unit == PositionUnit::Default ? fallback : p.unit) {
    case PositionUnit::Ppm: return AxisOf(S).Point(p.value);
    case PositionUnit::Hz: {
      // The Hz axis is linear in the point: its value at two points fixes it.
      const double h1 = S.PointToHz(1), step = S.PointToHz(2) - h1;
      return step != 0 ? 1 + (p.value - h1) / step : NAN;
    }
    case PositionUnit::Point:
    case PositionUnit::Default: break;
  }
  return p.value;
}

std::optional<dsp::PointRange> PointsOf(const Session& S, const PositionRange& r, PositionUnit fallback,
                                        const std::string& option, std::string& error) {
  const double a = PointOf(S, r.a, fallback), b = PointOf(S, r.b, fallback);
  const double lo = std::min(a, b), hi = std::max(a, b);
  auto shown = [&](double x) { return NoteShift(S.PointToPPM(x)); };
  if (!(std::isfinite(lo) && std::isfinite(hi))) {
    error = option + ": the spectrum has no usable axis to place it on";
    return std::nullopt;
  }
  std::int32_t first = 0, last = 0;
  if (r.InPoints(fallback)) {
    first = static_cast<std::int32_t>(std::clamp(std::round(lo), -1.0, S.points + 2.0));
    last = static_cast<std::int32_t>(std::clamp(std::round(hi), -1.0, S.points + 2.0));
  } else {
    // A millionth of a point of slack: an end typed as a point's own shift keeps that point.
    first = static_cast<std::int32_t>(std::clamp(std::ceil(lo - 1e-6), -1.0, S.points + 2.0));
    last = static_cast<std::int32_t>(std::clamp(std::floor(hi + 1e-6), -1.0, S.points + 2.0));
  }
  if (first < 1 || last > S.points) {
    error = option + " reaches beyond the spectrum (points 1.." + I(S.points) + ", " + shown(1) + " to " +
            shown(S.points) + " ppm)";
    return std::nullopt;
  }
  if (last < first) {
    error = option + " holds no point of the spectrum";
    return std::nullopt;
  }
  return dsp::PointRange{first, last};
}

bool ParseBaseline(const std::string& text, BaselineRecord& spec, std::string& error) {
  const auto colon = text.find(':');
  const std::string kind = ToLower(text.substr(0, colon));
  const std::string arg = colon == std::string::npos ? "" : text.substr(colon + 1);
  spec = {};
  spec.applied = true;
  if (kind == "auto" && colon == std::string::npos) {
    spec.model = dsp::BaselineModel::Auto;
    return true;
  }
  if (kind == "poly") {
    long long n = 0;
    if (!StrToIntStrict(arg, n) || n < 0 || n > dsp::MaxBaselineOrder) {
      error = "--baseline poly:N takes an order N from 0 to " + I(dsp::MaxBaselineOrder) + ", got '" + text + "'";
      return false;
    }
    spec.model = dsp::BaselineModel::Polynomial;
    spec.order = static_cast<int>(n);
    return true;
  }
  if (kind == "whittaker") {
    spec.model = dsp::BaselineModel::Whittaker;
    if (colon == std::string::npos) return true;  // the smoothing from the spectrum's length
    double lambda = 0;
    if (!StrToFloatStrict(arg, lambda) || !std::isfinite(lambda) || lambda <= 0) {
      error = "--baseline whittaker:LAMBDA takes a positive smoothing, got '" + text + "'";
      return false;
    }
    spec.lambda = lambda;
    return true;
  }
  error = "--baseline: expected poly:N, whittaker[:LAMBDA] or auto, got '" + text + "'";
  return false;
}

bool CorrectSpectrumBaseline(Session& S, const BaselineRecord& r, std::vector<double>& curve, std::string& note,
                             std::string& error) {
  if (CorrectSpectrum(S, r, curve, note, error)) return true;
  error = "baseline correction: " + error;
  return false;
}

bool ReferenceToSolvent(App& app, const std::string& solvent, std::string& note, std::string& error) {
  Session& S = app.S;
  const DataSetValue& v = app.reader->Value();
  const SolventReference r = FindSolventReference(S, solvent, v.solvent, v.nucleus);
  using F = SolventReference::Failure;
  switch (r.failure) {
    case F::None: break;
    case F::NoSolventNamed:
      error = "--ref-solvent auto: " + S.DataFile + " names no solvent; give its name (--ref-solvent CDCl3, ...)";
      return false;
    case F::UnknownSolvent:
      error = "--ref-solvent: the solvent '" + r.name + "' is not in the table (" + KnownSolvents() + ")";
      return false;
    case F::OtherNucleus:
      error = "--ref-solvent: the table holds 1H and 13C lines; the data set observes " + v.nucleus;
      return false;
    case F::NoLine:
      error = "--ref-solvent: " + std::string(r.solvent->name) + " has no " + r.NucleusName() + " line";
      return false;
    case F::NotFound:
      error = "--ref-solvent " + std::string(r.solvent->name) + ": " + dsp::AnalysisMessage(r.match.status) + " (" +
              NoteShift(r.solvent->Lines(r.nucleus)[0].shift) + " +- " + NoteFigure(r.window) + " ppm)";
      return false;
  }
  if (r.nucleusAssumed) note = "the data set names no nucleus: taken for 1H; ";
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", r.shift);
  ShiftDialog& sh = *app.shiftDialog;
  sh.Ref_Po.text = I(static_cast<long long>(r.point));
  sh.Shift_Val.text = text;
  sh.Solvent = r.solvent->name;
  sh.Reset_Ref(&sh.SetRefBtn);
  const dsp::SolventMatch& m = r.match;
  note += "referenced to " + std::string(r.solvent->name) + " " + r.NucleusName() + " at " + NoteShift(m.shift) +
          " ppm: the line found at " + NoteShift(m.found) + " ppm (" + I(m.lines) + (m.lines == 1 ? " line" : " lines") +
          "), every shift moved by " + NoteShift(m.correction) + " ppm";
  return true;
}

bool MeasureSnr(const Session& S, const PositionRange& signal, const PositionRange& noise, std::string& text,
                std::string& error) {
  const auto sig = PointsOf(S, signal, PositionUnit::Ppm, "--snr (signal)", error);
  if (!sig) return false;
  const auto noi = PointsOf(S, noise, PositionUnit::Ppm, "--snr (noise)", error);
  if (!noi) return false;
  // The level the output subtracts is the spectrum's own: the kernel measures from the noise's mean.
  const dsp::SignalToNoise r = SpectrumSignalToNoise(S, *sig, *noi);
  if (!r.status) {
    error = "--snr: " + dsp::AnalysisMessage(r.status);
    return false;
  }
  char buf[512];
  std::snprintf(buf, sizeof buf,
                "snr %.6g\nsnr_line %.6g\nsnr_parabola %.6g\nheight %.6g\nposition_ppm %.6f\nlevel %.6g\n"
                "noise_rms %.6g\nnoise_sd_line %.6g\nnoise_sd_parabola %.6g\n",
                r.snr, r.snrLine, r.snrParabola, r.height, S.PointToPPM(r.position), r.level, r.rms, r.sdLine,
                r.sdParabola);
  text = buf;
  return true;
}

}  // namespace sorvel::cli
