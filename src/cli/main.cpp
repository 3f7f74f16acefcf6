// sorvel-cli: batch processing on the same core as the window.
#include <CLI/CLI.hpp>
#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <malloc.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#include <nlohmann/json.hpp>
#include <thread>

#include "Batch.h"
#include "BatchTree.h"
#include "FitCommand.h"
#include "Process2DCommand.h"
#include "ProcessCommand.h"
#include "ProcessingOptions.h"
#include "SeriesCommand.h"
#include "PeakOutput.h"
#include "PictureCanvas.h"
#include "app/App.h"
#include "session/FidReader.h"
#include "io/Formats.h"
#include "session/TraceExport.h"
#include "io/Acquisition2D.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

using namespace sorvel;

namespace {

std::string formatName(const std::string& mask) {
  const Format* f = FormatOf(mask);
  // "unknown" when the mask matches no known format.
  return f ? f->name : "unknown";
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
  j["spectrum"] = app.reader->Value().spectrum;
  j["points"] = S.points;
  j["real_points"] = app.reader->real_points;
  j["todat"] = S.todat;
  j["fr"] = S.fr;
  j["obsrf"] = S.obsrf;
  j["nucleus"] = app.reader->Value().nucleus;
  j["solvent"] = app.reader->Value().solvent;
  // Dwell time in microseconds from the spectral width: fr 10000 gives 100. An fr of 0 gives 0,
  // not a division by zero.
  j["dwell_us"] = S.fr != 0 ? 1e6 / S.fr : 0.0;
  j["LF_Point"] = S.LF_Point;
  j["group_delay"] = app.reader->GroupDelay;
  j["pdiz"] = S.pdiz;
  j["p0"] = S.p0;
  j["p1"] = S.p1;
  j["rpp"] = S.rpp;
  j["pivot_stored"] = !S.Pick_Phase_Center;
  j["rmp"] = S.rmp;
  j["ppm0"] = S.ppm0;
  if (const F1Parameters f1 = ReadF1Parameters(app.reader->ParameterFile(), S.mask); f1.Found()) {
    // The F1 fields appear only when F1 parameters were found. A missing mode counts as
    // hypercomplex, and the increments are the FID count divided by the FIDs per increment of that
    // mode.
    const auto mode = f1.mode.value_or(dsp::AcquisitionMode::Hypercomplex);
    j["f1_mode"] = std::string(dsp::ModeName(mode));
    j["f1_increments"] = S.todat / dsp::FidsPerIncrement(mode);
    j["f1_sw"] = f1.sw;
    j["f1_frequency"] = f1.frequency;
    j["f1_dwell_us"] = f1.IntervalUs();
  }
  if (json) {
    std::cout << j.dump(2) << "\n";
  } else {
    for (auto it = j.begin(); it != j.end(); ++it) {
      std::string v = it.value().is_string() ? it.value().get<std::string>() : it.value().dump();
      // Plain text pads each key to 13 columns; strings print without quotes, and other values as
      // JSON.
      std::printf("%-13s %s\n", it.key().c_str(), v.c_str());
    }
  }
  return 0;
}

// integrate FILE --range A:B [--abscissa START,STEP]: the table of the output dialog's
// "Intensities" page on standard output.
int integrate(const std::string& file, const std::string& range, const std::string& abscissa, const std::string& exe) {
  auto usage = [](const std::string& what) {
    std::cerr << "sorvel-cli: " << what << "\n";
    return 2;
  };
  const auto colon = range.find(':');
  long long a = 0, b = 0;
  // Unlike "process", A may equal B. A reversed range gets its own message on the next line.
  if (colon == std::string::npos || !StrToIntStrict(range.substr(0, colon), a) ||
      !StrToIntStrict(range.substr(colon + 1), b) || a < 1)
    return usage("--range: expected A:B with 1 <= A <= B, got '" + range + "'");
  if (b < a) return usage("--range " + range + " is empty: B must not be below A");
  const auto comma = abscissa.find(',');
  double start = 0, step = 0;
  if (comma == std::string::npos || !StrToFloatStrict(abscissa.substr(0, comma), start) ||
      !StrToFloatStrict(abscissa.substr(comma + 1), step))
    return usage("--abscissa: expected START,STEP, got '" + abscissa + "'");
  cli::BatchDesktop D;
  App app(D, exe);
  std::string err;
  std::vector<std::string> lines;
  if (!cli::OpenData(app, D, file, err) ||
      !cli::IntegrateFIDs(app, D, static_cast<int>(std::min<long long>(a, INT32_MAX)),
                          static_cast<int>(std::min<long long>(b, INT32_MAX)), start, step, lines, err)) {
    std::cerr << "sorvel-cli: " << err << "\n";
    return 1;
  }
  for (const auto& l : lines) std::cout << l << "\n";
  return 0;
}

// A run of the tool is short and works on buffers of megabytes, each of which, fresh from the
// system, costs a page fault per 4 KiB touched: on virtual machines that was most of a 2D
// transform's time. The heap is grown in one large step that may take huge pages, and blocks up
// to 64 MiB come from it, so that freed memory is used again instead of being mapped afresh.
void HeapInHugePages() {
  // Huge is 2 MiB and Step is 64 MiB. Blocks up to 64 MiB come from the heap rather than their own
  // mapping. The heap is trimmed only above 128 MiB free, and each growth adds 64 MiB of padding.
  constexpr std::size_t Huge = std::size_t{2} << 20, Step = std::size_t{64} << 20;
  ::mallopt(M_MMAP_THRESHOLD, static_cast<int>(Step));
  ::mallopt(M_TRIM_THRESHOLD, static_cast<int>(2 * Step));
  ::mallopt(M_TOP_PAD, static_cast<int>(Step));
  // 2 MiB is below the mmap threshold, so this block comes from the heap, which grows by the
  // padding.
  void* probe = std::malloc(Huge);  // the heap, grown by the step
  // The span from the first 2 MiB boundary at or after the block up to the program break, rounded
  // down, is the part that can be backed by huge pages.
  const auto from = (reinterpret_cast<std::uintptr_t>(probe) + Huge - 1) & ~(Huge - 1);
  const auto to = reinterpret_cast<std::uintptr_t>(::sbrk(0)) & ~(Huge - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);  // a hint
  // Freed below the trim threshold, so the grown heap stays in place for later blocks.
  std::free(probe);
}

}  // namespace

