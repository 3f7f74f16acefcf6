// The window that shows the plot of a series and its relaxation fit, and saves it as PNG, SVG or
// PDF.
#pragma once

#include <string>

#include "dialogs/DialogBase.h"
#include "display/FitPlot.h"

namespace sorvel {

struct Session;

class FitPlotWindow : public DialogBase {
 public:
  // The data set on screen names the saved pictures.
  FitPlotWindow(Desktop& desktop, const Session& session);
  std::string Kind() const override { return "FitPlot"; }

  Control SaveBtn, CloseBtn;
  FitPlotData Data;
  // Size of saved pictures, in pixels (points for PDF).
  int PictureWidth = 900, PictureHeight = 600;

  // New points and fit; shows the window.
  void SetData(FitPlotData d);
  // "Save...": asks for a file; the extension chooses PNG, SVG or PDF.
  void SaveBtnClick();
  bool SaveAs(const std::string& path);

 private:
  const Session& S;
};

}  // namespace sorvel
