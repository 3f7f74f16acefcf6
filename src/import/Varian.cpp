// Varian VNMR: procpar (.vnp) and fid data (.vnd).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/App.h"
#include "import/FidData.h"

namespace sorvel {

namespace {

// The procpar read by characters, remembering which mark ended each line: a name line ended by
// CR is followed by its values read as numbers, one ended by LF by a value line.
class Procpar {
 public:
  explicit Procpar(const std::string& d) : d_(d) {}
  bool Eof() const { return p_ >= d_.size(); }
  std::string ReadByChars(char* ended = nullptr) {
    std::string r;
    char e = 0;
    while (p_ < d_.size()) {
      const char ch = d_[p_++];
      if (ch == '\r' || ch == '\n') {
        e = ch;
        break;
      }
      if (ch != '\0') r.push_back(ch);
    }
    if (ended) *ended = e;
    return r;
  }
  // The next whitespace-separated word, empty at the end of the file.
  std::string Word() {
    while (p_ < d_.size() && std::isspace(static_cast<unsigned char>(d_[p_]))) ++p_;
    std::string r;
    while (p_ < d_.size() && !std::isspace(static_cast<unsigned char>(d_[p_]))) r.push_back(d_[p_++]);
    return r;
  }
  // Skips the rest of the line and its end mark (CR, LF or CR LF).
  void SkipLine() {
    while (p_ < d_.size() && d_[p_] != '\r' && d_[p_] != '\n') ++p_;
    if (p_ < d_.size() && d_[p_] == '\r') ++p_;
    if (p_ < d_.size() && d_[p_] == '\n') ++p_;
  }

 private:
  const std::string& d_;
  std::size_t p_ = 0;
};

struct AccessError {};

// The text after the first blank of a line, trimmed of blanks and control characters.
std::string AfterFirstBlank(const std::string& l) {
  const auto b = l.find(' ');
  std::string v = b == std::string::npos ? l : l.substr(b + 1);
  auto bad = [](char c) { return static_cast<unsigned char>(c) <= ' '; };
  while (!v.empty() && bad(v.back())) v.pop_back();
  std::size_t k = 0;
  while (k < v.size() && bad(v[k])) ++k;
  return v.substr(k);
}

}  // namespace

void FidData::GETVNP() {
  S.datano = 1;
  S.fr = 0;
  real_points = 0;
  File_error = true;

  std::string data;
  if (!ReadWholeFile(S.DataFile, data)) {
    Message("VNP File access error!!");
    return;
  }
  Procpar t(data);
  auto setPoints = [&](long long np) {
    real_points = (np > 0 && np <= 2LL * INT32_MAX) ? static_cast<std::int32_t>(np / 2) : 0;
    SetPointsFromReal();
  };
  // A name line ended by CR: count and value follow as numbers; a bad number is an access error.
  auto crValue = [&](bool integer) -> double {
    long long n = 0;
    if (!StrToIntStrict(t.Word(), n)) throw AccessError{};  // the count of values
    const std::string w = t.Word();
    t.SkipLine();
    double v = 0;
    if (integer) {
      if (!StrToIntStrict(w, n)) throw AccessError{};
      return static_cast<double>(n);
    }
    if (!StrToFloatStrict(w, v) || !std::isfinite(v)) throw AccessError{};
    return v;
  };
  try {
    while (!t.Eof()) {
      char ended = 0;
      rdln = t.ReadByChars(&ended);
      const std::string& l = rdln;
      const bool cr = ended == '\r';
      if (KeyIs(l, "np")) {
        if (cr) setPoints(static_cast<long long>(crValue(true)));
        else setPoints(StrToIntOrThrow(AfterFirstBlank(t.ReadByChars())));
      } else if (KeyIs(l, "sw ")) {
        S.fr = cr ? crValue(false) : StrToFloatOrThrow(AfterFirstBlank(t.ReadByChars()));
      } else if (KeyIs(l, "sfrq")) {
        S.obsrf = cr ? crValue(false) : StrToFloatOrThrow(AfterFirstBlank(t.ReadByChars()));
      } else if (KeyIs(l, "rmp=") || KeyIs(l, "rmv=") || KeyIs(l, "rmp1=") || KeyIs(l, "rmv1=") ||
                 KeyIs(l, "p0 =") || KeyIs(l, "p1 =") || KeyIs(l, "rpp=")) {
        ProcessingLine(l);
      }
    }
  } catch (const AccessError&) {
    Message("VNP File access error!!");
    File_error = S.points <= 0 || S.fr == 0;
    return;
  }
  File_error = false;
  if (S.points <= 0 || S.fr == 0) {
    File_error = true;
    Message("Unable to get parameters! from " + S.DataFile);
  }
}

void FidData::GETVND(std::uint16_t nnn) {
  BinFile f;
  std::string path;
  if (!OpenCompanion(".vnd", f, &path)) return;
  File_error = true;
  std::uint8_t head[32];
  if (!f.ReadAt(0, sizeof head, head)) {
    Message("VND File access error!!");
    return;
  }
  const int status = static_cast<std::uint16_t>(I16BE(head + 26));
  if (status != 0x45 && status != 0x49 && status != 0xC9) {
    Message("VND File format is unacceptable!");
    return;
  }
  if (real_points <= 0 || S.o_points <= 0) {
    Message("VND File access error!!");
    return;
  }
  // A 32-byte file header, then per FID a 28-byte block header and R complex pairs: count the
  // FIDs that are wholly in the file.
  const std::int64_t perFid = 8LL * real_points + 28;
  const auto todat = static_cast<std::int32_t>(std::min<std::int64_t>(std::max<std::int64_t>(f.Size() - 32, 0) / perFid, INT32_MAX));
  if (todat < 1) {  // not even one whole FID: a cut file
    Message("VND File access error!!");
    return;
  }
  std::int64_t pos = 60;
  if (todat > 1) {
    if (nnn < 1 || nnn > todat) {
      Message("No FID " + std::to_string(nnn) + " in " + path + ": it holds " + std::to_string(todat) + ".");
      return;
    }
    pos += (nnn - 1) * perFid;
  }
  std::vector<std::uint8_t> buf;
  if (!f.ReadAt(pos, 8u * static_cast<std::size_t>(S.o_points), buf)) {
    Message("VND File access error!!");
    return;
  }
  const bool ints = status == 0x45;
  std::vector<double> v(2u * static_cast<std::size_t>(S.o_points));
  for (std::size_t k = 0; k < v.size(); ++k) {
    const std::uint8_t* p = buf.data() + 4 * k;
    v[k] = ints ? static_cast<double>(I32BE(p)) : static_cast<double>(F32BE(p));
    if (!std::isfinite(v[k])) {
      Message(path + " holds values that are not numbers.");
      return;
    }
  }
  for (std::int32_t j = 1; j <= S.o_points; ++j) {
    S.sigr[j] = v[2 * j - 2];
    S.sigi[j] = -v[2 * j - 1];
  }
  S.todat = todat;
  File_error = false;
}

}  // namespace sorvel
