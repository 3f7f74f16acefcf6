#include "display/AxisTicks.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace sorvel {

int StepDecimals(double step) {
  step = std::fabs(step);
  if (!(step > 0) || !std::isfinite(step)) return 0;
  // 0.05 is 5 x 10^-2: the exponent of the leading digit, with a margin for binary fractions.
  const int k = static_cast<int>(std::floor(std::log10(step) + 1e-9));
  return std::clamp(-k, 0, 12);
}

std::string TickText(double value, int decimals) {
  std::string s = fmt::format("{:.{}f}", value, std::clamp(decimals, 0, 12));
  if (s[0] == '-' && s.find_first_not_of("-0.") == std::string::npos) s.erase(0, 1);
  return s;
}

std::vector<AxisLabel> PlaceLabels(double start, double end, double step, int decimals, double pixels,
                                   const std::function<int(const std::string&)>& textWidth) {
  std::vector<AxisLabel> out;
  step = std::fabs(step);
  const double span = end - start;
  if (!(step > 0) || !(std::fabs(span) > 0) || !std::isfinite(span) || !(pixels > 0)) return out;
  const double lo = std::min(start, end), hi = std::max(start, end);
  // Whole multiples of the step, found by index so that 0.05-steps stay exact in their labels.
  const double first = std::floor(lo / step + 1e-9) + 1;
  const double last = std::ceil(hi / step - 1e-9) - 1;
  if (!(last - first < 1e5)) return out;  // denser than any surface can show
  for (double j = first; j <= last; ++j) {
    const double v = j * step;
    if (!(v > lo && v < hi)) continue;
    AxisLabel l;
    l.value = v;
    l.x = static_cast<int>(std::nearbyint((v - start) / span * pixels));
    l.text = TickText(v, decimals);
    l.width = textWidth ? textWidth(l.text) : 0;
    const int left = l.x - l.width / 2;  // where the text is drawn
    if (left < 0 || left + l.width > pixels) continue;
    out.push_back(std::move(l));
  }
  if (start > end) std::reverse(out.begin(), out.end());  // in drawing order, left to right
  return out;
}

namespace {

// The labels of one step, and whether neighbouring labels keep at least `gap` pixels apart.
struct Trial {
  TickChoice choice;
  bool roomy = false;
};

Trial tryStep(double step, double start, double end, double pixels,
              const std::function<int(const std::string&)>& textWidth, int gap) {
  Trial t;
  t.choice.step = step;
  t.choice.decimals = StepDecimals(step);
  t.choice.labels = PlaceLabels(start, end, step, t.choice.decimals, pixels, textWidth);
  t.roomy = true;
  const auto& L = t.choice.labels;
  for (std::size_t k = 1; k < L.size(); ++k)
    if (std::abs(L[k].x - L[k - 1].x) < (L[k].width + L[k - 1].width) / 2.0 + gap) t.roomy = false;
  return t;
}

}  // namespace

TickChoice ReadableTicks(double tableStep, double start, double end, double pixels,
                         const std::function<int(const std::string&)>& textWidth, int gap, bool wholeOnly) {
  const double range = std::fabs(start - end);
  if (!(range > 0) || !std::isfinite(range) || !(pixels > 0)) return {};
  if (tableStep > 0) {
    Trial t = tryStep(tableStep, start, end, pixels, textWidth, gap);
    if (t.roomy && t.choice.labels.size() >= 5) return t.choice;
  }
  // 1, 2 and 5 x 10^k from well below the range up to the range itself, finest first.
  const int top = static_cast<int>(std::floor(std::log10(range)));
  std::vector<Trial> trials;
  for (int k = top - 4; k <= top + 1; ++k)
    for (double m : {1.0, 2.0, 5.0}) {
      const double step = m * std::pow(10.0, k);
      if (wholeOnly && step < 1) continue;
      if (range / step > 50) continue;  // far more ticks than five to ten labels need
      Trial t = tryStep(step, start, end, pixels, textWidth, gap);
      if (t.roomy) trials.push_back(std::move(t));
    }
  if (trials.empty()) return tryStep(std::max(tableStep, 0.0), start, end, pixels, textWidth, gap).choice;
  // The finest step with at most ten labels; when that leaves fewer than five, one step finer
  // may stand a couple more.
  for (std::size_t k = 0; k < trials.size(); ++k) {
    if (trials[k].choice.labels.size() > 10) continue;
    if (trials[k].choice.labels.size() < 5 && k > 0 && trials[k - 1].choice.labels.size() <= 12)
      return trials[k - 1].choice;
    return trials[k].choice;
  }
  return trials.back().choice;
}

}  // namespace sorvel
