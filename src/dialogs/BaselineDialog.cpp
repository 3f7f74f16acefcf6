/*
 * The dialog turns its controls into a BaselineRecord through Describe, which both the preview and
 * the apply path use. Preview adds back the correction the shift dialog currently subtracts, fits
 * dsp::CorrectBaseline to that phased spectrum and keeps the result in Preview. It then draws the
 * result as an overlay: the curve less the current correction, plus tick rows under each run of
 * used points. Apply and Remove hand a record to ShiftDialog::SetCorrection after dropping the
 * preview. Picked ranges come from AddPoints during drags and are cleared by NewData. Refresh ends
 * each event and keeps labels and enabled states in step.
 */
#include "dialogs/BaselineDialog.h"

#include <algorithm>
#include <cmath>

#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/SpectrumAnalysis.h"

namespace sorvel {

namespace {
constexpr Color PreviewColor = 0x0080FF;  // orange (0x00BBGGRR)
constexpr int RugRows = 6;                // height of the marks of the baseline points

// Six significant digits in general form, used for the smoothing and noise in the status line and
// to refill the smoothing edit.
std::string G(double v) { return FloatToStrF(v, FloatFormat::General, 6, 0); }
}  // namespace

BaselineDialog::BaselineDialog(Session& session, Desktop& desktop, Plot1D& mainPlot, ShiftDialog& shiftDialog,
                               const DialogBase& phasingDialog)
    : DialogBase(desktop, "Baseline Correction"), S(session), plot(mainPlot), shift(shiftDialog), phasing(phasingDialog) {
  Width = 380;
  Height = 360;
  reg(MethodGroup, "MethodGroup", ControlKind::RadioGroup).caption = " Baseline ";
  MethodGroup.items = {"Polynomial through baseline points", "Whittaker smoother (broad rolls)",
                       "Automatic (the lowest order that agrees with the smoother)"};
  // The dialog opens on the automatic choice until FormShow loads an applied record.
  MethodGroup.itemIndex = AutoIndex;
  reg(OrderLabel, "OrderLabel", ControlKind::Label).caption = "Order (0-7) =";
  reg(OrderEdit, "OrderEdit", ControlKind::Edit).text = "3";
  // The key filter only limits what can be typed; Describe still checks the value and its range.
  OrderEdit.keyFilter = "0123456789";
  reg(LambdaLabel, "LambdaLabel", ControlKind::Label).caption = "Smoothing =";
  reg(LambdaEdit, "LambdaEdit", ControlKind::Edit);
  // The filter lets exponent forms such as 1e7 be typed; Describe does the full check.
  LambdaEdit.keyFilter = "0123456789.eE+";
  LambdaEdit.hint = "Stiffness of the smoother; empty: from the length of the spectrum";
  reg(PointsGroup, "PointsGroup", ControlKind::GroupBox).caption = " Baseline points ";
  reg(PickBox, "PickBox", ControlKind::CheckBox, "PointsGroup").caption = "Pick them: drag over empty stretches";
  PickBox.hint = "Each drag on the plot adds the points it covers; without any they are found automatically";
  reg(PointsLabel, "PointsLabel", ControlKind::Label, "PointsGroup");
  reg(ClearPointsBtn, "ClearPointsBtn", ControlKind::Button, "PointsGroup").caption = "Clear";
  reg(StatusLabel, "StatusLabel", ControlKind::Label);
  reg(PreviewBtn, "PreviewBtn", ControlKind::Button).caption = "Preview";
  PreviewBtn.hint = "Draw the baseline over the spectrum";
  reg(ApplyBtn, "ApplyBtn", ControlKind::Button).caption = "Apply";
  ApplyBtn.hint = "Subtract the baseline (Undo takes it back)";
  reg(RemoveBtn, "RemoveBtn", ControlKind::Button).caption = "Remove";
  RemoveBtn.hint = "Subtract no baseline";
  reg(CloseBtn, "CloseBtn", ControlKind::Button).caption = "Close";

  MethodGroup.OnClick = [this] { MethodGroupClick(); };
  // Enter in either edit previews at once, which also validates the text through Describe.
  OrderEdit.OnEnter = LambdaEdit.OnEnter = [this] { PreviewBtnClick(); };
  // Ticking only updates the labels; the plot asks Picking() before it calls AddPoints.
  PickBox.OnClick = [this] { Refresh(); };
  ClearPointsBtn.OnClick = [this] { ClearPointsBtnClick(); };
  PreviewBtn.OnClick = [this] { PreviewBtnClick(); };
  ApplyBtn.OnClick = [this] { ApplyBtnClick(); };
  RemoveBtn.OnClick = [this] { RemoveBtnClick(); };
  // Close only hides the dialog; FormHide then unticks picking and takes the preview off.
  CloseBtn.OnClick = [this] { Hide(); };
}

// Resets r, marks it applied and fills only the fields of the chosen method, leaving the others at
// their defaults. Returns false after a message when the order or the smoothing does not read; the
// automatic choice never fails.
bool BaselineDialog::Describe(BaselineRecord& r) {
  r = {};
  r.applied = true;
  switch (MethodGroup.itemIndex) {
    case PolynomialIndex: {
      long long order = 0;
      if (!StrToIntStrict(OrderEdit.text, order) || order < 0 || order > dsp::MaxBaselineOrder) {
        D.ShowMessage("The order of the polynomial is a whole number from 0 to " + I(dsp::MaxBaselineOrder) + ".");
        return false;
      }
      r.model = dsp::BaselineModel::Polynomial;
      r.order = static_cast<int>(order);
      // Only a polynomial record carries the picked ranges.
      r.picked = Picked;
      return true;
    }
    case WhittakerIndex: {
      r.model = dsp::BaselineModel::Whittaker;
      const std::string t = Trim(LambdaEdit.text);
      // An empty edit leaves lambda at its default from r = {}, which the edit's hint describes as
      // taken from the spectrum length.
      if (t.empty()) return true;
      // Refuses zero, negative values and any parse that yields infinity or NaN, such as "0".
      if (!StrToFloatStrict(t, r.lambda) || !std::isfinite(r.lambda) || r.lambda <= 0) {
        D.ShowMessage("The smoothing is a number above 0 (say 1e7), or empty for one from the length of the spectrum.");
        return false;
      }
      return true;
    }
    default:
      r.model = dsp::BaselineModel::Auto;
      return true;
  }
}

// Limits the dragged range to the spectrum with PointRange::Within. A spectrum without points, or
// a range that comes out empty, adds nothing. Overlapping drags are kept as separate ranges. Each
// accepted drag switches to the polynomial and previews it at once.
void BaselineDialog::AddPoints(std::int32_t a, std::int32_t b) {
  if (S.points < 1) return;
  const dsp::PointRange r = dsp::PointRange{a, b}.Within(S.points);
  if (r.size() < 1) return;
  Picked.push_back(r);
  MethodGroup.itemIndex = PolynomialIndex;  // picked points are a polynomial's
  PreviewBtnClick();
}

// Resets drawn_ without painting over it, so nothing of the old overlay is erased on the new
// bitmap.
void BaselineDialog::NewData() {
  Picked.clear();
  Preview = {};
  PreviewShown = false;
  drawn_ = {};
  StatusLabel.caption.clear();
  Refresh();
}

// ---------------------------------------------------------------------------------------------
// The preview

void BaselineDialog::Draw() {
  Canvas* C = S.Bitmap;
  // Draws nothing without a bitmap, while the preview is off, while the dialog is hidden, while
  // phasing shows, or when no spectrum is on screen.
  if (!C || !PreviewShown || !Visible || phasing.Visible || S.status != status_type::SPEC) return;
  const std::size_t n = Preview.baseline.size();
  // A preview computed for a different number of points is skipped.
  if (n != static_cast<std::size_t>(S.points)) return;
  // Drawn over the spectrum as it is shown: a correction subtracted now is taken off the curve.
  std::vector<double> shown = Preview.baseline;
  // Subtracts the correction only when its length matches; otherwise the baseline is drawn as
  // fitted.
  if (shift.CorrectionCurve.size() == n)
    for (std::size_t i = 0; i < n; ++i) shown[i] -= shift.CorrectionCurve[i];
  const PlotFrame f = ScreenFrame(S);
  // Rebuilt on every draw so that Erase paints over exactly what was drawn last.
  drawn_ = {};
  drawn_.strokes.push_back(CurveStroke(S, f, 1, shown, PreviewColor));
  // The baseline points: a mark along the bottom under every run of them in view.
  const int bottom = f.bottom() - 1;
  const double w = S.stop_p - S.start_p;
  // Maps a point number to a pixel across start_p..stop_p. For example, with start 1, stop 1001
  // and a width of 500, point 501 gives 250. A zero span puts every point at 0.
  auto x = [&](double p) { return static_cast<int>(Round(w > 0 ? (p - S.start_p) * f.width / w : 0)); };
  // Scans the visible points, starting no lower than 1 and ending no higher than points. used is
  // indexed from 0, so point p reads used[p-1].
  std::int32_t p = std::max(S.start_p, 1);
  while (p <= std::min(S.stop_p, S.points)) {
    if (Preview.used[static_cast<std::size_t>(p - 1)] == 0) {
      ++p;
      continue;
    }
    std::int32_t q = p;
    while (q + 1 <= std::min(S.stop_p, S.points) && Preview.used[static_cast<std::size_t>(q)] != 0) ++q;
    // With RugRows 6 this gives rows bottom-6, bottom-3 and bottom. Each stroke is at least one
    // pixel wide, so a single-point run still shows.
    for (int row = bottom - RugRows; row <= bottom; row += 3)
      drawn_.strokes.push_back({{{x(p), row}, {std::max(x(q), x(p) + 1), row}}, PreviewColor});
    p = q + 1;
  }
  // nullptr paints the strokes in their own colour; Erase passes the background colour S.Colors[0]
  // instead.
  PaintMarks(*C, drawn_, nullptr);
}

void BaselineDialog::Erase() {
  // Repaints the last strokes in the background colour S.Colors[0] and then forgets them.
  if (Canvas* C = S.Bitmap; C && !drawn_.strokes.empty()) PaintMarks(*C, drawn_, &S.Colors[0]);
  drawn_ = {};
}

// Removes the main window's line, erases the overlay, replots the spectrum and repaints, in that
// order.
void BaselineDialog::Redraw() {
  if (S.status != status_type::SPEC || !S.Bitmap) return;
  if (MainWindow) MainWindow->Del_Line();
  Erase();
  // Erasing may cut through the trace: it is drawn again, the preview over it.
  plot.Plot_Spec();
  D.Repaint();
}

void BaselineDialog::HidePreview() {
  // Does nothing when no preview shows, so hiding the dialog does not replot for nothing.
  if (!PreviewShown) return;
  PreviewShown = false;
  Redraw();
}

// ---------------------------------------------------------------------------------------------
// Events

void BaselineDialog::Refresh() {
  const int m = MethodGroup.itemIndex;
  // Each edit is enabled only for its own method; the automatic choice uses neither.
  OrderLabel.enabled = OrderEdit.enabled = m == PolynomialIndex;
  LambdaLabel.enabled = LambdaEdit.enabled = m == WhittakerIndex;
  std::int64_t picked = 0;
  // Sums the range sizes, so ranges that overlap are counted once per range.
  for (const dsp::PointRange& r : Picked) picked += r.size();
  if (Picked.empty())
    PointsLabel.caption = "Found automatically";
  else
    PointsLabel.caption = I(static_cast<long long>(Picked.size())) + (Picked.size() == 1 ? " stretch, " : " stretches, ") +
                          I(picked) + " points";
  const bool spec = S.status == status_type::SPEC;
  for (Control* c : {&PreviewBtn, &ApplyBtn}) c->enabled = spec;
  // Remove needs a correction that is currently applied.
  RemoveBtn.enabled = spec && shift.Correction.applied;
  ClearPointsBtn.enabled = !Picked.empty();
  Changed();
}

void BaselineDialog::FormShow() {
  if (MainWindow) MainWindow->SetOrigin(*this);
  const BaselineRecord& now = shift.Correction;
  // The dialog opens on the correction subtracted now.
  if (now.applied) {
    // Maps the stored model back to its radio index; any model other than polynomial or Whittaker
    // opens on Auto.
    MethodGroup.itemIndex = now.model == dsp::BaselineModel::Polynomial ? PolynomialIndex
                            : now.model == dsp::BaselineModel::Whittaker ? WhittakerIndex
                                                                         : AutoIndex;
    // Both edits are loaded, so switching the method later shows the stored value; a lambda of 0
    // or less leaves the smoothing edit empty.
    OrderEdit.text = I(now.order);
    LambdaEdit.text = now.lambda > 0 ? G(now.lambda) : "";
    // When nothing is applied, the earlier picks and edits stay as they were.
    Picked = now.picked;
  }
  StatusLabel.caption = now.applied ? "A baseline is subtracted" : "No baseline is subtracted";
  Refresh();
}

void BaselineDialog::FormHide() {
  // Unticked so that drags stop adding points, even when the dialog shows again.
  PickBox.checked = false;
  HidePreview();
}

void BaselineDialog::MethodGroupClick() {
  Refresh();
  // A shown preview follows the method change; otherwise the change waits for Preview.
  if (PreviewShown) PreviewBtnClick();
}

void BaselineDialog::PreviewBtnClick() {
  if (S.status != status_type::SPEC || S.points < 1) return;
  BaselineRecord r;
  if (!Describe(r)) return;
  // The spectrum as phased, whatever is subtracted now.
  std::vector<double> raw(SpectrumOf(S).begin(), SpectrumOf(S).end());
  if (shift.CorrectionCurve.size() == raw.size())
    for (std::size_t i = 0; i < raw.size(); ++i) raw[i] += shift.CorrectionCurve[i];
  Preview = dsp::CorrectBaseline(raw, r.Spec());
  // On failure, the overlay is redrawn away only if one was showing, and the message uses
  // AnalysisMessage's text for the status.
  if (!Preview.status) {
    StatusLabel.caption.clear();
    const bool was = PreviewShown;
    PreviewShown = false;
    if (was) Redraw();
    D.ShowMessage("The baseline cannot be found: " + dsp::AnalysisMessage(Preview.status));
    Refresh();
    return;
  }
  // Counts the entries equal to 1 in used for the status line.
  const auto used = std::count(Preview.used.begin(), Preview.used.end(), std::uint8_t{1});
  // The model is read from the result rather than the record, so an automatic request reports the
  // model it settled on. Anything but a polynomial is shown as the smoother with its lambda.
  StatusLabel.caption = (Preview.model == dsp::BaselineModel::Polynomial ? "Polynomial of order " + I(Preview.order)
                                                                          : "Smoother, " + G(Preview.lambda)) +
                        ", " + I(used) + " baseline points, noise " + G(Preview.noise);
  PreviewShown = true;
  Redraw();
  Refresh();
}

void BaselineDialog::ApplyBtnClick() {
  BaselineRecord r;
  // Apply builds its own record from the controls rather than reusing Preview; the preview is
  // dropped and erased before SetCorrection.
  if (!Describe(r)) return;
  PreviewShown = false;
  Erase();
  if (shift.SetCorrection(r)) StatusLabel.caption = "Subtracted; Undo takes it back";
  Refresh();
}

void BaselineDialog::RemoveBtnClick() {
  PreviewShown = false;
  Erase();
  // A default record has applied false, so setting it takes the correction away; the status
  // changes only when SetCorrection reports true.
  if (shift.SetCorrection(BaselineRecord{})) StatusLabel.caption = "No baseline is subtracted";
  Refresh();
}

void BaselineDialog::ClearPointsBtnClick() {
  // With no picks, the polynomial finds its points automatically again.
  Picked.clear();
  if (PreviewShown) PreviewBtnClick();
  Refresh();
}

}  // namespace sorvel
