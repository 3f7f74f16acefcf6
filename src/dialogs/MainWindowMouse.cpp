// Mouse and keyboard on the main plot: the cursor line and its read-outs, the rubber band that
// zooms, measures an area or encloses the baseline, clicks that mark a position, set the
// reference or move the phase centre, phasing by dragging while the phase dialog shows, and the
// keys and the wheel.
#include <algorithm>
#include <cstdlib>

#include "basics/Color.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "dialogs/BaselineDialog.h"
#include "dialogs/ExpandDialog.h"
#include "dialogs/FitDialog.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/PeakDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/ShiftDialog.h"
#include "display/Canvas.h"
#include "display/Plot1D.h"

namespace sorvel {

namespace {

// Temporary figures go back to the ordinary pen afterwards.
void normalPen(Canvas& C, const Session& S) { C.setPen(S.Colors[8], 1, PenStyle::Solid, PenMode::Copy); }

bool pickingPhaseCentre(const Session& S, const PhaseDialog& phase) {
  return S.PhaseDlgFlag && phase.P_CenterChange.checked;
}

// The rubber band's colour follows the drag's purpose, fixed when the button went down.
Color bandColor(const Session& S) {
  if (S.BaseLineSetting) return S.NotXorColors[5];
  if (S.MeasureArea) return S.NotXorColors[4];
  return S.NotXorColors[3];
}

}  // namespace

void MainWindowLogic::RectA(int x1, int y1, int x2, int y2) {
  Canvas* C = S.Bitmap;
  if (!C) return;
  C->moveTo(x1, y1);
  C->lineTo(x1, y2);
  C->lineTo(x2, y2);
  C->lineTo(x2, y1);
  C->lineTo(x1, y1);
}

void MainWindowLogic::DrawShiftLine(int X) {
  Canvas* C = S.Bitmap;
  if (!C || !(S.ShowShiftLine || S.ShiftDlgFlag)) return;
  C->setPen(S.NotXorColors[2], 1, PenStyle::Solid, PenMode::NotXor);
  C->moveTo(X, 0);
  C->lineTo(X, S.YAxis);
  normalPen(*C, S);
  D.Repaint();
}

bool MainWindowLogic::RangeDragged(int x0, int x1) {
  if (std::abs(x0 - x1) < 2) return false;
  const std::int32_t a = shiftDialog.PointAt(x0), b = shiftDialog.PointAt(x1);
  if (baselineDialog && baselineDialog->Picking()) baselineDialog->AddPoints(a, b);
  else if (fitDialog && fitDialog->Marking()) fitDialog->MarkRegion(a, b);
  else if (shiftDialog.MarkingRange()) shiftDialog.MarkRange(x0, x1);
  else return false;
  return true;
}

void MainWindowLogic::Del_Line() {
  if (S.Shift_Prev == -1) return;
  DrawShiftLine(S.Shift_Prev);
  S.Shift_Prev = -1;
}

namespace {

// Draws (or, drawn again, removes) the rubber band from the press point to the drag point.
void band(MainWindowLogic& F, const Session& S, Color c) {
  Canvas* C = S.Bitmap;
  if (!C) return;
  C->setPen(c, 1, PenStyle::DashDot, PenMode::NotXor);
  F.RectA(F.OriginX, F.OriginY, F.MovePtX, F.MovePtY);
  normalPen(*C, S);
}

}  // namespace

void MainWindowLogic::Image1MouseDown(MouseButton, ShiftState Shift, int X, int Y) {
  if (S.status != status_type::SPEC) return;
  if (S.PhaseDlgFlag && !pickingPhaseCentre(S, phaseDialog)) {
    Del_Line();
    if (!Shift.shift) {
      // Phasing by eye: a drag turns the zero order, with Ctrl the first order about the pivot; a
      // click puts the pivot there. Shift keeps the rubber band, which zooms while phasing.
      S.MDown = false;
      phaseDialog.MouseDown(X, Y, Shift.ctrl);
      return;
    }
    S.MDown = true;
    S.BaseLineSetting = S.MeasureArea = false;
    OriginX = MovePtX = X;
    OriginY = MovePtY = Y;
    return;
  }
  if (!pickingPhaseCentre(S, phaseDialog) && peakDialog.ThresholdMouseDown(X, Y)) {
    Del_Line();
    S.MDown = false;
    return;
  }
  S.MDown = !pickingPhaseCentre(S, phaseDialog);
  S.BaseLineSetting = shiftDialog.BaselineBox.checked;
  S.MeasureArea = shiftDialog.MeasureAreaBox.checked;
  OriginX = MovePtX = X;
  OriginY = MovePtY = Y;
  Del_Line();
  // The band sets its own pen each time; the ordinary pen stays for anything drawn meanwhile.
}

void MainWindowLogic::Image1MouseMove(ShiftState, int X, int Y) {
  if (phaseDialog.MouseHeld()) {
    phaseDialog.MouseMove(X, Y);
    D.Repaint();
    return;
  }
  if (peakDialog.Dragging()) {
    peakDialog.ThresholdMouseMove(Y);
    return;
  }
  if (S.status == status_type::SPEC && S.MDown) {
    const Color c = bandColor(S);
    band(*this, S, c);  // removes the band drawn last
    MovePtX = X;
    MovePtY = Y;
    band(*this, S, c);
    D.Repaint();
  } else if (S.status == status_type::SPEC) {
    if (S.Shift_Prev != -1) DrawShiftLine(S.Shift_Prev);
    DrawShiftLine(X);
    shiftDialog.MMove(X);
    S.Shift_Prev = X;
  } else if (S.status == status_type::FID) {
    if (S.Shift_Prev != -1) DrawShiftLine(S.Shift_Prev);
    DrawShiftLine(X);
    S.Shift_Prev = X;
    const int w = S.ImageWidth > 0 ? S.ImageWidth : 1;
    const double XX = static_cast<double>(X) / w;
    const std::int32_t n = S.points;
    std::int64_t XP = 0;
    double V = 0;
    auto at = [&](std::int64_t p, bool zeroIsOne) {
      if (zeroIsOne && p == 0) p = 1;
      return p > n ? static_cast<std::int64_t>(n) : p;  // a cursor past the right edge reads the last point
    };
    switch (S.FPmode) {
      case 1:
        XP = at(Round(n * XX), true);
        if (XP > 0) V = S.sigi[XP];
        break;
      case 2:
        if (XX < 0.5) {
          XP = at(Round(2.0 * n * XX), false);
          if (XP > 0) V = S.sigr[XP];
        } else {
          XP = at(Round(2.0 * n * (XX - 0.5)), true);
          if (XP > 0) V = S.sigi[XP];
        }
        break;
      default:
        XP = at(Round(n * XX), false);
        if (XP > 0) V = S.sigr[XP];
        break;
    }
    if (XP > 0) {
      XYBarPanels[0] = I(XP) + "/" + I(n);
      XYBarPanels[1] = FloatToStrF((XP - 1) * 1000.0 / S.fr, FloatFormat::Fixed, 9, 3) + " ms";
      XYBarPanels[2] = FloatToStrF(V, FloatFormat::General, 8, 0);
      XYBarPanels[3] = " " + FloatToStrF(S.obsrf, FloatFormat::Fixed, 15, 8) + " MHz";
      Changed();
    }
  }
}

void MainWindowLogic::Image1MouseUp(MouseButton, ShiftState Shift, int X, int Y) {
  if (phaseDialog.MouseHeld()) {
    phaseDialog.MouseUp(X, Y);
    D.Repaint();
    Changed();
    return;
  }
  if (peakDialog.Dragging()) {
    peakDialog.ThresholdMouseUp(Y);
    return;
  }
  if (S.status != status_type::SPEC) return;
  const bool Shifted = Shift.shift;
  ShiftDialog& Sh = shiftDialog;
  const Color drawn = bandColor(S);  // before any box below changes the mode

  auto clampToImage = [&] {
    MovePtX = std::clamp(MovePtX, 0, std::max(S.ImageWidth, 0));
    MovePtY = std::clamp(MovePtY, 0, std::max(S.ImageHeight, 0));
  };

  if (S.MDown && !S.BaseLineSetting && !S.MeasureArea && (!Shifted || S.PhaseDlgFlag)) {
    // Case A: a zoom, or a click that marks a position
    S.MDown = false;
    band(*this, S, drawn);
    if (RangeDragged(OriginX, std::clamp(MovePtX, 0, std::max(S.ImageWidth, 0)))) {
      // a range for a dialog: no zoom
    } else if (std::abs(OriginX - MovePtX) >= 2 && std::abs(OriginY - MovePtY) >= 2) {
      // The pivot's mark goes with the range it was drawn for.
      if (S.PhaseDlgFlag) phaseDialog.p_center();
      plot.cls();
      plot.Clr_Axis();
      plot.Del_Base();
      clampToImage();
      expandDialog.Calc(OriginX, OriginY, MovePtX, MovePtY);
      if (S.HideMode && !S.ExpDlgFlag && !S.PhaseDlgFlag) {
        if (S.ShiftDlgFlag) Sh.Hide();
        expandDialog.Show();
      } else {
        expandDialog.Reset_DLG();
      }
      plot.Plot_Axis();
      plot.Plot_Spec();
      if (S.PhaseDlgFlag) phaseDialog.p_center();
    } else if (S.ShiftDlgFlag) {
      if (Sh.PageControl1.itemIndex == ShiftDialog::RefPageIndex) Sh.Ref_Set(X);
      else Sh.Set_P(X, false);
    } else if (!S.PhaseDlgFlag) {
      // The position is marked (for the series and the status bar) without bringing up the shift
      // dialog: it comes when asked for (the ppm button, a Shift-drag).
      Sh.Set_P(X, false);
    }
    if (S.Shift_Prev != -1) DrawShiftLine(S.Shift_Prev);
    D.Repaint();
    Changed();
  } else if (S.MDown && (S.BaseLineSetting || S.MeasureArea || Shifted)) {
    // Case B: the baseline, an area, or a peak reading
    S.MDown = false;
    band(*this, S, drawn);
    if (!S.ShiftDlgFlag) ppmBtnClick();
    if (!S.ShiftDlgFlag) return;  // phasing: the shift dialog stays shut and nothing is read
    if (Shifted && !Sh.MeasureAreaBox.checked) {
      Sh.MeasureAreaBox.checked = true;
      Sh.MeasureAreaBoxClick();
    }
    if (S.BaseLineSetting) {
      clampToImage();
      Sh.Set_Baseline(OriginX, OriginY, MovePtX, MovePtY);
    } else if (OriginX == MovePtX && OriginY == MovePtY) {
      Sh.Set_P(X, Shifted);
    } else {
      clampToImage();
      Sh.Measure_Area(OriginX, OriginY, MovePtX, MovePtY, Shifted);
    }
    if (Sh.BaselineBox.checked) {
      Sh.BaselineBox.checked = false;
      Sh.BaselineBoxClick();
    }
    Sh.PageControl1.itemIndex = ShiftDialog::ShiftPageIndex;
    Sh.Changed();
    if (S.Shift_Prev != -1) DrawShiftLine(S.Shift_Prev);
    D.Repaint();
    Changed();
  } else if (pickingPhaseCentre(S, phaseDialog)) {
    // Case C: the phase centre goes where the user clicked
    phaseDialog.PivotAt(X);
    S.MDown = false;
    D.Repaint();
  }
}

bool MainWindowLogic::WMKEYDOWN(int Key, ShiftState Shift) {
  // A key in the middle of a drag may redraw the plot: the rubber band goes first and starts again.
  if (S.MDown && S.status == status_type::SPEC) {
    band(*this, S, bandColor(S));
    MovePtX = OriginX;
    MovePtY = OriginY;
  }
  Del_Line();
  const bool arrow = Key == VK::Left || Key == VK::Up || Key == VK::Right || Key == VK::Down;
  if (arrow) {
    if (S.status == status_type::SPEC) {
      // The pivot's mark goes with the range it was drawn for.
      if (S.PhaseDlgFlag) phaseDialog.p_center();
      SpectrumKey(Key, Shift);
      if (S.PhaseDlgFlag) phaseDialog.p_center();
      D.Repaint();
      return true;
    }
    if (S.status == status_type::FID && S.todat > 1) {
      if (Key == VK::Left && PrevBtn.OnClick) PrevBtn.OnClick();
      else if (Key == VK::Right && NextBtn.OnClick) NextBtn.OnClick();
      return true;
    }
    return false;
  }
  if (S.status == status_type::SPEC) {
    if (S.PhaseDlgFlag) phaseDialog.p_center();
    const bool used = SpectrumKey(Key, Shift);
    if (S.PhaseDlgFlag) phaseDialog.p_center();
    if (used) {
      D.Repaint();
      return true;
    }
  }
  return false;
}

void MainWindowLogic::CMMouseWheel(int WheelDelta, ShiftState Shift) {
  if (S.status != status_type::SPEC) return;
  if (S.MDown) {
    band(*this, S, bandColor(S));
    MovePtX = OriginX;
    MovePtY = OriginY;
  }
  if (S.PhaseDlgFlag) phaseDialog.p_center();
  SpectrumWheel(WheelDelta, Shift);
  if (S.PhaseDlgFlag) phaseDialog.p_center();
  D.Repaint();
}

void MainWindowLogic::WMNCLButtonDBLCLK() {
  if (S.DataFile.empty()) return;
  D.ShowMessage(ExtractFileDir(S.DataFile) + "\r\n" + ExtractFileName(S.DataFile));
}

void MainWindowLogic::XYBarDblClick() { D.SetClipboardText(FloatToStrF(S.obsrf, FloatFormat::Fixed, 15, 8)); }

void MainWindowLogic::ExpBtnClick() {
  Del_Line();
  if (S.ShiftDlgFlag) shiftDialog.Hide();
  ExpBtn.checked = true;
  ppmBtn.checked = false;
  if (S.ExpDlgFlag) expandDialog.Hide();
  else expandDialog.Show();
  Changed();
}

void MainWindowLogic::ppmBtnClick() {
  if (S.PhaseDlgFlag) {
    ExpBtn.checked = true;
    ppmBtn.checked = false;
    Changed();
    return;
  }
  if (S.ExpDlgFlag) expandDialog.Hide();
  if (S.ShiftDlgFlag) {
    shiftDialog.Hide();  // its hiding puts the mouse mode back to expand
  } else {
    shiftDialog.Show();
    ppmBtn.checked = true;
    ExpBtn.checked = false;
  }
  Changed();
}

}  // namespace sorvel
