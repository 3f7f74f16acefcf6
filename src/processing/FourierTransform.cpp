/*
 * Sets up the FFT object so that dsp keeps its planning wisdom in a per-user cache file, and wraps
 * dsp::Transform with an error message for sizes it refuses.
 */
#include "processing/FourierTransform.h"

#include <cstdlib>

#include "app/App.h"
#include "dsp/FourierTransform.h"

namespace sorvel {

FT0::FT0(App& app) : A(app) { dsp::UseWisdomFile(WisdomFilePath()); }

std::string FT0::WisdomFilePath() {
  std::string base;
  // XDG_CACHE_HOME counts only when it is absolute; otherwise an absolute HOME gives HOME/.cache,
  // and neither gives an empty path.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/') base = xdg;
  else if (const char* home = std::getenv("HOME"); home && *home == '/') base = std::string(home) + "/.cache";
  return base.empty() ? std::string() : base + "/sorvel/fftw-wisdom";
}

bool FT0::fft(double* re, double* im, std::int32_t n) {
  const dsp::Status st = dsp::Transform(re, im, n);
  if (!st) {
    A.D.ShowMessage("Error!! The FFT needs a power of two between 4 and " + I(MaxPoints) + " points! " + I(n));
    return false;
  }
  return true;
}

}  // namespace sorvel
