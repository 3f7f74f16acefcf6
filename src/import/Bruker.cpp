// Bruker: acqus text (.dmp) and fid/ser data (.dmd).
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/App.h"
#include "import/FidData.h"

namespace sorvel {

namespace {

// Points of filter delay by DECIM for DSPFVS 10..13 (0: no entry).
struct DelayRow {
  int decim;
  int v[4];
};
constexpr DelayRow kDelay[] = {
    {2, {45, 46, 46, 3}},     {3, {34, 37, 37, 3}},     {4, {67, 48, 48, 3}},     {6, {59, 50, 50, 3}},
    {8, {69, 53, 53, 3}},     {12, {60, 70, 70, 3}},    {16, {70, 72, 72, 3}},    {24, {61, 70, 70, 3}},
    {32, {70, 73, 72, 3}},    {48, {61, 71, 71, 3}},    {64, {70, 73, 72, 3}},    {96, {62, 71, 71, 3}},
    {128, {70, 73, 73, 0}},   {192, {62, 71, 71, 0}},   {256, {70, 72, 72, 0}},   {384, {62, 72, 72, 0}},
    {512, {70, 72, 72, 0}},   {768, {62, 72, 72, 0}},   {1024, {70, 72, 72, 0}},  {1536, {62, 72, 72, 0}},
    {2048, {70, 72, 72, 0}},
};

int TableDelay(double decim, long long dspfvs) {
  // Newer firmware may write a DECIM that is not a whole number; the table has no such row.
  if (decim != std::floor(decim)) return 0;
  for (const auto& r : kDelay)
    if (r.decim == decim) return r.v[dspfvs - 10];
  return 0;
}

}  // namespace

void FidData::GETDMP() {
  S.datano = 1;
  S.LF_Point = 0;
  GroupDelay = 0;
  double DECIM = 0, GRPDLY = 0;
  long long DSPFVS = 0;
  // A file without these lines is read with the usual defaults, never with the last file's.
  endian = 0;
  D_size = 4;
  real_points = 0;
  File_error = true;

  TextLines t;
  if (!t.Open(S.DataFile)) {
    Message("DMP File access error!!");
    return;
  }
  while (!t.Eof()) {
    rdln = t.ReadByChars();
    const std::string& l = rdln;
    if (KeyIs(l, "##$TD=")) {
      RealPointsFromTD(ValueText(l, 7));
    } else if (KeyIs(l, "##$BYTORDA=")) {
      endian = StrToIntOrThrow(ValueText(l, 12)) != 0 ? 1 : 0;
    } else if (KeyIs(l, "##$DECIM=")) {
      DECIM = StrToFloatOrThrow(ValueText(l, 10));
    } else if (KeyIs(l, "##$DSPFVS=")) {
      DSPFVS = StrToIntOrThrow(ValueText(l, 11));
    } else if (KeyIs(l, "##$DTYPA=")) {
      D_size = StrToIntOrThrow(ValueText(l, 11)) == 2 ? 8 : 4;
    } else if (KeyIs(l, "##$GRPDLY=")) {
      GRPDLY = StrToFloatOrThrow(ValueText(l, 11));
    } else if (KeyIs(l, "##$SW_h=")) {
      S.fr = StrToFloatOrThrow(ValueText(l, 9));
    } else if (KeyIs(l, "##$SFO1=")) {
      S.obsrf = StrToFloatOrThrow(ValueText(l, 9));
    } else if (KeyIs(l, "rmp=") || KeyIs(l, "rmv=") || KeyIs(l, "rmp1=") || KeyIs(l, "rmv1=") ||
               KeyIs(l, "p0 =") || KeyIs(l, "p1 =") || KeyIs(l, "rpp=")) {
      ProcessingLine(l);
    }
  }
  File_error = false;

  if (S.points <= 0) {
    File_error = true;
    Message("Unable to get parameters! from " + S.DataFile);
    return;
  }

  if (DSPFVS >= 10 && DSPFVS <= 13) {
    S.LF_Point = TableDelay(DECIM, DSPFVS);
    GroupDelay = S.LF_Point;
  } else {
    GroupDelay = GRPDLY;
    const double g = std::clamp(GRPDLY, -static_cast<double>(MaxPoints), static_cast<double>(MaxPoints));
    S.LF_Point = static_cast<std::int32_t>(Round(g));
  }
}

void FidData::GETDMD(std::uint16_t nnn) {
  BinFile f;
  std::string path;
  if (!OpenCompanion(".dmd", f, &path)) return;
  File_error = true;
  if (real_points <= 0 || S.o_points <= 0 || (D_size != 4 && D_size != 8)) {
    Message("DMD File access error!!");
    return;
  }
  // Each FID fills whole 1024-byte blocks; the last one of a file may come without its padding.
  const std::int64_t stored = 2LL * real_points * D_size;
  const std::int64_t perFid = ((stored - 1) / 1024 + 1) * 1024;
  std::int64_t n = f.Size() / perFid;
  if (f.Size() % perFid >= stored) ++n;
  const auto todat = static_cast<std::int32_t>(std::min<std::int64_t>(n, INT32_MAX));
  if (todat < 1) {  // not even one whole FID: a cut file
    Message("DMD File access error!!");
    return;
  }

  std::int64_t pos = 0;
  if (todat > 1) {
    if (nnn < 1 || nnn > todat) {
      Message("No FID " + std::to_string(nnn) + " in " + path + ": it holds " + std::to_string(todat) + ".");
      return;
    }
    pos = (nnn - 1) * perFid;
  }

  const std::size_t bytes = 2u * static_cast<std::size_t>(S.o_points) * static_cast<std::size_t>(D_size);
  std::vector<std::uint8_t> buf;
  if (!f.ReadAt(pos, bytes, buf)) {
    Message("DMD File access error!!");
    return;
  }
  // Decode fully before touching the signal, so a bad value leaves the last FID in place.
  std::vector<double> v(2u * static_cast<std::size_t>(S.o_points));
  const std::uint8_t* p = buf.data();
  for (double& x : v) {
    if (D_size == 8) x = endian ? F64BE(p) : F64LE(p);
    else x = endian ? I32BE(p) : I32LE(p);
    p += D_size;
    if (!std::isfinite(x)) {
      Message(path + " holds values that are not numbers.");
      return;
    }
  }
  for (std::int32_t j = 1; j <= S.o_points; ++j) {
    S.sigr[j] = v[2 * j - 2];
    S.sigi[j] = v[2 * j - 1];
  }
  S.todat = todat;
  File_error = false;
}

}  // namespace sorvel
