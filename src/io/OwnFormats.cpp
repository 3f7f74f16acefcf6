// The program's own FID formats: SMD (one text file), SM2P/SM2D (text parameters, binary
// singles) and OPP/OPD (the same parameters, binary doubles).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ios>

#include "io/Reader.h"
#include "basics/TextFormat.h"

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
  enum Got { Number, End, Bad };
  // The next number; End beyond the end of the file; Bad for a run that is not a number.
  Got Next(double& v) {
    while (pos_ < d_.size() && static_cast<unsigned char>(d_[pos_]) <= 32) ++pos_;
    v = 0;
    if (pos_ >= d_.size()) return End;
    const std::size_t b = pos_;
    while (pos_ < d_.size() && static_cast<unsigned char>(d_[pos_]) > 32) ++pos_;
    if (pos_ - b > 64) return Bad;
    return StrToFloatStrict(std::string_view(d_).substr(b, pos_ - b), v) && std::isfinite(v) ? Number : Bad;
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
void SetFrFromDwell(DataSetValue& Out, double dw_us) {
  const double f = 1e6 / dw_us;
  if (std::isfinite(f) && f > 0) Out.fr = f;
}

// Stored point count of a header line, capped to what a trace can hold; negative counts give 0.
std::int32_t PointsOf(double v) { return std::clamp(RoundCount(v), 0, MaxPoints); }

}  // namespace

void DataReader::ReadTextFid() {
  File_error = true;
  Out.todat = 1;
  Out.datano = 1;
  TextLines f;
  if (!OpenText(f, Out.DataFile, "SMD File access error!!")) {
    Message("Unable to get parameters! from " + Out.DataFile);
    return;
  }
  try {
    Out.points = 512;
    Out.o_points = 512;
    Out.fr = 33333;
    Out.obsrf = 75.46;
    bool hash = false;
    while (!f.Eof()) {
      rdln = NormaliseSMD(f.ReadLine());
      const std::string& l = rdln;
      if (!l.empty() && l[0] == '#') {
        hash = true;
        break;
      }
      if (KeyIs(l, "point=")) {
        Out.points = PointsOf(Val(ValueText(l, 7)));
        Out.o_points = Out.points;
      } else if (KeyIs(l, "dw=")) {
        SetFrFromDwell(Out, Val(ValueText(l, 4)));
      } else if (KeyIs(l, "sf1=")) {
        Out.obsrf = Val(ValueText(l, 5));
      } else if (KeyIs(l, "rmp=") || KeyIs(l, "rmv=") || KeyIs(l, "rpp=") || AnalysisKey(l)) {
        ProcessingLine(l);
      } else if (KeyIs(l, "p0=")) {
        Out.p0 = Val(ValueText(l, 4));
      } else if (KeyIs(l, "p1=")) {
        Out.p1 = Val(ValueText(l, 4));
      }
    }
    if (!hash) throw BadSmdFile("# missing");
    Out.Reserve(Out.points);
    // The data part: a real and an imaginary number per point, the rest of the line skipped.
    // A file that ends early or holds a word among its numbers is damaged: the points it does
    // hold would be shown as a whole FID, the rest as zeros or as the last file's values.
    const std::string& data = f.Data();
    SMDNumbers nums(data, f.Position());
    for (std::int32_t i = 1; i <= Out.points; ++i) {
      const SMDNumbers::Got re = nums.Next(Out.sigr[i]);
      const SMDNumbers::Got im = re == SMDNumbers::Number ? nums.Next(Out.sigi[i]) : re;
      if (im == SMDNumbers::Bad) throw std::ios_base::failure("SMD");
      if (im == SMDNumbers::End) {
        Message(Out.DataFile + " ends after " + I(i - 1) + " of the " + I(Out.points) + " points its header announces.");
        return;
      }
      nums.SkipLine();
    }
    File_error = false;
  } catch (const BadSmdFile&) {
    Message("# is missing in your SMD file");
  } catch (const std::ios_base::failure&) {
    Message("SMD File access error!!");
  }
  if (Out.points == 0) {
    File_error = true;
    Message("Unable to get parameters! from " + Out.DataFile);
  }
}

