#include "FuzzBundle.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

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
  // Memory-backed when the machine has it: every input writes its files and the settings target
  // replaces a file with a flush, which on a disk costs more than the reading being tested.
  fs::path base = fs::temp_directory_path();
  if (!std::getenv("TMPDIR") && ::access("/dev/shm", W_OK | X_OK) == 0) base = "/dev/shm";
  std::string t = (base / "sorvel-fuzz-XXXXXX").string();
  if (!::mkdtemp(t.data())) Finding("cannot make a scratch folder");
  root_ = t;
  data_ = root_ + "/set";
}

Scratch::~Scratch() {
  std::error_code ec;
  fs::remove_all(root_, ec);
}

namespace {

// The whole file by raw reads: the check runs on every input, so no stream machinery.
bool ReadBack(const std::string& path, std::string& out) {
  out.clear();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char chunk[65536];
  ssize_t r = 0;
  while ((r = ::read(fd, chunk, sizeof chunk)) > 0) out.append(chunk, static_cast<std::size_t>(r));
  ::close(fd);
  return r == 0;
}

}  // namespace

std::string Scratch::Write(const Bundle& b) {
  // The folder is kept from input to input and only the last input's files are taken away:
  // making and removing whole trees was most of the time of a run.
  std::error_code ec;
  const std::size_t files = std::min(b.parts.size(), b.kind->files.size());
  auto needed = [&](const fs::path& dir) {
    for (std::size_t k = 0; k < files; ++k)
      if ((fs::path(data_) / b.kind->files[k]).string().starts_with(dir.string() + "/")) return true;
    return false;
  };
  for (auto it = written_.rbegin(); it != written_.rend(); ++it) {
    ::chmod(it->path.c_str(), 0644);
    ::unlink(it->path.c_str());
    // Folders the last input's files needed (pdata/1 …) go when empty and not needed now, so no
    // kind sees another's.
    for (fs::path dir = fs::path(it->path).parent_path(); dir.string().size() > data_.size() && !needed(dir);
         dir = dir.parent_path())
      if (::rmdir(dir.c_str()) != 0) break;
  }
  written_.clear();
  // Whatever else is left (files a run of the program wrote beside the data) goes the slow way.
  if (fs::exists(data_, ec) && !fs::is_empty(data_, ec)) {
    for (auto it = fs::recursive_directory_iterator(data_, ec); !ec && it != fs::recursive_directory_iterator();
         it.increment(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
    fs::remove_all(data_, ec);
  }
  fs::create_directories(data_, ec);
  for (std::size_t k = 0; k < files; ++k) {
    const std::string path = data_ + "/" + b.kind->files[k];
    if (b.kind->files[k].find('/') != std::string::npos) fs::create_directories(fs::path(path).parent_path(), ec);
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, b.readOnly ? 0444 : 0644);
    if (fd < 0) Finding("cannot write " + path);
    const std::string_view part = b.parts[k];
    for (std::size_t put = 0; put < part.size();) {
      const ssize_t w = ::write(fd, part.data() + put, part.size() - put);
      if (w <= 0) Finding("cannot write " + path);
      put += static_cast<std::size_t>(w);
    }
    Written w{path, std::string(part), {}};
    if (::fstat(fd, &w.st) != 0) Finding("cannot stat " + path);
    ::close(fd);
    written_.push_back(std::move(w));
  }
  return b.kind->open.empty() ? data_ : data_ + "/" + b.kind->open;
}

void Scratch::CheckUntouched() const {
  std::string bytes;
  for (const Written& w : written_) {
    struct stat now {};
    if (::stat(w.path.c_str(), &now) != 0) Finding(w.path + " is gone after reading it");
    if (now.st_mode != w.st.st_mode) Finding(w.path + ": permissions changed by reading it");
    if (now.st_mtim.tv_sec != w.st.st_mtim.tv_sec || now.st_mtim.tv_nsec != w.st.st_mtim.tv_nsec)
      Finding(w.path + ": modification time changed by reading it");
    if (!ReadBack(w.path, bytes) || bytes != w.bytes) Finding(w.path + ": bytes changed by reading it");
  }
}

void Finding(const std::string& what) {
  std::fprintf(stderr, "\n*** finding: %s\n", what.c_str());
  std::fflush(stderr);
  std::abort();
}

}  // namespace sorvel::fuzz
