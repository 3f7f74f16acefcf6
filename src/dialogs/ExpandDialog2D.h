// The 2D expand dialog ("2D Expand"): the displayed window of the 2D spectrum typed in as point
// ranges or as axis-value ranges, for F1 and F2.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/DialogBase.h"
#include "session/Session.h"

namespace sorvel {

class Data2D;
class TwoDWindow;

class ExpandDialog2D : public DialogBase {
 public:
  ExpandDialog2D(Session& session, Desktop& desktop, Data2D& data, TwoDWindow& window);
  std::string Kind() const override { return "Expand2D"; }

  // --- controls ---
  Control F1Group, F1PointLabel, f1_startEdit, f1_stopEdit, f1_unit_label, f1_ppm_start, f1_ppm_stop;
  Control F2Group, F2PointLabel, f2_startEdit, f2_stopEdit, f2_unit_label, f2_ppm_start, f2_ppm_stop;
  Control RePlotBtn, WholeBtn, CancelBtn;

  // --- while open ---
  std::int32_t f1_start0 = 1, f1_stop0 = 1, f2_start0 = 1, f2_stop0 = 1;
  double f1_ppm0 = 0, f1_ppm1 = 0, f2_ppm0 = 0, f2_ppm1 = 0;

  void ReWrite_F1PPM();
  void ReWrite_F2PPM();
  void Conv_P1();
  void Conv_P2();
  void Conv_F1();
  void Conv_F2();
  // Axis value X of dimension P to a point index.
  std::int32_t PPM2F(const Par& P, double X) const;

  void FormCreate();
  void FormShow() override;
  void PointEnter();
  void UnitEnter();
  void RePlotBtnClick();
  void WholeBtnClick();
  void CancelBtnClick();

 private:
  Session& S;
  Data2D& data2D;
  TwoDWindow& W;
  void Restore();
};

}  // namespace sorvel
