// Tick steps that read: how far apart the labelled ticks of an axis stand and how many decimals
// their labels carry, from the axis' range, its length in pixels and the width of its labels.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace sorvel {

struct AxisLabel {
  double value = 0;  // axis value of the tick
  int x = 0;         // pixels from the start of the axis (the tick's column)
  std::string text;
  int width = 0;     // text width in pixels
};

struct TickChoice {
  double step = 0;   // axis units between labelled ticks; 0: no ticks
  int decimals = 0;  // decimals of the labels
  std::vector<AxisLabel> labels;  // the labels that fit wholly on the axis, in drawing order
};

// Decimals a step of m x 10^k needs (0.05 -> 2, 0.2 -> 1, 5 -> 0).
int StepDecimals(double step);
// A tick value as its label: fixed with `decimals`, never "-0".
std::string TickText(double value, int decimals);
// Multiples of `step` strictly between the two ends, in order from `start` to `end`, as labels
// placed along an axis of `pixels`; labels that would stick out past either end are left out.
std::vector<AxisLabel> PlaceLabels(double start, double end, double step, int decimals, double pixels,
                                   const std::function<int(const std::string&)>& textWidth);

// The step for an axis from `start` to `end` drawn over `pixels`. The table step the program has
// always used stays when it gives at least five labels that do not crowd each other; otherwise
// the step is 1, 2 or 5 x 10^k, chosen for about five to ten labels with room between them.
// `wholeOnly` keeps steps of at least 1 (point numbers).
TickChoice ReadableTicks(double tableStep, double start, double end, double pixels,
                         const std::function<int(const std::string&)>& textWidth, int gap, bool wholeOnly);

}  // namespace sorvel
