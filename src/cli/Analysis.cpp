#include "Analysis.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "app/App.h"
#include "basics/TextFormat.h"
#include "dialogs/ShiftDialog.h"
#include "dsp/SolventTable.h"
#include "session/FidReader.h"
#include "session/Session.h"

namespace sorvel::cli {

namespace {
// A figure for a note: six significant digits.
std::string G(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.6g", v);
  return b;
}
// A shift for a note: to a ten-thousandth of a ppm.
std::string Ppm(double v) {
  char b[32];
  std::snprintf(b, sizeof b, "%.4f", v);
  return b;
}
}  // namespace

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

dsp::PpmAxis AxisOf(const Session& S) {
  return {static_cast<double>(S.ref_point), S.ppm0, S.ppm_per_point, S.obsrf};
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
  auto shown = [&](double x) { return Ppm(S.PointToPPM(x)); };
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

bool CorrectSpectrumBaseline(Session& S, const dsp::BaselineSpec& spec, std::string& note, std::string& error) {
  const auto n = static_cast<std::size_t>(std::clamp(S.points, 0, S.Capacity()));
  const std::span<double> y(S.yr.data() + 1, n);
  const dsp::BaselineResult r = dsp::CorrectBaseline(y, spec);
  if (!r.status) {
    error = "baseline correction: " + dsp::AnalysisMessage(r.status);
    return false;
  }
  std::copy(r.corrected.begin(), r.corrected.end(), y.begin());
  // The spectrum's own level is the corrected one's: none left to subtract.
  S.baseline = 0;
  const auto used = std::count(r.used.begin(), r.used.end(), std::uint8_t{1});
  if (r.model == dsp::BaselineModel::Polynomial)
    note = "baseline: polynomial of order " + I(r.order) + " through " + I(used) + " baseline points";
  else
    note = "baseline: Whittaker smoother, lambda " + G(r.lambda) + ", " + I(used) + " baseline points";
  note += " (noise deviation " + G(r.noise) + ")";
  return true;
}

namespace {

// The nucleus a data set names ("1H", "H1", "^13C", "Proton", "Carbon13" ...).
std::optional<dsp::Nucleus> NucleusOf(const std::string& stored) {
  std::string k;
  for (char c : stored)
    if (std::isalnum(static_cast<unsigned char>(c))) k.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
  if (k == "proton" || k == "hydrogen" || k == "hydrogen1") return dsp::Nucleus::H1;
  if (k == "carbon13" || k == "carbon") return dsp::Nucleus::C13;
  return dsp::NucleusFromName(k);
}

}  // namespace

bool ReferenceToSolvent(App& app, const std::string& solvent, std::string& note, std::string& error) {
  Session& S = app.S;
  const DataSetValue& v = app.reader->Value();
  std::string name = solvent;
  if (ToLower(solvent) == "auto") {
    name = v.solvent;
    if (name.empty()) {
      error = "--ref-solvent auto: " + S.DataFile + " names no solvent; give its name (--ref-solvent CDCl3, ...)";
      return false;
    }
  }
  const dsp::Solvent* s = dsp::FindSolvent(name);
  if (s == nullptr) {
    std::string known;
    for (const dsp::Solvent& k : dsp::Solvents()) known += (known.empty() ? "" : ", ") + std::string(k.name);
    error = "--ref-solvent: the solvent '" + name + "' is not in the table (" + known + ")";
    return false;
  }
  std::optional<dsp::Nucleus> nucleus = NucleusOf(v.nucleus);
  if (!nucleus) {
    if (!v.nucleus.empty()) {
      error = "--ref-solvent: the table holds 1H and 13C lines; the data set observes " + v.nucleus;
      return false;
    }
    nucleus = dsp::Nucleus::H1;
    note = "the data set names no nucleus: taken for 1H; ";
  }
  const auto lines = s->Lines(*nucleus);
  const char* nucleusName = *nucleus == dsp::Nucleus::H1 ? "1H" : "13C";
  if (lines.empty()) {
    error = "--ref-solvent: " + std::string(s->name) + " has no " + nucleusName + " line";
    return false;
  }
  const auto n = static_cast<std::size_t>(std::clamp(S.points, 0, S.Capacity()));
  const dsp::PpmAxis axis = AxisOf(S);
  // The search window: wide enough for an axis a little off, narrow enough to keep to one line.
  const double window = *nucleus == dsp::Nucleus::H1 ? 0.1 : 1.0;
  const dsp::SolventMatch m = dsp::FindSolventLine({S.yr.data() + 1, n}, axis, lines[0], window);
  if (!m.status) {
    error = "--ref-solvent " + std::string(s->name) + ": " + dsp::AnalysisMessage(m.status) + " (" +
            Ppm(lines[0].shift) + " +- " + G(window) + " ppm)";
    return false;
  }
  // The reference point is the nearest whole point; its shift puts the line's centre on the table's.
  const double point = std::round(m.point);
  const double shift = m.shift - (point - m.point) * axis.ppmPerPoint;
  char text[64];
  std::snprintf(text, sizeof text, "%.17g", shift);
  ShiftDialog& sh = *app.shiftDialog;
  sh.Ref_Po.text = I(static_cast<long long>(point));
  sh.Shift_Val.text = text;
  sh.Reset_Ref(&sh.SetRefBtn);
  note += "referenced to " + std::string(s->name) + " " + nucleusName + " at " + Ppm(m.shift) +
          " ppm: the line found at " + Ppm(m.found) + " ppm (" + I(m.lines) + (m.lines == 1 ? " line" : " lines") +
          "), every shift moved by " + Ppm(m.correction) + " ppm";
  return true;
}

bool MeasureSnr(const Session& S, const PositionRange& signal, const PositionRange& noise, std::string& text,
                std::string& error) {
  const auto sig = PointsOf(S, signal, PositionUnit::Ppm, "--snr (signal)", error);
  if (!sig) return false;
  const auto noi = PointsOf(S, noise, PositionUnit::Ppm, "--snr (noise)", error);
  if (!noi) return false;
  const auto n = static_cast<std::size_t>(std::clamp(S.points, 0, S.Capacity()));
  // The level the output subtracts is the spectrum's own: the kernel measures from the noise's mean.
  const dsp::SignalToNoise r = dsp::MeasureSignalToNoise({S.yr.data() + 1, n}, *sig, *noi);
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
