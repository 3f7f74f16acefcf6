// Peaks and integrals on the plot: peak picking over the displayed range above a threshold (typed
// or dragged as a line on the plot), labels with each peak's position above it, and running-
// integral curves over the measured areas with their values relative to one chosen region. The
// regions are kept beside the data set; the labels and curves are drawn after the trace on the
// screen and on pictures and pages, and follow every re-phasing and change of view.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "basics/Color.h"
#include "dialogs/DialogBase.h"
#include "display/Canvas.h"
#include "display/Plot1D.h"
#include "display/SpectrumMarks.h"

namespace sorvel {

class IniFile;
class MainWindowLogic;
class NotesWindow;

class PeakDialog : public DialogBase, public TraceOverlay {
 public:
  // `plot` draws the spectrum the marks stand on; `notes` takes the lists; while the phasing
  // preview (`phasing`) shows, nothing is drawn over it.
  PeakDialog(Session& session, Desktop& desktop, Plot1D& plot, NotesWindow& notes, const DialogBase& phasing);
  std::string Kind() const override { return "Peaks"; }
  // The main window: its cursor line goes before a redraw, and dialogs open beside it.
  MainWindowLogic* MainWindow = nullptr;

  // --- controls ---
  Control PeakGroup, PeakBox, ThresholdLabel, ThresholdEdit, PercentLabel, PeakCount, PeakNoteBtn;
  Control IntegralGroup, IntegralBox, RegionList, RefLabel, RefValueEdit, RefBtn, RemoveBtn, ClearBtn,
      IntegralNoteBtn, RegionCount;
  Control CloseBtn;

  // More labels than this would hide the spectrum: the highest are kept and the user is told.
  static constexpr std::size_t MaxLabels = 200;
  static constexpr std::size_t MaxRegions = 100;

  // --- settings ---
  bool ShowPeaks = false;
  double Threshold = 0.05;  // fraction of the largest intensity in the displayed range
  bool ShowIntegrals = true;

  // --- peaks of the displayed range, as last picked ---
  struct PeakMark {
    double point = 0;      // fractional, 1-based
    double position = 0;   // in the unit of the axis
    double intensity = 0;  // above the baseline, at the parabola's vertex
  };
  std::vector<PeakMark> peaks;
  std::size_t peaksFound = 0;  // maxima above the threshold before the cap

  // --- integral regions, by the chemical shift of their first and last point ---
  struct Region {
    double from = 0, to = 0;  // ppm; from >= to
  };
  std::vector<Region> regions;
  std::size_t Reference = 0;    // the region whose value is set
  double ReferenceValue = 1.0;  // its value (protons, say)

  // The side of the baseline the spectrum in view stands on: -1 when its largest excursion points
  // down (an inverted line), else +1. Peaks are picked on that side only.
  double PeakSign() const;
  // The largest intensity from the baseline on that side in the displayed range (0 when none).
  double TopIntensity() const;
  // The absolute level of `yr` that the threshold stands for in the displayed range, on the
  // side the spectrum stands on: the noise on the other side never counts as lines.
  double ThresholdLevel() const;
  // Picks the peaks of the displayed range of `yr` above the threshold into `peaks`.
  void PickPeaks();
  // Points of a region on the current spectrum (1-based, first <= last); false when it lies
  // wholly outside the data.
  bool RegionPoints(const Region& r, std::int32_t& first, std::int32_t& last) const;
  // Areas of the regions on the current spectrum (0 for regions outside the data), with the
  // baseline subtracted as the area read-out does.
  std::vector<double> Areas() const;
  // The areas relative to the reference region; empty when it has no area.
  std::vector<double> Relative() const;

  // Adds the region of points x0..x1 (a measured area) and redraws; an equal region is not
  // added twice.
  void AddRegion(std::int32_t x0, std::int32_t x1);
  void RemoveRegion(std::size_t k);
  void ClearRegions();
  void SetReference(std::size_t k, double value);

  // --- drawing ---
  // After the trace on the main surface: integral curves, peak labels and, while this dialog
  // shows, the threshold line.
  void Plot_Overlay();
  // Removes what Plot_Overlay drew (before anything under it changes).
  void Clr_Overlay();
  // The surface was cleared: nothing drawn is left to remove.
  void ForgetOverlay();
  void Draw() override { Plot_Overlay(); }
  void Erase() override { Clr_Overlay(); }
  void Forget() override { ForgetOverlay(); }
  // The labels and curves drawn once in frame `f` of any canvas (pictures, pages): no threshold
  // line, nothing remembered for erasing.
  void DrawContent(Canvas& C, const PlotFrame& f) override;
  // Room for the labels above the tallest peak in view.
  int TopRoom(Canvas& C) override;
  // The labels and curves of the peaks last picked, laid out in frame `f` of `C`.
  SpectrumMarks Marks(Canvas& C, const PlotFrame& f) const;

  // --- the threshold line on the plot ---
  // A press within a few pixels of the line starts dragging it; true when it did.
  bool ThresholdMouseDown(int X, int Y);
  bool Dragging() const { return dragging_; }
  void ThresholdMouseMove(int Y);
  void ThresholdMouseUp(int Y);
  // Row of the threshold line on the main surface, -1 when not shown.
  int ThresholdRow() const;

  // --- files and settings ---
  // The regions' file beside the data set: its name with ".integrals".
  std::string RegionFileName() const;
  // A new data set is open: its regions are read, and what was drawn for the old one is gone.
  void NewData();
  bool SaveRegions();
  void ReadSettings(const IniFile& ini);
  void WriteSettings(IniFile& ini) const;

  // Lines for the notes window.
  std::vector<std::string> PeakLines() const;
  std::vector<std::string> IntegralLines() const;
  // A peak's position as its label reads, in the axis unit.
  std::string PositionText(double position) const;

  // --- events ---
  void FormShow() override;
  void FormHide() override;
  void PeakBoxClick();
  void ThresholdEnter();
  void PeakNoteBtnClick();
  void IntegralBoxClick();
  void RefBtnClick();
  void RemoveBtnClick();
  void ClearBtnClick();
  void IntegralNoteBtnClick();
  // Refreshes the counts, the region list and the threshold text.
  void Refresh();

 private:
  Session& S;
  Plot1D& plot;
  NotesWindow& notes;
  const DialogBase& phasing;
  SpectrumMarks drawn_;  // what Plot_Overlay put on the main surface
  bool overlayOn_ = false;
  int lineRow_ = -1;    // row of the threshold line drawn (not-xor), -1 when none
  bool dragging_ = false;
  bool regionFileFailed_ = false;

  void ToggleLine(int row);
  void RedrawOverlay();
  double LevelAtRow(int row) const;
  void LoadRegions();
  void RegionsChanged();
};

}  // namespace sorvel
