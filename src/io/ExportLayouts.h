// Spectrum and FID export layouts, byte for byte, written from values. The output dialog and the
// command-line tool both write through these routines.
#pragma once

#include <cstdint>
#include <string>
#include <span>
#include <vector>

#include "io/Trace.h"

namespace sorvel {

enum class SpcFormat : int { Sequential = 0, Column = 1, XY = 2, RealImag = 3, Polar = 4 };
enum class FidFormat : int { Dat = 0, Smd = 1, Sm2d = 2 };

// The name stored under "SPC file format" in the "OutPut" section.
std::string SpcFormatName(SpcFormat f);
SpcFormat SpcFormatFromName(const std::string& name);
// ".spc" for Sequential and Column, ".dat" for the others.
std::string SpcExtension(SpcFormat f);

// "_" followed by zero padding and k, so that member 7 of 120 reads "_007".
std::string SeriesSuffix(std::int32_t k, std::int32_t todat);

struct SpcOptions {
  SpcFormat format = SpcFormat::Sequential;
  bool asItIs = false;      // formats 0..2: the trace as displayed (needs yp/plot_point)
  bool symmetrize = false;  // formats 0 to 2, not "As it is"
  double symCenter = 0;     // 0: N div 2 + 1
  bool absoluteMode = false;
};

// What the export files are written from: the trace on screen as values. Buffers are 1-based.
struct TraceExport {
  std::span<double> yr;                  // the phased real spectrum (symmetrising writes it)
  std::span<const double> sigr, sigi;    // the complex spectrum or FID
  std::int32_t points = 0, o_points = 0;
  double fr = 0, obsrf = 0;              // spectral width (Hz) and observe frequency (MHz)
  // The displayed range and its axis: the shift and offset of point max(1, start_p).
  std::int32_t start_p = 1, stop_p = 1;
  double ppmAtStart = 0, hzAtStart = 0;
  double ppm_per_point = 0, Hz_per_point = 0;
  Axis_Unit Uaxis = Axis_Unit::ppm;
  double baseline = 0;
  // The trace as drawn ("As it is"): screen rows of points 1..plot_point, and the frame.
  std::int32_t plot_point = 1;
  std::vector<std::int32_t> screenY;     // 1-based like the trace
  std::int32_t Yoff = 0, Ymax = 0;
  double Y_top = 1, Y_bottom = -1;
  // The phase and the conditioning the "Real,Imag" layout records.
  double p0 = 0, p1 = 0, pdiz = 0;
  std::int32_t phase_center = 1;
  double Signal0 = 0, DC_offset_r = 0, DC_offset_i = 0;
};

// Symmetrises yr in place about `center` (a fractional centre mirrors between two points).
void Symmetrize(const TraceExport& S, double center);

// The spectrum file text for the displayed range start_p..stop_p (whole spectrum for
// Real,Imag and X exp(iY)), lines ending in CR LF. `baseline` is the level to write.
std::string SpectrumText(const TraceExport& S, const SpcOptions& o);
// The same into `out` (its old content replaced): a series reuses one text for all its files.
void SpectrumText(const TraceExport& S, const SpcOptions& o, std::string& out);

// The rotation angle (radians) sequence of full-spectrum phasing with skew 0, as cos/sin pairs.
void PhaseRotations(const TraceExport& S, std::vector<double>& cosv, std::vector<double>& sinv);

struct FidOptions {
  FidFormat format = FidFormat::Dat;
  std::int32_t cull = 0;
  double offsetHz = 0;
};
// The FID text (".dat" or ".smd") of the FID in sigr/sigi.
std::string FidText(const TraceExport& S, const FidOptions& o);
// The ".sm2p" parameter text of a series.
std::string Sm2pText(const TraceExport& S);
// Appends one FID (points of sigr/sigi) as little-endian single pairs.
void AppendSm2d(const TraceExport& S, std::string& out);

}  // namespace sorvel