int main(int argc, char** argv) {
  // Runs first, before the run's large buffers are allocated.
  HeapInHugePages();
  CLI::App cl{"Sorvel batch processing: NMR FIDs to spectra without a window", "sorvel-cli"};
  cl.set_version_flag("--version", std::string("sorvel-cli ") + SORVEL_VERSION);
  cl.require_subcommand(1);

  std::string file;
  bool json = false;
  auto* infoCmd = cl.add_subcommand("info", "Show what the reader finds in a data set");
  infoCmd->add_option("FILE", file, "Parameter or data file, or a data set's folder")->required();
  infoCmd->add_flag("--json", json, "One JSON object");

  cli::ProcessArgs pa;
  // hardware_concurrency may return 0, and then one job is the default.
  pa.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  std::string out;
  auto* proc = cl.add_subcommand("process", "Transform, phase, reference and write a spectrum");
  proc->add_option("FILE", file, "Parameter or data file, or a data set's folder")->required();
  proc->add_option("-o,--output", out, "Output: .spc/.dat text, or .png/.svg/.pdf picture")->required();
  proc->add_option("--jobs", pa.jobs, "FIDs processed at once with --all (default: the number of cores)")
      ->check(CLI::Range(1, 256));
  cli::AddSpectrumOptions(*proc, pa);
  auto* fidOnlyFlag = proc->add_flag("--fid-only", pa.fidOnly, "Write the FID as read, untransformed");
  proc->add_option("--fid-format", pa.fidFormat,
                   "FID layout: dat (two columns), smd (with header), sm2d (binary with .sm2p; the whole series with --all)")
      ->check(CLI::IsMember({"dat", "smd", "sm2d"}))
      ->needs(fidOnlyFlag);

  std::string irange, abscissa = "1.0,1.0";
  auto* integ = cl.add_subcommand("integrate", "Sum the FID magnitudes over a range of points, for every FID");
  integ->add_option("FILE", file, "Parameter or data file")->required();
  integ->add_option("--range", irange, "A:B, the first and last point (1-based)")->required();
  integ->add_option("--abscissa", abscissa, "START,STEP of the first column (default 1.0,1.0)");

  cli::ProcessOptions so;
  cli::ProcessingArgs spa;
  cli::SeriesOptions series;
  auto* ser = cl.add_subcommand("series", "Follow a point or an area through every FID of an array");
  ser->add_option("FILE", file, "Parameter or data file")->required();
  cli::AddProcessingOptions(*ser, so, spa);
  cli::AddSeriesOptions(*ser, series);

  cli::Process2DArgs p2;
  auto* p2dCmd = cli::AddProcess2D(cl, p2);
  cli::AddPeakOptions(*proc, pa.peaks);
  cli::FitArgs fit;
  auto* fitCmd = cli::AddFit(cl, fit);
  cli::BatchArgs batch;
  auto* batchCmd = cli::AddBatch(cl, batch);

  try {
    // Help and version come back as CLI::Success and use its exit code; any other parse error
    // prints and gives 2.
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
  auto unset = [](const char* name) { const char* v = std::getenv(name); return v == nullptr || *v == '\0'; };
  // Set only when the variable is unset or empty, so a chosen platform is kept.
  if (unset("QT_QPA_PLATFORM")) ::setenv("QT_QPA_PLATFORM", "offscreen", 1);
  if (unset("XDG_RUNTIME_DIR")) {
    // Qt wants a private runtime folder and complains on every run without one.
    const std::string dir = "/tmp/sorvel-runtime-" + std::to_string(::getuid());
    ::mkdir(dir.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  }
  const std::string exe = cli::ExecutablePath();

  // CLI11 was told to require exactly one subcommand, so one branch runs and "process" is the only
  // one left to reach the end.
  if (*infoCmd) return info(file, json, exe);
  if (*integ) return integrate(file, irange, abscissa, exe);
  if (*p2dCmd) return cli::RunProcess2D(p2, exe);
  if (*fitCmd) return cli::RunFit(exe, fit);
  if (*batchCmd) {
    // Its data sets are drawn on several threads: Qt's application object must come first, here.
    if (batch.ext == "png" || batch.ext == "svg" || batch.ext == "pdf") {
      std::string why;
      if (!cli::PreparePictures(why)) {
        std::cerr << "sorvel-cli: " << why << "\n";
        return 1;
      }
    }
    return cli::RunBatch(*batchCmd, batch, exe);
  }
  if (*ser) {
    // The series command converts its processing texts here, after parsing and before anything is
    // read.
    if (const std::string e = cli::CheckProcessingOptions(spa, so); !e.empty()) return usage(e);
    return cli::RunSeries(exe, file, so, series);
  }
  if (const std::string e = cli::CheckSpectrumOptions(*proc, pa); !e.empty()) return usage(e);
  return cli::RunProcess(exe, file, out, pa, std::cerr);
}
