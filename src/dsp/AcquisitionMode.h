// How the t1 dimension of a 2D data set was acquired, and the per-increment arithmetic each mode
// needs before the ordinary transforms.
#pragma once

#include <optional>
#include <span>
#include <string_view>

namespace sorvel::dsp {

enum class AcquisitionMode : int {
  Hypercomplex = 0,  // States: a cosine and a sine FID per increment
  T1Real = 1,        // one FID per increment, transformed as it is
  StatesTPPI = 2,    // States with the receiver phase stepped every increment
  TPPI = 3,          // one real FID per increment at twice the rate, phase stepped by 90 degrees
  EchoAntiecho = 4,  // an echo and an anti-echo FID per increment (gradient selection)
  QF = 5,            // one phase-modulated FID per increment, shown in magnitude
};

inline constexpr AcquisitionMode AllAcquisitionModes[] = {
    AcquisitionMode::Hypercomplex, AcquisitionMode::T1Real, AcquisitionMode::StatesTPPI,
    AcquisitionMode::TPPI,         AcquisitionMode::EchoAntiecho, AcquisitionMode::QF};

// Name used on the command line and in reports: "hypercomplex", "t1-real", "states-tppi", "tppi",
// "echo-antiecho", "qf".
std::string_view ModeName(AcquisitionMode m);
// Also accepts "states" for hypercomplex and "magnitude" for qf.
std::optional<AcquisitionMode> ModeFromName(std::string_view name);
// FIDs that make one t1 increment.
int FidsPerIncrement(AcquisitionMode m);

// Turns an echo/anti-echo pair of complex FIDs (re1 + i im1 the echo, re2 + i im2 the anti-echo)
// into the cosine and the sine FID of States data, in place: first = echo + anti-echo,
// second = i (echo - anti-echo).
void EchoAntiechoToStates(std::span<double> re1, std::span<double> im1, std::span<double> re2,
                          std::span<double> im2);

}  // namespace sorvel::dsp
