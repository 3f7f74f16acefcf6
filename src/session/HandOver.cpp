/*
 * Writes and reads the 15-line hand-over text. HandOverText writes one line per group of fields in
 * a fixed order. ParseHandOver splits the text into lines and reads each through a Fields
 * tokenizer that checks its words in turn. The first field that does not fit stops parsing, and
 * the error names its line. The result reaches the caller only when all 15 lines pass, so a failed
 * parse leaves the caller's value untouched.
 */
#include "session/HandOver.h"

#include <cmath>
#include <vector>

#include "basics/TextFormat.h"
#include "io/IniFile.h"

namespace sorvel {

namespace {

const char* Bool(bool b) { return b ? "TRUE" : "FALSE"; }

// One line's fields: a boolean (TRUE or FALSE) first where the line has one, then numbers.
class Fields {
 public:
  // The error string is the caller's, so a failing field writes its message straight into it.
  Fields(std::string_view line, int lineNo, std::string& error) : line_(line), no_(lineNo), error_(error) {}

  bool Boolean(bool& b) {
    const std::string w = Word();
    if (w == "TRUE") b = true;
    else if (w == "FALSE") b = false;
    else return Fail("TRUE or FALSE", w);
    return true;
  }
  bool Real(double& v) {
    const std::string w = Word();
    if (!StrToFloatStrict(w, v) || !std::isfinite(v)) return Fail("a number", w);
    return true;
  }
  // Both bounds are inclusive. Every caller passes a range that fits in int32, so the cast cannot
  // overflow.
  bool Integer(std::int32_t& v, long long lo, long long hi) {
    const std::string w = Word();
    long long x = 0;
    if (!StrToIntStrict(w, x) || x < lo || x > hi) return Fail("a whole number from " + I(lo) + " to " + I(hi), w);
    v = static_cast<std::int32_t>(x);
    return true;
  }
  // Extra words after the expected fields are an error.
  bool End() {
    const std::string w = Word();
    return w.empty() || Fail("the end of the line", w);
  }

