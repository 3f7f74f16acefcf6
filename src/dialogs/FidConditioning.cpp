/*
 * Applies DC offset, head and tail cuts, zero fill and five kinds of window to the session's
 * signal through the dsp kernels, shows each failure on the desktop, and keeps in Record which
 * steps took effect and with what amounts. Each step that succeeds is also appended to
 * Record.asRun, except while Replay runs. Replay runs the applied steps again in a fixed order: DC
 * offset, tail cut, zero fill, head cut, then window. User weights come from UseWeights or from
 * the file Record names, and a parsed file is cached by its path, size and write time.
 */
#include "dialogs/FidConditioning.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "dialogs/Desktop.h"
#include "session/Session.h"
#include "dsp/Conditioning.h"
#include "dsp/SineBell.h"
#include "dsp/Windows.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

namespace sorvel {

FidConditioning::FidConditioning(Session& session, Desktop& desktop) : S(session), D(desktop) {}

namespace {
// The session's signal as the kernels see it: 0-based, as far as the buffers reach.
std::span<double> Re(Session& S) { return {S.sigr.data() + 1, static_cast<std::size_t>(S.Capacity())}; }
std::span<double> Im(Session& S) { return {S.sigi.data() + 1, static_cast<std::size_t>(S.Capacity())}; }
}  // namespace

void FidConditioning::Note(const dsp::Step& s) {
  // Replay sets replaying_, so steps run again are not appended a second time.
  if (!replaying_) Record.asRun.push_back(s);
}

// --- conditioning ---

void FidConditioning::Cut_Point(std::int32_t i) {
  const dsp::Status st = dsp::CutHead(Re(S), Im(S), S.points, i);
  if (!st) {
    if (st.fault == dsp::Fault::CutNegative)
      D.ShowMessage("Error!! Can not cut a negative number of points! " + I(i));
    else
      D.ShowMessage("Error!! Try to cut too many points! " + I(S.points));
    Record.headCut.applied = false;
    return;
  }
  // Only a single interactive cut adds to the total: array processing, equal operations and
  // replays leave it alone, so Replay passing Record.headCut.points does not double it. Cutting 3
  // and then 2 points records 5.
  if (!S.Array_Process && !S.Equal_Operation && !replaying_) Record.headCut.points += i;
  Record.headCut.applied = true;
  Note({dsp::Step::Kind::CutHead, i});
}

void FidConditioning::Dc_offset() {
  const dsp::DcResult r = dsp::DcOffset(Re(S), Im(S), S.o_points, Record.dcOffset.points);
  if (!r.status) {
    D.ShowMessage("Error!! DC offset error! ");
    // A failed offset also clears its point count, and the cleared flag keeps Replay from trying
    // it again.
    Record.dcOffset.points = 0;
    Record.dcOffset.applied = false;
    return;
  }
  S.DC_offset_r = r.offsetRe;
  S.DC_offset_i = r.offsetIm;
  Record.dcOffset.applied = true;
  Note({dsp::Step::Kind::DcOffset, Record.dcOffset.points});
}

void FidConditioning::Zero_Fill() {
  // The fill length must lie in 1..MaxPoints; when it does not, Record.zeroFill.applied is left as
  // it was.
  if (Record.zeroFill.points < 1 || Record.zeroFill.points > MaxPoints) {
    D.ShowMessage("Error!! Zero fill point out of range (1.." + I(MaxPoints) + ")! " + I(Record.zeroFill.points));
    return;
  }
  // Capacity is grown first because the kernel sees only as far as Re and Im reach, which is the
  // capacity.
  S.Reserve(Record.zeroFill.points);
  if (!dsp::ZeroFill(Re(S), Im(S), S.o_points, Record.zeroFill.points)) return;
  S.points = Record.zeroFill.points;
  Record.zeroFill.applied = true;
  Note({dsp::Step::Kind::ZeroFill, Record.zeroFill.points});
}

void FidConditioning::Cut_End() {
  // Record.tailCut.points is the length to keep, not the count removed: on success S.points
  // becomes that value.
  const dsp::Status st = dsp::CutEnd(Re(S), Im(S), S.points, Record.tailCut.points);
  if (!st) {
    if (st.fault == dsp::Fault::CutEndTooLong) {
      D.ShowMessage("だめだ" + I(Record.tailCut.points) + " " + I(S.points));
      D.ShowMessage("Error! Try to cut off more than the point number!->" + I(S.points));
    } else {
      D.ShowMessage("Error! A signal needs at least one point!->" + I(Record.tailCut.points));
    }
    Record.tailCut.applied = false;
    return;
  }
  S.points = Record.tailCut.points;
  Record.tailCut.applied = true;
  Note({dsp::Step::Kind::CutEnd, Record.tailCut.points});
}

// --- windows ---

namespace {

void NoWidthMessage(Desktop& D, const Session& S) {
  D.ShowMessage("Error!! A window needs a positive frequency range! " + FloatToStr(S.fr));
}

}  // namespace

void FidConditioning::Exp_Window() {
  // The window kernels fail on a non-positive S.fr, which is the case the shared message reports.
  if (!dsp::ExpWindow(Re(S), Im(S), S.o_points, lb, S.fr)) {
    NoWidthMessage(D, S);
    Record.windowApplied = false;
    return;
  }
  Record.windowApplied = true;
  Note({dsp::Step::Kind::Window, 0, dsp::WindowKind::Exponential, lb});
}

void FidConditioning::Gauss_Window() {
  if (!dsp::GaussWindow(Re(S), Im(S), S.o_points, lb, S.fr)) {
    NoWidthMessage(D, S);
    Record.windowApplied = false;
    return;
  }
  Record.windowApplied = true;
  Note({dsp::Step::Kind::Window, 0, dsp::WindowKind::Gaussian, lb});
}

void FidConditioning::UseWeights(std::vector<double> w) {
  weights_ = std::move(w);
  weightsGiven_ = true;
  weightsValid_ = false;
  Record.windowFile.clear();
}

bool FidConditioning::LoadWeights() {
  namespace fs = std::filesystem;
  // Weights given through UseWeights are used as they are while no window file is named; any other
  // call drops them and reads the file.
  if (weightsGiven_ && Record.windowFile.empty()) return true;
  weightsGiven_ = false;
  std::error_code ec;
  const auto size = fs::file_size(Record.windowFile, ec);
  // A failed size lookup leaves ec set, so the cache check below fails, the file is read again,
  // and the result is not cached.
  const auto time = ec ? fs::file_time_type{} : fs::last_write_time(Record.windowFile, ec);
  const long long stamp = time.time_since_epoch().count();
  if (!ec && weightsValid_ && weightsPath_ == Record.windowFile && weightsSize_ == size && weightsTime_ == stamp) return true;
  weightsValid_ = false;

  // Weights beyond the largest trace are ignored, and so is text beyond what they could take.
  constexpr std::size_t textLimit = std::size_t{64} << 20;
  std::ifstream f(Record.windowFile, std::ios::binary);
  std::string text;
  if (f) {
    // Reads at most 64 MiB in one call, then trims the string to the bytes actually read.
    text.resize(textLimit);
    f.read(text.data(), static_cast<std::streamsize>(textLimit));
    text.resize(static_cast<std::size_t>(f.gcount()));
  }
  // A short read at end of file sets failbit together with eof and is accepted; a file that did
  // not open, or a read failing for another reason, is an error.
  if (!f && (f.bad() || !f.eof())) {
    D.ShowMessage("Error!! Can not read the window file ->" + Record.windowFile);
    weights_.clear();
    return false;
  }
  dsp::Weights w = dsp::ParseWeights(text, MaxPoints);
  if (!w.status) {
    // The parse status's value carries the number of the line that failed.
    D.ShowMessage("Error!! Invalid number in the window file (line " + I(w.status.value) + ") ->" + Record.windowFile);
    weights_.clear();
    return false;
  }
  weights_ = std::move(w.values);
  if (!ec) {
    weightsPath_ = Record.windowFile;
    weightsSize_ = size;
    weightsTime_ = stamp;
    weightsValid_ = true;
  }
  return true;
}

void FidConditioning::User_Window() {
  // The existence check is skipped when weights were handed in directly.
  if (!WeightsGiven() && !FileExists(Record.windowFile)) {
    D.ShowMessage("No such file? ->" + Record.windowFile);
    Record.windowApplied = false;
    return;
  }
  // The whole file is read before any weight is applied: a bad line leaves the signal as it was.
  if (!LoadWeights()) return;
  dsp::ApplyWeights(Re(S), Im(S), weights_);
  Record.windowApplied = true;
  Note({dsp::Step::Kind::Window, 0, dsp::WindowKind::User, 0});
}

void FidConditioning::SineBell_Window(bool squared) {
  const auto re = Re(S), im = Im(S);
  // o_points is clamped to the range 0..span size, so a negative or oversized count cannot reach
  // past the buffers.
  const auto o = std::min(static_cast<std::size_t>(std::max(S.o_points, 0)), re.size());
  if (!dsp::SineBellWindow(re.first(o), im.first(o), lb, squared)) {
    D.ShowMessage("Error!! The sine-bell offset must lie from 0 up to 1 (in units of pi)! " + FloatToStr(lb));
    Record.windowApplied = false;
    return;
  }
  Record.windowApplied = true;
  Note({dsp::Step::Kind::Window, 0, squared ? dsp::WindowKind::SquaredSineBell : dsp::WindowKind::SineBell, lb});
}

void FidConditioning::Apply_Window(int kind) {
  switch (kind) {
    case 0: Exp_Window(); break;
    case 1: Gauss_Window(); break;
    case 2: User_Window(); break;
    case 3: SineBell_Window(false); break;
    // Kinds 0 to 4 select exponential, Gaussian, user, sine-bell and squared sine-bell; any other
    // value applies nothing and leaves Record unchanged.
    case 4: SineBell_Window(true); break;
    default: break;
  }
}

// --- replay ---

void FidConditioning::Replay(int windowKind, bool useTotalLB) {
  struct Guard {
    bool& flag;
    bool old;
    // The guard restores the earlier value rather than false, so a nested replay leaves the outer
    // one still marked.
    explicit Guard(bool& f) : flag(f), old(f) { flag = true; }
    ~Guard() { flag = old; }
  } guard(replaying_);
  if (Record.dcOffset.applied) Dc_offset();
  if (Record.tailCut.applied) Cut_End();
  if (Record.zeroFill.applied) Zero_Fill();
  if (Record.headCut.applied) Cut_Point(Record.headCut.points);
  if (Record.windowApplied) {
    // With useTotalLB the recorded window width replaces lb before the window is applied again.
    if (useTotalLB) lb = Record.windowWidth;
    Apply_Window(windowKind);
  }
}

void FidConditioning::ResetApplied() { Record.Forget(); }

}  // namespace sorvel
