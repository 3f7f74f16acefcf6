/*
 * Finds the peaks of the displayed spectrum range that stand above a threshold and keeps integral
 * regions, both drawn over the main plot and listed in the dialog and the notes. Regions are held
 * as ppm pairs and turned back into point numbers by RegionPoints whenever they are measured.
 * Areas are running integrals from the baseline, scaled so that the chosen reference region takes
 * its value. AddRegion, RemoveRegion, ClearRegions and SetReference all end in RegionsChanged,
 * which saves the ".integrals" file, refreshes the controls and redraws. The threshold line is
 * drawn in NotXor mode, so drawing it twice erases it, and lineRow_ records whether it is on.
 * NewData clears everything and reads the regions of the new data set.
 */
#include "dialogs/PeakDialog.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <span>
#include <sstream>

#include "basics/Color.h"
#include "basics/Files.h"
#include "basics/Numbers.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/NotesWindow.h"
#include "dialogs/ShiftDialog.h"
#include "display/AxisTicks.h"
#include "dsp/Integrals.h"
#include "dsp/Peaks.h"
#include "io/IniFile.h"
#include "session/FidReader.h"

namespace sorvel {

namespace {

// The settings section holding the values read by ReadSettings and written by WriteSettings.
const char* const kSection = "Peaks";

// The unit suffix used in the peak list; point numbers read as "point".
const char* unitText(Axis_Unit u) {
  switch (u) {
    case Axis_Unit::ppm: return "ppm";
    case Axis_Unit::kHz: return "kHz";
    case Axis_Unit::Hz: return "Hz";
    case Axis_Unit::pointNO: break;
  }
  return "point";
}

// Turns a fraction into a percentage with six significant digits, so 0.05 reads as 5.
std::string percentText(double fraction) { return FloatToStrF(fraction * 100, FloatFormat::General, 6, 0); }

// Integral values read with two decimals, as spectroscopists quote proton counts.
std::string valueText(double v) { return TickText(v, 2); }

}  // namespace

// Each control is registered under its name and parent group. Pressing Enter in the value edit
// does the same as the "Set" button.
PeakDialog::PeakDialog(Session& session, Desktop& desktop, Plot1D& mainPlot, NotesWindow& notesWindow,
                       const DialogBase& phasingDialog)
    : DialogBase(desktop, "Peaks and Integrals"),
      S(session),
      plot(mainPlot),
      notes(notesWindow),
      phasing(phasingDialog) {
  Width = 320;
  Height = 420;
  reg(PeakGroup, "PeakGroup", ControlKind::GroupBox).caption = " Peaks ";
  reg(PeakBox, "PeakBox", ControlKind::CheckBox, "PeakGroup").caption = "Label the peaks";
  PeakBox.hint = "Positions above the peaks of the displayed range";
  reg(ThresholdLabel, "ThresholdLabel", ControlKind::Label, "PeakGroup").caption = "Threshold =";
  reg(ThresholdEdit, "ThresholdEdit", ControlKind::Edit, "PeakGroup").text = "5";
  ThresholdEdit.hint = "Percent of the largest intensity shown; or drag the dashed line on the plot";
  ThresholdEdit.keyFilter = "0123456789.";
  reg(PercentLabel, "PercentLabel", ControlKind::Label, "PeakGroup").caption = "%";
  reg(PeakCount, "PeakCount", ControlKind::Label, "PeakGroup");
  reg(PeakNoteBtn, "PeakNoteBtn", ControlKind::Button, "PeakGroup").caption = "List in notes";
  PeakNoteBtn.hint = "Append the peak positions to the notes";

  reg(IntegralGroup, "IntegralGroup", ControlKind::GroupBox).caption = " Integrals ";
  reg(IntegralBox, "IntegralBox", ControlKind::CheckBox, "IntegralGroup").caption = "Show the integral curves";
  IntegralBox.hint = "Running integrals over the measured areas (drag with Shift, or with \"Area\" ticked)";
  reg(RegionList, "RegionList", ControlKind::ListBox, "IntegralGroup");
  RegionList.hint = "The measured areas and their values";
  reg(RefLabel, "RefLabel", ControlKind::Label, "IntegralGroup").caption = "Chosen region =";
  reg(RefValueEdit, "RefValueEdit", ControlKind::Edit, "IntegralGroup").text = "1.00";
  RefValueEdit.keyFilter = "0123456789.";
  RefValueEdit.hint = "Value of the chosen region, e.g. its number of protons";
  reg(RefBtn, "RefBtn", ControlKind::Button, "IntegralGroup").caption = "Set";
  RefBtn.hint = "The chosen region takes this value; the others follow";
  reg(RemoveBtn, "RemoveBtn", ControlKind::Button, "IntegralGroup").caption = "Remove";
  RemoveBtn.hint = "Remove the chosen region";
  reg(ClearBtn, "ClearBtn", ControlKind::Button, "IntegralGroup").caption = "Remove all";
  reg(IntegralNoteBtn, "IntegralNoteBtn", ControlKind::Button, "IntegralGroup").caption = "List in notes";
  IntegralNoteBtn.hint = "Append the integrals to the notes";
  reg(RegionCount, "RegionCount", ControlKind::Label, "IntegralGroup");
  reg(CloseBtn, "CloseBtn", ControlKind::Button).caption = "Close";

  PeakBox.OnClick = [this] { PeakBoxClick(); };
  ThresholdEdit.OnEnter = [this] { ThresholdEnter(); };
  PeakNoteBtn.OnClick = [this] { PeakNoteBtnClick(); };
  IntegralBox.OnClick = [this] { IntegralBoxClick(); };
  RefValueEdit.OnEnter = [this] { RefBtnClick(); };
  RefBtn.OnClick = [this] { RefBtnClick(); };
  RemoveBtn.OnClick = [this] { RemoveBtnClick(); };
  ClearBtn.OnClick = [this] { ClearBtnClick(); };
  IntegralNoteBtn.OnClick = [this] { IntegralNoteBtnClick(); };
  CloseBtn.OnClick = [this] { Hide(); };
  // Clicking a region copies its current scaled value into the value edit. If the user then
  // presses "Set" without changing it, the region becomes the reference and every shown value
  // stays as it was. The bounds check covers a list that is out of step with `regions`.
  RegionList.OnClick = [this] {
    if (RegionList.itemIndex >= 0 && static_cast<std::size_t>(RegionList.itemIndex) < regions.size()) {
      const auto rel = Relative();
      if (!rel.empty()) RefValueEdit.text = valueText(rel[static_cast<std::size_t>(RegionList.itemIndex)]);
    }
    Changed();
  };
}

// ---------------------------------------------------------------------------------------------
// Peaks and areas

double PeakDialog::PeakSign() const {
  // Only the displayed range, clipped to points 1 to `points`, is examined. S.yr is indexed by
  // point number.
  const std::int32_t a = std::max(S.start_p, 1), b = std::min(S.stop_p, S.points);
  double up = 0, down = 0;
  for (std::int32_t i = a; i <= b; ++i) {
    const double v = S.yr[static_cast<std::size_t>(i)] - S.baseline;
    up = std::max(up, v);
    down = std::max(down, -v);
  }
  // The sign is -1 only when the deepest dip below the baseline is larger than the highest rise
  // above it. Ties, an empty range and non-finite values all give +1.
  return std::isfinite(up) && std::isfinite(down) && down > up ? -1.0 : 1.0;
}

// Finds the largest distance from the baseline in the peak direction. It is never negative because
// `top` starts at 0, and it is 0 for an empty or non-finite range.
double PeakDialog::TopIntensity() const {
  const double sign = PeakSign();
  const std::int32_t a = std::max(S.start_p, 1), b = std::min(S.stop_p, S.points);
  double top = 0;
  for (std::int32_t i = a; i <= b; ++i) top = std::max(top, sign * (S.yr[static_cast<std::size_t>(i)] - S.baseline));
  return std::isfinite(top) ? top : 0;
}

double PeakDialog::ThresholdLevel() const {
  const double top = TopIntensity();
  // Callers test the level with isfinite and then draw no line and pick no peaks.
  if (!(top > 0)) return HUGE_VAL;  // nothing stands out from the baseline
  // For example, a baseline of 10, a sign of +1, a threshold of 0.05 and a top of 200 give a level
  // of 20. With a sign of -1 the same values give 0.
  return S.baseline + PeakSign() * Threshold * top;
}

// The old peaks are cleared first, so any early return leaves no stale labels behind.
void PeakDialog::PickPeaks() {
  peaks.clear();
  peaksFound = 0;
  if (S.status != status_type::SPEC || S.points < 3) return;
  const std::int32_t a = std::max(S.start_p, 1), b = std::min(S.stop_p, S.points);
  if (b - a < 2 || static_cast<std::size_t>(b) >= S.yr.size()) return;
  const double level = ThresholdLevel();
  if (!std::isfinite(level)) return;
  // Lines pointing down are picked as maxima of the trace turned over.
  const double sign = PeakSign();
  // `seen` holds points a to b, so its index 0 is point a and each pick maps back to point a +
  // index. For lines pointing down, both the values and the level (sign * level) are negated, so
  // picking looks for maxima in every case.
  std::vector<double> seen(S.yr.data() + a, S.yr.data() + b + 1);
  if (sign < 0)
    for (double& v : seen) v = -v;
  // At most MaxLabels peaks are kept, while pick.found counts every peak found. Refresh compares
  // the two to tell the user when the list was cut.
  const dsp::PeakPick pick = dsp::PickPeaks(seen, sign * level, MaxLabels);
  peaksFound = pick.found;
  peaks.reserve(pick.peaks.size());
  for (const dsp::Peak& p : pick.peaks) {
    const double point = a + p.index;
    // The stored intensity returns the height to the trace's sign and measures it from the
    // baseline.
    peaks.push_back({point, S.PointToUnit(point, S.Uaxis), sign * p.height - S.baseline});
  }
}

bool PeakDialog::RegionPoints(const Region& r, std::int32_t& first, std::int32_t& last) const {
  if (S.points < 1 || !(S.ppm_per_point != 0) || !std::isfinite(S.ppm_per_point)) return false;
  auto toPoint = [&](double ppm) {
    const double p = S.ref_point - (ppm - S.ppm0) / S.ppm_per_point;
    // Clamping to ±1e9 keeps the later int32 casts in range. A non-finite result becomes 0, which
    // falls outside the spectrum.
    return std::isfinite(p) ? std::clamp(std::nearbyint(p), -1e9, 1e9) : 0.0;
  };
  double f = toPoint(r.from), l = toPoint(r.to);
  if (l < f) std::swap(f, l);
  if (l < 1 || f > S.points) return false;
  first = static_cast<std::int32_t>(std::max(f, 1.0));
  last = static_cast<std::int32_t>(std::min(l, static_cast<double>(S.points)));
  return true;
}

// There is one area per region, in the order of `regions`, and a region outside the spectrum
// counts as 0. Each area is the last value of its running integral from the baseline, and `run` is
// reused as the buffer for every region.
std::vector<double> PeakDialog::Areas() const {
  std::vector<double> out;
  std::vector<double> run;
  for (const Region& r : regions) {
    std::int32_t f = 0, l = 0;
    if (!RegionPoints(r, f, l)) {
      out.push_back(0);
      continue;
    }
    const std::span<const double> y(S.yr.data() + f, static_cast<std::size_t>(l - f + 1));
    run.resize(y.size());
    dsp::RunningIntegral(y, S.baseline, run);
    out.push_back(run.back());
  }
  return out;
}

// Refresh reads an empty result as the set region having no area.
std::vector<double> PeakDialog::Relative() const {
  const std::vector<double> areas = Areas();
  return dsp::Relative(areas, Reference, ReferenceValue).values;
}

// ---------------------------------------------------------------------------------------------
// Regions

void PeakDialog::AddRegion(std::int32_t x0, std::int32_t x1) {
  // The drag's two points may come in any order and are clipped to the spectrum. A region covering
  // exactly the same points as an existing one is ignored without a message. Regions are kept in
  // ppm.
  if (S.points < 1) return;
  if (x1 < x0) std::swap(x0, x1);
  x0 = std::clamp(x0, 1, S.points);
  x1 = std::clamp(x1, 1, S.points);
  const Region r{S.PointToPPM(x0), S.PointToPPM(x1)};
  for (const Region& o : regions) {
    std::int32_t f = 0, l = 0;
    if (RegionPoints(o, f, l) && f == x0 && l == x1) return;  // already measured
  }
  if (regions.size() >= MaxRegions) {
    D.ShowMessage("At most " + I(MaxRegions) + " integral regions are kept; remove some first.");
    return;
  }
  regions.push_back(r);
  RegionsChanged();
}

void PeakDialog::RemoveRegion(std::size_t k) {
  if (k >= regions.size()) return;
  regions.erase(regions.begin() + static_cast<std::ptrdiff_t>(k));
  // Removing the reference region makes region 1 the reference with the value 1. Removing an
  // earlier region moves the reference index down so that the same region stays the reference; for
  // example, with the reference at index 2, removing index 0 leaves it at index 1.
  if (Reference == k) {
    Reference = 0;
    ReferenceValue = 1.0;
  } else if (Reference > k) {
    --Reference;
  }
  RegionsChanged();
}

void PeakDialog::ClearRegions() {
  regions.clear();
  Reference = 0;
  ReferenceValue = 1.0;
  RegionsChanged();
}

void PeakDialog::SetReference(std::size_t k, double value) {
  if (k >= regions.size()) return;
  Reference = k;
  ReferenceValue = value;
  RegionsChanged();
}

// The file is saved before the list is refreshed and the plot is redrawn.
void PeakDialog::RegionsChanged() {
  SaveRegions();
  Refresh();
  RedrawOverlay();
}

// ---------------------------------------------------------------------------------------------
// Drawing

SpectrumMarks PeakDialog::Marks(Canvas& C, const PlotFrame& f) const {
  // `biggest` takes the area of every region, whether shown or not, and goes to LayOutMarks with
  // the curves. Curves are made only for regions that overlap the displayed range.
  std::vector<IntegralCurve> curves;
  double biggest = 0;
  if (ShowIntegrals && !regions.empty()) {
    const std::vector<double> areas = Areas();
    const std::vector<double> rel = dsp::Relative(areas, Reference, ReferenceValue).values;
    for (double a : areas) biggest = std::max(biggest, std::fabs(a));
    for (std::size_t k = 0; k < regions.size(); ++k) {
      IntegralCurve c;
      if (!RegionPoints(regions[k], c.first, c.last)) continue;
      // For example, a region over points 50 to 80 with the display at points 100 to 400 gives
      // min(80, 400) < max(50, 100), so that region is skipped.
      if (std::min(c.last, S.stop_p) < std::max(c.first, S.start_p)) continue;  // outside the displayed range
      const std::span<const double> y(S.yr.data() + c.first, static_cast<std::size_t>(c.last - c.first + 1));
      c.run.resize(y.size());
      dsp::RunningIntegral(y, S.baseline, c.run);
      if (k < rel.size()) c.value = valueText(rel[k]);
      curves.push_back(std::move(c));
    }
  }
  std::vector<PeakLabel> labels;
  if (ShowPeaks)
    for (const PeakMark& p : peaks) labels.push_back({p.point, p.intensity, PositionText(p.position)});
  return LayOutMarks(C, S, f, curves, biggest, labels);
}

// A return of -1 means there is no line: peaks are hidden, the dialog is hidden, no spectrum is
// shown, or nothing stands above the baseline.
int PeakDialog::ThresholdRow() const {
  if (!ShowPeaks || !Visible || S.status != status_type::SPEC) return -1;
  const double level = ThresholdLevel();
  if (!std::isfinite(level)) return -1;
  return RowOfValue(S, level);
}

// Draws a dashed NotXor line across the whole image width, so a second call on the same row erases
// it. The pen then goes back to solid Copy for the drawing that follows.
void PeakDialog::ToggleLine(int row) {
  Canvas* C = S.Bitmap;
  if (!C || row < 0) return;
  C->setPen(S.NotXorColors[3], 1, PenStyle::Dash, PenMode::NotXor);
  C->moveTo(0, row);
  C->lineTo(S.ImageWidth, row);
  C->setPen(S.Colors[8], 1, PenStyle::Solid, PenMode::Copy);
}

// The overlayOn_ guard keeps a second call from toggling the line off again. The marks are kept in
// drawn_ so that Clr_Overlay can paint over exactly those marks in the background colour.
void PeakDialog::Plot_Overlay() {
  Canvas* C = S.Bitmap;
  if (!C || overlayOn_ || S.status != status_type::SPEC) return;
  if (phasing.Visible) return;  // the phasing preview stands alone
  if (ShowPeaks) PickPeaks();
  drawn_ = Marks(*C, ScreenFrame(S));
  PaintMarks(*C, drawn_, nullptr);
  overlayOn_ = true;
  // While the line is being dragged it stays under the mouse. Threshold itself changes only on
  // mouse up.
  lineRow_ = dragging_ ? lineRow_ : ThresholdRow();
  if (lineRow_ >= 0) ToggleLine(lineRow_);
  if (Visible) Refresh();
}

// The line is toggled off before the marks are painted out.
void PeakDialog::Clr_Overlay() {
  Canvas* C = S.Bitmap;
  if (lineRow_ >= 0) ToggleLine(lineRow_);
  lineRow_ = -1;
  if (overlayOn_ && C) PaintMarks(*C, drawn_, &S.Colors[0]);
  drawn_ = {};
  overlayOn_ = false;
}

// Drops the overlay state without painting anything. NewData uses it, and the old marks are not
// erased from the bitmap.
void PeakDialog::ForgetOverlay() {
  drawn_ = {};
  overlayOn_ = false;
  lineRow_ = -1;
}

// Draws on any canvas and frame, such as a page or a picture, without touching the screen
// overlay's state. The line width follows the frame's scale and is at least 1.
void PeakDialog::DrawContent(Canvas& C, const PlotFrame& f) {
  if (S.status != status_type::SPEC || phasing.Visible) return;
  if (ShowPeaks) PickPeaks();
  PaintMarks(C, Marks(C, f), nullptr, std::max(1, static_cast<int>(Round(f.scale))));
}

// Returns the height above the plot that the peak labels need. Peaks are picked afresh, so the
// room matches the current threshold and displayed range.
int PeakDialog::TopRoom(Canvas& C) {
  if (!ShowPeaks || S.status != status_type::SPEC || phasing.Visible) return 0;
  PickPeaks();
  std::vector<PeakLabel> labels;
  for (const PeakMark& p : peaks) labels.push_back({p.point, p.intensity, PositionText(p.position)});
  return LabelRoom(C, S, ScreenFrame(S), labels);
}

void PeakDialog::RedrawOverlay() {
  if (S.status != status_type::SPEC || !S.Bitmap) return;
  if (phasing.Visible) return;
  // The marker line is deleted before the spectrum is plotted again.
  if (MainWindow) MainWindow->Del_Line();
  // Erasing may cut through the trace: it is drawn again, then the new overlay over it.
  plot.Plot_Spec();
  D.Repaint();
}

// ---------------------------------------------------------------------------------------------
// Dragging the threshold line

double PeakDialog::LevelAtRow(int row) const {
  // Inverts the plot's row scale. For example, with Ymax 400, Yoff 20, Y_bottom 0 and Y_top 1000,
  // the scale is 0.4 rows per unit, so row 220 gives (420 - 220) / 0.4 = 500.
  const double yScale = S.Ymax / (S.Y_top - S.Y_bottom);
  if (!std::isfinite(yScale) || yScale == 0) return S.baseline;
  return S.Y_bottom + (S.Ymax + S.Yoff - row) / yScale;
}

bool PeakDialog::ThresholdMouseDown(int, int Y) {
  // The line is grabbed only when the press lands within 3 rows of it.
  if (lineRow_ < 0 || std::abs(Y - lineRow_) > 3) return false;
  dragging_ = true;
  return true;
}

void PeakDialog::ThresholdMouseMove(int Y) {
  if (!dragging_) return;
  // The row is kept within the plot's rows, from Yoff to Ymax + Yoff.
  const int row = std::clamp(Y, S.Yoff, S.Ymax + S.Yoff);
  if (row == lineRow_) return;
  if (lineRow_ >= 0) ToggleLine(lineRow_);
  lineRow_ = row;
  ToggleLine(lineRow_);
  // the typed threshold follows the line as it moves
  const double top = TopIntensity();
  // The edit follows the line as a percentage clipped to 0 to 100. With a baseline of 0, a level
  // of 50 and a top of 200, it shows 25.
  if (top > 0)
    ThresholdEdit.text = percentText(std::clamp(PeakSign() * (LevelAtRow(row) - S.baseline) / top, 0.0, 1.0));
  D.Repaint();
  Changed();
}

void PeakDialog::ThresholdMouseUp(int Y) {
  if (!dragging_) return;
  dragging_ = false;
  const int row = std::clamp(Y, S.Yoff, S.Ymax + S.Yoff);
  const double top = TopIntensity();
  // When nothing stands above the baseline, Threshold stays as it was and the edit shows it again.
  if (top > 0) Threshold = std::clamp(PeakSign() * (LevelAtRow(row) - S.baseline) / top, 0.0, 1.0);
  ThresholdEdit.text = percentText(Threshold);
  RedrawOverlay();
  Changed();
}

// ---------------------------------------------------------------------------------------------
// Files and settings

std::string PeakDialog::RegionFileName() const {
  // Beside the processing lines: inside a Bruker experiment folder (by "fid.sorvel"), not in the
  // folder of all the experiments where every experiment's file would be named "1.integrals".
  const ProcessingFile pf = ProcessingLinesFile(S);
  if (pf.companion && !pf.path.empty()) return ChangeFileExt(pf.path, ".integrals");
  const std::string& f = S.DataFile;
  return f.empty() ? std::string() : ChangeFileExt(f, ".integrals");
}

// The overlay is dropped and regionFileFailed_ is reset, so a save failure on the new data is
// reported once again. Regions are read into the emptied list.
void PeakDialog::NewData() {
  ForgetOverlay();
  dragging_ = false;
  peaks.clear();
  peaksFound = 0;
  regions.clear();
  Reference = 0;
  ReferenceValue = 1.0;
  regionFileFailed_ = false;
  LoadRegions();
  Refresh();
}

// The file format has "#" comment lines, lines of two ppm values, and one line "reference k value"
// where k starts at 1. Lines beyond MaxRegions regions, and any other lines, are left out and
// reported. The reference is taken only when its index names a region that was read and its value
// is finite.
void PeakDialog::LoadRegions() {
  std::string path = RegionFileName();
  // Regions where earlier versions kept them (beside the data file) are still read; they are
  // saved in the new place.
  if (const std::string earlier = S.DataFile.empty() ? std::string() : ChangeFileExt(S.DataFile, ".integrals");
      !path.empty() && !FileExists(path) && !earlier.empty() && FileExists(earlier))
    path = earlier;
  if (path.empty() || !FileExists(path)) return;
  std::string text;
  if (!ReadWholeFile(path, text)) {
    D.ShowMessage("The integral regions cannot be read: " + path);
    return;
  }
  std::istringstream in(text);
  std::string line;
  bool odd = false;
  long long ref = 0;
  double refValue = 1.0;
  while (std::getline(in, line)) {
    line = Trim(line);
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string a, b, c;
    words >> a >> b >> c;
    double x = 0, y = 0;
    if (a == "reference" && StrToIntStrict(b, ref) && StrToFloatStrict(c, refValue)) continue;
    if (c.empty() && StrToFloatStrict(a, x) && StrToFloatStrict(b, y) && regions.size() < MaxRegions) {
      // Each region is stored with the larger shift first.
      regions.push_back({std::max(x, y), std::min(x, y)});
      continue;
    }
    odd = true;
  }
  if (ref >= 1 && static_cast<std::size_t>(ref) <= regions.size() && std::isfinite(refValue)) {
    Reference = static_cast<std::size_t>(ref - 1);
    ReferenceValue = refValue;
  }
  if (odd) D.ShowMessage("Some lines of the integral regions were not understood and are left out: " + path);
}

// Returns true without writing when parameter files are off or there is no name. With no regions
// left, the file is deleted so that the regions do not come back on the next load. A failure is
// reported only once until a write succeeds.
bool PeakDialog::SaveRegions() {
  if (!S.WriteParamFiles) return true;
  const std::string path = RegionFileName();
  if (path.empty()) return true;
  if (regions.empty()) {
    if (FileExists(path)) std::remove(path.c_str());
    return true;
  }
  std::string text = "# Sorvel integral regions: chemical shift (ppm) of the first and last point\n";
  // Nine significant digits are written, so the shifts read back as they were saved.
  for (const Region& r : regions) text += fmt::format("{:.9g} {:.9g}\n", r.from, r.to);
  text += "reference " + I(static_cast<long long>(Reference) + 1) + " " + FloatToStr(ReferenceValue) + "\n";
  std::string why;
  if (WriteFileAtomically(path, text, &why)) {
    regionFileFailed_ = false;
    return true;
  }
  if (!regionFileFailed_) D.ShowMessage("The integral regions cannot be saved (" + why + "): " + path);
  regionFileFailed_ = true;
  return false;
}

// A threshold outside 0 to 1 is clipped, and a non-finite one falls back to 0.05.
void PeakDialog::ReadSettings(const IniFile& ini) {
  ShowPeaks = ini.ReadBool(kSection, "Show peaks", false);
  const double t = ini.ReadFloat(kSection, "Threshold", 0.05);
  Threshold = std::isfinite(t) ? std::clamp(t, 0.0, 1.0) : 0.05;
  ShowIntegrals = ini.ReadBool(kSection, "Show integrals", true);
  Refresh();
}

void PeakDialog::WriteSettings(IniFile& ini) const {
  ini.WriteBool(kSection, "Show peaks", ShowPeaks);
  ini.WriteFloat(kSection, "Threshold", Threshold);
  ini.WriteBool(kSection, "Show integrals", ShowIntegrals);
}

// ---------------------------------------------------------------------------------------------
// Texts

std::string PeakDialog::PositionText(double position) const {
  // The number of decimals depends on the axis unit: ppm 3, kHz 4, Hz 1, point numbers 1.
  switch (S.Uaxis) {
    case Axis_Unit::ppm: return TickText(position, 3);
    case Axis_Unit::kHz: return TickText(position, 4);
    case Axis_Unit::Hz: return TickText(position, 1);
    case Axis_Unit::pointNO: break;
  }
  return TickText(position, 1);
}

std::vector<std::string> PeakDialog::PeakLines() const {
  std::vector<std::string> out;
  // The count is the number of peaks kept, which may be fewer than the number found.
  out.push_back("Peaks above " + percentText(Threshold) + " % of the largest: " + I(static_cast<long long>(peaks.size())));
  const std::string u = unitText(S.Uaxis);
  for (const PeakMark& p : peaks) out.push_back(PositionText(p.position) + u + " -> " + ShiftDialog::Exp7(p.intensity));
  return out;
}

std::vector<std::string> PeakDialog::IntegralLines() const {
  std::vector<std::string> out;
  const std::vector<double> rel = Relative();
  if (regions.empty()) return out;
  out.push_back("Integrals (region " + I(static_cast<long long>(Reference) + 1) + " = " + valueText(ReferenceValue) + "):");
  for (std::size_t k = 0; k < regions.size(); ++k)
    out.push_back(ShiftDialog::Fix3(regions[k].from) + "<->" + ShiftDialog::Fix3(regions[k].to) + "ppm -> " +
                  (k < rel.size() ? valueText(rel[k]) : std::string("-")));
  return out;
}

// ---------------------------------------------------------------------------------------------
// Events

void PeakDialog::Refresh() {
  // Copies the state into the controls and captions.
  PeakBox.checked = ShowPeaks;
  IntegralBox.checked = ShowIntegrals;
  ThresholdEdit.text = percentText(Threshold);
  if (S.status != status_type::SPEC) {
    PeakCount.caption = "No spectrum";
  } else if (!ShowPeaks) {
    PeakCount.caption = "";
  } else if (peaksFound > peaks.size()) {
    PeakCount.caption = "The " + I(static_cast<long long>(peaks.size())) + " highest of " +
                        I(static_cast<long long>(peaksFound)) + " peaks: raise the threshold";
  } else {
    PeakCount.caption = I(static_cast<long long>(peaks.size())) + (peaks.size() == 1 ? " peak" : " peaks");
  }
  const std::vector<double> rel = Relative();
  RegionList.items.clear();
  std::size_t outside = 0;
  for (std::size_t k = 0; k < regions.size(); ++k) {
    std::int32_t f = 0, l = 0;
    // A region counts as outside only while a spectrum is shown.
    const bool in = S.status == status_type::SPEC && RegionPoints(regions[k], f, l);
    if (!in) ++outside;
    std::string item = I(static_cast<long long>(k) + 1) + ":  " + ShiftDialog::Fix3(regions[k].from) + " .. " +
                       ShiftDialog::Fix3(regions[k].to) + " ppm   ";
    item += !in ? std::string("outside the spectrum") : k < rel.size() ? valueText(rel[k]) : std::string("-");
    if (k == Reference) item += "  (set)";
    RegionList.items.push_back(item);
  }
  // A selection past the end of the list, as after a removal, is cleared.
  if (RegionList.itemIndex >= static_cast<int>(regions.size())) RegionList.itemIndex = -1;
  if (regions.empty()) RegionCount.caption = "Measure an area to add a region";
  else if (S.status == status_type::SPEC && outside > 0)
    RegionCount.caption = I(static_cast<long long>(outside)) + (outside == 1 ? " region lies" : " regions lie") +
                          " outside the spectrum";
  else if (S.status == status_type::SPEC && rel.empty())
    RegionCount.caption = "The set region has no area";
  else RegionCount.caption = "";
  const bool spec = S.status == status_type::SPEC;
  // The list and region buttons work only on a spectrum.
  for (Control* c : {&PeakNoteBtn, &IntegralNoteBtn, &RefBtn, &RemoveBtn, &ClearBtn}) c->enabled = spec;
  Changed();
}

void PeakDialog::FormShow() {
  if (MainWindow) MainWindow->SetOrigin(*this);
  if (S.status == status_type::SPEC && ShowPeaks) PickPeaks();
  Refresh();
  RedrawOverlay();  // the threshold line shows while this dialog does
}

// The line is erased here because it shows only while the dialog does.
void PeakDialog::FormHide() {
  dragging_ = false;
  if (lineRow_ >= 0) {
    ToggleLine(lineRow_);
    lineRow_ = -1;
    D.Repaint();
  }
}

void PeakDialog::PeakBoxClick() {
  ShowPeaks = PeakBox.checked;
  if (!ShowPeaks) {
    peaks.clear();
    peaksFound = 0;
  }
  RedrawOverlay();
  Refresh();
}

// The value is typed as a percentage from 0 to 100 and stored as a fraction, so "12.5" becomes
// 0.125.
void PeakDialog::ThresholdEnter() {
  double v = 0;
  if (!StrToFloatStrict(ThresholdEdit.text, v) || v < 0 || v > 100) {
    D.ShowMessage("The threshold is a percentage of the largest intensity shown, from 0 to 100.");
    ThresholdEdit.text = percentText(Threshold);
    Changed();
    return;
  }
  Threshold = v / 100;
  if (!ShowPeaks) {
    // Refresh then ticks the peak box to match.
    ShowPeaks = true;  // a threshold typed is meant to be seen
  }
  RedrawOverlay();
  Refresh();
}

void PeakDialog::PeakNoteBtnClick() {
  if (S.status != status_type::SPEC) return;
  PickPeaks();
  NotesWindow& N = notes.Open();
  for (const std::string& l : PeakLines()) N.Append(l);
  Refresh();
}

void PeakDialog::IntegralBoxClick() {
  ShowIntegrals = IntegralBox.checked;
  RedrawOverlay();
  Refresh();
}

void PeakDialog::RefBtnClick() {
  if (regions.empty()) {
    D.ShowMessage("Measure an area first: drag over it with Shift held, or with \"Area\" ticked.");
    return;
  }
  // Without a selection, the current reference region takes the typed value.
  const int k = RegionList.itemIndex >= 0 ? RegionList.itemIndex : static_cast<int>(Reference);
  double v = 0;
  if (!StrToFloatStrict(RefValueEdit.text, v) || !(v > 0)) {
    D.ShowMessage("'" + RefValueEdit.text + "' is not a value for a region; give a number above 0.");
    return;
  }
  // A region with no area on this spectrum cannot be given a value.
  if (Areas()[static_cast<std::size_t>(k)] == 0) {
    D.ShowMessage("Region " + I(k + 1) + " has no area on this spectrum.");
    return;
  }
  SetReference(static_cast<std::size_t>(k), v);
}

void PeakDialog::RemoveBtnClick() {
  if (RegionList.itemIndex < 0) {
    D.ShowMessage("Choose a region in the list first.");
    return;
  }
  RemoveRegion(static_cast<std::size_t>(RegionList.itemIndex));
  RegionList.itemIndex = -1;
  Changed();
}

void PeakDialog::ClearBtnClick() {
  if (regions.empty()) return;
  if (D.Question("Remove all " + I(static_cast<long long>(regions.size())) + " integral regions?", "Integrals") !=
      ModalResult::Yes)
    return;
  // ClearRegions also resets the reference to region 1 with the value 1.
  ClearRegions();
}

// Nothing is listed without a spectrum or without regions.
void PeakDialog::IntegralNoteBtnClick() {
  if (S.status != status_type::SPEC || regions.empty()) return;
  NotesWindow& N = notes.Open();
  for (const std::string& l : IntegralLines()) N.Append(l);
}

}  // namespace sorvel
