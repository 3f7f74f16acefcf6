// Benchtop data folders: acqu.par (text, "key = value") beside data.1d (a 32-byte header of eight
// little-endian words, then little-endian singles: the time axis, then the FID as real and
// imaginary pairs). A folder of such folders is a series in time: the reaction followed
// acquisition by acquisition, each member at its startTime.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "io/Reader.h"
#include "io/Spinsolve.h"

namespace sorvel {

namespace {

constexpr std::int64_t HeaderBytes = 32;

struct BenchtopParameters {
  std::optional<double> dwellUs, bandwidthKHz, b1Freq, lowestFrequency;
  std::optional<long long> points;
  std::string startTime;
};

std::string Unquoted(std::string v) {
  v = Trim(v);
  if (v.size() >= 2 && v.front() == '"' && v.back() == '"') v = v.substr(1, v.size() - 2);
  return v;
}

// Seconds since 1970 of "2025-08-05T10:39:36.371" (the instrument's local time, read as UTC:
// only differences between members matter). Empty when it is no such time.
std::optional<double> Seconds(const std::string& t) {
  int Y = 0, M = 0, D = 0, h = 0, m = 0;
  double s = 0;
  if (std::sscanf(t.c_str(), "%d-%d-%dT%d:%d:%lf", &Y, &M, &D, &h, &m, &s) != 6) return std::nullopt;
  if (Y < 1970 || Y > 9999 || M < 1 || M > 12 || D < 1 || D > 31 || h < 0 || h > 23 || m < 0 || m > 59 || s < 0 ||
      s >= 61)
    return std::nullopt;
  // Days from the civil date (proleptic Gregorian).
  const int y = Y - (M <= 2);
  const int era = y / 400;
  const int yoe = y - era * 400;
  const int doy = (153 * (M + (M > 2 ? -3 : 9)) + 2) / 5 + D - 1;
  const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  const long long days = static_cast<long long>(era) * 146097 + doe - 719468;
  return static_cast<double>(days) * 86400.0 + h * 3600.0 + m * 60.0 + s;
}

}  // namespace

std::vector<double> SpinsolveStartTimes(const std::vector<std::string>& folders) {
  std::vector<double> times;
  for (const std::string& folder : folders) {
    TextLines m;
    std::optional<double> at;
    if (m.Open(folder + "/acqu.par")) {
      while (!m.Eof() && !at) {
        const std::string l = m.ReadLine();
        const auto eq = l.find('=');
        if (eq != std::string::npos && Trim(l.substr(0, eq)) == "startTime") at = Seconds(Unquoted(l.substr(eq + 1)));
      }
    }
    if (!at) return {};
    times.push_back(*at);
  }
  const double first = times.empty() ? 0 : times.front();
  for (double& t : times) t -= first;
  return times;
}

void DataReader::ReadSpinsolveParameters() {
  File_error = true;
  Out.datano = 1;
  real_points = 0;
  const std::string path = ParameterFile();
  TextLines t;
  if (!OpenText(t, path, "acqu.par File access error!!")) return;
  BenchtopParameters p;
  auto number = [&](const std::string& key, const std::string& v) -> std::optional<double> {
    double x = 0;
    if (StrToFloatStrict(Trim(v), x)) return x;
    Message(path + ": " + key + " = '" + Shown(v) + "' is not a number.");
    return std::nullopt;
  };
  while (!t.Eof()) {
    rdln = t.ReadLine();
    if (ProcessingLine(rdln)) continue;
    const auto eq = rdln.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = Trim(rdln.substr(0, eq)), value = rdln.substr(eq + 1);
    if (key == "dwellTime") p.dwellUs = number(key, value);
    else if (key == "bandwidth") p.bandwidthKHz = number(key, value);
    else if (key == "b1Freq") p.b1Freq = number(key, value);
    else if (key == "lowestFrequency") p.lowestFrequency = number(key, value);
    else if (key == "nrPnts") {
      if (const auto v = number(key, value)) p.points = std::llround(std::clamp(*v, -1.0, 4e9));
    } else if (key == "startTime") {
      p.startTime = Unquoted(value);
    }
  }
  // The spectral width: the dwell time states it exactly; the bandwidth is rounded to kHz.
  double width = 0;
  if (p.dwellUs && *p.dwellUs != 0) width = 1e6 / *p.dwellUs;
  else if (p.bandwidthKHz) width = *p.bandwidthKHz * 1000;
  if (!p.b1Freq || !CheckParameter(path, "b1Freq (MHz)", *p.b1Freq, 1e-3, 1e6) ||
      !CheckParameter(path, p.dwellUs ? "dwellTime (us)" : "bandwidth (kHz)", width, 1e-3, 1e9))
    return;
  Out.fr = width;
  Out.obsrf = *p.b1Freq;
  if (!p.points || *p.points < 1 || *p.points > INT32_MAX) {
    Message("Unable to get parameters! from " + path);
    return;
  }
  real_points = static_cast<std::int32_t>(*p.points);
  SetPointsFromReal();
  // The right edge of the spectrum is lowestFrequency Hz from b1Freq: the centre is half the
  // width above it.
  if (p.lowestFrequency && std::isfinite(*p.lowestFrequency)) {
    const double centre = (*p.lowestFrequency + width / 2) / *p.b1Freq;
    Out.obsrf = *p.b1Freq * (1 + centre * 1e-6);
    VendorAxis(centre);
  }

  // A series: every member's start time, in seconds from the first.
  Out.todat = SeriesFolders.empty() ? 1 : static_cast<std::int32_t>(std::min<std::size_t>(SeriesFolders.size(), INT32_MAX));
  Out.memberTimes = SpinsolveStartTimes(SeriesFolders);
  File_error = false;
}

void DataReader::ReadSpinsolveFid(std::int32_t nnn) {
  File_error = true;
  std::string path = Set.data;
  if (!SeriesFolders.empty()) {
    if (!FIDInRange(nnn, static_cast<std::int64_t>(SeriesFolders.size()), Out.DataFile)) return;
    path = SeriesFolders[static_cast<std::size_t>(nnn - 1)] + "/data.1d";
  }
  BinFile f;
  std::uint8_t head[HeaderBytes] = {};
  if (!f.Open(path) || !f.ReadAt(0, HeaderBytes, head)) {
    Message(path + " does not exist!");
    return;
  }
  const std::int64_t xDim = I32LE(head + 16);
  // The time axis and the complex points: three singles a point.
  if (xDim < 1 || f.Size() != HeaderBytes + 12 * xDim) {
    Message(path + " holds " + SizeText(f.Size()) + ", not the " + I(xDim) +
            " points of time axis and FID its header announces.");
    return;
  }
  if (xDim != real_points) {
    Message(path + " holds " + I(xDim) + " points, but acqu.par states " + I(real_points) + ".");
    return;
  }
  std::vector<std::uint8_t> buf;
  const std::int64_t n = Out.o_points;
  if (!ReadFIDBytes(f, path, HeaderBytes + 4 * xDim, 8 * n, nnn, "data.1d File access error!!", buf)) return;
  for (std::int64_t j = 0; j < n; ++j) {
    const double re = F32LE(buf.data() + 8 * j), im = F32LE(buf.data() + 8 * j + 4);
    if (!std::isfinite(re) || !std::isfinite(im)) {
      Message(path + " holds values that are not numbers.");
      return;
    }
    Out.sigr[static_cast<std::size_t>(j + 1)] = re;
    // The program's transform takes the opposite sense of the imaginary part.
    Out.sigi[static_cast<std::size_t>(j + 1)] = -im;
  }
  File_error = false;
}

}  // namespace sorvel
