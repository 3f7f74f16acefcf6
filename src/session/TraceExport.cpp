#include "session/TraceExport.h"

#include <algorithm>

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

}  // namespace sorvel
