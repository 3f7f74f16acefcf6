/*
 * Constructs the FT-conditions dialog on the App's desktop.
 */
#include "processing/Nmr_cond.h"

#include "app/App.h"

namespace sorvel {

TFT_Dlg::TFT_Dlg(App& app) : DialogBase(app.D), A(app) { (void)A; }

}  // namespace sorvel
