// The "process" command: its options and its run on one data set. "batch" runs the same code on
// every data set of a folder tree, so each of its outputs is the file "process" writes.
#pragma once

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>
#include <vector>

#include "Batch.h"
#include "PeakOutput.h"
#include "ProcessingOptions.h"

namespace sorvel::cli {

struct ProcessArgs {
  ProcessOptions o;
  ProcessingArgs pa;
  std::string range, size = "1200x600", snr;
  int fid = 1;
  bool all = false;
  int jobs = 1;  // FIDs processed at once with --all
  bool fidOnly = false;
  std::string fidFormat;
  PeakOptions peaks;
};

// What one run wrote, for a caller that keeps a record of it.
struct ProcessReport {
  std::vector<std::string> written;  // in the order written
  // The peaks picked on each output, keyed by its path, when peaks were asked for.
  nlohmann::ordered_json peaks = nlohmann::ordered_json::object();
  // The signal-to-noise figures of each output, keyed by its path, when --snr was given.
  nlohmann::ordered_json snr = nlohmann::ordered_json::object();
};

// The FID, conditions, phase, reference, axis and layout options every run of "process" takes
// (not the data set, the output, --jobs, --fid-only or the peak options).
void AddSpectrumOptions(CLI::App& cmd, ProcessArgs& a);
// The typed texts checked and put into `a.o`: empty, or the usage error. `cmd` tells which
// options were given.
std::string CheckSpectrumOptions(const CLI::App& cmd, ProcessArgs& a);
// A spectrum's transform needs a power of two: without --zf or --cut-end a length that is none is
// zero-filled to the next one, with a note to `messages`.
void SizeForTransform(const App& app, ProcessOptions& o, std::ostream& messages);
// Processes `file` into `out` as "process" does: 0, or 1 with the program's message. Notes and
// messages go to `messages`, each line starting "sorvel-cli: "; the signal-to-noise figures to
// `report`, or without one to standard output.
int RunProcess(const std::string& exe, const std::string& file, const std::string& out, const ProcessArgs& a,
               std::ostream& messages, ProcessReport* report = nullptr);

}  // namespace sorvel::cli
