#include "io/Formats.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "basics/Files.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "io/DataSet.h"
#include "io/Reading.h"

namespace sorvel {

const std::vector<Format>& Formats() {
  static const std::vector<Format> table = [] {
    std::vector<Format> t;
    auto add = [&](const char* family, Format f) {
      f.family = family;
      t.push_back(std::move(f));
    };
    add("Bruker", {"<bruker folder>", "Bruker", "FIDs and series (fid, ser) with their acqus",
         {}, {}, {"acqus", "acqu", "fid", "ser", "acqu2s", "acqu2"},
         "an experiment folder with acqus and fid or ser", "application/x-bruker-nmr", true, true});
    add("Bruker", {"<bruker processed>", "Bruker processed", "processed spectra (pdata/N/1r with 1i, 2rr) with procs",
         {}, {}, {"1r", "1i", "2rr"}, "a processed-data folder pdata/N with procs and 1r or 2rr", "application/x-bruker-processed", true, false, true});
    add("Bruker", {".dmp", "Bruker", "acqus renamed .dmp beside its fid or ser renamed .dmd", {".dmp"}, {".dmd"}, {}, "",
         "application/x-bruker-nmr", true, true});
    add("Varian", {"<varian folder>", "Varian", "FIDs and arrays (fid) with their procpar", {}, {}, {"procpar", "fid"},
         "a .fid folder with procpar and fid", "application/x-varian-vnmr", true, true});
    add("Varian", {".vnp", "Varian", "procpar renamed .vnp beside its fid renamed .vnd", {".vnp"}, {".vnd"}, {}, "",
         "application/x-varian-vnmr", true, true});
    add("JEOL", {".jdf", "JEOL Delta", "1D, arrayed and 2D FIDs; the program's lines go to a .jdp beside it", {".jdf"},
         {".jdp"}, {}, "", "application/x-jeol-delta", true, true});
    add("JEOL", {".gxp", "JEOL GX", "parameters (.gxp) and FIDs (.gxd)", {".gxp"}, {".gxd"}, {}, "",
         "application/x-jeol-gx", true, true});
    add("JEOL", {".als", "JEOL ALICE", "FIDs in one file", {".als"}, {}, {}, "", "application/x-jeol-alice", true, true});
    add("JEOL", {".nmf", "JEOL Alpha", "recognised, not read", {".nmf"}, {}, {}, "", "", false});
    add("Chemagnetics", {".cmp", "Chemagnetics", "parameters (.cmp) and FIDs (.cmd)", {".cmp"}, {".cmd"}, {}, "",
         "application/x-chemagnetics-cmx", true, true});
    add("Tecmag", {".tnt", "Tecmag", "FIDs and arrays in one file", {".tnt"}, {}, {}, "", "application/x-tecmag-tnt", true,
         true});
    add("JCAMP-DX", {".dx", "JCAMP-DX", "FIDs (NTUPLES or XYDATA, benchtop and pseudo-2D series)", {".dx", ".jdx"}, {}, {}, "",
         "chemical/x-jcamp-dx", true, true});
    add("Spinsolve", {"<spinsolve folder>", "Spinsolve", "benchtop FIDs (data.1d with acqu.par); a folder of them as a series in time",
         {}, {}, {"acqu.par", "data.1d"}, "a folder with acqu.par and data.1d, or a folder of such folders",
         "application/x-spinsolve", true, true});
    add("NMRPipe", {".ft", "NMRPipe", "1D and 2D spectra and FIDs, real or complex", {".ft", ".ft1", ".ft2", ".fid"}, {}, {},
         "", "application/x-nmrpipe", true, false, true});
    add("Sorvel", {".smd", "SMD", "one FID as text (the program's own)", {".smd"}, {}, {}, "", "application/x-sorvel-smd"});
    add("Sorvel", {".sm2p", "SM2P/SM2D", "a series of FIDs (the program's own: .sm2p with .sm2d)", {".sm2p"}, {".sm2d"}, {}, "",
         "application/x-sorvel-sm2", true, true});
    add("Sorvel", {".opp", "OPP/OPD", "a series of FIDs (the program's own: .opp with .opd)", {".opp"}, {".opd"}, {}, "",
         "application/x-sorvel-opp", true, true});
    add("Sorvel", {".2dp", "Saved 2D", "a 2D spectrum the program saved (.2dp with .2dd)", {".2dp"}, {".2dd"}, {}, "",
         "application/x-sorvel-2d", true, false, true, true});
    return t;
  }();
  return table;
}

const Format* FormatOf(const std::string& key) {
  for (const Format& f : Formats())
    if (f.key == key) return &f;
  return FormatOfExtension(key);
}

const Format* FormatOfExtension(const std::string& ext) {
  for (const Format& f : Formats())
    if (std::find(f.extensions.begin(), f.extensions.end(), ext) != f.extensions.end()) return &f;
  return nullptr;
}

std::string KeyFromContent(const std::string& path) {
  BinFile f;
  std::uint8_t head[64] = {};
  if (!f.Open(path)) return {};
  const auto n = static_cast<std::size_t>(std::min<std::int64_t>(f.Size(), sizeof head));
  if (!f.ReadAt(0, n, head)) return {};
  const std::string_view h(reinterpret_cast<const char*>(head), n);
  if (h.substr(0, 8) == "JEOL.NMR") return ".jdf";
  if (h.substr(0, 5) == "TNT1.") return ".tnt";
  // NMRPipe: a 2048-byte header whose third float is 2.345 in the file's byte order.
  if (f.Size() >= 2048 && n >= 12) {
    const float le = F32LE(head + 8), be = F32BE(head + 8);
    if (std::fabs(le - 2.345f) < 1e-4f || std::fabs(be - 2.345f) < 1e-4f) return ".ft";
  }
  // JCAMP-DX: labelled records from the first line on ("##TITLE=" by the standard).
  std::size_t k = h.substr(0, 3) == "\xEF\xBB\xBF" ? 3 : 0;
  while (k < h.size() && (h[k] == ' ' || h[k] == '\t' || h[k] == '\r' || h[k] == '\n')) ++k;
  if (h.substr(k, 2) == "##") return ".jdx";
  return {};
}

std::string WhatPathHolds(const std::string& path) {
  const DataSetFiles set = FindDataSet(path);
  switch (set.kind) {
    case DataSetKind::Bruker: return set.processedTrace.empty() ? "<bruker folder>" : "<bruker processed>";
    case DataSetKind::Varian: return "<varian folder>";
    case DataSetKind::Spinsolve: return "<spinsolve folder>";
    case DataSetKind::None: break;
  }
  if (DirectoryExists(path)) {
    if (!ExperimentsIn(path).empty()) return "<bruker folder>";
    if (!SpinsolveSeriesIn(path).empty()) return "<spinsolve folder>";
    return {};
  }
  if (!FileExists(path)) return {};
  const std::string ext = ToLower(ExtractFileExt(path));
  if (const Format* f = FormatOfExtension(ext)) return f->key;
  for (const Format& f : Formats())
    if (std::find(f.dataExtensions.begin(), f.dataExtensions.end(), ext) != f.dataExtensions.end() &&
        !f.extensions.empty())
      return f.key;
  return KeyFromContent(path);
}

std::vector<FileFilter> OpenFilters(const std::string& firstFamily) {
  std::vector<FileFilter> out{{"All data sets", {}}};
  auto entry = [&](const std::string& family) -> FileFilter& {
    for (FileFilter& f : out)
      if (f.label == family) return f;
    return out.emplace_back(FileFilter{family, {}});
  };
  if (!firstFamily.empty()) entry(firstFamily);
  auto put = [](std::vector<std::string>& list, const std::string& p) {
    if (std::find(list.begin(), list.end(), p) == list.end()) list.push_back(p);
  };
  for (const Format& f : Formats()) {
    if (!f.readable) continue;
    FileFilter& mine = entry(f.family);
    for (const std::string& e : f.extensions) put(mine.patterns, "*" + e), put(out[0].patterns, "*" + e);
    for (const std::string& v : f.vendorFiles) put(mine.patterns, v), put(out[0].patterns, v);
  }
  // Files whose extension says nothing open by their content.
  out.push_back({"All files", {"*.*"}});
  return out;
}

std::string FilterText(const std::vector<FileFilter>& filters) {
  std::string r;
  for (const FileFilter& f : filters) {
    std::string patterns;
    for (const std::string& p : f.patterns) patterns += (patterns.empty() ? "" : ";") + p;
    r += (r.empty() ? "" : "|") + f.label + "|" + patterns;
  }
  return r;
}

std::string AllDataPatterns() {
  std::string r;
  std::vector<std::string> seen;
  auto put = [&](const std::string& p) {
    if (std::find(seen.begin(), seen.end(), p) != seen.end()) return;
    seen.push_back(p);
    r += (r.empty() ? "" : ";") + p;
  };
  for (const Format& f : Formats()) {
    if (!f.readable) continue;
    for (const std::string& e : f.extensions) put("*" + e);
    for (const std::string& v : f.vendorFiles) put(v);
  }
  return r;
}

}  // namespace sorvel
