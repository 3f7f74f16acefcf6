#include "FitCommand.h"

#include <iostream>
#include <nlohmann/json.hpp>

#include "ProcessCommand.h"
#include "app/App.h"
#include "basics/TextFormat.h"
#include "session/Session.h"

namespace sorvel::cli {

// The "fit" subcommand's own options, plus the shared processing options.
CLI::App* AddFit(CLI::App& cl, FitArgs& a) {
  auto* cmd = cl.add_subcommand("fit", "Fit the lines of a region of the spectrum (deconvolution)");
  cmd->add_option("FILE", a.file, "Parameter or data file, or a data set's folder")->required();
  cmd->add_option("--region", a.region, "A:B, the region fitted (ppm unless a unit is given: 7.1:7.0, 812pt:900pt)")
      ->required();
  cmd->add_option("--lines", a.lines, "Number of lines, or auto (added while the residual stands above the noise)");
  cmd->add_option("--shape", a.shape, "Line shape")->check(CLI::IsMember({"lorentz", "gauss", "voigt"}));
  cmd->add_flag("--shared-width", a.sharedWidth, "One width (and mixing) for all lines");
  cmd->add_option("--local-baseline", a.localBaseline,
                  "Under the lines: -1 nothing, 0 a constant, 1 a straight line (default 0)")
      ->check(CLI::Range(-1, 1));
  cmd->add_option("--fid", a.fid, "FID number of an array (1-based)")->check(CLI::PositiveNumber);
  cmd->add_flag("--json", a.json, "One JSON object");
  AddProcessingOptions(*cmd, a.o, a.pa);
  return cmd;
}

namespace {

// Usage errors exit with 2, failures with 1.
int Usage(const std::string& what) {
  std::cerr << "sorvel-cli: " << what << "\n";
  return 2;
}

}  // namespace

// Fits the processed real spectrum within the region and prints a table, or a JSON object with
// positions in ppm and widths in Hz.
int RunFit(const std::string& exe, FitArgs a) {
  if (const std::string e = CheckProcessingOptions(a.pa, a.o); !e.empty()) return Usage(e);
  PositionRange region;
  if (!ParsePositionRange(a.region, region)) return Usage("--region: expected A:B, got '" + a.region + "'");
  dsp::LineFitSpec spec;
  // "auto" leaves spec.lines at its default, which lets the fit add lines itself.
  if (a.lines != "auto") {
    long long n = 0;
    if (!StrToIntStrict(a.lines, n) || n < 1 || n > 50) return Usage("--lines: expected 1 to 50 or auto, got '" + a.lines + "'");
    spec.lines = static_cast<int>(n);
  }
  // Anything other than "gauss" or "voigt" is Lorentzian.
  spec.shape = a.shape == "gauss" ? dsp::LineShape::Gaussian
               : a.shape == "voigt" ? dsp::LineShape::PseudoVoigt
                                    : dsp::LineShape::Lorentzian;
  spec.sharedWidth = a.sharedWidth;
  spec.baselineOrder = a.localBaseline;

  BatchDesktop D;
  App app(D, exe);
  std::string err;
  auto failed = [&](const std::string& why) {
    std::cerr << "sorvel-cli: " << why << "\n";
    return 1;
  };
  if (!OpenData(app, D, a.file, err)) return failed(err);
  if (a.fid > app.S.todat) return failed("--fid " + I(a.fid) + ": the data set holds " + I(app.S.todat) + " FID(s)");
  SizeForTransform(app, a.o, std::cerr);
  const bool made = ProcessFID(app, D, a.fid, a.o, err);
  // Notes from processing are printed even when processing failed.
  for (const std::string& n : D.notes) std::cerr << "sorvel-cli: note: " << n << "\n";
  if (!made) return failed(err);
  const Session& S = app.S;
  // A region without a unit is read as ppm.
  const auto points = PointsOf(S, region, PositionUnit::Ppm, "--region", err);
  if (!points) return failed(err);
  spec.region = *points;
  // The points handed to the fit begin at index 1 of yr, their count kept within the session's
  // capacity.
  const auto n = static_cast<std::size_t>(std::clamp(S.points, 0, S.Capacity()));
  const dsp::LineFitResult r = dsp::FitLines({S.yr.data() + 1, n}, spec);
  if (!r.status) return failed("fit: " + dsp::AnalysisMessage(r.status));
  const dsp::PpmAxis axis = AxisOf(S);
  if (!a.json) {
    std::cout << dsp::LineFitTable(r, axis);
    return 0;
  }
  // Widths in points convert by Hz per point, so 2.5 points at 0.5 Hz/point is 1.25 Hz; position
  // errors scale by the magnitude of ppm per point.
  const double hz = axis.HzPerPoint(), ppp = std::abs(axis.ppmPerPoint);
  nlohmann::ordered_json j;
  j["file"] = S.DataFile;
  j["shape"] = a.shape;
  j["region_ppm"] = {axis.Ppm(r.region.first), axis.Ppm(r.region.last)};
  j["region_points"] = {r.region.first, r.region.last};
  j["residual_rms"] = r.residualRms;
  j["noise"] = r.noise;
  j["iterations"] = r.iterations;
  j["baseline"] = {{"offset", r.offset}, {"offset_error", r.offsetError}, {"slope", r.slope}, {"slope_error", r.slopeError}};
  double total = 0;
  for (const auto& f : r.lines) total += f.area;
  nlohmann::ordered_json lines = nlohmann::ordered_json::array();
  for (const auto& f : r.lines) {
    nlohmann::ordered_json l;
    l["position_ppm"] = axis.Ppm(f.line.position);
    l["position_error_ppm"] = f.error.position * ppp;
    l["position_point"] = f.line.position;
    l["width_hz"] = f.line.width * hz;
    l["width_error_hz"] = f.error.width * hz;
    l["height"] = f.line.height;
    l["height_error"] = f.error.height;
    // Only pseudo-Voigt fits a mixing; Lorentzian reports 1 and Gaussian 0.
    l["mixing"] = r.shape == dsp::LineShape::PseudoVoigt ? f.line.mixing : r.shape == dsp::LineShape::Lorentzian ? 1.0 : 0.0;
    l["mixing_error"] = f.error.mixing;
    l["area"] = f.area;
    l["area_error"] = f.areaError;
    // Each line's share of the summed area; a zero total gives 0 rather than dividing by it.
    l["area_percent"] = total != 0 ? 100 * f.area / total : 0.0;
    lines.push_back(l);
  }
  j["lines"] = lines;
  std::cout << j.dump(2) << "\n";
  return 0;
}

}  // namespace sorvel::cli
