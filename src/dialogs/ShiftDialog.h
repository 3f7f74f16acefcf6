// The shift dialog: chemical-shift referencing (point to shift conversions, the Reference page,
// the stored reference and the reference lines in parameter files, the one-point X-Shift), and
// the read-outs, baseline and areas of the spectrum.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "dialogs/DialogBase.h"
#include "dsp/BaselineAndAreas.h"
#include "dsp/SignalToNoise.h"
#include "session/ProcessingConditions.h"

namespace sorvel {

class FidReader;
class IniFile;
class MainWindowLogic;
class NotesWindow;
class PeakDialog;
class Plot1D;
class ProcessingUndo;
class SeriesDialog;

class ShiftDialog : public DialogBase {
 public:
  // `reader` makes a read-only parameter file writable for the reference lines; a measured area
  // becomes an integral region of `peaks`; "Process array" opens `series`.
  ShiftDialog(Session& session, Desktop& desktop, IniFile& settings, Plot1D& plot, FidReader& reader,
              ProcessingUndo& undo, SeriesDialog& series, PeakDialog& peaks, NotesWindow& notes);
  std::string Kind() const override { return "Shift"; }

  // The main window: its cursor line, mouse mode, status bar and "&Phase" item follow this dialog.
  MainWindowLogic* MainWindow = nullptr;
  // A new reference was set (the 2D set's dimension records and axes follow it).
  std::function<void()> ReferenceChanged;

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
  Control SolventGroup, SolventBox, SolventBtn, SolventLabel;
  // "Difference" page
  Control DiffPage, ClickedGroup, Label11, firstp, CursorGroup, Label12, Current_Position;
  Control DiffGroup, Diff_ppm, Diff_Hz;
  // "Signal/Noise" page: the two ranges (ppm), marked by drags on the plot or typed
  Control SnrPage, SnrMarkGroup, SignalLabel, SignalFrom, SignalTo, NoiseLabel, NoiseFrom, NoiseTo, SnrValue,
      SnrDetail, SnrNoteBtn;
  Control CloseBtn;

  static constexpr int ShiftPageIndex = 0, RefPageIndex = 1, DiffPageIndex = 2, SnrPageIndex = 3;

  // --- module state ---
  std::int32_t Base_x0 = 1, Base_x1 = 1;
  std::int32_t Base_y0 = 0, Base_y1 = 0;
  double Current_Intensity = 0;
  std::int32_t first_p = 1, second_p = 1;
  double Diff = 0;
  // The point under the cursor, its shift and the unit of that shift; points per pixel column.
  std::int32_t CursorPoint = 1;
  double CursorShift = 0;
  std::string CursorUnit = "ppm";
  double PointsPerPixel = 1;
  bool Editing = false;
  double ppmstart = 0, ppmend = 0, Hzstart = 0, Hzend = 0;
  int XShiftCount = 0;  // the X-Shift counter shown in ShiftLabel

  // --- referencing ---
  double GetPPM(double x) const;
  // CursorShift and CursorUnit for point x, in the unit of the axis (ppm for the point axis).
  void ShiftAtPoint(std::int32_t x);
  // The cursor at pixel column X: CursorPoint, CursorShift, CursorUnit.
  void ReadCursor(int X);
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
  // The stored baseline region as Calc_Baseline applies it now (for replays on other FIDs:
  // there the rows follow each spectrum's own extremes, as the plot does after phasing).
  dsp::BaselineRegion CurrentBaselineRegion() const;

  // --- read-outs, peaks, areas and the baseline (fed by the main plot's mouse) ---
  // The point or range that series processing evaluates in every FID of a series.
  std::int32_t Selected_Point = 0, Selected_Point1 = 0;
  void MMove(int X);
  void Set_P(int X, bool Shift);
  void Calc_Area(std::int32_t x0, std::int32_t x1);
  void Measure_Area(int st0X, int st0Y, int st1X, int st1Y, bool Shift);
  void Set_Baseline(int st0X, int st0Y, int st1X, int st1Y);
  // The row at which a value is drawn with the current vertical scale (clipped to the plot area,
  // as the trace is).
  int DrawnRow(double v) const;
  // Point under pixel column X of the plot, kept within 1..points.
  std::int32_t PointAt(int X) const;

  // Number texts of the read-outs.
  static std::string Fix3(double v);   // fixed, 3 decimals, 7 significant digits
  static std::string Gen7(double v);   // general, 7 significant digits
  static std::string Exp7(double v);   // scientific, 7 significant digits: 1.234568E+003

