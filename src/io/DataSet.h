// Data sets as spectrometers leave them: a Bruker experiment folder (acqus with fid or ser, and its
// processed spectra pdata/<n>), a Varian ".fid" folder (procpar with fid) or a benchtop folder
// (acqu.par with data.1d), found from the folder or from any of its files, and
// the companion file that keeps the program's processing lines beside data it must not change.
#pragma once

#include <string>
#include <vector>

namespace sorvel {

enum class DataSetKind { None, Bruker, Varian, Spinsolve };

struct DataSetFiles {
  DataSetKind kind = DataSetKind::None;
  std::string folder;       // the experiment folder, without a trailing separator
  std::string acquisition;  // acqus or procpar; empty when the folder has none
  std::string data;         // fid or ser; empty when the folder has neither
  std::string processed;    // Bruker pdata/<n>/procs of a processed spectrum; empty when none
  // The processed spectrum itself (pdata/<n>/1r or 2rr) when the path named it; empty otherwise.
  std::string processedTrace;
};

// What `path` names: an experiment folder, or a file in one (acqus, fid, ser, procpar, ... and
// the files of a Bruker processed-data folder pdata/<n>). Kind None when it is neither.
DataSetFiles FindDataSet(const std::string& path);

// Experiment folders directly below `folder` (a Bruker data set with its numbered experiments),
// sorted by number.
std::vector<std::string> ExperimentsIn(const std::string& folder);

// Benchtop acquisition folders directly below `folder` (each with acqu.par and data.1d), in the
// order of their names, which is the order they were acquired in.
std::vector<std::string> SpinsolveSeriesIn(const std::string& folder);

// The text file beside a data set's data that keeps the phase and reference the program stores
// for it: the data file's path with ".sorvel" appended.
std::string CompanionFile(const std::string& dataPath);

}  // namespace sorvel
