// The expand dialog ("Set areas") and the 1D view navigation used by the mouse, the keys and
// the wheel: zoom to a rectangle, pan and zoom in steps, back one view, full width and height.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/DialogBase.h"

namespace sorvel {

class MainWindowLogic;
class Plot1D;
class ShiftDialog;

class ExpandDialog : public DialogBase {
 public:
  // The shift dialog converts points to axis values; beside the phase dialog (`phasing`) the
  // dialog opens below it.
  ExpandDialog(Session& session, Desktop& desktop, Plot1D& plot, ShiftDialog& shift, const DialogBase& phasing);
  std::string Kind() const override { return "Expand"; }

  // The main window, beside which the dialog opens and whose cursor line goes before a redraw.
  MainWindowLogic* MainWindow = nullptr;

  // Identifiers by which other running copies address the controls ("Equalize").
  static constexpr int ID_L_point = 8001, ID_R_point = 8002, ID_Y_100 = 8003, ID_Y_0 = 8004, ID_DoBtn = 9000;
  Control* ControlById(int id);

  // --- controls ---
  Control FirstGroup, L_point, L_ppm, Un1;
  Control LastGroup, R_point, R_ppm, Un2;
  Control TWGroup, TW_point, TW_point_label, TW_Hz, TW_Hz_label, TW_ppm, Un3;
  Control YGroup, TopLabel, Y_100, TopPercent, BottomLabel, Y_0, BottomPercent;
  Control HideModeBox, Button1, CloseBtn, DoBtn;

  // --- module state ---
  double old_Y_top = 0, old_Y_bottom = 0;
  bool AtShow = false;
  bool Editing = false;

  // --- view ---
  void Reset_DLG();
  void Calc_Y();
  void Calc(int Ox, int Oy, int Mx, int My);
  void Remember_XY();
  void reset_D();
  void reset_X();
  // Letter keys: 'A' fit height to the shown points, 'P' previous view, 'R' whole spectrum,
  // 'X' whole width, 'Y' whole height.
  void ResetSpc(char Code);
  // Arrow keys (VK::Left/Right/Up/Down) and the wheel.
  void ModifySpc(int Code, bool Shifted);
  // Units of the labels and the height of the width group follow the axis unit.
  void SetExpDlg();

  // --- events ---
  void FormShow() override;
  void FormHide() override;
  void CloseClick();
  void HideModeBoxClick();
  void FormClick(bool onEdit);
  void PointEnter();   // Enter in L_point or R_point
  void PpmEnter();     // Enter in L_ppm or R_ppm
  void TW_pointEnter();
  void TW_HzEnter();
  void TW_ppmEnter();
  void YEnter();       // Enter in Y_100 or Y_0
  void DoBtnClick();
  void Button1Click();

 private:
  Session& S;
  Plot1D& plot;
  ShiftDialog& shiftDialog;
  const DialogBase& phaseDialog;
  // Sets the range [start, stop] with the edits' rules (equal: +10, swapped, clamped).
  void applyRange(long long start, long long stop);
  void setRange(std::int32_t start, std::int32_t stop);
  void centreRange(long long half);
};

}  // namespace sorvel
