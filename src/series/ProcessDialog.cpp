#include "series/ProcessDialog.h"

#include <algorithm>
#include <iterator>

#include "analysis/ShiftDialog.h"
#include "app/App.h"
#include "import/FidData.h"
#include "processing/Conditioning.h"
#include "processing/FourierTransform.h"
#include "processing/PhaseDialog.h"

namespace sorvel {

namespace {

// Formats whose FIDs can be read by number. ".smd" and ".dx" hold one FID, read again from the
// file, so a series path never transforms the spectrum left in the buffers.
bool Readable(const std::string& mask) {
  static const char* const known[] = {".gxp", ".cmp", ".dmp", ".vnp", ".sm2p", ".opp",
                                      ".tnt", ".als", ".jdf", ".smd", ".dx"};
  return std::find(std::begin(known), std::end(known), mask) != std::end(known);
}

// What the session has set up beyond the raw data: single-file readers parse their parameters
// again on every read, and must not undo a phase or reference chosen since the open.
struct Processing {
  double p0, p1, rpp, p02, p12, rpp2, rmp, ppm0, rmp1, ppm01;
  std::int32_t phase_center, ref_point;
  bool Pick_Phase_Center;
  std::uint16_t datano;
};

Processing Keep(const Session& S) {
  return {S.p0,   S.p1,  S.rpp,  S.p02,          S.p12,        S.rpp2,           S.rmp,  S.ppm0,
          S.rmp1, S.ppm01, S.phase_center, S.ref_point, S.Pick_Phase_Center, S.datano};
}

void Restore(const Processing& k, Session& S) {
  S.p0 = k.p0;
  S.p1 = k.p1;
  S.rpp = k.rpp;
  S.p02 = k.p02;
  S.p12 = k.p12;
  S.rpp2 = k.rpp2;
  S.rmp = k.rmp;
  S.ppm0 = k.ppm0;
  S.rmp1 = k.rmp1;
  S.ppm01 = k.ppm01;
  S.phase_center = k.phase_center;
  S.ref_point = k.ref_point;
  S.Pick_Phase_Center = k.Pick_Phase_Center;
  S.datano = k.datano;
}

}  // namespace

TProcessDlg::TProcessDlg(App& app) : DialogBase(app.D, "Process array data"), A(app) {}

bool TProcessDlg::GetTheFID(int N) {
  Session& S = A.S;
  if (!Readable(S.mask)) {
    D.ShowMessage("Unknown filetype ->" + S.mask);
    return false;
  }
  if (N < 1 || N > S.todat) {
    D.ShowMessage("FID " + I(N) + " is outside the series 1.." + I(S.todat) + " of " + ExtractFileName(S.DataFile));
    return false;
  }
  const Processing kept = Keep(S);
  const std::int32_t todat = S.todat;
  A.Fid->ReadFID(static_cast<std::uint16_t>(N));
  Restore(kept, S);
  if (A.Fid->File_error) {
    S.todat = todat;
    return false;
  }
  S.points = S.o_points;
  return true;
}

bool TProcessDlg::ProcessFID(int N) {
  Session& S = A.S;
  if (!GetTheFID(N)) return false;
  Convert& cv = *A.convert;
  // A step that no longer fits (a window file gone, say) says so and clears its flag; the
  // series must stop then rather than go on without the step.
  const bool before[] = {cv.DCapplied, cv.CutEndapplied, cv.ZFapplied, cv.CUTapplied, cv.Wapplied};
  cv.Replay(cv.WindowKind, true);
  bool* after[] = {&cv.DCapplied, &cv.CutEndapplied, &cv.ZFapplied, &cv.CUTapplied, &cv.Wapplied};
  bool replayed = true;
  for (std::size_t k = 0; k < std::size(before); ++k) {
    if (before[k] && !*after[k]) {
      *after[k] = true;
      replayed = false;
    }
  }
  if (!replayed) return false;
  const bool transformed = S.Swap_RI ? A.ft0->fft(&S.sigr[1], &S.sigi[1], S.points)
                                     : A.ft0->fft(&S.sigi[1], &S.sigr[1], S.points);
  if (!transformed) return false;
  A.PhaseDlg->Do_Phase(0);
  A.ShiftDlg->Calc_Baseline();
  return true;
}

}  // namespace sorvel
