// The group delay of a Bruker digital filter and the linear phase that removes it.
//
// A digitally filtered FID starts late: its first points hold the filter's rise, and the decay
// proper begins some tens of points in. The delay is rarely a whole number of points, so cutting
// whole points leaves a linear phase across the spectrum; the rest is removed as a first-order
// phase when the spectrum is phased.
#pragma once

#include <optional>

namespace sorvel::dsp {

// Delay of the filter in points of the FID, from the parameters of the acquisition: the firmware
// versions 10 to 13 are known by their decimation factor, later ones state the delay (GRPDLY).
// Nothing when the parameters describe no filter or one whose delay is unknown.
std::optional<double> BrukerGroupDelay(double decim, long long dspfvs, double grpdly);

// The whole points of a delay, as they are cut from the head of the FID: halves go up.
int WholeDelayPoints(double delay);

// First-order phase in degrees across the whole spectrum that removes a delay of `points` points
// of the FID (360 degrees per point, whatever the spectrum's length).
double DelayPhase(double points);

}  // namespace sorvel::dsp
