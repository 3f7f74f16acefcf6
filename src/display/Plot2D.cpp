#include "display/Plot2D.h"

#include <algorithm>
#include <cmath>

#include "basics/Color.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "display/Plot1D.h"
#include "session/Session.h"

namespace sorvel {

namespace {
constexpr Color Red = 0x0000FF, Blue = 0xFF0000, Black = 0x000000, Yellow = 0x00FFFF, Lime = 0x00FF00,
                Navy = 0x800000;

int Px(double v) {
  constexpr double Limit = 1 << 30;
  if (std::isnan(v)) return -(1 << 30);
  return static_cast<int>(Round(std::clamp(v, -Limit, Limit)));
}

// A ratio whose divisor may vanish (a flat trace, a window of one point): zero then.
double Ratio(double a, double b) { return b != 0 && std::isfinite(a / b) ? a / b : 0.0; }
}  // namespace

Plot2D::Plot2D(const Session& session, Plot1D& axes, const Plot2DSource& source)
    : S(session), Axes(axes), Source(source) {}

std::array<Color, 101> Plot2D::ColorTable(int n) {
  std::array<Color, 101> t;
  t.fill(Red);
  std::int64_t q = Round(n / 4.0);
  if (q == 1) q = 2;
  auto set = [&](std::int64_t i, std::int64_t v) {
    if (i >= 1 && i <= 100) t[static_cast<std::size_t>(i)] = static_cast<Color>(v);
  };
  for (std::int64_t i = 1; i <= q; ++i) {
    set(i, 0xFF0000 + (Trunc((i - 1) * static_cast<double>(0xFF00) / (q - 1)) & 0xFF00));
    set(q + i, 0xFFFF00 - (Trunc(i * static_cast<double>(0xFF0000) / q) & 0xFF0000));
    set(2 * q + i, 0x00FF00 + (Trunc(i * 255.0 / q) & 0xFF));
    set(3 * q + i, 0x00FFFF - (Trunc(i * static_cast<double>(0xFF00) / q) & 0xFF00));
  }
  return t;
}

// ---------------------------------------------------------------------------------------------
// The contour map

void Plot2D::Plot_2D_Spectrum(Canvas& C, int x_origin, int y_origin) {
  const Spectrum2DView P = Source.Spectrum();
  if (!P.RR || P.RR->Empty()) return;
  const Pictures2D W = Source.Pictures();
  C.setPenMode(PenMode::Copy);
  const int w = C.penWidth;
  const int N1 = S.No_of_Contour[1], N2 = S.No_of_Contour[2];
  PColor = ColorTable(N1);
  NColor = ColorTable(N2);
  const double Deltaf = (P.max - P.min) * 1e-5;
  dsp::ContourGrid g;
  g.window = {P.f1Start, P.f1Stop, P.f2Start, P.f2Stop};
  g.x0 = x_origin;
  g.y0 = y_origin;
  g.dx = Ratio(W.mapWidth * sclX, P.f2Stop - P.f2Start);
  g.dy = Ratio(W.mapHeight * sclY, P.f1Start - P.f1Stop);
  dsp::TraceContours(*P.RR, g, Thresh, Deltaf, Segments);

  // Pen per level, set only when the level changes.
  int current = -1;
  bool dashed = false;
  std::vector<CanvasPoint> seg(2);
  for (const dsp::ContourSegment& s : Segments) {
    if (s.level != current) {
      current = s.level;
      const double T = Thresh[static_cast<std::size_t>(current - 1)];
      const bool negative = P.base > T;
      Color c;
      dashed = negative && DashLine;
      if (negative) {
        if (ColorLine) c = NColor[static_cast<std::size_t>(std::clamp(current, 1, 100))];
        else c = DashLine ? Black : Blue;
      } else {
        c = ColorLine ? PColor[static_cast<std::size_t>(std::clamp(current - N2, 1, 100))] : Black;
      }
      C.setPen(c, w, PenStyle::Solid, PenMode::Copy);
      if (dashed) Style.SetStyle(C, TLStyle::lsDot, w);
    }
    if (dashed) {
      Style.MovePTo(C, s.x1, s.y1);
      Style.LinePTo(C, s.x2, s.y2);
    } else {
      seg[0] = {s.x1, s.y1};
      seg[1] = {s.x2, s.y2};
      C.polyline(seg);
    }
  }
  C.penWidth = std::max(w, 1);
  if (sclX == 1 && DrawDiagLine) PlotDiagLine();
  C.setPen(Black, C.penWidth, PenStyle::Solid, C.penMode);
}

// ---------------------------------------------------------------------------------------------
// Side traces

void Plot2D::FillTrace(const Spectrum2DView& P, FMode mode, bool f1, std::int32_t n) {
  const dsp::Matrix2D& RR = *P.RR;
  const std::int32_t count = f1 ? RR.Rows() : RR.Cols();
  if (trace_.size() < static_cast<std::size_t>(count) + 1) trace_.resize(static_cast<std::size_t>(count) + 1);
  n = std::clamp(n, 1, std::max(f1 ? RR.Cols() : RR.Rows(), 1));
  const std::vector<double>& sum = f1 ? *P.sumF1 : *P.sumF2;
  const std::vector<double>& proj = f1 ? *P.projF1 : *P.projF2;
  // The F1 sums are kept a million times larger than they are shown.
  const double sumScale = f1 ? 1e-6 : 1.0;
  for (std::int32_t k = 1; k <= count; ++k) {
    const auto u = static_cast<std::size_t>(k);
    switch (mode) {
      case FMode::Indiv: trace_[u] = f1 ? RR(k, n) : RR(n, k); break;
      case FMode::Sum: trace_[u] = f1 ? sum[u] * sumScale : sum[u]; break;
      case FMode::Proj: trace_[u] = proj[u]; break;
    }
  }
}

namespace {
void Extremes(const std::vector<double>& t, std::int32_t n, double& mx, double& mn) {
  mx = mn = t[1];
  for (std::int32_t k = 2; k <= n; ++k) {
    const double v = t[static_cast<std::size_t>(k)];
    if (v > mx) mx = v;
    else if (v < mn) mn = v;
  }
}
}  // namespace

// The F1 trace runs down the left of the map (values across to the right, F1 points along from
// the bottom), the F2 trace along its top (F2 points from the left, values down): one drawing
// with "along" and "across" exchanged.
void Plot2D::PlotTrace(Canvas& C, bool f1, std::int32_t n, int x0, int y0) {
  const Spectrum2DView P = Source.Spectrum();
  if (!P.RR || P.RR->Empty()) return;
  const Pictures2D W = Source.Pictures();
  FillTrace(P, f1 ? W.f1Mode : W.f2Mode, f1, n);
  double mx = 0, mn = 0;
  Extremes(trace_, f1 ? P.RR->Rows() : P.RR->Cols(), mx, mn);
  const std::int32_t first = f1 ? P.f1Start : P.f2Start, last = f1 ? P.f1Stop : P.f2Stop;
  // Along: pixels per point from the point `from`; across: pixels per value from the largest.
  const double g = f1 ? Ratio(W.mapHeight, P.f1Start - P.f1Stop) : Ratio(W.mapWidth, P.f2Stop - P.f2Start);
  const double l = f1 ? Ratio(0.9 * W.f1Width, mn - mx) : Ratio(0.9 * W.f2Height, mn - mx);
  const std::int32_t from = f1 ? P.f1Stop : P.f2Start;
  const double sclAlong = f1 ? sclY : sclX, sclAcross = f1 ? sclX : sclY;
  auto at = [&](int along, int across) { return f1 ? CanvasPoint{x0 + across, y0 + along} : CanvasPoint{x0 + along, y0 + across}; };
  C.setPenMode(PenMode::Copy);
  if (&C == (f1 ? W.f1 : W.f2)) {
    // the base level, on the window's own picture of the trace
    if (C.penColor == Black) C.setPenColor(Yellow);
    const int base = Px(sclAcross * l * (P.base - mx));
    const CanvasPoint end = at(Px(sclAlong * g * (f1 ? P.f1Start - P.f1Stop : P.f2Stop - P.f2Start)), base);
    const CanvasPoint start = at(0, base);
    // drawn from the far end of the F1 trace, from the start of the F2 trace
    C.moveTo(f1 ? end.x : start.x, f1 ? end.y : start.y);
    C.lineTo(f1 ? start.x : end.x, f1 ? start.y : end.y);
    if (C.penColor == Yellow) C.setPenColor(Black);
  }
  std::vector<CanvasPoint> pts;
  pts.reserve(static_cast<std::size_t>(last - first + 1));
  for (std::int32_t m = first; m <= last; ++m)
    pts.push_back(at(Px(g * sclAlong * (m - from)), Px(l * sclAcross * (trace_[static_cast<std::size_t>(m)] - mx))));
  C.polyline(pts);
  Bar(f1, n);
}

// ---------------------------------------------------------------------------------------------
// Cursor bars and the diagonal, on the window's map only

void Plot2D::Plot_VerticalBar(std::int32_t n) { Bar(true, n); }
void Plot2D::Plot_HorizontalBar(std::int32_t n) { Bar(false, n); }

void Plot2D::Bar(bool vertical, std::int32_t n) {
  const Pictures2D W = Source.Pictures();
  if (sclX != 1 || (vertical ? W.f1Mode : W.f2Mode) != FMode::Indiv || !W.map) return;
  const Spectrum2DView P = Source.Spectrum();
  Canvas& C = *W.map;
  C.setPen(Lime, 1, PenStyle::Solid, PenMode::NotXor);
  if (vertical) {
    const int x = Px(W.mapWidth * Ratio(n - P.f2Start, P.f2Stop - P.f2Start));
    C.moveTo(x, 1);
    C.lineTo(x, W.mapHeight);
  } else {
    const int y = Px(W.mapHeight * Ratio(n - P.f1Stop, P.f1Start - P.f1Stop));
    C.moveTo(1, y);
    C.lineTo(W.mapWidth, y);
  }
}

void Plot2D::PlotDiagLine() {
  const Pictures2D W = Source.Pictures();
  if (!W.map) return;
  const Spectrum2DView P = Source.Spectrum();
  Canvas& C = *W.map;
  C.setPenColor(Navy);
  const double xs = Ratio(W.mapWidth, P.f2Stop - P.f2Start);
  const double ys = Ratio(W.mapHeight, P.f1Start - P.f1Stop);
  if (P.f1Stop <= P.f2Start || P.f1Start >= P.f2Stop) return;
  if (P.f1Start <= P.f2Start) {
    const double d = P.f1Stop - P.f2Start;
    C.moveTo(1, Px(-ys * d));
    C.lineTo(Px(d * xs), 1);
  } else {
    C.moveTo(Px((P.f1Start - P.f2Start) * xs), W.mapHeight);
    C.lineTo(W.mapWidth, Px((P.f2Stop - P.f1Stop) * ys));
  }
}

// ---------------------------------------------------------------------------------------------
// Axes

namespace {
// The step typed for an axis, else twice the suggestion.
std::int32_t TickStep(std::int32_t typed, std::int32_t suggestion) { return typed > 0 ? typed : 2 * suggestion; }
}  // namespace

void Plot2D::Reset_F1_Axis(Canvas& C, int x0, int y0) {
  const Spectrum2DView P = Source.Spectrum();
  const Pictures2D W = Source.Pictures();
  const Par& D1 = S.Dim1;
  const Font_Type& F = S.Axis_Font;
  Font_Type f = F;
  f.Angle = 0;
  const int size = sclY == 1 ? F.Size : Px(1.6 * scl_Font * F.Size);
  Axes.Make_Font(C, f, size);
  double pstart = 0, pend = 0;
  const std::int32_t suggestion = Axes.Get_TickStep(D1, P.f1Start, P.f1Stop, pstart, pend);
  const double step = TickStep(W.tickStep1, suggestion);
  const int H = W.axis1Height;
  const int ua = std::clamp(static_cast<int>(D1.UAxis0), 0, 3);
  const std::string& title = Axis_Name[static_cast<std::size_t>(ua)];
  const int YY = y0 + Px(H * sclY);
  int Bou = 6;
  if (sclY != 1) {
    Bou = Px(0.6 * C.textHeight(title));
    Axes.Make_Font(C, f, Px(1.4 * scl_Font * F.Size));
  }
  const bool labels = &C == W.axis1 || W.labelsElsewhere;
  int labelsEnd = x0;  // right edge of the widest tick label
  F1Ticks = {};
  const int span = YY - y0;
  constexpr double Huge = 1e15;
  if (span > 0 && std::fabs(pstart) < Huge && std::fabs(pend) < Huge && std::fabs(pstart - pend) > 0 && step > 0) {
    // The labels stand beside their ticks: along this axis a label takes its height. The F2 axis'
    // rule for the step: the typed one where it reads, else 1, 2 or 5 x 10^k.
    const TickChoice ticks = ReadableTicks(
        step, pstart, pend, span, [&C](const std::string& t) { return C.textHeight(t); },
        std::max(C.textHeight("0") / 2, 4), D1.UAxis0 == Axis_Unit::pointNO);
    const double lo = std::min(pstart, pend), hi = std::max(pstart, pend);
    const double first = ticks.step > 0 ? std::floor(lo / ticks.step + 1e-9) : 0;
    const double last = ticks.step > 0 ? std::ceil(hi / ticks.step - 1e-9) : -1;
    if (ticks.step > 0 && last - first < 1e5) {
      // The first point of the window at the bottom, as on the map.
      auto yOf = [&](double v) { return YY - Px((v - pstart) / (pend - pstart) * span); };
      const int minorLen = Px(0.5 * Bou);
      for (double j = first; j <= last; ++j) {
        for (int half = 0; half <= 1; ++half) {
          const double v = (j + 0.5 * half) * ticks.step;
          if (!(v > lo && v < hi)) continue;
          const int p = yOf(v);
          if (!(y0 < p && p < YY)) continue;
          C.moveTo(x0, p);
          C.lineTo(x0 + (half ? minorLen : Bou), p);
        }
      }
      F1Ticks = {ticks.step, ticks.decimals, {}};
      if (labels) {
        // A label close to its tick would read as a minus sign: a quarter of a line apart at least.
        const int labelX = x0 + std::max(Px(1.2 * Bou), Bou + C.textHeight("0") / 4);
        for (const AxisLabel& l : ticks.labels) {
          C.textOut(labelX, YY - l.x - l.width / 2, l.text);
          labelsEnd = std::max(labelsEnd, labelX + C.textWidth(l.text));
        }
        F1Ticks.labels = ticks.labels;
      }
    }
  }
  // The title, turned a quarter.
  Axes.Make_Font(C, f, size);
  f.Angle = 90;
  Axes.Make_Font(C, f, size);
  int x = sclX != 1 ? x0 + 2 * Bou + Px(0.4 * S.DPcm) : W.axis1Width - C.textHeight(title);
  // Long labels (three digits and a sign) would run into the title: it moves out beyond them.
  if (sclX != 1 && labels) x = std::max(x, labelsEnd + Bou / 2);
  const int y = y0 + (C.textWidth(title) + Px(H * sclY)) / 2;
  if (labels) C.textOut(x, y, title);
  f.Angle = 0;
  Axes.Make_Font(C, f, size);
}

void Plot2D::Reset_F2_Axis(Canvas& C, int x0, int y0) {
  const Spectrum2DView P = Source.Spectrum();
  const Pictures2D W = Source.Pictures();
  double pstart = 0, pend = 0;
  const std::int32_t suggestion = Axes.Get_TickStep(S.Dim2, P.f2Start, P.f2Stop, pstart, pend);
  const std::int32_t step = TickStep(W.tickStep2, suggestion);
  const bool labels = &C == W.axis2 || W.labelsElsewhere;
  F2Ticks = Axes.DrawAxis(C, S.Dim2.UAxis0, step, x0, y0, W.axis2Width, W.axis2Height, pstart, pend, sclX, labels);
}

}  // namespace sorvel
