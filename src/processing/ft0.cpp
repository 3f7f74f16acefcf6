#include "processing/ft0.h"

#include "app/App.h"

namespace sorvel {

FT0::FT0(App& app) : A(app) { (void)A; }

}  // namespace sorvel
