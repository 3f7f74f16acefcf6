/*
 * Writes and reads the saved form of a 2D spectrum. Saved2DText emits the parameter text as fixed
 * sections of labelled lines, and ParseSaved2D reads it back through Reader in exactly the same
 * order, skipping each section header and taking each value after a label of fixed width, so the
 * two must change together. Saved2DData and ReadSaved2DData do the same for the matrix: one
 * little-endian single per value, rows 1..Rows() in order.
 */
#include "io/Saved2D.h"

#include <cmath>
#include <cstring>
#include <vector>

#include "basics/TextFormat.h"
#include "io/Reading.h"

namespace sorvel {

namespace {

// Indexed by the integer value of UAxis0; "Hz " is padded to three characters, and ReadAxis strips
// trailing blanks before comparing.
const char* const kUnits[] = {"ppm", "kHz", "Hz ", "point"};
constexpr std::int32_t MaxSide = 1 << 20;  // larger than any transform the program makes

void AxisBlock(std::string& t, const Par& A) {
  auto line = [&](const std::string& s) { t += s + "\r\n"; };
  // "Width   = " is 10 characters and "Reference value = " 18; ReadAxis reads each value after
  // exactly those widths, so a relabelled line must keep its length.
  line("Width   = " + Fw(A.fr0, 10, 7));
  line("Larmour = " + Fw(A.obsrf0, 10, 7));
  line("Point   = " + Iw(A.points0, 5));
  line("Todat   = " + Iw(A.todat0, 5));
  line("True    = " + Iw(A.o_points0, 5));
  line("Reference value = " + Fw(A.ppm00, 10, 5));
  line("Reference mark  = " + Fw(A.rmp0, 10, 5));
  line("Reference point = " + Iw(A.ref_point0, 5));
  const int u = static_cast<int>(A.UAxis0);
  // A unit value outside 0..3 is written as "ppm".
  line(kUnits[u >= 0 && u <= 3 ? u : 0]);
}

// CR, LF and CR LF each end one line, so "a\r\nb" gives "a" and "b"; an unterminated last line is
// kept, and a text ending in a break gets no empty last line.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> out;
  std::string cur;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r' || c == '\n') {
      out.push_back(cur);
      cur.clear();
      if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

class Reader {
 public:
  explicit Reader(const std::string& text) : lines_(Lines(text)) {}
  bool Eof() const { return pos_ >= lines_.size(); }
  std::size_t LineNo() const { return pos_; }  // 1-based number of the line last read
  bool Next(std::string& l) {
    if (Eof()) return false;
    l = lines_[pos_++];
    return true;
  }
  // A number after a label of `width` characters.
  bool Value(std::size_t width, double& v, std::string& error) {
    std::string l;
    if (!Next(l)) return Fail("the file ends early", error);
    // A line no longer than the label gives an empty string, which the strict conversion rejects;
    // with width 5, "t1 =  1024" gives "1024".
    const std::string num = l.size() > width ? Trim(l.substr(width)) : std::string();
    if (!StrToFloatStrict(num, v) || !std::isfinite(v)) return Fail("'" + l + "' holds no number", error);
    return true;
  }
  bool Int(std::size_t width, std::int32_t& v, std::string& error) {
    double d = 0;
    if (!Value(width, d, error)) return false;
    // Fractions such as 12.5 are refused, and the bound of 2e9 keeps the cast inside the 32-bit
    // range; std::to_string shows 12.5 as "12.500000" in the message.
    if (d != std::floor(d) || std::fabs(d) > 2e9) return Fail("'" + Trim(std::to_string(d)) + "' is not a whole number", error);
    v = static_cast<std::int32_t>(d);
    return true;
  }
  bool Skip(std::string& error) {
    std::string l;
    // The line's content is not checked: section headers are passed by count, not matched.
    return Next(l) || Fail("the file ends early", error);
  }
  bool Fail(const std::string& why, std::string& error) const {
    error = Eof() && why == "the file ends early" ? "the file ends after line " + I(static_cast<long long>(pos_))
                                                  : "line " + I(static_cast<long long>(pos_)) + ": " + why;
    return false;
  }

