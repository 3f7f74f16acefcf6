/*
 * Finds the data sets under a folder and runs the single-data-set processing on each from a pool
 * of worker threads, writing outputs that mirror the tree plus a JSON-lines manifest. Discovery
 * walks the tree in name order and recognises a data set by its folder layout, its extension or,
 * for an extensionless file, its first bytes. RunBatch hands out indices under one mutex, which is
 * shared with the finish step and the progress loop. Each finished line is flushed at once to a
 * ".partial" file that a later --resume run reads back. At the end the manifest is written whole
 * in discovery order, the partial file is removed, and output folders left empty are deleted.
 */
#include "BatchTree.h"

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <thread>

#include "basics/Files.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "io/DataSet.h"
#include "session/FidReader.h"

namespace sorvel::cli {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

namespace {

// Data files by extension, and the formats known by content. Companion files (".cmd", ".dmd",
// ".vnd", ".sm2d", ".jdp", ".sorvel", ...) are absent: they belong to the data set beside them.
const std::pair<const char*, const char*> FileFormats[] = {
    {".cmp", "Chemagnetics"}, {".jdf", "JEOL Delta"}, {".dmp", "Bruker"},       {".vnp", "Varian"},
    {".gxp", "JEOL GX"},      {".als", "JEOL ALICE"}, {".tnt", "Tecmag"},       {".dx", "JCAMP-DX"},
    {".jdx", "JCAMP-DX"},     {".smd", "SMD"},        {".sm2p", "SM2P/SM2D"}, {".opp", "OPP/OPD"}};

// A linear search over the table; the extension is expected lowercase with its dot, e.g. ".jdx"
// gives "JCAMP-DX", and one not listed gives "".
std::string FormatOfExtension(const std::string& ext) {
  for (const auto& [e, name] : FileFormats)
    if (ext == e) return name;
  return {};
}

// The error_code overload: a path that cannot be examined counts as no folder instead of throwing.
bool IsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

// Only the name's first character decides, so ".git" is hidden; a path ending in a separator has
// an empty filename and is not.
bool Hidden(const fs::path& p) {
  const std::string n = p.filename().string();
  return !n.empty() && n[0] == '.';
}

// Recursive, with `root` kept fixed so every relative path is taken under the batch's folder; a
// folder that cannot be listed just ends its listing through `ec`.
void Walk(const fs::path& dir, const fs::path& root, const fs::path& skip, std::vector<FoundDataSet>& found) {
  std::vector<fs::directory_entry> entries;
  std::error_code ec;
  // Entries are gathered and then sorted because directory_iterator gives no order; sorting each
  // level gives depth-first name order overall.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  std::sort(entries.begin(), entries.end(),
            [](const auto& a, const auto& b) { return a.path().filename() < b.path().filename(); });
  for (const auto& e : entries) {
    const fs::path& p = e.path();
    if (Hidden(p)) continue;
    std::error_code ec2;
    // equivalent compares the files themselves, so the output folder is skipped however its path
    // was spelt; if it fails (e.g. `skip` does not exist yet) it yields false and nothing is
    // skipped.
    if (!skip.empty() && fs::equivalent(p, skip, ec2)) continue;
    // A data set is recorded and not entered, so its inner folders and companion files are never
    // found separately.
    if (std::string f = DataSetFormat(p.string()); !f.empty()) {
      found.push_back({p.string(), p.lexically_relative(root).generic_string(), f});
      continue;
    }
    // A link to a folder may lead back up the tree: only a data set it names is taken.
    if (!e.is_symlink(ec2) && IsDir(p)) Walk(p, root, skip, found);
  }
}

// The files a data set's outputs are made from: a folder's files, or a file with every file
// beside it named like it (its data, parameter and companion files).
std::vector<fs::path> InputsOf(const fs::path& set) {
  // The result only feeds UpToDate, where every extra input is one more file that can force a
  // rerun.
  std::vector<fs::path> files;
  std::error_code ec;
  if (IsDir(set)) {
    // Recursive, so files in subfolders, hidden ones included, count as inputs.
    for (fs::recursive_directory_iterator it(set, ec), end; !ec && it != end; it.increment(ec))
      if (it->is_regular_file(ec)) files.push_back(it->path());
    return files;
  }
  const std::string stem = set.stem().string();
  // Matching is by filename prefix, so for "x.jdf" a file "x1.jdf" beside it is taken in as well;
  // a bare name with no parent part is looked up in the current folder.
  for (fs::directory_iterator it(set.has_parent_path() ? set.parent_path() : ".", ec), end; !ec && it != end;
       it.increment(ec))
    if (it->path().filename().string().rfind(stem, 0) == 0 && it->is_regular_file(ec)) files.push_back(it->path());
  return files;
}

// A data set is done when its last run succeeded and every output it wrote is still there and
// no older than any of its input files.
bool UpToDate(const fs::path& set, const Json& old, const fs::path& out) {
  // Only an earlier line with status "ok" can be reused; error lines always run again.
  if (!old.is_object() || old.value("status", "") != "ok") return false;
  const auto outputs = old.find("outputs");
  // An empty outputs list reruns the set; it also guarantees `oldest` is set before it is
  // dereferenced below.
  if (outputs == old.end() || !outputs->is_array() || outputs->empty()) return false;
  std::error_code ec;
  std::optional<fs::file_time_type> oldest;
  for (const auto& o : *outputs) {
    if (!o.is_string()) return false;
    // Outputs are stored relative to the output folder, so they are joined to `out` here.
    const auto t = fs::last_write_time(out / o.get<std::string>(), ec);
    if (ec) return false;
    // The earliest output time is the bound every input must not pass.
    if (!oldest || t < *oldest) oldest = t;
  }
  for (const fs::path& in : InputsOf(set)) {
    const auto t = fs::last_write_time(in, ec);
    // An input with the same time as the oldest output still counts as up to date; one that cannot
    // be examined forces a rerun.
    if (ec || t > *oldest) return false;
  }
  return true;
}

// The lines of an earlier manifest by data set; a line cut short by an interrupted run is passed over.
void ReadManifest(const std::string& path, std::map<std::string, Json>& lines) {
  // A missing file opens as a failed stream and adds no lines.
  std::ifstream f(path);
  for (std::string line; std::getline(f, line);) {
    // With exceptions off, text that does not parse, such as a line cut short, gives a discarded
    // value that is not an object and is skipped.
    Json j = Json::parse(line, nullptr, false);
    if (!j.is_object() || !j.contains("path") || !j["path"].is_string()) continue;
    const std::string key = j["path"].get<std::string>();
    // A later line for the same path replaces an earlier one, which is why the partial file, read
    // second, wins over the manifest.
    lines[key] = std::move(j);
  }
}

// Compact output on one line; invalid UTF-8 in a message or path is replaced instead of throwing.
std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

// The messages of one run without the tool's name, one after another.
std::string MessageText(const std::string& written) {
  // Empty lines are dropped and the rest joined by "; ": "sorvel-cli: a\n\nsorvel-cli: b\n" gives
  // "a; b".
  std::string r;
  std::istringstream in(written);
  const std::string prefix = "sorvel-cli: ";
  for (std::string line; std::getline(in, line);) {
    if (line.rfind(prefix, 0) == 0) line.erase(0, prefix.size());
    if (!line.empty()) r += (r.empty() ? "" : "; ") + line;
  }
  return r;
}

std::string Duration(double seconds) {
  // Rounded to whole seconds: 3725.4 gives "1h02m", 75 gives "1m15s", 42.6 gives "43s".
  const long s = static_cast<long>(seconds + 0.5);
  char b[32];
  if (s >= 3600) std::snprintf(b, sizeof b, "%ldh%02ldm", s / 3600, s / 60 % 60);
  else if (s >= 60) std::snprintf(b, sizeof b, "%ldm%02lds", s / 60, s % 60);
  else std::snprintf(b, sizeof b, "%lds", s);
  return b;
}

}  // namespace

