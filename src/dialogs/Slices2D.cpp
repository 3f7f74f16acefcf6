/*
 * Shows one-dimensional slices of the 2D data held in Data2D on the main screen, and opens a saved
 * 2D spectrum. GoBack2D is the hub. ShowMaxF1Trace and ShowTraceInMainWindow set the axis, point
 * range and vertical range, then call it to copy a column or row into the session's 1-based arrays
 * and redraw. The 2D window is reached through a reference to the program's owning pointer, so it
 * may be null and each use checks it. New windows come only from the factory passed in.
 */
#include "dialogs/Slices2D.h"

#include <algorithm>

#include "dialogs/Desktop.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Plot1D.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/FTConditionsDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/StyleDialog.h"
#include "session/Data2D.h"
#include "session/Session.h"
#include "io/Saved2D.h"
#include "io/Spectrum2D.h"
#include "dialogs/TwoDWindow.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

namespace sorvel {

namespace {
const std::string kTitle = "  Sorvel (Ver.1.71)  ";
}  // namespace

Slices2D::Slices2D(Session& session, Desktop& desktop, Plot1D& plot1D, Data2D& data, FidConditioning& conditions,
                   StyleDialog& style, ShiftDialog& shift, PhaseDialog& phase, const FTConditionsDialog& ft,
                   MainWindowLogic& mainWindow, std::unique_ptr<TwoDWindow>& window,
                   std::function<std::unique_ptr<TwoDWindow>()> makeWindow)
    : S(session),
      D(desktop),
      plot(plot1D),
      data2D(data),
      conditioning(conditions),
      styleDialog(style),
      shiftDialog(shift),
      phaseDialog(phase),
      ftDialog(ft),
      F(mainWindow),
      window2D(window),
      newWindow(std::move(makeWindow)) {}

void Slices2D::SetCaption(const std::string& what, std::int32_t n) {
  // The title, the file name without its folder, and the slice as n over the number of data sets
  // in full-width brackets: for n 5 and todat 64 the tail reads "（Slice at F2=5/64）".
  F.Caption = kTitle + "：" + ExtractFileName(S.DataFile) + "（" + what + I(n) + "/" + I(S.todat) + "）";
}

void Slices2D::ShowIndex(std::int32_t n) {
  // datano is 16 bits wide, so n is held to 1..65535 first: 0 or a negative n shows as 1 instead
  // of wrapping.
  S.datano = static_cast<std::uint16_t>(std::clamp(n, 1, 65535));
  F.datano_Edit.text = I(S.datano);
}

void Slices2D::ShowT1Slice(std::int32_t n) {
  const Data2D& P = data2D;
  // An empty buffer or a column outside 1..Cols leaves sigr and sigi as they were. Only
  // min(points, Rows) samples are copied, so neither the session arrays nor the buffer column is
  // overrun.
  if (P.BufR.Empty() || n < 1 || n > P.BufR.Cols()) return;
  const std::int32_t rows = std::min(S.points, P.BufR.Rows());
  for (std::int32_t i = 1; i <= rows; ++i) {
    S.sigr[i] = P.BufI(i, n);
    S.sigi[i] = P.BufR(i, n);
  }
}

void Slices2D::GoBack2D(std::int32_t n) {
  Data2D& P = data2D;
  F.Del_Line();
  plot.Del_Base();
  S.Array_Process = true;
  // A spectrum transformed along t2 only, with no full 2D transform chosen, drops back to the FID
  // state: point count and zero filling return to o_points and line broadening to 0, so the FID
  // branch below then draws the t1 interferogram.
  if (S.T2_FTed && !S.T1_FTed && ftDialog.Result != FTConditionsDialog::FTResult::FT2D && S.status == status_type::SPEC) {
    // Back to the untransformed t1 data.
    F.ResetFTBool();
    conditioning.Record.zeroFill.points = S.o_points;
    conditioning.lb = 0;
    plot.Clr_Axis();
    S.status = status_type::FID;
    S.Recover_Par(S.Dim1);
    S.points = S.o_points;
    F.Phase.enabled = false;
  }
  if (shiftDialog.Visible) shiftDialog.Hide();
  if (S.status == status_type::FID) {
    if (!P.BufR.Empty()) n = std::clamp(n, 1, P.BufR.Cols());
    plot.cls();
    ShowT1Slice(n);
    SetCaption("Slice at F2=", n);
    F.Image1.visible = true;
    plot.Plot_FID();
  } else if (S.status == status_type::SPEC && !P.RR.Empty()) {
    plot.cls();
    // ON_Screen 1 means an F1 trace is on screen, so n is a column of RR; otherwise n is a row.
    // The 2D window's cursor bar moves to n before the trace is copied.
    if (S.ON_Screen == 1) {
      n = std::clamp(n, 1, P.RR.Cols());
      if (window2D) {
        window2D->New_f1 = n;
        window2D->Replot_F1();
      }
      for (std::int32_t i = 1; i <= std::min(S.points, P.RR.Rows()); ++i) S.yr[i] = P.RR(i, n);
      SetCaption("Slice at F2=", n);
    } else {
      n = std::clamp(n, 1, P.RR.Rows());
      if (window2D) {
        window2D->New_f2 = n;
        window2D->Replot_F2();
      }
      for (std::int32_t i = 1; i <= std::min(S.points, P.RR.Cols()); ++i) S.yr[i] = P.RR(n, i);
      SetCaption("Slice at F1=", n);
    }
    plot.Plot_Spec();
  }
  ShowIndex(n);
  S.Array_Process = false;
  plot.Plot_Base();
  F.ResetReadouts();  // the slice's own point count
  D.Repaint();
  F.Changed();
}

void Slices2D::ShowMaxF1Trace() {
  Data2D& P = data2D;
  if (P.RR.Empty()) return;
  plot.cls();
  plot.Clr_Axis();
  // Set before GoBack2D so that it takes the F1 branch; the trace is copied here too so GetMaxMin
  // can fix the vertical range before GoBack2D plots it.
  S.ON_Screen = 1;
  S.Recover_Par(S.Dim1);
  ShowIndex(P.Max_2D_f1);
  for (std::int32_t i = 1; i <= std::min(S.points, P.RR.Rows()); ++i) S.yr[i] = P.RR(i, P.Max_2D_f1);
  S.GetMaxMin();
  S.Y_top = S.max_sig;
  S.Y_bottom = S.min_sig;
  S.start_p = 1;
  S.stop_p = S.points;
  GoBack2D(P.Max_2D_f1);
  F.Phase.enabled = false;
  shiftDialog.ppm_default();
  plot.Plot_Axis();
}

void Slices2D::ShowTraceInMainWindow(bool f1, std::int32_t n) {
  const Data2D& P = data2D;
  plot.cls();
  plot.Clr_Axis();
  S.Recover_Par(f1 ? S.Dim1 : S.Dim2);
  shiftDialog.ppm_default();
  S.start_p = f1 ? P.f1_start : P.f2_start;
  S.stop_p = f1 ? P.f1_stop : P.f2_stop;
  S.ON_Screen = f1 ? 1 : 2;
  // The vertical range of the new trace.
  for (std::int32_t i = 1; i <= S.points; ++i)
    S.yr[i] = f1 ? P.RR(std::min(i, P.RR.Rows()), n) : P.RR(n, std::min(i, P.RR.Cols()));
  S.GetMaxMin();
  S.Y_top = S.max_sig;
  S.Y_bottom = S.min_sig;
  plot.Plot_Axis();
  GoBack2D(n);
  // The focus goes to the main window, which its view on the desktop gives it. (Showing it as a
  // dialog would open a second, generic view of its controls: a stray copy of the strip.)
  F.Set_Panels();
}

bool Slices2D::Open_Saved_2D(const std::string& path) {
  // The new window becomes window2D only after the file has been read into the locals saved and m,
  // so a failed read returns false with the open window and the session untouched. Only the
  // other-format reader shows a message from here.
  auto w = newWindow();
  // Only a readable file replaces what is open.
  Saved2D saved;
  dsp::Matrix2D m;
  if (IsOther2DSpectrum(path)) {
    std::string error;
    if (!Read2DSpectrum(path, saved, m, error)) {
      D.ShowMessage(error);
      return false;
    }
  } else if (!w->LoadSaved(path, saved, m)) {
    return false;
  }
  F.Hide_Dialogs();
  F.ResetFTBool();
  F.Reset_2D();
  phaseDialog.Absolute_Mode = false;
  S.Array_Process = false;
  S.DataFile = ChangeFileExt(path, ExtractFileExt(path));
  S.FID_Dir = ExtractFileDir(path);
  S.mask = ".2dp";
  S.datano = 1;
  F.datano_Edit.text = "1";
  F.WelcomeTitle.visible = F.WelcomeVersion.visible = false;
  F.Image1.visible = true;
  S.baseline = 0;
  styleDialog.ClearScreen();
  window2D = std::move(w);
  window2D->FormCreate();
  window2D->ApplyLoaded(saved, std::move(m));
  window2D->Show();
  F.Changed();
  return true;
}

void Slices2D::Store2DReference() {
  TwoDWindow* W = window2D.get();
  // same is false when there is no window, so the W calls in the same branches never meet a null
  // W. The lambda copies only the four reference fields of the other dimension's record.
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
