/*
 * Finds, for a series of FIDs, the value that was varied from one FID to the next, reading it from
 * wherever the data set's format keeps it. DelaysOfDataSet chooses the source by the data set's
 * `mask`: start times of a benchtop folder, a vdlist or vclist beside a .dmp file, the arrayed
 * parameter of a Varian procpar, length-prefixed tables inside a .tnt file, or the ##PAGE= lines
 * of a JCAMP file. Each source fills a SeriesDelays, and a result is kept only when it holds
 * exactly `todat` values. ParseDelay is the shared parser for a number with an optional s, ms or
 * us unit.
 */
#include "io/SeriesDelays.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"
#include "io/DataSet.h"
#include "io/Formats.h"
#include "io/Spinsolve.h"

namespace sorvel {

namespace {

// Every CR and every LF ends a line on its own, so "a\r\nb" gives "a", "" and "b"; the result has
// at least one view, and a text ending in a break ends with an empty view. The views point into
// `text`.
std::vector<std::string_view> Lines(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t b = 0;
  while (b <= text.size()) {
    std::size_t e = text.find_first_of("\r\n", b);
    if (e == std::string_view::npos) e = text.size();
    out.push_back(text.substr(b, e - b));
    b = e + 1;
  }
  return out;
}

std::vector<std::string_view> Words(std::string_view text) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  // Words are runs of characters other than these blanks; runs of blanks give no empty words.
  auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; };
  while (i < text.size()) {
    while (i < text.size() && blank(text[i])) ++i;
    const std::size_t b = i;
    while (i < text.size() && !blank(text[i])) ++i;
    if (i > b) out.push_back(text.substr(b, i - b));
  }
  return out;
}

bool Count(const SeriesDelays& d, int todat, std::string& error) {
  // Example message: "vdlist in vdlist holds 9 values, the series 10 FIDs".
  if (static_cast<int>(d.values.size()) == todat) return true;
  error = d.name + " in " + ExtractFileName(d.source) + " holds " + I(static_cast<long long>(d.values.size())) +
          " values, the series " + I(todat) + " FIDs";
  return false;
}

// --- Varian procpar: every parameter as a name, ten attributes, a count of values, the values
// (strings quoted) and a count of enumeration values followed by those.
struct Parameter {
  // Taken from the second of the ten attributes that precede the values.
  int basictype = 0;  // 1 real, 2 string
  std::vector<std::string> values;
};

class ProcparTokens {
 public:
  explicit ProcparTokens(std::string_view t) : t_(t) {}
  bool Next(std::string& out) {
    while (i_ < t_.size() && static_cast<unsigned char>(t_[i_]) <= ' ') ++i_;
    if (i_ >= t_.size()) return false;
    out.clear();
    // A backslash takes the next character literally, so \" does not end the string; the closing
    // quote is consumed, and a quote left open runs to the end of the text.
    if (t_[i_] == '"') {
      ++i_;
      while (i_ < t_.size() && t_[i_] != '"') {
        if (t_[i_] == '\\' && i_ + 1 < t_.size()) ++i_;
        out.push_back(t_[i_++]);
      }
      ++i_;
      return true;
    }
    while (i_ < t_.size() && static_cast<unsigned char>(t_[i_]) > ' ') out.push_back(t_[i_++]);
    return true;
  }

 private:
  std::string_view t_;
  std::size_t i_ = 0;
};

// Parameters are walked from the start and each is parsed whole, since only its counts tell where
// the next name begins; a token that does not fit this layout ends the search with false, and
// counts over a million are refused. The first parameter of the wanted name wins.
bool FindParameter(std::string_view procpar, const std::string& wanted, Parameter& p) {
  ProcparTokens tok(procpar);
  std::string name, w;
  while (tok.Next(name)) {
    long long attr[10] = {};
    for (long long& a : attr) {
      if (!tok.Next(w)) return false;
      double v = 0;
      if (!StrToFloatStrict(w, v)) return false;  // not a procpar (or a damaged one)
      // Attributes are read as reals and then truncated, so "2.0" and "2" give the same type.
      a = static_cast<long long>(v);
    }
    long long n = 0;
    if (!tok.Next(w) || !StrToIntStrict(w, n) || n < 0 || n > 1000000) return false;
    Parameter q;
    q.basictype = static_cast<int>(attr[1]);
    for (long long k = 0; k < n; ++k) {
      if (!tok.Next(w)) return false;
      q.values.push_back(w);
    }
    long long e = 0;
    if (!tok.Next(w) || !StrToIntStrict(w, e) || e < 0 || e > 1000000) return false;
    for (long long k = 0; k < e; ++k)
      if (!tok.Next(w)) return false;
    if (name == wanted) {
      p = std::move(q);
      return true;
    }
  }
  return false;
}

