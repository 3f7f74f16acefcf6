// The text parsers: the number conversions and processing-parameter lines every text reader
// uses, the rewriting of those lines into a parameter file, and the settings file as the
// program reads it at start and writes it at the end. The input is the text itself.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzApp.h"
#include "FuzzBundle.h"
#include "dialogs/MainWindowLogic.h"
#include "session/FidReader.h"
#include "dialogs/PhaseDialog.h"
#include "io/IniFile.h"
#include "dialogs/StyleDialog.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"

using namespace sorvel;
using namespace sorvel::fuzz;

namespace {

void Numbers(std::string_view line) {
  (void)Val(line);
  double d = 0;
  long long n = 0;
  if (StrToFloatStrict(line, d) && std::isfinite(d)) {
    double back = 0;
    if (!StrToFloatStrict(FloatToStr(d), back) || back != d) Finding("FloatToStr does not read back: " + FloatToStr(d));
    (void)E23(d);
  }
  (void)StrToIntStrict(line, n);
  (void)StrToFloatPrefix(line, d);
  (void)Round(d);
  (void)Trunc(d);
}

// The processing lines as the phase dialog writes them must read back to the values written,
// whatever else the file holds.
void Rewrite(FidReader& F, Session& S, const std::string& text, bool smd) {
  const double p0 = 12.345, rpp = 0.25;
  const std::vector<ParamLine> lines = {
      {"p0 =", "p0 =" + Fw(p0, 7, 3)}, {"p1 =", "p1 =" + Fw(-3.5, 7, 3)}, {"rpp=", "rpp=" + E23(rpp)}};
  const std::string out = RewriteParamText(text, lines, smd);
  // An SMD without a "#" line and without the lines takes no new ones.
  if (smd && !out.starts_with("p0 =") && out.find("\np0 =") == std::string::npos &&
      out.find("\rp0 =") == std::string::npos)
    return;
  S.p0 = S.rpp = -1;
  std::size_t pos = 0;
  while (pos < out.size()) {
    std::size_t e = out.find_first_of("\r\n", pos);
    if (e == std::string::npos) e = out.size();
    const std::string_view l(out.data() + pos, e - pos);
    // Only the lines the rewrite placed are checked: other "p0 =" lines it leaves are replaced.
    if (l.starts_with("p0 =") || l.starts_with("rpp=")) F.ProcessingLine(l);
    pos = e + 1;
  }
  // A file that has a "p0 =" line but no "rpp=" line gets none added: its rpp is not checked.
  const bool hasRpp = out.starts_with("rpp=") || out.find("\nrpp=") != std::string::npos ||
                      out.find("\rrpp=") != std::string::npos;
  if (S.p0 != p0 || (hasRpp && S.rpp != rpp))
    Finding("processing lines do not read back after rewriting: p0 " + std::to_string(S.p0) + ", rpp " +
            std::to_string(S.rpp) + (smd ? " (SMD)" : ""));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static Scratch scratch;
  const std::string text(reinterpret_cast<const char*>(data), size);

  std::size_t pos = 0;
  while (pos <= text.size()) {
    std::size_t e = text.find('\n', pos);
    if (e == std::string::npos) e = text.size();
    Numbers(std::string_view(text).substr(pos, e - pos));
    pos = e + 1;
  }

  // The settings file of a program in the scratch folder, read as at start and written back as
  // at the end (one program for the run: a fresh one per input would spend it allocating).
  const std::string exe = scratch.Root() + "/sorvel";
  static FuzzApp f(exe);
  App& A = *f.app;
  if (A.mainWindow->Closed) Finding("the program did not start");
  { std::ofstream(exe + ".ini", std::ios::binary) << text; }
  A.Ini->Reload();
  bool understood = true;
  try {
    A.styleDialog->DefaultSetup();
  } catch (const std::exception&) {
    understood = false;  // the start shows "Initialization error!!" and never writes them back
  }
  std::size_t p = 0;
  while (p < text.size()) {
    std::size_t e = text.find_first_of("\r\n", p);
    if (e == std::string::npos) e = text.size();
    A.reader->ProcessingLine(std::string_view(text).substr(p, e - p));
    p = e + 1;
  }
  Rewrite(*A.reader, A.S, text, false);
  Rewrite(*A.reader, A.S, text, true);
  if (understood) A.styleDialog->Out_Ini();
  std::remove((exe + ".ini").c_str());
  return 0;
}
