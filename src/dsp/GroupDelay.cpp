#include "dsp/GroupDelay.h"

#include <cmath>

namespace sorvel::dsp {

namespace {

// Delay in points by decimation factor for the firmware versions 10 to 13, as measured on the
// consoles of that generation (version 13 lists no factor above 96). 0: not listed.
struct DelayRow {
  int decim;
  double v10, v11, v12, v13;
};
constexpr DelayRow kDelay[] = {
    {2, 44.7500, 46.0000, 46.0000, 2.7500},    {3, 33.5000, 36.5000, 36.5000, 2.8333},
    {4, 66.6250, 48.0000, 48.0000, 2.8750},    {6, 59.0833, 50.1667, 50.1667, 2.9167},
    {8, 68.5625, 53.2500, 53.2500, 2.9375},    {12, 60.3750, 69.5000, 69.5000, 2.9583},
    {16, 69.5313, 72.2500, 71.6250, 2.9688},   {24, 61.0208, 70.1667, 70.1667, 2.9792},
    {32, 70.0156, 72.7500, 72.1250, 2.9844},   {48, 61.3438, 70.5000, 70.5000, 2.9896},
    {64, 70.2578, 73.0000, 72.3750, 2.9922},   {96, 61.5052, 70.6667, 70.6667, 2.9948},
    {128, 70.3789, 72.5000, 72.5000, 0},       {192, 61.5859, 71.3333, 71.3333, 0},
    {256, 70.4395, 72.2500, 72.2500, 0},       {384, 61.6263, 71.6667, 71.6667, 0},
    {512, 70.4697, 72.1250, 72.1250, 0},       {768, 61.6465, 71.8333, 71.8333, 0},
    {1024, 70.4849, 72.0625, 72.0625, 0},      {1536, 61.6566, 71.9167, 71.9167, 0},
    {2048, 70.4924, 72.0313, 72.0313, 0},
};

}  // namespace

std::optional<double> BrukerGroupDelay(double decim, long long dspfvs, double grpdly) {
  if (dspfvs >= 10 && dspfvs <= 13) {
    for (const DelayRow& r : kDelay) {
      if (r.decim != decim) continue;
      const double v = dspfvs == 10 ? r.v10 : dspfvs == 11 ? r.v11 : dspfvs == 12 ? r.v12 : r.v13;
      if (v > 0) return v;
    }
    return std::nullopt;
  }
  // Later firmware states the delay; -1 and 0 mean there is none to correct.
  if (std::isfinite(grpdly) && grpdly > 0) return grpdly;
  return std::nullopt;
}

int WholeDelayPoints(double delay) {
  if (!std::isfinite(delay)) return 0;
  const double w = std::floor(delay + 0.5);
  // A delay beyond any FID is no delay to cut, but must not overflow the count.
  if (w > 1e9) return 1000000000;
  if (w < -1e9) return -1000000000;
  return static_cast<int>(w);
}

double DelayPhase(double points) { return 360.0 * points; }

}  // namespace sorvel::dsp
