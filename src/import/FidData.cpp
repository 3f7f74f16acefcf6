/*
 * Builds a FidData that keeps a reference to the given App.
 */
#include "import/FidData.h"

#include "app/App.h"

namespace sorvel {

FidData::FidData(App& app) : A(app) { (void)A; }

}  // namespace sorvel
