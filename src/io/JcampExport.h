// A processed 1D spectrum as a JCAMP-DX file: "##XYDATA=(X++(R..R))" in DIFDUP form with the
// observe frequency, the shift reference and the processing as "##$" lines, so that other NMR
// programs read it with its axis.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace sorvel {

struct JcampSpectrum {
  std::string title;
  std::vector<double> values;  // the real spectrum; the first point has the highest shift
  double observeMHz = 0;       // the frequency of 0 ppm
  double firstPpm = 0;         // the shift of the first point
  double ppmPerPoint = 0;      // the shift of point k is firstPpm - k * ppmPerPoint
  std::string nucleus;         // "1H" and the like; empty when unknown
  // The processing, as "##$KEY= value" lines (keys without "##$").
  std::vector<std::pair<std::string, std::string>> processing;
};

// The file's text, lines ending in CR LF; empty when the spectrum has no points or no axis.
std::string JcampSpectrumText(const JcampSpectrum& s);

// The DIFDUP form of integer ordinates, one line of at most 80 characters per group, each line
// opened by its abscissa (`x(k)`, the abscissa of point k) and closed by the check value the next
// line repeats. Exposed for the tests of the encoding.
std::string DifDupLines(const std::vector<long long>& y, double (*x)(long long, const void*), const void* context);

}  // namespace sorvel
