#include "dialogs/ExpandDialog.h"

#include <algorithm>
#include <cmath>

#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/OtherCopies.h"
#include "dialogs/ShiftDialog.h"
#include "display/Plot1D.h"

namespace sorvel {

namespace {
std::string fix3(double v) { return FloatToStrF(v, FloatFormat::Fixed, 7, 3); }

// Reads an edit as a number; false when it is not one.
bool num(const Control& c, double& v) { return StrToFloatStrict(c.text, v) && std::isfinite(v); }

// A point number from a real, kept within a range that cannot overflow.
long long roundPoint(double v) { return Round(std::clamp(v, -1e9, 1e9)); }
}  // namespace

ExpandDialog::ExpandDialog(Session& session, Desktop& desktop, Plot1D& mainPlot, ShiftDialog& shift,
                           const DialogBase& phasing)
    : DialogBase(desktop, "Set areas"), S(session), plot(mainPlot), shiftDialog(shift), phaseDialog(phasing) {
  HelpContext = 8;
  reg(FirstGroup, "FirstGroup", ControlKind::GroupBox).caption = " The 1-st point ";
  reg(L_point, "L_point", ControlKind::Edit, "FirstGroup").text = "1";
  reg(L_ppm, "L_ppm", ControlKind::Edit, "FirstGroup").text = "0";
  reg(Un1, "Un1", ControlKind::Label, "FirstGroup").caption = "ppm";
  reg(LastGroup, "LastGroup", ControlKind::GroupBox).caption = " The last point ";
  reg(R_point, "R_point", ControlKind::Edit, "LastGroup").text = "1";
  reg(R_ppm, "R_ppm", ControlKind::Edit, "LastGroup").text = "0";
  reg(Un2, "Un2", ControlKind::Label, "LastGroup").caption = "ppm";
  reg(TWGroup, "TWGroup", ControlKind::GroupBox).caption = " Total Width ";
  reg(TW_point, "TW_point", ControlKind::Edit, "TWGroup").text = "1";
  reg(TW_point_label, "TW_point_label", ControlKind::Label, "TWGroup").caption = "point";
  reg(TW_Hz, "TW_Hz", ControlKind::Edit, "TWGroup").text = "0";
  reg(TW_Hz_label, "TW_Hz_label", ControlKind::Label, "TWGroup").caption = "Hz";
  reg(TW_ppm, "TW_ppm", ControlKind::Edit, "TWGroup").text = "0";
  reg(Un3, "Un3", ControlKind::Label, "TWGroup").caption = "ppm";
  reg(YGroup, "YGroup", ControlKind::GroupBox).caption = " Y ";
  reg(TopLabel, "TopLabel", ControlKind::Label, "YGroup").caption = "Top : ";
  reg(Y_100, "Y_100", ControlKind::Edit, "YGroup").text = "100.0";
  reg(TopPercent, "TopPercent", ControlKind::Label, "YGroup").caption = "%";
  reg(BottomLabel, "BottomLabel", ControlKind::Label, "YGroup").caption = "Bottom :";
  reg(Y_0, "Y_0", ControlKind::Edit, "YGroup").text = "0.0";
  reg(BottomPercent, "BottomPercent", ControlKind::Label, "YGroup").caption = "%";
  reg(HideModeBox, "HideModeBox", ControlKind::CheckBox).caption = "Keep displayed";
  reg(Button1, "Button1", ControlKind::Button).caption = "Equalize";
  reg(CloseBtn, "Close", ControlKind::Button).caption = "Close";
  reg(DoBtn, "DoBtn", ControlKind::Button).caption = "Do";
  DoBtn.visible = false;

  L_point.keyFilter = R_point.keyFilter = TW_point.keyFilter = "0123456789";
  L_ppm.keyFilter = R_ppm.keyFilter = Y_100.keyFilter = Y_0.keyFilter = "-.0123456789";
  TW_Hz.keyFilter = TW_ppm.keyFilter = ".0123456789";
  L_point.OnEnter = R_point.OnEnter = [this] { PointEnter(); };
  L_ppm.OnEnter = R_ppm.OnEnter = [this] { PpmEnter(); };
  TW_point.OnEnter = [this] { TW_pointEnter(); };
  TW_Hz.OnEnter = [this] { TW_HzEnter(); };
  TW_ppm.OnEnter = [this] { TW_ppmEnter(); };
  Y_100.OnEnter = Y_0.OnEnter = [this] { YEnter(); };
  HideModeBox.OnClick = [this] { HideModeBoxClick(); };
  Button1.OnClick = [this] { Button1Click(); };
  CloseBtn.OnClick = [this] { CloseClick(); };
  DoBtn.OnClick = [this] { DoBtnClick(); };
}

Control* ExpandDialog::ControlById(int id) {
  switch (id) {
    case ID_L_point: return &L_point;
    case ID_R_point: return &R_point;
    case ID_Y_100: return &Y_100;
    case ID_Y_0: return &Y_0;
    case ID_DoBtn: return &DoBtn;
    default: return nullptr;
  }
}

void ExpandDialog::SetExpDlg() {
  switch (S.Uaxis) {
    case Axis_Unit::ppm:
    case Axis_Unit::pointNO:
      TWGroup.height = static_cast<int>(Round(S.ScreenScale * 121));
      Un1.caption = Un2.caption = Un3.caption = "ppm";
      TW_ppm.visible = true;
      break;
    case Axis_Unit::kHz:
    case Axis_Unit::Hz:
      TWGroup.height = static_cast<int>(Round(S.ScreenScale * 89));
      Un1.caption = Un2.caption = S.Uaxis == Axis_Unit::kHz ? "kHz" : "Hz";
      Un3.caption.clear();
      TW_ppm.visible = false;
      break;
  }
  Changed();
}

void ExpandDialog::FormShow() {
  S.ExpDlgFlag = true;
  AtShow = true;
  Editing = false;
  Reset_DLG();
  if (S.PhaseDlgFlag) {
    Left = phaseDialog.Left;
    Top = phaseDialog.Top + phaseDialog.Height;
  } else if (MainWindow) {
    MainWindow->SetOrigin(*this);
  }
  HideModeBox.checked = S.HideMode;
  AtShow = false;
  Changed();
}

void ExpandDialog::FormHide() { S.ExpDlgFlag = false; }

void ExpandDialog::CloseClick() { Hide(); }

void ExpandDialog::HideModeBoxClick() { S.HideMode = HideModeBox.checked; }

void ExpandDialog::FormClick(bool onEdit) { Editing = onEdit; }

void ExpandDialog::Reset_DLG() {
  if (!S.ExpDlgFlag) return;
  L_point.text = I(S.start_p);
  R_point.text = I(S.stop_p);
  TW_point.text = I(S.stop_p - S.start_p + 1);
  ShiftDialog& sh = shiftDialog;
  sh.ppm_calc();
  const double w = sh.ppmstart - sh.ppmend;
  double left = 0, right = 0, sw = 0;
  switch (S.Uaxis) {
    case Axis_Unit::ppm:
    case Axis_Unit::pointNO:
      TW_ppm.text = fix3(w);
      sw = w * S.obsrf;
      if (sw >= 5000) {
        TW_Hz_label.caption = "kHz";
        sw /= 1000;
      } else {
        TW_Hz_label.caption = "Hz";
      }
      left = sh.ppmstart;
      right = sh.ppmend;
      break;
    case Axis_Unit::kHz:
      left = sh.Hzstart / 1000;
      right = sh.Hzend / 1000;
      TW_Hz_label.caption = "kHz";
      sw = w * S.obsrf / 1000;
      break;
    case Axis_Unit::Hz:
      left = sh.Hzstart;
      right = sh.Hzend;
      sw = w * S.obsrf;
      TW_Hz_label.caption = "Hz";
      break;
  }
  Calc_Y();
  L_ppm.text = fix3(left);
  R_ppm.text = fix3(right);
  TW_Hz.text = fix3(sw);
  Changed();
}

void ExpandDialog::Calc_Y() {
  const double range = S.max_sig - S.min_sig;
  if (range == 0) {
    Y_100.text = fix3(100);
    Y_0.text = fix3(0);
    return;
  }
  Y_100.text = fix3((S.Y_top - S.min_sig) * 100 / range);
  Y_0.text = fix3((S.Y_bottom - S.min_sig) * 100 / range);
}

void ExpandDialog::Calc(int Ox, int Oy, int Mx, int My) {
  const double w = S.Xmax > 1 ? S.Xmax - 1 : 1;
  const std::int32_t p1 = static_cast<std::int32_t>(Round(Ox / w * (S.stop_p - S.start_p))) + S.start_p;
  const std::int32_t p2 = static_cast<std::int32_t>(Round(Mx / w * (S.stop_p - S.start_p))) + S.start_p;
  Remember_XY();
  if (p1 < p2) {
    S.start_p = p1;
    S.stop_p = p2;
  } else if (p1 != p2) {
    S.start_p = p2;
    S.stop_p = p1;
  }
  S.start_p = std::max(S.start_p, 1);
  S.stop_p = std::min(S.stop_p, S.points);
  if (S.start_p >= S.stop_p) {  // a drag wholly beyond an end of the spectrum
    S.start_p = S.old_start_p;
    S.stop_p = S.old_stop_p;
  }
  int top = std::min(Oy, My);
  int bottom = std::max(Oy, My);
  bottom = std::min(bottom, S.Ymax + S.Yoff);
  top = std::max(top, S.Yoff);
  if (S.Ymax > 0) {
    const double s = (S.Y_top - S.Y_bottom) / S.Ymax;
    const double oldTop = S.Y_top, oldBottom = S.Y_bottom;
    S.Y_top = oldTop - (top - S.Yoff) * s;
    S.Y_bottom = oldBottom - (bottom - S.Yoff - S.Ymax) * s;
  }
}

void ExpandDialog::Remember_XY() {
  S.old_start_p = S.start_p;
  S.old_stop_p = S.stop_p;
  old_Y_top = S.Y_top;
  old_Y_bottom = S.Y_bottom;
}

void ExpandDialog::reset_D() {
  if (MainWindow) MainWindow->Del_Line();
  plot.cls();
  Reset_DLG();
  plot.Plot_Axis();
  plot.Plot_Spec();
}

void ExpandDialog::reset_X() {
  plot.Clr_Axis();
  S.start_p = 1;
  S.stop_p = S.points;
  reset_D();
}

void ExpandDialog::setRange(std::int32_t start, std::int32_t stop) {
  plot.Clr_Axis();
  Remember_XY();
  // A range that cannot be shown (beyond the ends, or empty) keeps the current one.
  if (start >= 1 && stop <= S.points && start < stop) {
    S.start_p = start;
    S.stop_p = stop;
  }
  reset_D();
}

void ExpandDialog::applyRange(long long start, long long stop) {
  if (start == stop) stop += 10;
  if (stop < start) std::swap(start, stop);
  stop = std::min<long long>(stop, S.points);
  start = std::max<long long>(start, 1);
  setRange(static_cast<std::int32_t>(std::clamp<long long>(start, -1, MaxPoints + 1)),
           static_cast<std::int32_t>(std::clamp<long long>(stop, -1, MaxPoints + 1)));
}

void ExpandDialog::PointEnter() {
  double l = 0, r = 0;
  long long start = S.start_p, stop = S.stop_p;
  if (num(L_point, l) && num(R_point, r)) {
    start = roundPoint(l);
    stop = roundPoint(r);
  }
  applyRange(start, stop);
}

void ExpandDialog::PpmEnter() {
  const std::int32_t c = S.points / 2 + 1;
  auto toPoint = [&](const Control& e, std::int32_t current) -> long long {
    double v = 0;
    if (!num(e, v)) return current;
    double i = current;
    switch (S.Uaxis) {
      case Axis_Unit::ppm:
      case Axis_Unit::pointNO:
        i = S.ref_point - static_cast<double>(roundPoint((v - S.ppm0) / S.ppm_per_point));
        break;
      case Axis_Unit::kHz:
        if (S.AbsOffset) i = c - static_cast<double>(roundPoint(1000 * v / S.Hz_per_point));
        else i = S.ref_point - static_cast<double>(roundPoint((v - S.ppm0 * S.obsrf / 1000) * 1000 / S.Hz_per_point));
        break;
      case Axis_Unit::Hz:
        if (S.AbsOffset) i = c - static_cast<double>(roundPoint(v / S.Hz_per_point));
        else i = S.ref_point - static_cast<double>(roundPoint((v - S.ppm0 * S.obsrf) / S.Hz_per_point));
        break;
    }
    return static_cast<long long>(i);
  };
  applyRange(toPoint(L_ppm, S.start_p), toPoint(R_ppm, S.stop_p));
}

void ExpandDialog::TW_pointEnter() {
  double v = 0;
  long long n = num(TW_point, v) ? roundPoint(v) : S.stop_p - S.start_p + 1;
  const long long centre = (S.stop_p + S.start_p) / 2;
  long long start = centre - n / 2;
  long long stop = n + start - 1;
  if (start < 1) start = 10;
  stop = std::min<long long>(stop, S.points);
  setRange(static_cast<std::int32_t>(std::clamp<long long>(start, -1, MaxPoints + 1)),
           static_cast<std::int32_t>(std::clamp<long long>(stop, -1, MaxPoints + 1)));
}

void ExpandDialog::TW_HzEnter() {
  double h = 0;
  if (!num(TW_Hz, h)) h = (S.stop_p - S.start_p) * S.Hz_per_point;
  else if (TW_Hz_label.caption == "kHz") h *= 1000;
  if (h >= S.fr) {
    reset_X();
    return;
  }
  const long long half = roundPoint(0.5 * h / S.Hz_per_point);
  centreRange(half);
}

// A window of 2 x half points about the centre of the displayed range.
void ExpandDialog::centreRange(long long half) {
  const long long centre = (S.stop_p + S.start_p) / 2;
  long long start = centre - half;
  if (start < 1) start = 10;
  const long long stop = std::min<long long>(centre + half, S.points);
  setRange(static_cast<std::int32_t>(std::clamp<long long>(start, -1, MaxPoints + 1)),
           static_cast<std::int32_t>(std::clamp<long long>(stop, -1, MaxPoints + 1)));
}

void ExpandDialog::TW_ppmEnter() {
  double p = 0;
  if (!num(TW_ppm, p)) p = (S.stop_p - S.start_p + 1) * S.ppm_per_point;
  if (p >= S.fr / S.obsrf) {
    reset_X();
    return;
  }
  const long long half = roundPoint(0.5 * p / S.ppm_per_point);
  centreRange(half);
}

void ExpandDialog::YEnter() {
  plot.Del_Base();
  double t = 0, b = 0;
  if (!num(Y_100, t) || !num(Y_0, b)) {
    t = 100;
    b = 0;
  }
  if (t == b) t += 10;
  if (t < b) std::swap(t, b);
  const double range = S.max_sig - S.min_sig;
  const double top = S.min_sig + t * 0.01 * range;
  const double bottom = S.min_sig + b * 0.01 * range;
  Y_100.text = fix3(t);
  Y_0.text = fix3(b);
  if (top != S.Y_top || bottom != S.Y_bottom) {
    plot.cls();
    Remember_XY();
    S.Y_top = top;
    S.Y_bottom = bottom;
    plot.Plot_Spec();
  } else {
    plot.Plot_Base();  // put back the baseline erased above
  }
  Changed();
}

void ExpandDialog::DoBtnClick() {
  if (S.status != status_type::SPEC) return;
  PointEnter();
  YEnter();
}

void ExpandDialog::Button1Click() {
  // This copy applies its own texts; the other running copies get them and press their "Do".
  DoBtnClick();
  D.TellOtherCopies(EqualizeMessage(L_point.text, R_point.text, Y_100.text, Y_0.text));
}

void ExpandDialog::ResetSpc(char Code) {
  if (MainWindow) MainWindow->Del_Line();
  plot.cls();
  const std::int32_t sStart = S.old_start_p, sStop = S.old_stop_p;
  const double sTop = old_Y_top, sBottom = old_Y_bottom;
  Remember_XY();
  plot.Del_Base();
  switch (Code) {
    case 'A': {
      // height fitted to the displayed points
      double hi = S.yr[S.start_p], lo = S.yr[S.start_p];
      for (std::int32_t i = S.start_p + 1; i <= S.stop_p; ++i) {
        hi = std::max(hi, S.yr[i]);
        lo = std::min(lo, S.yr[i]);
      }
      if (hi == lo) {  // a flat stretch still needs a height
        const double m = std::max(std::fabs(hi), 1.0) * 0.5;
        hi += m;
        lo -= m;
      }
      S.Y_top = hi;
      S.Y_bottom = lo;
      break;
    }
    case 'P':
      plot.Clr_Axis();
      if (S.todat > 1) S.GetMaxMin();
      if (sStart >= 1 && sStop <= S.points && sStart < sStop) {
        S.start_p = sStart;
        S.stop_p = sStop;
      }
      S.Y_top = sTop;
      S.Y_bottom = sBottom;
      plot.Plot_Axis();
      break;
    case 'R':
      plot.Clr_Axis();
      if (S.todat > 1) S.GetMaxMin();
      S.Y_top = S.max_sig;
      S.Y_bottom = S.min_sig;
      S.start_p = 1;
      S.stop_p = S.points;
      plot.Plot_Axis();
      break;
    case 'X':
      plot.Clr_Axis();
      S.start_p = 1;
      S.stop_p = S.points;
      plot.Plot_Axis();
      break;
    case 'Y':
      if (S.todat > 1) S.GetMaxMin();
      S.Y_top = S.max_sig;
      S.Y_bottom = S.min_sig;
      break;
    default:
      break;
  }
  plot.Plot_Spec();
  Reset_DLG();
  if (!S.HideMode && !AtShow) Hide();
}

void ExpandDialog::ModifySpc(int Code, bool Shifted) {
  std::int32_t step = (S.stop_p - S.start_p + 1) / 8;
  if (MainWindow) MainWindow->Del_Line();
  plot.Clr_Axis();
  plot.Del_Base();
  Remember_XY();
  const double h = S.Y_top - S.Y_bottom;
  switch (Code) {
    case VK::Left:
      if (!Shifted) {
        step = std::min(step, S.points - S.stop_p);
        S.start_p += step;
        S.stop_p += step;
      } else {
        S.stop_p = std::min(S.stop_p + step, S.points);
        S.start_p = std::max(S.start_p - step, 1);
      }
      break;
    case VK::Right:
      if (!Shifted) {
        step = std::min(step, S.start_p - 1);
        S.start_p -= step;
        S.stop_p -= step;
      } else if (step > 1 && S.stop_p - step > S.start_p + step) {
        S.stop_p -= step;
        S.start_p += step;
      }
      break;
    case VK::Up:
      if (!Shifted) {
        S.Y_top -= 0.08 * h;
        S.Y_bottom -= 0.08 * h;
      } else {
        S.Y_top -= 0.02 * h;
      }
      break;
    case VK::Down:
      if (!Shifted) {
        S.Y_top += 0.08 * h;
        S.Y_bottom += 0.08 * h;
      } else {
        S.Y_top += 0.02 * h;
      }
      break;
    default:
      break;
  }
  reset_D();
}

}  // namespace sorvel
