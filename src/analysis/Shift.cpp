/*
 * Builds the shift dialog on the App's desktop and keeps the App.
 */
#include "analysis/Shift.h"

#include "app/App.h"

namespace sorvel {

TShiftDlg::TShiftDlg(App& app) : DialogBase(app.D), A(app) { (void)A; }

}  // namespace sorvel