void DataReader::ReadSeriesParameters() {
  File_error = true;
  Out.todat = 1;
  Out.datano = 1;
  TextLines f;
  if (!OpenText(f, Out.DataFile, "SM2P File access error!!")) {
  } else {
    Out.points = 512;
    Out.o_points = 512;
    // Without a "point=" line the data file is positioned by the same default count, never by
    // the count of the file read before.
    real_points = 512;
    Out.fr = 33333;
    Out.obsrf = 75.46;
    while (!f.Eof()) {
      rdln = f.ReadLine();
      if (rdln.empty()) rdln = "***";
      const std::string& l = rdln;
      if (KeyIs(l, "point=")) {
        real_points = std::max(RoundCount(Val(ValueText(l, 7))), 0);
        SetPointsFromReal();
      } else if (KeyIs(l, "dw=")) {
        SetFrFromDwell(Out, Val(ValueText(l, 4)));
      } else if (KeyIs(l, "sf1=")) {
        Out.obsrf = Val(ValueText(l, 5));
      } else if (KeyIs(l, "p02 =") || KeyIs(l, "p12 =") || KeyIs(l, "rpp2=")) {
        // not kept in these files
      } else {
        ProcessingLine(l);
      }
    }
  }
  if (Out.points != 0) {
    File_error = false;
  } else {
    File_error = true;
    Message("Unable to get parameters! from " + Out.DataFile);
  }
}

// Reads FID nnn of a file of complex records (8 bytes: two singles; 16 bytes: two doubles),
// little-endian.
bool DataReader::ReadPairs(BinFile& f, const std::string& path, std::int32_t nnn, int recSize, const std::string& failure) {
  const std::int64_t R = real_points;
  const std::int32_t n = Out.o_points;
  if (R <= 0 || n <= 0 || n > MaxPoints) {
    Message(failure);
    return false;
  }
  const std::int64_t records = f.Size() / recSize;
  // Whole FIDs only: a last one cut short is no member of the series.
  const std::int64_t todat = std::min<std::int64_t>(records / R, INT32_MAX);
  std::int64_t first = 0;
  if (todat > 1) {
    if (!FIDInRange(nnn, todat, path)) return false;
    first = (static_cast<std::int64_t>(nnn) - 1) * R;
  }
  // A file holding less than one FID of the stated length is not what the parameters describe:
  // refused with the size they ask for.
  std::vector<std::uint8_t> buf;
  if (!ReadFIDBytes(f, path, first * recSize, (todat < 1 ? R : n) * recSize, nnn, failure, buf)) return false;
  buf.resize(static_cast<std::size_t>(n) * recSize);
  Out.todat = static_cast<std::int32_t>(std::max<std::int64_t>(todat, 1));
  for (std::int32_t k = 0; k < n; ++k) {
    const std::uint8_t* p = buf.data() + static_cast<std::size_t>(k) * recSize;
    Out.sigr[k + 1] = recSize == 8 ? F32LE(p) : F64LE(p);
    Out.sigi[k + 1] = recSize == 8 ? F32LE(p + 4) : F64LE(p + 8);
  }
  return true;
}

void DataReader::ReadSingleSeriesFid(std::int32_t nnn) {
  BinFile f;
  std::string path;
  if (!OpenCompanion(".sm2d", f, &path)) return;
  if (!ReadPairs(f, path, nnn, 8, "SM2D File access error!!")) return;
  CheckFinite(path, Out.o_points);
  File_error = false;
}

void DataReader::ReadDoubleSeriesFid(std::int32_t nnn) {
  BinFile f;
  std::string path;
  if (!OpenCompanion(".opd", f, &path)) return;
  if (!ReadPairs(f, path, nnn, 16, "OPD File access error!!")) return;
  CheckFinite(path, Out.o_points);
  File_error = false;
}

}  // namespace sorvel