// Varian keeps times in seconds for its delays (d1, d2, tau...), pulse widths in microseconds.
std::string VarianUnit(const std::string& name) {
  const std::string n = ToLower(name);
  // Matches "d1" or "d12" but not "d" or "dx"; after lowering, "mixT" also gives seconds through
  // "mix", while "p1" gives no unit.
  const bool dN = n.size() >= 2 && n[0] == 'd' && std::all_of(n.begin() + 1, n.end(), [](char c) { return c >= '0' && c <= '9'; });
  if (dN || n.find("tau") != std::string::npos || n.find("delay") != std::string::npos ||
      n.find("mix") != std::string::npos || n.find("relax") != std::string::npos)
    return "s";
  return {};
}

bool Printable(const char* p, std::size_t n, bool lines) {
  for (std::size_t k = 0; k < n; ++k) {
    const auto c = static_cast<unsigned char>(p[k]);
    // Only 0x20..0x7E pass, plus CR, LF and tab when `lines` is set; n = 0 counts as printable.
    if (c >= 0x20 && c < 0x7F) continue;
    if (lines && (c == '\r' || c == '\n' || c == '\t')) continue;
    return false;
  }
  return true;
}

std::int32_t I32(const char* p) {
  std::uint32_t v = 0;
  // Little-endian: the byte at p[0] is the least significant.
  for (int k = 3; k >= 0; --k) v = v << 8 | static_cast<unsigned char>(p[k]);
  return static_cast<std::int32_t>(v);
}

}  // namespace

bool ParseDelay(std::string_view token, double& seconds, bool& hadUnit, std::string& error) {
  const std::string t = Trim(token);
  // from_chars takes no plus sign, so a leading one is stepped over.
  std::size_t b = t.size() && t[0] == '+' ? 1 : 0;
  double v = 0;
  const auto r = std::from_chars(t.data() + b, t.data() + t.size(), v, std::chars_format::general);
  if (r.ec != std::errc() || !std::isfinite(v)) {
    error = "'" + t + "' is not a number";
    return false;
  }
  // Whatever follows the number is the unit, with no blank between: "250ms" gives 0.25 s with
  // hadUnit true, "2.5" gives 2.5 s with hadUnit false, and "5 ms" is refused because its unit
  // would be " ms".
  const std::string unit(r.ptr, t.data() + t.size());
  double scale = 1;
  if (unit.empty() || unit == "s") scale = 1;
  else if (unit == "m" || unit == "ms") scale = 1e-3;
  else if (unit == "u" || unit == "us") scale = 1e-6;
  else {
    error = "unknown unit '" + unit + "' in '" + t + "'";
    return false;
  }
  hadUnit = !unit.empty();
  seconds = v * scale;
  return true;
}

bool ParseDelayList(std::string_view text, SeriesDelays& out, std::string& error) {
  out.values.clear();
  int line = 0;
  for (std::string_view l : Lines(text)) {
    ++line;
    const std::string t = Trim(l);
    // Blank lines are skipped; a number without a unit counts as seconds.
    if (t.empty()) continue;
    double v = 0;
    bool unit = false;
    std::string why;
    if (!ParseDelay(t, v, unit, why)) {
      error = (out.name.empty() ? std::string("list") : out.name) + " line " + I(line) + ": " + why;
      return false;
    }
    out.values.push_back(v);
  }
  if (out.values.empty()) {
    error = (out.name.empty() ? std::string("list") : out.name) + " is empty";
    return false;
  }
  return true;
}

