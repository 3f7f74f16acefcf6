/*
 * Reproduces the FT conditioning dialog on a private DialogRun, so a command's options yield the
 * same ConditioningRecord the dialog would make, while the FID itself is left untouched.
 * RecordConditions resets the record and shows the form, then drives the DC offset, zero fill or
 * tail cut, head cut and window in that order. It ends with OK, which performs a window or zero
 * fill not yet done. DialogRun holds the dialog's edit texts as strings and parses them the way
 * the handlers do, and only the first failure message is kept in `error`. The session's automatic
 * DC flag and ratio, swap, pivot fraction and filter phase are written along the way.
 */
#include "FTRequest.h"

#include <algorithm>
#include <cmath>

#include "app/App.h"
#include "basics/Numbers.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/PhaseDialog.h"
#include "dsp/GroupDelay.h"
#include "session/FidReader.h"

namespace sorvel::cli {

namespace {

// The dialog's edits hold texts: a number typed is the number shown.
std::string Fixed2(double v) { return FloatToStrF(v, FloatFormat::Fixed, 6, 2); }

// The FT dialog on the FID in the session, one user action after another, recording instead of
// applying. Each member mirrors the dialog's handler of the same name.
class DialogRun {
 public:
  // `acquired` is fixed at the session's o_points, while `points` follows the length as zero fill
  // or tail cut changes it.
  DialogRun(App& app, ConditioningRecord& r, std::string& error)
      : S(app.S), cv(*app.conditioning), r(r), error(error), acquired(app.S.o_points), points(app.S.points) {}

  bool failed() const { return !error.empty(); }
  std::int32_t Points() const { return points; }

  // What showing the dialog sets.
  void FormShow() {
    autoDCText = Fixed2(S.AutoDCRatio);
    autoDC = S.AutoDC;
    if (S.AutoDC) {
      AutoDCckClick();
      // The offset is the ratio's share of the acquired points: 1024 points at 5 % gives
      // Round(51.2) = 51.
      r.dcOffset.points = static_cast<std::int32_t>(Round(acquired * S.AutoDCRatio / 100));
    }
    offsetText = I(r.dcOffset.points);
    // In 2D the offset is also passed through offs, which bounds it to 1..acquired.
    if (S.Two_Dim && S.AutoDC) {
      r.dcOffset.points = static_cast<std::int32_t>(Round(acquired * S.AutoDCRatio / 100));
      offsetText = I(r.dcOffset.points);
      offs();
    }
    zfText = I(points);
    lbText = "0";
    kind = 0;  // a new FID starts with the exponential window
  }

  void AutoDCckClick() {
    S.AutoDC = autoDC;
    double v = 0;
    // Text that does not parse keeps the old ratio and records the error; the offset is still
    // recomputed from the ratio kept.
    if (StrToFloatStrict(autoDCText, v) && std::isfinite(v)) S.AutoDCRatio = v;
    else fail("'" + autoDCText + "' is not a valid floating point value");
    if (S.AutoDC)
      r.dcOffset.points = static_cast<std::int32_t>(std::clamp<double>(static_cast<double>(Round(acquired * S.AutoDCRatio / 100)), -1e9, 1e9));
    offsetText = I(r.dcOffset.points);
  }

  void offs() {
    const std::int32_t old = r.dcOffset.points;
    long long v = 0;
    // Text that is not a number, or is 0 or below, keeps the old offset; a larger one is capped,
    // so "2000" with 1024 acquired gives 1024.
    if (!StrToIntStrict(offsetText, v) || v <= 0) v = old;
    else if (v > acquired) v = acquired;
    r.dcOffset.points = static_cast<std::int32_t>(v);
    offsetText = I(r.dcOffset.points);
  }

  void OffsetEnter() {
    offs();
    // The ratio follows the offset back: 51 of 1024 points gives 4.98046875, shown as "4.98".
    if (acquired > 0) autoDCText = Fixed2(S.AutoDCRatio = r.dcOffset.points * 100.0 / acquired);
  }

