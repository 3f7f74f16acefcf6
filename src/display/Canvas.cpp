#include "display/Canvas.h"
#include "basics/Color.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace sorvel {

void Canvas::polyline(const std::vector<CanvasPoint>& pts) {
  if (pts.empty()) return;
  moveTo(pts[0].x, pts[0].y);
  for (std::size_t k = 1; k < pts.size(); ++k) lineTo(pts[k].x, pts[k].y);
}

void RasterCanvas::devicePlot(int x, int y, Color c, PenMode mode) {
  std::uint32_t& p = row(y)[x];
  switch (mode) {
    case PenMode::Copy: p = c & 0xFFFFFF; break;
    case PenMode::Xor: p = (p ^ c) & 0xFFFFFF; break;
    case PenMode::NotXor: p = ~(p ^ c) & 0xFFFFFF; break;
  }
}

void RasterCanvas::plot(int x, int y, Color c, PenMode mode) {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return;
  if (ratio_ == 1) {
    devicePlot(x, y, c, mode);
    return;
  }
  for (int dy = 0; dy < ratio_; ++dy)
    for (int dx = 0; dx < ratio_; ++dx) devicePlot(x * ratio_ + dx, y * ratio_ + dy, c, mode);
}

bool RasterCanvas::dashGap(int step) const {
  // Dash patterns in pixels of the 1-pixel pen, repeated along the line.
  if (penWidth != 1 || penStyle == PenStyle::Solid) return false;
  static const int dash[] = {18, 6};
  static const int dot[] = {3, 3};
  static const int dashdot[] = {9, 6, 3, 6};
  const int* pat = dash;
  int n = 2;
  if (penStyle == PenStyle::Dot) pat = dot;
  else if (penStyle == PenStyle::DashDot) { pat = dashdot; n = 4; }
  int period = 0;
  for (int k = 0; k < n; ++k) period += pat[k];
  int pos = step % period, acc = 0;
  for (int k = 0; k < n; ++k) {
    acc += pat[k];
    if (pos < acc) return k % 2 == 1;
  }
  return false;
}

void RasterCanvas::penDot(int x, int y, int step) {
  if (penStyle == PenStyle::Clear || dashGap(step)) return;
  if (penWidth == 1) {
    plot(x, y, penColor, penMode);
    return;
  }
  const int r0 = -(penWidth - 1) / 2;
  for (int dy = r0; dy < r0 + penWidth; ++dy)
    for (int dx = r0; dx < r0 + penWidth; ++dx) plot(x + dx, y + dy, penColor, penMode);
}

void RasterCanvas::deviceLine(int x1, int y1, int x2, int y2, int firstStep) {
  // Bresenham between the device pixels of the two ends, end excluded; each dot is the pen's
  // square, and the dash pattern keeps its length in drawing pixels.
  const int r = ratio_, size = penWidth * r, r0 = -((penWidth - 1) / 2) * r;
  const int W = width() * r, H = height() * r;
  int X1 = x1 * r, Y1 = y1 * r;
  const int X2 = x2 * r, Y2 = y2 * r;
  const int dx = std::abs(X2 - X1), sx = X1 < X2 ? 1 : -1;
  const int dy = -std::abs(Y2 - Y1), sy = Y1 < Y2 ? 1 : -1;
  int err = dx + dy, step = firstStep * r;
  while (!(X1 == X2 && Y1 == Y2)) {
    if (penStyle != PenStyle::Clear && !dashGap(step / r))
      for (int v = std::max(Y1 + r0, 0); v < std::min(Y1 + r0 + size, H); ++v)
        for (int u = std::max(X1 + r0, 0); u < std::min(X1 + r0 + size, W); ++u) devicePlot(u, v, penColor, PenMode::Copy);
    ++step;
    const int e2 = 2 * err;
    if (e2 >= dy) { err += dy; X1 += sx; }
    if (e2 <= dx) { err += dx; Y1 += sy; }
  }
}

