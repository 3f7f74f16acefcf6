// Spectra as the spectrometer processed them: pdata/<n>/1r with 1i (and 2rr for 2D sets), with
// the axis of procs: the first point at OFFSET ppm, SI points over SW_p Hz, 0 ppm at SF MHz, and
// the stored integers scaled by 2^NC_proc.
#include "io/BrukerProcessed.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <cstdint>
#include <string>
#include <vector>

#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "io/Reader.h"

namespace sorvel {

std::optional<double> ParameterValue(std::string_view text, std::string_view key) {
  const std::string label = "##$" + std::string(key) + "=";
  std::size_t at = 0;
  while ((at = text.find(label, at)) != std::string_view::npos) {
    if (at == 0 || text[at - 1] == '\n' || text[at - 1] == '\r') {
      const std::size_t b = at + label.size();
      const std::size_t e = text.find_first_of("\r\n", b);
      double v = 0;
      if (StrToFloatStrict(Trim(std::string(text.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b))), v))
        return v;
      return std::nullopt;
    }
    at += label.size();
  }
  return std::nullopt;
}

bool ReadProcessedAxis(const std::string& procs, ProcessedAxis& a, std::string& error) {
  TextLines t;
  if (!t.Open(procs)) {
    error = procs + " does not exist!";
    return false;
  }
  const std::string& text = t.Data();
  const auto si = ParameterValue(text, "SI"), sf = ParameterValue(text, "SF"), offset = ParameterValue(text, "OFFSET"),
             sw = ParameterValue(text, "SW_p");
  auto bad = [&](const char* name, const std::optional<double>& v, double least, double most) {
    if (v && std::isfinite(*v) && *v >= least && *v <= most) return false;
    error = "Unable to get parameters! from " + procs + "\n" + name + " = " + (v ? FloatToStr(*v) : "(none)") +
            " is not a value a spectrometer writes (" + FloatToStr(least) + " to " + FloatToStr(most) + ").";
    return true;
  };
  if (bad("SI", si, 1, MaxPoints) || bad("SF", sf, 1e-3, 1e6) || bad("SW_p", sw, 1e-3, 1e9) ||
      bad("OFFSET", offset, -1e6, 1e6))
    return false;
  a.points = static_cast<std::int32_t>(*si);
  a.frequency = *sf;
  a.width = *sw;
  a.offset = *offset;
  a.scale = std::ldexp(1.0, static_cast<int>(std::clamp(ParameterValue(text, "NC_proc").value_or(0), -200.0, 200.0)));
  a.bigEndian = ParameterValue(text, "BYTORDP").value_or(0) != 0;
  a.doubles = ParameterValue(text, "DTYPP").value_or(0) == 2;
  a.block = static_cast<std::int32_t>(std::clamp(ParameterValue(text, "XDIM").value_or(0), 0.0, 1.0 * MaxPoints));
  return true;
}

bool ReadProcessedValues(const std::string& path, const ProcessedAxis& a, std::int64_t count,
                         std::vector<double>& out, std::string& error) {
  BinFile f;
  if (!f.Open(path)) {
    error = path + " does not exist!";
    return false;
  }
  const int width = a.doubles ? 8 : 4;
  std::vector<std::uint8_t> buf;
  if (count < 0 || f.Size() / width < count || !f.ReadAt(0, static_cast<std::size_t>(count * width), buf)) {
    error = path + " holds " + SizeText(f.Size()) + ", not the " + I(count) + " values its procs announce.";
    return false;
  }
  out.resize(static_cast<std::size_t>(count));
  for (std::size_t k = 0; k < out.size(); ++k) {
    const std::uint8_t* p = buf.data() + k * width;
    const double v = a.doubles ? (a.bigEndian ? F64BE(p) : F64LE(p)) : (a.bigEndian ? I32BE(p) : I32LE(p));
    out[k] = v * a.scale;
    if (!std::isfinite(out[k])) {
      error = path + " holds values that are not numbers.";
      return false;
    }
  }
  return true;
}

void DataReader::ReadBrukerProcessedParameters() {
  File_error = true;
  Out.datano = 1;
  Out.spectrum = true;
  ProcessedAxis a;
  std::string error;
  if (Set.processed.empty()) {
    Message(ExtractFileDir(Set.processedTrace) + " holds no procs: the spectrum has no axis.");
    return;
  }
  if (!ReadProcessedAxis(Set.processed, a, error)) {
    Message(error);
    return;
  }
  if (ExtractFileName(Set.processedTrace) != "1r") {
    Message(Set.processedTrace + " is a 2D spectrum: it opens in the 2D window.");
    return;
  }
  real_points = a.points;
  SetPointsFromReal();
  Out.fr = a.width;
  // Point 1 is at OFFSET; the centre point SI/2 + 1 half the width below it, SF at 0 ppm.
  const double centre = a.offset - a.width / (2 * a.frequency);
  Out.obsrf = a.frequency * (1 + centre * 1e-6);
  VendorAxis(centre);
  File_error = false;
}

void DataReader::ReadBrukerProcessedTrace(std::int32_t) {
  File_error = true;
  ProcessedAxis a;
  std::string error;
  std::vector<double> re, im;
  const std::string imag = ChangeFileExt(Set.processedTrace, "").substr(0, Set.processedTrace.size() - 1) + "i";
  if (!ReadProcessedAxis(Set.processed, a, error) || !ReadProcessedValues(Set.processedTrace, a, a.points, re, error)) {
    Message(error);
    return;
  }
  // Without 1i the spectrum is real; the phase then cannot be changed.
  if (!ReadProcessedValues(imag, a, a.points, im, error)) im.assign(re.size(), 0.0);
  const auto n = std::min<std::size_t>(re.size(), static_cast<std::size_t>(Out.o_points));
  for (std::size_t k = 0; k < n; ++k) {
    Out.sigr[k + 1] = re[k];
    Out.sigi[k + 1] = im[k];
  }
  Out.todat = 1;
  File_error = false;
}

}  // namespace sorvel
