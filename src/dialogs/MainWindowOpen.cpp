// Opening data files: the menu command, drops and the command line.
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <tuple>
#include <system_error>

#include "dialogs/BaselineDialog.h"
#include "dialogs/FitDialog.h"
#include "dialogs/PeakDialog.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/ProcessingUndo.h"
#include "display/Plot1D.h"
#include "session/FidReader.h"
#include "io/Formats.h"
#include "io/Spectrum2D.h"
#include "dialogs/ShiftDialog.h"
#include "dialogs/ExpandDialog.h"
#include "dialogs/PhaseDialog.h"
#include "dialogs/StyleDialog.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

namespace sorvel {

namespace fs = std::filesystem;

namespace {

const std::string Title = "  Sorvel (Ver.1.71)  ";

// Extensions (after normalisation) that go to the reader dispatch when dropped: every file
// format of the table that opens a 1D data set.
bool ReaderExtension(const std::string& m) {
  const Format* f = FormatOfExtension(m);
  return f && f->readable && !f->twoD;
}

// A dropped data file opens through its parameter file (".cmd" -> ".cmp", ".jdp" -> ".jdf").
std::string ParameterExtension(const std::string& ext) {
  const std::string m = ToLower(ext);
  for (const Format& f : Formats())
    if (!f.extensions.empty() && std::find(f.dataExtensions.begin(), f.dataExtensions.end(), m) != f.dataExtensions.end())
      return f.extensions.front();
  return m;
}

// The extension is rewritten in lower case; on a case-sensitive file system the parameter file
// of "X.CMD" is "X.CMP", so an entry differing only in case is taken when the exact name is missing.
std::string MatchingCase(const std::string& path) {
  std::error_code ec;
  if (fs::exists(path, ec)) return path;
  const fs::path p(path);
  const std::string want = ToLower(p.filename().string());
  const fs::path dir = p.has_parent_path() ? p.parent_path() : fs::path(".");
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (ToLower(it->path().filename().string()) == want) return (p.parent_path() / it->path().filename()).string();
  return path;
}

// A data file must be an existing, readable regular file before any reader sees it.
bool ReadableDataFile(Desktop& D, const std::string& path) {
  std::error_code ec;
  const fs::file_status st = fs::status(path, ec);
  if (ec || !fs::exists(st)) {
    D.ShowMessage(path + " does not exist!");
    return false;
  }
  // A folder is a data set as the spectrometer wrote it; the reader says when it is none.
  if (fs::is_directory(st)) return true;
  if (!fs::is_regular_file(st)) {
    D.ShowMessage(path + " is not a data file!");
    return false;
  }
  if (::access(path.c_str(), R_OK) != 0) {
    D.ShowMessage(path + " can not be read!");
    return false;
  }
  return true;
}

// The name the caption shows: a Bruker experiment folder is only a number, so its data set's
// folder comes with it ("aspirin/1").
std::string ShownName(const Session& S) {
  const std::string name = ExtractFileName(S.DataFile);
  if (S.mask != FidReader::BrukerFolder || name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
    return name;
  const std::string parent = ExtractFileName(ExtractFileDir(S.DataFile));
  return parent.empty() ? name : parent + "/" + name;
}

// The open dialog's entries. A style's list is drawn from the format table, "All data sets" first
// and the style's spectrometer next; a list of the user's own from the settings stays as it is.
std::string OpenDialogFilter(const std::string& styleFilter) {
  static const char* const families[] = {"Chemagnetics", "JEOL",   "JEOL",  "Sorvel",
                                         "Sorvel",       "Bruker", "Varian", "JCAMP-DX"};
  static_assert(std::size(families) == std::tuple_size_v<decltype(StyleDialog::FidStyleFilters)>);
  const auto& styles = StyleDialog::FidStyleFilters;
  for (std::size_t k = 0; k < styles.size(); ++k)
    if (styleFilter == styles[k]) return FilterText(OpenFilters(families[k]));
  return styleFilter.empty() ? FilterText(OpenFilters()) : styleFilter;
}

}  // namespace

void MainWindowLogic::FID1Click() {
  GetFidFile();
  if (!(S.mask == ".2dp" && S.Two_Dim)) NewFID();
}

void MainWindowLogic::GetFidFile() {
  reader.File_error = true;
  FileDialogOptions o;
  if (!S.DataFile.empty()) {
    S.Old_File = S.DataFile;
    // A folder data set is not put in the name box: a path typed there would be appended to it.
    if (!DirectoryExists(S.DataFile)) o.fileName = S.DataFile;
  }
  S.DataFile.clear();
  o.filter = OpenDialogFilter(S.FID_Filter);
  o.initialDir = S.FID_Dir;
  o.filterIndex = 1;
  o.title = "FID Files";
  o.okCaption = "Get FID !";
  o.cancelCaption = "Cancel !";
  o.overwritePrompt = false;
  o.acceptFolder = [](const std::string& path) { return FindDataSet(path).kind != DataSetKind::None; };
  if (auto r = D.OpenFile(o); r && !r->fileName.empty()) {
    S.DataFile = r->fileName;
    S.FID_Dir = ExtractFileDir(S.DataFile);
    // The style follows the entry chosen only in a list of the user's own (the table's entries
    // are not the style's).
    OpenFilterIndex = o.filter == S.FID_Filter ? r->filterIndex : 0;
  }
  if (!S.DataFile.empty()) OpenFID();
}

void MainWindowLogic::OpenFID() {
  FidReader& F = reader;
  S.Equal_Operation = false;
  F.File_error = true;
  if (!ReadableDataFile(D, S.DataFile)) return;
  // A saved 2D spectrum, or one another program processed, goes to the 2D window, which keeps
  // the session unless it loads.
  if (ToLower(ExtractFileExt(S.DataFile)) == ".2dp" || IsOther2DSpectrum(S.DataFile)) {
    const std::string file = S.DataFile;
    S.DataFile = S.Old_File;
    F.File_error = !(TwoD.openSaved && TwoD.openSaved(file));
    return;
  }

  // A read that fails part-way has already cleared the point count and may have overwritten the
  // buffers, the parameters and the extension; the data on screen must stay usable, so the
  // session goes back to what it was before the attempt.
  const Session before = S;
  const FidReader::Saved reader = F.Save();
  F.OnTwoDFile = [this](const std::string& f) { Droped_File(f); };
  if (ReadFIDData) ReadFIDData();
  else F.get_FID_data();

  if (!F.File_error) {
    double mx = 0, mn = 0;
    if (S.points < 1) {
      D.ShowMessage(S.DataFile + " holds no data points!");
      F.File_error = true;
    } else if (!Plot1D::ScanFID(S, mx, mn)) {
      D.ShowMessage(Plot1D::RottenText(mx, mn));
      F.File_error = true;
    }
  }
  if (F.File_error) {
    const std::string dataFile = S.DataFile, oldFile = S.Old_File, dir = S.FID_Dir;
    S = before;
    S.DataFile = dataFile;
    S.Old_File = oldFile;
    S.FID_Dir = dir;
    S.Equal_Operation = false;
    F.Restore(reader);
    return;
  }

  const std::string name = ShownName(S);
  if (S.todat < 2) Caption = Title + name;
  else Caption = Title + "：" + name + "（" + I(S.datano) + "/" + I(S.todat) + "）";
  StyleDialog& St = styleDialog;
  St.AutoYBox.enabled = S.todat > 1;
  St.AutoYBox.checked = S.AutoY;
  Changed();
}

void MainWindowLogic::NewFID() {
  if (reader.File_error) {
    if (S.status != status_type::none) {
      Set_Panels();
      S.DataFile = S.Old_File;
    }
    return;
  }
  styleDialog.OpenDialogFilterIndex = OpenFilterIndex;
  styleDialog.GetSetFilter();
  S.FID_Dir = ExtractFileDir(S.DataFile);
  WelcomeTitle.visible = WelcomeVersion.visible = false;
  ResetFTBool();
  phaseDialog.Absolute_Mode = false;
  S.Array_Process = false;
  Reset_2D();
  S.datano = 1;
  datano_Edit.text = "1";
  S.ON_Screen = 0;
  Hide_Dialogs();
  S.baseline = S.DC_offset_i = S.DC_offset_r = 0;
  S.Signal0 = S.sigr[1];
  S.Shift_Prev = -1;
  ClearShiftReadouts();
  peakDialog.NewData();
  shiftDialog.NewData();
  if (baselineDialog) {
    baselineDialog->NewData();  // the preview goes first: nothing is drawn of the old data
    baselineDialog->Hide();
  }
  if (fitDialog) fitDialog->NewData();
  undo.Forget();
  styleDialog.ClearScreen();
  Image1.visible = true;
  if (!plot.Plot_FID()) return;  // told the user; nothing usable is on screen
  S.status = status_type::FID;
  Recent.Add(S.DataFile);
  ResetReadouts();
  Set_Panels();
  Phase.enabled = false;
  if (reader.Value().spectrum) ShowOpenedSpectrum();
  Changed();
}

void MainWindowLogic::ShowOpenedSpectrum() {
  // A spectrum as the spectrometer (or another program) processed it: everything the transform
  // does but the transform, on the axis the file states.
  S.status = status_type::SPEC;
  S.get_maxi();
  if (S.Pick_Phase_Center) {
    S.phase_center = S.max_i;
    S.Pick_Phase_Center = false;
  } else {
    S.PhaseCenterFromRpp();
  }
  if (S.points > 0) S.rpp = static_cast<double>(S.phase_center - 1) / S.points;
  plot.cls();
  SpectrumReady(true);
  shiftDialog.ReplaySolvent();
}

void MainWindowLogic::Droped_File(const std::string& Filename) {
  const std::string m = ParameterExtension(ExtractFileExt(Filename));
  // Remembered like the open dialog does, so that a failed drop restores the file on screen.
  auto open = [&](const std::string& file) {
    if (!S.DataFile.empty()) S.Old_File = S.DataFile;
    S.DataFile = file;
    OpenFID();
    NewFID();
  };
  // 2D spectra go to the 2D window; folders and the spectrometer's own files (acqus, fid,
  // procpar, ...) open as the data set.
  if (IsOther2DSpectrum(Filename)) {
    if (TwoD.openSaved) TwoD.openSaved(Filename);
  } else if (DirectoryExists(Filename) || FindDataSet(Filename).kind != DataSetKind::None) {
    open(Filename);
  } else if (ReaderExtension(m)) {
    // A file that is its own data set opens as it is; a data part through its parameter file.
    open(m == ToLower(ExtractFileExt(Filename)) ? Filename : MatchingCase(ChangeFileExt(Filename, m)));
  } else if (m == ".2dp") {
    if (TwoD.openSaved) TwoD.openSaved(Filename);
  } else if (!FidReader::MaskFromContent(Filename).empty()) {
    open(Filename);  // a format known by its content under another extension
  }
}

void MainWindowLogic::OpenCommandLineFile(const std::string& arg) {
  const std::string path = ExpandShortName(arg);
  if (FileExists(path) || DirectoryExists(path)) {
    // Whatever a drop opens (data sets, folders, files known by their content) opens so.
    const std::string before = S.DataFile;
    Droped_File(path);
    if (S.DataFile != before || S.status != status_type::none) return;
  }
  // As if chosen in the open dialog: a missing, unreadable or unknown file is named in a message.
  if (!S.DataFile.empty()) S.Old_File = S.DataFile;
  S.DataFile = path;
  OpenFID();
  NewFID();
}

void MainWindowLogic::ClearShiftReadouts() {
  ShiftDialog& sh = shiftDialog;
  // points, shifts and intensities of the data set read before mean nothing for this one
  for (Control* c : {&sh.current_point, &sh.Current_Shift, &sh.Current_Inten, &sh.Selected_S, &sh.Selected_I,
                     &sh.firstp, &sh.Current_Position, &sh.Diff_ppm, &sh.Diff_Hz})
    c->caption.clear();
  sh.Selected_P.text.clear();
  sh.Selected_P1.text.clear();
  sh.Changed();
}

void MainWindowLogic::ResetReadouts() {
  for (auto& p : XYBarPanels) p.clear();
  if (S.status == status_type::none) return;
  XYBarPanels[0] = I(S.points) + " points";
  XYBarPanels[3] = " " + FloatToStrF(S.obsrf, FloatFormat::Fixed, 15, 8) + " MHz";
}

void MainWindowLogic::OpenRecent(std::size_t k) {
  const std::vector<std::string> files = Recent.Files();
  if (k >= files.size()) return;
  const std::string path = files[k];
  if (!FileExists(path) && !DirectoryExists(path)) {
    Recent.Remove(path);
    ReadableDataFile(D, path);  // the open dialog's message for a file that has gone
    Changed();
    return;
  }
  Droped_File(path);
}

void MainWindowLogic::WMDropFiles(const std::vector<std::string>& files) {
  if (files.empty() || files.front().empty()) return;
  Droped_File(files.front());
}

std::string MainWindowLogic::ExpandShortName(const std::string& ShortName) {
  if (ShortName.empty()) return ShortName;
  // Absolute and without "." and "..", but symbolic links kept: a link named x.dmp must open
  // as x.dmp, not as whatever its target happens to be called.
  std::error_code ec;
  const fs::path p = fs::absolute(ShortName, ec).lexically_normal();
  return ec ? ShortName : p.string();
}

}  // namespace sorvel
