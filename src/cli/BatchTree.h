// "batch": every data set under a folder tree processed as "process" processes one, on all
// cores, the outputs mirroring the tree, and a manifest with one JSON line per data set.
#pragma once

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

#include "ProcessCommand.h"

namespace sorvel::cli {

// A data set found under the batch's folder.
struct FoundDataSet {
  std::string path;      // as found: ROOT joined with `relative`
  std::string relative;  // under ROOT, with "/" between names: "bruker/aspirin/1", "jeol/x.jdf"
  std::string format;    // "Bruker", "Varian", "JEOL Delta", ...
};

// The format of the data set `path` is (a folder as the spectrometer wrote it, or a data file
// the readers recognise), or "" when it is none: companion files, processed spectra and other
// files are no data sets.
std::string DataSetFormat(const std::string& path);

// Every data set under `root`, sorted by relative path. A folder that is a data set counts once
// and is not entered (an arrayed set, its processed data and its companion files are its own);
// hidden folders and files and the folder `skip` (the batch's output inside ROOT) are passed
// over, and links to folders are not followed. When `root` is itself a data set it is the one.
std::vector<FoundDataSet> FindDataSets(const std::string& root, const std::string& skip = {});

struct BatchArgs {
  ProcessArgs process;
  std::string root, out, ext = "spc", manifest;
  std::vector<std::string> select;
  int jobs = 1;
  bool resume = false, list = false;
};

CLI::App* AddBatch(CLI::App& cl, BatchArgs& a);
// 0 when every data set succeeded, 1 when any failed (or the folders cannot be used), 2 for a
// usage error.
int RunBatch(const CLI::App& cmd, BatchArgs& a, const std::string& exe);

}  // namespace sorvel::cli
