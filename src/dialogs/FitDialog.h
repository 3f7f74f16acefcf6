// Line fitting (deconvolution) of a region of the spectrum on screen: N lines (or as many as the
// residual asks for), Lorentzian, Gaussian or pseudo-Voigt, widths free or shared, on a constant
// local baseline, by the fit kernel the batch tool's "fit" runs. The fitted sum, each line and
// the residual (below the spectrum) are drawn on the plot, in pictures and on paper; the table
// of positions, widths, heights and areas with their standard errors goes into the notes.
#pragma once

#include <string>

#include "dialogs/DialogBase.h"
#include "display/Plot1D.h"
#include "display/SpectrumMarks.h"
#include "dsp/LineFit.h"

namespace sorvel {

class MainWindowLogic;
class NotesWindow;

class FitDialog : public DialogBase, public TraceOverlay {
 public:
  FitDialog(Session& session, Desktop& desktop, Plot1D& plot, NotesWindow& notes, const DialogBase& phasing);
  std::string Kind() const override { return "Fit"; }
  MainWindowLogic* MainWindow = nullptr;

  // --- controls ---
  Control RegionLabel, RegionFrom, RegionTo, MarkBox;
  Control LinesLabel, LinesEdit, ShapeGroup, SharedBox;
  Control ResultLabel, ResultList;
  Control FitBtn, NoteBtn, ClearBtn, CloseBtn;
  static constexpr int LorentzIndex = 0, GaussIndex = 1, VoigtIndex = 2;

  // The fit drawn (none when `Fitted` is false).
  dsp::LineFitResult Result;
  bool Fitted = false;

  // The fit the controls describe; false (told) when something does not read.
  bool Describe(dsp::LineFitSpec& spec);
  // While the dialog shows with "mark" ticked, a drag on the plot gives the region and fits it.
  bool Marking() const { return Visible && MarkBox.checked; }
  void MarkRegion(std::int32_t a, std::int32_t b);
  // A new data set: the fit goes.
  void NewData();
  // The lines of the table the notes take (the tool's "fit" prints the same).
  std::string Table() const;
  // The marks of the fit in frame `f`: the sum, each line on the local baseline, the residual.
  SpectrumMarks Marks(const PlotFrame& f) const;

  // --- overlay ---
  void Draw() override;
  void Erase() override;
  void Forget() override { drawn_ = {}; }
  void DrawContent(Canvas& C, const PlotFrame& f) override;

  // --- events ---
  void FormShow() override;
  void FormHide() override;
  void FitBtnClick();
  void NoteBtnClick();
  void ClearBtnClick();
  void Refresh();

 private:
  Session& S;
  Plot1D& plot;
  NotesWindow& notes;
  const DialogBase& phasing;
  SpectrumMarks drawn_;
  void Redraw();
};

}  // namespace sorvel