// Folders are judged by FindDataSet, files by extension, and extensionless files by their first
// bytes.
std::string DataSetFormat(const std::string& path) {
  const fs::path p(path);
  if (IsDir(p)) {
    // FindDataSet may name an enclosing experiment folder, so the equivalence test below keeps
    // only a path that is that folder itself.
    const DataSetFiles set = FindDataSet(path);
    // Only the experiment folder itself: FindDataSet also names it from its pdata/<n>.
    std::error_code ec;
    if (set.kind == DataSetKind::None || !fs::equivalent(set.folder, p, ec)) return {};
    // Any kind other than None, Bruker and Spinsolve is reported as "Varian".
    return set.kind == DataSetKind::Bruker ? "Bruker" : set.kind == DataSetKind::Spinsolve ? "Spinsolve" : "Varian";
  }
  std::error_code ec;
  if (!fs::is_regular_file(p, ec)) return {};
  const std::string ext = ToLower(p.extension().string());
  // A file whose extension is not in the table is no data set; content is examined only when there
  // is no extension.
  if (!ext.empty()) return FormatOfExtension(ext);
  // Without an extension, the first bytes tell, for the formats that begin with a signature:
  // text that looks like JCAMP-DX is as often a spectrometer's parameter file.
  const std::string mask = FidReader::MaskFromContent(path);
  // Of the masks the content check can give, only ".jdf" and ".tnt" are accepted.
  return mask == ".jdf" || mask == ".tnt" ? FormatOfExtension(mask) : std::string();
}

