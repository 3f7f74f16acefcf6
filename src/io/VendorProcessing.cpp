/*
 * Reads the processing parameters that spectrometer software stored beside its data into
 * BrukerProcessing, VarianProcessing and StoredProcessing values. Bruker procs and acqus texts are
 * searched key by key through ParameterValue. A Varian procpar is split into words by ProcparWords
 * and turned by ParseProcpar into a map from name to entry, from which the first value of each
 * parameter is taken. The Read functions load a file with ReadText and pass its text to the
 * matching Parse function. ReadStoredProcessing chooses the route by the data set's kind, then by
 * the ".dx" format key, and otherwise reports why there is nothing to replay.
 */
#include "io/VendorProcessing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <map>
#include <string_view>
#include <vector>

#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "io/BrukerProcessed.h"
#include "io/Formats.h"
#include "io/Reading.h"
#include "dsp/GroupDelay.h"

namespace sorvel {

namespace {

// A stored value, when it is a finite number.
std::optional<double> KeyValue(std::string_view text, std::string_view key) {
  const auto v = ParameterValue(text, key);
  // Infinite and NaN values count as absent, so the callers' defaults apply.
  return v && std::isfinite(*v) ? v : std::nullopt;
}

// A stored code or count as an int, pinned to what such a field can hold.
int Code(std::string_view text, std::string_view key, int otherwise) {
  const auto v = KeyValue(text, key);
  // The value is rounded to the nearest integer and clamped to ±1e6 before the cast, so the
  // conversion cannot overflow; 2.6 gives 3, and a missing key gives `otherwise`.
  return v ? static_cast<int>(std::clamp(std::nearbyint(*v), -1e6, 1e6)) : otherwise;
}
std::int32_t Count(std::string_view text, std::string_view key) {
  const auto v = KeyValue(text, key);
  // The value is clamped to 0..MaxPoints, so a negative count becomes 0; a missing key also gives
  // 0.
  return v ? static_cast<std::int32_t>(std::clamp(std::nearbyint(*v), 0.0, 1.0 * MaxPoints)) : 0;
}

bool ReadText(const std::string& path, std::string& text, std::string& why) {
  TextLines t;
  if (!t.Open(path)) {
    // `text` is left untouched on failure; both messages already name the path.
    why = t.TooLarge() ? path + " is too large for a parameter file." : path + " does not exist!";
    return false;
  }
  text = t.Data();
  return true;
}

// One procpar entry: its values (numbers or strings as written) and whether it is active.
struct ProcparEntry {
  std::vector<std::string> values;
  bool active = false;
  bool text = false;
};

// procpar: a name line (name subtype basictype max min step Ggroup Dgroup protection active
// intptr), the value count and values (strings quoted), the enumeration count and values.
// Read as a stream of words and quoted strings, so line breaks inside an entry do not matter.
class ProcparWords {
 public:
  explicit ProcparWords(std::string_view d) : d_(d) {}
  // Skips whitespace and NUL bytes, and returns false only when nothing is left. A quoted word
  // runs to the next unescaped quote, with a backslash taking the following character literally.
  // An unterminated quote runs to the end of the data, and the closing quote is consumed.
  bool Next(std::string& w, bool& quoted) {
    while (p_ < d_.size() && (std::isspace(static_cast<unsigned char>(d_[p_])) || d_[p_] == '\0')) ++p_;
    if (p_ >= d_.size()) return false;
    w.clear();
    // `quoted` lets callers refuse a string where a name or a count must stand.
    quoted = d_[p_] == '"';
    if (quoted) {
      ++p_;
      while (p_ < d_.size() && d_[p_] != '"') {
        if (d_[p_] == '\\' && p_ + 1 < d_.size()) ++p_;
        w.push_back(d_[p_++]);
      }
      ++p_;
    } else {
      while (p_ < d_.size() && !std::isspace(static_cast<unsigned char>(d_[p_])) && d_[p_] != '\0') w.push_back(d_[p_++]);
    }
    return true;
  }

