/*
 * Reads the indirect-dimension (F1) acquisition parameters of a 2D data set into an F1Parameters,
 * choosing the reader by the file mask. Bruker sets are read from the parameter file's directory:
 * acqu2s or acqu2 gives the keys, and pdata/1/proc2s supplies a fallback mode and the reference
 * frequency. Varian sets are read by parameter name from procpar. Any value that is absent or not
 * a finite number leaves its field at the default, and any other mask yields a default
 * F1Parameters.
 */
#include "io/Acquisition2D.h"

#include <cmath>
#include <map>
#include <sstream>
#include <vector>

#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"
#include "io/Reading.h"
#include "io/Formats.h"

namespace sorvel {

using dsp::AcquisitionMode;

namespace {

// "##$KEY= value" lines of a Bruker parameter file.
std::map<std::string, std::string> JcampKeys(const std::string& text) {
  std::map<std::string, std::string> keys;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // Only "##$" lines with an "=" are kept; a key that repeats keeps its last value.
    if (line.rfind("##$", 0) != 0) continue;
    const auto eq = line.find('=');
    if (eq == std::string::npos) continue;
    // The key drops the "##$" prefix: "##$TD= 256" stores "TD" -> "256".
    keys[line.substr(3, eq - 3)] = Trim(line.substr(eq + 1));
  }
  return keys;
}

bool Number(const std::map<std::string, std::string>& k, const std::string& key, double& v) {
  auto it = k.find(key);
  return it != k.end() && StrToFloatStrict(it->second, v) && std::isfinite(v);
}

// FnMODE values outside 1..6 give no mode, so the caller falls back to MC2 from proc2s.
std::optional<AcquisitionMode> FromFnMODE(long long m) {
  switch (m) {
    case 1: return AcquisitionMode::QF;
    case 2:  // QSEQ: sequential quadrature, a real interferogram as TPPI
    case 3: return AcquisitionMode::TPPI;
    case 4: return AcquisitionMode::Hypercomplex;
    case 5: return AcquisitionMode::StatesTPPI;
    case 6: return AcquisitionMode::EchoAntiecho;
    default: return std::nullopt;
  }
}

std::optional<AcquisitionMode> FromMC2(long long m) {
  switch (m) {
    case 0: return AcquisitionMode::QF;
    case 1:
    case 2: return AcquisitionMode::TPPI;
    case 3: return AcquisitionMode::Hypercomplex;
    case 4: return AcquisitionMode::StatesTPPI;
    case 5: return AcquisitionMode::EchoAntiecho;
    default: return std::nullopt;
  }
}

F1Parameters Bruker(const std::string& dir) {
  F1Parameters p;
  std::string text, path;
  // acqu2s is tried first; text is cleared after each failed read, so if neither file can be read
  // the default parameters return without a source.
  for (const char* name : {"acqu2s", "acqu2"}) {
    path = dir + "/" + name;
    if (FileExists(path) && ReadWholeFile(path, text)) break;
    text.clear();
  }
  if (text.empty()) return p;
  const auto k = JcampKeys(text);
  p.source = path;
  double td = 0, sw = 0, sfo1 = 0, in0 = 0, bf1 = 0, fn = 0;
  // The upper bound keeps the cast within int32; a fractional TD is truncated.
  if (Number(k, "TD", td) && td > 0 && td < 1e9) p.fids = static_cast<std::int32_t>(td);
  if (Number(k, "SFO1", sfo1) && sfo1 > 0) p.frequency = sfo1;
  if (Number(k, "FnMODE", fn)) p.mode = FromFnMODE(static_cast<long long>(fn));
  if (!p.mode) {
    std::string proc;
    double mc2 = 0;
    if (ReadWholeFile(dir + "/pdata/1/proc2s", proc) && Number(JcampKeys(proc), "MC2", mc2))
      p.mode = FromMC2(static_cast<long long>(mc2));
  }
  // SW is in ppm, so it is scaled by SFO1 in MHz to give Hz: SW 10 at 500 MHz gives 5000 Hz. This
  // needs SFO1, which is read first.
  if (Number(k, "SW", sw) && sw > 0 && p.frequency > 0) {
    p.sw = sw * p.frequency;
  } else if (Number(k, "IN0", in0) && in0 > 0) {
    // Increments of IN0 span 1/IN0; a real (TPPI) interferogram only half of that.
    p.sw = 1 / in0;
    // IN0 = 0.0001 s gives 10000 Hz, halved to 5000 Hz for TPPI.
    if (p.mode == AcquisitionMode::TPPI) p.sw /= 2;
  }
  // 0 ppm at SF of the processed F1 dimension, else at the base frequency.
  std::string proc;
  double sf = 0;
  // SF is taken only within 0.1% of SFO1; when no frequency was read, sf/0 is infinite and BF1 is
  // used.
  if (ReadWholeFile(dir + "/pdata/1/proc2s", proc) && Number(JcampKeys(proc), "SF", sf) && sf > 0 &&
      std::fabs(sf / p.frequency - 1) < 1e-3)
    bf1 = sf;
  else
    Number(k, "BF1", bf1);
  if (bf1 > 0 && p.frequency > 0) {
    // SFO1 500.13 and BF1 500.0 give a carrier of 260 ppm.
    p.carrierPPM = (p.frequency / bf1 - 1) * 1e6;
    p.hasCarrier = true;
  }
  return p;
}

// Values of one procpar parameter: the line after its name holds the count and the values.
std::vector<std::string> ProcparValues(const std::string& text, const std::string& name) {
  // The parameter name must be the first word of a line. The next line holds the count, then that
  // many values, and a quoted value is read up to its closing quote. Only the first match is used,
  // and a missing or unreadable count gives an empty list.
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream l(line);
    std::string first;
    if (!(l >> first) || first != name) continue;
    std::string values;
    if (!std::getline(in, values)) break;
    std::vector<std::string> out;
    std::istringstream v(values);
    long long n = 0;
    if (!(v >> n)) break;
    for (long long i = 0; i < n; ++i) {
      std::string w;
      v >> std::ws;
      if (v.peek() == '"') {
        v.get();
        std::getline(v, w, '"');
      } else if (!(v >> w)) {
        break;
      }
      out.push_back(w);
    }
    return out;
  }
  return {};
}

