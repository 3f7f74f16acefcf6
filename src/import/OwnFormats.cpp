// The program's own FID formats: SMD (one text file), SM2P/SM2D (text parameters, binary
// singles) and OPP/OPD (the same parameters, binary doubles).
#include <cmath>
#include <cstring>
#include <ios>

#include "app/App.h"
#include "import/FidData.h"

namespace sorvel {

namespace {

// Header lines of an SMD file are matched without blanks and in lower case.
std::string NormaliseSMD(const std::string& line) {
  std::string r;
  for (char ch : line)
    if (ch != ' ') r.push_back(ch);
  r = ToLower(r);
  return r.empty() ? "***" : r;
}

// Number scanner over the data part of an SMD file.
class SMDNumbers {
 public:
  SMDNumbers(const std::string& data, std::size_t pos) : d_(data), pos_(pos) {}
  // The next number; 0 beyond the end of the file; false for a run that is not a number.
  bool Next(double& v) {
    while (pos_ < d_.size() && static_cast<unsigned char>(d_[pos_]) <= 32) ++pos_;
    v = 0;
    if (pos_ >= d_.size()) return true;
    const std::size_t b = pos_;
    while (pos_ < d_.size() && static_cast<unsigned char>(d_[pos_]) > 32) ++pos_;
    if (pos_ - b > 64) return false;
    return StrToFloatStrict(std::string_view(d_).substr(b, pos_ - b), v) && std::isfinite(v);
  }
  // Skips the rest of the current line and its end mark.
  void SkipLine() {
    while (pos_ < d_.size() && d_[pos_] != '\n' && d_[pos_] != '\r') ++pos_;
    if (pos_ < d_.size() && d_[pos_] == '\r') ++pos_;
    if (pos_ < d_.size() && d_[pos_] == '\n') ++pos_;
  }

