/*
 * Constructs the phasing dialog on the App's desktop.
 */
#include "processing/Phase.h"

#include "app/App.h"

namespace sorvel {

TPhaseDlg::TPhaseDlg(App& app) : DialogBase(app.D), A(app) { (void)A; }

}  // namespace sorvel
