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

// Where the spectrum stands on a canvas: its box (the trace spans the width; its top and bottom
// rows are those of the session's vertical range) and how much larger than on the screen the
// marks' text and lines are drawn there.
struct PlotFrame {
  int left = 0, top = 0, width = 0, height = 0;
  double scale = 1;
  bool paper = false;  // the page is white whatever the screen's colours: labels are black
  int bottom() const { return top + height; }
};
// The main surface's frame.
PlotFrame ScreenFrame(const Session& S);

// The marks for the spectrum in view as the session draws it in frame `f` of `C`: each curve
// scaled so that an area of `biggest` climbs a third of the plot; more labels than the width
// holds: the highest.
SpectrumMarks LayOutMarks(Canvas& C, const Session& S, const PlotFrame& f, const std::vector<IntegralCurve>& curves,
                          double biggest, const std::vector<PeakLabel>& peaks);
// The rows the peak labels need above the tallest of their peaks in frame `f` (their longest text
// upright, with the gap and the bend of a leader line); 0 without labels.
int LabelRoom(Canvas& C, const Session& S, const PlotFrame& f, const std::vector<PeakLabel>& peaks);
// Draws the marks with lines `penWidth` wide, or with `erase` paints them over in that colour.
void PaintMarks(Canvas& C, const SpectrumMarks& o, const Color* erase, int penWidth = 1);
// Row of a value with the session's vertical scale, clipped to the plot area as the trace is.
int RowOfValue(const Session& S, double v);
int RowOfValue(const Session& S, const PlotFrame& f, double v);

// A curve over the spectrum: values[k] at point first + k (1-based), drawn in frame `f` with the
// session's scale (rows clipped to the frame), plus `offset` rows; the part outside the displayed
// range left out. One pixel column keeps its first, lowest, highest and last row, as the trace.
SpectrumMarks::Stroke CurveStroke(const Session& S, const PlotFrame& f, std::int32_t first,
                                  const std::vector<double>& values, Color color, int offset = 0);

// Left edges for labels `step` wide wanted at `want` (in order): each as near its place as the
// others allow, none overlapping, all within [lo, hi - step] (when they fit there at all).
std::vector<double> SpreadLabels(const std::vector<double>& want, double step, double lo, double hi);

}  // namespace sorvel
