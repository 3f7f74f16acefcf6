// JEOL Delta .jdf files. The program cannot write into them, so its processing lines live in a
// companion text file (.jdp), created on the first open and read on every later one.
#include <algorithm>
#include <cmath>
#include <cctype>
#include <exception>

#include "io/Reader.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"

namespace sorvel {

namespace {

constexpr std::size_t HeaderSize = 1336;
constexpr std::size_t ParamLimit = 40000;   // bytes of the parameter section looked at
constexpr std::size_t FirstRecord = 16;
constexpr std::size_t RecordSize = 64;
constexpr std::size_t LastRecordStart = 39900;
constexpr std::int64_t TailSize = 20000;    // where the pulse program is looked for

std::uint32_t U32BE(const std::uint8_t* p) { return static_cast<std::uint32_t>(I32BE(p)); }

// The parameter section of a Delta file: records of 64 bytes found by name.
class DeltaParams {
 public:
  static constexpr std::size_t NameSize = 28;
  explicit DeltaParams(std::vector<std::uint8_t> sec) : sec_(std::move(sec)) {}

  // First record whose name starts with `key`; names raised to upper case when `raise`.
  const std::uint8_t* Find(std::string_view key, bool raise) const {
    // Compared in place: hundreds of records are searched for every FID read.
    auto same = [&](const std::uint8_t* name) {
      if (key.size() > NameSize) return false;
      for (std::size_t c = 0; c < key.size(); ++c) {
        unsigned char ch = name[c];
        if (raise && ch < 128) ch = static_cast<unsigned char>(std::toupper(ch));
        if (ch != static_cast<unsigned char>(key[c])) return false;
      }
      return true;
    };
    for (std::size_t i = FirstRecord; i <= LastRecordStart && i + RecordSize <= sec_.size(); i += RecordSize)
      if (same(sec_.data() + i + 36)) return sec_.data() + i;
    return nullptr;
  }
  // The 16-byte text value of a record without the blanks and controls around it.
  static std::string TextValue(const std::uint8_t* rec) {
    std::string v(reinterpret_cast<const char*>(rec + 16), 16);
    std::size_t b = 0, e = v.size();
    while (b < e && static_cast<unsigned char>(v[b]) <= 32) ++b;
    while (e > b && static_cast<unsigned char>(v[e - 1]) <= 32) --e;
    return v.substr(b, e - b);
  }

