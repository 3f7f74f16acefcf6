// Dashed and dotted lines with pens several device pixels wide, drawn as solid pieces and gaps so
// that the pattern keeps its physical length on any device and runs on smoothly along a polyline
// made of many short segments (contour lines, printed marker lines).
#pragma once

#include <array>
#include <cstdint>

#include "display/Canvas.h"

namespace sorvel {

enum class TLStyle : int { lsCustom = 0, lsSolid = 1, lsDot = 2, lsDash = 3, lsDashDot = 4, lsDashDotDot = 5 };

class StyleLine {
 public:
  // Chooses the style and the pen width (device pixels; below 1 counts as 1) for the lines that
  // follow; pattern lengths are typographic points converted with the canvas's resolution.
  void SetStyle(Canvas& C, TLStyle S, int W);
  // Starts a styled polyline at (Xd, Yd).
  void MovePTo(Canvas& C, int Xd, int Yd);
  // Continues it to (Xd, Yd).
  void LinePTo(Canvas& C, int Xd, int Yd);

  // --- state, one pattern at a time ---
  std::array<std::int32_t, 101> Pattern{0, 20, 20};  // 1..100: odd entries drawn, even ones gaps
  std::int32_t NoOfPattern = 2;
  std::int32_t UnitLength = 40;
  std::int32_t PPattern = 1;  // entry the pen is in after the last segment
  std::int32_t PPoint = 1;    // pixel position inside that entry (1: at its start)
  TLStyle FStyle = TLStyle::lsCustom;
  std::int32_t FWidth = 1;

 private:
  void Go(Canvas& C, int x, int y, bool draw);
};

}  // namespace sorvel
