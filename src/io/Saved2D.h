// The saved form of a 2D spectrum: a text parameter file (".2dp") and a binary data file (".2dd")
// of single-precision rows, little-endian, one per F1 point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/Trace.h"
#include "dsp/Matrix2D.h"

namespace sorvel {

struct Saved2D {
  std::int32_t t1_points = 0, t2_points = 0;
  std::int32_t f1_start = 1, f1_stop = 1, f2_start = 1, f2_stop = 1;
  double Max_2D = 0, Min_2D = 0, Base_Value = 0;
  std::int32_t Max_2D_f1 = 1, Max_2D_f2 = 1;
  bool LogLevels = false;
  std::int32_t Positive = 4, Negative = 0;
  double UpperLevel = 0.8, LowerLevel = 0.2;
  Par Dim1, Dim2;
  bool UnitKnown1 = true, UnitKnown2 = true;  // an unknown unit word leaves the unit as it was
  std::optional<std::int32_t> TickStep1, TickStep2;  // tick steps; none: twice the suggestion
  // The option lines; a file that ends early leaves the later ones unset.
  std::optional<bool> DrawDiagLine, SameF1F2Shift, DrawMirrorCursor, ColorLine, DashLine;
};

// The parameter file's text, lines ended by CR LF.
std::string Saved2DText(const Saved2D& s);
// Reads a parameter file's text; false with `error` naming the line when it cannot be read or
// describes an impossible matrix.
bool ParseSaved2D(const std::string& text, Saved2D& s, std::string& error);

// The data file's bytes for rows 1..Rows() of `m`.
std::string Saved2DData(const dsp::Matrix2D& m);
// Fills `m` (already rows x cols) from a data file; false with `error` when the file is missing
// or holds fewer values than the matrix ("Amount = " the values there are).
bool ReadSaved2DData(const std::string& path, dsp::Matrix2D& m, std::string& error);

}  // namespace sorvel
