// The value types files describe a trace with: the largest trace, the axis units and the record
// of one dimension (width, frequency, points, reference). Readers, writers and the session share them.
#pragma once

#include <cstdint>
#include <vector>

namespace sorvel {

constexpr int MaxPoints = 1 << 20;  // the largest number of complex points of a trace

enum class Axis_Unit : int { ppm = 0, kHz = 1, Hz = 2, pointNO = 3 };

// 1-based buffers: element 0 is unused so that indices read as in the formulas.
using fid_data = std::vector<double>;

struct Par {
  double fr0 = 0;
  double obsrf0 = 0;
  std::int32_t points0 = 0;
  std::int32_t todat0 = 0;
  std::int32_t o_points0 = 0;
  double ppm00 = 0;
  double rmp0 = 0.5;
  double ppm_per_point0 = 0;
  double Hz_per_point0 = 0;
  std::int32_t ref_point0 = 1;
  Axis_Unit UAxis0 = Axis_Unit::ppm;
};

}  // namespace sorvel
