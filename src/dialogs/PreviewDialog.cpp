#include "dialogs/PreviewDialog.h"

#include <algorithm>
#include <cmath>

#include "display/Plot1D.h"
#include "dialogs/OutputDialog.h"
#include "display/PrintPage.h"
#include "basics/Color.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"

namespace sorvel {

namespace {
constexpr Color Black = 0x000000, White = 0xFFFFFF;

int Px(double v) { return static_cast<int>(Round(std::clamp(v, -1e9, 1e9))); }
}  // namespace

PreviewDialog::PreviewDialog(Session& session, Desktop& desktop, Plot1D& mainPlot, OutputDialog& out)
    : DialogBase(desktop, "Preview"), S(session), plot(mainPlot), Out(out) {
  reg(TextGroup, "TextGroup", ControlKind::GroupBox).caption = "Input Text";
  reg(TextIn, "TextIn", ControlKind::Edit, "TextGroup");
  TextIn.hint = "Type a text, then click on the page to place it. Drag a text to move it, off the page to "
                "remove it; double-click it to edit it. \\S..\\ subscript, \\T..\\ superscript.";
  reg(FontBtn, "FontBtn", ControlKind::Button, "TextGroup").caption = "Font";
  reg(OKBtn, "OKBtn", ControlKind::Button).caption = "Print";
  reg(CancelBtn, "CancelBtn", ControlKind::Button).caption = "Cancel";
  CancelBtn.modalCancel = true;
  TextIn.OnEnter = [this] { TextInEnter(); };
  FontBtn.OnClick = [this] { FontBtnClick(); };
  OKBtn.OnClick = [this] { OKBtnClick(); };
  CancelBtn.OnClick = [this] { CancelBtnClick(); };
  surface_ = std::make_unique<MemCanvas>(w, h);
}

PreviewDialog::~PreviewDialog() = default;

int PreviewDialog::Size(const Font_Type& F) const {
  const auto perPoint = Round(S.DPcm * 3.81 / 72);
  const long long scl = std::max(1, Out.scl);
  return static_cast<int>((-perPoint * F.Size) / scl);
}

void PreviewDialog::FormShow() {
  Activate();
  drawing = found = false;
  movingIndex = editing = 0;
  current = S.Axis_Font;
  current.Name = "Arial";
  TextIn.text.clear();
  TextIn.enabled = true;
  Re_Plot();
}

void PreviewDialog::Activate() {
  const double ss = S.ScreenScale > 0 ? S.ScreenScale : 1.0;
  const bool wide = Out.page_width > Out.page_height;
  w = Px((wide ? 490 : 340) * ss);
  h = Px((wide ? 340 : 490) * ss);
  Out.scl = std::max<std::int32_t>(1, static_cast<std::int32_t>(Round(static_cast<double>(Out.page_width) / w)));
  Left = 20;
  Top = 20;
  Width = w + 4;
  Height = h + Px(110 * ss);
  auto s = D.NewSurface(w, h);
  surface_ = s ? std::move(s) : std::make_unique<MemCanvas>(w, h);
  Calc_Spec();
}

bool PreviewDialog::FitTo(int aw, int ah) {
  if (aw < 16 || ah < 16 || Out.page_width < 1 || Out.page_height < 1) return false;
  // A whole divisor keeps the annotations' page pixels exact multiples of the preview's.
  const double need = std::max(static_cast<double>(Out.page_width) / aw, static_cast<double>(Out.page_height) / ah);
  const std::int32_t scl = std::max<std::int32_t>(1, static_cast<std::int32_t>(std::ceil(need - 1e-9)));
  const int nw = Out.page_width / scl, nh = Out.page_height / scl;
  if (scl == Out.scl && nw == w && nh == h) return false;
  Out.scl = scl;
  w = nw;
  h = nh;
  auto s = D.NewSurface(w, h);
  surface_ = s ? std::move(s) : std::make_unique<MemCanvas>(w, h);
  Calc_Spec();
  Re_Plot();
  return true;
}

void PreviewDialog::Calc_Spec() {
  const int scl = std::max(1, Out.scl);
  xmm = Out.XM / scl;
  ymm = Out.YM / scl;
  xoo = Out.XO / scl;
  yoo = Out.YO / scl;
  const bool fine = Out.Mode.itemIndex == 1;
  p_point = fine ? S.stop_p - S.start_p + 1 : S.plot_point;
  p_point = std::clamp<std::int32_t>(p_point, 0, MaxPoints);
  pagePoints.resize(static_cast<std::size_t>(p_point));
  const double span = S.Y_top - S.Y_bottom;
  for (std::int32_t i = 0; i < p_point; ++i) {
    CanvasPoint& p = pagePoints[static_cast<std::size_t>(i)];
    p.x = (p_point > 1 ? Px(static_cast<double>(i) * xmm / (p_point - 1)) : 0) + xoo;
    if (fine) {
      const std::int32_t k = std::clamp<std::int32_t>(S.start_p + i, 1, MaxPoints);
      const int y = span != 0 ? yoo - Px((S.yr[k] - S.Y_bottom) * (ymm / span)) : yoo;
      p.y = std::clamp(y, yoo - ymm, yoo);
    } else {
      p.y = S.Ymax != 0 ? yoo - ymm - Px(static_cast<double>(S.Yoff - S.yp[i + 1].Y) * ymm / S.Ymax) : yoo;
    }
  }
}

void PreviewDialog::Print_Spec(Canvas& C) {
  if (!pagePoints.empty()) C.polyline(pagePoints);
}

void PreviewDialog::Print_Marks(Canvas& C) {
  // Text on the page is sized as the axis labels are: the screen's pixel sizes read as points.
  const double perPoint = static_cast<double>(Round(S.DPcm * 3.81 / 72)) / std::max(1, Out.scl);
  const PlotFrame f{xoo, yoo - ymm, xmm, ymm, std::max(0.1, perPoint), true};
  const CanvasFont font = C.font;
  const Color pen = C.penColor;
  const int width = C.penWidth;
  plot.DrawOverlayContent(C, f);
  C.setFont(font);
  C.setPen(pen, width);
}

void PreviewDialog::Print_Axis(Canvas& C) {
  const int scl = std::max(1, Out.scl);
  const double DPcm = S.DPcm;
  auto dv = [scl](double v) { return Px(v / scl); };
  double a = 0, b = 0;
  double k = plot.Get_TickStep(S.Dim0, S.start_p, S.stop_p, a, b);
  C.setPenColor(Black);
  C.font.color = Black;
  // axis line and unit name
  const int Y = Px(0.2 * DPcm) + Out.YO;
  C.moveTo(xoo, dv(Y));
  C.lineTo(xoo + xmm, dv(Y));
  plot.Make_Font(C, S.Axis_Font, std::max(1, std::abs(Size(S.Axis_Font))));
  const std::string& unit = Axis_Name[static_cast<std::size_t>(std::clamp(static_cast<int>(S.Uaxis), 0, 3))];
  C.textOut((xmm - C.textWidth(unit)) / 2 + xoo, dv(Px(1.5 * DPcm) + Y), unit);
  // ticks need a step and a finite, non-empty range
  if (k > 0 && std::isfinite(a) && std::isfinite(b) && a != b) {
    double t0 = 0;
    if (a >= 0 || k <= std::fabs(a)) {
      t0 = static_cast<double>(Round(static_cast<double>(Trunc(a / k)))) * k;
      if (t0 < 0) t0 -= k;
    } else {
      t0 = -k;  // a lies between -k and 0: the first tick is -k
    }
    const double e = static_cast<double>(Round(static_cast<double>(Trunc(b / k))));
    double u = Out.XM / std::fabs(a - b);
    long long g = Round(std::fabs(a - t0) * u);
    const long long n = std::min<long long>(Round(std::fabs(t0 - e * k) / k), 100000);
    if (S.Uaxis == Axis_Unit::pointNO) {
      // points increase to the right
      k = -k;
      u = -u;
      g = -g;
    }
    Font_Type tf = S.Axis_Font;
    tf.Size = static_cast<std::int32_t>(Round(0.85 * S.Axis_Font.Size));
    plot.Make_Font(C, tf, std::max(1, std::abs(Size(tf))));
    const int major = Px(0.3 * DPcm), labelRow = (Px(0.5 * DPcm) + Y) / scl, minor = Px(0.15 * DPcm);
    for (long long j = 1; j <= n + 1; ++j) {
      const long long p = Round(k * u * static_cast<double>(j - 1)) + g + Out.XO;
      if (p <= Out.XO || p >= Out.XO + Out.XM) continue;
      const std::string label = I(Round(t0 - static_cast<double>(j - 1) * k));
      const int x = dv(static_cast<double>(p));
      C.moveTo(x, dv(Y));
      C.lineTo(x, dv(major + Y));
      C.textOut(x - C.textWidth(label) / 2, labelRow, label);
    }
    const long long half = Trunc(u * k * 0.5 + 1);
    for (long long j = 1; j <= n + 3; ++j) {
      const long long p = Round(u * k * static_cast<double>(j - 2)) + g + half + Out.XO;
      if (p <= Out.XO || p >= Out.XO + Out.XM) continue;
      const int x = dv(static_cast<double>(p));
      C.moveTo(x, dv(Y));
      C.lineTo(x, (minor + Y) / scl);
    }
  }
  // annotations
  const RTextOut& T = S.Text_Out;
  for (int i = 1; i <= T.count; ++i) {
    C.font.color = Black;
    DrawAnnotation(C, T.texts[i].x / scl, T.texts[i].y / scl, T.texts[i]);
  }
}

void PreviewDialog::DrawAnnotation(Canvas& C, int x, int y, const TOut& t) {
  const Color colour = C.font.color;
  auto select = [&](const Font_Type& f) {
    plot.Make_Font(C, f, std::max(1, std::abs(Size(f))));
    C.font.color = colour;
  };
  Font_Type small = t.Font;
  small.Size = static_cast<std::int32_t>(Round(0.7 * t.Font.Size));
  select(t.Font);
  const int lineH = C.textHeight(t.text);
  int cx = x;
  int mode = 0;  // 0 normal, 1 subscript, 2 superscript
  std::string piece;
  auto flush = [&] {
    if (piece.empty()) return;
    select(mode == 0 ? t.Font : small);
    const int dy = mode == 1 ? lineH / 2 : mode == 2 ? -lineH / 2 : 0;
    C.textOut(cx, y + dy, piece);
    cx += C.textWidth(piece);
    piece.clear();
  };
  const std::string& s = t.text;
  for (std::size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '\\') {
      if (mode != 0) {
        flush();
        mode = 0;
        continue;
      }
      const char n = i + 1 < s.size() ? static_cast<char>(std::toupper(static_cast<unsigned char>(s[i + 1]))) : 0;
      if (n == 'S' || n == 'V' || n == 'T') {
        flush();
        mode = n == 'T' ? 2 : 1;
        ++i;
        continue;
      }
    }
    piece += s[i];
  }
  flush();
  select(t.Font);
}

