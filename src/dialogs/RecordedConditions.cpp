/*
 * Moves the processing of the FID on screen between the live program and one ProcessingConditions
 * value, and builds dsp::Conditions chains from that value. CurrentConditions and ApplyConditions
 * are inverses over the fields they share. AppliedConditions and ReplayConditions both start from
 * CurrentConditions and add the user window weights, the spectral parameters and an optional
 * baseline region.
 */
#include "dialogs/RecordedConditions.h"

#include "dialogs/FidConditioning.h"
#include "session/Session.h"

namespace sorvel {

ProcessingConditions CurrentConditions(const Session& S, const FidConditioning& cv, bool magnitude) {
  ProcessingConditions c;
  c.conditioning = cv.Record;
  c.swapRealImag = S.Swap_RI;
  c.p0 = S.p0;
  c.p1 = S.p1;
  c.pivotFraction = S.rpp;
  c.magnitude = magnitude;
  c.referencePPM = S.ppm0;
  c.referenceFraction = S.rmp;
  return c;
}

// With `phase` false, p0, p1 and rpp stay as they are. The reference, the swap, the magnitude flag
// and the conditioning record are always overwritten.
void ApplyConditions(const ProcessingConditions& c, Session& S, FidConditioning& cv, bool& magnitude, bool phase) {
  cv.Record = c.conditioning;
  S.Swap_RI = c.swapRealImag;
  if (phase) {
    S.p0 = c.p0;
    S.p1 = c.p1;
    S.rpp = c.pivotFraction;
  }
  magnitude = c.magnitude;
  S.ppm0 = c.referencePPM;
  S.rmp = c.referenceFraction;
}

dsp::Conditions AppliedConditions(const Session& S, const FidConditioning& cv, bool magnitude,
                                  std::optional<dsp::BaselineRegion> baseline, double rppAtFT, bool pickAtFT) {
  ProcessingConditions c = CurrentConditions(S, cv, magnitude);
  // The session's rpp may have moved since the transform, so the pivot the FT dialog used replaces
  // it.
  c.pivotFraction = rppAtFT;
  return AsRunChain(c, cv.UserWeights(), S.fr, S.obsrf, pickAtFT, S.pdiz, std::move(baseline));
}

dsp::Conditions ReplayConditions(const Session& S, const FidConditioning& cv, bool magnitude,
                                 std::optional<dsp::BaselineRegion> baseline, int windowKind) {
  // The region is a copy, so turning off scaling to the extremes does not touch the caller's
  // region.
  if (baseline) baseline->scaleToExtremes = false;  // Calc_Baseline takes the rows as they stand
  return ReplayChain(CurrentConditions(S, cv, magnitude), cv.UserWeights(), S.fr, S.obsrf, S.phase_center, S.pdiz,
                     std::move(baseline), windowKind);
}

}  // namespace sorvel
