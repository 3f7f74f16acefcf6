// Bruker: acqus text (.dmp) and fid/ser data (.dmd).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "dsp/GroupDelay.h"
#include "io/Reader.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"

namespace sorvel {

namespace {

// The processed spectrum's reference in pdata/<n>/procs: 0 ppm at SF MHz. Empty when the file
// cannot be read, has no SF, or its SF cannot belong to this acquisition (a folder of defaults
// copied from another experiment), which the user is told about with the file and the line.
std::optional<double> ProcessedZero(DataReader& F, const std::string& procs, double bf1) {
  TextLines t;
  if (!t.Open(procs)) return std::nullopt;
  int line = 0;
  while (!t.Eof()) {
    const std::string l = t.ReadLine();
    ++line;
    if (!KeyIs(l, "##$SF=")) continue;
    double sf = 0;
    if (!StrToFloatStrict(ValueText(l, 7), sf) || !std::isfinite(sf) || sf <= 0) {
      F.Message(procs + " line " + I(line) + ": '" + Trim(ValueText(l, 7)) +
                "' is no frequency; the ppm axis takes 0 ppm at BF1.");
      return std::nullopt;
    }
    // The reference moves 0 ppm by chemical shifts, never by a thousandth of the frequency.
    if (bf1 > 0 && std::fabs(sf / bf1 - 1) > 1e-3) {
      F.Message(procs + " line " + I(line) + ": SF= " + FloatToStr(sf) + " MHz does not belong to these data (BF1= " +
                FloatToStr(bf1) + " MHz); the ppm axis takes 0 ppm at BF1.");
      return std::nullopt;
    }
    return sf;
  }
  return std::nullopt;
}

}  // namespace

void DataReader::ReadBrukerParameters() {
  Out.datano = 1;
  Out.LF_Point = 0;
  GroupDelay = 0;
  double DECIM = 0, GRPDLY = 0, BF1 = 0;
  long long DSPFVS = 0;
  const std::string path = ParameterFile();
  // A file without these lines is read with the usual defaults, never with the last file's.
  endian = 0;
  D_size = 4;
  real_points = 0;
  File_error = true;

  TextLines t;
  if (!OpenText(t, path, "DMP File access error!!")) return;
  std::size_t lineStart = 0;
  try {
    while (!t.Eof()) {
      lineStart = t.Position();
      rdln = t.ReadByChars();
      const std::string& l = rdln;
      if (KeyIs(l, "##$TD=")) {
        RealPointsFromTD(ValueText(l, 7));
      } else if (KeyIs(l, "##$BYTORDA=")) {
        endian = StrToIntOrThrow(ValueText(l, 12)) != 0 ? 1 : 0;
      } else if (KeyIs(l, "##$DECIM=")) {
        DECIM = StrToFloatOrThrow(ValueText(l, 10));
      } else if (KeyIs(l, "##$DSPFVS=")) {
        DSPFVS = StrToIntOrThrow(ValueText(l, 11));
      } else if (KeyIs(l, "##$DTYPA=")) {
        D_size = StrToIntOrThrow(ValueText(l, 11)) == 2 ? 8 : 4;
      } else if (KeyIs(l, "##$GRPDLY=")) {
        GRPDLY = StrToFloatOrThrow(ValueText(l, 11));
      } else if (KeyIs(l, "##$SW_h=")) {
        Out.fr = StrToFloatOrThrow(ValueText(l, 9));
      } else if (KeyIs(l, "##$SFO1=")) {
        Out.obsrf = StrToFloatOrThrow(ValueText(l, 9));
      } else if (KeyIs(l, "##$SOLVENT=")) {
        Out.solvent = StoredName(ValueText(l, 12));
      } else if (KeyIs(l, "##$NUC1=")) {
        Out.nucleus = StoredName(ValueText(l, 9));
      } else if (KeyIs(l, "##$BF1=")) {
        // Only for the default axis: a value that does not read leaves the carrier at 0 ppm.
        if (!StrToFloatStrict(ValueText(l, 8), BF1) || !std::isfinite(BF1)) BF1 = 0;
      } else if (KeyIs(l, "rmp=") || KeyIs(l, "rmv=") || KeyIs(l, "rmp1=") || KeyIs(l, "rmv1=") ||
                 KeyIs(l, "p0 =") || KeyIs(l, "p1 =") || KeyIs(l, "rpp=") || AnalysisKey(l)) {
        ProcessingLine(l);
      }
    }
  } catch (const ConvertError& e) {
    // Which file, line and key: the value alone does not tell the user where to look.
    throw ConvertError(path + " line " + I(LineNumber(t.Data(), lineStart)) + ", " + Shown(rdln.substr(0, rdln.find('=') + 1)) + " " + e.what());
  }
  File_error = false;

  if (Out.points <= 0) {
    File_error = true;
    Message("Unable to get parameters! from " + path);
    return;
  }
  if (!CheckParameter(path, "SW_h (Hz)", Out.fr, 1e-3, 1e9) || !CheckParameter(path, "SFO1 (MHz)", Out.obsrf, 1e-3, 1e6))
    return;

  // The whole points of the filter delay are cut from the head; the exact delay is kept for the
  // phase that removes the rest.
  const std::optional<double> delay = dsp::BrukerGroupDelay(DECIM, DSPFVS, GRPDLY);
  GroupDelay = delay.value_or(0);
  if (DSPFVS >= 10 && DSPFVS <= 13) {
    Out.LF_Point = delay ? dsp::WholeDelayPoints(*delay) : 0;
  } else {
    const double g = std::clamp(GRPDLY, -static_cast<double>(MaxPoints), static_cast<double>(MaxPoints));
    Out.LF_Point = static_cast<std::int32_t>(Round(g));
  }

  // The spectrometer's axis: 0 ppm at SF of the processed spectrum, else at BF1.
  double zero = BF1;
  if (!Set.processed.empty())
    if (const auto sf = ProcessedZero(*this, Set.processed, BF1)) zero = *sf;
  if (zero > 0 && Out.obsrf > 0) VendorAxis((Out.obsrf / zero - 1) * 1e6);
}

void DataReader::ReadBrukerFid(std::int32_t nnn) {
  BinFile f;
  std::string path;
  if (!OpenCompanion(".dmd", f, &path)) return;
  File_error = true;
  if (real_points <= 0 || Out.o_points <= 0 || (D_size != 4 && D_size != 8)) {
    Message("DMD File access error!!");
    return;
  }
  // Each FID fills whole 1024-byte blocks; the last one of a file may come without its padding.
  const std::int64_t stored = 2LL * real_points * D_size;
  const std::int64_t perFid = ((stored - 1) / 1024 + 1) * 1024;
  std::int64_t n = f.Size() / perFid;
  if (f.Size() % perFid >= stored) ++n;
  const auto todat = static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX));
  std::int64_t pos = 0;
  if (todat > 1) {
    if (!FIDInRange(nnn, todat, path)) return;
    pos = (nnn - 1) * perFid;
  }

  // Not even one whole FID (a cut file, or a TD the file cannot hold) is refused with the sizes.
  const std::int64_t bytes = 2 * std::int64_t{Out.o_points} * D_size;
  std::vector<std::uint8_t> buf;
  if (!ReadFIDBytes(f, path, pos, todat < 1 ? stored : bytes, nnn, "DMD File access error!!", buf)) return;
  // Decode fully before touching the signal, so a bad value leaves the last FID in place.
  std::vector<double> v(2u * static_cast<std::size_t>(Out.o_points));
  const std::uint8_t* p = buf.data();
  for (double& x : v) {
    if (D_size == 8) x = endian ? F64BE(p) : F64LE(p);
    else x = endian ? I32BE(p) : I32LE(p);
    p += D_size;
    if (!std::isfinite(x)) {
      Message(path + " holds values that are not numbers.");
      return;
    }
  }
  for (std::int32_t j = 1; j <= Out.o_points; ++j) {
    Out.sigr[j] = v[2 * j - 2];
    Out.sigi[j] = v[2 * j - 1];
  }
  Out.todat = todat;
  File_error = false;
}

}  // namespace sorvel
