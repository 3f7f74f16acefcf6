// JCAMP-DX FIDs: NTUPLES with a real and an imaginary page of plain numbers.
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "app/App.h"
#include "import/FidData.h"

namespace sorvel {

namespace {

// The comma-separated field `k` (0-based) of `text`; empty when there is none.
std::string Field(std::string_view text, int k) {
  std::size_t b = 0;
  for (int i = 0; i < k; ++i) {
    const auto c = text.find(',', b);
    if (c == std::string_view::npos) return {};
    b = c + 1;
  }
  const auto e = text.find(',', b);
  return std::string(text.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b));
}

enum class PartRead { ok, notPlain, notFinite };

// One page of data after its "##PAGE" line: declaration lines ("##...") are passed over, then
// each line gives an abscissa followed by values, until `n` values are read or the next "##"
// line. Missing values stay 0.
// `atPage` tells whether it stopped on the next "##PAGE" line.
PartRead ReadPage(TextLines& t, std::vector<double>& out, std::size_t n, bool& atPage) {
  out.assign(n, 0.0);
  atPage = false;
  std::size_t got = 0;
  bool data = false;
  while (!t.Eof() && got < n) {
    std::string l = t.ReadLine();
    if (KeyIs(l, "##")) {
      if (!data) continue;
      atPage = KeyIs(l, "##PAGE");
      break;
    }
    if (const auto c = l.find("$$"); c != std::string::npos) l.resize(c);
    std::size_t p = 0;
    bool abscissa = true;
    while (got < n) {
      while (p < l.size() && (l[p] == ' ' || l[p] == '\t')) ++p;
      if (p >= l.size()) break;
      std::size_t e = p;
      while (e < l.size() && l[e] != ' ' && l[e] != '\t') ++e;
      double v = 0;
      if (!StrToFloatStrict(std::string_view(l).substr(p, e - p), v)) return PartRead::notPlain;
      if (!std::isfinite(v)) return PartRead::notFinite;
      data = true;
      if (!abscissa) out[got++] = v;
      abscissa = false;
      p = e;
    }
  }
  return PartRead::ok;
}

// Moves past the next line that begins with "##PAGE"; false when there is none.
bool NextPage(TextLines& t) {
  while (!t.Eof())
    if (KeyIs(t.ReadLine(), "##PAGE")) return true;
  return false;
}

}  // namespace

void FidData::GETDX(std::uint16_t nnn) {
  (void)nnn;  // a .dx file holds one FID
  File_error = true;
  S.datano = 1;
  S.todat = 1;
  // A file without a spectral width is refused instead of showing the last file's.
  S.fr = 0;
  real_points = 0;
  double R1 = 1, I1 = 1, O = 0;
  bool first = false;
  bool multiDim = false;
  const std::string& path = S.DataFile;

  TextLines t;
  if (!t.Open(path)) {
    Message("DX parameter access error!!");
    return;
  }
  while (!t.Eof()) {
    rdln = t.ReadByChars();
    const std::string& l = rdln;
    if (KeyIs(l, "##$TD=")) {
      RealPointsFromTD(ValueText(l, 7));
    } else if (KeyIs(l, "##$SWH=")) {
      // From just after the "=", so a value written without the customary blank reads whole.
      S.fr = StrToFloatOrThrow(ValueText(l, 8));
    } else if (KeyIs(l, "##$SFO1=")) {
      S.obsrf = StrToFloatOrThrow(ValueText(l, 9));
    } else if (KeyIs(l, "##$O1P=")) {
      O = StrToFloatOrThrow(ValueText(l, 8));
    } else if (KeyIs(l, "rmp=") || KeyIs(l, "rmv=") || KeyIs(l, "rmp1=") || KeyIs(l, "rmv1=") ||
               KeyIs(l, "p0 =") || KeyIs(l, "p1 =") || KeyIs(l, "rpp=")) {
      ProcessingLine(l);
    } else if (KeyIs(l, "##FIRST=")) {
      const std::string v = ValueText(l, 9);
      R1 = Val(Field(v, 1));
      I1 = Val(Field(v, 2));
      first = true;
    } else if (KeyIs(l, "##NTUPLES=")) {
      // "nD NMR SPECTRUM", "NDNMRFID": pages of several FIDs, each with parameters of its own.
      multiDim = ToUpper(Trim(ValueText(l, 11))).rfind("ND", 0) == 0;
    }
  }
  if (first && (R1 == 0 || I1 == 0 || !std::isfinite(R1) || !std::isfinite(I1))) {
    Message("Error in reading 1st data of .dx");
    R1 = I1 = 1;
  }
  S.obsrf = S.obsrf * (1 + O * 1e-6);
  File_error = false;

  if (multiDim) {
    File_error = true;
    Message(path + " holds a multi-dimensional JCAMP-DX set, which is not read.");
    return;
  }

  if (S.points <= 0) {
    File_error = true;
    Message("Unable to get parameters! from " + path);
    return;
  }

  TextLines d;
  if (!d.Open(path) || !NextPage(d)) {
    File_error = true;
    Message("Unable to find FID_blocks in " + path);
    return;
  }
  const auto n = static_cast<std::size_t>(S.points);
  std::vector<double> re, im;
  bool atPage = false;
  PartRead r = ReadPage(d, re, n, atPage);
  if (r == PartRead::ok) {
    if (atPage || NextPage(d)) r = ReadPage(d, im, n, atPage);
    else im.assign(n, 0.0);
  }
  if (r != PartRead::ok) {
    File_error = true;
    Message(r == PartRead::notPlain
                ? path + ": the data are not plain numbers (compressed JCAMP-DX forms are not read)."
                : path + " holds values that are not numbers.");
    return;
  }
  // Checked after the data, so that a file in a form this reader cannot read says so first.
  if (S.fr == 0) {
    File_error = true;
    Message("Unable to get parameters! from " + path);
    return;
  }
  // Scale each part so that its first point is the "##FIRST=" value; a part starting at 0
  // cannot be scaled and is left as stored.
  const double r0 = re[0], i0 = im[0];
  for (std::size_t k = 0; k < n; ++k) {
    if (r0 != 0) re[k] = R1 * re[k] / r0;
    if (i0 != 0) im[k] = I1 * im[k] / i0;
    if (!std::isfinite(re[k]) || !std::isfinite(im[k])) {
      File_error = true;
      Message(path + " holds values that are not numbers.");
      return;
    }
  }
  for (std::size_t k = 0; k < n; ++k) {
    S.sigr[k + 1] = re[k];
    S.sigi[k + 1] = im[k];
  }
  File_error = false;
}

}  // namespace sorvel
