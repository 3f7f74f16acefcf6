/*
 * Reads and writes NMRPipe files of one or two dimensions. ReadPipe checks a 2048-byte header of
 * 512 floats: it detects the byte order, then checks the dimension count, the dimension order,
 * each axis's fields and the point counts against the file size. It then decodes the values into
 * PipeData, keeping only real parts for 2D and always placing F2 along the rows. PipeBytes does
 * the reverse, writing a little-endian header with F2 as the direct dimension and real-only 2D
 * data. PipeAxis converts between point index and ppm, and ReadPipeTrace loads a 1D result into
 * the reader's trace.
 */
#include "io/Pipe.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "io/Reader.h"
#include "io/Reading.h"

namespace sorvel {

namespace {

// The data start right after these 512 four-byte floats.
constexpr int HeaderFloats = 512;
constexpr std::int64_t HeaderBytes = 4 * HeaderFloats;

// Places of the header values used here.
enum Field : int {
  // These are indices into the float array, not byte offsets; the byte offset is four times the
  // index.
  Magic = 0, FloatFormatWord = 1, FloatOrder = 2, DimCount = 9, F2Label = 16, F1Label = 18, DimOrder1 = 24,
  DimOrder2 = 25, DimOrder3 = 26, DimOrder4 = 27, F1Quad = 55, F2Quad = 56, F2Car = 66, F1Car = 67, F2Center = 79,
  F1Center = 80, F2FtSize = 96, RealSize = 97, Size = 99, F2Sw = 100, F2Orig = 101, QuadFlag = 106, F2Obs = 119,
  F1Obs = 218, SpecNum = 219, F2FtFlag = 220, Transposed = 221, F1FtFlag = 222, F1Sw = 229, F1Orig = 249,
  TwoDPhase = 256, F2TdSize = 386, F1TdSize = 387, FileCount = 442
};

// A dimension's fields, by its number (1: F1, 2: F2).
struct DimFields {
  // Each member holds a Field index.
  int sw, obs, orig, quad, ft, label;
};
constexpr DimFields Dim1{F1Sw, F1Obs, F1Orig, F1Quad, F1FtFlag, F1Label};
constexpr DimFields Dim2{F2Sw, F2Obs, F2Orig, F2Quad, F2FtFlag, F2Label};

// A label spans two floats (8 bytes). The ninth zero byte ends the text, so it stops at the first
// zero byte. Trailing blanks and control characters are trimmed, and other non-printable
// characters become '?'.
std::string Label(const float* h, int at) {
  char c[9] = {};
  std::memcpy(c, h + at, 8);
  std::string s(c);
  while (!s.empty() && static_cast<unsigned char>(s.back()) <= ' ') s.pop_back();
  for (char& ch : s)
    if (static_cast<unsigned char>(ch) < ' ' || static_cast<unsigned char>(ch) > '~') ch = '?';
  return s;
}

// A quad value of 1 means real, and a nonzero FT flag means the frequency domain. SW, OBS and ORIG
// are checked in that order, and error names the first that lies outside its range.
bool Axis(const float* h, const DimFields& f, PipeAxis& a, const std::string& path, const char* name,
          std::string& error) {
  a.sw = h[f.sw];
  a.obs = h[f.obs];
  a.orig = h[f.orig];
  a.complex = h[f.quad] != 1;
  a.frequency = h[f.ft] != 0;
  a.label = Label(h, f.label);
  auto bad = [&](const char* what, double v, double least, double most) {
    // NaN and infinities fail the range test.
    if (std::isfinite(v) && v >= least && v <= most) return false;
    error = "Unable to get parameters! from " + path + "\n" + name + what + " = " + FloatToStr(v) +
            " is not a value a spectrometer writes (" + FloatToStr(least) + " to " + FloatToStr(most) + ").";
    return true;
  };
  return !bad("SW (Hz)", a.sw, 1e-3, 1e9) && !bad("OBS (MHz)", a.obs, 1e-3, 1e6) && !bad("ORIG (Hz)", a.orig, -1e12, 1e12);
}

void PutLabel(float* h, int at, const std::string& label) {
  char c[8] = {};
  // Labels longer than 8 bytes are cut, and shorter ones are padded with zero bytes.
  std::memcpy(c, label.data(), std::min<std::size_t>(label.size(), 8));
  std::memcpy(h + at, c, 8);
}

void PutAxis(float* h, const DimFields& f, const PipeAxis& a, int car, int center, int td, int ft) {
  h[f.sw] = static_cast<float>(a.sw);
  h[f.obs] = static_cast<float>(a.obs);
  h[f.orig] = static_cast<float>(a.orig);
  h[f.quad] = a.complex ? 0 : 1;
  h[f.ft] = a.frequency ? 1 : 0;
  h[car] = static_cast<float>(a.Ppm(a.size / 2.0));
  // The centre is a whole point from integer division: a size of 1024 gives 513.
  h[center] = static_cast<float>(a.size / 2 + 1);
  // A negative index skips that size field.
  if (td >= 0) h[td] = static_cast<float>(a.size);
  if (ft >= 0) h[ft] = static_cast<float>(a.size);
  PutLabel(h, f.label, a.label);
}

}  // namespace

double PipeAxis::Ppm(double k) const {
  // The carrier lies at point size/2; ORIG is the last point, sw/size below the one before it.
  const double n = std::max(size, 1);
  const double car = orig + sw / 2 - sw / n;
  return (car + sw * (n / 2 - k) / n) / obs;
}

void PipeAxis::SetOrigin(double k, double ppm) {
  const double n = std::max(size, 1);
  // This solves Ppm(k) = ppm for ORIG; with the values above, SetOrigin(2, 2.5) gives back 0.
  orig = ppm * obs - sw * (n / 2 - k) / n - sw / 2 + sw / n;
}

bool ReadPipe(const std::string& path, PipeData& d, std::string& error) {
  BinFile f;
  std::vector<std::uint8_t> raw;
  if (!f.Open(path) || !f.ReadAt(0, HeaderBytes, raw)) {
    error = path + " is no NMRPipe file: it has no header of 2048 bytes.";
    return false;
  }
  // The header must hold 2.345 at FloatOrder in one byte order. Little-endian wins if both
  // readings match.
  const bool little = std::fabs(F32LE(raw.data() + 4 * FloatOrder) - 2.345f) < 1e-4f;
  const bool big = std::fabs(F32BE(raw.data() + 4 * FloatOrder) - 2.345f) < 1e-4f;
  if (!little && !big) {
    error = path + " is no NMRPipe file: its header does not say its byte order.";
    return false;
  }
  std::vector<float> h(HeaderFloats);
  for (int k = 0; k < HeaderFloats; ++k) h[k] = little ? F32LE(raw.data() + 4 * k) : F32BE(raw.data() + 4 * k);
  const float dims = h[DimCount];
  // A NaN count fails both comparisons and is reported as an unknown number.
  if (dims != 1 && dims != 2) {
    error = path + " holds " + (std::isfinite(dims) ? FloatToStr(dims) : std::string("an unknown number of")) +
            " dimensions: only 1D and 2D NMRPipe files are read.";
    return false;
  }
  // d is reset only after the header has passed its first checks.
  d = {};
  d.dims = static_cast<int>(dims);
  const bool transposed = h[Transposed] == 1;
  // The x axis (along the rows) is F2 unless the file is transposed.
  // The order is a small whole number in a sound header; anything else is checked before it
  // becomes an integer.
  const float order = d.dims == 1 ? 2.0f : h[DimOrder1];
  // 1D files always take F2 along the rows. Order 1 puts F1 along the rows, which is the
  // transposed layout.
  const int xDim = order == 1.0f ? 1 : order == 2.0f ? 2 : 0;
  if (xDim == 0) {
    error = "Unable to get parameters! from " + path + "\nthe dimension order is " + FloatToStr(h[DimOrder1]) + ".";
    return false;
  }
  PipeAxis xa, ya;
  if (!Axis(h.data(), xDim == 2 ? Dim2 : Dim1, xa, path, xDim == 2 ? "F2 " : "F1 ", error)) return false;
  if (d.dims == 2 && !Axis(h.data(), xDim == 2 ? Dim1 : Dim2, ya, path, xDim == 2 ? "F1 " : "F2 ", error))
    return false;
  const double size = h[Size], rows = d.dims == 2 ? h[SpecNum] : 1;
  // The comparisons are written negated so that NaN counts are refused.
  if (!(size >= 1 && size <= MaxPoints) || !(rows >= 1 && rows <= MaxPoints) || size != std::floor(size) ||
      rows != std::floor(rows)) {
    error = "Unable to get parameters! from " + path + "\nSIZE = " + FloatToStr(size) +
            (d.dims == 2 ? ", SPECNUM = " + FloatToStr(rows) : std::string()) + " is no point count.";
    return false;
  }
  xa.size = static_cast<std::int32_t>(size);
  // A complex row holds its real values, then its imaginary ones.
  const std::int64_t perRow = xa.complex ? 2 * std::int64_t{xa.size} : xa.size;
  std::int64_t nRows = static_cast<std::int64_t>(rows);
  // A real direct dimension with a complex indirect one states half the rows.
  if (d.dims == 2 && h[QuadFlag] == 0 && !xa.complex) nRows *= 2;
  const std::int64_t values = perRow * nRows;
  // Dividing the file size avoids multiplying it out, so a huge header count cannot overflow the
  // comparison.
  if (values > (f.Size() - HeaderBytes) / 4) {
    error = path + " holds " + SizeText(f.Size()) + ", but its header places " + I(nRows) + " rows of " + I(perRow) +
            " values there (" + SizeText(HeaderBytes + 4 * values) + ").";
    return false;
  }
  if (!f.ReadAt(HeaderBytes, static_cast<std::size_t>(4 * values), raw)) {
    error = path + " can not be read.";
    return false;
  }
  // Non-finite values read as 0.
  auto at = [&](std::int64_t k) {
    const std::uint8_t* p = raw.data() + 4 * k;
    const float v = little ? F32LE(p) : F32BE(p);
    return std::isfinite(v) ? v : 0.0f;
  };
  if (d.dims == 1) {
    d.x = xa;
    d.real.resize(xa.size);
    for (std::int32_t k = 0; k < xa.size; ++k) d.real[k] = at(k);
    if (xa.complex) {
      d.imag.resize(xa.size);
      // The imaginary half of the 1D row follows its real half.
      for (std::int32_t k = 0; k < xa.size; ++k) d.imag[k] = at(xa.size + k);
    }
    return true;
  }
  // 2D: the real parts. A complex indirect dimension interleaves real and imaginary rows.
  const std::int64_t step = ya.complex && !transposed ? 2 : 1;
  ya.size = static_cast<std::int32_t>(nRows / step);
  // This happens when one stored row is halved to none.
  if (ya.size < 1) {
    error = "Unable to get parameters! from " + path;
    return false;
  }
  std::vector<float> m(static_cast<std::size_t>(ya.size) * xa.size);
  for (std::int64_t r = 0; r < ya.size; ++r)
    for (std::int64_t c = 0; c < xa.size; ++c) m[r * xa.size + c] = at(r * step * perRow + c);
  if (xDim == 2) {
    d.x = xa;
    d.y = ya;
    d.real = std::move(m);
  } else {
    // Transposed: rows along F1. The value keeps F2 along the rows.
    d.x = ya;
    d.y = xa;
    d.real.resize(m.size());
    for (std::int64_t r = 0; r < ya.size; ++r)
      for (std::int64_t c = 0; c < xa.size; ++c) d.real[c * ya.size + r] = m[r * xa.size + c];
  }
  // Only real parts were kept, so neither axis is complex.
  d.x.complex = d.y.complex = false;
  return true;
}

std::string PipeBytes(const PipeData& d) {
  std::vector<float> h(HeaderFloats, 0.0f);
  h[Magic] = 0;
  h[FloatFormatWord] = std::bit_cast<float>(std::uint32_t{0x4f6eeeef});
  h[FloatOrder] = 2.345f;
  h[DimCount] = static_cast<float>(d.dims);
  // The order 2, 1 makes ReadPipe take F2 along the rows.
  h[DimOrder1] = 2, h[DimOrder2] = 1, h[DimOrder3] = 3, h[DimOrder4] = 4;
  // Both axes start as real, and PutAxis then writes each used axis's own quad value.
  h[F1Quad] = h[F2Quad] = 1;
  h[F1Center] = h[F2Center] = 1;
  const bool complex1D = d.dims == 1 && !d.imag.empty();
  PipeAxis x = d.x;
  // Only a 1D spectrum with imaginary parts is written as complex; 2D data are written real.
  x.complex = complex1D;
  PutAxis(h.data(), Dim2, x, F2Car, F2Center, F2TdSize, F2FtSize);
  h[Size] = h[RealSize] = static_cast<float>(x.size);
  // QuadFlag 1 for 2D keeps ReadPipe from doubling the row count.
  h[QuadFlag] = complex1D ? 0 : 1;
  h[FileCount] = 1;
  if (d.dims == 2) {
    PipeAxis y = d.y;
    y.complex = false;
    // The −1 leaves F1's FT size unwritten.
    PutAxis(h.data(), Dim1, y, F1Car, F1Center, F1TdSize, -1);
    h[SpecNum] = static_cast<float>(y.size);
    h[TwoDPhase] = 0;
  } else {
    h[SpecNum] = 1;
  }
  std::string out;
  const std::size_t values = d.real.size() + (complex1D ? d.imag.size() : 0);
  out.reserve(HeaderBytes + 4 * values);
  auto put = [&out](float v) {
    const auto u = std::bit_cast<std::uint32_t>(v);
    // The low byte goes first, so the 2.345 in FloatOrder makes ReadPipe read the file as
    // little-endian.
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<char>(u >> (8 * k) & 0xFF));
  };
  for (float v : h) put(v);
  for (float v : d.real) put(v);
  if (complex1D)
    for (float v : d.imag) put(v);
  return out;
}