 private:
  std::vector<std::uint8_t> sec_;
};

// Numbers of the filter lists: separated by single blanks, digits collected (other characters
// passed over) up to the next blank; after a number other than the stage count further blanks
// are skipped. False when no digits are there to convert.
bool NextNumber(const std::string& t, std::size_t& pos, bool skipBlanks, long long& out) {
  if (pos >= t.size()) return false;
  std::string digits;
  while (pos < t.size() && t[pos] != ' ') {
    if (t[pos] >= '0' && t[pos] <= '9') digits.push_back(t[pos]);
    ++pos;
  }
  if (pos < t.size()) ++pos;
  if (skipBlanks)
    while (pos < t.size() && t[pos] == ' ') ++pos;
  if (digits.empty() || digits.size() > 9) return false;
  out = std::stoll(digits);
  return true;
}

}  // namespace

void DataReader::ReadJeolDeltaCompanion() {
  const std::string path = ChangeFileExt(Out.DataFile, ".jdp");
  TextLines t;
  if (!OpenText(t, path, "jdp File access error!!")) return;
  try {
    while (!t.Eof()) {
      rdln = t.ReadLine();
      ProcessingLine(rdln);
    }
    File_error = false;
  } catch (const std::exception&) {
    Message("Strange parameter in jdp file");
  }
}

void DataReader::ReadJeolDeltaFid(std::int32_t nnn) {
  File_error = true;
  const std::string path = Out.DataFile;
  BinFile f;
  std::vector<std::uint8_t> h;
  // Without a whole header nothing else in the file can be found: stop here.
  if (!f.Open(path) || !f.ReadAt(0, HeaderSize, h)) {
    Message("Delta Paramaters access error!!");
    return;
  }
  if (h[8] != 1) {
    Message("Sorry, ECA on a non-Intel PC is not supported");
    return;
  }
  int type = h[14];
  std::int64_t width = 8;
  if (type > 64) {
    type -= 64;
    width = 4;
  }
  std::int64_t M = 0;
  switch (type) {
    case 1: M = 1; break;
    case 2: M = 32; break;
    case 12: M = 4; break;
    default:
      Message("Sorry, only 1D, Array, and 2D are supported. Yours ->" + I(type));
      return;
  }
  const int axis1 = h[24];
  const int axis2 = h[25];
  const std::int64_t R = static_cast<std::int64_t>(I32BE(&h[240])) - I32BE(&h[208]) + 1;
  std::int64_t rows = static_cast<std::int64_t>(I32BE(&h[244])) - I32BE(&h[212]) + 1;
  if (axis2 == 3) rows *= 2;
  if (R <= 0 || R > 2147483647 || rows <= 0 || rows > 2147483647) {
    Message("Unable to get parameters! from " + path);
    return;
  }
  real_points = static_cast<std::int32_t>(R);
  SetPointsFromReal();
  const std::int64_t T = I32BE(&h[180]);
  // A 1D file holds one FID whatever its second axis says; the rows of an array or a 2D set are
  // at most what the padded second axis and the file can hold.
  if (M == 1) {
    rows = 1;
  } else {
    const std::int64_t planes = axis2 == 3 ? 4 : 2;
    const std::int64_t room = std::max<std::int64_t>(f.Size() - U32BE(&h[1284]), 0) / width;
    if (T < 1 || static_cast<double>(planes) * static_cast<double>(R) * static_cast<double>(T) > static_cast<double>(room)) {
      Message("Delta FID data access error!! " + path + " holds " + SizeText(f.Size()) + ", but its header places " +
              I(planes) + " planes of " + I(T) + " rows of " + I(R) + " points there (" +
              SizeText(static_cast<std::int64_t>(std::clamp(static_cast<double>(planes * width) * static_cast<double>(R) *
                                                                   static_cast<double>(T),
                                                               0.0, 9.0e18))) +
              ").");
      return;
    }
    rows = std::min(rows, axis2 == 3 ? 2 * T : T);
  }
  Out.todat = static_cast<std::int32_t>(rows);
  Out.obsrf = F64BE(&h[1064]);
  const std::int64_t poff = U32BE(&h[1212]);
  const std::int64_t plen = U32BE(&h[1216]);
  const std::int64_t doff = U32BE(&h[1284]);

  // The parameter section is read once; a section outside the file is reported once.
  const std::int64_t take = std::min<std::int64_t>(plen, ParamLimit);
  std::vector<std::uint8_t> sec;
  if (!f.ReadAt(poff, static_cast<std::size_t>(take), sec)) {
    Message("Delta Paramaters access error!!");
    return;
  }
  const DeltaParams params(std::move(sec));

  auto GetParamVal = [&](const std::string& name) -> double {
    const std::uint8_t* rec = params.Find(name, true);
    if (!rec) {
      Message(name + "が見つからない？");
      File_error = true;
      return 1000;
    }
    int prefix = rec[6] >> 4;
    if (prefix > 7) prefix -= 16;
    double factor = 1;
    switch (prefix) {
      case -3: factor = 1e9; break;
      case -2: factor = 1e6; break;
      case -1: factor = 1e3; break;
      case 0: factor = 1; break;
      case 1: factor = 1e-3; break;
      case 2: factor = 1e-6; break;
      case 3: factor = 1e-9; break;
      case 4: factor = 1e-12; break;
      default:
        Message(name + "のユニット変->" + I(prefix));
        File_error = true;
        factor = 1;
    }
    const int scaler = I16LE(rec + 4);
    // Past a few hundred steps the factor is already infinite or zero.
    for (int k = 0; k < std::min(scaler, 400); ++k) factor *= 10;
    for (int k = 0; k < std::min(-scaler, 400); ++k) factor /= 10;
    const std::int32_t vtype = I32LE(rec + 32);
    if (vtype == 1) {
      std::uint64_t u = 0;
      for (int k = 7; k >= 0; --k) u = u << 8 | rec[16 + k];
      return static_cast<double>(static_cast<std::int64_t>(u)) * factor;
    }
    if (vtype == 2) return F64LE(rec + 16) * factor;
    Message(name + "のタイプ変？->" + I(vtype));
    File_error = true;
    return 1000;
  };

  Out.fr = GetParamVal("X_SWEEP");
  const double offset = GetParamVal("X_OFFSET");
  Out.obsrf = Out.obsrf + offset * Out.obsrf / 1e6;
  // The base frequency is 0 ppm: the carrier lies at the offset. A new ".jdp" keeps this axis.
  if (params.Find("X_OFFSET", true)) VendorAxis(offset);
  if (!std::isfinite(Out.fr) || Out.fr <= 0 || !std::isfinite(Out.obsrf) || Out.obsrf <= 0) {
    File_error = true;
    Message("Unable to get parameters! from " + path);
    return;
  }

  // The companion file of processing lines.
  const std::string jdp = ChangeFileExt(path, ".jdp");
  if (!FileExists(jdp)) {
    std::string out;
    // A file shorter than the usual tail gives what it has.
    const std::int64_t tailLen = std::min<std::int64_t>(TailSize, f.Size());
    std::vector<std::uint8_t> tail;
    if (tailLen >= 8 && f.ReadAt(f.Size() - tailLen, static_cast<std::size_t>(tailLen), tail)) {
      const std::string_view tv(reinterpret_cast<const char*>(tail.data()), tail.size());
      const std::size_t at = tv.find("filename");
      if (at != std::string_view::npos) {
        std::string stmt;
        std::size_t taken = 0;
        for (std::size_t j = at; j < tv.size() && taken < 19981; ++j, ++taken) {
          const char ch = tv[j];
          if (ch == '\r' || ch == '\n' || ch == '\0') continue;
          stmt.push_back(ch);
          if (ch == ';') {
            out += stmt + "\n";
            const bool last = stmt == "end pulse;";
            stmt.clear();
            if (last) break;
          }
        }
      }
    }
    out += "**************\n";
    // The caller adds the phase and reference lines and writes the file when it may.
    Out.newCompanion = jdp;
    Out.newCompanionHead = out;
  } else {
    ReadJeolDeltaCompanion();
  }
  File_error = true;  // the FID is still to be read

  if (const std::uint8_t* rec = params.Find("SOLVENT", true)) Out.solvent = StoredName(DeltaParams::TextValue(rec));
  if (const std::uint8_t* rec = params.Find("X_DOMAIN", true)) Out.nucleus = StoredName(DeltaParams::TextValue(rec));

  // Phase that undoes the delay of the cascaded decimation filters.
  Out.pdiz = 0;
  {
    bool ok = true;
    const std::uint8_t* dig = params.Find("DIGITAL_", false);
    if (dig && DeltaParams::TextValue(dig) == "TRUE") {
      std::vector<long long> orders, factors;
      long long N = 0;
      if (const std::uint8_t* rec = params.Find("ORDERS", true)) {
        const std::string t = DeltaParams::TextValue(rec);
        std::size_t pos = 0;
        if (!t.empty()) {
          ok = NextNumber(t, pos, false, N) && N <= 7;
          for (long long s = 0; ok && s < N; ++s) {
            long long o = 0;
            ok = NextNumber(t, pos, true, o);
            orders.push_back(o);
          }
        }
      } else {
        Message("D-Filter:Can not find ORDERS !?");
      }
      if (const std::uint8_t* rec = params.Find("FACTORS", true)) {
        const std::string t = DeltaParams::TextValue(rec);
        std::size_t pos = 0;
        for (long long s = 0; ok && s < N; ++s) {
          long long v = 0;
          ok = NextNumber(t, pos, true, v) && v > 0;
          factors.push_back(v);
        }
      } else {
        Message("D-Filter:Can not find FACTORS !?");
        if (N >= 1) ok = false;
      }
      if (ok) {
        // Group delay of each stage, (order - 1) / 2 input samples, in output points; 360 degrees
        // per point.
        double sum = 0;
        for (long long s = 0; s < N; ++s) {
          double decim = 1;
          for (long long k = s; k < N; ++k) decim *= static_cast<double>(factors[static_cast<std::size_t>(k)]);
          sum += static_cast<double>(orders[static_cast<std::size_t>(s)] - 1) / decim;
        }
        Out.pdiz = 180 * sum;
      }
    }
    if (!ok) {
      Out.pdiz = 0;
      Message("Error in analyzing the degital-filter setting");
      File_error = true;
      return;
    }
  }

  // The data section.
  const std::int64_t d0 = doff / width;
  const std::int32_t n = Out.points;
  bool told = false;
  auto readValues = [&](std::int64_t valuePos, std::int32_t count, fid_data& into, std::int32_t at) {
    std::vector<std::uint8_t> buf;
    if (!ReadFIDBytes(f, path, valuePos * width, count * width, nnn, "Delta FID data access error!!", buf))
      return !(told = true);
    for (std::int32_t k = 0; k < count; ++k) {
      const std::uint8_t* p = buf.data() + k * width;
      into[static_cast<std::size_t>(at + k)] = width == 4 ? static_cast<double>(F32LE(p)) : F64LE(p);
    }
    return true;
  };
  bool read = true;
  // Positions are checked against overflow before any arithmetic on them.
  if (static_cast<double>(d0) + 4.0 * static_cast<double>(R) * static_cast<double>(std::max<std::int64_t>(T, 1)) >
      9.0e15) {
    read = false;
  } else if (M == 1) {
    if (axis1 == 1) {
      // A real-only trace has one block: it is the real part.
      read = readValues(d0, n, Out.sigr, 1);
      std::fill(Out.sigi.begin() + 1, Out.sigi.begin() + 1 + n, 0.0);
    } else {
      read = readValues(d0, n, Out.sigi, 1) && readValues(d0 + R, n, Out.sigr, 1);
    }
  } else {
    if (Out.todat > 1 && !FIDInRange(nnn, Out.todat, path)) return;
    const std::int64_t k = Out.todat > 1 ? nnn : 1;
    std::int64_t r = 0;
    int pi = 0, pr = 1;
    if (axis2 == 1 || axis2 == 4) {
      r = k - 1;
    } else {
      r = (k + 1) / 2 - 1;
      if (axis2 == 3 && k % 2 == 0) pi = 2, pr = 3;
    }
    // Row r of plane p, gathered from its M x M submatrices a chunk of submatrices at a time.
    auto gather = [&](int plane, fid_data& into) {
      const std::int64_t start = d0 + plane * R * T;
      const std::int64_t pos = start + (r / M) * R * M + (r % M) * M;
      const std::int64_t pieces = (n + M - 1) / M;
      constexpr std::int64_t Chunk = 64;
      for (std::int64_t j0 = 0; j0 < pieces; j0 += Chunk) {
        const std::int64_t c = std::min(Chunk, pieces - j0);
        const std::int64_t first = pos + j0 * M * M;
        const std::int64_t span = (c - 1) * M * M + M;
        std::vector<std::uint8_t> buf;
        if (!f.ReadAt(first * width, static_cast<std::size_t>(span * width), buf)) return false;
        for (std::int64_t j = 0; j < c; ++j) {
          const std::int64_t got = (j0 + j) * M;
          const std::int64_t take2 = std::min<std::int64_t>(M, n - got);
          for (std::int64_t q = 0; q < take2; ++q) {
            const std::uint8_t* p = buf.data() + (j * M * M + q) * width;
            into[static_cast<std::size_t>(got + q + 1)] = width == 4 ? static_cast<double>(F32LE(p)) : F64LE(p);
          }
        }
      }
      return true;
    };
    if (r < 0 || T <= 0 || r >= T) read = false;
    else read = gather(pi, Out.sigi) && gather(pr, Out.sigr);
  }
  if (!read) {
    File_error = true;
    if (!told) Message("Delta FID data access error!!");
    return;
  }
  CheckFinite(path, n);
  File_error = false;
}

}  // namespace sorvel
