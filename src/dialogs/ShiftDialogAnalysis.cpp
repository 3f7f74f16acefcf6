// The shift dialog's analysis after the phase: the baseline subtracted from the spectrum (set by
// the baseline dialog, kept through every re-phasing), the reference set on the solvent's line in
// one step, and the signal-to-noise ratio between two marked ranges. The baseline and the solvent
// are recorded in the processing lines ("bsl=", "rsv=") and taken up again when the data set
// reopens.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/ProcessingLines.h"
#include "dialogs/ProcessingUndo.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/SpectrumAnalysis.h"
#include "display/Plot1D.h"
#include "session/FidReader.h"

namespace sorvel {

namespace {
// Positions in SolventBox.items: item 0 asks for the solvent the data set names, item 1 for
// TMS/DSS, and from item 2 on come the table solvents in the order dsp::Solvents() lists them.
constexpr int AutoSolvent = 0, TmsSolvent = 1;  // the first two entries of the solvent list

// Precision 15 with a fixed number of decimals, so Fixed(7.26, 4) reads "7.2600"; used for every
// ppm text this file writes.
std::string Fixed(double v, int decimals) { return FloatToStrF(v, FloatFormat::Fixed, 15, decimals); }
}  // namespace

// Builds the Solvent group on the Reference page and the whole Signal/Noise page; the combo's item
// order set here is what AutoSolvent, TmsSolvent and SolventBtnClick rely on.
void ShiftDialog::InitAnalysis() {
  reg(SolventGroup, "SolventGroup", ControlKind::GroupBox, "RefPage").caption = " Solvent ";
  reg(SolventBox, "SolventBox", ControlKind::ComboBox, "SolventGroup");
  SolventBox.items = {"auto", "TMS / DSS at 0 ppm"};
  // Each table entry is listed by its name, and that name is later passed unchanged to
  // FindSolventReference.
  for (const dsp::Solvent& s : dsp::Solvents()) SolventBox.items.emplace_back(s.name);
  SolventBox.itemIndex = AutoSolvent;
  SolventBox.hint = "The solvent whose residual line the reference is set on";
  reg(SolventBtn, "SolventBtn", ControlKind::Button, "SolventGroup").caption = "Set on its line";
  SolventBtn.hint = "Find the solvent's line near its shift and make it read the shift of the table";
  reg(SolventLabel, "SolventLabel", ControlKind::Label, "SolventGroup");
  SolventBtn.OnClick = [this] { SolventBtnClick(); };

  reg(SnrPage, "SnrPage", ControlKind::Page, "PageControl1").caption = "Signal/Noise";
  reg(SnrMarkGroup, "SnrMarkGroup", ControlKind::RadioGroup, "SnrPage").caption = " A drag on the plot marks ";
  SnrMarkGroup.items = {"the signal", "the noise"};
  SnrMarkGroup.itemIndex = 0;
  reg(SignalLabel, "SignalLabel", ControlKind::Label, "SnrPage").caption = "Signal (ppm) =";
  reg(SignalFrom, "SignalFrom", ControlKind::Edit, "SnrPage");
  reg(SignalTo, "SignalTo", ControlKind::Edit, "SnrPage");
  reg(NoiseLabel, "NoiseLabel", ControlKind::Label, "SnrPage").caption = "Noise (ppm) =";
  reg(NoiseFrom, "NoiseFrom", ControlKind::Edit, "SnrPage");
  reg(NoiseTo, "NoiseTo", ControlKind::Edit, "SnrPage");
  // Only digits, minus and point can be typed, so the ends are plain ppm numbers; all four edits
  // share one Enter handler.
  for (Control* e : {&SignalFrom, &SignalTo, &NoiseFrom, &NoiseTo}) {
    e->keyFilter = "0123456789-.";
    // Measured once all four ends are there: Enter after the first is not yet a request. Until
    // then no ratio stands beside ranges it was not measured on (nor goes to the notes with them).
    e->OnEnter = [this] {
      for (const Control* c : {&SignalFrom, &SignalTo, &NoiseFrom, &NoiseTo})
        if (Trim(c->text).empty()) {
          LastSnr = {};
          SnrValue.caption = "S/N =";
          SnrDetail.caption.clear();
          Changed();
          return;
        }
      // All four ends are present, but MeasureSnr can still refuse with a message when a text does
      // not parse as a number.
      MeasureSnr();
    };
  }
  reg(SnrValue, "SnrValue", ControlKind::Label, "SnrPage").caption = "S/N =";
  reg(SnrDetail, "SnrDetail", ControlKind::Label, "SnrPage");
  SnrDetail.hint = "Height over 2 x rms noise; in brackets with a straight line and a parabola removed from the noise";
  reg(SnrNoteBtn, "SnrNoteBtn", ControlKind::Button, "SnrPage").caption = "To notes";
  SnrNoteBtn.OnClick = [this] { SnrNoteBtnClick(); };
}

// ---------------------------------------------------------------------------------------------
// A new data set

void ShiftDialog::ClearReadouts() {
  // Captions of the cursor, clicked, difference, solvent and S/N read-outs are emptied; the edits
  // Selected_P and Selected_P1 are cleared separately below.
  for (Control* c : {&current_point, &Current_Shift, &Current_Inten, &Selected_S, &Selected_I, &firstp,
                     &Current_Position, &Diff_ppm, &Diff_Hz, &SolventLabel, &SnrDetail})
    c->caption.clear();
  SnrValue.caption = "S/N =";
  Selected_P.text.clear();
  Selected_P1.text.clear();
  Selected.caption = " Clicked Position ";
  Label14.caption = "Intensity =";
  // A Selected_Point of 0 means no point has been picked, and first_p and second_p fall back to
  // point 1.
  Selected_Point = Selected_Point1 = 0;
  Current_Intensity = 0;
  first_p = second_p = 1;
  LastSnr = {};
}

// Order matters: everything from the previous data set is reset first, so a missing or unparsable
// "bsl=" line leaves Correction at its default record and an absent "rsv=" line leaves Solvent
// empty.
void ShiftDialog::NewData() {
  ClearReadouts();
  // The ranges belong to the spectrum they were marked on.
  for (Control* e : {&SignalFrom, &SignalTo, &NoiseFrom, &NoiseTo}) e->text.clear();
  CorrectionCurve.clear();
  Correction = {};
  Solvent.clear();
  const DataSetValue& v = reader.Value();
  if (v.baselineLine) {
    BaselineRecord r;
    if (ParseBaselineLine(*v.baselineLine, r)) Correction = r;
    else D.ShowMessage(S.DataFile + ": the line \"bsl=" + *v.baselineLine + "\" is not understood; no baseline is subtracted.");
  }
  if (v.solventLine) Solvent = Trim(*v.solventLine);
  // The X-Shift count restarts for the new data set, and its label is set to match.
  XShiftCount = 0;
  ShiftLabel.caption = "0";
  Changed();
}

// ---------------------------------------------------------------------------------------------
// The baseline subtracted

void ShiftDialog::SpectrumPhased() {
  // The level is recomputed on the freshly phased yr before the correction is subtracted from it.
  Calc_Baseline();
  ReapplyCorrection();
}

void ShiftDialog::ReapplyCorrection() {
  // yr is the phased spectrum again: nothing of it is subtracted yet.
  CorrectionCurve.clear();
  // Without an applied correction or without points, CorrectionCurve stays empty and yr is left as
  // phased.
  if (!Correction.applied || S.points < 1) return;
  std::string note, error;
  // If the kernel fails, Correction is reset to its default record, so the failure is reported
  // here and the record is no longer in force.
  if (!CorrectSpectrum(S, Correction, CorrectionCurve, note, error)) {
    D.ShowMessage("The baseline correction could not be applied again: " + error);
    Correction = {};
  }
}

// Without a spectrum it returns false before recording any undo step. Otherwise the undo label
// follows r.applied, the cursor line and baseline are erased, and the spectrum is redrawn whether
// or not the kernel succeeded. Correction and the processing lines change only on success.
bool ShiftDialog::SetCorrection(const BaselineRecord& r) {
  if (S.status != status_type::SPEC || S.points < 1) return false;
  undo.Record(r.applied ? "baseline correction" : "removal of the baseline correction");
  if (MainWindow) MainWindow->Del_Line();
  plot.cls();
  plot.Del_Base();
  std::string note, error;
  const bool ok = CorrectSpectrum(S, r, CorrectionCurve, note, error);
  if (ok) {
    Correction = r;
    // The result is not checked here; WriteAnalysisLines shows its own message when the file
    // cannot be rewritten.
    WriteAnalysisLines();
  }
  plot.Plot_Spec();
  D.Repaint();
  if (!ok) D.ShowMessage("The baseline cannot be corrected: " + error);
  Changed();
  return ok;
}

bool ShiftDialog::WriteAnalysisLines() {
  // Both lines are built from Correction and Solvent as they stand now, so every caller updates
  // those fields first.
  const auto lines = AnalysisLines(Correction, Solvent);
  return WriteProcessingLines(S, D, reader, LinesOf::Phase, lines, lines);
}

// ---------------------------------------------------------------------------------------------
// Referencing on the solvent

bool ShiftDialog::ReferenceToSolvent(const std::string& asked, bool record, std::string& note, std::string& error) {
  // On every failure path `error` is filled and nothing (undo, edits, Solvent) has been touched
  // yet.
  if (S.status != status_type::SPEC || S.points < 1) {
    error = "there is no spectrum";
    return false;
  }
  const DataSetValue& v = reader.Value();
  const SolventReference r = FindSolventReference(S, asked, v.solvent, v.nucleus);
  if (r.failure != SolventReference::Failure::None) {
    error = SolventFailureText(r);
    return false;
  }
  // For a replay, undo is paused around Reset_Ref so no step is recorded; the matching
  // Pause(false) follows with no return in between.
  if (!record) undo.Pause(true);
  // The reference is applied by filling Ref_Po and Shift_Val as a user would and then running
  // Reset_Ref as a click on SetRefBtn.
  Ref_Po.text = I(r.point);
  char shift[64];
  std::snprintf(shift, sizeof shift, "%.17g", r.shift);  // every digit: the line lands where it should
  Shift_Val.text = shift;
  // Set before WriteAnalysisLines so the "rsv=" line names the solvent just used.
  Solvent = r.solvent->name;
  Reset_Ref(&SetRefBtn);
  if (!record) undo.Pause(false);
  else WriteAnalysisLines();
  FoundAt = r.match.found;
  MovedBy = r.match.correction;
  // For a one-line match found at 7.2500 ppm with a table shift of 7.2600 ppm, the note ends "…at
  // 7.2600 ppm: the line found at 7.2500 ppm (1 line), every shift moved by " followed by the
  // correction to 4 decimals.
  note = std::string(r.nucleusAssumed ? "the data set names no nucleus: taken for 1H; " : "") + "referenced to " +
         r.solvent->name + " " + r.NucleusName() + " at " + Fixed(r.match.shift, 4) + " ppm: the line found at " +
         Fixed(r.match.found, 4) + " ppm (" + I(r.match.lines) + (r.match.lines == 1 ? " line" : " lines") +
         "), every shift moved by " + Fixed(r.match.correction, 4) + " ppm";
  return true;
}

// Index 1 gives "TMS", 2 up to the last item gives that item's text, and 0 or any index outside
// the list (such as -1 when nothing is selected) gives "auto".
void ShiftDialog::SolventBtnClick() {
  const int k = SolventBox.itemIndex;
  const std::string asked = k == TmsSolvent ? "TMS" : k > TmsSolvent && k < static_cast<int>(SolventBox.items.size())
                                                          ? SolventBox.items[static_cast<std::size_t>(k)]
                                                          : "auto";
  std::string note, error;
  if (ReferenceToSolvent(asked, true, note, error)) {
    // FoundAt and MovedBy were just set by ReferenceToSolvent; the longer note is not used here.
    SolventLabel.caption = Solvent + " found at " + Fixed(FoundAt, 4) + ", moved by " + Fixed(MovedBy, 4) + " ppm";
  } else {
    SolventLabel.caption.clear();
    D.ShowMessage("The reference cannot be set on the solvent: " + error);
  }
  // The Reference page is shown, since its edits now hold the point and shift just set.
  PageControl1.itemIndex = RefPageIndex;
  Changed();
}

// Nothing happens when no solvent is recorded or there is no spectrum; record=false adds no undo
// step and does not rewrite the lines.
void ShiftDialog::ReplaySolvent() {
  if (Solvent.empty() || S.status != status_type::SPEC) return;
  std::string note, error;
  // The line may not be found on this spectrum (another window, a narrower range): the reference
  // then stays as the lines state it.
  ReferenceToSolvent(Solvent, false, note, error);
}

// ---------------------------------------------------------------------------------------------
// Signal-to-noise

bool ShiftDialog::SnrRanges(dsp::PointRange& signal, dsp::PointRange& noise) {
  // Each end must parse strictly and be finite; the ppm pair is then mapped to spectrum points by
  // the axis, and an empty point range is refused. The && below checks the signal first, so at
  // most one message is shown.
  auto range = [&](const Control& a, const Control& b, const char* what, dsp::PointRange& out) {
    double x = 0, y = 0;
    if (!StrToFloatStrict(a.text, x) || !StrToFloatStrict(b.text, y) || !std::isfinite(x) || !std::isfinite(y)) {
      D.ShowMessage(std::string("Mark the ") + what + " on the plot, or type its two ends in ppm.");
      return false;
    }
    out = AxisOf(S).Between(x, y, S.points);
    if (out.size() < 1) {
      D.ShowMessage(std::string("The ") + what + " range holds no point of the spectrum.");
      return false;
    }
    return true;
  };
  return range(SignalFrom, SignalTo, "signal", signal) && range(NoiseFrom, NoiseTo, "noise", noise);
}

// On failure LastSnr keeps the failed status, so SnrNoteBtnClick then writes nothing.
void ShiftDialog::MeasureSnr() {
  if (S.status != status_type::SPEC) return;
  dsp::PointRange signal, noise;
  if (!SnrRanges(signal, noise)) return;
  LastSnr = SpectrumSignalToNoise(S, signal, noise);
  if (!LastSnr.status) {
    SnrValue.caption = "S/N =";
    SnrDetail.caption.clear();
    D.ShowMessage("The signal-to-noise ratio cannot be measured: " + dsp::AnalysisMessage(LastSnr.status));
  } else {
    // Six significant digits in general format.
    SnrValue.caption = "S/N = " + FloatToStrF(LastSnr.snr, FloatFormat::General, 6, 0);
    SnrDetail.caption = "line " + FloatToStrF(LastSnr.snrLine, FloatFormat::General, 6, 0) + ", parabola " +
                        FloatToStrF(LastSnr.snrParabola, FloatFormat::General, 6, 0) + "; peak at " +
                        Fixed(S.PointToPPM(LastSnr.position), 3) + " ppm";
  }
  Changed();
}

// Pixel columns become points through PointAt and are put in order, so a drag in either direction
// gives the same range.
void ShiftDialog::MarkRange(int x0, int x1) {
  std::int32_t a = PointAt(x0), b = PointAt(x1);
  if (b < a) std::swap(a, b);
  const bool noise = SnrMarkGroup.itemIndex == 1;
  (noise ? NoiseFrom : SignalFrom).text = Fixed(S.PointToPPM(a), 4);
  (noise ? NoiseTo : SignalTo).text = Fixed(S.PointToPPM(b), 4);
  // The next drag marks the other range, until both are there.
  SnrMarkGroup.itemIndex = noise ? 0 : 1;
  // A first drag (mark group on "the signal") fills the signal and switches to noise; the second
  // fills the noise and, with both From edits filled, measures.
  if (!SignalFrom.text.empty() && !NoiseFrom.text.empty()) MeasureSnr();
  Changed();
}

void ShiftDialog::SnrNoteBtnClick() {
  // Writes nothing after a failed measurement or a zero ratio; the note quotes the range texts and
  // the line and parabola ratios.
  if (!LastSnr.status || LastSnr.snr == 0) return;
  AppendNote("S/N " + FloatToStrF(LastSnr.snr, FloatFormat::General, 6, 0) + " (signal " + SignalFrom.text + "<->" +
             SignalTo.text + "ppm, noise " + NoiseFrom.text + "<->" + NoiseTo.text + "ppm; line " +
             FloatToStrF(LastSnr.snrLine, FloatFormat::General, 6, 0) + ", parabola " +
             FloatToStrF(LastSnr.snrParabola, FloatFormat::General, 6, 0) + ")");
}

}  // namespace sorvel
