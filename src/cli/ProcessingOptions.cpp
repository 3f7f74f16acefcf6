#include "ProcessingOptions.h"

#include "app/Session.h"

namespace sorvel::cli {

void AddProcessingOptions(CLI::App& cmd, ProcessOptions& o, ProcessingArgs& a) {
  cmd.add_option("--dc", a.dc, "DC offset: auto, off or the number of final points averaged");
  cmd.add_option("--cut", o.cut, "Cut N head points")->check(CLI::NonNegativeNumber);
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
}

std::string CheckProcessingOptions(const ProcessingArgs& a, ProcessOptions& o) {
  if (a.dc != "auto" && a.dc != "off") {
    long long n = 0;
    if (!StrToIntStrict(a.dc, n) || n < 0) return "--dc: expected auto, off or a point count, got '" + a.dc + "'";
  }
  if (!a.window.empty()) {
    std::string e;
    if (!TakeConditions({a.dc, a.window, "", ""}, o, e)) return e;
  }
  o.dc = a.dc;
  o.filterCorrection = !a.noFilterCorrection;
  for (int n : {o.zf, o.cutEnd})
    if (n != 0 && (n & (n - 1)) != 0) return "--zf/--cut-end: the transform needs a power of two, got " + I(n);
  if (a.phase == "auto" || a.phase == "auto0") {
    o.autoPhase = a.phase == "auto" ? AutoPhaseMode::ZeroAndFirst : AutoPhaseMode::Zero;
  } else if (!a.phase.empty()) {
    auto comma = a.phase.find(',');
    double p0 = 0, p1 = 0;
    if (!StrToFloatStrict(a.phase.substr(0, comma), p0)) return "--phase: not a number: '" + a.phase + "'";
    o.p0 = p0;
    if (comma != std::string::npos) {
      if (!StrToFloatStrict(a.phase.substr(comma + 1), p1)) return "--phase: not a number: '" + a.phase + "'";
      o.p1 = p1;
    }
  }
  if (!a.ref.empty()) {
    auto eq = a.ref.find('=');
    long long p = 0;
    double v = 0;
    if (eq == std::string::npos || !StrToIntStrict(a.ref.substr(0, eq), p) || p < 1 ||
        !StrToFloatStrict(a.ref.substr(eq + 1), v))
      return "--ref: expected POINT=PPM, got '" + a.ref + "'";
    o.refPoint = static_cast<int>(p);
    o.refPPM = v;
  }
  return {};
}

}  // namespace sorvel::cli
