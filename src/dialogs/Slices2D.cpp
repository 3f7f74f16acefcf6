#include "dialogs/Slices2D.h"

#include <algorithm>

#include "dialogs/ShiftDialog.h"
#include "app/App.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Plot1D.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/StyleDialog.h"
#include "session/Data2D.h"
#include "io/Saved2D.h"
#include "io/Spectrum2D.h"
#include "dialogs/TwoDWindow.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

namespace sorvel {

namespace {
const std::string kTitle = "  Sorvel (Ver.1.71)  ";

void SetCaption(App& A, const std::string& what, std::int32_t n) {
  if (!A.mainWindow) return;
  A.mainWindow->Caption = kTitle + "：" + ExtractFileName(A.S.DataFile) + "（" + what + I(n) + "/" + I(A.S.todat) + "）";
}

void ShowIndex(App& A, std::int32_t n) {
  A.S.datano = static_cast<std::uint16_t>(std::clamp(n, 1, 65535));
  if (A.mainWindow) A.mainWindow->datano_Edit.text = I(A.S.datano);
}
}  // namespace

void ShowT1Slice(App& A, std::int32_t n) {
  Session& S = A.S;
  const Data2D& P = *A.data2D;
  if (P.BufR.Empty() || n < 1 || n > P.BufR.Cols()) return;
  const std::int32_t rows = std::min(S.points, P.BufR.Rows());
  for (std::int32_t i = 1; i <= rows; ++i) {
    S.sigr[i] = P.BufI(i, n);
    S.sigi[i] = P.BufR(i, n);
  }
}

void GoBack2D(App& A, std::int32_t n) {
  Session& S = A.S;
  MainWindowLogic* F = A.mainWindow.get();
  Data2D& P = *A.data2D;
  if (F) F->Del_Line();
  A.Plot->Del_Base();
  S.Array_Process = true;
  if (S.T2_FTed && !S.T1_FTed && A.ftDialog->Result != FTConditionsDialog::FTResult::FT2D && S.status == status_type::SPEC) {
    // Back to the untransformed t1 data.
    if (F) F->ResetFTBool();
    A.conditioning->Record.zeroFill.points = S.o_points;
    A.conditioning->lb = 0;
    A.Plot->Clr_Axis();
    S.status = status_type::FID;
    S.Recover_Par(S.Dim1);
    S.points = S.o_points;
    if (F) F->Phase.enabled = false;
  }
  if (A.shiftDialog && A.shiftDialog->Visible) A.shiftDialog->Hide();
  if (S.status == status_type::FID) {
    if (!P.BufR.Empty()) n = std::clamp(n, 1, P.BufR.Cols());
    A.Plot->cls();
    ShowT1Slice(A, n);
    SetCaption(A, "Slice at F2=", n);
    if (F) F->Image1.visible = true;
    A.Plot->Plot_FID();
  } else if (S.status == status_type::SPEC && !P.RR.Empty()) {
    A.Plot->cls();
    if (S.ON_Screen == 1) {
      n = std::clamp(n, 1, P.RR.Cols());
      if (A.window2D) {
        A.window2D->New_f1 = n;
        A.window2D->Replot_F1();
      }
      for (std::int32_t i = 1; i <= std::min(S.points, P.RR.Rows()); ++i) S.yr[i] = P.RR(i, n);
      SetCaption(A, "Slice at F2=", n);
    } else {
      n = std::clamp(n, 1, P.RR.Rows());
      if (A.window2D) {
        A.window2D->New_f2 = n;
        A.window2D->Replot_F2();
      }
      for (std::int32_t i = 1; i <= std::min(S.points, P.RR.Cols()); ++i) S.yr[i] = P.RR(n, i);
      SetCaption(A, "Slice at F1=", n);
    }
    A.Plot->Plot_Spec();
  }
  ShowIndex(A, n);
  S.Array_Process = false;
  A.Plot->Plot_Base();
  if (F) F->ResetReadouts();  // the slice's own point count
  A.D.Repaint();
  if (F) F->Changed();
}

void ShowMaxF1Trace(App& A) {
  Session& S = A.S;
  Data2D& P = *A.data2D;
  if (P.RR.Empty()) return;
  A.Plot->cls();
  A.Plot->Clr_Axis();
  S.ON_Screen = 1;
  S.Recover_Par(S.Dim1);
  ShowIndex(A, P.Max_2D_f1);
  for (std::int32_t i = 1; i <= std::min(S.points, P.RR.Rows()); ++i) S.yr[i] = P.RR(i, P.Max_2D_f1);
  S.GetMaxMin();
  S.Y_top = S.max_sig;
  S.Y_bottom = S.min_sig;
  S.start_p = 1;
  S.stop_p = S.points;
  GoBack2D(A, P.Max_2D_f1);
  if (A.mainWindow) A.mainWindow->Phase.enabled = false;
  A.shiftDialog->ppm_default();
  A.Plot->Plot_Axis();
}

void ShowTraceInMainWindow(App& A, bool f1, std::int32_t n) {
  Session& S = A.S;
  const Data2D& P = *A.data2D;
  A.Plot->cls();
  A.Plot->Clr_Axis();
  S.Recover_Par(f1 ? S.Dim1 : S.Dim2);
  A.shiftDialog->ppm_default();
  S.start_p = f1 ? P.f1_start : P.f2_start;
  S.stop_p = f1 ? P.f1_stop : P.f2_stop;
  S.ON_Screen = f1 ? 1 : 2;
  // The vertical range of the new trace.
  for (std::int32_t i = 1; i <= S.points; ++i)
    S.yr[i] = f1 ? P.RR(std::min(i, P.RR.Rows()), n) : P.RR(n, std::min(i, P.RR.Cols()));
  S.GetMaxMin();
  S.Y_top = S.max_sig;
  S.Y_bottom = S.min_sig;
  A.Plot->Plot_Axis();
  GoBack2D(A, n);
  if (A.mainWindow) {
    // The focus goes to the main window, which its view on the desktop gives it. (Showing it
    // as a dialog would open a second, generic view of its controls: a stray copy of the strip.)
    A.mainWindow->Set_Panels();
  }
}

bool Open_Saved_2D(App& A, const std::string& path) {
  Session& S = A.S;
  auto w = A.NewTwoDWindow();
  // Only a readable file replaces what is open.
  Saved2D saved;
  dsp::Matrix2D m;
  if (IsOther2DSpectrum(path)) {
    std::string error;
    if (!Read2DSpectrum(path, saved, m, error)) {
      A.D.ShowMessage(error);
      return false;
    }
  } else if (!w->LoadSaved(path, saved, m)) {
    return false;
  }
  MainWindowLogic* F = A.mainWindow.get();
  if (F) {
    F->Hide_Dialogs();
    F->ResetFTBool();
    F->Reset_2D();
  }
  A.phaseDialog->Absolute_Mode = false;
  S.Array_Process = false;
  S.DataFile = ChangeFileExt(path, ExtractFileExt(path));
  S.FID_Dir = ExtractFileDir(path);
  S.mask = ".2dp";
  S.datano = 1;
  if (F) {
    F->datano_Edit.text = "1";
    F->WelcomeTitle.visible = F->WelcomeVersion.visible = false;
    F->Image1.visible = true;
  }
  S.baseline = 0;
  A.styleDialog->ClearScreen();
  A.window2D = std::move(w);
  A.window2D->FormCreate();
  A.window2D->ApplyLoaded(saved, std::move(m));
  A.window2D->Show();
  if (F) F->Changed();
  return true;
}

void Store2DReference(App& A) {
  Session& S = A.S;
  TwoDWindow* W = A.window2D.get();
  const bool same = W && W->SameF1F2Shift;
  auto copyReference = [](Par& to, const Par& from) {
    to.ppm00 = from.ppm00;
    to.rmp0 = from.rmp0;
    to.ref_point0 = from.ref_point0;
    to.ppm_per_point0 = from.ppm_per_point0;
  };
  if (S.ON_Screen == 1) {
    S.Store_Par(S.Dim1);
    if (W) W->Replot_F1Axis();
    if (same) {
      copyReference(S.Dim2, S.Dim1);
      W->Replot_F2Axis();
    }
  } else {
    S.Store_Par(S.Dim2);
    if (W) W->Replot_F2Axis();
    if (same) {
      copyReference(S.Dim1, S.Dim2);
      W->Replot_F1Axis();
    }
  }
}

}  // namespace sorvel
