// Mouse and keyboard on the main plot.
#include "app/App.h"
#include "app/MainForm.h"

namespace sorvel {

void TMainForm::Image1MouseDown(MouseButton, ShiftState, int, int) {}
void TMainForm::Image1MouseMove(ShiftState, int, int) {}
void TMainForm::Image1MouseUp(MouseButton, ShiftState, int, int) {}
void TMainForm::RectA(int, int, int, int) {}
void TMainForm::DrawShiftLine(int) {}
void TMainForm::Del_Line() {}
bool TMainForm::WMKEYDOWN(int, ShiftState) { return false; }
void TMainForm::CMMouseWheel(int, ShiftState) {}
void TMainForm::WMNCLButtonDBLCLK() {}
void TMainForm::XYBarDblClick() {}
void TMainForm::ExpBtnClick() {}
void TMainForm::ppmBtnClick() {}

}  // namespace sorvel
