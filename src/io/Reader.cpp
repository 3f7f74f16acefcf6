/*
 * Opens a data set and reads its FIDs into `Out`, with the checks every format reader shares.
 * `Open` resets the reader, finds a vendor folder or picks a format key from the extension or the
 * first bytes, and runs that format's opener. If the opener reports success, `SoundTrace` checks
 * the result and `ReadCompanion` then applies any stored processing lines. `ReadFID` reads a
 * further FID of the same data set by the format key that `Open` left in `Out.mask`. `File_error`
 * is the signal between steps: it is set true first and only a reader that succeeds clears it.
 */
#include "io/Reader.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "basics/Files.h"
#include "basics/Numbers.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "io/Formats.h"

namespace sorvel {

// The buffers are 1-based, so point n needs index n and the size is n + 1: for n = 1024 the size
// is 1025. The count is clamped to [0, MaxPoints]. The buffers only grow, and values already
// present are kept; new slots are 0.
void DataSetValue::Reserve(std::int32_t n) {
  const auto want = static_cast<std::size_t>(std::clamp(n, 0, MaxPoints)) + 1;
  if (sigr.size() < want) sigr.resize(want, 0.0);
  if (sigi.size() < want) sigi.resize(want, 0.0);
}

// A text that contains '/' is taken as already naming a file. Any other text gets `DataFile` on
// its own line after it, unless no file is set yet.
void DataReader::Message(const std::string& text) {
  // A reader's message names the data set it is about: the program's text first, the file after.
  // Texts that name a file already stay as they are.
  if (Out.DataFile.empty() || text.find('/') != std::string::npos) Out.messages.push_back(text);
  else Out.messages.push_back(text + "\n" + Out.DataFile);
}

// n is capped at the last index both buffers hold, so an empty buffer gives n = -1 and no pass of
// the loop. A point whose real and imaginary parts are both bad counts twice.
void DataReader::CheckFinite(const std::string& path, std::int32_t n) {
  const auto room = static_cast<std::int32_t>(std::min(Out.sigr.size(), Out.sigi.size()));
  n = std::min(n, room - 1);
  long long bad = 0;
  for (std::int32_t i = 1; i <= n; ++i) {
    if (!std::isfinite(Out.sigr[i])) { Out.sigr[i] = 0; ++bad; }
    if (!std::isfinite(Out.sigi[i])) { Out.sigi[i] = 0; ++bad; }
  }
  if (bad > 0) Message(path + ": " + I(bad) + " values that are not numbers were read as 0");
}

// On failure the message tells a file that is too large from any other failure, which is reported
// as `failure`.
bool DataReader::OpenText(TextLines& t, const std::string& path, const std::string& failure) {
  if (t.Open(path)) return true;
  if (t.TooLarge())
    Message(path + " is " + SizeText(t.FileSize()) + ", more than a text data file of up to " +
            SizeText(MaxTextBytes) + " can be: it is not read.");
  else
    Message(failure);
  return false;
}

// The range test uses `bytes <= Size - pos` rather than `pos + bytes <= Size`, so huge values
// cannot overflow the sum. For example, a 4096-byte file with pos 4000 and bytes 200 fails because
// 200 > 96. The same test is made again to choose the message: a bad range names the sizes, while
// a failed read of a good range gets only `failure`.
bool DataReader::ReadFIDBytes(BinFile& f, const std::string& path, std::int64_t pos, std::int64_t bytes,
                              std::int32_t nnn, const std::string& failure, std::vector<std::uint8_t>& out) {
  if (pos >= 0 && bytes >= 0 && pos <= f.Size() && bytes <= f.Size() - pos &&
      f.ReadAt(pos, static_cast<std::size_t>(bytes), out))
    return true;
  if (pos < 0 || bytes < 0 || pos > f.Size() || bytes > f.Size() - pos)
    Message(failure + " " + path + " holds " + SizeText(f.Size()) + ", but its parameters place FID " + I(nnn) +
            " (" + SizeText(bytes) + ") at byte " + I(pos) + ".");
  else
    Message(failure);
  return false;
}

// FIDs are numbered from 1, so a `todat` of 0 rejects every number.
bool DataReader::FIDInRange(std::int32_t nnn, std::int64_t todat, const std::string& path) {
  if (nnn >= 1 && nnn <= todat) return true;
  Message("No FID " + I(nnn) + " in " + path + ": it holds " + I(todat) + ".");
  return false;
}

namespace {
// Far beyond any spectrometer, but small enough that no axis computed from them overflows; and
// far below any, so that a damaged value (a denormal, say) cannot make the dwell infinite.
constexpr double LeastWidth = 1e-3, MostWidth = 1e9, LeastFrequency = 1e-3, MostFrequency = 1e6;
}  // namespace

// NaN and infinities fail `isfinite` before the range test. Failure also sets `File_error`, so one
// bad parameter fails the whole read.
bool DataReader::CheckParameter(const std::string& path, const std::string& name, double value, double least,
                                double most) {
  if (std::isfinite(value) && value >= least && value <= most) return true;
  File_error = true;
  Message("Unable to get parameters! from " + path + "\n" + name + " = " + FloatToStr(value) +
          " is not a value a spectrometer writes (" + FloatToStr(least) + " to " + FloatToStr(most) + ").");
  return false;
}

// A reader that reports success can still fail here. This catches a zero or oversized point count,
// a set with no FIDs, or a width or frequency out of range.
bool DataReader::SoundTrace(const std::string& path) {
  if (Out.points < 1 || Out.points > MaxPoints || Out.todat < 1) {
    File_error = true;
    Message("Unable to get parameters! from " + path);
    return false;
  }
  // Named as the format names them, so that the user finds the line.
  struct Names {
    const char* keys[3];
    const char* width;
    const char* frequency;
  };
  static const Names names[] = {
      {{".dmp", "<bruker folder>", ""}, "SW_h (Hz)", "SFO1 (MHz)"},
      {{".vnp", "<varian folder>", ""}, "sw (Hz)", "sfrq (MHz)"},
      {{".cmp", ".gxp", ".smd"}, "the width 1/dw (Hz)", "sf1 (MHz)"},
      {{".sm2p", ".opp", ""}, "the width 1/dw (Hz)", "sf1 (MHz)"},
      {{".jdf", "", ""}, "X_SWEEP (Hz)", "the base frequency with X_OFFSET (MHz)"},
      {{".tnt", ".als", ""}, "the width 1/dwell (Hz)", "the observe frequency (MHz)"},
      {{".dx", ".jdx", ""}, "$SW_h or the time axis (Hz)", ".OBSERVE FREQUENCY or $SFO1 (MHz)"},
      {{"<spinsolve folder>", "", ""}, "1/dwellTime (Hz)", "b1Freq (MHz)"},
      {{"<bruker processed>", "", ""}, "SW_p (Hz)", "SF (MHz)"},
      {{".ft", "", ""}, "SW (Hz)", "OBS (MHz)"},
  };
  // These generic names are used for a mask not in the table, such as ".nmf". When a key appears
  // more than once, the last matching entry wins.
  const char* width = "the spectral width (Hz)";
  const char* frequency = "the observe frequency (MHz)";
  for (const Names& n : names)
    for (const char* k : n.keys)
      if (*k && Out.mask == k) width = n.width, frequency = n.frequency;
  // `&&` stops at the first bad value, so only one parameter is reported: the width before the
  // frequency.
  return CheckParameter(path, width, Out.fr, LeastWidth, MostWidth) &&
         CheckParameter(path, frequency, Out.obsrf, LeastFrequency, MostFrequency);
}

// A negative `real_points` becomes 0, and `o_points` always equals `points` here.
void DataReader::SetPointsFromReal() {
  Out.points = std::min(real_points, MaxPoints);
  if (Out.points < 0) Out.points = 0;
  Out.o_points = Out.points;
  Out.Reserve(Out.points);
}

// TD counts real and imaginary values together, so 65536 gives 32768 points. A missing, zero or
// negative value gives 0, as does one whose half does not fit an int32. `SetPointsFromReal` then
// caps the count at MaxPoints.
void DataReader::RealPointsFromTD(std::string_view value) {
  const std::optional<std::int64_t> td = CheckedInt<std::int64_t>(Val(value));
  real_points = td && *td > 0 && *td / 2 <= INT32_MAX ? static_cast<std::int32_t>(*td / 2) : 0;
  SetPointsFromReal();
}

// Each `from` is one more than the key's length. A value ending in 'p' is in ppm; `endsP` detects
// it, and `value` then drops that 'p'.
bool DataReader::ProcessingLine(std::string_view line) {
  auto endsP = [&](std::size_t from) {
    std::string v = ValueText(line, from);
    return !v.empty() && v.back() == 'p';
  };
  // Values no data set can have (a damaged line): the line is left out, and the user is told,
  // rather than a phase or reference that makes every later step overflow.
  auto value = [&](std::size_t from, bool dropLast, double most) -> std::optional<double> {
    // A NaN fails the `<= most` test too, so it is left out like any out-of-range value.
    const double v = Val(ValueText(line, from, dropLast));
    if (std::fabs(v) <= most) return v;
    Message(Out.DataFile + ": the line \"" + Shown(line) + "\" holds no usable value; it is left out.");
    return std::nullopt;
  };
  constexpr double Angle = 1e7, Fraction = 1e6, Shift = 1e6;
  DataSetValue& S = Out;
  // "rmp=" and "rmv=" also fill the second dimension's values. A later "rmp1=" or "rmv1=" line
  // overrides them, but one placed before them is overwritten.
  if (KeyIs(line, "rmp=")) {
    if (const auto v = value(5, false, Fraction)) S.rmp = S.rmp1 = *v;
    // This is set even when the value was rejected, so the spectrometer's axis is still not taken.
    RefLineSeen = true;
  } else if (KeyIs(line, "rmv=")) {
    // A value without the 'p' suffix sets rmp to 0.5 and ppm0 to 0 rather than being parsed.
    if (!endsP(5)) {
      S.rmp = 0.5;
      S.ppm0 = 0;
    } else if (const auto v = value(5, true, Shift)) {
      S.ppm0 = S.ppm01 = *v;
    }
    RefLineSeen = true;
  } else if (KeyIs(line, "rmp1=")) {
    if (const auto v = value(6, false, Fraction)) S.rmp1 = *v;
  } else if (KeyIs(line, "rmv1=")) {
    if (!endsP(6)) {
      S.rmp1 = 0.5;
      S.ppm01 = 0;
    } else if (const auto v = value(6, true, Shift)) {
      S.ppm01 = *v;
    }
  } else if (KeyIs(line, "p0 =")) {
    if (const auto v = value(5, false, Angle)) S.p0 = *v;
  } else if (KeyIs(line, "p1 =")) {
    if (const auto v = value(5, false, Angle)) S.p1 = *v;
  } else if (KeyIs(line, "rpp=")) {
    if (const auto v = value(5, false, Fraction)) S.rpp = *v;
  } else if (KeyIs(line, "p02 =")) {
    if (const auto v = value(6, false, Angle)) S.p02 = *v;
  } else if (KeyIs(line, "p12 =")) {
    if (const auto v = value(6, false, Angle)) S.p12 = *v;
  } else if (KeyIs(line, "rpp2=")) {
    if (const auto v = value(6, false, Fraction)) S.rpp2 = *v;
  } else if (KeyIs(line, "bsl=")) {
    // The analysis lines are kept as trimmed text, with no range check.
    S.baselineLine = Trim(ValueText(line, 5));
  } else if (KeyIs(line, "rsv=")) {
    S.solventLine = Trim(ValueText(line, 5));
  } else {
    return false;
  }
  return true;
}

bool DataReader::AnalysisKey(std::string_view line) { return KeyIs(line, "bsl=") || KeyIs(line, "rsv="); }

// `File_error` is set before the open and stays true on success too. A reader that returns early
// therefore still reports failure.
bool DataReader::OpenCompanion(const std::string& ext, BinFile& f, std::string* path) {
  File_error = true;
  const std::string name = DataPartFile(ext);
  if (path) *path = name;
  // Data files are only read: their permissions stay as they are. (Open takes regular files only.)
  if (!f.Open(name)) {
    Message(name + " does not exist!");
    return false;
  }
  return true;
}

// A vendor folder has its own acquisition file; a single file is its own parameter file.
std::string DataReader::ParameterFile() const {
  return Set.kind != DataSetKind::None ? Set.acquisition : Out.DataFile;
}

// For a vendor folder `ext` is ignored and the folder's data file is returned.
std::string DataReader::DataPartFile(const std::string& ext) const {
  return Set.kind != DataSetKind::None ? Set.data : ChangeFileExt(Out.DataFile, ext);
}

void DataReader::VendorAxis(double centrePPM) {
  // The axis is taken only during `Open` (`opening_`), never on `ReadFID`, and not after a
  // reference line. Non-finite values or values beyond ±1e6 ppm are dropped.
  if (!opening_ || RefLineSeen || !std::isfinite(centrePPM) || std::fabs(centrePPM) > 1e6) return;
  Out.vendorCentre = centrePPM;
}

// Vendor folders keep their lines in a companion of the vendor's data file, and Bruker processed
// sets in a companion of the processed trace. Files written as they are (.dx, .jdx, .tnt, .ft) get
// a companion beside them. JEOL Delta uses a ".jdp" file, not flagged as a companion. The
// program's own parameter formats hold the lines in the data file itself. Anything else gets an
// empty path.
ProcessingFile ProcessingLinesFile(const std::string& dataFile, const std::string& mask) {
  ProcessingFile r;
  if (dataFile.empty()) return r;
  const std::string ext = ToLower(ExtractFileExt(dataFile));
  if (mask == "<bruker folder>" || mask == "<varian folder>" || mask == "<spinsolve folder>") {
    const DataSetFiles set = FindDataSet(dataFile);
    // If the folder has no data file, the returned path stays empty.
    if (!set.data.empty()) r = {CompanionFile(set.data), false, true};
    return r;
  }
  if (mask == "<bruker processed>") {
    const DataSetFiles set = FindDataSet(dataFile);
    if (!set.processedTrace.empty()) r = {CompanionFile(set.processedTrace), false, true};
    return r;
  }
  // Files the spectrometer (or its export) wrote, read as they are.
  for (const char* e : {".dx", ".jdx", ".tnt", ".ft"})
    if (ext == e || (mask == e && ext != ".jdf")) return {CompanionFile(dataFile), false, true};
  if (ext == ".jdf" || mask == ".jdf") return {ChangeFileExt(dataFile, ".jdp"), false, false};
  static const char* const own[] = {".cmp", ".gxp", ".dmp", ".vnp", ".sm2p", ".opp", ".smd"};
  for (const char* e : own)
    if (ext == e) return {dataFile, ext == ".smd", false};
  return r;
}

void DataReader::ReadCompanion() {
  const ProcessingFile pf = ProcessingLinesFile(Out.DataFile, Out.mask);
  // Only companion files are read here, and a missing companion is simply no lines. Lines that are
  // not processing lines are ignored.
  if (!pf.companion || !FileExists(pf.path)) return;
  TextLines t;
  if (!t.Open(pf.path)) {
    Message("Can not read the processing lines of " + pf.path);
    return;
  }
  while (!t.Eof()) ProcessingLine(t.ReadLine());
}

// A Bruker folder with a processed trace opens that trace rather than the FID. Any kind other than
// Bruker or Spinsolve is read as Varian. If data are missing, `File_error` stays as the caller
// left it.
void DataReader::OpenFolder(const DataSetFiles& set) {
  Set = set;
  Out.DataFile = set.folder;
  if (set.kind == DataSetKind::Bruker && !set.processedTrace.empty()) {
    Out.mask = "<bruker processed>";
    OpenBrukerProcessed();
  } else if (set.kind == DataSetKind::Bruker) {
    Out.mask = "<bruker folder>";
    if (set.data.empty()) {
      Message(set.folder + " holds acqus but no fid or ser: there is no FID to read.");
      return;
    }
    OpenBruker();
  } else if (set.kind == DataSetKind::Spinsolve) {
    Out.mask = "<spinsolve folder>";
    OpenSpinsolve();
  } else {
    Out.mask = "<varian folder>";
    if (set.data.empty()) {
      Message(set.folder + " holds procpar but no fid: there is no FID to read.");
      return;
    }
    OpenVarian();
  }
}

// Every member that describes the previous data set is reset here. If any of them were left, a
// second `Open` would mix two data sets.
void DataReader::Open(const std::string& path, bool keepReference) {
  File_error = true;
  real_points = 0;
  GroupDelay = 0;
  RefLineSeen = false;
  Set = {};
  SeriesFolders.clear();
  // The buffers are kept: a reader writes the points it reads.
  fid_data re = std::move(Out.sigr), im = std::move(Out.sigi);
  Out = {};
  Out.sigr = std::move(re);
  Out.sigi = std::move(im);
  Out.DataFile = path;
  Out.Array_Process = keepReference;
  // The guard sets `opening_` for the whole call and clears it on every return or exception.
  // Because of this, `VendorAxis` acts only while a data set is being opened.
  struct Opening {
    bool& flag;
    explicit Opening(bool& f) : flag(f) { flag = true; }
    ~Opening() { flag = false; }
  } opening(opening_);

  // A data set as the spectrometer wrote it: its folder, or any of the vendor's files in it.
  DataSetFiles set = FindDataSet(path);
  // A folder that is not itself a vendor data set can open its only Bruker experiment or the first
  // folder of a Spinsolve series. Several experiments, or none at all, end the open with a
  // message.
  if (set.kind == DataSetKind::None && DirectoryExists(path)) {
    // A Bruker data set's own folder opens its experiment when it has only one; a folder of
    // benchtop acquisitions opens as their series in time.
    const std::vector<std::string> exps = ExperimentsIn(path);
    std::vector<std::string> series = SpinsolveSeriesIn(path);
    if (exps.size() == 1) {
      set = FindDataSet(exps.front());
    } else if (exps.size() > 1) {
      std::string names;
      for (const auto& e : exps) names += (names.empty() ? "" : ", ") + ExtractFileName(e);
      Message(path + " holds the experiments " + names + ": open one of them.");
      return;
    } else if (!series.empty()) {
      SeriesFolders = std::move(series);
      set = FindDataSet(SeriesFolders.front());
    } else {
      Message(path +
              " holds no data set: a Bruker experiment has acqus with fid or ser, a Varian one procpar with fid.");
      return;
    }
  }
  if (set.kind != DataSetKind::None) {
    try {
      OpenFolder(set);
      // `OpenFolder` set `DataFile` to the first series folder. For a series it is put back to the
      // folder the user opened, so checks and messages name that folder.
      if (!SeriesFolders.empty()) Out.DataFile = path;
    } catch (const std::exception& e) {
      File_error = true;
      Message(e.what());
    }
    if (!File_error && SoundTrace(Out.DataFile)) ReadCompanion();
    return;
  }

  if (!FileExists(path)) {
    Message(path + " does not exist!");
    return;
  }
  Out.mask = ToLower(ExtractFileExt(path));
  if (!FormatOfExtension(Out.mask)) {
    // The extension says nothing: the first bytes may.
    if (std::string m = KeyFromContent(path); !m.empty()) Out.mask = m;
  } else if (FormatOfExtension(Out.mask)->key == ".ft") {
    Out.mask = ".ft";
  }
  try {
    Dispatch();
  } catch (const std::exception& e) {
    // The top-level handler of a strict conversion or an unexpected reader error: show its text.
    File_error = true;
    Message(e.what());
  }
  // A ".2dp" file is only marked readable here, with no trace read, so the trace checks and
  // companion lines are skipped.
  if (!File_error && Out.mask != ".2dp" && SoundTrace(Out.DataFile)) ReadCompanion();
}

// An unknown key leaves `File_error` true, with a message naming it.
void DataReader::Dispatch() {
  const std::string& m = Out.mask;
  if (m == ".gxp") OpenJeolGX();
  else if (m == ".cmp") OpenChemagnetics();
  else if (m == ".smd") ReadTextFid();
  else if (m == ".dmp") OpenBruker();
  else if (m == ".vnp") OpenVarian();
  else if (m == ".als") OpenJeolAlice();
  else if (m == ".nmf") OpenJeolAlpha();
  else if (m == ".tnt") OpenTecmag();
  else if (m == ".jdf") OpenJeolDelta();
  else if (m == ".sm2p") OpenSingleSeries();
  else if (m == ".opp") OpenDoubleSeries();
  else if (m == ".dx" || m == ".jdx") OpenJcamp();
  else if (m == ".ft") OpenPipe();
  else if (m == ".2dp") File_error = false;  // the 2D window reads it
  else Message("Unknown FID type -> *" + m);
}

// `messages` is cleared here, while `Open` clears it by resetting `Out`. If the key matches no
// branch, nothing is read and `File_error` stays true.
void DataReader::ReadFID(std::int32_t nnn, bool keepReference) {
  File_error = true;
  Out.messages.clear();
  Out.Array_Process = keepReference;
  // What a single-part reader states again; two-part data readers change only the data.
  Out.vendorCentre.reset();
  Out.pdiz.reset();
  Out.LF_Point.reset();
  Out.rmp.reset(), Out.ppm0.reset(), Out.rmp1.reset(), Out.ppm01.reset();
  Out.p0.reset(), Out.p1.reset(), Out.rpp.reset(), Out.p02.reset(), Out.p12.reset(), Out.rpp2.reset();
  Out.newCompanion.clear();
  const std::string& m = Out.mask;
  try {
    if (m == ".gxp") ReadJeolGXFid(nnn);
    else if (m == ".cmp") ReadChemagneticsFid(nnn);
    else if (m == ".smd") ReadTextFid();
    else if (m == ".dmp" || m == "<bruker folder>") ReadBrukerFid(nnn);
    else if (m == ".vnp" || m == "<varian folder>") ReadVarianFid(nnn);
    else if (m == ".als") ReadJeolAliceFid(nnn);
    else if (m == ".tnt") ReadTecmagFid(nnn);
    else if (m == ".jdf") ReadJeolDeltaFid(nnn);
    else if (m == ".sm2p") ReadSingleSeriesFid(nnn);
    else if (m == ".opp") ReadDoubleSeriesFid(nnn);
    else if (m == ".dx" || m == ".jdx") ReadJcampFid(nnn);
    else if (m == "<spinsolve folder>") ReadSpinsolveFid(nnn);
    else if (m == "<bruker processed>") ReadBrukerProcessedTrace(nnn);
    else if (m == ".ft") ReadPipeTrace(nnn);
  } catch (const std::exception& e) {
    File_error = true;
    Message(e.what());
  }
  if (!File_error) SoundTrace(Out.DataFile);
}

// The list can repeat a path, for example when `ParameterFile` equals `DataFile`; empty paths are
// removed at the end.
std::vector<std::string> DataReader::FilesOfDataSet() const {
  std::vector<std::string> r = {Out.DataFile, ParameterFile(), ProcessingLinesFile(Out.DataFile, Out.mask).path,
                                Set.data, Set.processed, Set.processedTrace};
  // These are the parameter extensions of two-part formats, each paired with its data extension.
  static const std::pair<const char*, const char*> parts[] = {{".cmp", ".cmd"}, {".gxp", ".gxd"}, {".dmp", ".dmd"},
                                                              {".vnp", ".vnd"}, {".sm2p", ".sm2d"}, {".opp", ".opd"}};
  for (const auto& [param, data] : parts)
    if (Out.mask == param) r.push_back(DataPartFile(data));
  // Each Spinsolve series folder adds its parameter and data files.
  for (const std::string& folder : SeriesFolders) {
    r.push_back(folder + "/acqu.par");
    r.push_back(folder + "/data.1d");
  }
  std::erase_if(r, [](const std::string& f) { return f.empty(); });
  return r;
}

// Two-part selectors: the data part is read only after a sound parameter part.
void DataReader::OpenChemagnetics() { ReadChemagneticsParameters(); if (!File_error) ReadChemagneticsFid(1); }
// FID 1 is read only when the parameter reader left `File_error` false.
void DataReader::OpenJeolGX() { ReadJeolGXParameters(); if (!File_error) ReadJeolGXFid(1); }
void DataReader::OpenBruker() { ReadBrukerParameters(); if (!File_error) ReadBrukerFid(1); }
void DataReader::OpenVarian() { ReadVarianParameters(); if (!File_error) ReadVarianFid(1); }
void DataReader::OpenSingleSeries() { ReadSeriesParameters(); if (!File_error) ReadSingleSeriesFid(1); }
void DataReader::OpenDoubleSeries() { ReadSeriesParameters(); if (!File_error) ReadDoubleSeriesFid(1); }
void DataReader::OpenSpinsolve() { ReadSpinsolveParameters(); if (!File_error) ReadSpinsolveFid(1); }
void DataReader::OpenBrukerProcessed() { ReadBrukerProcessedParameters(); if (!File_error) ReadBrukerProcessedTrace(1); }
// Single-part selectors.
void DataReader::OpenJeolAlice() { Out.datano = 1; ReadJeolAliceFid(1); }
// `datano` is the FID number that sigr/sigi hold; single-part readers start at the first.
void DataReader::OpenJeolAlpha() { Out.datano = 1; ReadJeolAlphaFid(1); }
void DataReader::OpenTecmag() { Out.datano = 1; ReadTecmagFid(1); }
void DataReader::OpenJeolDelta() { Out.datano = 1; ReadJeolDeltaFid(1); }
void DataReader::OpenJcamp() { Out.datano = 1; ReadJcampFid(1); }
void DataReader::OpenPipe() { Out.datano = 1; ReadPipeTrace(1); }

}  // namespace sorvel
