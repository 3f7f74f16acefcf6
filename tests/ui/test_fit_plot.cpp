// The relaxation fit's plot in the screen's fonts: its result line stays inside the window at the
// smallest size the window takes and at twice the pixel density.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "QImageCanvas.h"
#include "UiTestUtil.h"
#include "display/FitPlot.h"

namespace sorvel::ui {
namespace {

// Draws through a screen canvas and notes where each text ends.
class TextExtents : public QImageCanvas {
 public:
  using QImageCanvas::QImageCanvas;
  void textOut(int x, int y, const std::string& s) override {
    QImageCanvas::textOut(x, y, s);
    texts.push_back({s, x, x + textWidth(s)});
  }
  struct Text {
    std::string s;
    int left, right;
  };
  std::vector<Text> texts;
};

TEST(FitPlot, TheResultLineStaysInsideTheWindow) {
  testutil::qtApplication();
  FitPlotData d;
  d.x = {0.01, 0.1, 0.25, 0.5, 1, 2, 3, 4, 5, 10};
  d.title = "inversion_recovery_1h_pseudo2d/1/ser";
  d.xUnit = "s";
  dsp::RelaxationFit fit;
  fit.ok = true;
  fit.T = 1.23456, fit.T_err = 0.0123;
  fit.I0 = 1.2817e9, fit.I0_err = 1.2e7;
  fit.B = -2.5652e9, fit.B_err = 2.46e7;
  for (double t : d.x) d.y.push_back(dsp::RelaxationValue(fit.model, fit.I0, fit.B, fit.T, t));
  d.fit = fit;
  const struct {
    int w, h;
    double dpi;
  } cases[] = {{480, 320, 96}, {640, 400, 96}, {960, 640, 192}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.w) + " at " + std::to_string(c.dpi));
    TextExtents canvas(c.w, c.h, c.dpi);
    DrawFitPlot(canvas, d);
    const auto result = std::find_if(canvas.texts.begin(), canvas.texts.end(),
                                     [](const TextExtents::Text& t) { return t.s.rfind("T1 = ", 0) == 0; });
    ASSERT_NE(result, canvas.texts.end());
    EXPECT_NE(result->s.find("P = "), std::string::npos);
    EXPECT_GE(result->left, 0);
    EXPECT_LE(result->right, c.w) << result->s;
    // and clear of the axis title beside it
    for (const auto& t : canvas.texts)
      if (t.s == "Intensity") EXPECT_LT(t.right, result->left);
  }
}

}  // namespace
}  // namespace sorvel::ui
