#include "processing/convert.h"

#include "app/App.h"

namespace sorvel {

Convert::Convert(App& app) : A(app) { (void)A; }

}  // namespace sorvel
