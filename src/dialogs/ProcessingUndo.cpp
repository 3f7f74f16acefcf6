/*
 * Keeps an undo history of processing steps on the data on screen and plays it back. Capture
 * snapshots the session, the conditioning record with its line broadening, the shift dialog's
 * baseline, shift and correction fields (only while Shift is wired), the absolute-mode flag and
 * the raw bytes of the processing-lines file. Record and Keep push such snapshots into
 * UndoHistory. Undo and Redo hand the state now to the history and get a stored one back through
 * Take. Restore writes every part back, puts the file right through RestoreParamFile and then
 * redraws.
 */
#include "dialogs/ProcessingUndo.h"

#include <cstdio>

#include "basics/Files.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "dialogs/Desktop.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/StyleDialog.h"
#include "session/FidReader.h"

namespace sorvel {

using State = UndoHistory::State;

namespace {

// The processing lines the phase dialog and the referencing write.
const char* const kProcessingPrefixes[] = {"p0 =", "p1 =", "rpp=", "p02 =", "p12 =", "rpp2=",
                                           "rmp=", "rmv=", "rmp1=", "rmv1=", "bsl=", "rsv="};

// rfind(p, 0) only matches at position 0, so this is a prefix test taken literally, spaces
// included: "p0 = 3" matches, "p0=3" and " p0 = 3" do not.
bool processingLine(const std::string& line) {
  for (const char* p : kProcessingPrefixes)
    if (line.rfind(p, 0) == 0) return true;
  return false;
}

// The text without its processing lines, to tell whether anything else changed.
std::string otherLines(const std::string& text) {
  // Splits on '\n' and strips a trailing '\r' only for the test, so kept lines keep their CR.
  // Every piece gets a "\n", the last one too: "a\nb" gives "a\nb\n" but "a\nb\n" gives
  // "a\nb\n\n". A change in the final line end therefore counts as an edit of the other lines.
  std::string out, line;
  for (std::size_t i = 0; i <= text.size(); ++i) {
    if (i == text.size() || text[i] == '\n') {
      std::string body = line;
      if (!body.empty() && body.back() == '\r') body.pop_back();
      if (!processingLine(body)) out += line + "\n";
      line.clear();
    } else {
      line += text[i];
    }
  }
  return out;
}

}  // namespace

ProcessingUndo::ProcessingUndo(Session& session, Desktop& desktop, FidConditioning& conditioningSteps,
                               PhaseDialog& phaseDialog, StyleDialog& styleDialog)
    : S(session), D(desktop), conditioning(conditioningSteps), phase(phaseDialog), style(styleDialog) {}

// The file path and bytes are taken only when the session writes files and has data. paramExists
// stays false when the file is missing or cannot be read, and RestoreParamFile then treats the
// file as not there.
State ProcessingUndo::Capture() const {
  State s;
  UndoHistory::CaptureSession(S, s);
  const FidConditioning& c = conditioning;
  s.lb = c.lb;
  s.conditioning = c.Record;
  if (const ShiftDialog* sh = Shift) {
    s.Base_x0 = sh->Base_x0;
    s.Base_x1 = sh->Base_x1;
    s.Base_y0 = sh->Base_y0;
    s.Base_y1 = sh->Base_y1;
    s.XShiftCount = sh->XShiftCount;
    s.correction = sh->Correction;
    s.correctionCurve = sh->CorrectionCurve;
    s.solvent = sh->Solvent;
  }
  s.Absolute_Mode = phase.Absolute_Mode;
  if (S.WriteParamFiles && !S.DataFile.empty()) {
    s.paramPath = ProcessingLinesFile(S).path;
    if (!s.paramPath.empty() && FileExists(s.paramPath)) s.paramExists = ReadWholeFile(s.paramPath, s.paramBytes);
  }
  return s;
}

void ProcessingUndo::UpdateMenu() {
  if (MainWindow) MainWindow->UpdateUndoItems();
}

void ProcessingUndo::Record(const std::string& what) {
  // Pauses, no data, 2D sets and batch runs keep nothing. Capture runs before the step changes
  // anything, so the pushed state is the one to go back to.
  if (pauses_ > 0 || S.status == status_type::none || S.Two_Dim || !S.WriteParamFiles) return;
  State s = Capture();
  s.what = what;
  history_.Push(std::move(s));
  UpdateMenu();
}

void ProcessingUndo::Keep(State s, const std::string& what) {
  // The no-data test looks at the captured state, not the session, because the caller captured it
  // before its command. pauses_ is not consulted here.
  if (s.status == status_type::none || S.Two_Dim || !S.WriteParamFiles) return;
  s.what = what;
  history_.Push(std::move(s));
  UpdateMenu();
}

// The state now is handed to the history so that the opposite command can return to it.
bool ProcessingUndo::Undo() { return Take(history_.TakeUndo(Capture()), "Nothing to undo."); }

bool ProcessingUndo::Redo() { return Take(history_.TakeRedo(Capture()), "Nothing to redo."); }

bool ProcessingUndo::Take(std::optional<State> step, const char* none) {
  if (!step) {
    UpdateMenu();
    D.ShowMessage(none);
    return false;
  }
  Restore(*step);
  return true;
}

void ProcessingUndo::Forget() {
  history_.Forget();
  UpdateMenu();
}

// The line being drawn and the open dialogs go first, so none of them acts on values that are
// about to be replaced.
void ProcessingUndo::Restore(const State& s) {
  MainWindowLogic* F = MainWindow;
  if (F) {
    F->Del_Line();
    F->Hide_Dialogs();
  }
  UndoHistory::RestoreSession(s, S);
  FidConditioning& c = conditioning;
  c.lb = s.lb;
  c.Record = s.conditioning;
  if (ShiftDialog* sh = Shift) {
    sh->Base_x0 = s.Base_x0;
    sh->Base_x1 = s.Base_x1;
    sh->Base_y0 = s.Base_y0;
    sh->Base_y1 = s.Base_y1;
    sh->XShiftCount = s.XShiftCount;
    // The label is set from the restored count, because assigning XShiftCount does not change the
    // label by itself.
    sh->ShiftLabel.caption = I(s.XShiftCount);
    sh->Correction = s.correction;
    sh->CorrectionCurve = s.correctionCurve;
    sh->Solvent = s.solvent;
  }
  phase.Absolute_Mode = s.Absolute_Mode;
  // This comes after Absolute_Mode and the shift fields are back, because the rewriting branch
  // writes the processing lines from those values.
  RestoreParamFile(s);
  // The picture drawn afresh from the state: the surface cleared, the trace, the axis.
  style.Reset_Image();
  if (F) {
    F->ResetReadouts();
    F->Set_Panels();
    // Phasing is offered only for a spectrum with no X-shift applied and outside 2D.
    F->Phase.enabled = S.status == status_type::SPEC && s.XShiftCount == 0 && !S.Two_Dim;
    F->UpdateUndoItems();
    F->Changed();
  }
  D.Repaint();
}

void ProcessingUndo::RestoreParamFile(const State& s) {
  if (!S.WriteParamFiles || s.paramPath.empty()) return;
  std::string now;
  // A file that exists but cannot be read counts as missing here.
  const bool exists = FileExists(s.paramPath) && ReadWholeFile(s.paramPath, now);
  if (!s.paramExists) {
    // A companion the program made after that state goes again; anything else stays.
    if (exists && ProcessingLinesFile(S).companion) std::remove(s.paramPath.c_str());
    return;
  }
  if (exists && now == s.paramBytes) return;
  std::string why;
  // If only processing lines differ (for example "p0 = 10" against "p0 = 25", with every other
  // line the same), the saved bytes go back whole. A missing file is recreated the same way.
  if (!exists || otherLines(now) == otherLines(s.paramBytes)) {
    // Only the processing lines changed since: the file as it was, byte for byte.
    if (!WriteFileAtomically(s.paramPath, s.paramBytes, &why))
      D.ShowMessage("The processing lines cannot be put back (" + why + "): " + s.paramPath);
    return;
  }
  // The file was edited meanwhile: its other lines stay, and the processing lines are written
  // afresh from the state now restored.
  phase.WritePhaseLines();
  if (Shift) {
    Shift->Modify_Param_File();
    Shift->WriteAnalysisLines();
  }
}

}  // namespace sorvel
