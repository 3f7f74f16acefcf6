// The processing of the FID on screen as one value and as the kernel's input, so that further
// FIDs (a batch, a series, the rows of a 2D set) get exactly what it got, each on any thread.
#pragma once

#include <optional>

#include "dsp/ProcessingChain.h"
#include "session/ProcessingConditions.h"

namespace sorvel {

class FidConditioning;
struct Session;

// The conditions as they stand: the record of the FID on screen, the session's phase, reference
// and swap, and whether the spectrum is shown in magnitude.
ProcessingConditions CurrentConditions(const Session& S, const FidConditioning& cv, bool magnitude);
// Puts conditions back into the program (the hand-over start, undo); the record's counts, flags
// and steps, the phase (unless `phase` is false), the reference and the swap.
void ApplyConditions(const ProcessingConditions& c, Session& S, FidConditioning& cv, bool& magnitude, bool phase = true);

// What the FT command applied to the current FID, step by step as the dialogs ran them, with the
// phase centre placed per FID as the FT command places it: `rppAtFT` and `pickAtFT` are the
// session's rpp and Pick_Phase_Center as the FT dialog left them. Replayed on the same FID it
// gives the FT command's result bit for bit.
dsp::Conditions AppliedConditions(const Session& S, const FidConditioning& cv, bool magnitude,
                                  std::optional<dsp::BaselineRegion> baseline, double rppAtFT, bool pickAtFT);

// The replay of a series or 2D pass: the recorded steps in their fixed order with the accumulated
// broadening at once, the transform, Do_Phase(0) about the current phase centre and the baseline
// level of `baseline` as Calc_Baseline takes it (rows as they stand). `windowKind` -1: the kind
// the FT command was given.
dsp::Conditions ReplayConditions(const Session& S, const FidConditioning& cv, bool magnitude,
                                 std::optional<dsp::BaselineRegion> baseline, int windowKind = -1);

}  // namespace sorvel