  void DCoffClick() {
    double v = 0;
    if (!StrToFloatStrict(autoDCText, v) || !std::isfinite(v)) return fail("'" + autoDCText + "' is not a valid floating point value");
    S.AutoDCRatio = v;
    r.dcOffset.points = static_cast<std::int32_t>(std::clamp<double>(static_cast<double>(Round(acquired * v / 100)), -1e9, 1e9));
    offsetText = I(r.dcOffset.points);
    offs();
    // Only a positive offset is recorded as a step.
    if (r.dcOffset.points > 0) Dc_offset();
  }

  void Dc_offset() {
    const std::int32_t k = r.dcOffset.points;
    // An offset past the acquired points or below zero clears it and fails.
    if (acquired < k || k < 0) {
      r.dcOffset.points = 0;
      r.dcOffset.applied = false;
      return fail("Error!! DC offset error! ");
    }
    r.dcOffset.applied = true;
    step({dsp::Step::Kind::DcOffset, k});
  }

  void ZF() {
    // With automatic DC on and RawTail true, the DC step is recorded first, before the length
    // changes.
    if (S.AutoDC && r.RawTail()) Dc_offset();
    long long n = 0;
    // Text that does not parse falls back to the current length, which then returns at the
    // equality check.
    if (!StrToIntStrict(zfText, n)) {
      n = points;
      r.zeroFill.points = points;
      zfText = I(points);
    }
    // The length is kept within 4..MaxPoints; with 1024 points, "4096" records ZeroFill to 4096
    // and "512" records CutEnd to 512.
    if (n <= 4) n = 4;
    if (n > MaxPoints) n = MaxPoints;
    if (n == points) return;
    if (n > points) {
      r.zeroFill.points = static_cast<std::int32_t>(n);
      r.zeroFill.applied = true;
      points = r.zeroFill.points;
      step({dsp::Step::Kind::ZeroFill, points});
    } else {
      r.tailCut.points = static_cast<std::int32_t>(n);
      r.tailCut.applied = true;
      points = r.tailCut.points;
      step({dsp::Step::Kind::CutEnd, points});
    }
  }

  void CutBtnClick(long long cut) {
    // A cut out of range is treated as none.
    if (cut < 0 || cut > MaxPoints) cut = 0;
    if (cut <= 0) return;
    if (autoDC && r.RawTail()) Dc_offset();
    const auto c = static_cast<std::int32_t>(cut);
    // Repeated cuts add up in headCut.points, while `points` itself is not reduced.
    if (points < c) {
      r.headCut.applied = false;
      return fail("Error!! Try to cut too many points! " + I(points));
    }
    r.headCut.points += c;
    r.headCut.applied = true;
    step({dsp::Step::Kind::CutHead, c});
  }

  // Choosing a window resets the width, as the dialog's radio group does.
  void WndGrpClick(int k) {
    kind = k;
    r.windowWidth = 0;
    lbText = "0";
  }

  void lbwind() {
    if (S.AutoDC && r.RawTail()) Dc_offset();
    double lb = 0;
    if (!StrToFloatStrict(lbText, lb) || !std::isfinite(lb)) lb = 0;
    // Kinds: 2 a user file, 3 a sine bell, 4 a squared sine bell, 1 Gaussian, anything else
    // exponential.
    if (kind == 2) {
      if (!windowFile.empty()) {
        r.windowFile = windowFile;
        cv.Record.windowFile = windowFile;
        if (!FileExists(windowFile)) {
          r.windowApplied = false;
          fail("No such file? ->" + windowFile);
        } else if (!cv.LoadWeights()) {
          // An empty reason becomes the generic "the processing failed" in fail.
          fail("");  // the reader of the file said why
        } else {
          r.windowApplied = true;
          step({dsp::Step::Kind::Window, 0, dsp::WindowKind::User, 0});
        }
      }
    } else if (kind >= 3) {
      // The sine-bell offset must lie in [0, 1).
      if (!(lb >= 0 && lb < 1)) {
        r.windowApplied = false;
        fail("Error!! The sine-bell offset must lie from 0 up to 1 (in units of pi)! " + FloatToStr(lb));
      } else {
        r.windowApplied = true;
        step({dsp::Step::Kind::Window, 0, kind == 4 ? dsp::WindowKind::SquaredSineBell : dsp::WindowKind::SineBell, lb});
        r.windowWidth = lb;
      }
    } else if (lb > 0) {
      // (A width the window cannot take is refused by the chain before anything runs.)
      r.windowApplied = true;
      step({dsp::Step::Kind::Window, 0, kind == 1 ? dsp::WindowKind::Gaussian : dsp::WindowKind::Exponential, lb});
      // The width adds up over repeated calls, and lbText shows the total.
      r.windowWidth += lb;
    }
    lbText = FloatToStr(r.windowWidth);
  }

