#include "display/SpectrumMarks.h"

#include <algorithm>
#include <cmath>

#include "basics/Numbers.h"
#include "session/Session.h"

namespace sorvel {

namespace {

double xOf(const Session& S, double point) {
  const double w = S.stop_p - S.start_p;
  return w > 0 ? (point - S.start_p) * S.ImageWidth / w : 0.0;
}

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

}  // namespace

int RowOfValue(const Session& S, double v) {
  double yScale = S.Ymax / (S.Y_top - S.Y_bottom);
  if (!std::isfinite(yScale)) yScale = 0;
  const int bottom = S.Ymax + S.Yoff;
  const double h = (v - S.Y_bottom) * yScale;
  if (!(h > -1e9)) return bottom;
  if (h > 1e9) return S.Yoff;
  return std::clamp(bottom - static_cast<int>(Round(h)), S.Yoff, bottom);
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

SpectrumMarks LayOutMarks(Canvas& C, const Session& S, const std::vector<IntegralCurve>& curves, double biggest,
                          const std::vector<PeakLabel>& peaks) {
  SpectrumMarks o;
  if (S.status != status_type::SPEC || S.points < 1 || S.stop_p <= S.start_p) return o;
  CanvasFont font;
  font.name = S.Axis_Font.Name;
  font.height = std::max(8, static_cast<int>(Round(0.85 * S.Axis_Font.Size)));
  font.bold = S.Axis_Font.Style == "b";
  font.color = S.Colors[8];
  const CanvasFont keep = C.font;
  C.setFont(font);
  const int th = C.textHeight("0");
  const int bottom = S.Ymax + S.Yoff;

  if (!curves.empty()) {
    // The curves rise from a little above the baseline; the largest climbs a third of the plot.
    const int base = std::min(RowOfValue(S, S.baseline), bottom) - th - 4;
    const double height = S.Ymax / 3.0;
    for (const IntegralCurve& c : curves) {
      const std::int32_t f = c.first, l = c.last;
      const std::int32_t v0 = std::max(f, S.start_p), v1 = std::min(l, S.stop_p);
      if (v1 < v0 || c.run.size() < static_cast<std::size_t>(l - f + 1)) continue;  // outside the displayed range
      SpectrumMarks::Stroke s;
      s.color = S.Colors[4];
      for (std::int32_t p = v0; p <= v1; ++p) {
        const double h = biggest > 0 ? c.run[static_cast<std::size_t>(p - f)] / biggest * height : 0;
        const int row = std::clamp(base - static_cast<int>(Round(std::clamp(h, -1e6, 1e6))), S.Yoff, bottom);
        appendColumn(s.pts, static_cast<int>(Round(xOf(S, p))), row);
      }
      o.strokes.push_back(std::move(s));
      if (!c.value.empty()) {
        SpectrumMarks::Text t;
        t.text = c.value;
        t.font = font;
        t.font.color = S.Colors[4];
        const int w = C.textWidth(t.text);
        const double xc = 0.5 * (xOf(S, v0) + xOf(S, v1));
        t.x = std::clamp(static_cast<int>(Round(xc)) - w / 2, 0, std::max(0, S.ImageWidth - w));
        t.y = std::min(base + 2, bottom - th);
        o.texts.push_back(std::move(t));
      }
    }
  }

  if (!peaks.empty()) {
    // Labels stand upright above their peaks. Where they would crowd, neighbours move apart as
    // little as they must, stand at a common height above the highest of them, and a leader
    // line bends from each peak to its label. More labels than the width holds: the highest.
    CanvasFont up = font;
    up.angle = 90;
    const int step = th + 2;
    const std::size_t room = static_cast<std::size_t>(std::max(0, S.ImageWidth / step));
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
    };
    std::vector<Item> items;
    for (std::size_t k : order) {
      const PeakLabel& p = peaks[k];
      Item it{static_cast<int>(Round(xOf(S, p.point))), RowOfValue(S, p.intensity + S.baseline), 0, p.text};
      it.len = C.textWidth(it.text);
      items.push_back(std::move(it));
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.px < b.px; });
    std::vector<double> want;
    for (const Item& it : items) want.push_back(it.px - th / 2.0);
    const std::vector<double> at = SpreadLabels(want, step, 0, S.ImageWidth);
    // Clusters: labels that touch share one height.
    const int gap = 6, elbow = 10;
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
      const int foot = std::max(top - gap - (moved ? elbow : 0), longest + 1);
      for (std::size_t j = k; j < e; ++j) {
        const Item& it = items[j];
        SpectrumMarks::Text t;
        t.x = static_cast<int>(Round(at[j]));
        t.y = foot;
        t.text = it.text;
        t.font = up;
        const int lc = t.x + th / 2;
        o.texts.push_back(std::move(t));
        if (it.py - 2 <= foot + 2) continue;  // the label stands on its peak: no leader
        SpectrumMarks::Stroke s;
        s.color = S.Colors[8];
        if (!moved || lc == it.px) {
          s.pts = {{it.px, it.py - 2}, {it.px, foot + 2}};
        } else {
          // up from the peak to the knee, then aslant to the label's foot
          if (it.py - 2 > foot + elbow) s.pts = {{it.px, it.py - 2}, {it.px, foot + elbow}, {lc, foot + 2}};
          else s.pts = {{it.px, it.py - 2}, {lc, foot + 2}};
        }
        o.strokes.push_back(std::move(s));
      }
      k = e;
    }
  }
  C.setFont(keep);
  return o;
}

void PaintMarks(Canvas& C, const SpectrumMarks& o, const Color* erase) {
  const CanvasFont keepFont = C.font;
  const Color keepPen = C.penColor;
  for (const SpectrumMarks::Stroke& s : o.strokes) {
    C.setPen(erase ? *erase : s.color, 1, PenStyle::Solid, PenMode::Copy);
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
  C.setPen(keepPen, 1, PenStyle::Solid, PenMode::Copy);
}

}  // namespace sorvel
