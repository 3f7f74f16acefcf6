#include "PeakOutput.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "dialogs/PeakDialog.h"
#include "app/App.h"
#include "basics/TextFormat.h"
#include "basics/Files.h"

namespace sorvel::cli {

void AddPeakOptions(CLI::App& process, PeakOptions& p) {
  process.add_option("--peaks", p.fraction, "Label peaks above FRACTION of the largest intensity shown")
      ->check(CLI::Range(0.0, 1.0));
  process.add_option("--peaks-json", p.json, "Write the peaks (point, position, intensity) as JSON");
}

void PickPeaks(sorvel::App& app, const PeakOptions& p, std::string& warning) {
  PeakDialog& P = *app.peakDialog;
  P.Threshold = p.fraction.value_or(P.Threshold);
  P.ShowPeaks = p.fraction.has_value();  // labels in pictures only when asked for
  P.PickPeaks();
  if (P.peaksFound > P.peaks.size())
    warning = "the " + I(static_cast<long long>(P.peaks.size())) + " highest of " +
              I(static_cast<long long>(P.peaksFound)) + " peaks are kept; raise the threshold";
}

nlohmann::ordered_json PeakList(const sorvel::App& app) {
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& p : app.peakDialog->peaks)
    list.push_back({{"point", p.point}, {"position", p.position}, {"intensity", p.intensity}});
  return list;
}

bool WritePeaksJson(sorvel::App& app, const std::string& path, std::string& error) {
  std::string why;
  if (!WriteFileAtomically(path, PeakList(app).dump(2) + "\n", &why)) {
    error = "The peak list cannot be written (" + why + "): " + path;
    return false;
  }
  return true;
}

}  // namespace sorvel::cli