  void OKBtnClick() {
    // OK stores the kind kept within 0..4, then performs a window or zero fill that has not run
    // yet.
    r.windowKind = std::clamp(kind, 0, 4);
    if (S.AutoDC && r.RawTail()) Dc_offset();
    if (!r.windowApplied) lbwind();
    if (!r.zeroFill.applied) ZF();
  }

  std::string offsetText, autoDCText, zfText, lbText, windowFile;
  bool autoDC = false;
  int kind = 0;

 private:
  // The session is shared with the app and is changed in place: AutoDC, AutoDCRatio and more.
  Session& S;
  FidConditioning& cv;
  ConditioningRecord& r;
  std::string& error;
  const std::int32_t acquired;
  std::int32_t points;
  void step(const dsp::Step& s) { r.asRun.push_back(s); }
  // Only the first failure is kept, so later steps cannot overwrite the cause.
  void fail(const std::string& why) {
    if (error.empty()) error = why.empty() ? std::string("the processing failed") : why;
  }
};

}  // namespace

bool RecordConditions(App& app, const ProcessOptions& o, ConditioningRecord& record, std::string& error,
                      std::int32_t* length) {
  Session& S = app.S;
  // Starts from a copy of the app's current record, cleared by Forget before the steps are
  // recorded.
  record = app.conditioning->Record;
  record.Forget();
  error.clear();
  DialogRun f(app, record, error);
  f.windowFile = o.windowFile;
  f.FormShow();
  // The conditions in the order every replay uses: DC offset, tail cut or zero fill, head cut, window.
  if (o.dc != "auto") {
    f.autoDC = false;
    f.AutoDCckClick();
  } else if (!f.autoDC) {
    f.autoDC = true;
    f.AutoDCckClick();
  }
  // A number given to --dc, e.g. 40, becomes the offset and then the ratio; DCoffClick recomputes
  // the offset from that ratio text and records the step.
  if (o.dc != "auto" && o.dc != "off") {
    f.offsetText = o.dc;
    f.OffsetEnter();
    f.DCoffClick();
  }
  if (o.zf > 0 || o.cutEnd > 0) {
    // --zf takes precedence over --cut-end when both are given.
    f.zfText = I(o.zf > 0 ? o.zf : o.cutEnd);
    f.ZF();
  }
  if (o.cut > 0) f.CutBtnClick(o.cut);
  if (!o.windowFile.empty()) {
    f.WndGrpClick(2);
    f.lbwind();
  } else if (o.windowKind >= 3) {
    f.WndGrpClick(o.windowKind);
    f.lbText = FloatToStr(o.windowShift);
    f.lbwind();
  } else if (o.lb > 0 || o.gb > 0) {
    f.WndGrpClick(o.gb > 0 ? 1 : 0);
    f.lbText = FloatToStr(o.gb > 0 ? o.gb : o.lb);
    f.lbwind();
  }
  S.Swap_RI = o.swapRI;
  if (o.pivot) {
    // The pivot is 1-based and becomes a fraction of the length: pivot 513 of 1024 points gives
    // 0.5.
    S.rpp = static_cast<double>(*o.pivot - 1) / f.Points();
    S.Pick_Phase_Center = false;
  }
  f.OKBtnClick();
  if (length) *length = f.Points();
  if (f.failed()) return false;
  // Checked after OK, against the final length.
  if (o.pivot && *o.pivot > f.Points()) {
    error = "--pivot " + I(*o.pivot) + " lies outside the spectrum of " + I(f.Points()) + " points";
    return false;
  }
  // The filter's delay less the points cut from the head goes with the transform. (The delay
  // belongs to t2: a t1 interferogram has none.)
  if (app.reader->GroupDelay > 0 && !(S.Two_Dim && S.T2_FTed))
    S.pdiz = o.filterCorrection ? dsp::DelayPhase(app.reader->GroupDelay - record.headCut.points) : 0;
  return true;
}

}  // namespace sorvel::cli
