#include "display/Plot_nmr.h"

#include "app/App.h"

namespace sorvel {

Plot_nmr::Plot_nmr(App& app) : A(app) { (void)A; }

}  // namespace sorvel
