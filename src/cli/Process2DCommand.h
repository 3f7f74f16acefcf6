// "sorvel-cli process2d": both 2D transforms of a data set and the 2D spectrum written as a saved
// spectrum (.2dp with its .2dd), an XYZ table or a contour picture, on the window's code path.
#pragma once

#include <string>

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
// Exit status as the tool's: 0 done, 1 the data could not be processed, 2 a usage error.
int RunProcess2D(Process2DArgs& a, const std::string& exe);

}  // namespace sorvel::cli