F1Parameters Varian(const std::string& procpar) {
  F1Parameters p;
  std::string text;
  if (!ReadWholeFile(procpar, text)) return p;
  auto number = [&](const std::string& name, double& v) {
    const auto vals = ProcparValues(text, name);
    return !vals.empty() && StrToFloatStrict(vals[0], v) && std::isfinite(v);
  };
  double ni = 0, sw1 = 0, f = 0, arraydim = 0;
  // Without ni >= 2 the result carries no source.
  if (!number("ni", ni) || ni < 2) return p;  // not a 2D acquisition
  p.source = procpar;
  if (number("sw1", sw1) && sw1 > 0) p.sw = sw1;
  const auto src = ProcparValues(text, "refsource1");
  // refsource1 names the parameter that holds the F1 frequency; sfrq is used when it is absent or
  // unreadable.
  const std::string freqName = src.empty() ? "sfrq" : src[0];
  if ((number(freqName, f) || number("sfrq", f)) && f > 0) p.frequency = f;
  const auto phase = ProcparValues(text, "phase");
  if (phase.size() == 2) p.mode = AcquisitionMode::Hypercomplex;
  else if (phase.size() == 1 && phase[0] == "3") p.mode = AcquisitionMode::TPPI;
  if (number("arraydim", arraydim) && arraydim >= 1) p.fids = static_cast<std::int32_t>(arraydim);
  // The States combination the spectrometer's own processing uses: Re = R1, Im = +-R2.
  if (const auto coef = ProcparValues(text, "f1coef"); coef.size() == 1) {
    std::istringstream c(coef[0]);
    double k[8] = {};
    int n = 0;
    while (n < 8 && c >> k[n]) ++n;
    // Only the exact pattern "1 0 0 0 0 0 +-1 0" is accepted, and the sign of the seventh value is
    // kept.
    if (n == 8 && k[0] == 1 && k[1] == 0 && k[2] == 0 && k[3] == 0 && k[4] == 0 && k[5] == 0 && std::fabs(k[6]) == 1 && k[7] == 0)
      p.secondSign = k[6];
  }
  // When no phase is given, ni 128 with arraydim 256 gives Hypercomplex, and any other count gives
  // T1Real.
  if (!p.mode) p.mode = p.fids == 2 * static_cast<std::int32_t>(ni) ? AcquisitionMode::Hypercomplex
                                                                    : AcquisitionMode::T1Real;
  // The F1 axis: its right edge at (rfp1 - rfl1) / reffrq1 ppm.
  double rfl1 = 0, rfp1 = 0, reffrq1 = 0;
  if (p.sw > 0 && number("rfl1", rfl1) && number("rfp1", rfp1) && number("reffrq1", reffrq1) && reffrq1 > 0) {
    // sw 5000, rfp1 0, rfl1 2500 and reffrq1 500 give a carrier of 0.
    p.carrierPPM = (p.sw / 2 + rfp1 - rfl1) / reffrq1;
    p.hasCarrier = true;
  }
  return p;
}

}  // namespace

F1Parameters ReadF1Parameters(const std::string& parameterFile, const std::string& mask) {
  if (mask == ".dmp" || mask == BrukerFolderKey) {
    // A file name without a directory part is looked up in ".".
    std::string dir = ExtractFileDir(parameterFile);
    return Bruker(dir.empty() ? "." : dir);
  }
  if (mask == ".vnp" || mask == VarianFolderKey) return Varian(parameterFile);
  return {};
}

}  // namespace sorvel