void PreviewDialog::Re_Plot() {
  Canvas& C = Surface();
  C.setBrush(White);
  C.fillRect(0, 0, C.width(), C.height());
  C.setPen(Black, 1);
  C.setBrush(White, BrushStyle::Clear);
  C.rectangle(0, 0, w, h);
  C.rectangle(1, 1, w - 1, h - 1);
  C.setPen(Black, std::max(1, static_cast<int>(Round(static_cast<double>(Out.PWidth) / std::max(1, Out.scl)))));
  Print_Axis(C);
  Print_Spec(C);
  Print_Marks(C);
  C.setPen(Black, 1);
  Changed();
}

void PreviewDialog::drawText(const TOut& t, int x, int y, Color c) {
  Canvas& C = Surface();
  C.font.color = c;
  DrawAnnotation(C, x, y, t);
  C.font.color = Black;
}

int PreviewDialog::Pick(int X, int Y) {
  const RTextOut& T = S.Text_Out;
  const int scl = std::max(1, Out.scl);
  Canvas& C = Surface();
  for (int i = 1; i <= T.count; ++i) {
    const int ax = T.texts[i].x / scl, ay = T.texts[i].y / scl;
    const double d = std::hypot(X - ax, Y - ay);
    plot.Make_Font(C, T.texts[i].Font, std::max(1, std::abs(Size(T.texts[i].Font))));
    const bool onText = X >= ax && X < ax + C.textWidth(T.texts[i].text) && Y >= ay && Y < ay + C.textHeight(T.texts[i].text);
    if (d < 10 || onText) return i;
  }
  return 0;
}