void RasterCanvas::drawLine(int x1, int y1, int x2, int y2) {
  // Clip long lines cheaply: nothing to do when entirely off one side.
  const int W = width(), H = height();
  if ((x1 < 0 && x2 < 0) || (y1 < 0 && y2 < 0) || (x1 >= W + penWidth && x2 >= W + penWidth) ||
      (y1 >= H + penWidth && y2 >= H + penWidth))
    return;
  int step = 0;
  // A line reaching far beyond the surface (an absurd scale) is cut to a margin around it, so
  // that walking it takes no time and no difference overflows. Lines within the margin are drawn
  // exactly as they are; the cut ones keep their dash phase.
  const std::int64_t margin = 4096 + penWidth;
  auto far = [&](std::int64_t v, std::int64_t size) { return v < -margin || v > size + margin; };
  if (far(x1, W) || far(x2, W) || far(y1, H) || far(y2, H)) {
    const double dxl = static_cast<double>(x2) - x1, dyl = static_cast<double>(y2) - y1;
    double t0 = 0, t1 = 1;
    auto clip = [&](double p, double q) {  // Liang-Barsky: keep the part where p * t <= q
      if (p == 0) return q >= 0;
      const double r = q / p;
      if (p < 0) t0 = std::max(t0, r);
      else t1 = std::min(t1, r);
      return t0 <= t1;
    };
    const double lo = -static_cast<double>(margin);
    if (!clip(-dxl, x1 - lo) || !clip(dxl, W + margin - static_cast<double>(x1)) || !clip(-dyl, y1 - lo) ||
        !clip(dyl, H + margin - static_cast<double>(y1)))
      return;
    const int nx1 = static_cast<int>(std::lround(x1 + t0 * dxl)), ny1 = static_cast<int>(std::lround(y1 + t0 * dyl));
    const int nx2 = static_cast<int>(std::lround(x1 + t1 * dxl)), ny2 = static_cast<int>(std::lround(y1 + t1 * dyl));
    step = static_cast<int>(std::min(t0 * std::max(std::fabs(dxl), std::fabs(dyl)), 1e9));
    x1 = nx1, y1 = ny1, x2 = nx2, y2 = ny2;
  }
  // Inverting marks stay on whole drawing pixels, so drawing them twice restores every pixel.
  if (ratio_ > 1 && penMode == PenMode::Copy) {
    deviceLine(x1, y1, x2, y2, step);
    return;
  }
  // Bresenham, end point excluded.
  int dx = std::abs(x2 - x1), sx = x1 < x2 ? 1 : -1;
  int dy = -std::abs(y2 - y1), sy = y1 < y2 ? 1 : -1;
  int err = dx + dy;
  int x = x1, y = y1;
  while (!(x == x2 && y == y2)) {
    penDot(x, y, step++);
    int e2 = 2 * err;
    if (e2 >= dy) { err += dy; x += sx; }
    if (e2 <= dx) { err += dx; y += sy; }
  }
}

void RasterCanvas::setPixel(int x, int y, Color c) { plot(x, y, c, PenMode::Copy); }

Color RasterCanvas::pixel(int x, int y) const {
  if (x < 0 || y < 0 || x >= width() || y >= height()) return 0;
  return row(y * ratio_)[x * ratio_] & 0xFFFFFF;
}

void RasterCanvas::fillRect(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  x1 = std::max(x1, 0); y1 = std::max(y1, 0);
  x2 = std::min(x2, width()); y2 = std::min(y2, height());
  x1 *= ratio_, y1 *= ratio_, x2 *= ratio_, y2 *= ratio_;
  for (int y = y1; y < y2; ++y) {
    std::uint32_t* r = row(y);
    for (int x = x1; x < x2; ++x) r[x] = brushColor & 0xFFFFFF;
  }
}

void RasterCanvas::rectangle(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (brushStyle == BrushStyle::Solid) fillRect(x1 + 1, y1 + 1, x2 - 1, y2 - 1);
  if (x2 - x1 < 1 || y2 - y1 < 1) return;
  // The outline passes each pixel once, so an inverting pen round-trips.
  int step = 0;
  for (int x = x1; x < x2 - 1; ++x) penDot(x, y1, step++);
  for (int y = y1; y < y2 - 1; ++y) penDot(x2 - 1, y, step++);
  for (int x = x2 - 1; x > x1; --x) penDot(x, y2 - 1, step++);
  for (int y = y2 - 1; y > y1; --y) penDot(x1, y, step++);
}

void RasterCanvas::ellipse(int x1, int y1, int x2, int y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  const double cx = (x1 + x2 - 1) / 2.0, cy = (y1 + y2 - 1) / 2.0;
  const double rx = (x2 - x1) / 2.0, ry = (y2 - y1) / 2.0;
  if (rx <= 0 || ry <= 0) return;
  for (int y = y1; y < y2; ++y)
    for (int x = x1; x < x2; ++x) {
      const double u = (x - cx) / rx, v = (y - cy) / ry;
      const double d = u * u + v * v;
      if (d > 1.0) continue;
      const bool edge = d > std::pow(std::max(0.0, 1.0 - 1.0 / std::min(rx, ry)), 2);
      if (edge && penStyle != PenStyle::Clear) plot(x, y, penColor, penMode);
      else if (brushStyle == BrushStyle::Solid) plot(x, y, brushColor, PenMode::Copy);
    }
}

MemCanvas::MemCanvas(int w, int h, Color bg) : background(bg) { resize(w, h); }

void MemCanvas::resize(int w, int h) {
  w_ = std::max(w, 0);
  h_ = std::max(h, 0);
  pixels.assign(static_cast<std::size_t>(w_) * h_, background & 0xFFFFFF);
}

void MemCanvas::textOut(int x, int y, const std::string& utf8) { texts.push_back({x, y, utf8, font}); }

int MemCanvas::textWidth(const std::string& utf8) {
  // A fixed-pitch estimate: 0.6 of the height per character (UTF-8 continuation bytes not counted).
  int n = 0;
  for (unsigned char ch : utf8)
    if ((ch & 0xC0) != 0x80) ++n;
  return static_cast<int>(std::lround(n * font.height * 0.6));
}

int MemCanvas::textHeight(const std::string&) { return font.height; }

}  // namespace sorvel
