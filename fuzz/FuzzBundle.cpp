#include "FuzzBundle.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace sorvel::fuzz {

namespace fs = std::filesystem;

const std::vector<BundleKind>& AllKinds() {
  static const std::vector<BundleKind> k = {
      {".cmp", {"x.cmp", "x.cmd"}, "x.cmp"},
      {".dmp", {"x.dmp", "x.dmd"}, "x.dmp"},
      {"bruker", {"acqus", "fid", "pdata/1/procs", "fid.sorvel"}, ""},
      {"bruker-ser", {"acqus", "ser", "pdata/1/procs", "ser.sorvel"}, ""},
      {".vnp", {"x.vnp", "x.vnd"}, "x.vnp"},
      {"varian", {"procpar", "fid", "fid.sorvel"}, ""},
      {".jdf", {"x.jdf", "x.jdp"}, "x.jdf"},
      {".gxp", {"x.gxp", "x.gxd"}, "x.gxp"},
      {".als", {"x.als"}, "x.als"},
      {".smd", {"x.smd"}, "x.smd"},
      {".sm2p", {"x.sm2p", "x.sm2d"}, "x.sm2p"},
      {".opp", {"x.opp", "x.opd"}, "x.opp"},
      {".tnt", {"x.tnt", "x.tnt.sorvel"}, "x.tnt"},
      {".dx", {"x.dx", "x.dx.sorvel"}, "x.dx"},
      {".jdx", {"x.jdx", "x.jdx.sorvel"}, "x.jdx"},
      {"spinsolve", {"acqu.par", "data.1d"}, ""},
      {"spinsolve-series", {"a/acqu.par", "a/data.1d", "b/acqu.par", "b/data.1d"}, ""},
      {".ft", {"x.ft"}, "x.ft"},
      {"pdata", {"acqus", "fid", "pdata/1/procs", "pdata/1/1r", "pdata/1/1i"}, "pdata/1/1r"},
  };
  return k;
}

std::vector<BundleKind> FamilyKinds(std::string_view family) {
  static const std::vector<std::pair<std::string_view, std::vector<std::string_view>>> families = {
      {"cmx", {".cmp"}},         {"bruker", {"bruker", ".dmp", "bruker-ser"}},
      {"varian", {"varian", ".vnp"}}, {"delta", {".jdf"}},
      {"gx", {".gxp", ".als"}},   {"own", {".smd", ".sm2p", ".opp"}},
      {"tecmag", {".tnt"}},      {"jcamp", {".dx", ".jdx"}},
      {"spinsolve", {"spinsolve", "spinsolve-series"}}, {"pipe", {".ft"}}, {"pdata", {"pdata"}},
  };
  std::vector<BundleKind> r;
  for (const auto& [name, kinds] : families)
    if (name == family)
      for (auto k : kinds)
        for (const auto& b : AllKinds())
          if (b.name == k) r.push_back(b);
  return r;
}

Bundle SplitBundle(std::string_view data, const std::vector<BundleKind>& kinds) {
  Bundle b;
  b.kind = &kinds.front();
  const auto nl = data.find('\n');
  if (nl != std::string_view::npos && nl <= 32) {
    std::string_view first = data.substr(0, nl);
    if (first.ends_with(" ro")) {
      b.readOnly = true;
      first.remove_suffix(3);
    }
    for (const auto& k : kinds)
      if (first == k.name) b.kind = &k;
    data.remove_prefix(nl + 1);
  }
  while (true) {
    const auto at = data.find(PartMarker);
    b.parts.push_back(data.substr(0, at));
    if (at == std::string_view::npos) break;
    data.remove_prefix(at + PartMarker.size());
  }
  return b;
}

std::string JoinBundle(const std::string& kind, const std::vector<std::string>& parts) {
  std::string r = kind + "\n";
  for (std::size_t k = 0; k < parts.size(); ++k) r += (k ? std::string(PartMarker) : std::string()) + parts[k];
  return r;
}

Scratch::Scratch() {
  std::string t = (fs::temp_directory_path() / "sorvel-fuzz-XXXXXX").string();
  if (!::mkdtemp(t.data())) Finding("cannot make a scratch folder");
  root_ = t;
  data_ = root_ + "/set";
}

Scratch::~Scratch() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

std::string Scratch::Write(const Bundle& b) {
  std::error_code ec;
  if (fs::exists(data_, ec)) {
    // Read-only files of the last input must not stop the clean-up.
    for (auto it = fs::recursive_directory_iterator(data_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(data_, ec);
  }
  fs::create_directories(data_);
  written_.clear();
  for (std::size_t k = 0; k < b.parts.size() && k < b.kind->files.size(); ++k) {
    const std::string path = data_ + "/" + b.kind->files[k];
    fs::create_directories(fs::path(path).parent_path());
    {
      std::ofstream f(path, std::ios::binary);
      f.write(b.parts[k].data(), static_cast<std::streamsize>(b.parts[k].size()));
    }
    if (b.readOnly) ::chmod(path.c_str(), 0444);
    Written w{path, std::string(b.parts[k]), {}};
    if (::stat(path.c_str(), &w.st) != 0) Finding("cannot stat " + path);
    written_.push_back(std::move(w));
  }
  return b.kind->open.empty() ? data_ : data_ + "/" + b.kind->open;
}

void Scratch::CheckUntouched() const {
  for (const Written& w : written_) {
    struct stat now {};
    if (::stat(w.path.c_str(), &now) != 0) Finding(w.path + " is gone after reading it");
    if (now.st_mode != w.st.st_mode) Finding(w.path + ": permissions changed by reading it");
    if (now.st_mtim.tv_sec != w.st.st_mtim.tv_sec || now.st_mtim.tv_nsec != w.st.st_mtim.tv_nsec)
      Finding(w.path + ": modification time changed by reading it");
    std::ifstream f(w.path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), {});
    if (bytes != w.bytes) Finding(w.path + ": bytes changed by reading it");
  }
}

void Finding(const std::string& what) {
  std::fprintf(stderr, "\n*** finding: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace sorvel::fuzz
