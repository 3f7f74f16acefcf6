// JEOL GX (.gxp/.gxd), ALICE (.als) and Alpha (.nmf, recognised only).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/Reader.h"
#include "basics/Numbers.h"
#include "basics/Paths.h"

namespace sorvel {

namespace {

// Thrown by the helpers below and caught by the catch-all in ReadJeolGXParameters, so any
// non-finite or out-of-range header value ends the whole parse with one message.
struct StrangeParameter {};

// The number in the fixed columns `from`..`to` (1-based) of a spectrometer line.
double Columns(std::string_view l, std::size_t from, std::size_t to) {
  // A start column past the line's end would make substr throw, so a short line is given the value
  // of an empty text instead.
  if (from - 1 >= l.size()) return Val("");
  // substr clips at the line's end, so a line ending inside the columns yields only the characters
  // present; for columns 7..17 it takes up to 11 characters from index 6.
  return Val(l.substr(from - 1, to - from + 1));
}

double Finite(double v) {
  if (!std::isfinite(v)) throw StrangeParameter{};
  return v;
}

// Stored values per FID to complex points; a count beyond 32 bits is a strange parameter.
std::int32_t HalfCount(double v) {
  // The bound keeps the halved count below INT32_MAX; for example 16384 stored values give 8192
  // complex points.
  if (!std::isfinite(v) || v < 0 || v > 4.0e9) throw StrangeParameter{};
  return static_cast<std::int32_t>(Round(v) / 2);
}

}  // namespace

void DataReader::ReadJeolGXParameters() {
  // HB200 is false unless a MACHINE line turns up, and it decides the sign of the imaginary parts
  // in ReadJeolGXFid.
  HB200 = false;
  // File_error stays true on every early return and is cleared only after the whole file has been
  // parsed.
  File_error = true;
  // The observe frequency starts at zero because OBFRQ, OBFIN and OBSET each add their part, so
  // their order in the file does not matter.
  Out.obsrf = 0;
  Out.fr = 0;  // a file without a width has none: never the last file's
  Out.datano = 1;

  TextLines t;
  if (!OpenText(t, Out.DataFile, "GXP File access error!!")) return;
  try {
    while (!t.Eof()) {
      rdln = t.ReadLine();
      const std::string& l = rdln;
      if (KeyIs(l, "POINT")) {
        real_points = HalfCount(Columns(l, 7, 17));
        SetPointsFromReal();
      } else if (KeyIs(l, "point=")) {
        real_points = HalfCount(Val(ValueText(l, 7)));
        SetPointsFromReal();
      } else if (KeyIs(l, "dw=")) {
        // The width is 1e6 over the dwell, so dw=50 gives 20000; dw=0 gives infinity, which Finite
        // turns into the strange-parameter message.
        Out.fr = Finite(1e6 / Val(ValueText(l, 4)));
      } else if (KeyIs(l, "sf1=")) {
        Out.obsrf = Finite(Val(ValueText(l, 5)));
      } else if (KeyIs(l, "FREQU")) {
        Out.fr = Finite(Columns(l, 7, 17));
      } else if (KeyIs(l, "OBFIN")) {
        // OBFIN adds a millionth of its value, OBSET a thousandth and OBFRQ the whole value, so
        // 100, 500 and 250 sum to 100.50025.
        Out.obsrf = Finite(Out.obsrf + Columns(l, 7, 17) * 1e-6);
      } else if (KeyIs(l, "OBFRQ")) {
        Out.obsrf = Finite(Out.obsrf + Columns(l, 7, 17));
      } else if (KeyIs(l, "OBSET")) {
        Out.obsrf = Finite(Out.obsrf + Columns(l, 7, 17) / 1000);
      } else if (ProcessingLine(l)) {
      } else if (KeyIs(l, "MACHINE")) {
        // Reached only when ProcessingLine did not take the line.
        HB200 = true;
      }
    }
  } catch (...) {
    Message("Strange parameter in GXP file");
    File_error = true;
    return;
  }
  File_error = false;
  // A file that parsed cleanly is still refused when it gave no positive point count or no observe
  // frequency.
  if (Out.points <= 0 || Out.obsrf == 0) {
    File_error = true;
    Message("Unable to get points or obsrf from " + Out.DataFile);
  }
}

void DataReader::ReadJeolGXFid(std::int32_t nnn) {
  BinFile f;
  std::string path;
  if (!OpenCompanion(".gxd", f, &path)) return;
  File_error = true;
  // real_points and o_points come from ReadJeolGXParameters, which must run before this.
  if (real_points <= 0 || Out.o_points <= 0) {
    Message("GXD File access error!!");
    return;
  }
  const std::int64_t records = f.Size() / 8;
  // Each record is 8 bytes, two 32-bit integers. A 65536-byte file has 8192 records, and with 4096
  // points per FID that makes 2 FIDs.
  const auto todat = static_cast<std::int32_t>(std::min<std::int64_t>(Round(static_cast<double>(records) / real_points), INT32_MAX));
  std::int64_t pos = 0;
  // With a single FID the read starts at byte 0 and nnn is not checked.
  if (todat > 1) {
    if (!FIDInRange(nnn, todat, path)) return;
    // FID 3 of 4096 points starts at 2 × 4096 × 8 = 65536 bytes.
    pos = static_cast<std::int64_t>(nnn - 1) * real_points * 8;
  }
  std::vector<std::uint8_t> buf;
  if (!ReadFIDBytes(f, path, pos, 8LL * Out.o_points, nnn, "GXD File access error!!", buf)) return;
  // The imaginary parts are negated unless a MACHINE line was seen.
  const double sign = HB200 ? 1.0 : -1.0;
  for (std::int32_t i = 1; i <= Out.o_points; ++i) {
    const std::uint8_t* p = buf.data() + 8 * static_cast<std::size_t>(i - 1);
    Out.sigr[i] = I32LE(p);
    Out.sigi[i] = sign * I32LE(p + 4);
  }
  Out.todat = todat;
  File_error = false;
}

void DataReader::ReadJeolAliceFid(std::int32_t nnn) {
  File_error = true;
  const std::string name = ChangeFileExt(Out.DataFile, ".als");
  BinFile f;
  const bool opened = f.Open(name);
  std::uint8_t h[2560];
  // The header is the first 2560 bytes of the .als file.
  if (!opened || !f.ReadAt(0, sizeof h, h)) {
    Message("ALS Paramaters access error!!");
  } else {
    // "1.00" marks the old layout; later versions moved the fields from byte 858 on by 176.
    const std::size_t o = std::memcmp(h + 98, "1.00", 4) == 0 ? 0 : 176;
    const double mhz = F32LE(h + 858 + o), khz = F32LE(h + 862 + o), hz = F32LE(h + 866 + o);
    // 100, 500 and 250 give 100 + 0.5 + 0.00025 = 100.50025.
    const double obsrf = mhz + khz / 1000 + hz / 1e6;
    const double fr = F32LE(h + 1222 + o);
    if (!std::isfinite(obsrf) || !std::isfinite(fr)) {
      Message("ALS Paramaters access error!!");
      return;
    }
    Out.obsrf = obsrf;
    Out.fr = fr;
    real_points = I32LE(h + 1210 + o);
    SetPointsFromReal();
  }
  if (!opened || real_points <= 0 || Out.points <= 0) {
    Message("ALS FID access error!!");
    return;
  }
  // The data are 4-byte values after 640 header values (2560 bytes), and each FID holds R real
  // values then R imaginary ones. For example, 2560 + 16384 bytes with R = 1024 give (4736 − 640)
  // / 2048 = 2 FIDs; a file shorter than its header clamps to 0.
  const std::int64_t records = f.Size() / 4;
  const std::int64_t perFid = 2LL * real_points;
  const auto todat = static_cast<std::int32_t>(
      std::clamp<std::int64_t>(Round(static_cast<double>(records - 640) / static_cast<double>(perFid)), 0, INT32_MAX));
  std::int64_t rec = 640;
  if (todat >= 2) {
    if (!FIDInRange(nnn, todat, name)) return;
    rec += (nnn - 1) * perFid;
  }
  // R real values, then R imaginary ones: a FID cut to MaxPoints points still finds its imaginary
  // part at value R.
  const std::size_t n = static_cast<std::size_t>(Out.points);
  std::vector<std::uint8_t> re, im;
  if (!ReadFIDBytes(f, name, rec * 4, 4LL * Out.points, nnn, "ALS FID access error!!", re) ||
      !ReadFIDBytes(f, name, (rec + real_points) * 4, 4LL * Out.points, nnn, "ALS FID access error!!", im))
    return;
  for (std::size_t k = 0; k < n; ++k) {
    // Every value is checked before any is stored, so a FID holding a non-number leaves Out's
    // signal untouched.
    if (!std::isfinite(F32LE(re.data() + 4 * k)) || !std::isfinite(F32LE(im.data() + 4 * k))) {
      Message(name + " holds values that are not numbers.");
      return;
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    Out.sigr[k + 1] = F32LE(re.data() + 4 * k);
    // As in GX files without a MACHINE line, the imaginary parts are stored negated.
    Out.sigi[k + 1] = -static_cast<double>(F32LE(im.data() + 4 * k));
  }
  Out.todat = todat;
  File_error = false;
}

void DataReader::ReadJeolAlphaFid(std::int32_t nnn) {
  (void)nnn;
  // Alpha files are recognised but never read: this always leaves File_error set and shows a
  // message.
  File_error = true;
  Message("Alphaは未だ出来てない・・・");
}

}  // namespace sorvel
