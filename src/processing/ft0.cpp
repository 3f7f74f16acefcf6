/*
 * Defines an FT0 whose fft returns false and leaves both buffers unchanged.
 */
#include "processing/ft0.h"

#include "app/App.h"

namespace sorvel {

FT0::FT0(App& app) : A(app) {}

bool FT0::fft(double*, double*, std::int32_t) { return false; }

}  // namespace sorvel
