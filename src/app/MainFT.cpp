// The FT command, panel layout and menu state.
#include "app/App.h"
#include "app/MainForm.h"

namespace sorvel {

void TMainForm::FT1Click() {}
void TMainForm::ShowMaxF1() {}
void TMainForm::Set_Panels() {}
void TMainForm::ResetFTBool() {}
void TMainForm::Reset_2D() {}

}  // namespace sorvel
