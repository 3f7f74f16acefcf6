// 2D spectra other programs processed (an NMRPipe 2D file, a Bruker 2rr with its procs and
// proc2s), read into the form a saved 2D spectrum has, so that the 2D window shows them on their
// own axes.
#pragma once

#include <string>

#include "dsp/Matrix2D.h"
#include "io/Saved2D.h"

namespace sorvel {

// True when `path` names such a spectrum (a 2rr, or an NMRPipe file of two dimensions).
bool IsOther2DSpectrum(const std::string& path);
// Reads it; false with `error` naming the file and what is wrong.
bool Read2DSpectrum(const std::string& path, Saved2D& s, dsp::Matrix2D& m, std::string& error);

}  // namespace sorvel
