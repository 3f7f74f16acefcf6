// Phase correction: the full-spectrum phasing used by every path, the phasing dialog with its
// preview on the main plot (every displayed point, so it shows what leaving the dialog gives),
// phasing with the mouse on the plot, and the processing lines it leaves in parameter files.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "basics/TextFormat.h"
#include "dialogs/DialogBase.h"
#include "dialogs/ProcessingLines.h"
#include "display/Plot1D.h"
#include "session/ProcessingConditions.h"

namespace sorvel {

class FidReader;
class MainWindowLogic;
class ShiftDialog;

class PhaseDialog : public DialogBase, public TraceOverlay {
 public:
  // `plot` draws the preview on the main surface; `reader` tells where the processing lines go.
  PhaseDialog(Session& session, Desktop& desktop, Plot1D& plot, FidReader& reader);
  std::string Kind() const override { return "Phasing"; }

  // Wired once they exist: the shift dialog's baseline follows the phase; the expand dialog is
  // put away while phasing; the main window places the dialog and owns the cursor line.
  ShiftDialog* Shift = nullptr;
  DialogBase* Expand = nullptr;
  MainWindowLogic* MainWindow = nullptr;

  // --- controls ---
  Control Label1, Label2, p0value, p1value, p0Unit, p1Unit;
  Control P0SpinCoarse, P0SpinFine, P1SpinCoarse, P1SpinFine;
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

  // The preview: the phased values of every displayed point and their x positions (the main
  // plot's columns), by preview index (1-based). Kept apart from `yr`, which always holds the
  // last fully phased spectrum.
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

  // --- phasing with the mouse on the plot (while the dialog shows) ---
  // Degrees of zero order, and units of `p1`, per pixel of vertical drag (up turns forward).
  static constexpr double ZeroOrderPerPixel = 0.5;
  static constexpr double FirstOrderPerPixel = 0.1;
  // A press at (x, y): a drag from here turns the zero order, or with `firstOrder` the first
  // order about the pivot; a release without a drag puts the pivot at x.
  void MouseDown(int x, int y, bool firstOrder);
  void MouseMove(int x, int y);
  void MouseUp(int x, int y);
  bool MouseHeld() const { return held_; }
  // The pivot at pixel column x of the plot; the preview follows.
  void PivotAt(int x);

  // The pivot's guide line across the plot while phasing (drawn over the trace, dotted).
  void Draw() override;
  void Erase() override;
  void Forget() override { guideX_ = -1; }
  void DrawContent(Canvas&, const PlotFrame&) override {}  // nothing of the interaction on paper

 private:
  Session& S;
  Plot1D& plot;
  FidReader& reader;
  bool held_ = false, dragging_ = false, firstOrder_ = false;
  int pressX_ = 0, pressY_ = 0;
  double pressP0_ = 0, pressP1_ = 0;
  int guideX_ = -1;  // column of the guide line on the surface, -1 when none is drawn
  void guide(Color c);
  void stepP0(double d);
  void stepP1(double d);
  void showAngles();
};

}  // namespace sorvel