 private:
  std::vector<std::string> lines_;
  std::size_t pos_ = 0;
};

bool ReadAxis(Reader& r, Par& A, bool& unitKnown, std::string& error) {
  double v = 0;
  std::int32_t n = 0;
  // Nine lines are consumed in AxisBlock's order, and A's fields are set one by one, so a failure
  // leaves the earlier ones already changed.
  if (!r.Value(10, v, error)) return false;
  A.fr0 = v;
  if (!r.Value(10, v, error)) return false;
  A.obsrf0 = v;
  if (!r.Int(10, n, error)) return false;
  A.points0 = n;
  if (!r.Int(10, n, error)) return false;
  A.todat0 = n;
  if (!r.Int(10, n, error)) return false;
  A.o_points0 = n;
  if (!r.Value(18, v, error)) return false;
  A.ppm00 = v;
  if (!r.Value(18, v, error)) return false;
  A.rmp0 = v;
  if (!r.Int(18, n, error)) return false;
  A.ref_point0 = n;
  std::string u;
  if (!r.Next(u)) return r.Fail("the file ends early", error);
  while (!u.empty() && u.back() == ' ') u.pop_back();
  // An unknown unit word is not an error: UAxis0 keeps its value and the caller learns it through
  // unitKnown.
  unitKnown = true;
  if (u == "ppm") A.UAxis0 = Axis_Unit::ppm;
  else if (u == "kHz") A.UAxis0 = Axis_Unit::kHz;
  else if (u == "Hz") A.UAxis0 = Axis_Unit::Hz;
  else if (u == "point") A.UAxis0 = Axis_Unit::pointNO;
  else unitKnown = false;
  return true;
}

// After an axis block: a tick step, or directly the next header.
bool ReadTick(Reader& r, const char* header, std::optional<std::int32_t>& tick, std::string& error) {
  std::string l;
  if (!r.Next(l)) return r.Fail("the file ends early", error);
  // When the header follows directly the tick stays unset; otherwise the line must be a whole
  // number within plus or minus 1e9, and the next line, taken to be the header, is consumed
  // unchecked.
  if (Trim(l) == header) return true;
  long long k = 0;
  if (!StrToIntStrict(l, k) || k < -1000000000 || k > 1000000000)
    return r.Fail("'" + l + "' is not a whole number", error);
  tick = static_cast<std::int32_t>(k);
  return r.Skip(error);
}

}  // namespace

std::string Saved2DText(const Saved2D& s) {
  std::string t;
  auto line = [&](const std::string& l) { t += l + "\r\n"; };
  line("[Points]");
  line("t1 = " + Iw(s.t1_points, 5));
  line("t2 = " + Iw(s.t2_points, 5));
  line("[Area]");
  line("F1 : " + Iw(s.f1_start, 5));
  line("to : " + Iw(s.f1_stop, 5));
  line("F2 : " + Iw(s.f2_start, 5));
  line("to : " + Iw(s.f2_stop, 5));
  line("[Max and Min]");
  line("Max =" + E23(s.Max_2D));
  line("Min =" + E23(s.Min_2D));
  line("Base=" + E23(s.Base_Value));
  line("F2  = " + Iw(s.Max_2D_f1, 5));
  line("F1  = " + Iw(s.Max_2D_f2, 5));
  line("[Contours]");
  line(s.LogLevels ? "Log" : "Linear");
  line(" + : " + Iw(s.Positive, 3));
  line(" - : " + Iw(s.Negative, 3));
  line("High=" + Fw(s.UpperLevel, 10, 5));
  line("Low =" + Fw(s.LowerLevel, 10, 5));
  line("[t1/f1]");
  AxisBlock(t, s.Dim1);
  line(I(s.TickStep1.value_or(0)));
  line("[t2/f2]");
  AxisBlock(t, s.Dim2);
  line(I(s.TickStep2.value_or(0)));
  line("[Options]");
  line(s.DrawDiagLine.value_or(false) ? "Draw Diag" : "No Diag  ");
  line(s.SameF1F2Shift.value_or(false) ? "Same F1F2" : "Diff F1F2");
  line(s.DrawMirrorCursor.value_or(false) ? "Draw Mirr" : "No Mirror");
  line(s.ColorLine.value_or(false) ? "ColorLine" : "BlackLine");
  line(s.DashLine.value_or(false) ? "Dash_Line" : "Norm_Line");
  return t;
}

bool ParseSaved2D(const std::string& text, Saved2D& s, std::string& error) {
  // `s` is filled as reading proceeds and never restored, so a failed parse leaves the fields read
  // so far changed.
  Reader r(text);
  double v = 0;
  if (!r.Skip(error) || !r.Int(5, s.t1_points, error) || !r.Int(5, s.t2_points, error)) return false;
  // Sides of fewer than 2 or more than 2^20 points are refused before anything is sized from them.
  if (s.t1_points < 2 || s.t2_points < 2 || s.t1_points > MaxSide || s.t2_points > MaxSide) {
    error = "a 2D spectrum of " + I(s.t1_points) + " x " + I(s.t2_points) + " points is impossible";
    return false;
  }
  if (!r.Skip(error) || !r.Int(5, s.f1_start, error) || !r.Int(5, s.f1_stop, error) ||
      !r.Int(5, s.f2_start, error) || !r.Int(5, s.f2_stop, error))
    return false;
  // The "F2  = " line is six characters; the extra blank after width 5 is removed by the Trim in
  // Value.
  if (!r.Skip(error) || !r.Value(5, s.Max_2D, error) || !r.Value(5, s.Min_2D, error) ||
      !r.Value(5, s.Base_Value, error) || !r.Int(5, s.Max_2D_f1, error) || !r.Int(5, s.Max_2D_f2, error))
    return false;
  if (!r.Skip(error)) return false;
  std::string mode;
  if (!r.Next(mode)) return r.Fail("the file ends early", error);
  // A five-character prefix equals the three-letter "Log" only when the line is exactly "Log";
  // "Linear" or any other word selects linear levels.
  s.LogLevels = mode.substr(0, 5) == "Log";
  if (!r.Int(5, s.Positive, error) || !r.Int(5, s.Negative, error) || !r.Value(5, v, error)) return false;
  s.UpperLevel = v;
  if (!r.Value(5, v, error)) return false;
  s.LowerLevel = v;
  // Each tick reader consumes the following header, so the second axis block is read right after
  // it.
  if (!r.Skip(error) || !ReadAxis(r, s.Dim1, s.UnitKnown1, error) || !ReadTick(r, "[t2/f2]", s.TickStep1, error) ||
      !ReadAxis(r, s.Dim2, s.UnitKnown2, error) || !ReadTick(r, "[Options]", s.TickStep2, error))
    return false;
  std::string l;
  auto option = [&](std::optional<bool>& o, const char* word) {
    // A missing line leaves the option unset; a present one sets true only when its first nine
    // characters match, so "No Diag  " gives false. Lines after the fifth option are ignored.
    if (r.Next(l)) o = l.substr(0, 9) == word;
  };
  option(s.DrawDiagLine, "Draw Diag");
  option(s.SameF1F2Shift, "Same F1F2");
  option(s.DrawMirrorCursor, "Draw Mirr");
  option(s.ColorLine, "ColorLine");
  option(s.DashLine, "Dash_Line");
  return true;
}

std::string Saved2DData(const dsp::Matrix2D& m) {
  std::string bytes;
  // The size is computed in size_t so a large matrix does not overflow 32 bits: 2048 x 2048 gives
  // 16777216 bytes.
  bytes.resize(static_cast<std::size_t>(m.Rows()) * static_cast<std::size_t>(m.Cols()) * 4);
  char* p = bytes.data();
  for (std::int32_t j = 1; j <= m.Rows(); ++j) {
    // Row pointers are indexed from 1 here, as `i` runs 1..Cols().
    const double* r = m.Row(j);
    for (std::int32_t i = 1; i <= m.Cols(); ++i) {
      const float f = static_cast<float>(r[i]);
      std::uint32_t u = 0;
      std::memcpy(&u, &f, 4);
      // Bytes are emitted least significant first by shifting, so the file is little-endian
      // whatever the host's order.
      for (int b = 0; b < 4; ++b) *p++ = static_cast<char>((u >> (8 * b)) & 0xFF);
    }
  }
  return bytes;
}

bool ReadSaved2DData(const std::string& path, dsp::Matrix2D& m, std::string& error) {
  BinFile f;
  if (!f.Open(path)) {
    // Any Open failure, including a path that is not a regular file, is reported with this
    // message.
    error = path + " does not exist!";
    return false;
  }
  // `have` counts whole values, ignoring one to three trailing bytes; a larger file is accepted
  // and its extra values are not read. A 512 x 1024 matrix needs 524288 values, 2097152 bytes.
  const std::uint64_t need = static_cast<std::uint64_t>(m.Rows()) * static_cast<std::uint64_t>(m.Cols());
  const std::uint64_t have = static_cast<std::uint64_t>(f.Size()) / 4;
  if (have < need) {
    error = "Amount = " + I(static_cast<long long>(have)) + "\n" + path + " holds " +
            I(static_cast<long long>(have)) + " values; the 2D spectrum needs " + I(static_cast<long long>(need)) + ".";
    return false;
  }
  std::vector<std::uint8_t> row(static_cast<std::size_t>(m.Cols()) * 4);
  for (std::int32_t j = 1; j <= m.Rows(); ++j) {
    // Row j starts at (j-1) * Cols * 4 bytes; one read per row into the same buffer keeps memory
    // to one row.
    if (!f.ReadAt(static_cast<std::int64_t>(j - 1) * static_cast<std::int64_t>(row.size()), row.size(), row.data())) {
      error = path + " cannot be read.";
      return false;
    }
    double* r = m.Row(j);
    for (std::int32_t i = 1; i <= m.Cols(); ++i) {
      const float v = F32LE(row.data() + 4 * (i - 1));
      // NaN and infinities are stored as 0, so the matrix holds only finite values.
      r[i] = std::isfinite(v) ? v : 0.0;
    }
  }
  return true;
}

}  // namespace sorvel
