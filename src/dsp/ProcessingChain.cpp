#include "dsp/ProcessingChain.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include "dsp/Conditioning.h"
#include "dsp/FourierTransform.h"
#include "dsp/SineBell.h"

namespace sorvel::dsp {

Status RunStep(const Step& s, std::span<double> re, std::span<double> im, std::int32_t& points,
               std::int32_t acquired, double fr, std::span<const double> weights, double& dcRe, double& dcIm) {
  switch (s.kind) {
    case Step::Kind::DcOffset: {
      const DcResult r = DcOffset(re, im, acquired, s.n);
      if (r.status) {
        dcRe = r.offsetRe;
        dcIm = r.offsetIm;
      }
      return r.status;
    }
    case Step::Kind::CutEnd: {
      const Status st = CutEnd(re, im, points, s.n);
      if (st) points = s.n;
      return st;
    }
    case Step::Kind::ZeroFill: {
      const Status st = ZeroFill(re, im, acquired, s.n);
      if (st) points = s.n;
      return st;
    }
    case Step::Kind::CutHead:
      return CutHead(re, im, points, s.n);
    case Step::Kind::Window:
      switch (s.window) {
        case WindowKind::Exponential: return ExpWindow(re, im, acquired, s.lb, fr);
        case WindowKind::Gaussian: return GaussWindow(re, im, acquired, s.lb, fr);
        case WindowKind::User: ApplyWeights(re, im, weights); return Ok();
        case WindowKind::SineBell:
        case WindowKind::SquaredSineBell: {
          const auto n = static_cast<std::size_t>(std::clamp<std::int64_t>(acquired, 0, static_cast<std::int64_t>(re.size())));
          if (!SineBellWindow(re.first(n), im.first(n), s.lb, s.window == WindowKind::SquaredSineBell))
            return Fail(Fault::SineBellOffset);
          return Ok();
        }
      }
  }
  return Ok();
}

std::int32_t FirstNotFinite(std::span<const double> a, std::span<const double> b, std::span<const double> c) {
  std::size_t first = SIZE_MAX;
  for (const auto v : {a, b, c})
    for (std::size_t i = 0; i < v.size() && i < first; ++i)
      if (!std::isfinite(v[i])) {
        first = i;
        break;
      }
  return first == SIZE_MAX ? 0 : static_cast<std::int32_t>(std::min<std::size_t>(first + 1, INT32_MAX));
}

bool UsableRate(double v) { return std::isnormal(v) && v > 0; }

Status CheckResult(std::span<const double> a, std::span<const double> b, std::span<const double> c) {
  // One comparison per value catches NaN, infinities and huge values alike; which it was is
  // sorted out only when there is one.
  bool sound = true;
  for (const auto v : {a, b, c})
    for (std::size_t i = 0; i < v.size() && sound; ++i) sound = std::fabs(v[i]) < MaxMagnitude;
  if (sound) return Ok();
  if (const std::int32_t bad = FirstNotFinite(a, b, c)) return Fail(Fault::NotFinite, bad);
  std::size_t first = SIZE_MAX;
  for (const auto v : {a, b, c})
    for (std::size_t i = 0; i < v.size() && i < first; ++i)
      if (!(std::fabs(v[i]) < MaxMagnitude)) first = i;
  return Fail(Fault::NotFinite, static_cast<std::int64_t>(first) + 1);
}

Status Process(const Fid& fid, const Conditions& c, Spectrum& out) {
  if (!UsableRate(c.fr)) return Fail(Fault::NoWidth);
  if (c.frequency && !UsableRate(*c.frequency)) return Fail(Fault::Frequency);
  const auto acquired = static_cast<std::int32_t>(std::min(fid.re.size(), fid.im.size()));
  std::int32_t points = std::clamp(fid.points, 0, acquired);  // a negative count is no signal
  // Room for the longest length the steps reach. (User weights past it would meet only points
  // that no later step reads.)
  std::size_t room = static_cast<std::size_t>(std::max(acquired, 0));
  for (const Step& s : c.steps)
    // (A length beyond any transform is refused by the step itself: no room is made for it.)
    if (s.kind == Step::Kind::ZeroFill && s.n > 0 && s.n <= MaxTransform)
      room = std::max(room, static_cast<std::size_t>(s.n));
  // The FID, then zeros up to the room: each value written once.
  for (auto [from, to] : {std::pair{fid.re, &out.re}, std::pair{fid.im, &out.im}}) {
    to->resize(room);
    std::copy_n(from.begin(), acquired, to->begin());
    std::fill(to->begin() + acquired, to->end(), 0.0);
  }
  out.acquired = acquired;
  out.dcRe = out.dcIm = 0;
  out.baseline = c.baseline ? c.baselineIfNone : 0;
  for (const Step& s : c.steps) {
    const Status st = RunStep(s, out.re, out.im, points, acquired, c.fr, c.weights, out.dcRe, out.dcIm);
    if (!st) {
      out.points = points;
      return st;
    }
  }
  out.points = points;
  if (c.transform) {
    const Status st = c.swapRI ? Transform(out.re.data(), out.im.data(), points)
                               : Transform(out.im.data(), out.re.data(), points);
    if (!st) return st;
  }
  out.re.resize(static_cast<std::size_t>(points));
  out.im.resize(static_cast<std::size_t>(points));
  out.largest = LargestPoint(out.re, out.im);
  PhaseAngles a = c.phase;
  if (c.pivot == Conditions::Pivot::AsFTCommand) {
    if (c.rpp > 0 && c.rpp < 1) a.pivot = static_cast<std::int32_t>(std::nearbyint(points * c.rpp)) + 1;
    else a.pivot = out.largest;
  }
  out.pivot = a.pivot;
  out.yr.resize(static_cast<std::size_t>(points));
  if (c.magnitude) Magnitude(out.re, out.im, out.yr);
  else Phase(out.re, out.im, out.yr, a);
  if (c.baseline) {
    BaselineRegion r = *c.baseline;
    if (r.rows && r.scaleToExtremes) r.rows = ScaleToExtremes(out.yr, *r.rows);
    if (auto level = BaselineLevel(out.yr, r)) out.baseline = *level;
  }
  // Damaged data or absurd conditions (an overflowing window, say) give NaN or infinities; a
  // spectrum holding them is refused rather than written.
  if (const Status st = CheckResult(out.re, out.im, out.yr); !st) return st;
  if (!std::isfinite(out.baseline)) return Fail(Fault::NotFinite, out.points);
  return Ok();
}

}  // namespace sorvel::dsp
