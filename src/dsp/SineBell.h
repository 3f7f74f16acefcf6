// Sine-bell windows: sin(pi*offset + pi*(1-offset)*k/(n-1)) over the n acquired points, or its
// square; offset 0 is the pure sine bell, 0.5 the cosine bell.
#pragma once

#include <span>

namespace sorvel::dsp {

// Multiplies re[k] and im[k], k = 0..n-1 (n = the spans' common length), by the window.
// False, with nothing changed, when the offset lies outside 0 <= offset < 1.
bool SineBellWindow(std::span<double> re, std::span<double> im, double offset, bool squared);

}  // namespace sorvel::dsp