 private:
  const std::string& d_;
  std::size_t pos_;
};

// Dwell time in microseconds to a width; a zero or absurd dwell keeps the old width.
void SetFrFromDwell(Session& S, double dw_us) {
  const double f = 1e6 / dw_us;
  if (std::isfinite(f) && f > 0) S.fr = f;
}

// Stored point count of a header line, capped to what a trace can hold; negative counts give 0.
std::int32_t PointsOf(double v) { return std::clamp(RoundCount(v), 0, MaxPoints); }

}  // namespace

void FidData::GETSMD() {
  File_error = true;
  S.todat = 1;
  S.datano = 1;
  TextLines f;
  try {
    if (!f.Open(S.DataFile)) throw std::ios_base::failure("SMD");
    S.points = 512;
    S.o_points = 512;
    S.fr = 33333;
    S.obsrf = 75.46;
    bool hash = false;
    while (!f.Eof()) {
      rdln = NormaliseSMD(f.ReadLine());
      const std::string& l = rdln;
      if (!l.empty() && l[0] == '#') {
        hash = true;
        break;
      }
      if (KeyIs(l, "point=")) {
        S.points = PointsOf(Val(ValueText(l, 7)));
        S.o_points = S.points;
      } else if (KeyIs(l, "dw=")) {
        SetFrFromDwell(S, Val(ValueText(l, 4)));
      } else if (KeyIs(l, "sf1=")) {
        S.obsrf = Val(ValueText(l, 5));
      } else if (KeyIs(l, "rmp=") || KeyIs(l, "rmv=") || KeyIs(l, "rpp=")) {
        ProcessingLine(l);
      } else if (KeyIs(l, "p0=")) {
        S.p0 = Val(ValueText(l, 4));
      } else if (KeyIs(l, "p1=")) {
        S.p1 = Val(ValueText(l, 4));
      }
    }
    if (!hash) throw BadSMD("# missing");
    File_error = false;
    S.Reserve(S.points);
    // The data part: a real and an imaginary number per point, the rest of the line skipped.
    const std::string& data = f.Data();
    SMDNumbers nums(data, f.Position());
    for (std::int32_t i = 1; i <= S.points; ++i) {
      if (!nums.Next(S.sigr[i]) || !nums.Next(S.sigi[i])) throw std::ios_base::failure("SMD");
      nums.SkipLine();
    }
  } catch (const BadSMD&) {
    Message("# is missing in your SMD file");
  } catch (const std::ios_base::failure&) {
    Message("SMD File access error!!");
  }
  if (S.points == 0) {
    File_error = true;
    Message("Unable to get parameters! from " + S.DataFile);
  }
}

void FidData::GETSM2P() {
  File_error = true;
  S.todat = 1;
  S.datano = 1;
  TextLines f;
  if (!f.Open(S.DataFile)) {
    Message("SM2P File access error!!");
  } else {
    S.points = 512;
    S.o_points = 512;
    // Without a "point=" line the data file is positioned by the same default count, never by
    // the count of the file read before.
    real_points = 512;
    S.fr = 33333;
    S.obsrf = 75.46;
    while (!f.Eof()) {
      rdln = f.ReadLine();
      if (rdln.empty()) rdln = "***";
      const std::string& l = rdln;
      if (KeyIs(l, "point=")) {
        real_points = std::max(RoundCount(Val(ValueText(l, 7))), 0);
        SetPointsFromReal();
      } else if (KeyIs(l, "dw=")) {
        SetFrFromDwell(S, Val(ValueText(l, 4)));
      } else if (KeyIs(l, "sf1=")) {
        S.obsrf = Val(ValueText(l, 5));
      } else if (KeyIs(l, "p02 =") || KeyIs(l, "p12 =") || KeyIs(l, "rpp2=")) {
        // not kept in these files
      } else {
        ProcessingLine(l);
      }
    }
  }
  if (S.points != 0) {
    File_error = false;
  } else {
    File_error = true;
    Message("Unable to get parameters! from " + S.DataFile);
  }
}

namespace {

// Reads FID nnn of a file of complex records (8 bytes: two singles; 16 bytes: two doubles),
// little-endian, in blocks of at most 32768 records.
bool ReadPairs(BinFile& f, std::int64_t R, std::int32_t n, std::uint16_t nnn, int recSize, Session& S,
               std::int32_t& todat) {
  if (R <= 0 || n <= 0 || n > MaxPoints) return false;
  const std::int64_t records = f.Size() / recSize;
  todat = static_cast<std::int32_t>(std::min<std::int64_t>(Round(static_cast<double>(records) / R), 2147483647));
  // A file holding less than one FID of the stated length is not what the parameters describe.
  if (records < R) return false;
  std::int64_t first = 0;
  if (todat > 1) first = (static_cast<std::int64_t>(nnn) - 1) * R;
  constexpr std::int32_t Half = 32768;
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(std::min(n, Half)) * recSize);
  for (std::int32_t done = 0; done < n; done += Half) {
    const std::int32_t m = std::min(Half, n - done);
    if (!f.ReadAt((first + done) * recSize, static_cast<std::size_t>(m) * recSize, buf.data())) return false;
    for (std::int32_t k = 0; k < m; ++k) {
      const std::uint8_t* p = buf.data() + static_cast<std::size_t>(k) * recSize;
      if (recSize == 8) {
        S.sigr[done + k + 1] = F32LE(p);
        S.sigi[done + k + 1] = F32LE(p + 4);
      } else {
        S.sigr[done + k + 1] = F64LE(p);
        S.sigi[done + k + 1] = F64LE(p + 8);
      }
    }
  }
  return true;
}

}  // namespace

void FidData::GETSM2D(std::uint16_t nnn) {
  BinFile f;
  std::string path;
  if (!OpenCompanion(".sm2d", f, &path)) return;
  if (!ReadPairs(f, real_points, S.o_points, nnn, 8, S, S.todat)) {
    Message("SM2D File access error!!");
    return;
  }
  CheckFinite(path, S.o_points);
  File_error = false;
}

void FidData::GETOPD(std::uint16_t nnn) {
  BinFile f;
  std::string path;
  if (!OpenCompanion(".opd", f, &path)) return;
  if (!ReadPairs(f, real_points, S.o_points, nnn, 16, S, S.todat)) {
    Message("OPD File access error!!");
    return;
  }
  CheckFinite(path, S.o_points);
  File_error = false;
}

}  // namespace sorvel
