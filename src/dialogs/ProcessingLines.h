// Writing the processing lines (phase, reference) into the file a data set keeps them in: its
// own parameter file, or a companion of the program's beside data it must not change.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "session/ProcessingConditions.h"

namespace sorvel {

class Desktop;
class FidReader;
struct Session;

// Rewrites text `content`: every line starting with one of the prefixes is replaced by its new
// line. When no line starts with the first prefix, the new lines are appended at the end; with
// `smd` they are instead inserted before the last line starting with "#" (nothing when there is
// none). Line ends are kept; added lines take the file's first line end ("\n" if it has none).
std::string RewriteParamText(const std::string& content, const std::vector<ParamLine>& lines, bool smd);
// Applies RewriteParamText to a file, replacing it atomically. On failure the file is untouched
// and `error` tells why (unreadable, read-only file or folder, write failure). With `create` a
// missing file is made, starting with `header`. `beforeWrite`, when given, runs only when the
// file is about to change (the window's read-only reset).
bool RewriteParamFile(const std::string& path, const std::vector<ParamLine>& lines, bool smd, std::string& error,
                      bool create = false, const std::string& header = {},
                      const std::function<bool()>& beforeWrite = nullptr);

// The phase lines, or the reference lines (which OPP parameter files do not take).
enum class LinesOf { Phase, Reference };

// Puts `lines` into the processing-lines file of the open data set, or `f1Lines` while the F1
// trace of a 2D set is on screen (kept apart in every format but SMD). Nothing is written without
// data or when the session writes no files (batch runs). False, with the message shown, when the
// file could not be rewritten; it then stays as it was.
bool WriteProcessingLines(const Session& S, Desktop& D, FidReader& reader, LinesOf kind,
                          const std::vector<ParamLine>& lines, const std::vector<ParamLine>& f1Lines);

}  // namespace sorvel