std::vector<FoundDataSet> FindDataSets(const std::string& root, const std::string& skip) {
  std::vector<FoundDataSet> found;
  const fs::path r = fs::path(root).lexically_normal();
  if (std::string f = DataSetFormat(root); !f.empty()) {
    // A root ending in a separator keeps an empty filename after normalising, so "data/set1/" is
    // named from its parent path: "set1".
    const fs::path name = r.has_filename() ? r.filename() : r.parent_path().filename();
    found.push_back({root, name.generic_string(), f});
    return found;
  }
  // A root that is neither a data set nor a folder gives an empty list.
  if (IsDir(r)) Walk(r, r, skip.empty() ? fs::path() : fs::path(skip), found);
  return found;
}

CLI::App* AddBatch(CLI::App& cl, BatchArgs& a) {
  // hardware_concurrency may report 0, hence the floor of 1; it is set before --jobs is added so
  // that it serves as the default.
  a.jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
  auto* cmd = cl.add_subcommand("batch", "Process every data set under a folder, the outputs mirroring its tree");
  cmd->add_option("ROOT", a.root, "The folder searched for data sets")->required();
  cmd->add_option("-o,--output", a.out, "The folder the outputs go to (made if need be)");
  cmd->add_option("--ext", a.ext, "The outputs' kind: spc or dat (spectrum text), png, svg or pdf")
      ->check(CLI::IsMember({"spc", "dat", "png", "svg", "pdf"}));
  cmd->add_option("--jobs", a.jobs, "Data sets processed at once (default: the number of cores)")
      ->check(CLI::Range(1, 256));
  cmd->add_flag("--resume", a.resume,
                "Skip data sets whose outputs of the last run are no older than their files");
  cmd->add_flag("--list", a.list, "Only list the data sets found, one path under ROOT a line");
  cmd->add_option("--select", a.select, "Only this data set (a path under ROOT; repeatable)");
  cmd->add_option("--manifest", a.manifest, "Where the manifest goes (default: OUT/manifest.jsonl)");
  AddSpectrumOptions(*cmd, a.process);
  // The fraction is held in the processing options; when set, the manifest's lines carry a "peaks"
  // object.
  cmd->add_option("--peaks", a.process.peaks.fraction,
                  "Label peaks above FRACTION of the largest intensity shown; the manifest lists them")
      ->check(CLI::Range(0.0, 1.0));
  return cmd;
}

