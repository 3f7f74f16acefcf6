// Varian VNMR: procpar (.vnp) and fid data (.vnd).
#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "io/Reader.h"
#include "basics/TextFormat.h"

namespace sorvel {

namespace {

// The procpar read by characters, remembering which mark ended each line: a name line ended by
// CR is followed by its values read as numbers, one ended by LF by a value line.
class Procpar {
 public:
  explicit Procpar(const std::string& d) : d_(d) {}
  bool Eof() const { return p_ >= d_.size(); }
  const std::string& Data() const { return d_; }
  std::size_t Position() const { return p_; }
  std::string ReadByChars(char* ended = nullptr) { return TakeLineByChars(d_, p_, ended); }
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

VarianStatus DecodeVarianStatus(std::uint16_t s) {
  VarianStatus v;
  v.data = (s & 0x1) != 0;
  v.spectrum = (s & 0x2) != 0;
  v.int32 = (s & 0x4) != 0;
  v.float32 = (s & 0x8) != 0;
  v.complex = (s & 0x10) != 0;
  v.hypercomplex = (s & 0x20) != 0;
  return v;
}

void DataReader::ReadVarianParameters() {
  Out.datano = 1;
  Out.fr = 0;
  real_points = 0;
  File_error = true;
  const std::string path = ParameterFile();
  // The spectrometer's referencing: the reference line rfl Hz from the right edge is rfp Hz, and
  // 0 ppm lies at reffrq MHz. NaN: not in the file.
  const double none = std::nan("");
  double rfl = none, rfp = none, reffrq = none;

  TextLines text;
  if (!OpenText(text, path, "VNP File access error!!")) return;
  Procpar t(text.Data());
  auto setPoints = [&](long long np) {
    real_points = (np > 0 && np <= 2LL * INT32_MAX) ? static_cast<std::int32_t>(np / 2) : 0;
    SetPointsFromReal();
  };
  // A name line ended by CR: count and value follow as numbers; a bad number is an access error.
  auto crWord = [&]() {
    long long n = 0;
    if (!StrToIntStrict(t.Word(), n)) throw AccessError{};  // the count of values
    std::string w = t.Word();
    t.SkipLine();
    return w;
  };
  auto crInteger = [&]() {
    long long n = 0;
    if (!StrToIntStrict(crWord(), n)) throw AccessError{};
    return n;
  };
  auto crReal = [&]() {
    double v = 0;
    if (!StrToFloatStrict(crWord(), v) || !std::isfinite(v)) throw AccessError{};
    return v;
  };
  std::size_t lineStart = 0;
  try {
    while (!t.Eof()) {
      char ended = 0;
      lineStart = t.Position();
      rdln = t.ReadByChars(&ended);
      const std::string& l = rdln;
      const bool cr = ended == '\r';
      if (KeyIs(l, "np")) {
        if (cr) setPoints(crInteger());
        else setPoints(StrToIntOrThrow(AfterFirstBlank(t.ReadByChars())));
      } else if (KeyIs(l, "sw ")) {
        Out.fr = cr ? crReal() : StrToFloatOrThrow(AfterFirstBlank(t.ReadByChars()));
      } else if (KeyIs(l, "sfrq")) {
        Out.obsrf = cr ? crReal() : StrToFloatOrThrow(AfterFirstBlank(t.ReadByChars()));
      } else if (KeyIs(l, "solvent ") || KeyIs(l, "tn ")) {
        // A string parameter: its count and quoted value on the next line.
        (KeyIs(l, "tn ") ? Out.nucleus : Out.solvent) = StoredName(cr ? crWord() : AfterFirstBlank(t.ReadByChars()));
      } else if (KeyIs(l, "rfl ") || KeyIs(l, "rfp ") || KeyIs(l, "reffrq ")) {
        // Only for the default axis: a value that does not read is left out.
        double v = none;
        if (cr) {
          long long count = 0;
          const std::string c = t.Word(), w = t.Word();
          t.SkipLine();
          if (!StrToIntStrict(c, count) || !StrToFloatStrict(w, v)) v = none;
        } else if (!StrToFloatStrict(AfterFirstBlank(t.ReadByChars()), v)) {
          v = none;
        }
        (KeyIs(l, "rfl ") ? rfl : KeyIs(l, "rfp ") ? rfp : reffrq) = v;
      } else if (KeyIs(l, "rmp=") || KeyIs(l, "rmv=") || KeyIs(l, "rmp1=") || KeyIs(l, "rmv1=") ||
                 KeyIs(l, "p0 =") || KeyIs(l, "p1 =") || KeyIs(l, "rpp=") || AnalysisKey(l)) {
        ProcessingLine(l);
      }
    }
  } catch (const AccessError&) {
    Message("VNP File access error!!");
    File_error = Out.points <= 0 || Out.fr == 0;
    return;
  } catch (const ConvertError& e) {
    // Which file and parameter: the value alone does not tell the user where to look.
    throw ConvertError(path + " line " + I(LineNumber(t.Data(), lineStart)) + ", " + Shown(rdln.substr(0, rdln.find(' '))) +
                       ": " + e.what());
  }
  File_error = false;
  if (Out.points <= 0 || Out.fr == 0) {
    File_error = true;
    Message("Unable to get parameters! from " + path);
    return;
  }
  if (!CheckParameter(path, "sw (Hz)", Out.fr, 1e-3, 1e9) || !CheckParameter(path, "sfrq (MHz)", Out.obsrf, 1e-3, 1e6))
    return;
  // The right edge of the spectrum is at (rfp - rfl) Hz from 0 ppm, its centre sw/2 above that.
  const bool lines = std::isfinite(rfl) && std::isfinite(rfp);
  if (lines) {
    const double offset = Out.fr / 2 - rfl + rfp;  // Hz from 0 ppm to the carrier
    const double zero = std::isfinite(reffrq) && reffrq > 0 ? reffrq : Out.obsrf - offset * 1e-6;
    if (zero > 0) VendorAxis(offset / zero);
  } else if (std::isfinite(reffrq) && reffrq > 0 && Out.obsrf > 0) {
    VendorAxis((Out.obsrf / reffrq - 1) * 1e6);
  }
}

void DataReader::ReadVarianFid(std::int32_t nnn) {
  BinFile f;
  std::string path;
  if (!OpenCompanion(".vnd", f, &path)) return;
  File_error = true;
  std::uint8_t head[60] = {};
  if (!f.ReadAt(0, 32, head)) {
    Message("VND File access error!!");
    return;
  }
  // The file header says what the file holds; some consoles leave its data bit unset and set it
  // in the block headers only, so the first block header decides then.
  const VarianStatus file = DecodeVarianStatus(static_cast<std::uint16_t>(I16BE(head + 26)));
  VarianStatus block;
  if (f.ReadAt(32, 28, head + 32)) block = DecodeVarianStatus(static_cast<std::uint16_t>(I16BE(head + 34)));
  if (file.spectrum || (!file.data && block.data && block.spectrum)) {
    Message(path + " holds transformed data (a spectrum), not an FID: only FIDs are read.");
    return;
  }
  if (!file.data && !block.data) {
    Message("VND File format is unacceptable!");
    return;
  }
  const VarianStatus& st = file.data ? file : block;
  const int ebytes = st.float32 || st.int32 ? 4 : 2;
  if (real_points <= 0 || Out.o_points <= 0) {
    Message("VND File access error!!");
    return;
  }
  // The layout from the header when it describes these data: blocks of `ntraces` FIDs, each
  // block behind `nbheaders` headers of 28 bytes. Otherwise one FID per block after one header.
  const std::int64_t nblocks = I32BE(head), ntraces = I32BE(head + 4), np = I32BE(head + 8),
                     hebytes = I32BE(head + 12), tbytes = I32BE(head + 16), bbytes = I32BE(head + 20),
                     nbheaders = I32BE(head + 28);
  if (hebytes != 0 && hebytes != ebytes) {
    Message("VND File format is unacceptable!");
    return;
  }
  std::int64_t traceBytes = 2LL * ebytes * real_points, perTrace = 1, headerBytes = 28, blockBytes = traceBytes + 28;
  const bool described =
      np == 2LL * real_points && hebytes == ebytes && tbytes == traceBytes && ntraces >= 1 && nbheaders >= 1 &&
      nbheaders < 1000 && ntraces < (1 << 24) && bbytes == ntraces * tbytes + 28 * nbheaders;
  if (described) {
    perTrace = ntraces;
    headerBytes = 28 * nbheaders;
    blockBytes = bbytes;
  }
  // Count the FIDs that are wholly in the file (a header may promise more than was written).
  const std::int64_t body = std::max<std::int64_t>(f.Size() - 32, 0);
  std::int64_t traces = body / blockBytes * perTrace;
  const std::int64_t rest = body % blockBytes;
  if (rest >= headerBytes + traceBytes) traces += (rest - headerBytes) / traceBytes;
  if (described && nblocks > 0) traces = std::min(traces, nblocks * perTrace);
  const auto todat = static_cast<std::int32_t>(std::min<std::int64_t>(traces, INT32_MAX));
  std::int64_t k = 0;
  if (todat > 1) {
    if (!FIDInRange(nnn, todat, path)) return;
    k = nnn - 1;
  }
  // Not even one whole FID (a cut file, or an np the file cannot hold) is refused with the sizes.
  const std::int64_t pos = 32 + (k / perTrace) * blockBytes + headerBytes + (k % perTrace) * traceBytes;
  std::vector<std::uint8_t> buf;
  if (!ReadFIDBytes(f, path, pos, todat < 1 ? traceBytes : 2LL * ebytes * Out.o_points, nnn, "VND File access error!!",
                    buf))
    return;
  std::vector<double> v(2u * static_cast<std::size_t>(Out.o_points));
  for (std::size_t j = 0; j < v.size(); ++j) {
    const std::uint8_t* p = buf.data() + ebytes * j;
    v[j] = st.float32 ? static_cast<double>(F32BE(p)) : st.int32 ? static_cast<double>(I32BE(p)) : I16BE(p);
    if (!std::isfinite(v[j])) {
      Message(path + " holds values that are not numbers.");
      return;
    }
  }
  for (std::int32_t j = 1; j <= Out.o_points; ++j) {
    Out.sigr[j] = v[2 * j - 2];
    Out.sigi[j] = -v[2 * j - 1];
  }
  Out.todat = todat;
  File_error = false;
}

}  // namespace sorvel
