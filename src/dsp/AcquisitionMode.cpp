/*
 * Maps acquisition modes to and from their command-line names, gives the number of FIDs per t1
 * increment, and turns echo/anti-echo FID pairs into States form in place. ModeFromName reuses
 * ModeName over AllAcquisitionModes, so the two directions stay in step.
 */
#include "dsp/AcquisitionMode.h"

#include <algorithm>

namespace sorvel::dsp {

std::string_view ModeName(AcquisitionMode m) {
  switch (m) {
    case AcquisitionMode::Hypercomplex: return "hypercomplex";
    case AcquisitionMode::T1Real: return "t1-real";
    case AcquisitionMode::StatesTPPI: return "states-tppi";
    case AcquisitionMode::TPPI: return "tppi";
    case AcquisitionMode::EchoAntiecho: return "echo-antiecho";
    case AcquisitionMode::QF: return "qf";
  }
  // Reached only for a value outside the listed enumerators, which is reported as hypercomplex.
  return "hypercomplex";
}

std::optional<AcquisitionMode> ModeFromName(std::string_view name) {
  // A mode missing from AllAcquisitionModes would be printable but not parsable.
  for (AcquisitionMode m : AllAcquisitionModes)
    if (ModeName(m) == name) return m;
  if (name == "states") return AcquisitionMode::Hypercomplex;
  if (name == "magnitude") return AcquisitionMode::QF;
  return std::nullopt;
}

int FidsPerIncrement(AcquisitionMode m) {
  switch (m) {
    case AcquisitionMode::Hypercomplex:
    case AcquisitionMode::StatesTPPI:
    case AcquisitionMode::EchoAntiecho:
      return 2;
    default:
      return 1;
  }
}

void EchoAntiechoToStates(std::span<double> re1, std::span<double> im1, std::span<double> re2,
                          std::span<double> im2) {
  // Only the first n points, the shortest span's length, are converted; any longer tail is left as
  // it was.
  const std::size_t n = std::min({re1.size(), im1.size(), re2.size(), im2.size()});
  for (std::size_t k = 0; k < n; ++k) {
    // All four are read before any write because each output overwrites an input. Example: echo
    // 3+1i, anti-echo 1+2i gives 4+3i and 1+2i.
    const double er = re1[k], ei = im1[k], ar = re2[k], ai = im2[k];
    re1[k] = er + ar;
    im1[k] = ei + ai;
    // i * (e - a)
    re2[k] = ai - ei;
    im2[k] = er - ar;
  }
}

}  // namespace sorvel::dsp
