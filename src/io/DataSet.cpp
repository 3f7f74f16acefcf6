#include "io/DataSet.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <system_error>

namespace sorvel {

namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

bool IsDir(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool AllDigits(const std::string& s) {
  return !s.empty() && std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// "dir/" and "dir/." name the folder itself.
fs::path Clean(const std::string& path) {
  fs::path p = fs::path(path).lexically_normal();
  if (!p.has_filename() && p.has_parent_path() && p != p.root_path()) p = p.parent_path();
  return p;
}

std::string FirstProcs(const fs::path& folder) {
  const fs::path pdata = folder / "pdata";
  if (IsFile(pdata / "1" / "procs")) return (pdata / "1" / "procs").string();
  long best = -1;
  std::error_code ec;
  for (fs::directory_iterator it(pdata, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (!AllDigits(n) || n.size() > 9 || !IsFile(it->path() / "procs")) continue;
    const long v = std::stol(n);
    if (best < 0 || v < best) best = v;
  }
  return best < 0 ? std::string() : (pdata / std::to_string(best) / "procs").string();
}

DataSetFiles Describe(const fs::path& folder) {
  DataSetFiles r;
  r.folder = folder.string();
  if (IsFile(folder / "acqus")) {
    r.kind = DataSetKind::Bruker;
    r.acquisition = (folder / "acqus").string();
    if (IsFile(folder / "fid")) r.data = (folder / "fid").string();
    else if (IsFile(folder / "ser")) r.data = (folder / "ser").string();
    r.processed = FirstProcs(folder);
  } else if (IsFile(folder / "acqu.par") && IsFile(folder / "data.1d")) {
    r.kind = DataSetKind::Spinsolve;
    r.acquisition = (folder / "acqu.par").string();
    r.data = (folder / "data.1d").string();
  } else if (IsFile(folder / "procpar")) {
    r.kind = DataSetKind::Varian;
    r.acquisition = (folder / "procpar").string();
    if (IsFile(folder / "fid")) r.data = (folder / "fid").string();
  }
  return r;
}

}  // namespace

DataSetFiles FindDataSet(const std::string& path) {
  if (path.empty()) return {};
  const fs::path p = Clean(path);
  if (IsDir(p)) {
    // A processed-data folder pdata/<n> belongs to the experiment two levels up.
    if (AllDigits(p.filename().string()) && p.parent_path().filename() == "pdata") {
      DataSetFiles r = Describe(p.parent_path().parent_path());
      if (r.kind == DataSetKind::Bruker && IsFile(p / "procs")) r.processed = (p / "procs").string();
      return r;
    }
    return Describe(p);
  }
  if (!IsFile(p)) return {};
  const std::string name = p.filename().string();
  const fs::path dir = p.parent_path();
  static const char* const bruker[] = {"acqus", "acqu", "fid", "ser", "acqu2s", "acqu2", "acqu3s", "acqu3"};
  static const char* const varian[] = {"procpar", "fid", "text", "log"};
  static const char* const benchtop[] = {"acqu.par", "data.1d", "spectrum.1d", "proc.par", "nmr_fid.dx"};
  DataSetFiles r = Describe(dir.empty() ? fs::path(".") : dir);
  if (r.kind == DataSetKind::Bruker && std::find(std::begin(bruker), std::end(bruker), name) != std::end(bruker))
    return r;
  if (r.kind == DataSetKind::Varian && std::find(std::begin(varian), std::end(varian), name) != std::end(varian))
    return r;
  if (r.kind == DataSetKind::Spinsolve &&
      std::find(std::begin(benchtop), std::end(benchtop), name) != std::end(benchtop))
    return r;
  // A file of a processed spectrum: <experiment>/pdata/<n>/procs, 1r, ...
  static const char* const processed[] = {"procs", "proc", "1r", "1i", "2rr", "2ri", "2ir", "2ii", "title"};
  if (AllDigits(dir.filename().string()) && dir.parent_path().filename() == "pdata" &&
      std::find(std::begin(processed), std::end(processed), name) != std::end(processed)) {
    DataSetFiles e = Describe(dir.parent_path().parent_path());
    if (e.kind == DataSetKind::Bruker) {
      if (IsFile(dir / "procs")) e.processed = (dir / "procs").string();
      // The spectrum itself opens as the spectrometer processed it.
      if (name == "1r" || name == "1i") e.processedTrace = (dir / "1r").string();
      else if (name == "2rr" || name == "2ii" || name == "2ri" || name == "2ir") e.processedTrace = (dir / "2rr").string();
      return e;
    }
  }
  return {};
}

std::vector<std::string> ExperimentsIn(const std::string& folder) {
  std::vector<std::pair<long, std::string>> found;
  std::error_code ec;
  for (fs::directory_iterator it(Clean(folder), ec), end; !ec && it != end; it.increment(ec)) {
    const std::string n = it->path().filename().string();
    if (AllDigits(n) && n.size() <= 9 && IsFile(it->path() / "acqus")) found.emplace_back(std::stol(n), it->path().string());
  }
  std::sort(found.begin(), found.end());
  std::vector<std::string> r;
  for (auto& f : found) r.push_back(f.second);
  return r;
}

std::vector<std::string> SpinsolveSeriesIn(const std::string& folder) {
  std::vector<std::string> r;
  std::error_code ec;
  for (fs::directory_iterator it(Clean(folder), ec), end; !ec && it != end; it.increment(ec))
    if (IsFile(it->path() / "acqu.par") && IsFile(it->path() / "data.1d")) r.push_back(it->path().string());
  std::sort(r.begin(), r.end());
  return r;
}

std::string CompanionFile(const std::string& dataPath) { return dataPath + ".sorvel"; }

}  // namespace sorvel
