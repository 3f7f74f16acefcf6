// Chemagnetics CMX and Spinsight: text parameters (.cmp) and big-endian data (.cmd).
#include <cmath>
#include <cstring>
#include <exception>

#include "io/Reader.h"
#include "basics/Numbers.h"

namespace sorvel {

static_assert(sizeof(four_byte) == 4, "stored values are read as one block");

void DataReader::ReadChemagneticsParameters() {
  File_error = true;
  Out.datano = 1;
  spinsight = true;
  float_data = false;
  double sf2 = 0, sf3 = 0, ch1 = 0;
  // A file without a usable dwell time or frequency has none of its own: never the last file's.
  Out.fr = 0;
  Out.obsrf = 0;
  TextLines f;
  try {
    if (!OpenText(f, Out.DataFile, "CMP File access error!!")) {
    } else {
      while (!f.Eof()) {
        rdln = f.ReadByChars();
        const std::string& l = rdln;
        if (KeyIs(l, "al=")) {
          const bool kilo = !l.empty() && l.back() == 'k';
          double v = kilo ? Val(ValueText(l, 4, true)) * 1024 : Val(ValueText(l, 4));
          real_points = RoundCount(v);
          SetPointsFromReal();
        } else if (KeyIs(l, "stat")) {
          spinsight = false;
          if (l.size() >= 6 && l.substr(5, 11) == "0x8002") float_data = true;
        } else if (KeyIs(l, "dw=")) {
          const double dw = Val(ValueText(l, 4, true));
          const char unit = l.size() > 3 ? l.back() : '\0';
          double f0 = 0;
          bool known = true;
          switch (unit) {
            case 'u': f0 = 1e6 / dw; break;
            case 'm': f0 = 1e3 / dw; break;
            case 's': f0 = 1 / dw; break;
            case 'n': f0 = 1e9 / dw; break;
            default: known = false;
          }
          // A zero or absurd dwell would give an infinite width: no width then.
          if (known && std::isfinite(f0) && f0 > 0) Out.fr = f0;
        } else if (KeyIs(l, "sf1=")) {
          Out.obsrf = Val(ValueText(l, 5));
        } else if (KeyIs(l, "sf2=")) {
          sf2 = Val(ValueText(l, 5));
        } else if (KeyIs(l, "sf3=")) {
          sf3 = Val(ValueText(l, 5));
        } else if (KeyIs(l, "ch1=")) {
          ch1 = Val(ValueText(l, 5));
        } else if (ProcessingLine(l)) {
        } else if (KeyIs(l, "al2=")) {
          real_points /= 2;
          Out.points /= 2;
          Out.o_points /= 2;
        }
      }
      if (ch1 == 2) Out.obsrf = sf2;
      else if (ch1 == 3) Out.obsrf = sf3;
      File_error = false;
    }
  } catch (const std::exception&) {
    File_error = true;
    Message("Strange parameter in CMP file");
  }
  if (Out.points <= 0) {
    File_error = true;
    Message("Unable to get parameters! from " + Out.DataFile);
  }
}

void DataReader::ReadChemagneticsFid(std::int32_t nnn) {
  BinFile f;
  std::string path;
  if (!OpenCompanion(".cmd", f, &path)) return;
  const std::int64_t R = real_points;
  const std::int32_t n = Out.o_points;
  if (R <= 0 || n <= 0 || n > MaxPoints) {
    Message("CMD File access error!!");
    return;
  }
  const std::int64_t records = f.Size() / 4;
  const std::int64_t T = Round(static_cast<double>(records) * 0.5 / static_cast<double>(R));
  Out.todat = static_cast<std::int32_t>(std::min<std::int64_t>(T, 2147483647));
  const std::int64_t k = nnn;
  std::int64_t re = 0, im = R;
  if (T > 1) {
    if (!FIDInRange(nnn, T, path)) return;
    re = spinsight ? (k - 1) * R : (k - 1) * 2 * R;
    im = spinsight ? (T + k - 1) * R : (k - 1) * 2 * R + R;
  }
  // One block read per part.
  std::vector<std::uint8_t> bytes;
  auto readPart = [&](std::int64_t record, fid_data& into) {
    if (!ReadFIDBytes(f, path, record * 4, std::int64_t{n} * 4, nnn, "CMD File access error!!", bytes)) return false;
    std::vector<four_byte> X(static_cast<std::size_t>(n) + 1);
    std::memcpy(X[1].data(), bytes.data(), bytes.size());
    if (float_data) SWAP_S(std::move(X), into, n);
    else SWAP_I(std::move(X), into, n);
    return true;
  };
  if (!readPart(re, Out.sigr) || !readPart(im, Out.sigi)) return;
  if (float_data) CheckFinite(path, n);
  File_error = false;
}

}  // namespace sorvel
