#include "display/SpectrumMarks.h"

#include <algorithm>
#include <cmath>

#include "basics/Numbers.h"
#include "session/Session.h"

namespace sorvel {

namespace {

double xOf(const Session& S, const PlotFrame& f, double point) {
  const double w = S.stop_p - S.start_p;
  return f.left + (w > 0 ? (point - S.start_p) * f.width / w : 0.0);
}

int Scaled(const PlotFrame& f, double v) { return static_cast<int>(Round(std::clamp(v * f.scale, -1e6, 1e6))); }

// Keeps the first, lowest, highest and last row of each pixel column, as the trace does.
void appendColumn(std::vector<CanvasPoint>& pts, int x, int y) {
  if (pts.size() >= 2 && pts.back().x == x && pts[pts.size() - 2].x == x) {
    // a third point in the column: keep only the extremes and the latest
    const std::size_t start = [&] {
      std::size_t s = pts.size();
      while (s > 0 && pts[s - 1].x == x) --s;
      return s;
    }();
    int lo = y, hi = y;
    for (std::size_t k = start; k < pts.size(); ++k) {
      lo = std::min(lo, pts[k].y);
      hi = std::max(hi, pts[k].y);
    }
    const int first = pts[start].y;
    pts.resize(start);
    pts.push_back({x, first});
    if (lo != first && lo != y) pts.push_back({x, lo});
    if (hi != first && hi != y) pts.push_back({x, hi});
    pts.push_back({x, y});
    return;
  }
  if (!pts.empty() && pts.back().x == x && pts.back().y == y) return;
  pts.push_back({x, y});
}

// The highest row the trace reaches in each column of the frame (bottom() + 1 where it does not
// pass), with the lines between neighbouring points counted in every column they span.
std::vector<int> TraceTops(const Session& S, const PlotFrame& f) {
  std::vector<int> top(static_cast<std::size_t>(f.width) + 1, f.bottom() + 1);
  const std::int32_t a = std::max(S.start_p, 1), b = std::min(S.stop_p, S.points);
  int px = 0, py = 0;
  for (std::int32_t p = a; p <= b; ++p) {
    const int x = std::clamp(static_cast<int>(Round(xOf(S, f, p))), f.left, f.left + f.width);
    const int y = RowOfValue(S, f, S.yr[static_cast<std::size_t>(p)]);
    const int from = p == a ? x : std::min(px, x), to = p == a ? x : std::max(px, x);
    const int row = p == a ? y : std::min(py, y);
    for (int c = from; c <= to; ++c) {
      int& t = top[static_cast<std::size_t>(c - f.left)];
      t = std::min(t, row);
    }
    px = x;
    py = y;
  }
  return top;
}

}  // namespace

PlotFrame ScreenFrame(const Session& S) { return {0, S.Yoff, S.ImageWidth, S.Ymax, 1}; }

int RowOfValue(const Session& S, double v) { return RowOfValue(S, ScreenFrame(S), v); }

SpectrumMarks::Stroke CurveStroke(const Session& S, const PlotFrame& f, std::int32_t first,
                                  const std::vector<double>& values, Color color, int offset) {
  SpectrumMarks::Stroke s;
  s.color = color;
  const std::int64_t last = first + static_cast<std::int64_t>(values.size()) - 1;
  const std::int64_t a = std::max<std::int64_t>(first, S.start_p), b = std::min<std::int64_t>(last, S.stop_p);
  for (std::int64_t p = a; p <= b; ++p) {
    const int row = std::clamp(RowOfValue(S, f, values[static_cast<std::size_t>(p - first)]) + offset, f.top, f.bottom());
    appendColumn(s.pts, static_cast<int>(Round(xOf(S, f, static_cast<double>(p)))), row);
  }
  return s;
}

int RowOfValue(const Session& S, const PlotFrame& f, double v) {
  double yScale = f.height / (S.Y_top - S.Y_bottom);
  if (!std::isfinite(yScale)) yScale = 0;
  const int bottom = f.bottom();
  const double h = (v - S.Y_bottom) * yScale;
  if (!(h > -1e9)) return bottom;
  if (h > 1e9) return f.top;
  return std::clamp(bottom - static_cast<int>(Round(h)), f.top, bottom);
}

std::vector<double> SpreadLabels(const std::vector<double>& want, double step, double lo, double hi) {
  // Clusters of touching labels, each placed so that its labels stand on average where they
  // want to be; a cluster that then touches the one before merges with it.
  struct Cluster {
    double start = 0, sum = 0;  // sum of (wanted place - step x place in the cluster)
    std::size_t first = 0, n = 0;
  };
  std::vector<Cluster> cs;
  for (std::size_t i = 0; i < want.size(); ++i) {
    cs.push_back({want[i], want[i], i, 1});
    for (;;) {
      Cluster& c = cs.back();
      c.start = std::max(lo, std::min(c.sum / static_cast<double>(c.n), hi - static_cast<double>(c.n) * step));
      if (cs.size() < 2) break;
      Cluster& p = cs[cs.size() - 2];
      if (p.start + static_cast<double>(p.n) * step <= c.start) break;
      p.sum += c.sum - static_cast<double>(c.n * p.n) * step;
      p.n += c.n;
      cs.pop_back();
    }
  }
  std::vector<double> at(want.size());
  for (const Cluster& c : cs)
    for (std::size_t k = 0; k < c.n; ++k) at[c.first + k] = c.start + static_cast<double>(k) * step;
  return at;
}

namespace {
CanvasFont MarkFont(const Session& S, const PlotFrame& f) {
  CanvasFont font;
  font.name = S.Axis_Font.Name;
  font.height = std::max(Scaled(f, 8), Scaled(f, 0.85 * S.Axis_Font.Size));
  font.bold = S.Axis_Font.Style == "b";
  return font;
}
}  // namespace

int LabelRoom(Canvas& C, const Session& S, const PlotFrame& f, const std::vector<PeakLabel>& peaks) {
  if (peaks.empty()) return 0;
  const CanvasFont keep = C.font;
  C.setFont(MarkFont(S, f));
  int longest = 0;
  for (const PeakLabel& p : peaks) longest = std::max(longest, C.textWidth(p.text));
  C.setFont(keep);
  // as LayOutMarks places them: the gap, the bend of a moved label, a pixel to spare
  return longest + Scaled(f, 6) + Scaled(f, 10) + Scaled(f, 3);
}

SpectrumMarks LayOutMarks(Canvas& C, const Session& S, const PlotFrame& f, const std::vector<IntegralCurve>& curves,
                          double biggest, const std::vector<PeakLabel>& peaks) {
  SpectrumMarks o;
  if (S.status != status_type::SPEC || S.points < 1 || S.stop_p <= S.start_p || f.width < 1 || f.height < 1) return o;
  CanvasFont font = MarkFont(S, f);
  const Color ink = f.paper ? 0x000000 : S.Colors[8];
  font.color = ink;
  const CanvasFont keep = C.font;
  C.setFont(font);
  const int th = C.textHeight("0");
  const int bottom = f.bottom();

  if (!curves.empty()) {
    // The curves rise from a little above the baseline; the largest climbs a third of the plot.
    const int base = std::min(RowOfValue(S, f, S.baseline), bottom) - th - Scaled(f, 4);
    const double height = f.height / 3.0;
    // Values stand under their curves; a value that would touch one to its left in the same row
    // goes up a row, so that neighbouring regions' values never print over each other.
    std::vector<std::pair<double, std::size_t>> values;  // wanted centre, index of the text
    for (const IntegralCurve& c : curves) {
      const std::int32_t first = c.first, last = c.last;
      const std::int32_t v0 = std::max(first, S.start_p), v1 = std::min(last, S.stop_p);
      if (v1 < v0 || c.run.size() < static_cast<std::size_t>(last - first + 1)) continue;  // outside the displayed range
      SpectrumMarks::Stroke s;
      s.color = S.Colors[4];
      for (std::int32_t p = v0; p <= v1; ++p) {
        const double h = biggest > 0 ? c.run[static_cast<std::size_t>(p - first)] / biggest * height : 0;
        const int row = std::clamp(base - static_cast<int>(Round(std::clamp(h, -1e6, 1e6))), f.top, bottom);
        appendColumn(s.pts, static_cast<int>(Round(xOf(S, f, p))), row);
      }
      o.strokes.push_back(std::move(s));
      if (!c.value.empty()) {
        SpectrumMarks::Text t;
        t.text = c.value;
        t.font = font;
        // on white paper a light integral colour would be hard to read: the values print in ink
        t.font.color = f.paper ? ink : S.Colors[4];
        values.push_back({0.5 * (xOf(S, f, v0) + xOf(S, f, v1)), o.texts.size()});
        o.texts.push_back(std::move(t));
      }
    }
    std::sort(values.begin(), values.end());
    const int gap = std::max(1, Scaled(f, 4));
    const int firstRow = std::min(base + Scaled(f, 2), bottom - th);
    // The trace's highest row in each column: a value over a region stands beside the region's
    // line, never where the line runs through it.
    const std::vector<int> traceTop = TraceTops(S, f);
    auto clearOfTrace = [&](int x, int y, int w) {
      for (int c = std::max(x, f.left); c <= std::min(x + w, f.left + f.width); ++c)
        if (traceTop[static_cast<std::size_t>(c - f.left)] <= y + th) return false;
      return true;
    };
    std::vector<std::vector<std::pair<int, int>>> taken;  // per row: the columns its values hold
    auto freeIn = [&](std::size_t r, int x, int w) {
      if (r >= taken.size()) return true;
      for (const auto& [a, b] : taken[r])
        if (x < b + gap && a < x + w + gap) return false;
      return true;
    };
    const int reach = Scaled(f, 60);  // how far a value may stand from its region's middle
    for (const auto& [xc, k] : values) {
      SpectrumMarks::Text& t = o.texts[k];
      const int w = C.textWidth(t.text);
      const int hi = f.left + std::max(0, f.width - w);
      const int centred = std::clamp(static_cast<int>(Round(xc)) - w / 2, f.left, hi);
      auto rowY = [&](std::size_t r) { return std::max(f.top, firstRow - static_cast<int>(r) * (th + 1)); };
      bool placed = false;
      for (std::size_t r = 0; r < 4 && !placed; ++r) {
        for (int d = 0; d <= reach && !placed; ++d) {
          for (int x : {centred - d, centred + d}) {
            if (x < f.left || x > hi || !freeIn(r, x, w) || !clearOfTrace(x, rowY(r), w)) continue;
            t.x = x;
            t.y = rowY(r);
            if (taken.size() <= r) taken.resize(r + 1);
            taken[r].push_back({x, x + w});
            placed = true;
            break;
          }
        }
      }
      if (placed) continue;
      // Nowhere clear near the region: under its curve, in the first row it does not overlap.
      std::size_t r = 0;
      while (!freeIn(r, centred, w)) ++r;
      t.x = centred;
      t.y = rowY(r);
      if (taken.size() <= r) taken.resize(r + 1);
      taken[r].push_back({centred, centred + w});
    }
  }

  if (!peaks.empty()) {
    // Labels stand upright above their peaks. Where they would crowd, neighbours move apart as
    // little as they must, stand at a common height above the highest of them, and a leader
    // line bends from each peak to its label. More labels than the width holds: the highest.
    CanvasFont up = font;
    up.angle = 90;
    const int step = th + Scaled(f, 2);
    const std::size_t room = static_cast<std::size_t>(std::max(0, f.width / step));
    std::vector<std::size_t> order(peaks.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    if (order.size() > room) {
      std::nth_element(order.begin(), order.begin() + static_cast<std::ptrdiff_t>(room), order.end(),
                       [&](std::size_t a, std::size_t b) { return peaks[a].intensity > peaks[b].intensity; });
      order.resize(room);
    }
    struct Item {
      int px, py, len;
      std::string text;
      double point;
    };
    std::vector<Item> items;
    for (std::size_t k : order) {
      const PeakLabel& p = peaks[k];
      // A line pointing down has its label above the baseline it hangs from.
      Item it{static_cast<int>(Round(xOf(S, f, p.point))), RowOfValue(S, f, std::max(p.intensity, 0.0) + S.baseline),
              0, p.text, p.point};
      it.len = C.textWidth(it.text);
      items.push_back(std::move(it));
    }
    // In the order of the peaks themselves: two peaks in one pixel column keep their labels in
    // the order of their shifts, so that the leader lines do not cross.
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.point < b.point; });
    std::vector<double> want;
    for (const Item& it : items) want.push_back(it.px - th / 2.0);
    const std::vector<double> at = SpreadLabels(want, step, f.left, f.left + f.width);
    // Clusters: labels that touch share one height.
    const int gap = Scaled(f, 6), elbow = Scaled(f, 10), tip = Scaled(f, 2);
    std::size_t k = 0;
    while (k < items.size()) {
      std::size_t e = k + 1;
      while (e < items.size() && at[e] - at[e - 1] < step + 0.5) ++e;
      const bool moved = e - k > 1 || std::abs(at[k] - want[k]) > 1;
      int top = bottom, longest = 0;
      for (std::size_t j = k; j < e; ++j) {
        top = std::min(top, items[j].py);
        longest = std::max(longest, items[j].len);
      }
      // the label's foot; on a peak too tall for it the label stands at the top over the trace
      const int foot = std::max(top - gap - (moved ? elbow : 0), f.top + longest + 1);
      for (std::size_t j = k; j < e; ++j) {
        const Item& it = items[j];
        SpectrumMarks::Text t;
        t.x = static_cast<int>(Round(at[j]));
        t.y = foot;
        t.text = it.text;
        t.font = up;
        const int lc = t.x + th / 2;
        o.texts.push_back(std::move(t));
        // A label standing on its own peak needs no leader: the stub of a gap would read as a
        // minus sign before the shift.
        if (!moved || it.py - tip <= foot + tip) continue;
        SpectrumMarks::Stroke s;
        s.color = ink;
        if (!moved || lc == it.px) {
          s.pts = {{it.px, it.py - tip}, {it.px, foot + tip}};
        } else {
          // up from the peak to the knee, then aslant to the label's foot
          if (it.py - tip > foot + elbow) s.pts = {{it.px, it.py - tip}, {it.px, foot + elbow}, {lc, foot + tip}};
          else s.pts = {{it.px, it.py - tip}, {lc, foot + tip}};
        }
        o.strokes.push_back(std::move(s));
      }
      k = e;
    }
  }
  C.setFont(keep);
  return o;
}

void PaintMarks(Canvas& C, const SpectrumMarks& o, const Color* erase, int penWidth) {
  const CanvasFont keepFont = C.font;
  const Color keepPen = C.penColor;
  const int keepWidth = C.penWidth;
  for (const SpectrumMarks::Stroke& s : o.strokes) {
    C.setPen(erase ? *erase : s.color, penWidth, PenStyle::Solid, PenMode::Copy);
    if (s.pts.size() == 1) C.setPixel(s.pts[0].x, s.pts[0].y, C.penColor);
    else C.polyline(s.pts);
  }
  for (const SpectrumMarks::Text& t : o.texts) {
    CanvasFont f = t.font;
    if (erase) f.color = *erase;
    C.setFont(f);
    C.textOut(t.x, t.y, t.text);
  }
  C.setFont(keepFont);
  C.setPen(keepPen, keepWidth, PenStyle::Solid, PenMode::Copy);
}

}  // namespace sorvel