bool ProcparArray(std::string_view procpar, SeriesDelays& out, std::string& error) {
  Parameter array;
  // No array parameter, or an empty one, returns false with `error` untouched: a procpar with
  // nothing arrayed is not an error.
  if (!FindParameter(procpar, "array", array) || array.values.empty()) return false;
  std::string names = Trim(array.values.front());
  if (names.empty()) return false;  // nothing arrayed
  // "(a,b)" arrays a and b jointly; "a,b" nests them. The first named parameter leads.
  std::string first;
  // "(d2,p1),tau" gives "d2" and " d1" gives "d1": only the first name is used.
  for (char c : names) {
    if (c == '(' || c == ' ') continue;
    if (c == ',' || c == ')') break;
    first.push_back(c);
  }
  Parameter p;
  if (first.empty() || !FindParameter(procpar, first, p)) {
    error = "the arrayed parameter '" + first + "' is not in the procpar";
    return false;
  }
  // Type 1 holds reals; any other type is refused as text.
  if (p.basictype != 1) {
    error = "the arrayed parameter '" + first + "' holds text, not numbers";
    return false;
  }
  out.values.clear();
  for (const std::string& v : p.values) {
    double x = 0;
    if (!StrToFloatStrict(v, x) || !std::isfinite(x)) {
      error = "the arrayed parameter '" + first + "' holds '" + v + "'";
      return false;
    }
    out.values.push_back(x);
  }
  out.name = first;
  // VarianUnit leaves the unit empty for names it does not know as delays.
  out.unit = VarianUnit(first);
  return true;
}

std::vector<SeriesDelays> TecmagTables(std::string_view tnt) {
  std::vector<SeriesDelays> out;
  // No structure of the file is parsed: the bytes after "PSEQ" are scanned one offset at a time
  // for anything shaped like a table.
  const std::size_t seq = tnt.find("PSEQ");
  if (seq == std::string_view::npos) return out;
  const char* d = tnt.data();
  // Strings of the sequence are a 32-bit little-endian length and the text; a table's entries
  // are one string of lines, right after the table's name.
  for (std::size_t pos = seq + 4; pos + 4 <= tnt.size(); ++pos) {
    const std::int32_t len = I32(d + pos);
    // A plausible length must lie in 3..65536 and its text must fit inside the buffer.
    if (len < 3 || len > 65536 || pos + 4 + static_cast<std::size_t>(len) > tnt.size()) continue;
    const char* text = d + pos + 4;
    if (!Printable(text, static_cast<std::size_t>(len), true)) continue;
    const std::string_view body(text, static_cast<std::size_t>(len));
    // A string without a line break is never a table.
    if (body.find_first_of("\r\n") == std::string_view::npos) continue;
    SeriesDelays t;
    bool units = true;
    for (std::string_view w : Words(body)) {
      double v = 0;
      bool unit = false;
      std::string why;
      if (!ParseDelay(w, v, unit, why)) {
        units = false;
        break;
      }
      // Every word must parse and carry a unit, so a single unitless or unreadable word rejects
      // the string, as do fewer than two values; plain text therefore does not pass as a table.
      units = units && unit;
      t.values.push_back(v);
    }
    if (!units || t.values.size() < 2) continue;
    // The name is a length-prefixed string ending right before this table's length: for n from 1
    // to 64, the four bytes at pos - n - 4 must hold n and the n bytes after them be printable.
    // With 03 00 00 00 followed by "tau" directly before the length, n = 3 and the name is "tau";
    // the shortest match wins.
    for (std::size_t n = 1; n <= 64 && n + 4 <= pos; ++n) {
      if (I32(d + pos - n - 4) == static_cast<std::int32_t>(n) && Printable(d + pos - n, n, false)) {
        t.name.assign(d + pos - n, n);
        break;
      }
    }
    if (t.name.empty()) t.name = "delay table";
    // ParseDelay has already scaled each entry to seconds.
    t.unit = "s";
    out.push_back(std::move(t));
    // With the loop's own increment the scan resumes 4 + len bytes on, right after the table's
    // text, so its contents are not scanned again.
    pos += 3 + static_cast<std::size_t>(len);
  }
  return out;
}

