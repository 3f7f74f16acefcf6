// sorvel-cli: batch processing on the same core as the window.
#include <CLI/CLI.hpp>
#include <QGuiApplication>
#include <algorithm>
#include <bit>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "Batch.h"
#include "app/App.h"
#include "import/FidData.h"
#include "output/SpecFile.h"

using namespace sorvel;

namespace {

const char* formatName(const std::string& mask) {
  static const std::pair<const char*, const char*> names[] = {
      {".cmp", "Chemagnetics"}, {".jdf", "JEOL Delta"}, {".dmp", "Bruker"}, {".vnp", "Varian"},
      {".gxp", "JEOL GX"}, {".als", "JEOL ALICE"}, {".tnt", "Tecmag"}, {".dx", "JCAMP-DX"}, {".jdx", "JCAMP-DX"},
      {FidData::BrukerFolder.c_str(), "Bruker"}, {FidData::VarianFolder.c_str(), "Varian"},
      {".smd", "SMD"}, {".sm2p", "SM2P/SM2D"}, {".opp", "OPP/OPD"}};
  for (auto& [m, n] : names)
    if (mask == m) return n;
  return "unknown";
}

int info(const std::string& file, bool json, const std::string& exe) {
  cli::BatchDesktop D;
  App app(D, exe);
  std::string err;
  if (!cli::OpenData(app, D, file, err)) {
    std::cerr << "sorvel-cli: " << err << "\n";
    return 1;
  }
  const Session& S = app.S;
  nlohmann::ordered_json j;
  j["file"] = S.DataFile;
  j["format"] = formatName(S.mask);
  j["points"] = S.points;
  j["real_points"] = app.Fid->real_points;
  j["todat"] = S.todat;
  j["fr"] = S.fr;
  j["obsrf"] = S.obsrf;
  j["dwell_us"] = S.fr != 0 ? 1e6 / S.fr : 0.0;
  j["LF_Point"] = S.LF_Point;
  j["group_delay"] = app.Fid->GroupDelay;
  j["pdiz"] = S.pdiz;
  j["p0"] = S.p0;
  j["p1"] = S.p1;
  j["rpp"] = S.rpp;
  j["pivot_stored"] = !S.Pick_Phase_Center;
  j["rmp"] = S.rmp;
  j["ppm0"] = S.ppm0;
  if (json) {
    std::cout << j.dump(2) << "\n";
  } else {
    for (auto it = j.begin(); it != j.end(); ++it) {
      std::string v = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
      std::printf("%-13s %s\n", it.key().c_str(), v.c_str());
    }
  }
  return 0;
}

bool parseRange(const std::string& r, cli::ProcessOptions& o) {
  auto colon = r.find(':');
  if (colon == std::string::npos) return false;
  long long a = 0, b = 0;
  if (!StrToIntStrict(r.substr(0, colon), a) || !StrToIntStrict(r.substr(colon + 1), b) || a < 1 || b <= a) return false;
  o.rangeStart = static_cast<int>(a);
  o.rangeStop = static_cast<int>(b);
  return true;
}

// Folders named in the output path that do not exist yet are made, as a user would expect.
bool MakeFolderFor(const std::string& out, std::string& error) {
  const std::filesystem::path dir = std::filesystem::path(out).parent_path();
  std::error_code ec;
  if (dir.empty() || std::filesystem::is_directory(dir, ec)) return true;
  std::filesystem::create_directories(dir, ec);
  if (!ec) return true;
  error = dir.string() + ": the folder cannot be made (" + ec.message() + ")";
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  CLI::App cl{"Sorvel batch processing: NMR FIDs to spectra without a window", "sorvel-cli"};
  cl.set_version_flag("--version", std::string("sorvel-cli ") + SORVEL_VERSION);
  cl.require_subcommand(1);

  std::string file;
  bool json = false;
  auto* infoCmd = cl.add_subcommand("info", "Show what the reader finds in a data set");
  infoCmd->add_option("FILE", file, "Parameter or data file, or a data set's folder")->required();
  infoCmd->add_flag("--json", json, "One JSON object");

  cli::ProcessOptions o;
  std::string out, dc = "auto", phase, ref, range, size = "1200x600";
  int fid = 1;
  bool all = false;
  int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  auto* proc = cl.add_subcommand("process", "Transform, phase, reference and write a spectrum");
  proc->add_option("FILE", file, "Parameter or data file, or a data set's folder")->required();
  proc->add_option("-o,--output", out, "Output: .spc/.dat text, or .png/.svg/.pdf picture")->required();
  proc->add_option("--fid", fid, "FID number of an array (1-based)")->check(CLI::PositiveNumber);
  proc->add_flag("--all", all, "Every FID of an array, one output each (stem_NNN)");
  proc->add_option("--jobs", jobs, "FIDs processed at once with --all (default: the number of cores)")
      ->check(CLI::Range(1, 256));
  proc->add_option("--dc", dc, "DC offset: auto, off or the number of final points averaged");
  proc->add_option("--cut", o.cut, "Cut N head points")->check(CLI::NonNegativeNumber);
  auto* zf = proc->add_option("--zf", o.zf, "Zero fill to N points")->check(CLI::Range(4, MaxPoints));
  proc->add_option("--cut-end", o.cutEnd, "Truncate to N points")->check(CLI::Range(4, MaxPoints))->excludes(zf);
  auto* lb = proc->add_option("--lb", o.lb, "Exponential broadening, Hz")->check(CLI::NonNegativeNumber);
  auto* gb = proc->add_option("--gb", o.gb, "Gaussian broadening, Hz")->check(CLI::NonNegativeNumber)->excludes(lb);
  proc->add_option("--window", o.windowFile, "User window file")->check(CLI::ExistingFile)->excludes(lb)->excludes(gb);
  proc->add_flag("--swap-ri", o.swapRI, "Swap real and imaginary parts");
  bool noFilterCorrection = false;
  proc->add_flag("--no-filter-correction", noFilterCorrection,
                 "Keep the rest of a digital filter's delay (Bruker) instead of removing it with the transform");
  proc->add_option("--phase", phase, "P0[,P1] in degrees (P1 in the program's units)");
  proc->add_option("--pivot", o.pivot, "Phase centre point")->check(CLI::PositiveNumber);
  proc->add_flag("--magnitude", o.magnitude, "Absolute-value spectrum");
  proc->add_option("--ref", ref, "POINT=PPM reference");
  proc->add_option("--unit", o.unit, "Axis unit")->check(CLI::IsMember({"ppm", "khz", "hz", "point"}));
  proc->add_option("--range", range, "A:B displayed/written points");
  proc->add_option("--format", o.format, "Spectrum file layout")
      ->check(CLI::IsMember({"sequential", "column", "xy", "realimag", "polar"}));
  proc->add_option("--size", size, "Picture size WxH in pixels");

  try {
    cl.parse(argc, argv);
  } catch (const CLI::Success& e) {
    return cl.exit(e);
  } catch (const CLI::ParseError& e) {
    cl.exit(e);
    return 2;
  }

  auto usage = [](const std::string& what) {
    std::cerr << "sorvel-cli: " << what << "\n";
    return 2;
  };
  // Qt draws the text of pictures; without a display it runs offscreen.
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
    // Qt wants a private runtime folder and complains on every run without one.
    const std::string dir = "/tmp/sorvel-runtime-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString(dir));
  }
  QGuiApplication qapp(argc, argv);
  const std::string exe = QGuiApplication::applicationFilePath().toStdString();

