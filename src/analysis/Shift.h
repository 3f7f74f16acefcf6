// The shift dialog: chemical-shift referencing (point to shift conversions, the Reference page,
// the stored reference and the reference lines in parameter files, the one-point X-Shift), and
// the read-outs, baseline and areas of the spectrum.
#pragma once

#include <cstdint>
#include <string>

#include "app/Dialog.h"

namespace sorvel {

class App;

class TShiftDlg : public DialogBase {
 public:
  explicit TShiftDlg(App& app);
  std::string Kind() const override { return "Shift"; }

  // --- controls ---
  Control PageControl1;
  // "Shift" page
  Control ShiftPage, Current, Label1, current_point, Label2, Current_Shift, Label3, Current_Inten,
      DrawBaseLineBox;
  Control Selected, Label4, Selected_P, Arealabel, Selected_P1, Label5, Selected_S, Label14, Selected_I;
  Control MeasureAreaBox, Do_ProcessBtn;
  // "Reference" page
  Control RefPage, ReferenceBox, Label6, Shift_Val, Label7, Label8, Ref_Po, Label9, rmpEdit;
  Control SetRefBtn, OkBtn;
  Control PrevGroup, Label10, Set_prev_ref;
  Control XShiftGroup, RShiftBtn, LShiftBtn, ShiftLabel;
  Control IntensityGroup, BaselineBox;
  // "Difference" page
  Control DiffPage, ClickedGroup, Label11, firstp, CursorGroup, Label12, Current_Position;
  Control DiffGroup, Diff_ppm, Diff_Hz;
  Control CloseBtn;

  static constexpr int ShiftPageIndex = 0, RefPageIndex = 1, DiffPageIndex = 2;

  // --- module state ---
  std::int32_t Base_x0 = 1, Base_x1 = 1;
  std::int32_t Base_y0 = 0, Base_y1 = 0;
  double Current_Intensity = 0;
  std::int32_t first_p = 1, second_p = 1;
  double Diff = 0;
  std::int32_t CP = 1;
  double CS = 0;
  std::string u = "ppm";
  double Xscl = 1;
  bool Editing = false;
  double ppmstart = 0, ppmend = 0, Hzstart = 0, Hzend = 0;
  int XShiftCount = 0;  // the X-Shift counter shown in ShiftLabel

  // --- referencing ---
  double GetPPM(double x) const;
  void CS_from_Point(std::int32_t x);
  void Get_CPCSU(int X);
  void ppm_default();
  void ppm_calc();
  void Reset_Ref(const Control* Sender);
  // Rewrites the reference lines of the data set's parameter file; false with a message when
  // the file could not be rewritten (it then stays as it was).
  bool Modify_Param_File();
  void Ref_Set(int X);
  void RewriteShiftEdit();
  // Recomputes the baseline level from the stored baseline region on the current spectrum.
  void Calc_Baseline();

  // --- events ---
  void FormShow() override;
  void FormHide() override;
  void RefEditEnter(Control& Sender);  // Enter in Shift_Val, Ref_Po or rmpEdit
  void SetRefBtnClick();
  void OkBtnClick();          // "Store"
  void Set_prev_refClick();   // "Apply" the stored reference
  void RShiftBtnClick();      // "<"
  void LShiftBtnClick();      // ">"
  void CloseBtnClick();

 private:
  App& A;
  void xshiftDone();
};

}  // namespace sorvel
