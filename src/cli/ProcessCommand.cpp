/*
 * Turns the typed options of "process" into ProcessOptions and runs one data set through them.
 * AddSpectrumOptions registers the options and CheckSpectrumOptions, after parsing, checks their
 * texts and fills `a.o`. RunProcess then opens the data, may load the stored processing and sizes
 * the transform, and takes one of three paths: the FIDs written untransformed, a whole array
 * handed to ProcessSeries at once, or each FID in turn with its signal-to-noise figures, peaks and
 * output. The BatchDesktop collects notes, and they are echoed after each step. SizeForTransform
 * reads `app.S.points`, so it only works after OpenData.
 */
#include "ProcessCommand.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <filesystem>
#include <iostream>
#include <sstream>

#include "app/App.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "session/TraceExport.h"
#include "session/VendorReplay.h"
#include "session/FidReader.h"

namespace sorvel::cli {

namespace {

// Points as before (whole numbers, 1 <= A < B); ends in ppm or Hz are placed once the spectrum
// and its reference are there.
std::string parseRange(const std::string& r, ProcessOptions& o) {
  // A general position range is tried first. It is kept for later placement only when its ends are
  // not all in points; a range in plain points falls through to the whole-number parsing below.
  PositionRange p;
  if (ParsePositionRange(r, p) && !p.InPoints(PositionUnit::Point)) {
    o.rangeOnAxis = p;
    return {};
  }
  auto colon = r.find(':');
  long long a = 0, b = 0;
  // Takes a strict integer, or a position in the point unit whose value is a whole number below
  // 1e9 in size. The comma expression assigns `v` only when every test before it has held.
  auto point = [](const std::string& t, long long& v) {
    Position q;
    return StrToIntStrict(t, v) || (ParsePosition(t, q) && q.unit == PositionUnit::Point && q.value == std::round(q.value) &&
                                    std::abs(q.value) < 1e9 && (v = static_cast<long long>(q.value), true));
  };
  // Missing colon, non-whole ends, A below 1 or B not above A all fail: "0:10" and "100:50" are
  // both rejected.
  if (colon == std::string::npos || !point(r.substr(0, colon), a) || !point(r.substr(colon + 1), b) || a < 1 || b <= a)
    return "--range: expected A:B with 1 <= A < B in points, or ends in ppm or Hz (6.9ppm:8.4ppm), got '" + r + "'";
  // The ends are parsed as long long, so a value above INT32_MAX is clamped to it rather than
  // wrapped by the narrowing cast.
  o.rangeStart = static_cast<int>(std::min<long long>(a, INT32_MAX));
  o.rangeStop = static_cast<int>(std::min<long long>(b, INT32_MAX));
  return {};
}

}  // namespace

void AddSpectrumOptions(CLI::App& cmd, ProcessArgs& a) {
  ProcessOptions& o = a.o;
  cmd.add_option("--fid", a.fid, "FID number of an array (1-based)")->check(CLI::PositiveNumber);
  cmd.add_flag("--all", a.all, "Every FID of an array, one output each (stem_NNN)");
  AddProcessingOptions(cmd, o, a.pa);
  // CLI11 rejects --vendor-processing given together with any of these manual conditions.
  // get_option finds each name only because AddProcessingOptions has already added it, so that
  // call must stay first.
  auto* vendor = cmd.add_flag("--vendor-processing", o.vendorProcessing,
                              "Replay the processing the spectrometer stored with the data (Bruker procs, Varian procpar, "
                              "JCAMP-DX with Bruker's keys)");
  for (const char* name : {"--dc", "--cut", "--zf", "--cut-end", "--lb", "--gb", "--window", "--swap-ri",
                           "--no-filter-correction", "--phase", "--pivot", "--magnitude"})
    vendor->excludes(cmd.get_option(name));
  cmd.add_option("--unit", o.unit, "Axis unit")->check(CLI::IsMember({"ppm", "khz", "hz", "point"}));
  cmd.add_option("--range", a.range,
                 "A:B, the part shown or written: points, or ppm/Hz with the unit (6.9ppm:8.4ppm, 500hz:2000hz)");
  cmd.add_option("--snr", a.snr,
                 "SIGNAL_A:B,NOISE_A:B: the signal-to-noise ratio of the tallest line between A and B over the noise "
                 "of the second range (ppm unless a unit is given)");
  cmd.add_option("--format", o.format, "Spectrum file layout")
      ->check(CLI::IsMember({"sequential", "column", "xy", "realimag", "polar"}));
  cmd.add_option("--size", a.size, "Picture size WxH in pixels");
}

std::string CheckSpectrumOptions(const CLI::App& cmd, ProcessArgs& a) {
  // With --fid-only, the first of these options that was given is named in the error. The check
  // uses the count of each option, so an option's default value does not trip it.
  if (a.fidOnly) {
    // The FID goes out as read: options of the transform and the spectrum do not apply.
    for (const char* name : {"--dc", "--cut", "--zf", "--cut-end", "--lb", "--gb", "--window", "--swap-ri", "--phase", "--pivot",
                          "--magnitude", "--ref", "--unit", "--range", "--format", "--size", "--vendor-processing",
                          "--baseline", "--ref-solvent", "--ref-tms", "--snr"})
      if (cmd.get_option(name)->count() > 0) return std::string(name) + " does not apply with --fid-only";
  }
  ProcessOptions& o = a.o;
  // The shared conditions are converted first; the range, the signal-to-noise ranges and the size
  // only add to `o` after that.
  if (const std::string e = CheckProcessingOptions(a.pa, o); !e.empty()) return e;
  if (!a.range.empty())
    if (const std::string e = parseRange(a.range, o); !e.empty()) return e;
  if (!a.snr.empty()) {
    // Split at the first comma: "7.3:7.2,10:9" gives signal 7.3:7.2 and noise 10:9. A text with no
    // comma is an error.
    const auto comma = a.snr.find(',');
    PositionRange signal, noise;
    if (comma == std::string::npos || !ParsePositionRange(a.snr.substr(0, comma), signal) ||
        !ParsePositionRange(a.snr.substr(comma + 1), noise))
      return "--snr: expected SIGNAL_A:B,NOISE_A:B (7.3:7.2,10:9), got '" + a.snr + "'";
    o.snrSignal = signal;
    o.snrNoise = noise;
  }
  auto x = a.size.find('x');
  long long w = 0, h = 0;
  // Both sides must be strict integers from 100 to 20000. "800x" and "50x600" fail; the default is
  // "1200x600".
  if (x == std::string::npos || !StrToIntStrict(a.size.substr(0, x), w) || !StrToIntStrict(a.size.substr(x + 1), h) ||
      w < 100 || h < 100 || w > 20000 || h > 20000)
    return "--size: expected WxH between 100 and 20000 pixels, got '" + a.size + "'";
  o.width = static_cast<int>(w);
  o.height = static_cast<int>(h);
  return {};
}

void SizeForTransform(const App& app, ProcessOptions& o, std::ostream& messages) {
  // The transform needs a power of two: the window's FT command refuses other lengths and leaves
  // the size to its dialog. A batch run without --zf or --cut-end zero-fills to the next one.
  if (o.zf == 0 && o.cutEnd == 0 && !std::has_single_bit(static_cast<unsigned>(app.S.points))) {
    // 1000 points become 1024. A count below 4, zero included, becomes 4 through the max. A count
    // that is already a power of two, or any --zf or --cut-end, leaves `o` as it is.
    o.zf = static_cast<int>(std::bit_ceil(static_cast<unsigned>(std::max(app.S.points, 4))));
    messages << "sorvel-cli: note: " << app.S.points << " points are zero-filled to " << o.zf
             << " (the transform needs a power of two; --zf or --cut-end sets another size)\n";
  }
}

int RunProcess(const std::string& exe, const std::string& file, const std::string& out, const ProcessArgs& a,
               std::ostream& messages, ProcessReport* report) {
  auto failed = [&](const std::string& why) {
    messages << "sorvel-cli: " << why << "\n";
    return 1;
  };
  // A copy, because the stored processing and the zero-fill are written into it.
  ProcessOptions o = a.o;
  const bool all = a.all;
  const int fid = a.fid;
  BatchDesktop D;
  App app(D, exe);
  std::string err;
  if (!OpenData(app, D, file, err)) return failed(err);
  // The stored conditions replace the typed ones. What ReplayOf cannot repeat is reported as notes
  // and does not stop the run.
  if (o.vendorProcessing && !a.fidOnly) {
    o.stored = ReadStoredProcessing(app.S.DataFile, app.S.mask, app.reader->Set, err);
    if (!o.stored) return failed(err);
    for (const std::string& left : ReplayOf(*o.stored, app.S.o_points, app.S.fr).notReplayed)
      messages << "sorvel-cli: note: " << left << "\n";
  }
  // The spectrometer's stored size holds with --vendor-processing.
  if (!a.fidOnly && !o.stored) SizeForTransform(app, o, messages);
  const int todat = app.S.todat;
  // Only checked for a single FID; --all walks 1..todat, whatever --fid holds.
  if (!all && fid > todat) return failed("--fid " + I(fid) + ": the data set holds " + I(todat) + " FID(s)");
  if (a.fidOnly) {
    // The output dialog names the files it writes; they are not listed in the report.
    std::string f = a.fidFormat;
    if (f.empty()) {
      const std::string ext = ToLower(ExtractFileExt(out));
      // The FID layout follows the output's extension when --fid-format is absent: .smd gives smd,
      // .sm2d or .sm2p give sm2d, and anything else gives dat.
      f = ext == ".smd" ? "smd" : (ext == ".sm2d" || ext == ".sm2p") ? "sm2d" : "dat";
    }
    if (!WriteFIDs(app, D, fid, all, f, out, err)) return failed(err);
    return 0;
  }
  auto member = [&](const std::string& name, int k) {
    const std::string ext = ExtractFileExt(name);
    // The member name is the stem, then SeriesSuffix for FID k of todat, then the original
    // extension.
    return name.substr(0, name.size() - ext.size()) + SeriesSuffix(k, todat) + ext;
  };
  // Peak picking runs the window's code on each member, so it takes the one-at-a-time path.
  const std::string outExt = ToLower(ExtractFileExt(out));
  auto notes = [&] {
    for (const std::string& n : D.notes) messages << "sorvel-cli: note: " << n << "\n";
    // Cleared after printing, so each note appears once even though this runs after every FID.
    D.notes.clear();
  };
  // The whole array goes to ProcessSeries in one call only when no member needs work of its own:
  // no peaks, no signal-to-noise figures and no picture output.
  if (all && todat > 1 && !a.peaks.wanted() && !o.snrSignal && outExt != ".png" && outExt != ".svg" && outExt != ".pdf") {
    const bool done = MakeFolderFor(out, err) && ProcessSeries(app, D, o, out, a.jobs, err);
    notes();
    if (!done) return failed(err);
    if (report)
      for (int k = 1; k <= todat; ++k) report->written.push_back(member(out, k));
    return 0;
  }
  // Without --all the loop runs once, for --fid.
  const int first = all ? 1 : fid, last = all ? todat : fid;
  for (int k = first; k <= last; ++k) {
    const std::string target = all && todat > 1 ? member(out, k) : out;
    const bool made = ProcessFID(app, D, k, o, err);
    notes();
    if (!made) return failed(err);
    if (o.snrSignal) {
      std::string text;
      if (!MeasureSnr(app.S, *o.snrSignal, *o.snrNoise, text, err)) return failed(err);
      if (report) {
        nlohmann::ordered_json j;
        std::istringstream in(text);
        std::string name;
        double v = 0;
        while (in >> name >> v) j[name] = v;
        report->snr[target] = j;
      } else {
        // With several members, a "fid k" line separates each one's figures on standard output.
        if (all && todat > 1) std::cout << "fid " << k << "\n";
        std::cout << text << std::flush;
      }
    }
    if (a.peaks.wanted()) {
      std::string warning;
      PickPeaks(app, a.peaks, warning);
      if (!warning.empty()) messages << "sorvel-cli: " << warning << "\n";
      // With --all on an array, the peak JSON gets the same member suffix as the output.
      const std::string json = !a.peaks.json.empty() && all && todat > 1 ? member(a.peaks.json, k) : a.peaks.json;
      if (!json.empty() && !WritePeaksJson(app, json, err)) return failed(err);
      if (report) {
        report->peaks[target] = PeakList(app);
        if (!json.empty()) report->written.push_back(json);
      }
    }
    // The output is written only after the measurements and peaks, and a failure at any step ends
    // the whole run with 1.
    if (!MakeFolderFor(target, err) || !WriteOutput(app, o, target, err)) return failed(err);
    if (report) report->written.push_back(target);
  }
  return 0;
}

}  // namespace sorvel::cli
