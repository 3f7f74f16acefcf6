/*
 * Registers the processing options shared by the commands that transform FIDs, then converts their
 * texts. Options bound straight to ProcessOptions (cut, zf, lb, pivot and the like) are typed and
 * range-checked by CLI11. Those held as text in ProcessingArgs reach `o` only through
 * CheckProcessingOptions, which must run after parsing.
 */
#include "ProcessingOptions.h"

#include "basics/TextFormat.h"
#include "dsp/SolventTable.h"
#include "session/Session.h"

namespace sorvel::cli {

void AddProcessingOptions(CLI::App& cmd, ProcessOptions& o, ProcessingArgs& a) {
  cmd.add_option("--dc", a.dc, "DC offset: auto, off or the number of final points averaged");
  cmd.add_option("--cut", o.cut, "Cut N head points")->check(CLI::NonNegativeNumber);
  // --zf and --cut-end cannot be given together, and neither can --lb and --gb.
  auto* zf = cmd.add_option("--zf", o.zf, "Zero fill to N points")->check(CLI::Range(4, MaxPoints));
  cmd.add_option("--cut-end", o.cutEnd, "Truncate to N points")->check(CLI::Range(4, MaxPoints))->excludes(zf);
  auto* lb = cmd.add_option("--lb", o.lb, "Exponential broadening, Hz")->check(CLI::NonNegativeNumber);
  cmd.add_option("--gb", o.gb, "Gaussian broadening, Hz")->check(CLI::NonNegativeNumber)->excludes(lb);
  cmd.add_option("--window", a.window,
                 "exp, gauss, sine[,OFFSET], qsine[,OFFSET] (offset in units of pi) or a window file");
  cmd.add_flag("--swap-ri", o.swapRI, "Swap real and imaginary parts");
  cmd.add_flag("--no-filter-correction", a.noFilterCorrection,
               "Keep the rest of a digital filter's delay (Bruker) instead of removing it with the transform");
  cmd.add_option("--phase", a.phase,
                 "P0[,P1] in degrees (P1 in the program's units), or auto (zero and first order) or auto0 (zero order)");
  cmd.add_option("--pivot", o.pivot, "Phase centre point")->check(CLI::PositiveNumber);
  cmd.add_flag("--magnitude", o.magnitude, "Absolute-value spectrum");
  cmd.add_option("--ref", a.ref, "POINT=PPM reference");
  cmd.add_option("--baseline", a.baseline,
                 "Baseline correction: poly:N (order 0-7 through baseline points found automatically), "
                 "whittaker[:LAMBDA] (asymmetric smoother) or auto");
  auto* solvent = cmd.add_option("--ref-solvent", a.refSolvent,
                                 "Reference to the solvent's residual line: auto (the solvent the data set names) or a "
                                 "name (CDCl3, DMSO-d6, D2O, CD3OD, acetone-d6, C6D6, ...)");
  cmd.add_flag("--ref-tms", a.refTMS, "Reference to the TMS line at 0 ppm")->excludes(solvent);
}

std::string CheckProcessingOptions(const ProcessingArgs& a, ProcessOptions& o) {
  const bool autoPhase = a.phase == "auto" || a.phase == "auto0";
  std::string e;
  // With auto or auto0 the phase text goes to TakeConditions as empty, so the word is not parsed
  // as angles; the mode is set on the next lines.
  if (!TakeConditions({a.dc, a.window, autoPhase ? "" : a.phase, a.ref}, o, e)) return e;
  o.filterCorrection = !a.noFilterCorrection;
  if (autoPhase) o.autoPhase = a.phase == "auto" ? AutoPhaseMode::ZeroAndFirst : AutoPhaseMode::Zero;
  if (!a.baseline.empty()) {
    if (!ParseBaseline(a.baseline, o.baseline, e)) return e;
  }
  // --ref-tms sets the solvent to "TMS"; the parser's excludes keeps it from meeting
  // --ref-solvent.
  if (a.refTMS) o.refSolvent = "TMS";
  else if (!a.refSolvent.empty()) {
    // "auto" in any case is accepted without a table lookup. Any other name must be found by
    // FindSolvent, and the name is stored as typed.
    if (ToLower(a.refSolvent) != "auto" && dsp::FindSolvent(a.refSolvent) == nullptr)
      return "--ref-solvent: the solvent '" + a.refSolvent + "' is not in the table";
    o.refSolvent = a.refSolvent;
  }
  return {};
}

}  // namespace sorvel::cli
