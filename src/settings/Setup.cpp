/*
 * Builds the Setup dialog on the app's desktop under the title "Styles", keeping the app for its
 * methods.
 */
#include "settings/Setup.h"

#include "app/App.h"

namespace sorvel {

TSetUpDlg::TSetUpDlg(App& app) : DialogBase(app.D, "Styles"), A(app) { (void)A; }

void TSetUpDlg::DefaultSetup() {}
void TSetUpDlg::Out_Ini() {}
void TSetUpDlg::Reset_Image() {}
void TSetUpDlg::ClearScreen() {}
void TSetUpDlg::ResetNotXorColor() {}

}  // namespace sorvel
