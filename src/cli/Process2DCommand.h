// "sorvel-cli process2d": both 2D transforms of a data set and the 2D spectrum written as a saved
// spectrum (.2dp with its .2dd), an XYZ table or a contour picture, on the window's code path.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "dsp/AcquisitionMode.h"

#include "Batch.h"

namespace CLI {
class App;
}

namespace sorvel::cli {

struct Process2DArgs {
  std::string file, out;
  ProcessOptions f2;     // the F2 conditions, as for "process"
  ConditionTexts f2Texts;
  bool noFilterCorrection = false;
  int f1zf = 0;          // 0: the next power of two of the increments
  double f1lb = 0;
  std::string f1window;  // sine[,OFFSET], qsine[,OFFSET], exp, gauss
  std::string f1phase;
  bool f1magnitude = false;
  double f1dwell = 0, f1freq = 0;
  std::string mode = "auto";
  std::string levels;    // POSITIVE[,NEGATIVE]
  double lowest = 0, highest = 0;  // per cent of the largest peak (0: the settings')
  std::string size = "1200x1200";
  bool vendorProcessing = false;  // both dimensions as the spectrometer processed them
};

CLI::App* AddProcess2D(CLI::App& cl, Process2DArgs& a);

// The mode and the F1 options checked.
struct Process2DPlan {
  std::optional<dsp::AcquisitionMode> mode;  // empty: the data set's
  ProcessOptions f1;
};
// Checks the F2 and F1 conditions and the mode before anything is read: empty, or the usage error.
std::string Check2DOptions(Process2DArgs& a, Process2DPlan& plan);
// Both transforms of `a.file` on the window's code path, up to the 2D window with its matrix
// (app.data2D->RR); false with the program's message. Messages that did not stop a step go to
// `warnings`; with `a.vendorProcessing`, what of the stored processing is not replayed to `notes`.
bool Make2D(App& app, BatchDesktop& D, const Process2DArgs& a, Process2DPlan& plan, std::string& error,
            std::vector<std::string>& warnings, std::vector<std::string>* notes = nullptr);
// Exit status as the tool's: 0 done, 1 the data could not be processed, 2 a usage error.
int RunProcess2D(Process2DArgs& a, const std::string& exe);

}  // namespace sorvel::cli
