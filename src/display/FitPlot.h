// The plot of a series and its relaxation fit: the points, the fitted curve, axes and the result,
// drawn on any canvas (the fit window, picture files, the batch tool).
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "basics/Color.h"
#include "dsp/RelaxationFit.h"

namespace sorvel {

class Canvas;

struct FitPlotData {
  std::vector<double> x, y;
  std::optional<dsp::RelaxationFit> fit;
  std::string xName = "x", xUnit, title;
};

// Draws the whole plot over the canvas (width × height), white background.
void DrawFitPlot(Canvas& c, const FitPlotData& d);
// Screen colours of the plot (0x00BBGGRR).
constexpr Color FitPointColor = 0xC04000, FitCurveColor = 0x0000D0;

}  // namespace sorvel
