// The batch tool's peak options: labels in pictures above a threshold, and the peak list as JSON.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>

namespace CLI {
class App;
}

namespace sorvel {
class App;
}

namespace sorvel::cli {

struct PeakOptions {
  std::optional<double> fraction;  // --peaks: threshold as a fraction of the largest intensity shown
  std::string json;                // --peaks-json: where the list goes
  bool wanted() const { return fraction.has_value() || !json.empty(); }
};

void AddPeakOptions(CLI::App& process, PeakOptions& p);
// Picks the peaks of the processed spectrum (the displayed range) and turns their labels on for
// the pictures drawn next. `warning` says when the list was capped.
void PickPeaks(sorvel::App& app, const PeakOptions& p, std::string& warning);
// The peaks picked last as a JSON list of {point, position, intensity}.
nlohmann::ordered_json PeakList(const sorvel::App& app);
// Writes that list to `path`; false with `error`.
bool WritePeaksJson(sorvel::App& app, const std::string& path, std::string& error);

}  // namespace sorvel::cli
