#include "io/Spectrum2D.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "io/BrukerProcessed.h"
#include "io/DataSet.h"
#include "io/Formats.h"
#include "io/Pipe.h"
#include "io/Reading.h"

namespace sorvel {

namespace {

// The record of one axis: `size` points over `sw` Hz, the point size/2 + 1 at `centre` ppm and
// 0 ppm at `zeroMHz`.
Par Axis(std::int32_t size, double sw, double zeroMHz, double centre) {
  Par p;
  p.fr0 = sw;
  p.obsrf0 = zeroMHz * (1 + centre * 1e-6);
  p.points0 = p.o_points0 = p.todat0 = size;
  p.ppm00 = centre;
  p.ref_point0 = size / 2 + 1;
  p.rmp0 = static_cast<double>(p.ref_point0 - 1) / size;
  p.ppm_per_point0 = sw / (size * zeroMHz);
  p.Hz_per_point0 = sw / size;
  p.UAxis0 = Axis_Unit::ppm;
  return p;
}

void Frame(Saved2D& s, const dsp::Matrix2D& m) {
  s.t1_points = m.Rows();
  s.t2_points = m.Cols();
  s.f1_start = s.f2_start = 1;
  s.f1_stop = m.Rows();
  s.f2_stop = m.Cols();
  s.Max_2D = -HUGE_VAL;
  s.Min_2D = HUGE_VAL;
  for (std::int32_t j = 1; j <= m.Rows(); ++j)
    for (std::int32_t i = 1; i <= m.Cols(); ++i) {
      const double v = m(j, i);
      if (v > s.Max_2D) s.Max_2D = v, s.Max_2D_f1 = j, s.Max_2D_f2 = i;
      s.Min_2D = std::min(s.Min_2D, v);
    }
  s.Base_Value = 0;
}

bool Pipe2D(const std::string& path, Saved2D& s, dsp::Matrix2D& m, std::string& error) {
  PipeData d;
  if (!ReadPipe(path, d, error)) return false;
  if (d.dims != 2) {
    error = path + " is a 1D spectrum.";
    return false;
  }
  if (d.x.size < 2 || d.y.size < 2 || !m.Resize(d.y.size, d.x.size)) {
    error = path + ": a 2D spectrum of " + I(d.y.size) + " x " + I(d.x.size) + " points cannot be held.";
    return false;
  }
  for (std::int32_t j = 1; j <= d.y.size; ++j)
    for (std::int32_t i = 1; i <= d.x.size; ++i)
      m(j, i) = d.real[static_cast<std::size_t>(j - 1) * d.x.size + (i - 1)];
  s = {};
  Frame(s, m);
  s.Dim1 = Axis(d.y.size, d.y.sw, d.y.obs, d.y.Ppm(d.y.size / 2));
  s.Dim2 = Axis(d.x.size, d.x.sw, d.x.obs, d.x.Ppm(d.x.size / 2));
  return true;
}

bool Bruker2D(const std::string& path, Saved2D& s, dsp::Matrix2D& m, std::string& error) {
  const std::string dir = ExtractFileDir(path);
  ProcessedAxis f2, f1;
  if (!ReadProcessedAxis(dir + "/procs", f2, error) || !ReadProcessedAxis(dir + "/proc2s", f1, error)) return false;
  const std::int32_t b2 = f2.block > 0 ? f2.block : f2.points, b1 = f1.block > 0 ? f1.block : f1.points;
  if (f2.points < 2 || f1.points < 2 || f2.points % b2 != 0 || f1.points % b1 != 0) {
    error = "Unable to get parameters! from " + dir + "/procs\nSI " + I(f1.points) + " x " + I(f2.points) +
            " is not made of XDIM blocks of " + I(b1) + " x " + I(b2) + ".";
    return false;
  }
  std::vector<double> v;
  if (!ReadProcessedValues(path, f2, std::int64_t{f1.points} * f2.points, v, error)) return false;
  if (!m.Resize(f1.points, f2.points)) {
    error = path + ": a 2D spectrum of " + I(f1.points) + " x " + I(f2.points) + " points cannot be held.";
    return false;
  }
  const std::int64_t blocksAlong = f2.points / b2;
  for (std::int64_t r = 0; r < f1.points; ++r)
    for (std::int64_t c = 0; c < f2.points; ++c) {
      const std::int64_t block = (r / b1) * blocksAlong + c / b2;
      m(static_cast<std::int32_t>(r + 1), static_cast<std::int32_t>(c + 1)) =
          v[static_cast<std::size_t>((block * b1 + r % b1) * b2 + c % b2)];
    }
  s = {};
  Frame(s, m);
  s.Dim1 = Axis(f1.points, f1.width, f1.frequency, f1.offset - f1.width / (2 * f1.frequency));
  s.Dim2 = Axis(f2.points, f2.width, f2.frequency, f2.offset - f2.width / (2 * f2.frequency));
  return true;
}

}  // namespace

bool IsOther2DSpectrum(const std::string& path) {
  const std::string name = ExtractFileName(path);
  if (name == "2rr" || name == "2ii" || name == "2ri" || name == "2ir")
    return FindDataSet(path).kind == DataSetKind::Bruker || FileExists(ExtractFileDir(path) + "/proc2s");
  if (WhatPathHolds(path) != PipeKey) return false;
  BinFile f;
  std::uint8_t h[40] = {};
  if (!f.Open(path) || !f.ReadAt(0, sizeof h, h)) return false;
  const bool little = std::fabs(F32LE(h + 8) - 2.345f) < 1e-4f;
  return (little ? F32LE(h + 36) : F32BE(h + 36)) == 2;
}

bool Read2DSpectrum(const std::string& path, Saved2D& s, dsp::Matrix2D& m, std::string& error) {
  const std::string name = ExtractFileName(path);
  if (name.size() == 3 && name[0] == '2') return Bruker2D(ExtractFileDir(path) + "/2rr", s, m, error);
  return Pipe2D(path, s, m, error);
}

}  // namespace sorvel
