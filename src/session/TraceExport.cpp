#include "session/TraceExport.h"

#include <algorithm>

#include "basics/Paths.h"
#include "basics/TextFormat.h"

namespace sorvel {

namespace {

TraceExport Values(const Session& S) {
  TraceExport t;
  t.sigr = S.sigr;
  t.sigi = S.sigi;
  t.points = S.points;
  t.o_points = S.o_points;
  t.fr = S.fr;
  t.obsrf = S.obsrf;
  t.start_p = S.start_p;
  t.stop_p = S.stop_p;
  const std::int32_t x0 = std::max(1, S.start_p);
  t.ppmAtStart = S.PointToPPM(x0);
  t.hzAtStart = S.PointToHz(x0);
  t.ppm_per_point = S.ppm_per_point;
  t.Hz_per_point = S.Hz_per_point;
  t.Uaxis = S.Uaxis;
  t.baseline = S.baseline;
  t.plot_point = S.plot_point;
  const std::size_t shown = std::min<std::size_t>(S.yp.size(), static_cast<std::size_t>(std::max(S.plot_point, 0)) + 1);
  t.screenY.reserve(shown);
  for (std::size_t k = 0; k < shown; ++k) t.screenY.push_back(S.yp[k].Y);
  t.Yoff = S.Yoff;
  t.Ymax = S.Ymax;
  t.Y_top = S.Y_top;
  t.Y_bottom = S.Y_bottom;
  t.p0 = S.p0;
  t.p1 = S.p1;
  t.pdiz = S.pdiz;
  t.phase_center = S.phase_center;
  t.Signal0 = S.Signal0;
  t.DC_offset_r = S.DC_offset_r;
  t.DC_offset_i = S.DC_offset_i;
  return t;
}

}  // namespace

TraceExport ExportOf(Session& S) {
  TraceExport t = Values(S);
  t.yr = S.yr;
  return t;
}

void PhaseRotations(const Session& S, std::vector<double>& cosv, std::vector<double>& sinv) {
  PhaseRotations(Values(S), cosv, sinv);
}
std::string FidText(const Session& S, const FidOptions& o) { return FidText(Values(S), o); }
std::string Sm2pText(const Session& S) { return Sm2pText(Values(S)); }
void AppendSm2d(const Session& S, std::string& out) { AppendSm2d(Values(S), out); }

JcampSpectrum JcampOf(const Session& S, const std::string& title) {
  JcampSpectrum j;
  j.title = title;
  const std::int32_t n = std::min<std::int32_t>(S.points, static_cast<std::int32_t>(S.yr.size()) - 1);
  for (std::int32_t i = 1; i <= n; ++i) j.values.push_back(S.yr[i] - S.baseline);
  // 0 ppm lies at obsrf / (1 + ppm0 * 1e-6): the shift axis is the offset over that frequency.
  j.observeMHz = S.obsrf / (1 + S.ppm0 * 1e-6);
  j.firstPpm = S.PointToPPM(1);
  j.ppmPerPoint = S.PointToPPM(1) - S.PointToPPM(2);
  j.processing = {{"SORVEL P0", FloatToStr(S.p0)},     {"SORVEL P1", FloatToStr(S.p1)},
                  {"SORVEL PIVOT", FloatToStr(S.rpp)}, {"SORVEL REFERENCE", FloatToStr(S.ppm0) + " ppm at " + FloatToStr(S.rmp)},
                  {"SORVEL WIDTH", FloatToStr(S.fr)},  {"SORVEL POINTS", I(S.points)}};
  return j;
}

PipeData PipeOf(const Session& S) {
  PipeData d;
  d.dims = 1;
  const std::int32_t n = std::min<std::int32_t>(S.points, static_cast<std::int32_t>(S.yr.size()) - 1);
  d.x.size = n;
  d.x.sw = S.fr;
  d.x.obs = S.obsrf / (1 + S.ppm0 * 1e-6);
  d.x.frequency = true;
  d.x.SetOrigin(0, S.PointToPPM(1));
  for (std::int32_t i = 1; i <= n; ++i) d.real.push_back(static_cast<float>(S.yr[i] - S.baseline));
  return d;
}

std::string ExchangeFileText(const Session& S, const std::string& path) {
  const std::string ext = ToLower(ExtractFileExt(path));
  if (ext == ".jdx" || ext == ".dx") return JcampSpectrumText(JcampOf(S, ExtractFileName(S.DataFile)));
  if (ext == ".ft" || ext == ".ft1") return PipeBytes(PipeOf(S));
  return {};
}

}  // namespace sorvel
