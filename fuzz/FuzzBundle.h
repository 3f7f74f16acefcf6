// Fuzz inputs that stand for a whole data set: the kind of data set on the first line, then the
// contents of its files, separated by a marker line. Written into a scratch folder, they are
// opened through the program's own open path exactly as a user's files would be.
#pragma once

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace sorvel::fuzz {

// The line that separates the files of a bundle.
inline constexpr std::string_view PartMarker = "\n@@sorvel-part@@\n";

// One kind of data set: a name for the first line and the files its parts become, the first one
// being what the user opens ("" for the folder itself).
struct BundleKind {
  std::string name;                // ".cmp", "bruker", ...
  std::vector<std::string> files;  // relative paths: "x.cmp", "x.cmd"; "acqus", "fid", "pdata/1/procs"
  std::string open;                // what is opened, relative to the scratch folder
};

// The data-set kinds of every reader family.
const std::vector<BundleKind>& AllKinds();
// The kinds of the named family ("bruker", "varian", "delta", "cmx", "gx", "own", "tecmag", "jcamp").
std::vector<BundleKind> FamilyKinds(std::string_view family);

// Splits `data` into the kind named on its first line (the first of `kinds` when the line names
// none of them) and the contents of its files.
struct Bundle {
  const BundleKind* kind = nullptr;
  bool readOnly = false;  // the first line ends in " ro": the files are written read-only
  std::vector<std::string_view> parts;
};
Bundle SplitBundle(std::string_view data, const std::vector<BundleKind>& kinds);
// The inverse, for making seeds and reproducers.
std::string JoinBundle(const std::string& kind, const std::vector<std::string>& parts);

// A folder of its own for the process, emptied before every input and removed at exit.
class Scratch {
 public:
  Scratch();
  ~Scratch();
  Scratch(const Scratch&) = delete;
  Scratch& operator=(const Scratch&) = delete;
  const std::string& Root() const { return root_; }
  // Empties the data folder and writes the bundle's files into it; the path to open.
  std::string Write(const Bundle& b);
  // Fails (traps) when a written file no longer has the bytes, mode or modification time it was
  // given: opening and reading must leave a data set exactly as it was.
  void CheckUntouched() const;

 private:
  struct Written {
    std::string path;
    std::string bytes;
    struct stat st {};
  };
  std::string root_;
  std::string data_;
  std::vector<Written> written_;
};

// Stops the run as a finding, with a line that says why.
[[noreturn]] void Finding(const std::string& what);

}  // namespace sorvel::fuzz