void PreviewDialog::finishEditing() {
  if (editing == 0) return;
  RTextOut& T = S.Text_Out;
  if (editing <= T.count) {
    if (TextIn.text.empty()) {
      for (int i = editing; i < T.count; ++i) T.texts[i] = T.texts[i + 1];
      T.texts[T.count] = TOut{};
      --T.count;
    } else {
      T.texts[editing].text = TextIn.text;
      T.texts[editing].Font = current;
    }
  }
  editing = 0;
  TextIn.text.clear();
  Re_Plot();
}

void PreviewDialog::PageMouseDown(int X, int Y) {
  finishEditing();
  RTextOut& T = S.Text_Out;
  if (!TextIn.text.empty()) {
    if (T.count >= MaxTexts) {
      D.ShowMessage("A page holds at most " + I(MaxTexts) + " texts.");
      return;
    }
    placing = TOut{X, Y, TextIn.text, current};
    grabX = grabY = 0;
    drawing = true;
    found = false;
    TextIn.enabled = false;
    drawText(placing, X, Y, Black);
  } else if (const int k = Pick(X, Y)) {
    const int scl = std::max(1, Out.scl);
    movingIndex = k;
    placing = T.texts[k];
    placing.x /= scl;
    placing.y /= scl;
    grabX = X - placing.x;
    grabY = Y - placing.y;
    drawing = found = true;
  }
  Changed();
}

