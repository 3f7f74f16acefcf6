// The "To File" page of the output dialog: file names, the spectrum and FID text files, the
// series binary file and the picture of the plot.
#include <algorithm>
#include <cmath>

#include "dialogs/ShiftDialog.h"
#include "display/Plot1D.h"
#include "dialogs/OutputDialog.h"
#include "display/PictureFile.h"
#include "io/ExportLayouts.h"
#include "session/TraceExport.h"
#include "io/IniFile.h"
#include "io/Reader.h"
#include "session/FidReader.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"
#include "basics/Files.h"

namespace sorvel {

namespace {

// Writes the main plot to `path` as a picture of kind `kind`. False with `error` set when the
// desktop cannot make such pictures or the file cannot be written; an existing file then stays.
bool SavePlotPicture(Session& S, Desktop& D, Plot1D& plot, const std::string& path, const std::string& kind,
                     std::string& error) {
  Canvas* screen = S.Bitmap;
  if (!screen || screen->width() < 1 || screen->height() < 1) {
    error = "there is no plot to save";
    return false;
  }
  const int w = screen->width(), h = screen->height();
  // Drawn afresh on the picture, at the picture's own resolution: what the plot shows, without
  // the marks of the interaction (cursor, selection, threshold line).
  const PictureFault f = MakePictureFile(D, kind, w, h, [&](Canvas& C) { plot.DrawView(C); }, path, error);
  switch (f) {
    case PictureFault::None: return true;
    case PictureFault::Unsupported: error = "pictures of this kind cannot be made here"; break;
    case PictureFault::Encoding: error = "the picture could not be encoded"; break;
    case PictureFault::Writing: break;
  }
  return false;
}
const char* const FidExt[] = {".dat", ".smd", ".sm2d"};

// "path: reason", whether or not the reason names the path already.
std::string about(const std::string& path, const std::string& why) {
  return why.rfind(path, 0) == 0 ? why : path + ": " + why;
}
}  // namespace

std::string OutputDialog::FormatExtension() const {
  const int f = std::clamp(spc_format.itemIndex, 0, IsSpectrum() ? 4 : 2);
  return IsSpectrum() ? SpcExtension(static_cast<SpcFormat>(f)) : FidExt[f];
}

std::string OutputDialog::TargetFile(const std::string& stem, const std::string& ext) const {
  std::string dir = Out_Dir.text;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // The stem is kept whole: "ir.v2" and "ir.v2_001" are names, not a name and an extension.
  return dir + stem + ext;
}

std::string OutputDialog::Stem(const std::string& name) {
  const std::string stem = ChangeFileExt(Trim(name), "");
  const std::string base = ExtractFileName(stem);
  if (base.empty() || base.find_first_of("*?") != std::string::npos) {
    D.ShowMessage("Please type a file name: \"" + name + "\" has none.");
    return "";
  }
  return stem;
}

bool OutputDialog::writeFile(const std::string& path, const std::string& bytes, const std::string& message,
                           const std::string& context) {
  std::string why;
  if (WriteFileAtomically(path, bytes, &why)) return true;
  D.ShowMessage(message + "\n" + about(path, why) + (context.empty() ? "" : "\n" + context));
  return false;
}

std::string OutputDialog::DataSetFolder() const {
  const ProcessingFile pf = ProcessingLinesFile(S);
  std::string dir = pf.companion && !pf.path.empty() ? ExtractFileDir(pf.path) : ExtractFileDir(S.DataFile);
  if (dir.empty()) dir = S.FID_Dir;
  if (!dir.empty() && dir.back() != '/') dir += '/';
  return dir;
}

std::string OutputDialog::ProposedName() const {
  const ProcessingFile pf = ProcessingLinesFile(S);
  if (pf.companion && !pf.path.empty()) {
    std::string dir = ExtractFileDir(pf.path);
    // a processed Bruker spectrum lies in <experiment>/pdata/<n>
    if (S.mask == "<bruker processed>") dir = ExtractFileDir(ExtractFileDir(dir));
    if (S.mask == "<bruker folder>" || S.mask == "<bruker processed>") {
      const std::string expno = ExtractFileName(dir), sample = ExtractFileName(ExtractFileDir(dir));
      if (!expno.empty()) return sample.empty() ? expno : sample + "_" + expno;
    }
    if (S.mask == "<varian folder>" || S.mask == "<spinsolve folder>") {
      const std::string name = ExtractFileName(dir);
      if (!name.empty()) return ToLower(ExtractFileExt(name)) == ".fid" ? ChangeFileExt(name, "") : name;
    }
  }
  return ChangeFileExt(ExtractFileName(S.DataFile), "");
}

void OutputDialog::BrowseClick(Control& name, const std::string& filter) {
  FileDialogOptions o;
  o.title = "Save as";
  o.filter = filter;
  o.initialDir = Out_Dir.text;
  o.fileName = Trim(name.text);
  o.overwritePrompt = false;  // Save asks nothing either: the file is replaced whole or kept
  const auto chosen = D.SaveFile(o);
  if (!chosen) return;
  std::string dir = ExtractFileDir(chosen->fileName);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  if (!dir.empty()) Out_Dir.text = dir;
  name.text = ExtractFileName(chosen->fileName);
  if (&name == &spc_file_name) FName_Modified = true;
  Changed();
}

void OutputDialog::RememberFolder() {
  if (S.DataFile.empty()) return;
  Ini.WriteString("OutPut", "Folder", Out_Dir.text);
  Ini.WriteString("OutPut", "Folder of", S.DataFile);
  Ini.UpdateFile();
}

void OutputDialog::Reset_Names() {
  Fname = ProposedName();
  if (S.todat > 1) Fname += SeriesSuffix(S.datano, S.todat);
  bmp_file_name.text = Fname + ".png";
  spc_file_name.text = Fname + FormatExtension();
  FName_Modified = false;
}

void OutputDialog::spc_formatClick() {
  ResetCheckBox();
  // A name the user typed keeps its stem; only the format's extension changes.
  spc_file_name.text = FName_Modified ? ChangeFileExt(spc_file_name.text, FormatExtension()) : Fname + FormatExtension();
  Changed();
}

void OutputDialog::AsIsBoxClick() {
  // The complex layouts write the whole spectrum, never the trace as displayed.
  if (spc_format.itemIndex >= static_cast<int>(SpcFormat::RealImag)) AsIsBox.checked = false;
  ResetCheckBox();
}

void OutputDialog::ProcessAllBoxClick() {
  if (!FName_Modified) {
    // The series' files are named stem_001, stem_002, ... after the data set.
    const std::string base = ProposedName();
    spc_file_name.text = (ProcessAllBox.checked ? base : Fname) + FormatExtension();
  }
  Changed();
}

void OutputDialog::SymCenterEditEnter() {
  double c = 0;
  if (!StrToFloatStrict(SymCenterEdit.text, c) || c <= 0) c = S.points / 2 + 1;
  const auto m = Trunc(c);
  SymCenterEdit.text = I(m) + (c != static_cast<double>(m) ? ".5" : "");
  Changed();
}

bool OutputDialog::SaveSpc(const std::string& path, const std::string& context) {
  if (!IsSpectrum()) {
    long long cull = 0;
    if (!StrToIntStrict(CullEdit.text, cull) || cull < 0) cull = 0;
    double off = 0;
    if (!StrToFloatStrict(OffsetEdit.text, off)) off = 0;
    cull_points = static_cast<std::int32_t>(std::min<long long>(cull, MaxPoints));
    FidOptions o{static_cast<FidFormat>(std::clamp(spc_format.itemIndex, 0, 1)), cull_points, off};
    return writeFile(path, FidText(S, o), "FID File output access error", context);
  }
  SpcOptions o;
  o.format = static_cast<SpcFormat>(std::clamp(spc_format.itemIndex, 0, 4));
  o.asItIs = AsIsBox.checked && o.format <= SpcFormat::XY;
  o.symmetrize = SymmetrizeBox.checked && o.format <= SpcFormat::XY && !o.asItIs;
  if (o.symmetrize) {
    double c = 0;
    o.symCenter = StrToFloatStrict(SymCenterEdit.text, c) && c > 0 ? c : 0;
  }
  if (!o.asItIs && (o.format == SpcFormat::Sequential || o.format == SpcFormat::Column)) shiftDialog.Calc_Baseline();
  if (o.asItIs) plot.Calc_yp();
  // Symmetrising changes the displayed spectrum too: the old trace goes first.
  if (o.symmetrize) plot.cls();
  const std::string text = SpectrumText(S, o);
  if (o.symmetrize) {
    plot.Plot_Spec();
    D.Repaint();
  }
  return writeFile(path, text, "SPC FileOutput Access Error!!", context);
}

void OutputDialog::spc_saveClick() {
  const bool all = ProcessAllBox.visible && ProcessAllBox.checked && S.todat > 1;
  bool ok = false;
  if (!IsSpectrum() && spc_format.itemIndex == 2) {
    ok = sm2d_out();
  } else {
    const std::string stem = Stem(spc_file_name.text);
    if (stem.empty()) return;
    const std::string ext = FormatExtension();
    if (all) ok = SaveSeries(stem, ext);
    else ok = SaveSpc(TargetFile(stem, ext));
    if (ok && IsSpectrum()) {
      Ini.WriteString("OutPut", "SPC file format", SpcFormatName(static_cast<SpcFormat>(std::clamp(spc_format.itemIndex, 0, 4))));
      Ini.UpdateFile();
    }
  }
  // The dialog stays open for the next file; the folder is kept for the next opening.
  if (ok) {
    RememberFolder();
    if (S.todat == 1 || all) Out_Ini();
  }
  Changed();
}

bool OutputDialog::sm2d_out() {
  long long cull = 0;
  if (StrToIntStrict(CullEdit.text, cull) && cull != 0) {
    D.ShowMessage("No culling in this case, sorry.");
    CullEdit.text = "0";
  }
  cull_points = 0;
  const std::string stem = Stem(spc_file_name.text);
  if (stem.empty()) return false;
  // Both files of the pair go to the output folder under the name typed, so that the pair opens
  // again as one data set.
  const std::string par = TargetFile(stem, ".sm2p"), data = TargetFile(stem, ".sm2d");
  const bool all = ProcessAllBox.visible && ProcessAllBox.checked && S.todat > 1;
  std::string bytes;
  if (all) {
    if (!SeriesFIDs(bytes)) return false;
  } else {
    AppendSm2d(S, bytes);
  }
  if (!writeFile(data, bytes, "BlockWrite Error!!")) return false;
  return writeFile(par, Sm2pText(S), "sm2p file outout error!");
}

void OutputDialog::Bmp_saveClick() {
  std::string name = Trim(bmp_file_name.text);
  if (Stem(name).empty()) return;
  std::string kind = PictureKind(name);
  if (kind.empty()) {
    kind = "png";
    name = ChangeFileExt(name, ".png");
  }
  const std::string path = TargetFile(ChangeFileExt(name, ""), ExtractFileExt(name));
  std::string why;
  if (!SavePlotPicture(S, D, plot, path, kind, why)) {
    D.ShowMessage("The picture cannot be written.\n" + about(path, why));
    return;
  }
  RememberFolder();
  if (S.todat == 1) Out_Ini();
}

}  // namespace sorvel
