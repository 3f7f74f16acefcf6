// "sorvel-cli series": one point or area of the spectrum followed through every FID of an arrayed
// data set by the series dialog's own code, printed as a table or JSON, optionally fitted and
// written as a DAT table, an SMD trace or a plot.
#pragma once

#include <CLI/CLI.hpp>
#include <string>

#include "Batch.h"

namespace sorvel::cli {

struct SeriesOptions {
  std::string at, area, unit = "ppm", abscissa = "auto", fit, out, size = "900x600";
  bool json = false;
};

void AddSeriesOptions(CLI::App& cmd, SeriesOptions& s);
// Exit status: 0 done, 1 the data set or the fit failed (the reason on standard error), 2 usage.
int RunSeries(const std::string& exe, const std::string& file, const ProcessOptions& o, const SeriesOptions& s);

}  // namespace sorvel::cli
