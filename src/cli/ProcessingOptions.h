// The processing options of the batch tool, shared by every command that transforms FIDs
// ("process", "series"), so that they mean the same everywhere.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "Batch.h"

namespace sorvel::cli {

// The texts as typed; ProcessOptions is filled from them by CheckProcessingOptions.
struct ProcessingArgs {
  std::string dc = "auto", phase, ref, window;
  bool noFilterCorrection = false;
  std::string baseline, refSolvent;
  bool refTMS = false;
};

void AddProcessingOptions(CLI::App& cmd, ProcessOptions& o, ProcessingArgs& a);
// Converts and checks the typed texts into `o`; an empty result, or the usage error.
std::string CheckProcessingOptions(const ProcessingArgs& a, ProcessOptions& o);

}  // namespace sorvel::cli
