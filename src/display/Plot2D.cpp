#include "display/Plot2D.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "display/Plot1D.h"
#include "dialogs/ContourDialog.h"
#include "dialogs/OutputDialog2D.h"
#include "session/Data2D.h"
#include "dialogs/TwoDWindow.h"
#include "basics/Color.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"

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

Plot2D::Plot2D(App& app, TwoDWindow& window) : A(app), W(window) {}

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

void Plot2D::SetUp_Contours() {
  if (W.ContourDlg) W.ContourDlg->SetUp_Contours();
}

// ---------------------------------------------------------------------------------------------
// The contour map

void Plot2D::Plot_2D_Spectrum(Canvas& C, int x_origin, int y_origin) {
  const Session& S = A.S;
  const Data2D& P = *A.data2D;
  if (P.RR.Empty()) return;
  A.D.SetBusyCursor(true);
  C.setPenMode(PenMode::Copy);
  const int w = C.penWidth;
  const int N1 = S.No_of_Contour[1], N2 = S.No_of_Contour[2];
  PColor = ColorTable(N1);
  NColor = ColorTable(N2);
  const double Deltaf = (P.Max_2D - P.Min_2D) * 1e-5;
  dsp::ContourGrid g;
  g.window = {P.f1_start, P.f1_stop, P.f2_start, P.f2_stop};
  g.x0 = x_origin;
  g.y0 = y_origin;
  g.dx = Ratio(W.Image2D.width * W.sclX, P.f2_stop - P.f2_start);
  g.dy = Ratio(W.Image2D.height * W.sclY, P.f1_start - P.f1_stop);
  dsp::TraceContours(P.RR, g, Thresh, Deltaf, Segments);

  // Pen per level, set only when the level changes.
  int current = -1;
  bool dashed = false;
  std::vector<CanvasPoint> seg(2);
  for (const dsp::ContourSegment& s : Segments) {
    if (s.level != current) {
      current = s.level;
      const double T = Thresh[static_cast<std::size_t>(current - 1)];
      const bool negative = P.Base_Value > T;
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
  if (W.sclX == 1 && DrawDiagLine) PlotDiagLine();
  C.setPen(Black, C.penWidth, PenStyle::Solid, C.penMode);
  A.D.SetBusyCursor(false);
}

// ---------------------------------------------------------------------------------------------
// Side traces

void Plot2D::FillF1(std::int32_t n) {
  const Data2D& P = *A.data2D;
  const std::int32_t rows = P.RR.Rows();
  if (W.Temp.size() < static_cast<std::size_t>(rows) + 1) W.Temp.resize(static_cast<std::size_t>(rows) + 1);
  n = std::clamp(n, 1, std::max(P.RR.Cols(), 1));
  for (std::int32_t j = 1; j <= rows; ++j) {
    switch (W.F1Mode) {
      case FMode::Indiv: W.Temp[static_cast<std::size_t>(j)] = P.RR(j, n); break;
      case FMode::Sum: W.Temp[static_cast<std::size_t>(j)] = P.Sum_F1[static_cast<std::size_t>(j)] * 1e-6; break;
      case FMode::Proj: W.Temp[static_cast<std::size_t>(j)] = P.Proj_F1[static_cast<std::size_t>(j)]; break;
    }
  }
}

void Plot2D::FillF2(std::int32_t n) {
  const Data2D& P = *A.data2D;
  const std::int32_t cols = P.RR.Cols();
  if (W.Temp.size() < static_cast<std::size_t>(cols) + 1) W.Temp.resize(static_cast<std::size_t>(cols) + 1);
  n = std::clamp(n, 1, std::max(P.RR.Rows(), 1));
  const double* r = P.RR.Row(n);
  for (std::int32_t i = 1; i <= cols; ++i) {
    switch (W.F2Mode) {
      case FMode::Indiv: W.Temp[static_cast<std::size_t>(i)] = r[i]; break;
      case FMode::Sum: W.Temp[static_cast<std::size_t>(i)] = P.Sum_F2[static_cast<std::size_t>(i)]; break;
      case FMode::Proj: W.Temp[static_cast<std::size_t>(i)] = P.Proj_F2[static_cast<std::size_t>(i)]; break;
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

void Plot2D::Plot_F1(Canvas& C, std::int32_t n, int x0, int y0) {
  const Data2D& P = *A.data2D;
  if (P.RR.Empty()) return;
  FillF1(n);
  double mx = 0, mn = 0;
  Extremes(W.Temp, P.RR.Rows(), mx, mn);
  const double g = Ratio(W.Image2D.height, P.f1_start - P.f1_stop);
  const double l = Ratio(0.9 * W.F1_Image.width, mn - mx);
  C.setPenMode(PenMode::Copy);
  if (&C == W.BitmapF1.get()) {
    if (C.penColor == Black) C.setPenColor(Yellow);
    const int x = x0 + Px(W.sclX * l * (P.Base_Value - mx));
    C.moveTo(x, y0 + Px(W.sclY * g * (P.f1_start - P.f1_stop)));
    C.lineTo(x, y0);
    if (C.penColor == Yellow) C.setPenColor(Black);
  }
  std::vector<CanvasPoint> pts;
  pts.reserve(static_cast<std::size_t>(P.f1_stop - P.f1_start + 1));
  for (std::int32_t m = P.f1_start; m <= P.f1_stop; ++m)
    pts.push_back({x0 + Px(l * W.sclX * (W.Temp[static_cast<std::size_t>(m)] - mx)),
                   y0 + Px(g * W.sclY * (m - P.f1_stop))});
  C.polyline(pts);
  Plot_VerticalBar(n);
}

void Plot2D::Plot_F2(Canvas& C, std::int32_t n, int x0, int y0) {
  const Data2D& P = *A.data2D;
  if (P.RR.Empty()) return;
  FillF2(n);
  double mx = 0, mn = 0;
  Extremes(W.Temp, P.RR.Cols(), mx, mn);
  const double g = Ratio(W.Image2D.width, P.f2_stop - P.f2_start);
  const double l = Ratio(0.9 * W.F2_Image.height, mn - mx);
  C.setPenMode(PenMode::Copy);
  if (&C == W.BitmapF2.get()) {
    if (C.penColor == Black) C.setPenColor(Yellow);
    const int y = y0 + Px(W.sclY * l * (P.Base_Value - mx));
    C.moveTo(x0, y);
    C.lineTo(x0 + Px(W.sclX * g * (P.f2_stop - P.f2_start)), y);
    if (C.penColor == Yellow) C.setPenColor(Black);
  }
  std::vector<CanvasPoint> pts;
  pts.reserve(static_cast<std::size_t>(P.f2_stop - P.f2_start + 1));
  for (std::int32_t m = P.f2_start; m <= P.f2_stop; ++m)
    pts.push_back({x0 + Px(g * W.sclX * (m - P.f2_start)),
                   y0 + Px(l * W.sclY * (W.Temp[static_cast<std::size_t>(m)] - mx))});
  C.polyline(pts);
  Plot_HorizontalBar(n);
}

// ---------------------------------------------------------------------------------------------
// Cursor bars and the diagonal, on the window's map only

void Plot2D::Plot_VerticalBar(std::int32_t n) {
  const Data2D& P = *A.data2D;
  if (W.sclX != 1 || W.F1Mode != FMode::Indiv || !W.Bitmap2D) return;
  Canvas& C = *W.Bitmap2D;
  C.setPen(Lime, 1, PenStyle::Solid, PenMode::NotXor);
  const int x = Px(W.Image2D.width * Ratio(n - P.f2_start, P.f2_stop - P.f2_start));
  C.moveTo(x, 1);
  C.lineTo(x, W.Image2D.height);
}

void Plot2D::Plot_HorizontalBar(std::int32_t n) {
  const Data2D& P = *A.data2D;
  if (W.sclX != 1 || W.F2Mode != FMode::Indiv || !W.Bitmap2D) return;
  Canvas& C = *W.Bitmap2D;
  C.setPen(Lime, 1, PenStyle::Solid, PenMode::NotXor);
  const int y = Px(W.Image2D.height * Ratio(n - P.f1_stop, P.f1_start - P.f1_stop));
  C.moveTo(1, y);
  C.lineTo(W.Image2D.width, y);
}

void Plot2D::PlotDiagLine() {
  const Data2D& P = *A.data2D;
  if (!W.Bitmap2D) return;
  Canvas& C = *W.Bitmap2D;
  C.setPenColor(Navy);
  const double xs = Ratio(W.Image2D.width, P.f2_stop - P.f2_start);
  const double ys = Ratio(W.Image2D.height, P.f1_start - P.f1_stop);
  if (P.f1_stop <= P.f2_start || P.f1_start >= P.f2_stop) return;
  if (P.f1_start <= P.f2_start) {
    const double d = P.f1_stop - P.f2_start;
    C.moveTo(1, Px(-ys * d));
    C.lineTo(Px(d * xs), 1);
  } else {
    C.moveTo(Px((P.f1_start - P.f2_start) * xs), W.Image2D.height);
    C.lineTo(W.Image2D.width, Px((P.f2_stop - P.f1_stop) * ys));
  }
}

// ---------------------------------------------------------------------------------------------
// Axes

bool Plot2D::AxisLabels(const Canvas& C, const Canvas* own) const {
  if (&C == own) return true;
  return !W.OutPut2DDlg || W.OutPut2DDlg->AxisLabelBox.checked;
}

namespace {
// The whole number in a tick edit, else twice the suggestion.
std::int32_t TickStep(const Control* edit, std::int32_t suggestion) {
  long long v = 0;
  if (edit && StrToIntStrict(edit->text, v) && v > 0 && v <= 1000000000) return static_cast<std::int32_t>(v);
  return 2 * suggestion;
}
}  // namespace

void Plot2D::Reset_F1_Axis(Canvas& C, int x0, int y0) {
  const Session& S = A.S;
  const Data2D& P = *A.data2D;
  const Par& D1 = S.Dim1;
  const Font_Type& F = S.Axis_Font;
  Font_Type f = F;
  f.Angle = 0;
  const int size = W.sclY == 1 ? F.Size : Px(1.6 * W.scl_Font * F.Size);
  A.Plot->Make_Font(C, f, size);
  double pstart = 0, pend = 0;
  const std::int32_t suggestion = A.Plot->Get_TickStep(D1, P.f1_start, P.f1_stop, pstart, pend);
  double step = TickStep(W.ContourDlg ? &W.ContourDlg->F1_TickStepEdit : nullptr, suggestion);
  const int H = W.Ax1_Image.height;
  double oneppm = H * W.sclY / std::fabs(pstart - pend);
  const int ua = std::clamp(static_cast<int>(D1.UAxis0), 0, 3);
  const std::string& title = Axis_Name[static_cast<std::size_t>(ua)];
  const int YY = y0 + Px(H * W.sclY);
  int Bou = 6;
  if (W.sclY != 1) {
    Bou = Px(0.6 * C.textHeight(title));
    A.Plot->Make_Font(C, f, Px(1.4 * W.scl_Font * F.Size));
  }
  const bool labels = AxisLabels(C, W.BitmapAX1.get());
  int labelsEnd = x0;  // right edge of the widest tick label
  constexpr double Huge = 1e15;
  if (std::isfinite(oneppm) && std::fabs(pstart) < Huge && std::fabs(pend) < Huge && step > 0) {
    double ppm00;
    if (pstart < 0 && step > std::fabs(pstart)) {
      ppm00 = -step;
    } else {
      ppm00 = std::trunc(pstart / step) * step;
      if (ppm00 < 0) ppm00 -= step;
    }
    const double ppm10 = std::trunc(pend / step) * step;
    double firstTickOffset = std::nearbyint(std::fabs(pstart - ppm00) * oneppm);
    const double ticks = std::nearbyint(std::fabs(ppm00 - ppm10) / step) + 1;
    if (D1.UAxis0 == Axis_Unit::pointNO) {
      step = -step;
      oneppm = -oneppm;
      firstTickOffset = -firstTickOffset;
    }
    if (ticks <= 1e6) {
      const int tick = static_cast<int>(ticks);
      // A label close to its tick would read as a minus sign: a quarter of a line apart at least.
      const int labelX = x0 + std::max(Px(1.2 * Bou), Bou + C.textHeight("0") / 4);
      for (int i = 1; i <= tick; ++i) {
        const int p = YY - (Px(step * oneppm * (i - 1)) + Px(firstTickOffset));
        if (!(y0 < p && p < YY)) continue;
        C.moveTo(x0, p);
        C.lineTo(x0 + Bou, p);
        if (labels) {
          const std::string v = I(std::llround(ppm00 - (i - 1) * step));
          C.textOut(labelX, p - C.textHeight(v) / 2, v);
          labelsEnd = std::max(labelsEnd, labelX + C.textWidth(v));
        }
      }
      const double half = firstTickOffset + std::trunc(0.5 * step * oneppm);
      for (int i = 1; i <= tick + 2; ++i) {
        const int p = YY - (Px(step * oneppm * (i - 2)) + Px(half));
        if (!(y0 < p && p < YY)) continue;
        C.moveTo(x0, p);
        C.lineTo(x0 + Px(0.5 * Bou), p);
      }
    }
  }
  // The title, turned a quarter.
  A.Plot->Make_Font(C, f, size);
  f.Angle = 90;
  A.Plot->Make_Font(C, f, size);
  int x = W.sclX != 1 ? x0 + 2 * Bou + Px(0.4 * S.DPcm) : W.Ax1_Image.width - C.textHeight(title);
  // Long labels (three digits and a sign) would run into the title: it moves out beyond them.
  if (W.sclX != 1 && labels) x = std::max(x, labelsEnd + Bou / 2);
  const int y = y0 + (C.textWidth(title) + Px(H * W.sclY)) / 2;
  if (labels) C.textOut(x, y, title);
  f.Angle = 0;
  A.Plot->Make_Font(C, f, size);
}

void Plot2D::Reset_F2_Axis(Canvas& C, int x0, int y0) {
  const Session& S = A.S;
  const Data2D& P = *A.data2D;
  double pstart = 0, pend = 0;
  const std::int32_t suggestion = A.Plot->Get_TickStep(S.Dim2, P.f2_start, P.f2_stop, pstart, pend);
  const std::int32_t step = TickStep(W.ContourDlg ? &W.ContourDlg->F2_TickStepEdit : nullptr, suggestion);
  const bool labels = AxisLabels(C, W.BitmapAX2.get());
  A.Plot->DrawAxis(C, S.Dim2.UAxis0, step, x0, y0, W.Ax2_Image.width, W.Ax2_Image.height, pstart, pend, W.sclX,
                   labels);
}

}  // namespace sorvel
