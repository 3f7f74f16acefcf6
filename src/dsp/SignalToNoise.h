// Signal-to-noise ratio of a real spectrum: the height of a line over the noise of a region
// without signal.
//
// Definitions (both regions are ranges of points, 1-based, in either order):
// - level: the mean of the noise region;
// - height: the largest value of the signal region (the vertex of the parabola through it and
//   its neighbours) minus the level;
// - rms noise: the root mean square of the noise region about its level;
// - SNR = height / (2 x rms noise), the convention spectrometers report (the noise taken as the
//   band from -rms to +rms); height over the rms alone is twice as large;
// - the detrended variant, as spectrometer software reports it: the noise is the standard
//   deviation of the noise region after a least-squares straight line (or parabola) is removed,
//   with n - 2 (n - 3) degrees of freedom, SNR = height / (2 x sd). On a flat, white noise
//   region both agree to within a factor sqrt(n / (n - k)); on a tilted or curved one the
//   detrended noise is smaller and its SNR larger, since the trend is not counted as noise.
#pragma once

#include <span>

#include "dsp/AnalysisStatus.h"
#include "dsp/SpectrumAxis.h"

namespace sorvel::dsp {

struct SignalToNoise {
  AnalysisStatus status;
  double position = 0;      // of the highest point of the signal region, 1-based, fractional
  double height = 0;        // above the level
  double level = 0;         // mean of the noise region
  double rms = 0;           // noise rms about the level
  double sdLine = 0;        // noise sd after a straight line is removed
  double sdParabola = 0;    // noise sd after a parabola is removed
  double snr = 0;           // height / (2 rms)
  double snrLine = 0;       // height / (2 sdLine)
  double snrParabola = 0;   // height / (2 sdParabola)
};

// Fault::NoSignal for an empty signal region, Fault::NoNoiseRegion when the noise region holds
// fewer than 4 points (the parabola needs one more than its three terms).
SignalToNoise MeasureSignalToNoise(std::span<const double> y, PointRange signal, PointRange noise);

}  // namespace sorvel::dsp