// Usage errors return 2 and failures 1; a run with any failed data set also returns 1.
int RunBatch(const CLI::App& cmd, BatchArgs& a, const std::string& exe) {
  auto usage = [](const std::string& what) {
    std::cerr << "sorvel-cli: " << what << "\n";
    return 2;
  };
  auto failed = [](const std::string& what) {
    std::cerr << "sorvel-cli: " << what << "\n";
    return 1;
  };
  if (const std::string e = CheckSpectrumOptions(cmd, a.process); !e.empty()) return usage(e);
  if (!a.list && a.out.empty()) return usage("batch: -o OUT, the folder for the outputs, is required");
  // Each selection must be a nonempty relative path with no ".." part, so it cannot reach outside
  // ROOT.
  for (const std::string& s : a.select) {
    const fs::path p(s);
    if (s.empty() || p.is_absolute() || std::any_of(p.begin(), p.end(), [](const fs::path& c) { return c == ".."; }))
      return usage("--select: a path under ROOT, got '" + s + "'");
  }
  std::error_code ec;
  if (!fs::exists(a.root, ec)) return failed(a.root + " does not exist!");
  const fs::path out(a.out);
  // Checked only when OUT exists, since equivalent fails on a missing path.
  if (!a.list && fs::exists(out, ec) && fs::equivalent(out, a.root, ec))
    return usage("-o: the outputs go to a folder of their own, not into ROOT itself");

  std::vector<FoundDataSet> sets;
  if (a.select.empty()) {
    // OUT is passed as the folder to skip so outputs inside ROOT are not found as data sets;
    // --list skips nothing.
    sets = FindDataSets(a.root, a.list ? std::string() : a.out);
  } else {
    // Selections are taken as given, in their order and with duplicates kept; one that is no data
    // set gets an empty format and becomes an error line in the manifest.
    for (const std::string& s : a.select) {
      fs::path rel = fs::path(s).lexically_normal();
      if (!rel.has_filename()) rel = rel.parent_path();  // "a/b/" names b
      const fs::path p = fs::path(a.root) / rel;
      sets.push_back({p.string(), rel.generic_string(), DataSetFormat(p.string())});
    }
  }
  if (a.list) {
    for (const auto& s : sets) std::cout << s.relative << "\n";
    return 0;
  }
  if (sets.empty()) std::cerr << "sorvel-cli: note: no data sets under " << a.root << "\n";

  // An error here is not checked directly: IsDir below decides, and `ec` supplies the message.
  fs::create_directories(out, ec);
  if (!IsDir(out)) return failed(a.out + ": the folder cannot be made (" + ec.message() + ")");
  const std::string manifest = a.manifest.empty() ? (out / "manifest.jsonl").string() : a.manifest;
  const std::string partial = manifest + ".partial";
  std::map<std::string, Json> previous;
  if (a.resume) {
    // The manifest first, then the partial file, so lines from an interrupted later run override
    // it.
    ReadManifest(manifest, previous);
    ReadManifest(partial, previous);  // what an interrupted run had finished
  }
  if (const fs::path dir = fs::path(manifest).parent_path(); !dir.empty()) fs::create_directories(dir, ec);
  // Opened only after the partial file was read, since truncating it first would lose what an
  // interrupted run finished.
  std::ofstream progressFile(partial, std::ios::trunc);
  if (!progressFile) return failed(partial + ": cannot be written");

  ProcessArgs run = a.process;
  run.jobs = 1;  // the data sets share the cores
  const bool peaks = run.peaks.wanted();
  // Indexed by data set, so the manifest keeps discovery order whatever order the workers finish
  // in.
  std::vector<std::string> lines(sets.size());
  std::mutex lock;
  std::condition_variable changed;
  std::size_t next = 0, done = 0, processed = 0, failures = 0;
  std::vector<fs::path> made;  // output folders made here: those left empty by failures go again

  // Under the lock, each line goes to the partial file flushed, so a killed run leaves whole
  // lines; a skipped set does not count as processed, so the rate reflects real work only.
  auto finish = [&](std::size_t k, const Json& line, bool ran) {
    std::lock_guard<std::mutex> g(lock);
    lines[k] = Dump(line);
    progressFile << lines[k] << "\n" << std::flush;
    ++done;
    if (ran) ++processed;
    if (line.value("status", "") != "ok") ++failures;
    changed.notify_all();
  };
  auto one = [&](std::size_t k) {
    const FoundDataSet& s = sets[k];
    if (a.resume) {
      const auto old = previous.find(s.relative);
      // Resumed lines are matched by relative path, which is what ReadManifest keyed them by.
      if (old != previous.end() && UpToDate(s.path, old->second, out)) {
        Json line = old->second;
        line["skipped"] = true;
        return finish(k, line, false);
      }
    }
    const auto start = std::chrono::steady_clock::now();
    Json line;
    line["path"] = s.relative;
    line["format"] = s.format.empty() ? "unknown" : s.format;
    std::ostringstream messages;
    ProcessReport report;
    int code = 1;
    // An empty format means the path is no recognised data set or is missing, and the line gets
    // status "error".
    if (s.format.empty()) {
      std::error_code gone;
      messages << (fs::exists(s.path, gone) ? s.path + ": not a data set the readers recognise" : s.path + " does not exist!");
    } else {
      // The target mirrors the tree: relative "bruker/aspirin/1" with ext "spc" gives
      // OUT/bruker/aspirin/1.spc.
      const fs::path target = out / (s.relative + "." + a.ext);
      {
        std::lock_guard<std::mutex> g(lock);
        // Every missing folder between the target and OUT is recorded before it is made, under the
        // lock because workers share ancestors and `made`.
        for (fs::path d = target.parent_path(); d != out && !IsDir(d); d = d.parent_path()) made.push_back(d);
        std::error_code mk;
        fs::create_directories(target.parent_path(), mk);
      }
      try {
        // Processing messages go to `messages`, and the files written plus any peak and SNR
        // figures go to `report`.
        code = RunProcess(exe, s.path, target.string(), run, messages, &report);
      } catch (const std::exception& e) {
        messages << "sorvel-cli: " << e.what() << "\n";
        code = 1;
      }
    }
    line["status"] = code == 0 ? "ok" : "error";
    line["message"] = MessageText(messages.str());
    Json outputs = Json::array();
    for (const std::string& w : report.written) outputs.push_back(fs::path(w).lexically_relative(out).generic_string());
    line["outputs"] = outputs;
    // "peaks" is present whenever peaks were asked for, even if empty; "snr" only when there is
    // something to list.
    if (peaks) {
      Json byOutput = Json::object();
      for (const auto& [file, list] : report.peaks.items())
        byOutput[fs::path(file).lexically_relative(out).generic_string()] = list;
      line["peaks"] = byOutput;
    }
    if (!report.snr.empty()) {
      Json byOutput = Json::object();
      for (const auto& [file, figures] : report.snr.items())
        byOutput[fs::path(file).lexically_relative(out).generic_string()] = figures;
      line["snr"] = byOutput;
    }
    const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    // Rounded to milliseconds: 1.23456 s is stored as 1.235.
    line["seconds"] = std::round(took.count() * 1000) / 1000;
    finish(k, line, true);
  };

  // No more threads than data sets, and at least one; with no data sets that thread returns at
  // once.
  const int workers = std::max(1, std::min<int>(a.jobs, static_cast<int>(sets.size())));
  std::vector<std::thread> pool;
  for (int w = 0; w < workers; ++w)
    pool.emplace_back([&] {
      for (;;) {
        std::size_t k;
        {
          std::lock_guard<std::mutex> g(lock);
          // Claiming the next index under the lock gives each data set to exactly one worker.
          if (next >= sets.size()) return;
          k = next++;
        }
        one(k);
      }
    });

  // On a terminal, how far the batch is; nothing otherwise.
  const bool terminal = ::isatty(STDERR_FILENO) == 1;
  const auto began = std::chrono::steady_clock::now();
  {
    std::unique_lock<std::mutex> g(lock);
    // wait_for releases the lock while waiting and wakes at least every 250 ms, so the display
    // refreshes even when nothing finishes.
    while (done < sets.size()) {
      changed.wait_for(g, std::chrono::milliseconds(250));
      if (!terminal) continue;
      const double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - began).count();
      const double rate = t > 0 ? static_cast<double>(processed) / t : 0;
      // Time left is the sets remaining over the rate: 40 of 100 done and 40 processed in 20 s
      // gives 2/s, so 60 / 2 = 30 s, shown as "30s left".
      std::string left = rate > 0 ? ", " + Duration(static_cast<double>(sets.size() - done) / rate) + " left" : "";
      // The leading "\r" redraws the same terminal line; trailing spaces cover a longer earlier
      // line.
      std::fprintf(stderr, "\rsorvel-cli batch: %zu/%zu data sets, %.1f/s%s%s   ", done, sets.size(), rate,
                   left.c_str(), failures ? (", " + std::to_string(failures) + " failed").c_str() : "");
    }
  }
  for (auto& t : pool) t.join();
  // Longest paths first, so a child folder is removed before its parent; fs::remove refuses a
  // folder that is not empty, so only folders left empty by failures go.
  std::sort(made.begin(), made.end(), [](const fs::path& x, const fs::path& y) { return x.native().size() > y.native().size(); });
  for (const fs::path& d : made) fs::remove(d, ec);  // only an empty one

  std::string text;
  for (const std::string& l : lines) text += l + "\n";
  std::string why;
  // On failure the partial file is not removed, so a --resume run can still use it.
  if (!WriteFileAtomically(manifest, text, &why)) {
    if (terminal) std::fputc('\n', stderr);
    return failed("the manifest cannot be written (" + why + "): " + manifest);
  }
  progressFile.close();
  fs::remove(partial, ec);
  if (terminal)
    std::fprintf(stderr, "\nsorvel-cli batch: %zu data sets, %zu failed; manifest %s\n", sets.size(), failures,
                 manifest.c_str());
  // 1 when any data set failed, skipped ones never counting.
  return failures == 0 ? 0 : 1;
}

}  // namespace sorvel::cli