// The FID number is not used, since a Pipe file holds one trace.
void DataReader::ReadPipeTrace(std::int32_t) {
  File_error = true;
  PipeData d;
  std::string error;
  if (!ReadPipe(Out.DataFile, d, error)) {
    Message(error);
    return;
  }
  if (d.dims != 1) {
    Message(Out.DataFile + " is a 2D spectrum: it opens in the 2D window.");
    return;
  }
  real_points = d.x.size;
  SetPointsFromReal();
  Out.fr = d.x.sw;
  Out.obsrf = d.x.obs;
  Out.spectrum = d.x.frequency;
  Out.todat = 1;
  for (std::int32_t k = 0; k < Out.o_points; ++k) {
    Out.sigr[k + 1] = d.real[k];
    // Real-only spectra get zero imaginary parts.
    Out.sigi[k + 1] = d.imag.empty() ? 0.0 : d.imag[k];
  }
  // Shifts are offsets over OBS: 0 ppm lies there, the centre point its shift above.
  if (d.x.frequency) {
    const double centre = d.x.Ppm(d.x.size / 2);
    // OBS times one plus the centre's shift in millionths: 100 MHz with a 5 ppm centre gives
    // 100.0005 MHz.
    Out.obsrf = d.x.obs * (1 + centre * 1e-6);
    VendorAxis(centre);
  }
  File_error = false;
}

}  // namespace sorvel
