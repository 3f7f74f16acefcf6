// The processing chain on arbitrary conditions: any FID (NaN and infinities included), any list
// of conditioning steps with any counts and broadenings, any phase, pivot and baseline region.
// The chain must either refuse with a fault or give a spectrum of consistent length whose every
// value is finite.
#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "FuzzBundle.h"
#include "dsp/ProcessingChain.h"

using namespace sorvel;
using namespace sorvel::fuzz;

namespace {

// Small counts mostly, with the edges and absurd values a damaged file or a typo brings.
std::int32_t Count(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 3)) {
    case 0: return in.ConsumeIntegralInRange<std::int32_t>(-4, 4200);
    case 1: return std::int32_t{1} << in.ConsumeIntegralInRange<int>(0, 13);
    case 2: return in.ConsumeIntegral<std::int32_t>();
    default: return in.ConsumeIntegralInRange<std::int32_t>(0, 64);
  }
}

double Real(FuzzedDataProvider& in) {
  switch (in.ConsumeIntegralInRange<int>(0, 2)) {
    case 0: return in.ConsumeFloatingPointInRange<double>(-1e4, 1e4);
    case 1: return in.ConsumeFloatingPoint<double>();
    default: {
      // Raw bits: NaN, infinities and denormals as a damaged file holds them.
      const std::uint64_t bits = in.ConsumeIntegral<std::uint64_t>();
      double v;
      static_assert(sizeof v == sizeof bits);
      __builtin_memcpy(&v, &bits, sizeof v);
      return v;
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzedDataProvider in(data, size);
  // The FID: up to 4096 acquired points, of which `points` are the signal.
  const auto acquired = in.ConsumeIntegralInRange<std::size_t>(0, 4096);
  const bool wild = in.ConsumeBool();  // values as a damaged file holds them, or a plain signal
  std::vector<double> re(acquired), im(acquired);
  for (std::size_t k = 0; k < acquired; ++k) {
    re[k] = wild ? Real(in) : std::exp(-0.01 * static_cast<double>(k)) * std::cos(0.3 * static_cast<double>(k));
    im[k] = wild ? Real(in) : std::exp(-0.01 * static_cast<double>(k)) * std::sin(0.3 * static_cast<double>(k));
  }
  const std::int32_t points = Count(in);

  dsp::Conditions c;
  const int steps = in.ConsumeIntegralInRange<int>(0, 6);
  for (int s = 0; s < steps; ++s) {
    dsp::Step st;
    st.kind = static_cast<dsp::Step::Kind>(in.ConsumeIntegralInRange<int>(0, 4));
    st.n = Count(in);
    st.window = static_cast<dsp::WindowKind>(in.ConsumeIntegralInRange<int>(0, 2));
    st.lb = Real(in);
    c.steps.push_back(st);
  }
  c.fr = Real(in);
  c.weights.resize(in.ConsumeIntegralInRange<std::size_t>(0, 64));
  for (double& w : c.weights) w = Real(in);
  c.swapRI = in.ConsumeBool();
  c.transform = in.ConsumeBool();
  c.phase.p0 = Real(in);
  c.phase.p1 = Real(in);
  c.phase.pivot = Count(in);
  c.phase.pdiz = Real(in);
  c.phase.skew = Real(in);
  c.pivot = in.ConsumeBool() ? dsp::Conditions::Pivot::AsFTCommand : dsp::Conditions::Pivot::Fixed;
  c.rpp = Real(in);
  c.magnitude = in.ConsumeBool();
  if (in.ConsumeBool()) {
    dsp::BaselineRegion r;
    r.x0 = Count(in);
    r.x1 = Count(in);
    r.lo = Real(in);
    r.hi = Real(in);
    if (in.ConsumeBool()) {
      r.rows = dsp::RowScale{Real(in), Real(in), in.ConsumeIntegral<int>(), in.ConsumeIntegral<int>()};
      r.rowTop = in.ConsumeIntegral<int>();
      r.rowBottom = in.ConsumeIntegral<int>();
      r.scaleToExtremes = in.ConsumeBool();
    }
    c.baseline = r;
  }

  dsp::Spectrum out;
  const dsp::Status st = dsp::Process({re, im, points}, c, out);
  if (!st) return 0;  // refused: the caller shows the fault
  const auto n = static_cast<std::size_t>(out.points);
  if (out.points < 0 || out.re.size() != n || out.im.size() != n || out.yr.size() != n)
    Finding("a spectrum of " + std::to_string(out.points) + " points in arrays of " + std::to_string(out.re.size()));
  if (n > 0 && (out.largest < 1 || out.largest > out.points))
    Finding("the largest point " + std::to_string(out.largest) + " of " + std::to_string(out.points));
  if (const std::int32_t bad = dsp::FirstNotFinite(out.re, out.im, out.yr))
    Finding("a value that is not finite at point " + std::to_string(bad) + " passed as success");
  if (!std::isfinite(out.baseline)) Finding("a baseline that is not finite passed as success");
  return 0;
}
