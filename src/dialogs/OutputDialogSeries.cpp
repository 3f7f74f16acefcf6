// The output dialog's runs over every FID of a series: one file per FID ("Process all"), the
// series binary file, and the magnitude sums listed against a computed abscissa.
#include "dialogs/NotesWindow.h"
#include "display/Plot1D.h"
#include "dialogs/OutputDialog.h"
#include "session/TraceExport.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/SeriesDialog.h"
#include "basics/TextFormat.h"

namespace sorvel {

// Makes member k of the series the current data. For an FID it only fetches that FID; for a
// spectrum it processes member k and then recomputes the maximum and minimum for the new trace.
// Returns false when the member cannot be fetched or processed.
bool OutputDialog::LoadMember(int k) {
  if (!IsSpectrum()) return seriesDialog.GetTheFID(k);
  if (!seriesDialog.ProcessFID(k)) return false;
  S.GetMaxMin();
  return true;
}

// Brings back the member that was current before a run over the series. Failures are ignored
// because nothing more can be done here. For a spectrum the plot's points are also rebuilt with
// Calc_yp.
void OutputDialog::RestoreMember(int k) {
  if (!IsSpectrum()) {
    seriesDialog.GetTheFID(k);
    return;
  }
  // The spectrum on screen again, with the trace's points for the plot.
  seriesDialog.ProcessFID(k);
  S.GetMaxMin();
  plot.Calc_yp();
}

// Each FID k is written to the stem plus SeriesSuffix(k, todat). The loop stops at the first
// member that cannot be loaded or saved. The member that was current is restored afterwards in
// every case. The button's caption counts k, and ProcessEvents lets that count repaint during the
// run.
bool OutputDialog::SaveSeries(const std::string& stem, const std::string& ext) {
  const int todat = S.todat, current = S.datano;
  bool ok = true;
  for (int k = 1; k <= todat && ok; ++k) {
    spc_save.caption = I(k);
    Changed();
    D.ProcessEvents();
    // The same text goes to the user on a load failure and to SaveSpc as context on a write
    // failure. For example, stopping at FID 3 of 5 reports that the files of FIDs 1 to 2 are
    // written.
    const std::string where = "Process all stopped at FID " + I(k) + " of " + I(todat) +
                              (k > 1 ? "; the files of FIDs 1 to " + I(k - 1) + " are written." : ".");
    if (!LoadMember(k)) {
      D.ShowMessage(where);
      ok = false;
      break;
    }
    ok = SaveSpc(TargetFile(stem + SeriesSuffix(k, todat), ext), where);
  }
  RestoreMember(current);
  spc_save.caption = "Save";
  Changed();
  return ok;
}

// Appends each member's block to `bytes` in order from 1 to todat. When a member fails, the loop
// stops and false is returned. `bytes` then holds only the blocks before that member, and sm2d_out
// writes nothing.
bool OutputDialog::SeriesFIDs(std::string& bytes) {
  const int todat = S.todat, current = S.datano;
  spc_save.caption = "Wait!";
  Changed();
  bool ok = true;
  for (int k = 1; k <= todat && ok; ++k) {
    D.ProcessEvents();
    ok = LoadMember(k);
    if (ok) AppendSm2d(S, bytes);
    else D.ShowMessage("The series file is not written: FID " + I(k) + " of " + I(todat) + " cannot be read.");
  }
  RestoreMember(current);
  spc_save.caption = "Save";
  Changed();
  return ok;
}

// Both edits and the point range are checked on the current member before the notes window opens,
// so bad input never starts a partial list. Each line pairs the abscissa (g - 1) * step + init
// with that member's sum: init 0.5 and step 0.25 give 1.000 for FID 3.
void OutputDialog::ProcessAll_BtnClick() {
  double init = 0, step = 0;
  for (auto [edit, v] : {std::pair{&InitialEdit, &init}, std::pair{&StepEdit, &step}}) {
    if (!StrToFloatStrict(edit->text, *v)) {
      D.ShowMessage("'" + edit->text + "' is not a valid floating point value");
      return;
    }
  }
  double R = 0;
  if (!IntegrateRange(R)) return;
  NotesWindow& N = notes.Open();
  const int todat = S.todat, current = S.datano;
  for (int g = 1; g <= todat; ++g) {
    D.ProcessEvents();
    if (!LoadMember(g)) {
      D.ShowMessage("The list stops at FID " + I(g) + " of " + I(todat) + ".");
      break;
    }
    // The range is checked again against each member's own point count, and the list ends at the
    // first member it does not fit.
    if (!IntegrateRange(R)) break;
    FID_Intensity_Label.caption = FloatToStrF(R, FloatFormat::Fixed, 7, 4);
    N.Append(FloatToStrF((g - 1) * step + init, FloatFormat::Fixed, 15, 3) + "  " + FID_Intensity_Label.caption);
  }
  RestoreMember(current);
  Changed();
}

}  // namespace sorvel
