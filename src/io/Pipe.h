// NMRPipe files: a header of 512 singles, then the data as singles in the header's byte order.
// A 1D file holds one vector (its real part, then its imaginary part when it is complex); a 2D
// file holds its rows one after the other. The axis of each dimension is its spectral width
// (SW, Hz), observe frequency (OBS, MHz) and the frequency of its last point (ORIG, Hz).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace sorvel {

struct PipeAxis {
  std::int32_t size = 0;     // points (complex points when complex)
  bool complex = false;
  double sw = 0;             // Hz
  double obs = 0;            // MHz
  double orig = 0;           // Hz of the last point
  bool frequency = true;     // a spectrum (FTFLAG 1), else a time domain
  std::string label;         // up to 8 characters ("1H", "X")
  // The shift of point k (0-based) in ppm: the first point is the highest.
  double Ppm(double k) const;
  // ORIG for an axis whose point k (0-based) lies at `ppm`.
  void SetOrigin(double k, double ppm);
};

struct PipeData {
  int dims = 1;                 // 1 or 2
  PipeAxis x;                   // the direct dimension (F2): along a row
  PipeAxis y;                   // the indirect dimension (F1): down the rows (2D only)
  // 1D: x.size values each. 2D: y.size rows of x.size real values, row by row.
  std::vector<float> real, imag;
};

// Reads a 1D or 2D file. False with `error` (naming the file and what is wrong) when it is not
// one, its header states sizes or axes no spectrometer has, or it holds fewer values.
bool ReadPipe(const std::string& path, PipeData& d, std::string& error);
// The file's bytes (little-endian) for a 1D (real, or complex when imag is filled) or a real 2D set.
std::string PipeBytes(const PipeData& d);

}  // namespace sorvel
