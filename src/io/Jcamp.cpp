// JCAMP-DX FIDs: a real and an imaginary table per FID, as NTUPLES pages or XYDATA blocks, in
// any of the ASDF forms; a file of several FIDs (a pseudo-2D set) opens as a series.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "dsp/GroupDelay.h"
#include "io/Asdf.h"
#include "io/Reader.h"
#include "basics/TextFormat.h"

namespace sorvel {

namespace {

// The comma-separated fields of `text`, trimmed and in upper case.
std::vector<std::string> Fields(std::string_view text) {
  std::vector<std::string> r;
  std::size_t b = 0;
  while (true) {
    const auto e = text.find(',', b);
    r.push_back(ToUpper(Trim(text.substr(b, e == std::string_view::npos ? std::string_view::npos : e - b))));
    if (e == std::string_view::npos) break;
    b = e + 1;
  }
  return r;
}

// Labels compare without case, blanks, dashes, slashes and underscores, so "##DATA TYPE=" and
// "##DATATYPE=", "##$SW_h=" and "##$SWH=" are one label.
std::string Label(std::string_view raw) {
  std::string r;
  for (char c : raw)
    if (c != ' ' && c != '\t' && c != '-' && c != '/' && c != '_') r.push_back(c);
  return ToUpper(r);
}

std::optional<double> Number(std::string_view text) {
  double v = 0;
  if (!StrToFloatStrict(Trim(text), v) || !std::isfinite(v)) return std::nullopt;
  return v;
}

// The lines of a text file without their end marks.
std::vector<std::string_view> SplitLines(const std::string& d) {
  std::vector<std::string_view> r;
  std::size_t b = 0;
  while (b < d.size()) {
    std::size_t e = d.find('\n', b);
    if (e == std::string::npos) e = d.size();
    std::size_t l = e;
    if (l > b && d[l - 1] == '\r') --l;
    r.emplace_back(d.data() + b, l - b);
    b = e + 1;
  }
  return r;
}

// One table of data: "(X++(R..R))" after "##DATA TABLE=" or "##XYDATA=", with its lines.
struct Table {
  char ordinate = 0;       // 'R', 'I', or 'Y' for a real-only table
  std::string abscissa;    // "X", "T2", ...
  std::size_t begin = 0;   // first line of data (0-based)
  std::size_t end = 0;     // one past the last
  std::vector<std::string> first;  // the "##FIRST=" in force: the page's own, else the file's
};

// "(X++(R..R)), XYDATA" -> abscissa "X", ordinate 'R'.
bool Declaration(std::string_view v, Table& t) {
  const auto plus = v.find("++");
  const auto open = v.find('(', plus == std::string_view::npos ? 0 : plus);
  if (plus == std::string_view::npos || open == std::string_view::npos) return false;
  const auto start = v.find('(');
  t.abscissa = ToUpper(Trim(v.substr(start + 1, plus - start - 1)));
  const std::string o = ToUpper(Trim(v.substr(open + 1, 1)));
  if (o.empty()) return false;
  t.ordinate = o[0];
  return t.ordinate == 'R' || t.ordinate == 'I' || t.ordinate == 'Y';
}

}  // namespace

void DataReader::ReadJcampFid(std::int32_t nnn) {
  File_error = true;
  Out.todat = 1;
  // A file without a spectral width is refused instead of showing the last file's.
  Out.fr = 0;
  real_points = 0;
  const std::string& path = Out.DataFile;

  TextLines t;
  if (!OpenText(t, path, "DX parameter access error!!")) return;
  const std::vector<std::string_view> lines = SplitLines(t.Data());

  std::optional<double> sweep, sweepWidth, sfo1, observe, sf, bf1, si, deltaX, firstX, lastX, npoints;
  std::optional<double> decim, grpdly;
  std::optional<long long> dspfvs;
  std::string dataType, ntuples, shiftRef;
  std::vector<std::string> symbols, factors, lasts, vardims, globalFirst, pageFirst;
  std::optional<double> yFactor, firstY;
  bool inPage = false, tdSeen = false;
  std::string tdValue, xUnits;
  std::vector<std::string> units;
  std::vector<Table> tables;
  {
    for (std::size_t k = 0; k < lines.size(); ++k) {
      const std::string_view l = lines[k];
      if (!KeyIs(l, "##")) {
        // Most lines are data: only the few processing lines are copied.
        if (KeyIs(l, "rmp=") || KeyIs(l, "rmv=") || KeyIs(l, "rmp1=") || KeyIs(l, "rmv1=") || KeyIs(l, "p0 =") ||
            KeyIs(l, "p1 =") || KeyIs(l, "rpp=") || AnalysisKey(l)) {
          rdln = std::string(l);
          ProcessingLine(l);
        }
        continue;
      }
      const auto eq = l.find('=');
      if (eq == std::string_view::npos) continue;
      const std::string label = Label(l.substr(2, eq - 2));
      std::string_view value = l.substr(eq + 1);
      if (const auto c = value.find("$$"); c != std::string_view::npos) value = value.substr(0, c);
      // Parameters of the acquisition dimension come first; a multi-dimensional file repeats
      // them for the other dimensions, which must not override them.
      auto once = [&](std::optional<double>& into, auto read) {
        if (!into) into = read(value);
      };
      auto strict = [](std::string_view v) -> std::optional<double> { return StrToFloatOrThrow(v); };
      try {
        if (label == "$TD") {
          if (!tdSeen) tdValue = std::string(value);
          tdSeen = true;
        } else if (label == "$SWH") once(sweep, strict);
        else if (label == "$SWEEPWIDTH") once(sweepWidth, Number);
        else if (label == "$SFO1") once(sfo1, strict);
        else if (label == ".OBSERVEFREQUENCY") once(observe, Number);
        else if (label == "$SF") once(sf, Number);
        else if (label == "$BF1") once(bf1, Number);
        else if (label == "$SI") once(si, Number);
        else if (label == "$DECIM") once(decim, Number);
        else if (label == "$GRPDLY") once(grpdly, Number);
        else if (label == "$DSPFVS") {
          long long v = 0;
          if (!dspfvs && StrToIntStrict(Trim(value), v)) dspfvs = v;
        } else if (label == ".SHIFTREFERENCE") shiftRef = std::string(value);
        else if (label == ".SOLVENTNAME" || (label == "$SOLVENT" && Out.solvent.empty())) Out.solvent = StoredName(value);
        else if (label == ".OBSERVENUCLEUS" && Out.nucleus.empty()) Out.nucleus = StoredName(value);
        else if (label == "DATATYPE") dataType = ToUpper(Trim(value));
        else if (label == "NTUPLES") ntuples = ToUpper(Trim(value));
        else if (label == "SYMBOL") symbols = Fields(value);
        else if (label == "FACTOR") factors = Fields(value);
        else if (label == "LAST") lasts = Fields(value);
        else if (label == "VARDIM") vardims = Fields(value);
        else if (label == "FIRSTX") firstX = Number(value);
        else if (label == "XUNITS") xUnits = ToUpper(Trim(value));
        else if (label == "UNITS") units = Fields(value);
        else if (label == "LASTX") lastX = Number(value);
        else if (label == "DELTAX") deltaX = Number(value);
        else if (label == "NPOINTS") npoints = Number(value);
        else if (label == "YFACTOR") yFactor = Number(value);
        else if (label == "FIRSTY") firstY = Number(value);
        else if (label == "PAGE") {
          inPage = true;
          pageFirst.clear();
        } else if (label == "FIRST") {
          (inPage ? pageFirst : globalFirst) = Fields(value);
        } else if (label == "DATATABLE" || label == "XYDATA") {
          Table tb;
          if (Declaration(value, tb)) {
            tb.begin = k + 1;
            tb.end = tb.begin;
            while (tb.end < lines.size() && !KeyIs(lines[tb.end], "##")) ++tb.end;
            tb.first = pageFirst.empty() ? globalFirst : pageFirst;
            tables.push_back(std::move(tb));
          }
        }
      } catch (const ConvertError& e) {
        throw ConvertError(path + " line " + I(static_cast<long long>(k) + 1) + ": " + e.what());
      }
    }
  }

  // A multi-dimensional spectrum would need the 2D window; a 1D spectrum opens as a spectrum.
  const bool spectrum = dataType.find("SPECTRUM") != std::string::npos;
  if (spectrum && (dataType.find("ND") == 0 || ntuples.find("ND") == 0)) {
    Message(path + " holds a multi-dimensional JCAMP-DX spectrum, which is not read.");
    return;
  }

  // Column of a symbol in the NTUPLES lists, else the place the plain layout gives it.
  auto column = [&](const std::string& sym, std::size_t plain) -> std::size_t {
    const auto it = std::find(symbols.begin(), symbols.end(), sym);
    return it == symbols.end() ? plain : static_cast<std::size_t>(it - symbols.begin());
  };
  const std::size_t colR = column("R", 1), colI = column("I", 2);

  std::vector<const Table*> re, im;
  for (const Table& tb : tables) (tb.ordinate == 'I' ? im : re).push_back(&tb);
  const bool oneD = dataType.find("ND") != 0 && ntuples.find("ND") != 0;

  // The point count: the declared length of the data table, else $TD. A vendor's TD that
  // disagrees with the table (a benchtop file stating its stored values as complex points) is
  // not the count of the points the table holds.
  {
    double n = 0;
    if (!vardims.empty() && oneD) n = Val(colR < vardims.size() ? vardims[colR] : std::string());
    else if (npoints && ntuples.empty()) n = *npoints;
    if (n > 0 && n < 2147483647.0) {
      real_points = static_cast<std::int32_t>(n);
      SetPointsFromReal();
    } else if (tdSeen) {
      RealPointsFromTD(tdValue);
    }
  }
  if (Out.points <= 0) {
    Message("Unable to get parameters! from " + path);
    return;
  }
  if (re.empty()) {
    Message("Unable to find FID_blocks in " + path);
    return;
  }

  // $SFO1 is the observe frequency itself, carrier offset included.
  if (sfo1) Out.obsrf = *sfo1;
  else if (observe) Out.obsrf = *observe;

  // The spectral width: from the time axis of the first table, which the points lie on; a stated
  // width is taken when it agrees with the axis (it is exact where the axis is rounded), or when
  // there is no axis.
  double axisWidth = 0;
  {
    const std::size_t colX = column(re.front()->abscissa, 0);
    std::optional<double> x0 = firstX, x1 = lastX;
    if (!symbols.empty()) {
      const std::vector<std::string>& f = re.front()->first.empty() ? globalFirst : re.front()->first;
      x0 = colX < f.size() ? Number(f[colX]) : std::nullopt;
      x1 = colX < lasts.size() ? Number(lasts[colX]) : std::nullopt;
    }
    if (x0 && x1 && *x1 > *x0 && real_points > 1) axisWidth = (real_points - 1) / (*x1 - *x0);
    else if (deltaX && *deltaX > 0) axisWidth = 1 / *deltaX;
  }
  const std::optional<double> stated = sweep ? sweep : sweepWidth;
  if (stated && (axisWidth <= 0 || !std::isfinite(axisWidth) || std::fabs(*stated / axisWidth - 1) < 0.01))
    Out.fr = *stated;
  else
    Out.fr = axisWidth;

  // Bruker data keep the delay of their digital filter in the export.
  if (dspfvs) {
    const std::optional<double> delay = dsp::BrukerGroupDelay(decim.value_or(0), *dspfvs, grpdly.value_or(0));
    GroupDelay = delay.value_or(0);
    if (*dspfvs >= 10 && *dspfvs <= 13) Out.LF_Point = delay ? dsp::WholeDelayPoints(*delay) : 0;
    else Out.LF_Point = dsp::WholeDelayPoints(std::clamp(grpdly.value_or(0), -1.0 * MaxPoints, 1.0 * MaxPoints));
  }

  // Which FID of the file.
  const auto count = static_cast<std::int32_t>(re.size());
  std::size_t which = 0;
  if (count > 1) {
    if (nnn < 1 || nnn > count) {
      Message("No FID " + std::to_string(nnn) + " in " + path + ": it holds " + std::to_string(count) + ".");
      return;
    }
    which = static_cast<std::size_t>(nnn - 1);
  } else {
    Out.datano = 1;
  }
  const Table* tr = re[which];
  const Table* ti = which < im.size() ? im[which] : nullptr;

  const auto n = static_cast<std::size_t>(Out.points);
  auto decode = [&](const Table& tb, std::vector<double>& out) {
    std::vector<double> v;
    AsdfError err;
    // Decoding stops at the points a trace takes, so repeat counts cannot make it grow beyond them.
    if (!DecodeAsdf(std::span(lines).subspan(tb.begin, tb.end - tb.begin), v, err, n)) {
      Message(path + " line " + I(static_cast<long long>(tb.begin + err.line) + 1) + ": " + err.what);
      return false;
    }
    // Data that end early are a cut file, not a FID that ends in zeros.
    if (v.size() < n) {
      Message(path + " ends after " + I(static_cast<long long>(v.size())) + " of the " + I(static_cast<long long>(n)) +
              " points its header announces.");
      return false;
    }
    v.resize(n);
    out = std::move(v);
    return true;
  };
  std::vector<double> rv, iv(n, 0.0);
  if (!decode(*tr, rv) || (ti && !decode(*ti, iv))) return;

  // Each part is scaled so that its first point is its "##FIRST=" value; where that cannot be
  // done (a first value of 0, as Bruker writes) the factor of the column scales it.
  const std::vector<std::string>& first = tr->first;
  const bool haveFirst = !first.empty();
  double R1 = haveFirst && colR < first.size() ? Val(first[colR]) : 1;
  double I1 = haveFirst && colI < first.size() ? Val(first[colI]) : 1;
  // A spectrum's XYDATA table is scaled by YFACTOR whatever its ordinate is called.
  const bool tableY = tr->ordinate == 'Y' || (spectrum && symbols.empty());
  auto factorOf = [&](std::size_t col) -> std::optional<double> {
    if (tableY) return yFactor;
    if (col < factors.size()) return Number(factors[col]);
    return std::nullopt;
  };
  const std::optional<double> fR = factorOf(colR), fI = factorOf(colI);
  const double r0 = rv[0], i0 = iv[0];
  double sR = 1, sI = 1;
  if (fR && fI && (!haveFirst || R1 == 0 || I1 == 0 || r0 == 0 || i0 == 0)) {
    sR = *fR;
    sI = *fI;
  } else {
    if (tableY && firstY) R1 = *firstY, I1 = 1;
    if (haveFirst && (R1 == 0 || I1 == 0 || !std::isfinite(R1) || !std::isfinite(I1))) {
      Message("Error in reading 1st data of .dx");
      R1 = I1 = 1;
    }
    // A part starting at 0 cannot be scaled this way and is left as stored.
    if (r0 != 0) sR = R1 / r0;
    if (i0 != 0) sI = I1 / i0;
  }
  for (std::size_t k = 0; k < n; ++k) {
    rv[k] *= sR;
    iv[k] *= sI;
    if (!std::isfinite(rv[k]) || !std::isfinite(iv[k])) {
      Message(path + " holds values that are not numbers.");
      return;
    }
  }
  // A spectrum's axis: its abscissa in Hz (or ppm) from the first point to the last. The program
  // keeps the highest shift first.
  std::optional<double> spectrumCentre;
  if (spectrum) {
    const std::size_t colX = column(re.front()->abscissa, 0);
    std::optional<double> x0 = firstX, x1 = lastX;
    std::string unit = xUnits;
    if (!symbols.empty()) {
      const std::vector<std::string>& f = re.front()->first.empty() ? globalFirst : re.front()->first;
      x0 = colX < f.size() ? Number(f[colX]) : std::nullopt;
      x1 = colX < lasts.size() ? Number(lasts[colX]) : std::nullopt;
      unit = colX < units.size() ? units[colX] : std::string();
    }
    const double toHz = unit.find("PPM") != std::string::npos ? Out.obsrf : 1.0;
    Out.fr = 0;
    if (x0 && x1 && *x0 != *x1 && n > 1 && Out.obsrf > 0) {
      double high = *x0 * toHz, low = *x1 * toHz;
      if (high < low) {
        std::reverse(rv.begin(), rv.end());
        std::reverse(iv.begin(), iv.end());
        std::swap(high, low);
      }
      const double step = (high - low) / static_cast<double>(n - 1);
      Out.fr = step * static_cast<double>(n);
      spectrumCentre = (high - step * static_cast<double>(n / 2)) / Out.obsrf;
      // The abscissa is the shift times the observe frequency: 0 ppm lies there, and the centre
      // point (the carrier of the axis) its shift above.
      Out.obsrf *= 1 + *spectrumCentre * 1e-6;
    }
    Out.spectrum = true;
    Out.LF_Point = 0;
    GroupDelay = 0;
  }

  // Checked after the data, so that a file in a form this reader cannot read says so first.
  if (Out.fr <= 0 || !std::isfinite(Out.fr)) {
    Out.fr = 0;
    Message("Unable to get parameters! from " + path);
    return;
  }
  for (std::size_t k = 0; k < n; ++k) {
    Out.sigr[k + 1] = rv[k];
    Out.sigi[k + 1] = iv[k];
  }
  Out.todat = count;

  // The spectrometer's axis: 0 ppm at $SF, else the shift the file gives one point of the
  // spectrum, else 0 ppm at $BF1. A spectrum's own abscissa says it directly.
  if (spectrumCentre) {
    VendorAxis(*spectrumCentre);
  } else if (Out.obsrf > 0) {
    if (sf && *sf > 0) {
      VendorAxis((Out.obsrf / *sf - 1) * 1e6);
    } else if (const auto f = Fields(shiftRef); f.size() >= 4 && Number(f[2]) && Number(f[3])) {
      // Point p (1-based) of an N-point spectrum is (N/2 + 1 - p) points above the carrier.
      const double N = si && *si > 0 ? *si : Out.points;
      const double k = (N / 2 + 1 - *Number(f[2])) * Out.fr / (N * Out.obsrf);
      VendorAxis((*Number(f[3]) - k) / (1 + k * 1e-6));
    } else if (bf1 && *bf1 > 0) {
      VendorAxis((Out.obsrf / *bf1 - 1) * 1e6);
    }
  }
  File_error = false;
}

}  // namespace sorvel