 private:
  // Only spaces separate words. At the end of the line this returns an empty word, which each
  // reader reports as "nothing".
  std::string Word() {
    while (pos_ < line_.size() && line_[pos_] == ' ') ++pos_;
    const std::size_t b = pos_;
    while (pos_ < line_.size() && line_[pos_] != ' ') ++pos_;
    return std::string(line_.substr(b, pos_ - b));
  }
  bool Fail(const std::string& wanted, const std::string& got) {
    error_ = "line " + I(no_) + ": " + wanted + " expected, " + (got.empty() ? std::string("nothing") : "'" + got + "'") +
             " found";
    return false;
  }
  std::string_view line_;
  std::size_t pos_ = 0;
  int no_;
  std::string& error_;
};

}  // namespace

// Each text is five characters wide. Any index other than 0 to 2 gives "point".
std::string UnitText(int unit) {
  switch (unit) {
    case 0: return "ppm  ";
    case 1: return "kHz  ";
    case 2: return "Hz   ";
    default: return "point";
  }
}

int UnitOfText(const std::string& text) {
  // Trimming lets the padded texts such as "ppm  " match.
  const std::string t = Trim(text);
  if (t == "ppm") return 0;
  if (t == "kHz") return 1;
  if (t == "Hz") return 2;
  if (t == "point") return 3;
  return -1;
}

std::string HandOverText(const HandOver& h) {
  const ProcessingConditions& c = h.conditions;
  const ConditioningRecord& r = c.conditioning;
  std::string s;
  auto line = [&s](const std::string& l) { s += l + "\n"; };
  // Gives an applied flag and a count, such as "TRUE 1024".
  auto step = [](const StepRecord& k) { return std::string(Bool(k.applied)) + " " + I(k.points); };
  line(E23(c.p0) + " " + E23(c.p1) + " " + E23(c.pivotFraction));
  line(Bool(h.Equal_Phase));
  line(E23(c.referenceFraction) + " " + E23(c.referencePPM));
  line(I(h.points));
  line(I(h.start_p) + " " + I(h.stop_p));
  line(h.unit);
  line(Bool(h.AbsOffset));
  line(E23(h.Y_100) + " " + E23(h.Y_0));
  line(step(r.dcOffset));
  line(step(r.tailCut));
  line(step(r.zeroFill));
  line(step(r.headCut));
  line(std::string(Bool(r.windowApplied)) + " " + E23(r.windowWidth) + " " + I(r.windowKind));
  line(Bool(c.swapRealImag));
  line(Bool(c.magnitude));
  return s;
}

bool ParseHandOver(std::string_view text, HandOver& out, std::string& error) {
  std::vector<std::string_view> lines;
  std::size_t b = 0;
  while (b < text.size()) {
    std::size_t e = text.find('\n', b);
    if (e == std::string_view::npos) e = text.size();
    std::string_view l = text.substr(b, e - b);
    // Lines from CRLF files lose their carriage return.
    if (!l.empty() && l.back() == '\r') l.remove_suffix(1);
    lines.push_back(l);
    b = e + 1;
  }
  // A final newline adds no empty line, and lines after the fifteenth are ignored.
  if (lines.size() < 15) {
    error = "it holds " + I(static_cast<long long>(lines.size())) + " of its 15 lines";
    return false;
  }
  // This is the largest int32 value, used as the upper limit for the DC offset point.
  constexpr long long Big = 2147483647;
  HandOver h;
  ProcessingConditions& c = h.conditions;
  ConditioningRecord& r = c.conditioning;
  int n = 0;
  // k counts lines from 1. n moves one line ahead before each read.
  auto at = [&](int k) { return Fields(lines[static_cast<std::size_t>(k - 1)], k, error); };
  auto step = [&](StepRecord& k, long long hi) {
    Fields f = at(++n);
    return f.Boolean(k.applied) && f.Integer(k.points, 0, hi) && f.End();
  };
  bool ok = true;
  {
    Fields f = at(++n);
    ok = ok && f.Real(c.p0) && f.Real(c.p1) && f.Real(c.pivotFraction) && f.End();
  }
  if (ok) { Fields f = at(++n); ok = f.Boolean(h.Equal_Phase) && f.End(); }
  if (ok) { Fields f = at(++n); ok = f.Real(c.referenceFraction) && f.Real(c.referencePPM) && f.End(); }
  if (ok) { Fields f = at(++n); ok = f.Integer(h.points, 1, 65536) && f.End(); }
  // stop_p must lie between start_p and points, so this check relies on the two fields read before
  // it.
  if (ok) { Fields f = at(++n); ok = f.Integer(h.start_p, 1, h.points) && f.Integer(h.stop_p, h.start_p, h.points) && f.End(); }
  if (ok) {
    ++n;
    h.unit = std::string(lines[5]);
    if (UnitOfText(h.unit) < 0) {
      error = "line 6: a unit (ppm, kHz, Hz or point) expected, '" + h.unit + "' found";
      ok = false;
    }
  }
  if (ok) { Fields f = at(++n); ok = f.Boolean(h.AbsOffset) && f.End(); }
  if (ok) { Fields f = at(++n); ok = f.Real(h.Y_100) && f.Real(h.Y_0) && f.End(); }
  // Short-circuiting stops at the first failing step.
  ok = ok && step(r.dcOffset, Big) && step(r.tailCut, 65536) && step(r.zeroFill, 65536) && step(r.headCut, 65536);
  if (ok) {
    Fields f = at(++n);
    std::int32_t kind = 0;
    // The window kind here accepts only 0 to 2.
    ok = f.Boolean(r.windowApplied) && f.Real(r.windowWidth) && f.Integer(kind, 0, 2) && f.End();
    r.windowKind = kind;
  }
  if (ok) { Fields f = at(++n); ok = f.Boolean(c.swapRealImag) && f.End(); }
  if (ok) { Fields f = at(++n); ok = f.Boolean(c.magnitude) && f.End(); }
  if (!ok) return false;
  out = h;
  return true;
}

std::string HandOverPath(const std::string& exePath) { return SettingsDir(exePath) + "/sorvel.tmp"; }

}  // namespace sorvel
