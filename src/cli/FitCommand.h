// "sorvel-cli fit": the lines of a region of one spectrum fitted (Lorentzian, Gaussian or
// pseudo-Voigt), printed as the table the window puts into the notes, or as JSON.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "Batch.h"
#include "ProcessingOptions.h"

namespace sorvel::cli {

struct FitArgs {
  std::string file, region, lines = "auto", shape = "lorentz";
  bool json = false, sharedWidth = false;
  int fid = 1;
  int localBaseline = 0;  // -1 none, 0 a constant, 1 a straight line under the lines
  ProcessOptions o;
  ProcessingArgs pa;
};

CLI::App* AddFit(CLI::App& cl, FitArgs& a);
// Exit status: 0 done, 1 the data set or the fit failed (the reason on standard error), 2 usage.
int RunFit(const std::string& exe, FitArgs a);

}  // namespace sorvel::cli