  // --- events of the Shift and Difference pages ---
  void DrawBaseLineBoxClick();   // "Show baseline"
  void BaselineBoxClick();       // "Enclose the baseline area"
  void MeasureAreaBoxClick();    // "Area"
  void PageControl1Change();
  void Selected_PEnter();        // Enter in Selected_P or Selected_P1
  void ReadoutDblClick(const Control& Sender);  // Selected_P/_P1, Selected_S, Selected_I
  void Do_ProcessBtnClick();     // "Process array"
  void FormClick(bool onEdit);

  // --- analysis after the phase: baseline correction, referencing on the solvent ---
  // The baseline subtracted from the phased spectrum (applied: whenever it is phased again), the
  // values subtracted (one per point), and the solvent the reference was last set on ("": none).
  BaselineRecord Correction;
  std::vector<double> CorrectionCurve;
  std::string Solvent;
  double FoundAt = 0, MovedBy = 0;  // the solvent's line where it was found, and what the axis moved
  // A new data set is open: the read-outs are emptied and the analysis its processing lines state
  // ("bsl=", "rsv=") is taken up, to be applied when it is transformed.
  void NewData();
  // The spectrum was phased afresh (yr rebuilt): the baseline level again, then the correction.
  void SpectrumPhased();
  // yr was made afresh by a replay: the correction subtracted from it (the level as made).
  void ReapplyCorrection();
  // The window's command: subtracts the baseline `r` describes instead of the one subtracted now
  // (none when not applied), as one step of undo, recorded in the processing lines. False, with
  // the reason shown, when the kernel refused.
  bool SetCorrection(const BaselineRecord& r);
  // Sets the reference on the line of `asked` (a solvent of the table, "TMS", "DSS", or "auto":
  // the one the data set names). `record`: one step of undo and the processing lines (false for
  // the replay after a transform). What was found in `note`, or why not in `error`.
  bool ReferenceToSolvent(const std::string& asked, bool record, std::string& note, std::string& error);
  // After a transform: the solvent the lines state, looked for again on the new spectrum.
  void ReplaySolvent();
  // Writes "bsl=" and "rsv=" as they stand; false (told) when the file could not be rewritten.
  bool WriteAnalysisLines();
  void SolventBtnClick();

  // --- signal-to-noise (the "Signal/Noise" page) ---
  // The ranges as typed or marked, in ppm; false (told) when one does not read.
  bool SnrRanges(dsp::PointRange& signal, dsp::PointRange& noise);
  dsp::SignalToNoise LastSnr;
  // Measures with the ranges of the page and shows the result.
  void MeasureSnr();
  // While the page shows, a drag on the plot marks a range: the signal, or the noise.
  bool MarkingRange() const { return S.ShiftDlgFlag && PageControl1.itemIndex == SnrPageIndex; }
  void MarkRange(int x0, int x1);
  void SnrNoteBtnClick();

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
  Session& S;
  IniFile& ini;
  Plot1D& plot;
  FidReader& reader;
  ProcessingUndo& undo;
  SeriesDialog& seriesDialog;
  PeakDialog& peakDialog;
  NotesWindow& notes;
  void xshiftDone();
  void xshift(int dir);
  void InitReadouts();  // wires the handlers of the read-out controls
  void EnableRefControls(bool on);
  void SetMeasureArea(bool on);
  void EnableProcess();
  // Mean of yr over x0..x1 (within 1..points) of the points drawn in rows y0..y1; false when
  // no point lies in the band.
  bool EnclosedMean(std::int32_t x0, std::int32_t x1, int y0, int y1, double& mean) const;
  // How yr is drawn now.
  dsp::RowScale Rows() const;
  // yr[1..points] as the kernels see it.
  std::span<const double> Spectrum() const;
  // The enclosing rectangle's rows as intensities at the time it was drawn, so that a later
  // rescaling (after re-phasing) does not move the band; valid while the region is the dragged one.
  bool bandValid_ = false;
  double bandTop_ = 0, bandBottom_ = 0;
  std::int32_t bandX0_ = 0, bandX1_ = 0;
  int bandY0_ = 0, bandY1_ = 0;
  void AppendNote(const std::string& line);
  void InitAnalysis();  // the solvent group and the signal-to-noise page
  // The read-outs of the clicked position and the cursor, emptied.
  void ClearReadouts();
};

}  // namespace sorvel
