// The baseline correction of the spectrum on screen: a polynomial (order 0..7) through baseline
// points found automatically or picked by dragging over signal-free stretches of the plot, a
// Whittaker smoother with asymmetric weights, or the automatic choice between them. "Preview"
// draws the baseline over the spectrum with its points marked along the bottom; "Apply"
// subtracts it as one step of undo and records it in the processing lines ("bsl="), so that every
// later phasing and the next opening of the data set subtract it again.
#pragma once

#include <string>
#include <vector>

#include "dialogs/DialogBase.h"
#include "display/Plot1D.h"
#include "display/SpectrumMarks.h"
#include "dsp/BaselineCorrection.h"
#include "session/ProcessingConditions.h"

namespace sorvel {

class MainWindowLogic;
class ShiftDialog;

class BaselineDialog : public DialogBase, public TraceOverlay {
 public:
  // `shift` holds the correction applied and applies it; while `phasing` shows, nothing is drawn.
  BaselineDialog(Session& session, Desktop& desktop, Plot1D& plot, ShiftDialog& shift, const DialogBase& phasing);
  std::string Kind() const override { return "Baseline"; }
  MainWindowLogic* MainWindow = nullptr;

  // --- controls ---
  Control MethodGroup, OrderLabel, OrderEdit, LambdaLabel, LambdaEdit;
  Control PointsGroup, PickBox, PointsLabel, ClearPointsBtn;
  Control StatusLabel, PreviewBtn, ApplyBtn, RemoveBtn, CloseBtn;
  static constexpr int PolynomialIndex = 0, WhittakerIndex = 1, AutoIndex = 2;

  // The baseline points picked on the plot (none: found automatically).
  std::vector<dsp::PointRange> Picked;
  // The baseline last previewed, over the spectrum as phased (before any correction).
  dsp::BaselineResult Preview;
  bool PreviewShown = false;

  // The record the controls describe; false (told) when a number does not read.
  bool Describe(BaselineRecord& r);
  // While the dialog shows with "pick" ticked, a drag on the plot adds the points it covers.
  bool Picking() const { return Visible && PickBox.checked; }
  void AddPoints(std::int32_t a, std::int32_t b);
  // A new data set: the points and the preview go.
  void NewData();

  // --- overlay: the preview on the main surface only (it is not part of the spectrum) ---
  void Draw() override;
  void Erase() override;
  void Forget() override { drawn_ = {}; }
  void DrawContent(Canvas&, const PlotFrame&) override {}

  // --- events ---
  void FormShow() override;
  void FormHide() override;
  void MethodGroupClick();
  void PreviewBtnClick();
  void ApplyBtnClick();
  void RemoveBtnClick();
  void ClearPointsBtnClick();
  void Refresh();

 private:
  Session& S;
  Plot1D& plot;
  ShiftDialog& shift;
  const DialogBase& phasing;
  SpectrumMarks drawn_;
  void Redraw();
  void HidePreview();
};

}  // namespace sorvel
