// Drawing a 2D spectrum: the contour map inside the displayed window, the F1 and F2 side traces,
// the cursor bars, the diagonal and both axes, on any canvas at a given origin and scale (the 2D
// window's pictures at scale 1; pages and pictures with their own scales). What it draws and the
// pictures it draws for come as plain values from its source, asked afresh for every drawing.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "basics/Color.h"
#include "display/AxisTicks.h"
#include "display/Canvas.h"
#include "display/StyleLine.h"
#include "dsp/Contour.h"
#include "dsp/Matrix2D.h"

namespace sorvel {

struct Session;
class Plot1D;

// What a side trace shows: one row or column, the sums of the window, or the projections.
enum class FMode : int { Indiv = 0, Sum = 1, Proj = 2 };

// The 2D spectrum in view (all 1-based): the matrix (rows F1, columns F2), its side traces and
// levels, and the window of it on screen.
struct Spectrum2DView {
  const dsp::Matrix2D* RR = nullptr;
  const std::vector<double>* sumF1 = nullptr;
  const std::vector<double>* projF1 = nullptr;
  const std::vector<double>* sumF2 = nullptr;
  const std::vector<double>* projF2 = nullptr;
  double max = 0, min = 0, base = 0;
  std::int32_t f1Start = 1, f1Stop = 1, f2Start = 1, f2Stop = 1;
};

// The pictures of the 2D window: their sizes, the units every drawing is scaled from, and the
// canvases that hold them on screen.
struct Pictures2D {
  int mapWidth = 400, mapHeight = 400;
  int f1Width = 64, f2Height = 64;  // the F1 trace stands left of the map, the F2 trace above it
  int axis1Width = 42, axis1Height = 400, axis2Width = 400, axis2Height = 42;
  Canvas* map = nullptr;  // the map on screen carries the cursor bars and the diagonal
  const Canvas *f1 = nullptr, *f2 = nullptr, *axis1 = nullptr, *axis2 = nullptr;
  FMode f1Mode = FMode::Indiv, f2Mode = FMode::Indiv;
  // Steps between the labelled ticks of the axes as typed; 0: twice the step suggested for the
  // displayed range.
  std::int32_t tickStep1 = 0, tickStep2 = 0;
  // Whether axes drawn anywhere but on the window's own axis pictures carry labels.
  bool labelsElsewhere = true;
};

class Plot2DSource {
 public:
  virtual ~Plot2DSource() = default;
  virtual Spectrum2DView Spectrum() const = 0;
  virtual Pictures2D Pictures() const = 0;
};

class Plot2D {
 public:
  // `axes` draws the F2 axis and lends its fonts and tick steps.
  Plot2D(const Session& session, Plot1D& axes, const Plot2DSource& source);

  // --- contour settings ---
  dsp::LevelSpacing CMode = dsp::LevelSpacing::Linear;
  std::vector<double> Thresh;  // ascending: the negative levels, then the positive ones
  bool ColorLine = false;
  bool DashLine = false;
  bool DrawDiagLine = false;
  std::array<Color, 101> PColor{}, NColor{};  // 1..100
  StyleLine Style;

  // From the window's pictures to the canvas drawn on: 1 on the window itself.
  double sclX = 1, sclY = 1, scl_Font = 1;
  void ResetScales() { sclX = sclY = scl_Font = 1; }

  // Rainbow from blue through cyan, green and yellow to red for n levels (1-based; red beyond).
  static std::array<Color, 101> ColorTable(int n);

  void Plot_2D_Spectrum(Canvas& C, int x_origin, int y_origin);
  // The F1 trace at F2 column n (Indiv mode), left of the map; the F2 trace at F1 row n, above it.
  void Plot_F1(Canvas& C, std::int32_t n, int x_origin, int y_origin) { PlotTrace(C, true, n, x_origin, y_origin); }
  void Plot_F2(Canvas& C, std::int32_t n, int x_origin, int y_origin) { PlotTrace(C, false, n, x_origin, y_origin); }
  void Plot_VerticalBar(std::int32_t n);
  void Plot_HorizontalBar(std::int32_t n);
  void PlotDiagLine();
  void Reset_F1_Axis(Canvas& C, int x_origin, int y_origin);
  void Reset_F2_Axis(Canvas& C, int x_origin, int y_origin);

  // The ticks of the F1 and F2 axes last drawn, with the labels written.
  TickChoice F1Ticks, F2Ticks;

  // The segments of the last map drawn (kept to reuse their memory).
  std::vector<dsp::ContourSegment> Segments;

 private:
  const Session& S;
  Plot1D& Axes;
  const Plot2DSource& Source;
  std::vector<double> trace_;  // the values of the side trace being drawn
  void PlotTrace(Canvas& C, bool f1, std::int32_t n, int x0, int y0);
  // The trace values shown beside the map into trace_ (n: the column or row in Indiv mode).
  void FillTrace(const Spectrum2DView& P, FMode mode, bool f1, std::int32_t n);
  // A bar across the map on screen at F2 column n (vertical) or F1 row n.
  void Bar(bool vertical, std::int32_t n);
};

}  // namespace sorvel
