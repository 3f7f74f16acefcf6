#include "session/Session.h"
#include "basics/Numbers.h"

#include <algorithm>
#include <cmath>

namespace sorvel {

Session::Session()
    : sigr(InitialPoints + 1, 0.0),
      sigi(InitialPoints + 1, 0.0),
      yr(InitialPoints + 1, 0.0),
      ssigr(InitialPoints + 1, 0.0f),
      ssigi(InitialPoints + 1, 0.0f),
      yp(InitialPoints + 1) {}

void Session::Reserve(std::int32_t n) {
  const auto want = static_cast<std::size_t>(std::clamp(n, 0, MaxPoints)) + 1;
  auto grow = [want](auto& v) {
    if (v.size() < want) v.resize(want);
  };
  grow(sigr);
  grow(sigi);
  grow(yr);
  grow(ssigr);
  grow(ssigi);
  grow(yp);
}

std::int32_t Session::Capacity() const {
  const std::size_t n = std::min({sigr.size(), sigi.size(), yr.size(), yp.size()});
  return n == 0 ? 0 : static_cast<std::int32_t>(n - 1);
}

void Session::SetPerPoint(Par& dim) const {
  const double MHzOrigin = dim.obsrf0 / (1 + ppm0 * 1e-6);
  dim.ppm_per_point0 = dim.fr0 / (dim.points0 * MHzOrigin);
  dim.Hz_per_point0 = dim.fr0 / dim.points0;
}

void Session::Store_Par(Par& dim) const {
  dim.fr0 = fr;
  dim.obsrf0 = obsrf;
  dim.points0 = points;
  dim.o_points0 = o_points;
  dim.todat0 = todat;
  dim.ppm00 = ppm0;
  dim.ref_point0 = ref_point;
  if (points != 0) dim.rmp0 = static_cast<double>(dim.ref_point0 - 1) / dim.points0;
  dim.UAxis0 = Uaxis;
  SetPerPoint(dim);
}

void Session::Recover_Par(const Par& dim) {
  fr = dim.fr0;
  obsrf = dim.obsrf0;
  points = dim.points0;
  o_points = dim.o_points0;
  todat = dim.todat0;
  ppm0 = dim.ppm00;
  rmp = dim.rmp0;
  ref_point = dim.ref_point0;
  Uaxis = dim.UAxis0;
  Reserve(std::max(points, o_points));
  ppm_per_point = dim.ppm_per_point0;
  Hz_per_point = dim.Hz_per_point0;
  Dim0 = dim;
}

void Session::get_maxi() {
  max_i = 1;
  double best = std::sqrt(sigr[1] * sigr[1] + sigi[1] * sigi[1]);
  max_sig = min_sig = sigr[1];
  for (std::int32_t i = 2; i <= points; ++i) {
    const double m = std::sqrt(sigr[i] * sigr[i] + sigi[i] * sigi[i]);
    if (m > best) {
      best = m;
      max_i = i;
    }
    if (sigr[i] > max_sig) max_sig = sigr[i];
    else if (sigr[i] < min_sig) min_sig = sigr[i];
  }
  Y_top = max_sig;
  Y_bottom = min_sig;
}

void Session::GetMaxMin() {
  max_sig = min_sig = yr[1];
  for (std::int32_t i = 2; i <= points; ++i) {
    if (yr[i] > max_sig) max_sig = yr[i];
    else if (yr[i] < min_sig) min_sig = yr[i];
  }
}

double Session::PointToPPM(double i) const { return ppm0 + (ref_point - i) * ppm_per_point; }

double Session::PointToHz(double i) const {
  if (!AbsOffset) return PointToPPM(i) * obsrf;
  const double c0 = points / 2 + 1;
  return (c0 - i) * Hz_per_point;
}

double Session::PointToUnit(double i, Axis_Unit u) const {
  switch (u) {
    case Axis_Unit::ppm: return PointToPPM(i);
    case Axis_Unit::kHz: return PointToKHz(i);
    case Axis_Unit::Hz: return PointToHz(i);
    case Axis_Unit::pointNO: break;
  }
  return i;
}

namespace {
// `from` less a rounded number of steps, pinned to the 32-bit range: an absurd reference or
// scale gives the nearest end instead of an overflow.
std::int32_t StepsBack(std::int32_t from, double steps) {
  const std::int64_t k = ClampedInt<std::int64_t>(steps, -(std::int64_t{1} << 40), std::int64_t{1} << 40);
  return static_cast<std::int32_t>(std::clamp<std::int64_t>(from - k, INT32_MIN, INT32_MAX));
}
}  // namespace

std::int32_t Session::PPMToPoint(double v) const { return StepsBack(ref_point, (v - ppm0) / ppm_per_point); }

std::int32_t Session::HzToPoint(double v) const {
  if (AbsOffset) return StepsBack(points / 2 + 1, v / Hz_per_point);
  return StepsBack(ref_point, (v - ppm0 * obsrf) / Hz_per_point);
}

std::int32_t Session::UnitToPoint(double v, Axis_Unit u) const {
  switch (u) {
    case Axis_Unit::ppm: return PPMToPoint(v);
    case Axis_Unit::kHz: return HzToPoint(v * 1000.0);
    case Axis_Unit::Hz: return HzToPoint(v);
    case Axis_Unit::pointNO: break;
  }
  return ClampedInt<std::int32_t>(v);
}

void Session::RefPointFromRmp() { ref_point = ClampedInt<std::int32_t>(points * rmp, INT32_MIN, INT32_MAX - 1) + 1; }

void Session::PhaseCenterFromRpp() {
  if (rpp > 0 && rpp < 1) phase_center = ClampedInt<std::int32_t>(points * rpp) + 1;
  else phase_center = max_i;
}

}  // namespace sorvel
