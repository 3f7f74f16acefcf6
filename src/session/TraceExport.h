// The export layouts written from the trace on screen: the session's buffers and axis as the
// value the writers take.
#pragma once

#include <string>
#include <vector>

#include "io/ExportLayouts.h"
#include "io/JcampExport.h"
#include "io/Pipe.h"
#include "session/Session.h"

namespace sorvel {

// The value of the trace on screen; it refers to the session's buffers, so it lives no longer.
TraceExport ExportOf(Session& S);

inline void Symmetrize(Session& S, double center) { Symmetrize(ExportOf(S), center); }
inline std::string SpectrumText(Session& S, const SpcOptions& o) { return SpectrumText(ExportOf(S), o); }
inline void SpectrumText(Session& S, const SpcOptions& o, std::string& out) { SpectrumText(ExportOf(S), o, out); }
void PhaseRotations(const Session& S, std::vector<double>& cosv, std::vector<double>& sinv);
std::string FidText(const Session& S, const FidOptions& o);
std::string Sm2pText(const Session& S);
void AppendSm2d(const Session& S, std::string& out);

// The phased spectrum on screen (yr, all points) with its axis and processing, for the
// JCAMP-DX and NMRPipe writers.
JcampSpectrum JcampOf(const Session& S, const std::string& title);
PipeData PipeOf(const Session& S);
// Writes the spectrum on screen as JCAMP-DX (".jdx", ".dx") or NMRPipe (".ft", ".ft1") when the
// extension of `path` names one of them: the file's text, empty when it names neither.
std::string ExchangeFileText(const Session& S, const std::string& path);

}  // namespace sorvel
