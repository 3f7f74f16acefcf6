/*
 * Builds the Expand dialog, passing the application's D on to DialogBase.
 */
#include "display/Expand.h"

#include "app/App.h"

namespace sorvel {

TExpandDlg::TExpandDlg(App& app) : DialogBase(app.D), A(app) { (void)A; }

}  // namespace sorvel
