// Tecmag TNT files.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "io/Reader.h"

namespace sorvel {

namespace {
constexpr std::int64_t kDataStart = 1056;  // past the 1024-byte TMAG block and the DATA tag
}

void DataReader::ReadTecmagFid(std::int32_t nnn) {
  File_error = true;
  const std::string& path = Out.DataFile;
  BinFile f;
  const bool opened = f.Open(path);
  std::uint8_t h[332];
  std::int64_t count = Out.todat;
  if (!opened || !f.ReadAt(0, sizeof h, h)) {
    Message("Appolo Paramaters access error!!");
  } else {
    count = I32LE(h + 24);
    // The observed channel is a 16-bit number; the bytes after it belong to other fields.
    int c = I16LE(h + 216);
    if (c < 1 || c > 4) c = 1;
    eight_byte x{};
    four_byte a{}, b{};
    auto f64 = [&](std::size_t at) {
      std::copy_n(h + at, 4, a.begin());
      std::copy_n(h + at + 4, 4, b.begin());
      Two4to8(x, a, b);
      return F64LE(x.data());
    };
    const double obsrf = f64(96 + 8 * static_cast<std::size_t>(c));
    const double fr = 1 / f64(292);
    if (!std::isfinite(obsrf) || !std::isfinite(fr)) {
      Message("Appolo Paramaters access error!!");
      return;
    }
    Out.obsrf = obsrf;
    Out.fr = fr;
    real_points = I32LE(h + 52);
    SetPointsFromReal();
  }
  if (!opened || real_points <= 0 || Out.points <= 0) {
    Message("Appolo FID data access error!!");
    return;
  }
  // A count the file cannot hold (negative, zero or beyond its size) is cut to what it holds.
  std::int64_t dataBytes = std::max<std::int64_t>(f.Size() - kDataStart, 0);
  std::uint8_t tag[12];
  if (f.ReadAt(kDataStart - 12, sizeof tag, tag) && std::memcmp(tag, "DATA", 4) == 0 && I32LE(tag + 8) >= 0)
    dataBytes = std::min<std::int64_t>(dataBytes, I32LE(tag + 8));  // other blocks follow the data
  const std::int64_t fits = dataBytes / (8LL * real_points);
  Out.todat = static_cast<std::int32_t>(std::clamp<std::int64_t>(count, 1, std::max<std::int64_t>(fits, 1)));
  std::int64_t first = 0;
  if (Out.todat >= 2) {
    if (!FIDInRange(nnn, Out.todat, path)) return;
    first = static_cast<std::int64_t>(nnn - 1) * real_points;
  }
  const std::size_t n = static_cast<std::size_t>(Out.points);
  std::vector<std::uint8_t> buf;
  if (!ReadFIDBytes(f, path, kDataStart + 8 * first, 8LL * Out.points, nnn, "Appolo FID data access error!!", buf))
    return;
  for (std::size_t k = 0; k < 2 * n; ++k) {
    if (!std::isfinite(F32LE(buf.data() + 4 * k))) {
      Message(path + " holds values that are not numbers.");
      return;
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    Out.sigr[k + 1] = F32LE(buf.data() + 8 * k);
    Out.sigi[k + 1] = -static_cast<double>(F32LE(buf.data() + 8 * k + 4));
  }
  File_error = false;
}

}  // namespace sorvel
