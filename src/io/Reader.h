// Reading a data set into a value: the dispatch by format, the value a reader fills, and the
// state a reader keeps between the parameter part of a format and later reads of further FIDs.
// Each reader family lives in its own source file and implements its members of DataReader.
// Nothing here touches the session: the caller copies the value in and shows the messages.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "io/DataSet.h"
#include "io/Reading.h"
#include "io/Trace.h"

namespace sorvel {

// What a reader found in a data set. Field names are those of the session the caller copies
// them into; the optional ones are set only when the file states them.
struct DataSetValue {
  // --- what was asked ---
  std::string DataFile;         // the file or folder read (a folder for vendor data sets)
  std::string mask;             // the format key (see Formats.h)
  bool Array_Process = false;   // a further FID of a series: the reference stays as it is

  // --- the trace ---
  std::int32_t points = 0;      // min(stored points, MaxPoints)
  std::int32_t o_points = 0;    // = points
  std::int32_t todat = 1;       // FIDs (or traces) the data set holds
  std::int32_t datano = 1;
  double fr = 0;                // spectral width, Hz
  double obsrf = 0;             // observe frequency, MHz
  fid_data sigr, sigi;          // 1-based: FID datano, points values
  bool spectrum = false;        // the data are a processed spectrum, not an FID
  // Time of each member of a series when the data set states one (seconds from the first).
  std::vector<double> memberTimes;

  // --- the spectrometer's axis and filter ---
  std::optional<double> vendorCentre;  // shift of the centre point (the carrier), ppm
  std::optional<double> pdiz;          // phase of the JEOL decimation filter
  std::optional<std::int32_t> LF_Point;  // whole points of a digital filter's delay
  // The sample's solvent and the observed nucleus as the data set names them ("CDCl3", "<DMSO>",
  // "1H", "C13", "^13C" ...); empty when it does not say.
  std::string solvent, nucleus;

  // --- stored processing lines (and the few formats that state a phase themselves) ---
  std::optional<double> rmp, ppm0, rmp1, ppm01, p0, p1, rpp, p02, p12, rpp2;
  // The analysis the window applied after the phase, as the lines state it (the text after
  // "bsl=" and "rsv="): the baseline subtracted and the solvent the reference was set on.
  std::optional<std::string> baselineLine, solventLine;

  // --- a companion file the caller creates when it may write (JEOL Delta's ".jdp") ---
  std::string newCompanion;      // its path; empty: none to create
  std::string newCompanionHead;  // the text before the processing lines

  // Messages for the user, in order, each as shown.
  std::vector<std::string> messages;

  // Makes sigr/sigi hold points 1..n (n at most MaxPoints).
  void Reserve(std::int32_t n);
};

class DataReader {
 public:
  // --- state kept between reads of one data set ---
  bool File_error = false;
  std::int32_t real_points = 0;
  std::string rdln;
  bool float_data = false;
  bool spinsight = false;
  bool HB200 = false;
  std::int32_t endian = 0;
  std::int32_t D_size = 4;
  // Exact delay (points) of a Bruker digital filter, 0 when the data have none or it is unknown.
  double GroupDelay = 0;
  // The folders and files of a data set opened as the spectrometer wrote it (kind None for the
  // renamed layouts and single files).
  DataSetFiles Set;
  // A stored reference line ("rmp=", "rmv=") was read: it wins over the spectrometer's axis.
  bool RefLineSeen = false;
  // The value the last read filled.
  DataSetValue Out;

  // --- the dispatch ---
  // Opens `path` and reads its first FID. `keepReference`: a series is being processed.
  void Open(const std::string& path, bool keepReference = false);
  // Reads FID `nnn` of the open data set again (series, stepping, 2D rows). Two-part formats use
  // their data reader; single-part ones their single reader.
  void ReadFID(std::int32_t nnn, bool keepReference = true);
  // Every file of the open data set (parameter, data and processing-lines files), for commands
  // that must never write over them.
  std::vector<std::string> FilesOfDataSet() const;
  // The parameter file and the data file of the open data set: the vendor's own files for a
  // folder, otherwise `DataFile` and the same name with extension `ext`.
  std::string ParameterFile() const;
  std::string DataPartFile(const std::string& ext) const;