 private:
  std::string_view d_;
  std::size_t p_ = 0;
};

bool ParseProcpar(std::string_view text, std::map<std::string, ProcparEntry>& out) {
  ProcparWords words(text);
  std::string w;
  bool quoted = false;
  auto count = [&](long long& n) {
    // A count must be an unquoted integer from 0 to 1000000; anything else makes the whole file
    // unreadable.
    return words.Next(w, quoted) && !quoted && StrToIntStrict(w, n) && n >= 0 && n <= 1000000;
  };
  while (words.Next(w, quoted)) {
    // Any break in the structure refuses the whole file, so a partial map is never returned.
    if (quoted) return false;
    const std::string name = w;
    std::string fields[10];
    for (auto& f : fields)
      if (!words.Next(f, quoted) || quoted) return false;
    ProcparEntry e;
    // On the name line, fields[1] is basictype (2 marks a string) and fields[8] is the active
    // flag.
    e.text = fields[1] == "2";
    e.active = fields[8] == "1";
    long long n = 0;
    if (!count(n)) return false;
    for (long long k = 0; k < n; ++k) {
      if (!words.Next(w, quoted)) return false;
      // Values are kept as written, quoted or not; the text flag alone decides how they are used
      // later.
      e.values.push_back(w);
    }
    if (!count(n)) return false;
    for (long long k = 0; k < n; ++k)
      if (!words.Next(w, quoted)) return false;
    // A name that appears twice keeps its last entry.
    out[name] = std::move(e);
  }
  // A text with no entries is refused.
  return !out.empty();
}

}  // namespace

bool ParseBrukerProcessing(const std::string& procsText, const std::string& acqusText, BrukerProcessing& out,
                           std::string& why) {
  const std::string_view p = procsText, a = acqusText;
  // Resetting first means a failed parse leaves the defaults rather than old values.
  out = {};
  out.si = Count(p, "SI");
  if (out.si < 1) {
    why = "the processing parameters state no transform size (SI)";
    return false;
  }
  // When a key is missing, PH_mod defaults to 1, FT_mod to 6 and FCOR to 1; every other field
  // defaults to 0.
  out.wdw = Code(p, "WDW", 0);
  out.lb = KeyValue(p, "LB").value_or(0);
  out.gb = KeyValue(p, "GB").value_or(0);
  out.ssb = KeyValue(p, "SSB").value_or(0);
  out.tm1 = KeyValue(p, "TM1").value_or(0);
  out.tm2 = KeyValue(p, "TM2").value_or(0);
  out.tdEff = Count(p, "TDeff");
  out.phc0 = KeyValue(p, "PHC0").value_or(0);
  out.phc1 = KeyValue(p, "PHC1").value_or(0);
  out.phMod = Code(p, "PH_mod", 1);
  out.bcMod = Code(p, "BC_mod", 0);
  out.ftMod = Code(p, "FT_mod", 6);
  out.meMod = Code(p, "ME_mod", 0);
  out.stsr = Count(p, "STSR");
  out.stsi = Count(p, "STSI");
  out.ncProc = Code(p, "NC_proc", 0);
  out.fcor = KeyValue(p, "FCOR").value_or(1);
  out.nc = Code(a, "NC", 0);
  out.swH = KeyValue(a, "SW_h").value_or(0);
  const auto dspfvs = KeyValue(a, "DSPFVS");
  // The group delay is set only when acqus states DSPFVS, which is clamped before the cast; a
  // missing DECIM or GRPDLY is passed as 0.
  if (dspfvs) {
    out.groupDelay = dsp::BrukerGroupDelay(KeyValue(a, "DECIM").value_or(0), static_cast<long long>(std::clamp(*dspfvs, -1e6, 1e6)),
                                       KeyValue(a, "GRPDLY").value_or(0));
  }
  return true;
}

bool ReadBrukerProcessing(const std::string& procs, const std::string& acqus, BrukerProcessing& out, std::string& why) {
  std::string p, a;
  if (!ReadText(procs, p, why)) return false;
  // A JCAMP-DX file passed as both procs and acqus is read only once.
  if (acqus == procs) a = p;
  else if (!ReadText(acqus, a, why)) return false;
  if (!ParseBrukerProcessing(p, a, out, why)) {
    // Only parse failures get the path prefix, because ReadText's messages already contain it.
    why = procs + ": " + why;
    return false;
  }
  return true;
}

bool ParseVarianProcessing(const std::string& text, VarianProcessing& out, std::string& why) {
  std::map<std::string, ProcparEntry> e;
  if (!ParseProcpar(text, e)) {
    why = "the file is no procpar the program can read";
    return false;
  }
  out = {};
  auto number = [&](const char* name, bool onlyActive) -> std::optional<double> {
    const auto it = e.find(name);
    // A parameter counts only when it exists, is numeric, has a value and, if `onlyActive` is set,
    // is marked active; its first value must then parse strictly as a finite number.
    if (it == e.end() || it->second.text || it->second.values.empty() || (onlyActive && !it->second.active))
      return std::nullopt;
    double v = 0;
    if (!StrToFloatStrict(it->second.values[0], v) || !std::isfinite(v)) return std::nullopt;
    return v;
  };
  auto word = [&](const char* name) -> std::string {
    const auto it = e.find(name);
    // The first value of an active string parameter, or "" when there is none.
    return it == e.end() || !it->second.text || it->second.values.empty() || !it->second.active ? std::string()
                                                                                                : it->second.values[0];
  };
  out.lb = number("lb", true);
  out.gf = number("gf", true);
  out.gfs = number("gfs", true);
  out.sb = number("sb", true);
  out.sbs = number("sbs", true);
  out.awc = number("awc", true);
  out.fn = number("fn", true);
  out.lsfid = number("lsfid", true);
  out.fpmult = number("fpmult", true);
  out.lvl = number("lvl", true);
  out.tlt = number("tlt", true);
  // Phase values that are inactive or missing count as 0.
  out.rp = number("rp", true).value_or(0);
  out.lp = number("lp", true).value_or(0);
  out.phfid = number("phfid", true).value_or(0);
  out.dmg = word("dmg");
  out.dcrmv = word("dcrmv") == "y";
  out.linearPrediction = word("proc") == "lp";
  // sw is taken whether or not it is marked active.
  out.sw = number("sw", false).value_or(0);
  return true;
}

bool ReadVarianProcessing(const std::string& procpar, VarianProcessing& out, std::string& why) {
  std::string text;
  if (!ReadText(procpar, text, why)) return false;
  if (!ParseVarianProcessing(text, out, why)) {
    why = procpar + ": " + why;
    return false;
  }
  return true;
}

std::optional<StoredProcessing> StoredProcessing::F1() const {
  // The copy keeps the source file and moves the F1 set into `bruker`; `varian` and `brukerF1`
  // stay empty.
  if (!brukerF1) return std::nullopt;
  StoredProcessing f;
  f.file = file;
  f.bruker = brukerF1;
  return f;
}

std::optional<StoredProcessing> ReadStoredProcessing(const std::string& dataFile, const std::string& mask,
                                                     const DataSetFiles& set, std::string& why) {
  StoredProcessing s;
  if (set.kind == DataSetKind::Bruker) {
    std::string procs = set.processed;
    // With no processed file named, the first processing number under the folder is assumed.
    if (procs.empty()) procs = set.folder + "/pdata/1/procs";
    if (!FileExists(procs)) {
      why = set.folder + " holds no processed spectrum (pdata/1/procs): there is no stored processing to replay.";
      return std::nullopt;
    }
    BrukerProcessing b;
    if (!ReadBrukerProcessing(procs, set.acquisition, b, why)) return std::nullopt;
    s.file = procs;
    s.bruker = b;
    // proc2s is looked for beside procs, and acqu2s in the data set's folder.
    const std::string proc2s = ExtractFileDir(procs) + "/proc2s", acqu2s = set.folder + "/acqu2s";
    std::string ignored;
    // A failure reading F1 is dropped into `ignored`; the F2 result stands without F1.
    if (FileExists(proc2s) && FileExists(acqu2s) && ReadBrukerProcessing(proc2s, acqu2s, b, ignored)) s.brukerF1 = b;
    return s;
  }
  if (set.kind == DataSetKind::Varian) {
    VarianProcessing v;
    if (!ReadVarianProcessing(set.acquisition, v, why)) return std::nullopt;
    s.file = set.acquisition;
    s.varian = v;
    return s;
  }
  const Format* f = FormatOf(mask);
  if (f && f->key == ".dx") {
    // Exports of Bruker's software carry procs and acqus keys in one file.
    std::string text;
    if (!ReadText(dataFile, text, why)) return std::nullopt;
    BrukerProcessing b;
    // The SI key must hold a finite number, and every parse failure is replaced by one general
    // message.
    if (!KeyValue(text, "SI") || !ParseBrukerProcessing(text, text, b, why)) {
      why = dataFile + " carries no processing parameters ($SI, $WDW, $PHC0 ...) to replay.";
      return std::nullopt;
    }
    s.file = dataFile;
    s.bruker = b;
    return s;
  }
  // An empty dataFile is reported as "This data set".
  why = (dataFile.empty() ? std::string("This data set") : dataFile) +
        " stores no processing parameters this program can replay (Bruker procs, Varian procpar and JCAMP-DX "
        "files with Bruker's keys do).";
  return std::nullopt;
}

}  // namespace sorvel
