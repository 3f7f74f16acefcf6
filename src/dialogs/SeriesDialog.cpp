/*
 * Processes every FID of an arrayed data set exactly as the spectrum on screen was processed,
 * follows one value through the series and writes it out. A run starts at a button click: the
 * selected points are checked, then the numeric fields, then Process_SMD or Process_DAT. Both call
 * CollectSeries, which reads the FIDs in order, processes them in parallel batches with the
 * conditions from MemberConditions, and reduces each spectrum to one number in ValueOf. The
 * results land in SeriesX and SeriesY, which the relaxation fit reads later. Shift must be wired
 * before the dialog is shown, and S.Array_Process is set while it works.
 */
#include "dialogs/SeriesDialog.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <iterator>

#include "dialogs/NotesWindow.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/MainWindowLogic.h"
#include "session/FidReader.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/RecordedConditions.h"
#include "dsp/Parallel.h"
#include "session/ProcessingConditions.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/FitPlotWindow.h"
#include "io/Formats.h"
#include "io/IniFile.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"

namespace sorvel {

namespace {

// The sampling interval in µs with the digits it carries: 1e6 / fr of a 277.2 µs interval is
// 277.19999999999982, which the page shows as 277.2.
std::string DwText(double dw) { return FloatToStrF(dw, FloatFormat::General, 12, 0); }

// Formats whose FIDs can be read by number, as the format table knows them. A single FID (".smd",
// ".dx") is read again from the file, so a series path never transforms the spectrum left in the
// buffers; processed spectra and saved 2D sets hold no FID to read.
bool Readable(const std::string& mask) {
  // An unknown mask gives a null Format and counts as unreadable.
  const Format* f = FormatOf(mask);
  return f && f->readable && !f->spectrum && !f->twoD;
}

// What the session has set up beyond the raw data: single-file readers parse their parameters
// again on every read, and must not undo a phase or reference chosen since the open.
struct Processing {
  // The fields a re-read could overwrite: phase, pivot and reference values, the phase centre and
  // reference point, and the current FID number.
  double p0, p1, rpp, p02, p12, rpp2, rmp, ppm0, rmp1, ppm01;
  std::int32_t phase_center, ref_point;
  bool Pick_Phase_Center;
  std::int32_t datano;
};

// Used as a pair with Restore around each ReadFID, so a series run leaves the user's phase,
// reference and current FID as they were.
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

// FitGrp's first item. The items after it map to fit models by index - 1.
constexpr int FitNone = 0;

// The data set's own files must never be overwritten by a result.
bool IsDataSetFile(const std::string& out, const std::string& dataFile, const DataSetFiles& set) {
  namespace fs = std::filesystem;
  // The data set's own files: the data file, the acquisition and data files the reader found, and
  // a sibling for extensions of at least four characters. The sibling's fourth character becomes
  // 'D' if it was 'P', otherwise 'd'; for example ".xyP" gives ".xyD" and ".xyz" gives ".xyd".
  std::error_code ec;
  const std::string ext = ExtractFileExt(dataFile);
  std::vector<std::string> own = {dataFile, set.acquisition, set.data};
  if (ext.size() >= 4) {
    std::string d = ext;
    d[3] = d[3] == 'P' ? 'D' : 'd';
    own.push_back(ChangeFileExt(dataFile, d));
  }
  for (const std::string& f : own) {
    if (f.empty()) continue;
    // Either test is enough. equivalent catches links and other spellings of an existing file, and
    // weakly_canonical also compares paths when the output does not exist yet.
    if (fs::exists(out, ec) && fs::exists(f, ec) && fs::equivalent(out, f, ec)) return true;
    if (fs::weakly_canonical(out, ec) == fs::weakly_canonical(f, ec)) return true;
  }
  return false;
}

}  // namespace

SeriesDialog::SeriesDialog(Session& session, Desktop& desktop, IniFile& settings, FidReader& fidReader,
                           FidConditioning& conditions, NotesWindow& notesWindow, const PhaseDialog& phase)
    : DialogBase(desktop, "Process array data"),
      S(session),
      ini(settings),
      reader(fidReader),
      conditioning(conditions),
      notes(notesWindow),
      phaseDialog(phase) {
  // Controls are registered with their parent's name, so each page and group owns the controls
  // listed after it.
  reg(PageControl1, "PageControl1", ControlKind::PageControl).itemIndex = 0;
  reg(SMDPage, "SMDPage", ControlKind::Page, "PageControl1").caption = "SMD";
  reg(DATPage, "DATPage", ControlKind::Page, "PageControl1").caption = "DAT";
  // page "SMD"
  reg(Selected1, "Selected1", ControlKind::Label, "SMDPage");
  reg(SelectedEdit1, "SelectedEdit1", ControlKind::Edit, "SMDPage");
  reg(SelectedEdit2, "SelectedEdit2", ControlKind::Edit, "SMDPage");
  reg(SMDGroup, "SMDGroup", ControlKind::GroupBox, "SMDPage").caption = " Trace ";
  reg(Sf1Label, "Sf1Label", ControlKind::Label, "SMDGroup").caption = "Freq. =";
  reg(Sf1_value, "Sf1_value", ControlKind::Edit, "SMDGroup");
  reg(MHzLabel, "MHzLabel", ControlKind::Label, "SMDGroup").caption = "MHz";
  reg(dwLabel, "dwLabel", ControlKind::Label, "SMDGroup").caption = "Interval =";
  reg(dw_value, "dw_value", ControlKind::Edit, "SMDGroup");
  reg(usLabel, "usLabel", ControlKind::Label, "SMDGroup").caption = "µs";
  reg(RepeatLabel, "RepeatLabel", ControlKind::Label, "SMDGroup").caption = "Repeat # for MQ =";
  reg(RepeatNo, "RepeatNo", ControlKind::Edit, "SMDGroup").text = "1";
  reg(ModeGrp, "ModeGrp", ControlKind::RadioGroup, "SMDPage").caption = " Mode ";
  ModeGrp.items = {"Single", "Quadrature"};
  ModeGrp.itemIndex = 0;
  reg(SwapBox, "SwapBox", ControlKind::CheckBox, "SMDPage").caption = "Swap Real <-> Imag";
  reg(SMDFileLabel, "SMDFileLabel", ControlKind::Label, "SMDPage").caption = "File:";
  reg(SMD_filename, "SMD_filename", ControlKind::Edit, "SMDPage");
  reg(Make_smdBtn, "Make_smdBtn", ControlKind::Button, "SMDPage").caption = "Process!";
  // page "DAT"
  reg(Selected2, "Selected2", ControlKind::Label, "DATPage");
  reg(SelectedEdit3, "SelectedEdit3", ControlKind::Edit, "DATPage");
  reg(SelectedEdit4, "SelectedEdit4", ControlKind::Edit, "DATPage");
  reg(XGroup, "XGroup", ControlKind::GroupBox, "DATPage").caption = " x ";
  reg(DelaysBox, "DelaysBox", ControlKind::CheckBox, "XGroup").caption = "Delays of the data set";
  DelaysBox.hint = "x from the data set's delay list or arrayed parameter";
  reg(DelaysLabel, "DelaysLabel", ControlKind::Label, "XGroup");
  reg(XSteps, "XSteps", ControlKind::Panel, "XGroup");
  reg(InitLabel, "InitLabel", ControlKind::Label, "XSteps").caption = "Initial = ";
  reg(Init_value, "Init_value", ControlKind::Edit, "XSteps").text = "0.0";
  reg(IncLabel, "IncLabel", ControlKind::Label, "XSteps").caption = "Increment = ";
  reg(Inc_value, "Inc_value", ControlKind::Edit, "XSteps").text = "10.0";
  reg(NormalizationGrp, "NormalizationGrp", ControlKind::RadioGroup, "DATPage").caption = " Normalization ";
  NormalizationGrp.items = {"As is (no normalization)", "Normalize to the 1st data", "Normalize to the current",
                            "Use this value"};
  NormalizationGrp.itemIndex = 0;
  reg(NormalValueEdit, "NormalValueEdit", ControlKind::Edit, "DATPage");
  reg(FitGrp, "FitGrp", ControlKind::RadioGroup, "DATPage").caption = " Fit ";
  FitGrp.items = {"None", "Inversion recovery", "Saturation recovery", "Decay (T2)"};
  FitGrp.itemIndex = FitNone;
  FitGrp.hint = "Fitted to the table after each run";
  reg(FitBtn, "FitBtn", ControlKind::Button, "DATPage").caption = "Fit";
  FitBtn.hint = "Fit the last table again with the model chosen";
  FitBtn.enabled = false;
  reg(DATFileLabel, "DATFileLabel", ControlKind::Label, "DATPage").caption = "File:";
  reg(DAT_filename, "DAT_filename", ControlKind::Edit, "DATPage");
  reg(AppendBox, "AppendBox", ControlKind::CheckBox, "DATPage").caption = "Append to the file";
  AppendBox.enabled = false;
  reg(Make_datBtn, "Make_datBtn", ControlKind::Button, "DATPage").caption = "Process!";
  reg(OKBtn, "OKBtn", ControlKind::Button).caption = "Close";

  // Point and repeat edits take digits only. The x fields also allow '.' and '-', and the divisor
  // allows exponents.
  for (Control* e : {&SelectedEdit1, &SelectedEdit2, &SelectedEdit3, &SelectedEdit4, &RepeatNo})
    e->keyFilter = "0123456789";
  Sf1_value.keyFilter = dw_value.keyFilter = "0123456789.";
  Init_value.keyFilter = Inc_value.keyFilter = "0123456789.-";
  NormalValueEdit.keyFilter = "0123456789.-+eE";
  for (Control* e : {&SelectedEdit1, &SelectedEdit2, &SelectedEdit3, &SelectedEdit4})
    e->OnEnter = [this, e] { SelectionEnter(*e); };
  Sf1_value.OnEnter = dw_value.OnEnter = SMD_filename.OnEnter = [this] { Test_values(); };
  Init_value.OnEnter = Inc_value.OnEnter = [this] { Test_values2(); };
  DAT_filename.OnEnter = [this] { DAT_filenameEnter(); };
  Make_smdBtn.OnClick = [this] { Make_smdBtnClick(); };
  Make_datBtn.OnClick = [this] { Make_datBtnClick(); };
  SwapBox.OnClick = [this] { SwapBoxClick(); };
  DelaysBox.OnClick = [this] { DelaysBoxClick(); };
  FitBtn.OnClick = [this] { FitBtnClick(); };
  OKBtn.OnClick = [this] { OKBtnClick(); };
}

// ---------------------------------------------------------------------------------------------
// Reading and processing FID N

bool SeriesDialog::GetTheFID(int N) {
  if (!Readable(S.mask)) {
    D.ShowMessage("Unknown filetype ->" + S.mask);
    return false;
  }
  // FIDs are numbered from 1 to S.todat.
  if (N < 1 || N > S.todat) {
    D.ShowMessage("FID " + I(N) + " is outside the series 1.." + I(S.todat) + " of " + ExtractFileName(S.DataFile));
    return false;
  }
  const Processing kept = Keep(S);
  const std::int32_t todat = S.todat;
  reader.ReadFID(N);
  // The restore happens before the error test, so a failed read also leaves the processing values
  // as they were.
  Restore(kept, S);
  if (reader.File_error) {
    // A failed read may have changed the series length, so the length from before the read is put
    // back.
    S.todat = todat;
    return false;
  }
  // Processing starts from the full length of the FID read.
  S.points = S.o_points;
  return true;
}

std::optional<dsp::Conditions> SeriesDialog::MemberConditions() {
  FidConditioning& cv = conditioning;
  const ConditioningRecord& r = cv.Record;
  // The user window's weights are read once for the whole run.
  if (r.windowApplied && r.windowKind == 2) {
    if (!cv.WeightsGiven() && !FileExists(r.windowFile)) {
      D.ShowMessage("No such file? ->" + r.windowFile);
      return std::nullopt;
    }
    if (!cv.LoadWeights()) return std::nullopt;  // told why
  }
  dsp::Conditions c = ReplayConditions(S, cv, phaseDialog.Absolute_Mode, Shift->CurrentBaselineRegion());
  // Used when the chain itself computes no baseline level.
  c.baselineIfNone = S.baseline;
  return c;
}

bool SeriesDialog::ProcessFID(int N) {
  const std::optional<dsp::Conditions> c = MemberConditions();
  if (!c || !GetTheFID(N)) return false;
  const dsp::Status st = dsp::Process(FidOf(S, S.o_points), *c, spectrum_);
  if (!st) {
    D.ShowMessage(ChainFaultText(st, S.fr, S.obsrf));
    return false;
  }
  // The processed spectrum becomes the session's spectrum, and the shift dialog's correction is
  // applied to it again.
  TakeSpectrum(S, spectrum_, conditioning.Record.dcOffset.applied);
  Shift->ReapplyCorrection();
  return true;
}

// ---------------------------------------------------------------------------------------------
// The value followed through the series

void SeriesDialog::SetRunCaptions(const std::string& caption) {
  Make_smdBtn.caption = caption;
  Make_datBtn.caption = caption;
}

void SeriesDialog::ShowProgress(int at) {
  SetRunCaptions("At " + I(at));
  // The window is told a few times a second, not for every FID.
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // Progress is shown at most every 0.1 s. progressAt_ is set to 0 at the start of each run, so
  // the first call goes through.
  if (now - progressAt_ < 0.1) return;
  progressAt_ = now;
  Changed();
  D.ProcessEvents();
}

// When the shift dialog has a correction applied, it is computed again on this spectrum and its
// output is taken with level 0. Otherwise s.baseline is subtracted. With area measuring, the sum
// covers both ends in either order: points 10 and 7 sum points 7 to 10, four values.
double SeriesDialog::ValueOf(const dsp::Spectrum& s) const {
  const ShiftDialog& sh = *Shift;
  // The baseline correction of the spectrum on screen, made afresh on every member.
  const std::vector<double>* yr = &s.yr;
  double level = s.baseline;
  dsp::BaselineResult corrected;
  if (sh.Correction.applied && s.points > 0) {
    corrected = dsp::CorrectBaseline({s.yr.data(), static_cast<std::size_t>(s.points)}, sh.Correction.Spec());
    if (corrected.status) {
      yr = &corrected.corrected;
      level = 0;
    }
  }
  // max(points, 1) keeps the clamp range valid when the spectrum is empty.
  const std::int32_t a = std::clamp(sh.Selected_Point, 1, std::max(s.points, 1));
  if (!S.MeasureArea) return (*yr)[static_cast<std::size_t>(a - 1)] - level;
  const std::int32_t b = std::clamp(sh.Selected_Point1, 1, std::max(s.points, 1));
  double sum = 0;
  for (std::int32_t i = std::min(a, b); i <= std::max(a, b); ++i) sum += (*yr)[static_cast<std::size_t>(i - 1)] - level;
  return sum;
}

bool SeriesDialog::GetYreal(int at) {
  if (!ProcessFID(at)) return false;
  ShowProgress(at);
  Yreal = ValueOf(spectrum_);
  return true;
}

// Only reading is sequential, since each read goes through the session's buffers. Each worker
// processes its members into its own spectrum. With 8 cores, batch is 128, so 300 FIDs take three
// batches: 1–128, 129–256, 257–300. SeriesY[i] is always the value of FID i + 1, because results
// are gathered in order.
bool SeriesDialog::CollectSeries() {
  const int n = S.todat;
  SeriesY.clear();
  SeriesX.clear();
  running_ = true;
  progressAt_ = 0;
  // Every member as ProcessFID makes it: read here, one after another, and processed on all cores.
  const std::optional<dsp::Conditions> c = MemberConditions();
  bool ok = c.has_value();
  struct Member {
    std::vector<double> re, im;
    std::int32_t points = 0;
    double value = 0;
    dsp::Status status;
  };
  const int threads = dsp::Cores();
  const int batch = std::max(16, 16 * threads);
  // Sized for one batch, or for the whole series when it is shorter. Slots are reused from batch
  // to batch.
  std::vector<Member> members(static_cast<std::size_t>(std::min(batch, std::max(n, 1))));
  std::vector<dsp::Spectrum> spectra(static_cast<std::size_t>(threads));
  for (int from = 1; from <= n && ok; from += batch) {
    const int to = std::min(n, from + batch - 1);
    int read = from - 1;
    for (int i = from; i <= to; ++i) {
      // Reading stops at the first failure. `read` then marks the last good FID, and the test
      // below ends the run.
      if (!GetTheFID(i)) break;
      Member& m = members[static_cast<std::size_t>(i - from)];
      const dsp::Fid f = FidOf(S, S.o_points);
      m.re.assign(f.re.begin(), f.re.end());
      m.im.assign(f.im.begin(), f.im.end());
      m.points = f.points;
      read = i;
    }
    // ValueOf runs on the workers. It only reads the shift dialog and the session.
    dsp::ParallelFor(read - from + 1, threads, 1, [&](std::int64_t b, std::int64_t e, int worker) {
      dsp::Spectrum& spec = spectra[static_cast<std::size_t>(worker)];
      for (std::int64_t j = b; j < e; ++j) {
        Member& m = members[static_cast<std::size_t>(j)];
        m.status = dsp::Process({m.re, m.im, m.points}, *c, spec);
        if (m.status) m.value = ValueOf(spec);
      }
    });
    for (int i = from; i <= read && ok; ++i) {
      const Member& m = members[static_cast<std::size_t>(i - from)];
      if (!m.status) {
        D.ShowMessage(ChainFaultText(m.status, S.fr, S.obsrf));
        ok = false;
      } else {
        SeriesY.push_back(m.value);
      }
    }
    if (read < to) ok = false;  // the reader said why
    if (ok) ShowProgress(to);
  }
  // The buffers hold the FID on screen again, processed as before.
  if (!GetYreal(S.datano)) ok = false;
  running_ = false;
  SetRunCaptions("Process!");
  if (ok) {
    // The stored delays are used only when there is one per FID. Otherwise x is X_0 + i·X_1, so
    // Initial 0 and Increment 10 give 0, 10, 20, …
    const bool delays = DelaysBox.checked && static_cast<int>(Delays.values.size()) == n;
    for (int i = 0; i < n; ++i) SeriesX.push_back(delays ? Delays.values[static_cast<std::size_t>(i)] : X_0 + i * X_1);
    XName = delays ? Delays.name : "x";
    XUnit = delays ? Delays.unit : "";
  } else {
    SeriesY.clear();
  }
  // The fit needs more than three values.
  FitBtn.enabled = ok && SeriesY.size() > 3;
  Changed();
  return ok;
}

// ---------------------------------------------------------------------------------------------
// Dialog

void SeriesDialog::Reset_ProcessDlg() {
  const ShiftDialog& sh = *Shift;
  std::string caption;
  SelectedEdit1.text = I(sh.Selected_Point);
  if (S.MeasureArea) {
    caption = "Selected area =             --";
    SelectedEdit2.text = I(sh.Selected_Point1);
  } else {
    caption = "Selected point=";
  }
  // The second point applies only when an area is measured, and both pages show the same
  // selection.
  SelectedEdit2.visible = S.MeasureArea;
  Selected1.caption = caption + "\r\n" + "FID to be processed =" + I(S.todat);
  Selected2.caption = Selected1.caption;
  SelectedEdit3.text = SelectedEdit1.text;
  SelectedEdit4.text = SelectedEdit2.text;
  SelectedEdit4.visible = SelectedEdit2.visible;
  Changed();
}

void SeriesDialog::ReadSettings() {
  Init_value.text = ini.ReadString("Process", "Initial", "0.0");
  Inc_value.text = ini.ReadString("Process", "Increment", "10.0");
  // Stored values are clamped to each group's item range, so a bad settings file cannot select a
  // missing item.
  ModeGrp.itemIndex = static_cast<int>(std::clamp<long long>(ini.ReadInteger("Process", "Mode", 0), 0, 1));
  NormalizationGrp.itemIndex =
      static_cast<int>(std::clamp<long long>(ini.ReadInteger("Process", "Normalization", 0), 0, 3));
  FitGrp.itemIndex = static_cast<int>(std::clamp<long long>(ini.ReadInteger("Process", "Fit", 0), 0, 3));
}

void SeriesDialog::WriteSettings() {
  ini.WriteString("Process", "Initial", Init_value.text);
  ini.WriteString("Process", "Increment", Inc_value.text);
  ini.WriteInteger("Process", "Mode", ModeGrp.itemIndex);
  ini.WriteInteger("Process", "Normalization", NormalizationGrp.itemIndex);
  ini.WriteInteger("Process", "Fit", FitGrp.itemIndex);
}

void SeriesDialog::FormShow() {
  if (!ProcessDlg_Created) {
    // Directly below the shift dialog.
    const ShiftDialog& sh = *Shift;
    Left = sh.Left;
    Top = sh.Top + sh.Height;
    ProcessDlg_Created = true;
  }
  Reset_ProcessDlg();
  NormalValueEdit.text = FloatToStr(Shift->Current_Intensity);
  Sf1_value.text = Fw(S.obsrf, 0, 5);
  // The interval in µs is 1e6 / fr, so fr = 5000 gives 200. A zero fr gives 0 rather than a
  // division by zero.
  dw = S.fr != 0 ? 1e6 / S.fr : 0;
  dw_value.text = DwText(dw);
  SMD_filename.text = ChangeFileExt(S.DataFile, ".smd");
  DAT_filename.text = ChangeFileExt(S.DataFile, ".dat");
  AppendBox.enabled = FileExists(DAT_filename.text);
  AppendBox.checked = false;
  S.Array_Process = true;
  SetRunCaptions("Process!");
  SwapBox.checked = S.Swap_t1;
  // The settings are read after the defaults above, so stored values win. FindDelays then decides
  // whether the delay list is offered.
  ReadSettings();
  FindDelays();
  Changed();
}

void SeriesDialog::FormHide() {
  S.Array_Process = false;
  // Batch runs leave the user's settings as they are.
  if (!S.WriteParamFiles) return;
  WriteSettings();
  std::string why;
  if (!ini.UpdateFile(&why)) D.ShowMessage(why);
}

void SeriesDialog::OKBtnClick() { Hide(); }

void SeriesDialog::FindDelays() {
  // A data set opened as its folder keeps its lists beside its acquisition parameters.
  if (S.mask == FidReader::BrukerFolder) DelaysOfDataSet(reader.Set.acquisition, ".dmp", S.todat, Delays, DelaysError);
  else if (S.mask == FidReader::VarianFolder) DelaysOfDataSet(reader.Set.acquisition, ".vnp", S.todat, Delays, DelaysError);
  else DelaysOfDataSet(S.DataFile, S.mask, S.todat, Delays, DelaysError);
  // A list counts only if it has exactly one value per FID.
  const bool found = static_cast<int>(Delays.values.size()) == S.todat && S.todat > 0;
  DelaysBox.enabled = found;
  DelaysBox.checked = found;
  if (found)
    DelaysLabel.caption = Delays.name + ": " + I(S.todat) + " values" + (Delays.unit.empty() ? "" : " (" + Delays.unit + ")");
  else
    DelaysLabel.caption = DelaysError.empty() ? "The data set stores no delays" : DelaysError;
  // Called so the Initial and Increment fields follow the box's new state.
  DelaysBoxClick();
}

void SeriesDialog::DelaysBoxClick() {
  Init_value.enabled = Inc_value.enabled = !DelaysBox.checked;
  Changed();
}

void SeriesDialog::SwapBoxClick() { S.Swap_t1 = SwapBox.checked; }

// Bad or non-finite entries are reset to the session's frequency and interval. error_data reports
// that a reset happened, and the caller refuses to run.
bool SeriesDialog::Test_values() {
  error_data = false;
  S.Array_Process = true;
  if (!StrToFloatStrict(Sf1_value.text, sf1) || !std::isfinite(sf1)) {
    error_data = true;
    sf1 = S.obsrf;
    Sf1_value.text = Fw(S.obsrf, 0, 5);
  }
  if (!StrToFloatStrict(dw_value.text, dw) || !std::isfinite(dw)) {
    error_data = true;
    dw = S.fr != 0 ? 1e6 / S.fr : 0;
    dw_value.text = DwText(dw);
  }
  Changed();
  return !error_data;
}

// Bad entries fall back to the defaults 0 and 10, and error_data is set.
bool SeriesDialog::Test_values2() {
  error_data = false;
  if (!StrToFloatStrict(Init_value.text, X_0) || !std::isfinite(X_0)) {
    error_data = true;
    X_0 = 0;
    Init_value.text = "0.0";
  }
  if (!StrToFloatStrict(Inc_value.text, X_1) || !std::isfinite(X_1)) {
    error_data = true;
    X_1 = 10;
    Inc_value.text = "10.0";
  }
  Changed();
  return !error_data;
}

void SeriesDialog::DAT_filenameEnter() {
  Test_values();
  AppendBox.enabled = FileExists(DAT_filename.text);
  // Append is allowed only for a file that exists.
  if (!AppendBox.enabled) AppendBox.checked = false;
  Changed();
}

void SeriesDialog::SelectionEnter(const Control& Sender) {
  ShiftDialog& sh = *Shift;
  // The two pages share one selection: the edit typed in is copied to its twin on the other page.
  if (&Sender == &SelectedEdit1 || &Sender == &SelectedEdit2) {
    SelectedEdit3.text = SelectedEdit1.text;
    SelectedEdit4.text = SelectedEdit2.text;
  } else {
    SelectedEdit1.text = SelectedEdit3.text;
    SelectedEdit2.text = SelectedEdit4.text;
  }
  long long a = 0, b = 0;
  // Typed values are clamped to 1..points. Text that does not parse leaves the point as it was.
  if (StrToIntStrict(SelectedEdit1.text, a)) sh.Selected_Point = static_cast<std::int32_t>(std::clamp<long long>(a, 1, S.points));
  if (StrToIntStrict(SelectedEdit2.text, b)) sh.Selected_Point1 = static_cast<std::int32_t>(std::clamp<long long>(b, 1, S.points));
  Changed();
}

namespace {
// A point of the spectrum typed into a selection edit.
bool ReadPoint(Desktop& D, const Control& e, std::int32_t points, std::int32_t& out) {
  // Unlike SelectionEnter, a value out of range is refused with a message rather than clamped.
  long long v = 0;
  if (!StrToIntStrict(e.text, v)) {
    D.ShowMessage("'" + e.text + "' is not a valid integer value");
    return false;
  }
  if (v < 1 || v > points) {
    D.ShowMessage("Point " + e.text + " lies outside the spectrum of " + I(points) + " points");
    return false;
  }
  out = static_cast<std::int32_t>(v);
  return true;
}
}  // namespace

void SeriesDialog::Make_smdBtnClick() {
  ShiftDialog& sh = *Shift;
  if (!ReadPoint(D, SelectedEdit1, S.points, sh.Selected_Point)) return;
  if (S.MeasureArea && !ReadPoint(D, SelectedEdit2, S.points, sh.Selected_Point1)) return;
  // The repeat count only has to parse here. Process_SMD clamps it to 1..1000.
  long long r = 0;
  if (!StrToIntStrict(RepeatNo.text, r)) {
    D.ShowMessage("'" + RepeatNo.text + "' is not a valid integer value");
    return;
  }
  Test_values();
  if (error_data) D.ShowMessage("Error in parameters or filename!");
  else Process_SMD();
  // The dialog hides after each attempt, whether or not anything was written.
  OKBtnClick();
}

void SeriesDialog::Make_datBtnClick() {
  ShiftDialog& sh = *Shift;
  if (!ReadPoint(D, SelectedEdit3, S.points, sh.Selected_Point)) return;
  if (S.MeasureArea && !ReadPoint(D, SelectedEdit4, S.points, sh.Selected_Point1)) return;
  Test_values2();
  double divisor = 0;
  // The divisor is checked before any work, so a bad typed value stops the run at once.
  if (NormalizationGrp.itemIndex == 3 && (!StrToFloatStrict(NormalValueEdit.text, divisor) || divisor == 0)) {
    D.ShowMessage("'" + NormalValueEdit.text + "' is not a value to divide by");
    return;
  }
  bool written = false;
  if (error_data) D.ShowMessage("Error in parameters or filename!");
  else written = Process_DAT();
  // The fit runs only once a table has been written.
  if (written && FitGrp.itemIndex != FitNone) FitSeries();
  // While appending, the dialog stays open so the next run can add another column.
  if (!AppendBox.checked) OKBtnClick();
}

bool SeriesDialog::Process_SMD() {
  const std::string file = SMD_filename.text;
  if (IsDataSetFile(file, S.DataFile, reader.Set)) {
    D.ShowMessage(file + " belongs to the data set itself; choose another file name.");
    S.Array_Process = false;
    return false;
  }
  D.SetBusyCursor(true);
  long long r = 1;
  StrToIntStrict(RepeatNo.text, r);
  // Quadrature pairs consecutive FIDs, so P is half the count and an odd last FID is left out.
  // Example: todat 64, Quadrature, repeat 2 gives P = 32 and "point=64", with the 32-line block
  // written twice.
  const int R = static_cast<int>(std::clamp<long long>(r, 1, 1000));
  const bool quad = ModeGrp.itemIndex == 1;
  const int P = quad ? S.todat / 2 : S.todat;
  // A second list of the values in the order they are written, so every FID is processed once.
  const bool ok = CollectSeries();
  std::string text;
  if (ok) {
    text = "point=" + I(static_cast<long long>(P) * R) + "\r\n" + "dw=" + Fw(dw, 7, 2) + "\r\n" +
           "sf1=" + Fw(sf1, 10, 6) + "\r\n" + "#\r\n";
    std::string block;
    for (int i = 1; i <= P; ++i) {
      double a = SeriesY[static_cast<std::size_t>(i - 1)], b = 0;
      // FID 2i-1 gives the first column and FID 2i the second. Swap_t1 exchanges them.
      if (quad) {
        a = SeriesY[static_cast<std::size_t>(2 * i - 2)];
        b = SeriesY[static_cast<std::size_t>(2 * i - 1)];
        if (S.Swap_t1) std::swap(a, b);
      }
      block += E23(a) + " " + E23(b) + "\r\n";
    }
    for (int k = 0; k < R; ++k) text += block;
  }
  std::string why;
  bool written = ok && WriteFileAtomically(file, text, &why);
  if (ok && !written) D.ShowMessage("Cannot write " + file + ": " + why);
  D.SetBusyCursor(false);
  S.Array_Process = false;
  return written;
}

bool SeriesDialog::Process_DAT() {
  const std::string file = DAT_filename.text;
  if (IsDataSetFile(file, S.DataFile, reader.Set)) {
    D.ShowMessage(file + " belongs to the data set itself; choose another file name.");
    S.Array_Process = false;
    return false;
  }
  D.SetBusyCursor(true);
  // Appending reads the old file first. The whole file is then written again, with each old line
  // followed by the new value.
  const bool append = AppendBox.checked && FileExists(file);
  std::string old;
  if (append && !ReadWholeFile(file, old)) {
    D.SetBusyCursor(false);
    D.ShowMessage("Cannot read " + file + " to append to it");
    S.Array_Process = false;
    return false;
  }
  const bool ok = CollectSeries();
  std::string text;
  if (ok) {
    double d = 1;
    switch (NormalizationGrp.itemIndex) {
      // Index 1 divides by the first FID's value, 2 by the shift dialog's current intensity, and 3
      // by the typed value.
      case 1: d = SeriesY.empty() ? 1 : SeriesY.front(); break;
      case 2: d = Shift->Current_Intensity; break;
      case 3:
        if (!StrToFloatStrict(NormalValueEdit.text, d)) d = 1;
        break;
      default: break;
    }
    if (d == 0 || !std::isfinite(d)) d = 1;  // a zero divisor would fill the table with INF
    // The lines of the file appended to, one per FID (empty past its end).
    std::vector<std::string> lines;
    std::size_t b = 0;
    while (append && b < old.size()) {
      std::size_t e = old.find_first_of("\r\n", b);
      if (e == std::string::npos) e = old.size();
      lines.push_back(old.substr(b, e - b));
      // Steps past "\r\n" as one line end, and past a lone '\n' or '\r' as one character.
      b = e + (e + 1 < old.size() && old[e] == '\r' && old[e + 1] == '\n' ? 2 : 1);
    }
    for (std::size_t i = 0; i < SeriesY.size(); ++i) {
      // When appending, the old line takes the place of x. FIDs past the old file's end get an
      // empty first field: "0.0 1.0" becomes "0.0 1.0 <value>".
      const std::string x = append ? (i < lines.size() ? lines[i] : std::string()) : Fw(SeriesX[i], 10, 4);
      text += x + " " + E23(SeriesY[i] / d) + "\r\n";
    }
  }
  std::string why;
  const bool written = ok && WriteFileAtomically(file, text, &why);
  if (ok && !written) D.ShowMessage("Cannot write " + file + ": " + why);
  AppendBox.enabled = FileExists(file);
  D.SetBusyCursor(false);
  S.Array_Process = false;
  SetRunCaptions("Process!");
  Changed();
  return written;
}

// ---------------------------------------------------------------------------------------------
// Relaxation fit of the last table

std::string SeriesDialog::ModelName(dsp::RelaxationModel m) {
  switch (m) {
    case dsp::RelaxationModel::InversionRecovery: return "inversion recovery";
    case dsp::RelaxationModel::SaturationRecovery: return "saturation recovery";
    case dsp::RelaxationModel::Decay: return "decay";
  }
  return {};
}

// The fitted value is shown with 6 significant digits and its error with 3. The third parameter is
// labelled P for inversion recovery and c for the other models.
std::vector<std::string> SeriesDialog::FitReport(const dsp::RelaxationFit& f, const std::string& unit) {
  using dsp::RelaxationModel;
  const std::string u = unit.empty() ? "" : " " + unit;
  const std::string T = f.model == RelaxationModel::Decay ? "T2" : "T1";
  std::vector<std::string> l;
  switch (f.model) {
    case RelaxationModel::InversionRecovery: l.push_back("Fit: inversion recovery, I(t) = I0 + P*exp(-t/T1)"); break;
    case RelaxationModel::SaturationRecovery: l.push_back("Fit: saturation recovery, I(t) = I0*(1 - exp(-t/T1)) + c"); break;
    case RelaxationModel::Decay: l.push_back("Fit: decay, I(t) = I0*exp(-t/T2) + c"); break;
  }
  if (!f.ok) {
    l.push_back("  no fit: " + f.error);
    return l;
  }
  auto pm = [](double v, double e) { return FloatToStrF(v, FloatFormat::General, 6, 2) + " +- " + FloatToStrF(e, FloatFormat::General, 3, 2); };
  l.push_back("  " + T + " = " + pm(f.T, f.T_err) + u);
  l.push_back("  I0 = " + pm(f.I0, f.I0_err));
  l.push_back(std::string("  ") + (f.model == RelaxationModel::InversionRecovery ? "P" : "c") + " = " + pm(f.B, f.B_err));
  l.push_back("  rms residual = " + FloatToStrF(f.rms, FloatFormat::General, 4, 2));
  return l;
}

bool SeriesDialog::FitSeries() {
  using dsp::RelaxationModel;
  if (FitGrp.itemIndex <= FitNone || FitGrp.itemIndex > 3) {
    D.ShowMessage("Choose a model to fit: inversion recovery, saturation recovery or decay.");
    return false;
  }
  if (SeriesY.empty()) {
    D.ShowMessage("There is no series to fit yet: press \"Process!\" first.");
    return false;
  }
  // The cast takes FitGrp's order after None to be RelaxationModel's order.
  const RelaxationModel m = static_cast<RelaxationModel>(FitGrp.itemIndex - 1);
  LastFit = dsp::FitRelaxation(m, SeriesX, SeriesY);
  // The report goes to the notes before the success test, so a failed fit is recorded there too.
  NotesWindow& note = notes.Open();
  note.Append(ExtractFileName(S.DataFile) + ": " + I(static_cast<long long>(SeriesY.size())) + " FIDs, x = " + XName +
              (XUnit.empty() ? "" : " / " + XUnit));
  for (const std::string& l : FitReport(*LastFit, XUnit)) note.Append(l);
  if (!LastFit->ok) {
    D.ShowMessage("The " + ModelName(m) + " fit failed: " + LastFit->error);
    return false;
  }
  // The plot window is made on the first successful fit and reused after that.
  if (!FitWindow) FitWindow = std::make_unique<FitPlotWindow>(D, S);
  FitWindow->SetData({SeriesX, SeriesY, LastFit, XName, XUnit, ExtractFileName(S.DataFile)});
  return true;
}

void SeriesDialog::FitBtnClick() { FitSeries(); }

}  // namespace sorvel
