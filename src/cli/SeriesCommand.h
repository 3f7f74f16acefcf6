// "sorvel-cli series": one point or area of the spectrum followed through every FID of an arrayed
// data set by the series dialog's own code, printed as a table or JSON, optionally fitted and
// written as a DAT table, an SMD trace or a plot.
#pragma once

#include <CLI/CLI.hpp>
#include <ostream>
#include <string>

#include "Analysis.h"
#include "Batch.h"

namespace sorvel::cli {

struct SeriesOptions {
  std::string at, area, unit = "ppm", abscissa = "auto", fit, out, size = "900x600";
  bool json = false;
};

void AddSeriesOptions(CLI::App& cmd, SeriesOptions& s);

// What --at/--area and --abscissa ask for, as numbers.
struct SeriesSelection {
  PositionRange where;         // --at (both ends) or --area; bare numbers in the unit of --unit
  double start = 1, step = 1;  // a fixed abscissa
  bool fixedX = false;
  std::string listFile;        // a delay list given as the abscissa
};
// Checks and converts the selection and the abscissa before anything is read: empty, or the usage error.
std::string ParseSeries(const SeriesOptions& s, SeriesSelection& sel);
// Opens `file`, makes FID 1's spectrum as "process" does (a length that is no power of two
// zero-filled to the next unless a size was asked for, said on `messages` when given) and selects
// the point or area in the shift dialog; false with the program's message.
bool SelectSeries(App& app, BatchDesktop& D, const std::string& file, const ProcessOptions& o, const SeriesOptions& s,
                  const SeriesSelection& sel, std::string& error, std::ostream* messages = nullptr);
// Shows the series dialog with the abscissa asked for; `note` says when the data set stores no
// delays and x is the FID number.
bool SetSeriesAbscissa(App& app, const SeriesSelection& sel, std::string& error, std::string& note);
// Exit status: 0 done, 1 the data set or the fit failed (the reason on standard error), 2 usage.
int RunSeries(const std::string& exe, const std::string& file, const ProcessOptions& o, const SeriesOptions& s);

}  // namespace sorvel::cli
