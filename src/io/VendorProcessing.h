// The processing a spectrometer's software stored beside the data it ran on: Bruker's procs (with
// the acquisition values it depends on from acqus), Varian's procpar (only the parameters marked
// active) and the same Bruker keys in JCAMP-DX files exported by such software. A value, read
// without touching the data set; the session turns it into conditions of this program's chain.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "io/DataSet.h"

namespace sorvel {

// Bruker's processing parameters of one dimension, under their own names and codes.
struct BrukerProcessing {
  // Window (WDW): 0 none, 1 EM, 2 GM, 3 SINE, 4 QSINE, 5 TRAP; others are kept as read.
  int wdw = 0;
  double lb = 0, gb = 0, ssb = 0, tm1 = 0, tm2 = 0;
  std::int32_t si = 0;       // transform size in complex points
  std::int32_t tdEff = 0;    // stored values used (real and imaginary), 0: all
  double phc0 = 0, phc1 = 0; // degrees, the vendor's sense of rotation, pivot at the left edge
  int phMod = 1;             // 0 no phase, 1 phased, 2 magnitude, 3 power
  int bcMod = 0;             // FID baseline: 0 none, 1 single, 2 quad, 3 spol, 4 qpol, 5 sfil, 6 qfil
  int ftMod = 6;             // 6: the complex forward transform
  int meMod = 0;             // linear prediction when not 0
  std::int32_t stsr = 0, stsi = 0;  // the strip of the spectrum stored
  int ncProc = 0;            // stored spectrum = spectrum / 2^NC_proc
  double fcor = 1;           // first-point factor
  // From the acquisition: the FID's stored integers are fid / 2^NC; width; filter delay.
  int nc = 0;
  double swH = 0;
  std::optional<double> groupDelay;  // points, when the data were digitally filtered
};

// Varian's processing parameters; each is set only when procpar marks it active.
struct VarianProcessing {
  std::optional<double> lb, gf, gfs, sb, sbs, awc, fn, lsfid, fpmult, lvl, tlt;
  double rp = 0, lp = 0, phfid = 0;
  std::string dmg;          // "ph", "av", "pwr", ... (empty: phased)
  bool dcrmv = false;
  bool linearPrediction = false;  // proc = "lp"
  double sw = 0;
};

struct StoredProcessing {
  std::string file;  // the file the parameters came from
  std::optional<BrukerProcessing> bruker;
  std::optional<VarianProcessing> varian;
  // F1 of a Bruker 2D set (proc2s with acqu2s), when the folder has them.
  std::optional<BrukerProcessing> brukerF1;
  // The F1 parameters as a processing of their own (nothing when there are none).
  std::optional<StoredProcessing> F1() const;
};

// Bruker: `procs` with `acqus` beside the data; a JCAMP-DX file carrying both sets of keys is
// passed as both. False with the reason in `why` when `procs` cannot be read or states no SI.
bool ReadBrukerProcessing(const std::string& procs, const std::string& acqus, BrukerProcessing& out,
                          std::string& why);
// Varian: a procpar file. False with the reason when it cannot be read or is no procpar.
bool ReadVarianProcessing(const std::string& procpar, VarianProcessing& out, std::string& why);
// Parsing the texts themselves (for files already read).
bool ParseBrukerProcessing(const std::string& procsText, const std::string& acqusText, BrukerProcessing& out,
                           std::string& why);
bool ParseVarianProcessing(const std::string& procparText, VarianProcessing& out, std::string& why);

// The stored processing of the data set read from `dataFile` (format key `mask`, the vendor's
// folder `set` when it was opened as one): nothing, with the reason in `why`, when the data set
// stores none this program can replay.
std::optional<StoredProcessing> ReadStoredProcessing(const std::string& dataFile, const std::string& mask,
                                                     const DataSetFiles& set, std::string& why);

}  // namespace sorvel
