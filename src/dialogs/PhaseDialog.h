// Phase correction: the full-spectrum phasing used by every path, the phasing dialog with its
// decimated preview on the main plot, and the processing lines it leaves in parameter files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "basics/TextFormat.h"
#include "dialogs/DialogBase.h"
#include "dialogs/ProcessingLines.h"
#include "session/ProcessingConditions.h"

namespace sorvel {

class App;

class PhaseDialog : public DialogBase {
 public:
  explicit PhaseDialog(App& app);
  std::string Kind() const override { return "Phasing"; }

  // --- controls ---
  Control Label1, Label2, p0value, p1value;
  Control LabelCoarse, LabelFine, P0SpinCoarse, P0SpinFine, P1SpinCoarse, P1SpinFine;
  Control OKBtn, CancelBtn, OrgBtn, Abs_Mode, AutoBtn, AutoFirstBox;
  Control Panel1, Reset_Y_W_P, P_CenterChange, Show_AllBox;

  // --- module state ---
  bool Absolute_Mode = false;
  double previewStep = 1;
  std::int32_t total_point = 1;
  std::int32_t plot_point = 1;  // number of preview points
  double yScale = 0;
  bool Supress = false;
  bool Editing = false;
  double p0_orig = 0, p1_orig = 0;
  std::int32_t orig_phase_center = 1;
  // Name of the control that has the keyboard focus (the view keeps it current).
  std::string ActiveControl;

  // The preview: the decimated phased values and their x positions, by preview index (1-based).
  // Kept apart from `yr`, which always holds the last fully phased spectrum.
  std::vector<double> pyr;
  std::vector<int> px;

  // --- phasing ---
  void Do_Phase(double skew);
  void AcculatePhase();
  void Phasing();
  void Setting();
  void p_center();
  void Plot_out();

  // --- events ---
  void FormShow() override;
  void FormHide() override;
  void OKBtnClick();
  void CancelBtnClick();
  void OrgBtnClick();
  void Abs_ModeClick();
  void p0valueEnter();
  void p1valueEnter();
  void P0SpinCoarseSpin(int dir);
  void P0SpinFineSpin(int dir);
  void P1SpinCoarseSpin(int dir);
  void P1SpinFineSpin(int dir);
  // Returns true: the wheel message counts as handled.
  bool FormMouseWheel(int WheelDelta);
  void Show_AllBoxClick();
  void Reset_Y_W_PClick();
  void FormClick(bool onEdit);
  void FormMouseMove();

  // Finds p0 (and p1 unless zero order only) for the spectrum in sigr/sigi about the current
  // pivot by entropy minimisation and sets them; false with a message when it cannot.
  bool AutoPhase(bool firstOrder);
  void AutoBtnClick();

  // Writes the angles into the data set's parameter file; false with a message on failure.
  bool WritePhaseLines();

 private:
  App& A;
  void stepP0(double d);
  void stepP1(double d);
};

}  // namespace sorvel
