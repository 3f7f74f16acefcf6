// The processed spectra of a Bruker data set: the axis a procs file states and the scaled values
// of 1r, 1i or 2rr.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace sorvel {

struct ProcessedAxis {
  std::int32_t points = 0;  // SI
  double frequency = 0;     // SF, MHz: 0 ppm
  double width = 0;         // SW_p, Hz
  double offset = 0;        // OFFSET: the shift of the first point, ppm
  double scale = 1;         // 2^NC_proc
  bool bigEndian = false;   // BYTORDP
  bool doubles = false;     // DTYPP 2: doubles, else 32-bit integers
  std::int32_t block = 0;   // XDIM: the size of a 2D file's submatrices along this axis
};

// The first "##$KEY= value" line of a procs-style text as a number; nothing when the text has no
// such line or its value is no number (in a 2D file the first is F2's).
std::optional<double> ParameterValue(std::string_view text, std::string_view key);

// Reads the axis of `procs`; false with `error` naming the parameter when it is missing or not
// a value a spectrometer writes.
bool ReadProcessedAxis(const std::string& procs, ProcessedAxis& a, std::string& error);
// The first `count` values of a processed data file, scaled; false with `error` when it holds fewer.
bool ReadProcessedValues(const std::string& path, const ProcessedAxis& a, std::int64_t count,
                         std::vector<double>& out, std::string& error);

}  // namespace sorvel
