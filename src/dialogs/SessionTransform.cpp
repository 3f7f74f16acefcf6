/*
 * Runs the program's forward transform on arrays the caller owns, through dsp::Transform, and
 * points that transform at a plan cache file when the module is made. Before transforming, a copy
 * of the signal is kept. Any refusal is reported through the desktop's message box. A result that
 * is not finite puts the copy back, so a failed call leaves the buffers as they were.
 */
#include "dialogs/SessionTransform.h"

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "dialogs/Desktop.h"
#include "dsp/FourierTransform.h"
#include "dsp/ProcessingChain.h"
#include "session/ProcessingConditions.h"
#include "session/Session.h"
#include "basics/TextFormat.h"

namespace sorvel {

SessionTransform::SessionTransform(Desktop& desktop) : D(desktop) { dsp::UseWisdomFile(WisdomFilePath()); }

std::string SessionTransform::WisdomFilePath() {
  std::string base;
  // Only an absolute XDG_CACHE_HOME or HOME is used. A relative or empty value falls through to
  // the next choice, and with neither the path stays empty.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home == '/') base = std::string(home) + "/.cache";
  return base.empty() ? std::string() : base + "/sorvel/fftw-wisdom";
}

bool SessionTransform::fft(double* re, double* im, std::int32_t n) {
  // The signal as it was, so that a result that is not finite (damaged data, an overflowing
  // window) leaves it in place.
  std::vector<double> keepRe, keepIm;
  // Only lengths the transform can take are copied. Other lengths are refused before the finite
  // check that uses the copies.
  if (n > 0 && n <= MaxPoints) {
    keepRe.assign(re, re + n);
    keepIm.assign(im, im + n);
  }
  const dsp::Status st = dsp::Transform(re, im, n);
  if (!st) {
    D.ShowMessage("Error!! The FFT needs a power of two between 4 and " + I(MaxPoints) + " points! " + I(n));
    return false;
  }
  const auto size = static_cast<std::size_t>(n);
  // A nonzero result names the first element that is not finite, for the message. Both buffers are
  // then restored from the copies.
  if (const std::int32_t bad = dsp::FirstNotFinite({re, size}, {im, size})) {
    std::copy(keepRe.begin(), keepRe.end(), re);
    std::copy(keepIm.begin(), keepIm.end(), im);
    D.ShowMessage(NotFiniteText(bad));
    return false;
  }
  return true;
}

}  // namespace sorvel