void PreviewDialog::PageMouseMove(int X, int Y) {
  if (!drawing) return;
  drawText(placing, placing.x, placing.y, White);
  placing.x = X - grabX;
  placing.y = Y - grabY;
  drawText(placing, placing.x, placing.y, Black);
  Changed();
}

void PreviewDialog::PageMouseUp(int X, int Y) {
  if (!drawing) return;
  drawing = false;
  RTextOut& T = S.Text_Out;
  const int scl = std::max(1, Out.scl);
  const bool inside = X > 0 && X < w && Y > 0 && Y < h;
  placing.x = X - grabX;
  placing.y = Y - grabY;
  if (!found) {
    if (inside && T.count < MaxTexts) {
      ++T.count;
      T.texts[T.count] = TOut{placing.x * scl, placing.y * scl, placing.text, placing.Font};
    }
  } else if (movingIndex >= 1 && movingIndex <= T.count) {
    if (inside) {
      T.texts[movingIndex].x = placing.x * scl;
      T.texts[movingIndex].y = placing.y * scl;
    } else {
      for (int i = movingIndex; i < T.count; ++i) T.texts[i] = T.texts[i + 1];
      T.texts[T.count] = TOut{};
      --T.count;
    }
  }
  found = false;
  movingIndex = 0;
  TextIn.text.clear();
  TextIn.enabled = true;
  Re_Plot();
}

void PreviewDialog::PageDblClick(int X, int Y) {
  const int k = Pick(X, Y);
  if (k == 0) return;
  editing = k;
  TextIn.text = S.Text_Out.texts[k].text;
  TextIn.enabled = true;
  current = S.Text_Out.texts[k].Font;
  Changed();
}

void PreviewDialog::TextInEnter() {
  if (editing != 0) finishEditing();
}

void PreviewDialog::FontBtnClick() {
  Font_Type f = current;
  auto chosen = D.ChooseFont(f);
  if (!chosen) return;
  current.Name = chosen->Name;
  current.Size = chosen->Size;
  current.Style = chosen->Style == "b" ? "b" : "n";
  if (editing >= 1 && editing <= S.Text_Out.count) S.Text_Out.texts[editing].Font = current;
  Re_Plot();
}

void PreviewDialog::OKBtnClick() {
  finishEditing();
  PrintDevice* P = Out.Printer();
  if (!P) {
    D.ShowMessage("Printer is not installed!");
    return;
  }
  // The printer and paper are chosen now; a cancelled dialog leaves the preview open.
  if (!P->Setup(Out.TargetFile(Out.Fname, ".pdf"))) return;
  Out.AdoptPrinter();
  if (Out.range_error) {
    // The chosen paper needed another layout: show it before anything is printed.
    Activate();
    Re_Plot();
    return;
  }
  Close(ModalResult::OK);
}

void PreviewDialog::CancelBtnClick() { Close(ModalResult::Cancel); }

}  // namespace sorvel
