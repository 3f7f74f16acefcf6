// The export layouts written from the trace on screen: the session's buffers and axis as the
// value the writers take.
#pragma once

#include <string>
#include <vector>

#include "io/ExportLayouts.h"
#include "session/Session.h"

namespace sorvel {

// The value of the trace on screen; it refers to the session's buffers, so it lives no longer.
TraceExport ExportOf(Session& S);

inline void Symmetrize(Session& S, double center) { Symmetrize(ExportOf(S), center); }
inline std::string SpectrumText(Session& S, const SpcOptions& o) { return SpectrumText(ExportOf(S), o); }
void PhaseRotations(const Session& S, std::vector<double>& cosv, std::vector<double>& sinv);
std::string FidText(const Session& S, const FidOptions& o);
std::string Sm2pText(const Session& S);
void AppendSm2d(const Session& S, std::string& out);

}  // namespace sorvel