  if (*infoCmd) return info(file, json, exe);

  if (dc != "auto" && dc != "off") {
    long long n = 0;
    if (!StrToIntStrict(dc, n) || n < 0) return usage("--dc: expected auto, off or a point count, got '" + dc + "'");
  }
  o.dc = dc;
  o.filterCorrection = !noFilterCorrection;
  for (int n : {o.zf, o.cutEnd})
    if (n != 0 && (n & (n - 1)) != 0) return usage("--zf/--cut-end: the transform needs a power of two, got " + I(n));
  if (!phase.empty()) {
    auto comma = phase.find(',');
    double a = 0, b = 0;
    if (!StrToFloatStrict(phase.substr(0, comma), a)) return usage("--phase: not a number: '" + phase + "'");
    o.p0 = a;
    if (comma != std::string::npos) {
      if (!StrToFloatStrict(phase.substr(comma + 1), b)) return usage("--phase: not a number: '" + phase + "'");
      o.p1 = b;
    }
  }
  if (!ref.empty()) {
    auto eq = ref.find('=');
    long long p = 0;
    double v = 0;
    if (eq == std::string::npos || !StrToIntStrict(ref.substr(0, eq), p) || p < 1 || !StrToFloatStrict(ref.substr(eq + 1), v))
      return usage("--ref: expected POINT=PPM, got '" + ref + "'");
    o.refPoint = static_cast<int>(p);
    o.refPPM = v;
  }
  if (!range.empty() && !parseRange(range, o)) return usage("--range: expected A:B with 1 <= A < B, got '" + range + "'");
  {
    auto x = size.find('x');
    long long w = 0, h = 0;
    if (x == std::string::npos || !StrToIntStrict(size.substr(0, x), w) || !StrToIntStrict(size.substr(x + 1), h) ||
        w < 100 || h < 100 || w > 20000 || h > 20000)
      return usage("--size: expected WxH between 100 and 20000 pixels, got '" + size + "'");
    o.width = static_cast<int>(w);
    o.height = static_cast<int>(h);
  }

  cli::BatchDesktop D;
  App app(D, exe);
  std::string err;
  if (!cli::OpenData(app, D, file, err)) {
    std::cerr << "sorvel-cli: " << err << "\n";
    return 1;
  }
  // The transform needs a power of two: the window's FT command refuses other lengths and leaves
  // the size to its dialog. A batch run without --zf or --cut-end zero-fills to the next one.
  if (o.zf == 0 && o.cutEnd == 0 && !std::has_single_bit(static_cast<unsigned>(app.S.points))) {
    o.zf = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(app.S.points, 4))));
    std::cerr << "sorvel-cli: note: " << app.S.points << " points are zero-filled to " << o.zf
              << " (the transform needs a power of two; --zf or --cut-end sets another size)\n";
  }
  const int todat = app.S.todat;
  if (!all && fid > todat) {
    std::cerr << "sorvel-cli: --fid " << fid << ": the data set holds " << todat << " FID(s)\n";
    return 1;
  }
  const std::string outExt = ToLower(ExtractFileExt(out));
  if (all && todat > 1 && outExt != ".png" && outExt != ".svg" && outExt != ".pdf") {
    if (!cli::ProcessSeries(app, D, o, out, jobs, err)) {
      std::cerr << "sorvel-cli: " << err << "\n";
      return 1;
    }
    return 0;
  }
  const int first = all ? 1 : fid, last = all ? todat : fid;
  for (int k = first; k <= last; ++k) {
    std::string target = out;
    if (all && todat > 1) {
      std::string ext = ExtractFileExt(out);
      target = out.substr(0, out.size() - ext.size()) + SeriesSuffix(k, todat) + ext;
    }
    if (!cli::ProcessFID(app, D, k, o, err) || !MakeFolderFor(target, err) || !cli::WriteOutput(app, o, target, err)) {
      std::cerr << "sorvel-cli: " << err << "\n";
      return 1;
    }
  }
  return 0;
}
