// Marks drawn over a spectrum on the main surface, or on a picture or page laid out like it:
// running-integral curves over regions with their values, and upright peak labels with leader
// lines bending around their neighbours. Laid out once, so that the same marks can be erased.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "basics/Color.h"
#include "display/Canvas.h"

namespace sorvel {

struct Session;

// An integral region: its points (1-based, first <= last), the running integral over them
// (run[k] at point first + k) and the value written under its curve ("" for none).
struct IntegralCurve {
  std::int32_t first = 0, last = 0;
  std::vector<double> run;
  std::string value;
};

// A peak to label: its point (fractional, 1-based), its height above the baseline and the text.
struct PeakLabel {
  double point = 0;
  double intensity = 0;
  std::string text;
};

struct SpectrumMarks {
  struct Stroke {
    std::vector<CanvasPoint> pts;
    Color color = 0;
  };
  struct Text {
    int x = 0, y = 0;
    std::string text;
    CanvasFont font;
  };
  std::vector<Stroke> strokes;
  std::vector<Text> texts;
};

// The marks for the spectrum in view as the session draws it on `C`: each curve scaled so that
// an area of `biggest` climbs a third of the plot; more labels than the width holds: the highest.
SpectrumMarks LayOutMarks(Canvas& C, const Session& S, const std::vector<IntegralCurve>& curves, double biggest,
                          const std::vector<PeakLabel>& peaks);
// Draws the marks, or with `erase` paints them over in that colour.
void PaintMarks(Canvas& C, const SpectrumMarks& o, const Color* erase);
// Row of a value with the session's vertical scale, clipped to the plot area as the trace is.
int RowOfValue(const Session& S, double v);

// Left edges for labels `step` wide wanted at `want` (in order): each as near its place as the
// others allow, none overlapping, all within [lo, hi - step] (when they fit there at all).
std::vector<double> SpreadLabels(const std::vector<double>& want, double step, double lo, double hi);

}  // namespace sorvel
