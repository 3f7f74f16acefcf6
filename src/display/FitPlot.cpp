/*
 * Draws a relaxation-fit plot on any Canvas: a white background, a framed plot area with ticked
 * and numbered axes, the fitted curve, the data points as filled circles, and a title and result
 * line above. Every size is given at 96 dpi and scaled by the canvas' horizontal dpi. The axis
 * ranges come from the finite points, widened by the finite curve samples, then padded by 4% in x
 * and 6% in y on each side. The curve samples are computed once and reused when the curve is
 * drawn.
 */
#include "display/FitPlot.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basics/TextFormat.h"
#include "display/Canvas.h"

namespace sorvel {

namespace {

// A step of 1, 2 or 5 times a power of ten giving about `n` intervals over `span`.
double NiceStep(double span, int n) {
  // A non-positive or NaN span falls back to a step of 1.
  if (!(span > 0)) return 1;
  // Example: span 7.3 and n 6 give raw 1.217 and p 1, so the first m with raw <= m * p is 2; a raw
  // of 6 passes 5 and gives 10.
  const double raw = span / n;
  const double p = std::pow(10.0, std::floor(std::log10(raw)));
  for (double m : {1.0, 2.0, 5.0})
    if (raw <= m * p) return m * p;
  return 10 * p;
}

std::string Tick(double v, double step) {
  // Values within a billionth of a step of zero print as 0, so rounding left over from repeated
  // additions in the tick loops does not show as a tiny residue.
  if (std::abs(v) < step * 1e-9) v = 0;
  return FloatToStrF(v, FloatFormat::General, 6, 2);
}

std::string PlusMinus(double v, double e) {
  return FloatToStrF(v, FloatFormat::General, 5, 2) + " ± " + FloatToStrF(e, FloatFormat::General, 2, 2);
}

}  // namespace

void DrawFitPlot(Canvas& c, const FitPlotData& d) {
  const int W = c.width(), H = c.height();
  // Only the horizontal dpi is read; it scales vertical sizes too.
  const double k = c.dpiX() / 96.0;
  auto px = [k](double v) { return static_cast<int>(std::lround(v * k)); };
  c.setPen(0xFFFFFF);
  c.setBrush(0xFFFFFF);
  c.fillRect(0, 0, W, H);
  CanvasFont f;
  f.name = "DejaVu Sans";
  f.height = px(13);
  c.setFont(f);

  const int left = px(80), right = W - px(24), top = px(52), bottom = H - px(56);
  // A canvas too small for the margins gets only the white background.
  if (right - left < 20 || bottom - top < 20) return;

  // Ranges: the points and the fitted curve over them, with some room around.
  double x0 = std::numeric_limits<double>::infinity(), x1 = -x0, y0 = x0, y1 = -x0;
  for (std::size_t i = 0; i < d.x.size() && i < d.y.size(); ++i) {
    if (!std::isfinite(d.x[i]) || !std::isfinite(d.y[i])) continue;
    x0 = std::min(x0, d.x[i]);
    x1 = std::max(x1, d.x[i]);
    y0 = std::min(y0, d.y[i]);
    y1 = std::max(y1, d.y[i]);
  }
  // With no finite point the axes span a unit square.
  if (!std::isfinite(x0)) x0 = 0, x1 = 1, y0 = 0, y1 = 1;
  const bool curve = d.fit && d.fit->ok;
  constexpr int Samples = 400;
  std::vector<double> cy;
  if (curve) {
    for (int s = 0; s <= Samples; ++s) {
      // Samples cover the point range before it is padded.
      const double t = x0 + (x1 - x0) * s / Samples;
      const double v = dsp::RelaxationValue(d.fit->model, d.fit->I0, d.fit->B, d.fit->T, t);
      cy.push_back(v);
      if (std::isfinite(v)) y0 = std::min(y0, v), y1 = std::max(y1, v);
    }
  }
  // A single x or y value would make X or Y divide by zero.
  if (x1 == x0) x0 -= 1, x1 += 1;
  if (y1 == y0) y0 -= 1, y1 += 1;
  const double xs = (x1 - x0) * 0.04, ys = (y1 - y0) * 0.06;
  x0 -= xs, x1 += xs, y0 -= ys, y1 += ys;
  auto X = [&](double v) { return left + static_cast<int>(std::lround((v - x0) / (x1 - x0) * (right - left))); };
  // Y is flipped so that larger values sit higher.
  auto Y = [&](double v) { return bottom - static_cast<int>(std::lround((v - y0) / (y1 - y0) * (bottom - top))); };

  // Frame, ticks and numbers.
  c.setPen(0x000000, std::max(1, px(1)));
  c.setBrush(0xFFFFFF, BrushStyle::Clear);
  // Right and bottom are exclusive, so the +1 puts the frame's lines on right and bottom.
  c.rectangle(left, top, right + 1, bottom + 1);
  const int tick = px(6);
  const double sx = NiceStep(x1 - x0, 6), sy = NiceStep(y1 - y0, 6);
  // The ticks start at the first multiple of the step at or above x0 and point into the frame.
  for (double v = std::ceil(x0 / sx) * sx; v <= x1; v += sx) {
    const int x = X(v);
    c.moveTo(x, bottom);
    c.lineTo(x, bottom - tick);
    const std::string t = Tick(v, sx);
    c.textOut(x - c.textWidth(t) / 2, bottom + px(4), t);
  }
  for (double v = std::ceil(y0 / sy) * sy; v <= y1; v += sy) {
    const int y = Y(v);
    c.moveTo(left, y);
    c.lineTo(left + tick, y);
    const std::string t = Tick(v, sy);
    // Right-aligned to the left of the axis and centred on the tick.
    c.textOut(left - px(6) - c.textWidth(t), y - c.textHeight(t) / 2, t);
  }
  const std::string xl = d.xName + (d.xUnit.empty() ? "" : " / " + d.xUnit);
  c.textOut((left + right - c.textWidth(xl)) / 2, H - px(26), xl);
  c.textOut(px(8), top - px(22), "Intensity");

  // The fitted curve, then the points over it.
  if (curve) {
    c.setPen(FitCurveColor, std::max(1, px(2)));
    std::vector<CanvasPoint> pts;
    for (int s = 0; s <= Samples; ++s) {
      // Non-finite samples are skipped, so the polyline bridges over them.
      if (!std::isfinite(cy[static_cast<std::size_t>(s)])) continue;
      // Undoes the padding xs to place sample s where it was taken.
      const double t = (x1 - x0 - 2 * xs) * s / Samples + x0 + xs;
      pts.push_back({X(t), std::clamp(Y(cy[static_cast<std::size_t>(s)]), top, bottom)});
    }
    c.polyline(pts);
  }
  const int r = std::max(2, px(4));
  c.setPen(FitPointColor);
  c.setBrush(FitPointColor);
  for (std::size_t i = 0; i < d.x.size() && i < d.y.size(); ++i) {
    if (!std::isfinite(d.x[i]) || !std::isfinite(d.y[i])) continue;
    const int x = X(d.x[i]), y = Y(d.y[i]);
    // Right and bottom are exclusive, so this circle is 2r + 1 pixels across, centred on the
    // point.
    c.ellipse(x - r, y - r, x + r + 1, y + r + 1);
  }

  // What it is: the data set, and the result or why there is none.
  CanvasFont b = f;
  b.bold = true;
  c.setFont(b);
  c.textOut(left, px(6), d.title);
  c.setFont(f);
  std::string line;
  if (d.fit) {
    const dsp::RelaxationFit& r2 = *d.fit;
    // The Decay model is labelled T2 and the others T1.
    const std::string T = r2.model == dsp::RelaxationModel::Decay ? "T2" : "T1";
    const std::string u = d.xUnit.empty() ? "" : " " + d.xUnit;
    if (r2.ok)
      line = T + " = " + PlusMinus(r2.T, r2.T_err) + u + "    I0 = " + PlusMinus(r2.I0, r2.I0_err) + "    " +
             (r2.model == dsp::RelaxationModel::InversionRecovery ? "P" : "c") + " = " + PlusMinus(r2.B, r2.B_err);
    else
      line = "no fit: " + r2.error;
  }
  // The whole result stays inside the window: a long one starts further left and, if need be,
  // in a smaller font (large or tiny values with their errors in a narrow window).
  const int first = px(8) + c.textWidth("Intensity") + px(12);  // clear of the axis title
  int x = left + px(160);
  // A line that overflows on the right moves left, but not past the axis title.
  if (x + c.textWidth(line) > W - px(8)) x = std::max(first, W - px(8) - c.textWidth(line));
  // Shrinks one pixel at a time down to 7 scaled pixels; at that size the line may still overflow.
  while (x + c.textWidth(line) > W - px(8) && f.height > px(7)) {
    f.height -= 1;
    c.setFont(f);
    x = std::max(first, W - px(8) - c.textWidth(line));
  }
  // On the same row as the "Intensity" axis title.
  c.textOut(x, top - px(22), line);
}

}  // namespace sorvel