  // --- shared conventions ---
  // Records a processing-parameter line ("rmp=", "rmv=", "p0 =", ..., "bsl=", "rsv="); true
  // when it was one.
  bool ProcessingLine(std::string_view line);
  // The lines of the analysis ("bsl=", "rsv="), which parameter readers pass on like the others.
  static bool AnalysisKey(std::string_view line);
  // Opens the companion data file with extension `ext` (File_error true and the message
  // "<path> does not exist!" when it is missing).
  bool OpenCompanion(const std::string& ext, BinFile& f, std::string* path = nullptr);
  // Sets points/o_points from real_points (capped to MaxPoints) and makes the buffers hold them.
  void SetPointsFromReal();
  // "##$TD=": the count of stored values (real and imaginary), so complex points are half of it.
  void RealPointsFromTD(std::string_view value);
  void Message(const std::string& text);
  bool OpenText(TextLines& t, const std::string& path, const std::string& failure);
  bool ReadFIDBytes(BinFile& f, const std::string& path, std::int64_t pos, std::int64_t bytes, std::int32_t nnn,
                    const std::string& failure, std::vector<std::uint8_t>& out);
  bool FIDInRange(std::int32_t nnn, std::int64_t todat, const std::string& path);
  // What a reader that reports success must have found: a point count a trace can hold and a
  // spectral width and observe frequency a spectrometer can have. Anything else is refused with
  // "Unable to get parameters! from <path>" and what was wrong.
  bool SoundTrace(const std::string& path);
  // A parameter as the file states it, checked against what a spectrometer can write: false,
  // with the parameter named in the message, when it is not a finite number within [least, most].
  bool CheckParameter(const std::string& path, const std::string& name, double value, double least, double most);
  // Takes the spectrometer's ppm axis, the shift of the centre point (the carrier), unless a
  // stored reference line was read.
  void VendorAxis(double centrePPM);
  // Replaces values of sigr/sigi[1..n] that are not finite numbers by 0 and, when there were
  // any, tells the user which file held them.
  void CheckFinite(const std::string& path, std::int32_t n);

  // --- selectors ---
  void OpenChemagnetics();
  void OpenJeolGX();
  void OpenBruker();
  void OpenVarian();
  void OpenJeolAlice();
  void OpenJeolAlpha();
  void OpenTecmag();
  void OpenJeolDelta();
  void OpenSingleSeries();
  void OpenDoubleSeries();
  void OpenJcamp();
  void OpenSpinsolve();
  void OpenBrukerProcessed();
  void OpenPipe();

  // --- parameter readers ---
  void ReadChemagneticsParameters();
  void ReadJeolGXParameters();
  void ReadBrukerParameters();
  void ReadVarianParameters();
  void ReadSeriesParameters();
  void ReadTextFid();
  void ReadJeolDeltaCompanion();
  void ReadSpinsolveParameters();
  void ReadBrukerProcessedParameters();

  // --- data readers (nnn: 1-based FID number) ---
  void ReadChemagneticsFid(std::int32_t nnn);
  void ReadJeolGXFid(std::int32_t nnn);
  void ReadBrukerFid(std::int32_t nnn);
  void ReadVarianFid(std::int32_t nnn);
  void ReadJeolAliceFid(std::int32_t nnn);
  void ReadJeolAlphaFid(std::int32_t nnn);
  void ReadSingleSeriesFid(std::int32_t nnn);
  void ReadDoubleSeriesFid(std::int32_t nnn);
  void ReadTecmagFid(std::int32_t nnn);
  void ReadJeolDeltaFid(std::int32_t nnn);
  void ReadJcampFid(std::int32_t nnn);
  void ReadSpinsolveFid(std::int32_t nnn);
  void ReadBrukerProcessedTrace(std::int32_t nnn);
  void ReadPipeTrace(std::int32_t nnn);

  // Spinsolve series: the acquisition folders of a reaction followed in time, in order.
  std::vector<std::string> SeriesFolders;

 private:
  void Dispatch();
  void OpenFolder(const DataSetFiles& set);
  bool ReadPairs(BinFile& f, const std::string& path, std::int32_t nnn, int recSize, const std::string& failure);
  void ReadCompanion();
  // Inside Open: the spectrometer's axis is taken only when a data set is opened.
  bool opening_ = false;
};

// Where the processing lines (phase, reference) of the data set read from `dataFile` with format
// `mask` are kept.
struct ProcessingFile {
  std::string path;        // empty: the format keeps none
  bool smd = false;        // the SMD rules for placing new lines
  bool companion = false;  // a file of the program's own beside data it must not change
};
ProcessingFile ProcessingLinesFile(const std::string& dataFile, const std::string& mask);
// The first line of a new companion file, saying what it is.
inline const std::string CompanionHeader = "# Sorvel: phase and reference of the data beside this file\n";

}  // namespace sorvel
