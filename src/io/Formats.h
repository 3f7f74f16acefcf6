// The one list of the formats the program reads: what each recognises (extensions, folder
// layout, content), what it is called and what it holds. The open dialog's filters, drops, the
// command-line tool, the MIME definitions and the help page are drawn from it or checked against it.
#pragma once

#include <string>
#include <vector>

namespace sorvel {

// Keys of the formats that open from a folder (they have no extension to go by) and of NMRPipe
// files, whose extensions vary.
inline const std::string BrukerFolderKey = "<bruker folder>";
inline const std::string BrukerProcessedKey = "<bruker processed>";
inline const std::string VarianFolderKey = "<varian folder>";
inline const std::string SpinsolveFolderKey = "<spinsolve folder>";
inline const std::string PipeKey = ".ft";

struct Format {
  std::string key;    // the reader's key (the session's `mask`): ".cmp", "<bruker folder>", ...
  std::string name;   // "Chemagnetics", "Bruker", ... as the tool's `info` prints it
  std::string holds;  // what it holds, for the help page
  // Files that open it, lower case with the dot; the first is the one a data part opens through.
  std::vector<std::string> extensions;
  // Data parts that open through the first extension when dropped (".cmd" -> ".cmp").
  std::vector<std::string> dataExtensions;
  // Names of the spectrometer's own files that open the data set they lie in ("acqus", "fid").
  std::vector<std::string> vendorFiles;
  std::string folder;  // the folder layout it opens from, empty for single files
  std::string mimeType;
  bool readable = true;  // false: recognised and refused (JEOL Alpha)
  bool series = false;   // may hold several FIDs (read one at a time)
  bool spectrum = false; // holds processed spectra rather than FIDs
  bool twoD = false;     // a 2D spectrum, opened in the 2D window
  // The spectrometer (or "Sorvel" for the program's own) it belongs to: one open-dialog entry each.
  std::string family = {};
};

// Every format, in the order the help page lists them.
const std::vector<Format>& Formats();
// The format with this key (".jdx" finds JCAMP-DX too); nullptr when none.
const Format* FormatOf(const std::string& key);
// The format whose extensions hold `ext` (lower case, with the dot); nullptr when none.
const Format* FormatOfExtension(const std::string& ext);

// What a path holds: the key of the reader that opens it, or empty when it is nothing the program
// reads. A folder or a vendor file inside one gives its data set's format; a file gives its
// extension's format, else what its first bytes say.
std::string WhatPathHolds(const std::string& path);
// The key of a file from its first bytes alone (JEOL Delta, Tecmag, JCAMP-DX, NMRPipe); empty
// when they are no format the program reads.
std::string KeyFromContent(const std::string& path);

// An entry of the open dialog: its label and the patterns it shows ("*.jdf", "acqus").
struct FileFilter {
  std::string label;
  std::vector<std::string> patterns;
};
// The open dialog's entries: "All data sets" (every file a readable format opens by; folders open
// from any entry), one entry a family in the table's order (`firstFamily` first when given), then
// "All files" for files known by their content.
std::vector<FileFilter> OpenFilters(const std::string& firstFamily = {});
// The entries as the program writes a filter: "Label|*.a;*.b|Label2|*.c".
std::string FilterText(const std::vector<FileFilter>& filters);

// "*.cmp;*.cmd;..." of every readable file format, for an open dialog's "all data" entry.
std::string AllDataPatterns();

}  // namespace sorvel
