#include "dsp/SolventTable.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <string>

#include "dsp/Noise.h"
#include "dsp/Peaks.h"
#include "dsp/ProcessingChain.h"

namespace sorvel::dsp {

namespace {

// shift, nuclei coupled, fluorine, coupling (Hz)
constexpr SolventLine Singlet(double shift) { return {shift, 0, false, 0}; }
constexpr SolventLine ByDeuterium(double shift, int n, double j) { return {shift, n, false, j}; }
constexpr SolventLine ByFluorine(double shift, int n, double j) { return {shift, n, true, j}; }

constexpr SolventLine ReferenceZero[] = {Singlet(0)};
constexpr SolventLine ChloroformH[] = {Singlet(7.26)};
constexpr SolventLine ChloroformC[] = {ByDeuterium(77.16, 1, 32.0)};
constexpr SolventLine AcetoneH[] = {ByDeuterium(2.05, 2, 2.2)};
constexpr SolventLine AcetoneC[] = {ByDeuterium(29.84, 3, 19.4), Singlet(206.26)};
constexpr SolventLine AcetonitrileH[] = {ByDeuterium(1.94, 2, 2.5)};
constexpr SolventLine AcetonitrileC[] = {ByDeuterium(1.32, 3, 21.0), Singlet(118.26)};
constexpr SolventLine BenzeneH[] = {Singlet(7.16)};
constexpr SolventLine BenzeneC[] = {ByDeuterium(128.06, 1, 24.3)};
constexpr SolventLine DichloromethaneH[] = {ByDeuterium(5.32, 1, 1.0)};
constexpr SolventLine DichloromethaneC[] = {ByDeuterium(53.84, 2, 27.2)};
constexpr SolventLine DmsoH[] = {ByDeuterium(2.50, 2, 1.9)};
constexpr SolventLine DmsoC[] = {ByDeuterium(39.52, 3, 21.0)};
constexpr SolventLine MethanolH[] = {ByDeuterium(3.31, 2, 1.7), Singlet(4.87)};
constexpr SolventLine MethanolC[] = {ByDeuterium(49.00, 3, 21.4)};
constexpr SolventLine WaterH[] = {Singlet(4.79)};
// THF, toluene and pyridine lines are broad multiplets of several couplings: taken as singlets.
constexpr SolventLine ThfH[] = {Singlet(3.58), Singlet(1.72)};
constexpr SolventLine ThfC[] = {ByDeuterium(67.21, 2, 22.2), ByDeuterium(25.31, 2, 20.4)};
constexpr SolventLine TolueneH[] = {ByDeuterium(2.08, 2, 2.3), Singlet(7.09), Singlet(7.01), Singlet(6.97)};
constexpr SolventLine TolueneC[] = {ByDeuterium(20.43, 3, 19.0), ByDeuterium(125.13, 1, 24.0),
                                    ByDeuterium(127.96, 1, 24.0), ByDeuterium(128.87, 1, 24.0), Singlet(137.48)};
constexpr SolventLine PyridineH[] = {Singlet(8.74), Singlet(7.58), Singlet(7.22)};
constexpr SolventLine PyridineC[] = {ByDeuterium(150.35, 1, 27.5), ByDeuterium(135.91, 1, 24.5),
                                     ByDeuterium(123.87, 1, 25.0)};
constexpr SolventLine TfaH[] = {Singlet(11.50)};
constexpr SolventLine TfaC[] = {ByFluorine(164.20, 3, 44.0), ByFluorine(116.60, 3, 283.0)};

const Solvent Table[] = {
    {"CDCl3", ChloroformH, ChloroformC},
    {"DMSO-d6", DmsoH, DmsoC},
    {"D2O", WaterH, {}},
    {"CD3OD", MethanolH, MethanolC},
    {"acetone-d6", AcetoneH, AcetoneC},
    {"C6D6", BenzeneH, BenzeneC},
    {"CD3CN", AcetonitrileH, AcetonitrileC},
    {"CD2Cl2", DichloromethaneH, DichloromethaneC},
    {"THF-d8", ThfH, ThfC},
    {"toluene-d8", TolueneH, TolueneC},
    {"pyridine-d5", PyridineH, PyridineC},
    {"TFA-d", TfaH, TfaC},
    {"TMS", ReferenceZero, ReferenceZero},
    {"DSS", ReferenceZero, ReferenceZero},
};

// Names as spectrometers and users write them, lower case, letters and digits only.
struct Alias {
  const char* name;
  int solvent;  // index into Table
};
const Alias Aliases[] = {
    {"cdcl3", 0}, {"chloroformd", 0}, {"chloroformd1", 0}, {"chloroform", 0}, {"deuterochloroform", 0},
    {"dmso", 1}, {"dmsod6", 1}, {"d6dmso", 1}, {"dimethylsulfoxide", 1}, {"dimethylsulfoxided6", 1},
    {"dimethylsulphoxide", 1}, {"dimethylsulphoxided6", 1}, {"cd3socd3", 1},
    {"d2o", 2}, {"h2od2o", 2}, {"d2oh2o", 2}, {"deuteriumoxide", 2}, {"water", 2}, {"heavywater", 2},
    {"cd3od", 3}, {"meod", 3}, {"methanold4", 3}, {"methanol", 3}, {"methanold", 3},
    {"acetone", 4}, {"acetoned6", 4}, {"d6acetone", 4}, {"cd3cocd3", 4},
    {"c6d6", 5}, {"benzene", 5}, {"benzened6", 5}, {"d6benzene", 5},
    {"cd3cn", 6}, {"acetonitrile", 6}, {"acetonitriled3", 6}, {"mecn", 6},
    {"cd2cl2", 7}, {"dichloromethane", 7}, {"dichloromethaned2", 7}, {"methylenechloride", 7},
    {"methylenechlorided2", 7}, {"dcm", 7},
    {"thf", 8}, {"thfd8", 8}, {"d8thf", 8}, {"tetrahydrofuran", 8}, {"tetrahydrofurand8", 8},
    {"toluene", 9}, {"toluened8", 9}, {"d8toluene", 9}, {"tol", 9}, {"c7d8", 9},
    {"pyridine", 10}, {"pyridined5", 10}, {"d5pyridine", 10}, {"pyr", 10}, {"c5d5n", 10},
    {"tfa", 11}, {"tfad", 11}, {"trifluoroaceticacid", 11}, {"trifluoroaceticacidd", 11}, {"cf3cood", 11},
    {"tms", 12}, {"tetramethylsilane", 12},
    {"dss", 13}, {"tsp", 13},
};

std::string Normalised(std::string_view s) {
  std::string out;
  for (char c : s)
    if (std::isalnum(static_cast<unsigned char>(c))) out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

constexpr double CandidateLevel = 5;  // noise deviations above the median of the searched range

struct Found {
  double centre = 0;
  int lines = 0;
};

// The peak nearest `at` within `tol` points, if any.
const Peak* Near(const std::vector<Peak>& peaks, double at, double tol) {
  const Peak* best = nullptr;
  for (const Peak& p : peaks)
    if (std::abs(p.index - at) <= tol && (!best || std::abs(p.index - at) < std::abs(best->index - at))) best = &p;
  return best;
}

// Whether peak c, taken as line k of the pattern, is part of the whole multiplet; its centre.
std::optional<Found> Multiplet(const std::vector<Peak>& peaks, const Peak& c, std::size_t k,
                               const std::vector<double>& pattern, double j0, double level) {
  const std::size_t m = pattern.size();
  // The splitting, measured to the neighbouring line(s) of the pattern.
  double jSum = 0;
  int jCount = 0;
  for (int side : {-1, 1}) {
    const auto nb = static_cast<std::ptrdiff_t>(k) + side;
    if (nb < 0 || nb >= static_cast<std::ptrdiff_t>(m)) continue;
    const Peak* p = Near(peaks, c.index + side * j0, 0.25 * j0);
    if (!p) return std::nullopt;
    jSum += std::abs(p->index - c.index);
    ++jCount;
  }
  if (jCount == 0) return std::nullopt;
  const double j = jSum / jCount;
  const double tol = std::max(1.0, 0.1 * j);
  Found f;
  double sum = 0;
  for (std::size_t i = 0; i < m; ++i) {
    const double at = c.index + (static_cast<double>(i) - static_cast<double>(k)) * j;
    const double expected = c.height * pattern[i] / pattern[k];
    if (i == k) {
      sum += c.index;
      ++f.lines;
      continue;
    }
    // A line the level hides need not be there, but no line may stand taller than the pattern
    // allows: then c is not the multiplet's tallest line.
    const Peak* p = Near(peaks, at, tol);
    if (p && p->height > 2 * expected) return std::nullopt;
    if (expected < level && !p) continue;
    if (!p || p->height < 0.5 * expected) return std::nullopt;
    sum += p->index;
    ++f.lines;
  }
  f.centre = sum / f.lines;
  return f;
}

// Full width at half height of the peak at index c (0-based) of y, above `base`: the crossings
// on either side, or twice the one side where the other meets a valley first.
double HalfHeightWidth(std::span<const double> y, const Peak& c, double base) {
  const double half = base + 0.5 * (c.height - base);
  const auto n = static_cast<std::ptrdiff_t>(y.size());
  const auto top = static_cast<std::ptrdiff_t>(std::lround(c.index));
  auto side = [&](int dir) -> double {
    for (std::ptrdiff_t i = top; i + dir >= 0 && i + dir < n; i += dir) {
      const double a = y[static_cast<std::size_t>(i)], b = y[static_cast<std::size_t>(i + dir)];
      if (b <= half) return std::abs(static_cast<double>(i) + dir * (a - half) / (a - b) - c.index);
      if (b > a) return -1;
    }
    return -1;
  };
  const double l = side(-1), r = side(1);
  if (l > 0 && r > 0) return l + r;
  return 2 * std::max(l, r);
}

double Median(std::span<const double> y) {
  std::vector<double> v(y.begin(), y.end());
  std::nth_element(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(v.size() / 2), v.end());
  return v[v.size() / 2];
}

}  // namespace

std::span<const Solvent> Solvents() { return Table; }

const Solvent* FindSolvent(std::string_view name) {
  const std::string key = Normalised(name);
  if (key.empty()) return nullptr;
  const Alias* best = nullptr;
  std::size_t bestLength = 0;
  for (const Alias& a : Aliases) {
    const std::string_view alias = a.name;
    if (key == alias) return &Table[a.solvent];
    if (alias.size() >= 4 && key.starts_with(alias) && alias.size() > bestLength) {
      best = &a;
      bestLength = alias.size();
    }
  }
  return best ? &Table[best->solvent] : nullptr;
}

std::optional<Nucleus> NucleusFromName(std::string_view name) {
  const std::string key = Normalised(name);
  if (key == "1h" || key == "h1" || key == "h" || key == "proton") return Nucleus::H1;
  if (key == "13c" || key == "c13" || key == "carbon") return Nucleus::C13;
  return std::nullopt;
}

std::vector<double> MultipletPattern(const SolventLine& line) {
  std::vector<double> p{1};
  const std::vector<double> factor = line.fluorine ? std::vector<double>{1, 1} : std::vector<double>{1, 1, 1};
  for (int n = 0; n < line.coupled; ++n) {
    std::vector<double> next(p.size() + factor.size() - 1, 0);
    for (std::size_t i = 0; i < p.size(); ++i)
      for (std::size_t j = 0; j < factor.size(); ++j) next[i + j] += p[i] * factor[j];
    p = std::move(next);
  }
  return p;
}

SolventMatch FindSolventLine(std::span<const double> y, const PpmAxis& axis, const SolventLine& line, double window) {
  SolventMatch r;
  r.shift = line.shift;
  const auto n = static_cast<std::int32_t>(y.size());
  if (!axis.usable() || !(axis.mhz > 0)) {
    r.status = AnalysisFail(AnalysisFault::NoAxis);
    return r;
  }
  if (n < 8) {
    r.status = AnalysisFail(AnalysisFault::TooShort, n);
    return r;
  }
  if (const std::int32_t bad = FirstNotFinite(y)) {
    r.status = AnalysisFail(AnalysisFault::NotFinite, bad);
    return r;
  }
  const std::vector<double> pattern = MultipletPattern(line);
  const std::size_t m = pattern.size();
  const double j0 = line.coupling / axis.HzPerPoint();  // points
  const bool resolved = m > 1 && j0 >= 2;
  // Search the window and, beyond it, the outer lines of a multiplet centred at its edge.
  const double reach = std::abs(window) + (resolved ? 1.3 * j0 * static_cast<double>(m) / 2 : 0) * std::abs(axis.ppmPerPoint);
  const PointRange span = axis.Between(line.shift - reach, line.shift + reach, n);
  if (span.size() < 3) {
    r.status = AnalysisFail(AnalysisFault::LineNotFound);
    return r;
  }
  // Peaks over the searched points, in points of the whole spectrum (0-based).
  const auto part = y.subspan(static_cast<std::size_t>(span.first - 1), static_cast<std::size_t>(span.size()));
  const double level = CandidateLevel * EstimateNoise(y).sd;
  const double floor = Median(part) + level;  // candidates stand this high
  std::vector<Peak> peaks = PickPeaks(part, floor, 100000).peaks;
  for (Peak& p : peaks) p.index += span.first - 1;

  std::optional<Found> best;
  double bestDistance = 0;
  const double top = *std::max_element(pattern.begin(), pattern.end());
  const double base = Median(part);
  // A satellite (13C of the solvent, 29Si or 13C of TMS: a few per cent of its line, a few to a
  // hundred Hz away) is no candidate, however near the expected shift it lies.
  const double satelliteReach = 120 / axis.HzPerPoint();
  auto satellite = [&](const Peak& c) {
    return std::any_of(peaks.begin(), peaks.end(), [&](const Peak& o) {
      return std::abs(o.index - c.index) <= satelliteReach && o.height - base >= 20 * (c.height - base);
    });
  };
  for (const Peak& c : peaks) {
    if (satellite(c)) continue;
    std::vector<Found> options;
    // A line wider than the splitting hides its multiplet (broad lines, strong broadening): its
    // top stands for the centre.
    if (!resolved || HalfHeightWidth(y, c, base) > 1.5 * j0) {
      options.push_back({c.index, 1});
    } else {
      for (std::size_t k = 0; k < m; ++k) {
        if (pattern[k] != top) continue;
        if (auto f = Multiplet(peaks, c, k, pattern, j0, level)) options.push_back(*f);
      }
    }
    for (const Found& f : options) {
      const double d = std::abs(axis.Ppm(f.centre + 1) - line.shift);
      if (d > std::abs(window)) continue;
      if (!best || d < bestDistance) {
        best = f;
        bestDistance = d;
      }
    }
  }
  if (!best) {
    r.status = AnalysisFail(AnalysisFault::LineNotFound);
    return r;
  }
  r.point = best->centre + 1;
  r.found = axis.Ppm(r.point);
  r.correction = line.shift - r.found;
  r.lines = best->lines;
  return r;
}

}  // namespace sorvel::dsp
