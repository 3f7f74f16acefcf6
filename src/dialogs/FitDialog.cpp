/*
 * Turns a region of the spectrum on screen into a line fit and shows it. Describe reads the region
 * in ppm, the line count or "auto", the shape and the shared-width box into a dsp::LineFitSpec.
 * FitBtnClick hands that spec and the spectrum to dsp::FitLines and keeps the outcome in Result,
 * with Fitted set. Marks turns Result into strokes. Draw paints them on the session bitmap and
 * keeps them in drawn_, so Erase can paint the same strokes over in the background colour.
 * DrawContent paints into any canvas and frame without touching drawn_. NewData and ClearBtnClick
 * drop the fit.
 */
#include "dialogs/FitDialog.h"

#include <algorithm>
#include <cmath>
#include <sstream>

#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/SpectrumAnalysis.h"

namespace sorvel {

namespace {
// 0x00BBGGRR: the sum red, the lines blue, the residual grey; readable on the screen and on paper.
constexpr Color SumColor = 0x0000E0, LineColor = 0xD07000, ResidualColor = 0x808080;

// General format with `digits` significant digits, used for the widths, shares, rms and noise
// ratio.
std::string G(double v, int digits = 6) { return FloatToStrF(v, FloatFormat::General, digits, 0); }
// Fixed format with `d` decimals, used for positions in ppm.
std::string Fixed(double v, int d) { return FloatToStrF(v, FloatFormat::Fixed, 15, d); }
}  // namespace

FitDialog::FitDialog(Session& session, Desktop& desktop, Plot1D& mainPlot, NotesWindow& notesWindow,
                     const DialogBase& phasingDialog)
    : DialogBase(desktop, "Line Fit"), S(session), plot(mainPlot), notes(notesWindow), phasing(phasingDialog) {
  Width = 420;
  Height = 420;
  reg(RegionLabel, "RegionLabel", ControlKind::Label).caption = "Region (ppm) =";
  reg(RegionFrom, "RegionFrom", ControlKind::Edit);
  reg(RegionTo, "RegionTo", ControlKind::Edit);
  RegionFrom.keyFilter = RegionTo.keyFilter = "0123456789-.";
  reg(MarkBox, "MarkBox", ControlKind::CheckBox).caption = "A drag on the plot marks the region";
  MarkBox.checked = true;
  reg(LinesLabel, "LinesLabel", ControlKind::Label).caption = "Lines =";
  reg(LinesEdit, "LinesEdit", ControlKind::Edit).text = "auto";
  LinesEdit.hint = "How many lines, or auto: added while the residual stands above the noise";
  reg(ShapeGroup, "ShapeGroup", ControlKind::RadioGroup).caption = " Shape ";
  ShapeGroup.items = {"Lorentzian", "Gaussian", "Pseudo-Voigt"};
  ShapeGroup.itemIndex = LorentzIndex;
  ShapeGroup.columns = 3;
  reg(SharedBox, "SharedBox", ControlKind::CheckBox).caption = "One width for all lines";
  reg(ResultLabel, "ResultLabel", ControlKind::Label);
  reg(ResultList, "ResultList", ControlKind::ListBox);
  ResultList.hint = "Position, width, height and area of each line";
  reg(FitBtn, "FitBtn", ControlKind::Button).caption = "Fit";
  reg(NoteBtn, "NoteBtn", ControlKind::Button).caption = "To notes";
  NoteBtn.hint = "Append the table of the lines to the notes";
  reg(ClearBtn, "ClearBtn", ControlKind::Button).caption = "Clear";
  ClearBtn.hint = "Take the fit off the plot";
  reg(CloseBtn, "CloseBtn", ControlKind::Button).caption = "Close";

  // Enter in one end of a region whose other end is still empty waits for it: the user is typing
  // the region, not asking for a fit.
  RegionFrom.OnEnter = RegionTo.OnEnter = [this] {
    if (!Trim(RegionFrom.text).empty() && !Trim(RegionTo.text).empty()) FitBtnClick();
  };
  LinesEdit.OnEnter = [this] { FitBtnClick(); };
  FitBtn.OnClick = [this] { FitBtnClick(); };
  NoteBtn.OnClick = [this] { NoteBtnClick(); };
  ClearBtn.OnClick = [this] { ClearBtnClick(); };
  CloseBtn.OnClick = [this] { Hide(); };
}

bool FitDialog::Describe(dsp::LineFitSpec& spec) {
  // Reset first, so an empty or "auto" Lines field leaves spec.lines as the reset gives it.
  spec = {};
  double a = 0, b = 0;
  if (!StrToFloatStrict(RegionFrom.text, a) || !StrToFloatStrict(RegionTo.text, b) || !std::isfinite(a) ||
      !std::isfinite(b)) {
    D.ShowMessage("Mark the region on the plot, or type its two ends in ppm.");
    return false;
  }
  // Both ends must parse as finite numbers before they are mapped to points of the spectrum.
  spec.region = AxisOf(S).Between(a, b, S.points);
  if (spec.region.size() < 1) {
    D.ShowMessage("The region holds no point of the spectrum.");
    return false;
  }
  const std::string lines = ToLower(Trim(LinesEdit.text));
  if (lines != "auto" && !lines.empty()) {
    long long n = 0;
    // Only whole counts from 1 to 50 pass; "0" and "51" are refused with the message.
    if (!StrToIntStrict(lines, n) || n < 1 || n > 50) {
      D.ShowMessage("Lines: a number from 1 to 50, or auto.");
      return false;
    }
    spec.lines = static_cast<int>(n);
  }
  // Any item index other than Gaussian or pseudo-Voigt falls back to Lorentzian.
  spec.shape = ShapeGroup.itemIndex == GaussIndex   ? dsp::LineShape::Gaussian
               : ShapeGroup.itemIndex == VoigtIndex ? dsp::LineShape::PseudoVoigt
                                                    : dsp::LineShape::Lorentzian;
  spec.sharedWidth = SharedBox.checked;
  return true;
}

void FitDialog::MarkRegion(std::int32_t a, std::int32_t b) {
  if (S.points < 1) return;
  // Ordered so RegionFrom gets the first point; both ends go in at 4 decimals and the fit runs at
  // once.
  if (b < a) std::swap(a, b);
  RegionFrom.text = Fixed(S.PointToPPM(a), 4);
  RegionTo.text = Fixed(S.PointToPPM(b), 4);
  FitBtnClick();
}

void FitDialog::NewData() {
  // drawn_ is dropped here, not painted out.
  Fitted = false;
  Result = {};
  drawn_ = {};
  ResultLabel.caption.clear();
  ResultList.items.clear();
  Refresh();
}

std::string FitDialog::Table() const { return Fitted ? dsp::LineFitTable(Result, AxisOf(S)) : std::string(); }

// ---------------------------------------------------------------------------------------------
// Drawing

SpectrumMarks FitDialog::Marks(const PlotFrame& f) const {
  SpectrumMarks m;
  // With no fit, or an empty sum, no marks are made.
  if (!Fitted || Result.sum.empty()) return m;
  const std::int32_t first = Result.region.first;
  const std::size_t n = Result.sum.size();
  // The local baseline, on which each line stands.
  std::vector<double> base = Result.sum;
  for (const auto& c : Result.components)
    for (std::size_t i = 0; i < n && i < c.size(); ++i) base[i] -= c[i];
  for (const auto& c : Result.components) {
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = (i < c.size() ? c[i] : 0) + base[i];
    m.strokes.push_back(CurveStroke(S, f, first, v, LineColor));
  }
  m.strokes.push_back(CurveStroke(S, f, first, Result.sum, SumColor));
  // The residual about a zero a tenth of the plot above its bottom, on the spectrum's scale.
  const double zero = S.Y_bottom + 0.1 * (S.Y_top - S.Y_bottom);
  std::vector<double> res(Result.residual);
  for (double& v : res) v += zero;
  m.strokes.push_back(CurveStroke(S, f, first, res, ResidualColor));
  return m;
}

void FitDialog::Draw() {
  Canvas* C = S.Bitmap;
  // Not drawn while the phasing dialog shows or when the screen holds no spectrum.
  if (!C || !Fitted || phasing.Visible || S.status != status_type::SPEC) return;
  // Kept so that Erase repaints exactly these strokes.
  drawn_ = Marks(ScreenFrame(S));
  PaintMarks(*C, drawn_, nullptr);
}

void FitDialog::Erase() {
  // Painting in S.Colors[0] covers the old strokes; clearing drawn_ makes a second Erase do
  // nothing.
  if (Canvas* C = S.Bitmap; C && !drawn_.strokes.empty()) PaintMarks(*C, drawn_, &S.Colors[0]);
  drawn_ = {};
}

void FitDialog::DrawContent(Canvas& C, const PlotFrame& f) {
  if (!Fitted || phasing.Visible || S.status != status_type::SPEC) return;
  // Stroke width follows the frame's scale, at least 1: a scale of 2.6 gives 3.
  PaintMarks(C, Marks(f), nullptr, std::max(1, static_cast<int>(Round(f.scale))));
}

void FitDialog::Redraw() {
  if (S.status != status_type::SPEC || !S.Bitmap) return;
  // The old fit is erased before the spectrum is plotted again and the desktop repainted.
  if (MainWindow) MainWindow->Del_Line();
  Erase();
  plot.Plot_Spec();
  D.Repaint();
}

// ---------------------------------------------------------------------------------------------
// Events

void FitDialog::Refresh() {
  const bool spec = S.status == status_type::SPEC;
  FitBtn.enabled = spec;
  // Note and Clear only make sense once a fit exists.
  NoteBtn.enabled = ClearBtn.enabled = Fitted;
  Changed();
}

void FitDialog::FormShow() {
  if (MainWindow) MainWindow->SetOrigin(*this);
  // Ticked on every show; FormHide unticks it, so Marking() is false while the dialog is hidden.
  MarkBox.checked = true;
  Refresh();
}

void FitDialog::FormHide() { MarkBox.checked = false; }

void FitDialog::FitBtnClick() {
  // Without a spectrum the click is ignored silently.
  if (S.status != status_type::SPEC || S.points < 1) return;
  dsp::LineFitSpec spec;
  if (!Describe(spec)) return;
  dsp::LineFitResult r = dsp::FitLines(SpectrumOf(S), spec);
  // A false status means no fit; the old one stays drawn.
  if (!r.status) {
    D.ShowMessage("The lines cannot be fitted: " + dsp::AnalysisMessage(r.status));
    return;
  }
  // Erase must come before Result is replaced, so the old strokes are painted out.
  Erase();
  Result = std::move(r);
  Fitted = true;
  const dsp::PpmAxis axis = AxisOf(S);
  const double hz = axis.HzPerPoint();
  // Example: 3 lines, rms 0.02 and noise 0.01 give "3 lines, residual rms 0.02 (2 x the noise)". A
  // noise of 0 shows a ratio of 0.
  ResultLabel.caption = I(static_cast<long long>(Result.lines.size())) + (Result.lines.size() == 1 ? " line" : " lines") +
                        ", residual rms " + G(Result.residualRms, 4) + " (" +
                        G(Result.noise > 0 ? Result.residualRms / Result.noise : 0, 3) + " x the noise)";
  double total = 0;
  for (const auto& l : Result.lines) total += l.area;
  ResultList.items.clear();
  // Width in points times Hz per point gives Hz. The share is area over total: areas 2 and 6 give
  // 25 % and 75 %. A zero total gives 0 %.
  for (const auto& l : Result.lines)
    ResultList.items.push_back(Fixed(axis.Ppm(l.line.position), 4) + " ppm   " + G(l.line.width * hz, 3) + " Hz   " +
                               G(total != 0 ? 100 * l.area / total : 0, 3) + " %");
  Redraw();
  Refresh();
}

void FitDialog::NoteBtnClick() {
  if (!Fitted) return;
  NotesWindow& N = notes.Open();
  // The table is split at line breaks, and each line is appended to the notes separately.
  std::istringstream in(Table());
  std::string line;
  while (std::getline(in, line)) N.Append(line);
}

void FitDialog::ClearBtnClick() {
  // Cleared in the same order as a new fit: erase, reset, replot, then re-enable the buttons.
  if (!Fitted) return;
  Erase();
  Fitted = false;
  Result = {};
  ResultLabel.caption.clear();
  ResultList.items.clear();
  Redraw();
  Refresh();
}

}  // namespace sorvel
