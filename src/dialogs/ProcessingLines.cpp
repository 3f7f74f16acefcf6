#include "dialogs/ProcessingLines.h"

#include <sys/stat.h>
#include <unistd.h>

#include "basics/Files.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "dialogs/Desktop.h"
#include "session/FidReader.h"

namespace sorvel {

namespace {

struct TextLine {
  std::string body;
  std::string end;  // "\r\n", "\n", "\r" or "" for a last line without an end
};

std::vector<TextLine> splitLines(const std::string& s) {
  std::vector<TextLine> out;
  std::size_t i = 0;
  while (i < s.size()) {
    std::size_t j = s.find_first_of("\r\n", i);
    if (j == std::string::npos) {
      out.push_back({s.substr(i), ""});
      break;
    }
    std::string end = (s[j] == '\r' && j + 1 < s.size() && s[j + 1] == '\n') ? "\r\n" : std::string(1, s[j]);
    out.push_back({s.substr(i, j - i), end});
    i = j + end.size();
  }
  return out;
}

bool startsWith(const std::string& s, const std::string& p) { return s.compare(0, p.size(), p) == 0; }

bool writable(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  // Permission bits first: a privileged user could write anyway, but the owner asked not to.
  if ((st.st_mode & 0222) == 0) return false;
  return ::access(path.c_str(), W_OK) == 0;
}

}  // namespace

std::string RewriteParamText(const std::string& content, const std::vector<ParamLine>& lines, bool smd) {
  std::vector<TextLine> in = splitLines(content);
  std::string nl = "\n";
  for (const auto& l : in)
    if (!l.end.empty()) {
      nl = l.end;
      break;
    }
  bool present = false;
  long lastHash = -1;  // last "#" line before the first zero-order line
  std::vector<TextLine> out;
  out.reserve(in.size() + lines.size());
  for (std::size_t k = 0; k < in.size(); ++k) {
    TextLine l = in[k];
    bool replaced = false;
    for (std::size_t p = 0; p < lines.size() && !replaced; ++p)
      if (startsWith(l.body, lines[p].prefix)) {
        if (p == 0) present = true;
        l.body = lines[p].line;
        replaced = true;
      }
    if (!present && !replaced && !l.body.empty() && l.body[0] == '#') lastHash = static_cast<long>(k);
    out.push_back(l);
  }
  if (!present) {
    std::vector<TextLine> add;
    for (const auto& p : lines) add.push_back({p.line, nl});
    if (!smd) {
      if (!out.empty() && out.back().end.empty()) out.back().end = nl;
      out.insert(out.end(), add.begin(), add.end());
    } else if (lastHash >= 0) {
      out.insert(out.begin() + lastHash, add.begin(), add.end());
    }
  }
  std::string r;
  r.reserve(content.size() + 128);
  for (const auto& l : out) r += l.body + l.end;
  return r;
}

bool RewriteParamFile(const std::string& path, const std::vector<ParamLine>& lines, bool smd, std::string& error,
                      bool create, const std::string& header, const std::function<bool()>& beforeWrite) {
  std::string old;
  const bool fresh = create && !FileExists(path);
  if (!fresh && !ReadWholeFile(path, old)) {
    error = "Can not read the parameter file " + path;
    return false;
  }
  std::string now = RewriteParamText(fresh ? header : old, lines, smd);
  if (!fresh && now == old) return true;
  if (beforeWrite) beforeWrite();
  if (!fresh && !writable(path)) {
    error = "The parameter file is read-only: " + path;
    return false;
  }
  std::string dir = ExtractFileDir(path);
  if (dir.empty()) dir = ".";
  if (!writable(dir)) {
    error = "The folder of the parameter file is read-only: " + dir;
    return false;
  }
  std::string why;
  if (!WriteFileAtomically(path, now, &why)) {
    error = "Can not write the parameter file " + why;
    return false;
  }
  return true;
}


bool WriteProcessingLines(const Session& S, Desktop& D, FidReader& reader, LinesOf kind,
                          const std::vector<ParamLine>& lines, const std::vector<ParamLine>& f1Lines) {
  if (S.DataFile.empty() || S.points < 1) return true;
  const ProcessingFile where = ProcessingLinesFile(S);
  if (where.path.empty()) return true;
  if (kind == LinesOf::Reference && !where.companion && ToLower(ExtractFileExt(where.path)) == ".opp") return true;
  if (!S.WriteParamFiles) return true;
  const std::string& path = where.path;
  const bool f1 = S.Two_Dim && S.T2_FTed && !where.smd;
  std::string error;
  if (!RewriteParamFile(path, f1 ? f1Lines : lines, where.smd, error, where.companion, CompanionHeader,
                        [&] { return reader.MakeWritable(path); })) {
    D.ShowMessage(error);
    return false;
  }
  return true;
}

}  // namespace sorvel
