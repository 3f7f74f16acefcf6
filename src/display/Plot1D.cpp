#include "display/Plot1D.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "basics/Color.h"
#include "basics/Numbers.h"
#include "display/AxisTicks.h"

namespace sorvel {

namespace {

// Screen coordinates from computed positions. Values far outside any surface are pinned so that
// degenerate scales (a flat range, an absurd axis) never overflow the integer conversion.
constexpr double PixLimit = 1 << 28;  // sums of a few stay well inside int
int Px(double v) {
  if (std::isnan(v)) return -(1 << 28);
  return static_cast<int>(Round(std::clamp(v, -PixLimit, PixLimit)));
}

// General format with 15 significant digits: "1234.5", "1E20", "-2.5E-7", "NAN", "INF".
std::string Gen15(double v) {
  if (std::isnan(v)) return "NAN";
  if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.15G", v);
  std::string s(buf);
  const auto e = s.find('E');
  if (e == std::string::npos) return s;
  std::string mant = s.substr(0, e), exp = s.substr(e + 1);
  std::string sign;
  if (!exp.empty() && (exp[0] == '+' || exp[0] == '-')) {
    if (exp[0] == '-') sign = "-";
    exp.erase(0, 1);
  }
  exp.erase(0, std::min(exp.find_first_not_of('0'), exp.size() - 1));
  return mant + "E" + sign + exp;
}

}  // namespace

Plot1D::Plot1D(Session& session) : S(session) {}

Canvas* Plot1D::Main() const { return S.Bitmap; }

void Plot1D::Make_Font(Canvas& C, const Font_Type& F, int Si) {
  CanvasFont f;
  f.name = F.Name;
  f.height = Si;
  f.bold = F.Style == "b";
  f.angle = F.Angle;
  f.color = C.font.color;  // the colour belongs to the canvas, not to the font record
  C.setFont(f);
}

void Plot1D::BaseLine(Color c) {
  if (!S.DrawBaseLine || S.status != status_type::SPEC) return;
  Canvas* C = Main();
  if (!C) return;
  double yScale = S.Ymax / (S.Y_top - S.Y_bottom);
  if (!std::isfinite(yScale)) yScale = 0;
  const int bottom = S.Ymax + S.Yoff;
  const int base = bottom - Px((S.baseline - S.Y_bottom) * yScale);
  if (base > bottom) return;
  C->setPenMode(PenMode::Copy);
  C->setPenColor(c);
  C->moveTo(1, base);
  C->lineTo(S.ImageWidth, base);
  C->setPenColor(S.Colors[8]);
}

void Plot1D::Plot_Base() { BaseLine(S.Colors[1]); }

void Plot1D::Del_Base() { BaseLine(S.Colors[0]); }

void Plot1D::Plot_XY() {
  Canvas* C = Main();
  if (!C) return;
  DrawTrace(*C);
}

void Plot1D::DrawTrace(Canvas& C) {
  const int n = std::clamp<std::int32_t>(S.plot_point, 0, static_cast<std::int32_t>(S.yp.size()) - 1);
  const pfid& yp = S.yp;
  const bool dot = S.Plot_Mode == P_Mode::dot;
  // Erasing repaints the same pixels in the background, which only works in copy mode.
  C.setPenMode(PenMode::Copy);
  if (dot && C.penColor != S.Colors[0]) C.setPenColor(S.Colors[7]);
  // Where several points fall on one pixel column only the first, the lowest, the highest and
  // the last of them are drawn: the line covers the same pixels, and the cost follows the width
  // of the surface rather than the number of points.
  line_.clear();
  for (int i = 1; i <= n;) {
    const int x = yp[i].X, y0 = yp[i].Y;
    int lo = y0, hi = y0, last = y0, k = i + 1;
    for (; k <= n && yp[k].X == x; ++k) {
      last = yp[k].Y;
      lo = std::min(lo, last);
      hi = std::max(hi, last);
    }
    line_.push_back({x, y0});
    if (k - i > 1) {
      if (lo != y0 || hi != y0) {
        const bool upFirst = std::abs(lo - y0) <= std::abs(hi - y0);
        line_.push_back({x, upFirst ? lo : hi});
        line_.push_back({x, upFirst ? hi : lo});
      }
      if (line_.back().y != last) line_.push_back({x, last});
    }
    i = k;
  }
  if (line_.size() < 16383) {
    C.polyline(line_);
  } else if (!line_.empty()) {
    C.moveTo(line_[0].x, line_[0].y);
    for (std::size_t k = 1; k < line_.size(); ++k) C.lineTo(line_[k].x, line_[k].y);
  }
  if (dot) {
    if (C.penColor == S.Colors[7]) C.setPenColor(S.Colors[8]);
    // every point is marked; a pixel already marked by the point before is not set again
    for (int i = 1; i <= n; ++i)
      if (i == 1 || yp[i].X != yp[i - 1].X || yp[i].Y != yp[i - 1].Y) C.setPixel(yp[i].X, yp[i].Y, C.penColor);
  }
}

void Plot1D::cls() {
  Canvas* C = Main();
  if (!C) return;
  for (TraceOverlay* o : Overlays) o->Erase();  // labels and curves stand on the trace: they go first
  C->setPenColor(S.Colors[0]);
  Plot_XY();
  C->setPenColor(S.Colors[8]);
}

std::int32_t Plot1D::Get_TickStep(const Par& P, std::int32_t first, std::int32_t last, double& start, double& end) {
  const std::int32_t c00 = P.points0 / 2 + 1;
  const double ppmstart = P.ppm00 + static_cast<double>(P.ref_point0 - first) * P.ppm_per_point0;
  const double ppmend = P.ppm00 - static_cast<double>(last - P.ref_point0) * P.ppm_per_point0;
  double Hzstart, Hzend;
  if (S.AbsOffset) {
    Hzstart = static_cast<double>(c00 - first) * P.Hz_per_point0;
    Hzend = static_cast<double>(c00 - last) * P.Hz_per_point0;
  } else {
    Hzstart = ppmstart * P.obsrf0;
    Hzend = ppmend * P.obsrf0;
  }
  switch (P.UAxis0) {
    case Axis_Unit::kHz: start = Hzstart / 1000; end = Hzend / 1000; break;
    case Axis_Unit::Hz: start = Hzstart; end = Hzend; break;
    case Axis_Unit::pointNO: start = first; end = last; break;
    case Axis_Unit::ppm:
    default: start = ppmstart; end = ppmend; break;
  }
  // Compared as reals: Trunc(x) < n and x < n agree for whole n, and no conversion can overflow.
  const double suggest = std::fabs(start - end);
  static const struct { double below; std::int32_t kiz; } steps[] = {
      {10, 1}, {30, 2}, {50, 5}, {100, 10}, {300, 20}, {500, 50}, {1000, 100},
      {3000, 200}, {5000, 500}, {10000, 1000}, {30000, 2000}};
  for (const auto& s : steps)
    if (suggest < s.below) return s.kiz;
  return 5000;
}

TickChoice Plot1D::DrawAxis(Canvas& C, Axis_Unit UA, std::int32_t kiz, int x_origin, int y_origin, int x_width,
                              int y_height, double p_start, double p_end, double scl, bool DrawLabel) {
  const int ua = std::clamp(static_cast<int>(UA), 0, 3);
  const std::string& caption = Axis_Name[static_cast<std::size_t>(ua)];
  const bool screen = scl == 1;
  Make_Font(C, S.Axis_Font, screen ? S.Axis_Font.Size : Px(1.6 * scl * S.Axis_Font.Size));
  const int Bou = screen ? 6 : Px(0.6 * C.textHeight(caption));

  const int span = Px(x_width * scl);
  const int XX = span + x_origin;
  C.moveTo(x_origin, y_origin);
  C.lineTo(XX, y_origin);

  const int capY = screen ? y_height - C.textHeight(caption) : Px(S.DPcm * 0.2) + 2 * Bou + y_origin;
  const int capX = x_origin + (span - C.textWidth(caption)) / 2;
  if (DrawLabel) C.textOut(capX, capY, caption);
  if (!screen) Make_Font(C, S.Axis_Font, Px(1.4 * scl * S.Axis_Font.Size));

  // Ticks need a step and a finite, non-empty range of plausible size.
  constexpr double Huge = 1e15;
  if (kiz == 0 || !(span > 0) || !(std::fabs(p_start - p_end) > 0) || !(std::fabs(p_start) < Huge) ||
      !(std::fabs(p_end) < Huge))
    return {};
  // The table's step where it reads, otherwise 1, 2 or 5 x 10^k for five to ten labels.
  const TickChoice ticks = ReadableTicks(
      std::abs(static_cast<double>(kiz)), p_start, p_end, span, [&C](const std::string& t) { return C.textWidth(t); },
      std::max(C.textWidth("0"), 4), UA == Axis_Unit::pointNO);
  if (!(ticks.step > 0)) return {};
  axisStep = ticks.step;
  // The same column for a value as the labels were placed by; ppm, kHz and Hz fall to the right.
  auto xOf = [&](double v) { return Px((v - p_start) / (p_end - p_start) * span) + x_origin; };
  const int labelTop = y_origin + Px(Bou * 1.2);
  const double lo = std::min(p_start, p_end), hi = std::max(p_start, p_end);
  const double first = std::floor(lo / ticks.step + 1e-9), last = std::ceil(hi / ticks.step - 1e-9);
  if (!(last - first < 1e5)) return {};
  // Major ticks at the step's multiples strictly inside the axis, minor ticks halfway between.
  const int minorLen = Px(Bou * 0.5);
  for (double j = first; j <= last; ++j) {
    for (int half = 0; half <= 1; ++half) {
      const double v = (j + 0.5 * half) * ticks.step;
      if (!(v > lo && v < hi)) continue;
      const int x = xOf(v);
      if (!(x_origin < x && x < XX)) continue;
      C.moveTo(x, y_origin);
      C.lineTo(x, y_origin + (half ? minorLen : Bou));
    }
  }
  if (!DrawLabel) return {ticks.step, ticks.decimals, {}};
  for (const AxisLabel& l : ticks.labels) C.textOut(x_origin + l.x - l.width / 2, labelTop, l.text);
  return ticks;
}

void Plot1D::Plot_Axis() {
  tickStep = Get_TickStep(S.Dim0, S.start_p, S.stop_p, axisStart, axisEnd);
  Canvas* C = Main();
  if (!C) return;
  C->setPenMode(PenMode::Copy);
  C->setPenColor(S.Colors[8]);
  C->font.color = S.Colors[8];
  DrawAxis(*C, S.Uaxis, tickStep, 0, S.YAxis, S.ImageWidth, S.ImageHeight, axisStart, axisEnd, 1, true);
}

void Plot1D::Clr_Axis() {
  Canvas* C = Main();
  if (!C || tickStep == 0) return;  // no axis has been drawn yet
  C->setPenMode(PenMode::Copy);
  C->setPenColor(S.Colors[0]);
  C->font.color = S.Colors[0];
  DrawAxis(*C, S.Uaxis, tickStep, 0, S.YAxis, S.ImageWidth, S.ImageHeight, axisStart, axisEnd, 1, true);
  C->setPenColor(S.Colors[8]);
  C->font.color = S.Colors[8];
}

bool Plot1D::ScanFID(const Session& S, double& mx, double& mn) {
  const std::int32_t n = std::clamp<std::int32_t>(S.points, 0, S.Capacity());
  mx = mn = n >= 1 ? S.sigr[1] : 0.0;
  bool finite = true;
  for (const fid_data* part : {&S.sigr, &S.sigi}) {
    const fid_data& v = *part;
    for (std::int32_t i = 1; i <= n; ++i) {
      const double x = v[static_cast<std::size_t>(i)];
      if (!std::isfinite(x)) finite = false;
      if (x > mx) mx = x;
      else if (x < mn) mn = x;
    }
  }
  return finite;
}

std::string Plot1D::RottenText(double mx, double mn) {
  return "Your FID is rotten!! " + Gen15(mx) + " " + Gen15(mn);
}

bool Plot1D::Plot_FID() {
  if (!ScanFID(S, maxsig, minsig)) {
    S.status = status_type::none;
    if (Unplottable) Unplottable(RottenText(maxsig, minsig));
    return false;
  }
  const std::int32_t n = std::clamp<std::int32_t>(S.points, 0, S.Capacity());
  const double sclY = std::fabs(maxsig - minsig) >= 1e-10 ? S.Ymax / (minsig - maxsig) : 1.0;
  const std::int32_t xx = S.ThinFID ? 512 : n;
  const std::int32_t pmax = S.FPmode == 2 ? 2 * xx : xx;
  std::int32_t stride = 1;
  if (S.ThinFID && n > pmax) {
    stride = n / pmax;
    S.plot_point = pmax;
  } else {
    S.plot_point = n;
  }
  const std::int32_t pp = S.plot_point;
  // A single point has no width to spread over; it sits at the left edge.
  const double sclX = pp > 1 ? (S.Xmax - 1.0) / (pp - 1) : 0.0;
  auto y = [&](double v) { return Px((v - maxsig) * sclY) + S.Yoff; };
  pfid& yp = S.yp;
  if (S.FPmode != 2) {
    const fid_data& v = S.FPmode == 1 ? S.sigi : S.sigr;
    for (std::int32_t i = 1; i <= pp; ++i) {
      yp[i].X = Px((i - 1) * sclX) + 1;
      yp[i].Y = y(v[static_cast<std::size_t>(i * stride)]);
    }
  } else {
    // Real part on the left half, imaginary part on the right half, each at every second point.
    // An odd count would take the last imaginary point from past the trace; it stops at its end.
    const std::int32_t h = pp / 2;
    for (std::int32_t i = 1; i <= h; ++i) {
      yp[i].X = Px((i - 1) * sclX) + 1;
      yp[i].Y = y(S.sigr[static_cast<std::size_t>(std::min(i * 2 * stride, n))]);
    }
    for (std::int32_t i = h + 1; i <= pp; ++i) {
      yp[i].X = Px((i - 1) * sclX);
      yp[i].Y = y(S.sigi[static_cast<std::size_t>(std::min((i - h) * 2 * stride, n))]);
    }
  }
  Plot_XY();
  return true;
}

void Plot1D::Calc_yp() {
  double yScale = S.Ymax / (S.Y_top - S.Y_bottom);
  if (!std::isfinite(yScale)) yScale = 0;  // an empty vertical range draws along the bottom
  const std::int64_t total = static_cast<std::int64_t>(S.stop_p) - S.start_p + 1;
  if (total < 1) {
    S.plot_point = 0;
    return;
  }
  std::int64_t pp = total;
  if (S.ImageWidth < total) pp = S.Gmode == 0 ? S.ImageWidth / 2 : S.Gmode == 1 ? S.ImageWidth : total;
  pp = std::clamp<std::int64_t>(pp, 0, S.Capacity());
  S.plot_point = static_cast<std::int32_t>(pp);
  pointStep = pp > 1 ? static_cast<double>(total - 1) / static_cast<double>(pp - 1) : 0.0;
  const int bottom = S.Ymax + S.Yoff;
  for (std::int32_t i = 1; i <= S.plot_point; ++i) {
    const std::int64_t k = std::clamp<std::int64_t>(Round((i - 1) * pointStep) + S.start_p, 1, S.Capacity());
    S.yp[i].X = pp > 1 ? Px(S.ImageWidth * static_cast<double>(i - 1) / static_cast<double>(pp - 1)) : 0;
    int yv = bottom - Px((S.yr[static_cast<std::size_t>(k)] - S.Y_bottom) * yScale);
    if (yv > bottom) yv = bottom;
    if (yv < S.Yoff) yv = S.Yoff;
    S.yp[i].Y = yv;
  }
}

void Plot1D::KeepRoomAtTop() {
  Canvas* C = Main();
  if (!C || S.points < 1 || S.Ymax < 4) return;
  int room = 0;
  for (TraceOverlay* o : Overlays) room = std::max(room, o->TopRoom(*C));
  // Only over the automatic range (its top the largest value): a range the user chose stays.
  if (room <= 0 || S.Y_top != S.max_sig) return;
  room = std::min(room, S.Ymax / 2);  // the spectrum keeps half the height at least
  const std::int32_t a = std::max(S.start_p, 1), b = std::min(S.stop_p, S.points);
  double top = -HUGE_VAL;
  for (std::int32_t i = a; i <= b; ++i) top = std::max(top, S.yr[static_cast<std::size_t>(i)]);
  if (!std::isfinite(top) || !(top > S.Y_bottom) || !std::isfinite(S.Y_top)) return;
  // The highest point `room` rows below the top edge: (Y_top - top) Ymax / (Y_top - Y_bottom) = room.
  const double need = (top * S.Ymax - room * S.Y_bottom) / (S.Ymax - room);
  if (!std::isfinite(need) || need <= S.Y_top) return;
  // What was drawn with the old scale goes first (callers that only redraw over it leave it).
  Del_Base();
  C->setPenColor(S.Colors[0]);
  Plot_XY();
  C->setPenColor(S.Colors[8]);
  S.Y_top = need;
}

void Plot1D::Plot_Spec() {
  if (S.PhaseDlgFlag && PhasingPreview) {
    PhasingPreview();
    return;
  }
  for (TraceOverlay* o : Overlays) o->Erase();
  KeepRoomAtTop();
  Calc_yp();
  Plot_XY();
  Plot_Base();
  for (TraceOverlay* o : Overlays) o->Draw();
}

void Plot1D::DrawOverlayContent(Canvas& C, const PlotFrame& f) {
  for (TraceOverlay* o : Overlays) o->DrawContent(C, f);
}

void Plot1D::ClearScreen() {
  Canvas* C = Main();
  if (!C) return;
  C->setBrush(S.Colors[0]);
  C->setPen(S.Colors[0]);
  C->fillRect(0, 0, C->width(), C->height());
  for (TraceOverlay* o : Overlays) o->Forget();
  C->setPen(S.Colors[8]);
  C->font.color = S.Colors[8];
}

void Plot1D::DrawView(Canvas& C) {
  Canvas* screen = S.Bitmap;
  S.Bitmap = &C;
  // Restores the main surface whatever happens while drawing.
  struct Back {
    Session& S;
    Canvas* c;
    ~Back() { S.Bitmap = c; }
  } back{S, screen};
  // The overlays keep the record of what they drew on the main surface: they are not told of
  // this canvas, which gets their content only.
  C.setBrush(S.Colors[0]);
  C.setPen(S.Colors[0]);
  C.fillRect(0, 0, C.width(), C.height());
  C.setPen(S.Colors[8]);
  C.font.color = S.Colors[8];
  if (S.status == status_type::SPEC) {
    Plot_Axis();
    Calc_yp();
    Plot_XY();
    Plot_Base();
    DrawOverlayContent(C, ScreenFrame(S));
  } else if (S.status == status_type::FID) {
    Plot_FID();
  }
}

}  // namespace sorvel
