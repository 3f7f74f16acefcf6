// The processing options of a command resolved against the FID in the session: what the FT
// conditions dialog records when a user asks it for them in its own order (DC offset, zero fill or
// tail cut, head cut, window, "FT"), so that the tool's spectrum is the window's to the last bit.
// Nothing is applied to the FID: the chain applies the record.
#pragma once

#include <string>

#include "Batch.h"
#include "session/ProcessingConditions.h"

namespace sorvel {
class App;
}

namespace sorvel::cli {

// The record of the conditioning as the dialog makes it (steps as they ran and in replay order),
// with the session's settings the dialog leaves behind: automatic DC correction and its ratio, the
// swap, the pivot fraction when one was asked for, and the digital-filter phase. False with the
// program's message in `error` when the dialog would refuse a step.
// `length`, when given, receives the length of the signal after the steps.
bool RecordConditions(App& app, const ProcessOptions& o, ConditioningRecord& record, std::string& error,
                      std::int32_t* length = nullptr);

}  // namespace sorvel::cli