bool JcampPages(std::string_view text, SeriesDelays& out, std::string& error) {
  out.values.clear();
  std::string last;
  for (std::string_view l : Lines(text)) {
    if (l.substr(0, 7) != "##PAGE=") continue;
    // "##PAGE= T=0.5" gives the name "T" and the value 0.5; a page without "=" uses its whole text
    // as the value.
    std::string v = Trim(l.substr(7));
    if (v == last) continue;  // the imaginary page of the same value
    last = v;
    std::string name;
    if (const auto eq = v.find('='); eq != std::string::npos) {
      name = Trim(v.substr(0, eq));
      v = Trim(v.substr(eq + 1));
    }
    double x = 0;
    if (!StrToFloatStrict(v, x) || !std::isfinite(x)) {
      error = "the page value '" + v + "' is not a number";
      return false;
    }
    // Only the first page's name is kept, "page" when it has none.
    if (out.name.empty()) out.name = name.empty() ? "page" : name;
    out.values.push_back(x);
  }
  // A text without any page returns false with `error` untouched.
  return !out.values.empty();
}

bool DelaysOfDataSet(const std::string& dataFile, const std::string& mask, int todat, SeriesDelays& out,
                     std::string& error) {
  // Both are cleared first, so a false return with an empty error means no source of values was
  // found, while a non-empty error means one was found but could not be used.
  error.clear();
  out = {};
  if (mask == SpinsolveFolderKey) {
    // A folder of benchtop acquisitions: each one's start time.
    SeriesDelays d;
    d.name = "startTime";
    d.unit = "s";
    d.source = dataFile;
    d.values = SpinsolveStartTimes(SpinsolveSeriesIn(dataFile));
    // No start times gives false with no error.
    if (d.values.empty()) return false;
    if (!Count(d, todat, error)) return false;
    out = std::move(d);
    return true;
  }
  if (mask == ".dmp") {
    const std::string dir = ExtractFileDir(dataFile);
    std::string firstError;
    // The folder of the data file, or "." when it has none, is searched for vdlist before vclist;
    // the first one that parses and has the right count is taken.
    for (const char* list : {"vdlist", "vclist"}) {
      const std::string path = (dir.empty() ? std::string(".") : dir) + "/" + list;
      std::string text;
      if (!FileExists(path) || !ReadWholeFile(path, text)) continue;
      SeriesDelays d;
      d.name = list;
      d.source = path;
      d.unit = std::string(list) == "vdlist" ? "s" : "";
      std::string why;
      if (ParseDelayList(text, d, why) && Count(d, todat, why)) {
        out = std::move(d);
        return true;
      }
      if (firstError.empty()) firstError = why;
    }
    // Only the first failure's reason is reported; when neither file exists the error stays empty.
    error = firstError;
    return false;
  }
  std::string text;
  if (mask == ".vnp") {
    // For this mask the data file itself is read as the procpar text.
    if (!ReadWholeFile(dataFile, text)) return false;
    SeriesDelays d;
    d.source = dataFile;
    if (!ProcparArray(text, d, error)) return false;
    if (!Count(d, todat, error)) return false;
    out = std::move(d);
    return true;
  }
  if (mask == ".tnt") {
    if (!ReadWholeFile(dataFile, text)) return false;
    const auto tables = TecmagTables(text);
    for (const auto& t : tables) {
      // Tables of another count are passed over; the first holding exactly `todat` values is
      // taken, and an error is set only when some table was found.
      if (static_cast<int>(t.values.size()) != todat) continue;
      out = t;
      out.source = dataFile;
      return true;
    }
    if (!tables.empty())
      error = "no delay table of " + ExtractFileName(dataFile) + " holds " + I(todat) + " values";
    return false;
  }
  if (mask == ".dx" || mask == ".jdx") {
    if (!ReadWholeFile(dataFile, text)) return false;
    SeriesDelays d;
    d.source = dataFile;
    if (!JcampPages(text, d, error)) return false;
    if (!Count(d, todat, error)) return false;
    out = std::move(d);
    return true;
  }
  // Any other mask has no source of series values.
  return false;
}

}  // namespace sorvel
