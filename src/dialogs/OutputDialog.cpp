#include "dialogs/OutputDialog.h"

#include <algorithm>
#include <cmath>

#include "dialogs/PreviewDialog.h"
#include "display/PrintPage.h"
#include "session/TraceExport.h"
#include "dialogs/PhaseDialog.h"
#include "io/IniFile.h"
#include "basics/Numbers.h"
#include "basics/TextFormat.h"
#include "basics/Paths.h"

namespace sorvel {

namespace {
const char* const Section = "OutPut";
const std::vector<std::string> SpcItems = {"Sequential", "Column", "X-Y data", "Real,Imag", "X exp(iY)"};
const std::vector<std::string> FidItems = {"dat", "smd", "sm2d"};

std::string fixed2(double v) { return FloatToStrF(v, FloatFormat::Fixed, 15, 2); }
}  // namespace

OutputDialog::OutputDialog(Session& session, Desktop& desktop, IniFile& settings, Plot1D& mainPlot, ShiftDialog& shift,
                           SeriesDialog& series, NotesWindow& notesWindow, const DialogBase& main)
    : DialogBase(desktop, "Output"),
      S(session),
      Ini(settings),
      plot(mainPlot),
      shiftDialog(shift),
      seriesDialog(series),
      notes(notesWindow),
      mainWindow(main) {
  Width = 430;
  Height = 330;
  reg(Pages, "Pages", ControlKind::PageControl).itemIndex = ToFileIndex;
  reg(ToFile, "ToFile", ControlKind::Page, "Pages").caption = "To File";
  reg(ToPrinter, "ToPrinter", ControlKind::Page, "Pages").caption = "To Printer";
  reg(FID_Intensity, "FID_Intensity", ControlKind::Page, "Pages").caption = "Intensities";

  // "To File"
  reg(DirLabel, "DirLabel", ControlKind::Label, "ToFile").caption = "Directory = ";
  reg(Out_Dir, "Out_Dir", ControlKind::Edit, "ToFile");
  reg(BmpBox, "BmpBox", ControlKind::GroupBox, "ToFile").caption = "To bit map file";
  reg(BmpNameLabel, "BmpNameLabel", ControlKind::Label, "BmpBox").caption = "File =";
  reg(bmp_file_name, "bmp_file_name", ControlKind::Edit, "BmpBox").text = "*.png";
  bmp_file_name.hint = "PNG; BMP, SVG or PDF when the name ends so";
  reg(BmpBrowse, "BmpBrowse", ControlKind::Button, "BmpBox").caption = "Browse...";
  reg(Bmp_save, "Bmp_save", ControlKind::Button, "BmpBox").caption = "Save";
  reg(AsciiBox, "AsciiBox", ControlKind::GroupBox, "ToFile").caption = "To a file";
  reg(spc_format, "spc_format", ControlKind::RadioGroup, "AsciiBox").caption = "Format";
  spc_format.items = SpcItems;
  spc_format.columns = 2;
  spc_format.itemIndex = 0;
  reg(AsIsBox, "AsIsBox", ControlKind::CheckBox, "AsciiBox").caption = "As it is";
  reg(ProcessAllBox, "ProcessAllBox", ControlKind::CheckBox, "AsciiBox").caption = "Process all";
  reg(SymmetrizeBox, "SymmetrizeBox", ControlKind::CheckBox, "AsciiBox").caption = "Symmetrize";
  reg(SymCenterEdit, "SymCenterEdit", ControlKind::Edit, "AsciiBox").keyFilter = "0123456789.";
  // The FID's frequency offset and culling, on a line of their own.
  reg(FidPanel, "FidPanel", ControlKind::Panel, "AsciiBox");
  reg(OffsetLabel, "OffsetLabel", ControlKind::Label, "FidPanel").caption = "Offset =";
  reg(OffsetEdit, "OffsetEdit", ControlKind::Edit, "FidPanel").text = "0";
  OffsetEdit.keyFilter = "0123456789-.";
  reg(OffsetUnit, "OffsetUnit", ControlKind::Label, "FidPanel").caption = "Hz";
  FidPanel.visible = OffsetLabel.visible = OffsetEdit.visible = OffsetUnit.visible = false;
  reg(CullLabel, "CullLabel", ControlKind::Label, "FidPanel").caption = "Cull each ";
  reg(CullEdit, "CullEdit", ControlKind::Edit, "FidPanel").text = "0";
  CullEdit.keyFilter = "0123456789";
  CullEdit.hint = "2 means leave 1,3,5,...";
  reg(CullUnit, "CullUnit", ControlKind::Label, "FidPanel").caption = "points";
  reg(SpcNameLabel, "SpcNameLabel", ControlKind::Label, "AsciiBox").caption = "File =";
  reg(spc_file_name, "spc_file_name", ControlKind::Edit, "AsciiBox").text = "*.spc";
  reg(SpcBrowse, "SpcBrowse", ControlKind::Button, "AsciiBox").caption = "Browse...";
  reg(spc_save, "spc_save", ControlKind::Button, "AsciiBox").caption = "Save";

  // "To Printer"
  reg(OriginBox, "OriginBox", ControlKind::GroupBox, "ToPrinter").caption = "Origin";
  reg(OriginXLabel, "OriginXLabel", ControlKind::Label, "OriginBox").caption = "X =";
  reg(Origin_X, "Origin_X", ControlKind::Edit, "OriginBox").text = "0.0";
  reg(OriginXUnit, "OriginXUnit", ControlKind::Label, "OriginBox").caption = "cm";
  reg(OriginYLabel, "OriginYLabel", ControlKind::Label, "OriginBox").caption = "Y =";
  reg(Origin_Y, "Origin_Y", ControlKind::Edit, "OriginBox").text = "0.0";
  reg(OriginYUnit, "OriginYUnit", ControlKind::Label, "OriginBox").caption = "cm";
  // The origin may lie up to 2 cm (0.5 cm) outside the margins, so "-" can be typed too.
  Origin_X.keyFilter = Origin_Y.keyFilter = "0123456789.-";
  reg(OrientationGrp, "OrientationGrp", ControlKind::RadioGroup, "ToPrinter").caption = "Orientation";
  OrientationGrp.items = {"Portrait", "Landscape"};
  OrientationGrp.itemIndex = 1;
  reg(SizeBox, "SizeBox", ControlKind::GroupBox, "ToPrinter").caption = "Size";
  reg(SizeXLabel, "SizeXLabel", ControlKind::Label, "SizeBox").caption = "X =";
  reg(Size_X, "Size_X", ControlKind::Edit, "SizeBox").text = "10.0";
  reg(SizeXUnit, "SizeXUnit", ControlKind::Label, "SizeBox").caption = "cm";
  reg(SizeYLabel, "SizeYLabel", ControlKind::Label, "SizeBox").caption = "Y =";
  reg(Size_Y, "Size_Y", ControlKind::Edit, "SizeBox").text = "10.0";
  reg(SizeYUnit, "SizeYUnit", ControlKind::Label, "SizeBox").caption = "cm";
  Size_X.keyFilter = Size_Y.keyFilter = "0123456789.";
  Size_X.hint = Size_Y.hint = "Empty: as large as the paper allows";
  reg(PenBox, "PenBox", ControlKind::GroupBox, "ToPrinter").caption = "Pen Width";
  reg(PenWidth, "PenWidth", ControlKind::ComboBox, "PenBox");
  PenWidth.items = {"2", "4", "6", "8", "10", "12", "14"};
  PenWidth.itemIndex = 3;
  PenWidth.text = "8";
  PenWidth.keyFilter = "0123456789";
  reg(Mode, "Mode", ControlKind::RadioGroup, "ToPrinter").caption = "Mode";
  Mode.items = {"As it is", "Fine"};
  Mode.itemIndex = 0;
  reg(PreviewBtn, "PreviewBtn", ControlKind::Button, "ToPrinter").caption = "Preview";

  // "Intensities"
  reg(IntensityBox, "IntensityBox", ControlKind::GroupBox, "FID_Intensity").caption = "Sum FID absolute intensities";
  reg(FromLabel, "FromLabel", ControlKind::Label, "IntensityBox").caption = "from";
  reg(FID_P1_Edit, "FID_P1_Edit", ControlKind::Edit, "IntensityBox").text = "1";
  reg(ToLabel, "ToLabel", ControlKind::Label, "IntensityBox").caption = "to";
  reg(FID_P2_Edit, "FID_P2_Edit", ControlKind::Edit, "IntensityBox").text = "2";
  FID_P1_Edit.hint = FID_P2_Edit.hint = "Point number";
  FID_P1_Edit.keyFilter = FID_P2_Edit.keyFilter = "0123456789-.";
  reg(IntensityLabel, "IntensityLabel", ControlKind::Label, "IntensityBox").caption = "Intensity = ";
  reg(FID_Intensity_Label, "FID_Intensity_Label", ControlKind::Label, "IntensityBox");
  FID_Intensity_Label.hint = "Click: to the notes";
  reg(ProcessAll_Btn, "ProcessAll_Btn", ControlKind::Button, "IntensityBox").caption = "Process All";
  reg(InitialLabel, "InitialLabel", ControlKind::Label, "IntensityBox").caption = "Initial =";
  reg(InitialEdit, "InitialEdit", ControlKind::Edit, "IntensityBox").text = "1.0";
  reg(StepLabel, "StepLabel", ControlKind::Label, "IntensityBox").caption = "Step     =";
  reg(StepEdit, "StepEdit", ControlKind::Edit, "IntensityBox").text = "1.0";
  InitialEdit.keyFilter = StepEdit.keyFilter = "0123456789-.";

  reg(OKBtn, "OKBtn", ControlKind::Button).caption = "Close";
  OKBtn.modalOk = true;

  // --- handlers ---
  Bmp_save.OnClick = [this] { Bmp_saveClick(); };
  BmpBrowse.OnClick = [this] { BrowseClick(bmp_file_name, "Pictures|*.png;*.svg;*.pdf;*.bmp|All files|*.*"); };
  SpcBrowse.OnClick = [this] { BrowseClick(spc_file_name, "Spectrum and FID files|*.spc;*.dat;*.smd;*.sm2d|All files|*.*"); };
  bmp_file_name.OnEnter = [this] { Bmp_saveClick(); };
  spc_format.OnClick = [this] { spc_formatClick(); };
  AsIsBox.OnClick = [this] { AsIsBoxClick(); };
  ProcessAllBox.OnClick = [this] { ProcessAllBoxClick(); };
  SymCenterEdit.OnEnter = [this] { SymCenterEditEnter(); };
  spc_file_name.OnChange = [this] { FName_Modified = true; };
  spc_file_name.OnEnter = [this] { spc_saveClick(); };
  spc_save.OnClick = [this] { spc_saveClick(); };
  for (Control* c : {&Origin_X, &Origin_Y, &Size_X, &Size_Y}) c->OnEnter = [this] { Check_Values(); };
  PreviewBtn.OnClick = [this] { PreviewBtnClick(); };
  FID_P1_Edit.OnEnter = FID_P2_Edit.OnEnter = [this] { Integ_FID(); };
  FID_Intensity_Label.OnClick = [this] { FID_Intensity_LabelClick(); };
  ProcessAll_Btn.OnClick = [this] { ProcessAll_BtnClick(); };
  OKBtn.OnClick = [this] { OKBtnClick(); };
}

PrintDevice* OutputDialog::Printer() const { return S.Printer_Exist ? D.Printer() : nullptr; }

bool OutputDialog::IsSpectrum() const { return S.status == status_type::SPEC; }

void OutputDialog::FormShow() {
  const DialogBase& F = mainWindow;
  Left = F.Left + F.Width / 2;
  Top = F.Top + 20;
  Reset_Notebook();
  // The folder chosen at the last save on this data set, else the data set's own.
  const std::string kept = Ini.ReadString(Section, "Folder", "");
  const bool same = !S.DataFile.empty() && Ini.ReadString(Section, "Folder of", "") == S.DataFile;
  std::string dir = same && !kept.empty() && DirectoryExists(kept) ? kept : DataSetFolder();
  if (dir.empty() || dir.back() != '/') dir += '/';
  Out_Dir.text = dir;
}

void OutputDialog::Reset_Notebook() {
  const bool fid = S.status == status_type::FID;
  const bool series = S.todat > 1;
  // 1. what shows for this kind of data
  ResetCheckBox();
  FID_Intensity.visible = fid;
  InitialLabel.visible = InitialEdit.visible = StepLabel.visible = StepEdit.visible = fid && series;
  FID_Intensity_Label.caption.clear();
  ProcessAll_Btn.visible = series;
  // 2. the layouts offered
  spc_format.items = fid ? FidItems : SpcItems;
  spc_format.itemIndex = 0;
  // 3. the stored printer settings (read for an FID too, so that "Close" writes them back as
  // they were) and, for a spectrum, the stored layout
  Origin_X.text = Ini.ReadString(Section, "X Oigin", "0.0");
  Origin_Y.text = Ini.ReadString(Section, "Y Origin", "0.0");
  Size_X.text = Ini.ReadString(Section, "X Size", "");
  Size_Y.text = Ini.ReadString(Section, "Y Size", "");
  OrientationGrp.itemIndex = Ini.ReadInteger(Section, "Paper orientation", 1) == 0 ? 0 : 1;
  PenWidth.text = Ini.ReadString(Section, "Pen Width", "8");
  const auto pen = std::find(PenWidth.items.begin(), PenWidth.items.end(), PenWidth.text);
  PenWidth.itemIndex = pen == PenWidth.items.end() ? -1 : static_cast<int>(pen - PenWidth.items.begin());
  Mode.itemIndex = Ini.ReadInteger(Section, "Mode", 0) == 1 ? 1 : 0;
  if (!fid) spc_format.itemIndex = static_cast<int>(SpcFormatFromName(Ini.ReadString(Section, "SPC file format", "Sequential")));
  if (Printer()) {
    double v = 0;
    if (StrToFloatStrict(Origin_X.text, v)) Xorigin = v;
    if (StrToFloatStrict(Origin_Y.text, v)) Yorigin = v;
    if (StrToFloatStrict(Size_X.text, v)) Xsize = v;  // empty: worked out for the paper
    if (StrToFloatStrict(Size_Y.text, v)) Ysize = v;
    long long p = 0;
    if (StrToIntStrict(PenWidth.text, p) && p > 0) PWidth = static_cast<int>(p);
  } else {
    OrientationGrp.itemIndex = 1;
  }
  ResetCheckBox();
  // 4. file names
  Reset_Names();
  // 5. printing is for spectra
  ToPrinter.visible = !fid && Printer() != nullptr;
  const Control* pages[] = {&ToFile, &ToPrinter, &FID_Intensity};
  if (!pages[std::clamp(Pages.itemIndex, 0, 2)]->visible) Pages.itemIndex = ToFileIndex;
}

void OutputDialog::ResetCheckBox() {
  const bool spec = IsSpectrum();
  const int f = spc_format.itemIndex;
  AsIsBox.visible = spec;
  SymmetrizeBox.visible = SymCenterEdit.visible = spec && f >= 0 && f <= 2;
  if (SymmetrizeBox.visible) {
    SymCenterEdit.text = I(S.points / 2 + 1);
    SymmetrizeBox.checked = false;
  }
  // A whole series goes out as spectra (each FID processed as the one on screen) or as FIDs.
  ProcessAllBox.visible = S.todat > 1 && !S.Two_Dim;
  ProcessAllBox.checked = false;
  FidPanel.visible = OffsetLabel.visible = OffsetEdit.visible = OffsetUnit.visible = !spec;
  CullLabel.visible = CullEdit.visible = CullUnit.visible = !spec;
  Changed();
}

void OutputDialog::Out_Ini() {
  Ini.WriteString(Section, "X Oigin", Origin_X.text);
  Ini.WriteString(Section, "X Size", Size_X.text);
  Ini.WriteString(Section, "Y Origin", Origin_Y.text);
  Ini.WriteString(Section, "Y Size", Size_Y.text);
  Ini.WriteInteger(Section, "Paper orientation", OrientationGrp.itemIndex == 0 ? 0 : 1);
  Ini.WriteString(Section, "Pen Width", PenWidth.text);
  Ini.WriteInteger(Section, "Mode", Mode.itemIndex == 1 ? 1 : 0);
  // The format index names a spectrum layout only while the data are a spectrum.
  if (IsSpectrum())
    Ini.WriteString(Section, "SPC file format", SpcFormatName(static_cast<SpcFormat>(std::clamp(spc_format.itemIndex, 0, 4))));
  std::string why;
  if (!Ini.UpdateFile(&why)) D.ShowMessage("The settings cannot be saved.\n" + Ini.FileName() + ": " + why);
}

void OutputDialog::OKBtnClick() { Out_Ini(); }

void OutputDialog::Check_Values() {
  range_error = false;
  PrintDevice* P = Printer();
  if (!P) return;
  auto message = [this](const std::string& m) {
    range_error = true;
    D.ShowMessage(m);
  };
  // 1. the page of the printer in the chosen orientation, at its real resolution
  P->SetLandscape(OrientationGrp.itemIndex == 1);
  page_height = P->PageHeight();
  page_width = P->PageWidth();
  if (P->PixelsPerInch() > 0) S.DPcm = P->DPcm();
  const double DPcm = S.DPcm;
  // 2. pen width
  long long pen = 0;
  double penf = 0;
  if (StrToIntStrict(PenWidth.text, pen) && pen > 0) {
    PWidth = static_cast<int>(pen);
  } else if (StrToFloatStrict(PenWidth.text, penf) && penf >= 1) {
    PWidth = static_cast<int>(Round(penf));
  } else {
    PWidth = 8;
    PenWidth.text = "8";
    PenWidth.itemIndex = 3;
    range_error = true;
  }
  // 3.-4. origin
  if (!StrToFloatStrict(Origin_X.text, Xorigin)) {
    Xorigin = 0;
    Origin_X.text = "0.0";
    range_error = true;
  }
  if (!StrToFloatStrict(Origin_Y.text, Yorigin)) {
    Yorigin = 0;
    Origin_Y.text = "0.0";
    range_error = true;
  }
  if (Xorigin < -2) {
    Xorigin = -2;
    Origin_X.text = "-2.0";
    message("X origin exceeds the range!");
  }
  if (Yorigin < -0.5) {
    Yorigin = -0.5;
    Origin_Y.text = "-0.5";
    message("Y origin exceeds the range!");
  }
  // 5. size; an empty size fills the page inside the margins: 2 cm left and 3 cm below for the
  // axis (as the origin counts), 1 cm right and 1.5 cm above for the tallest peaks' labels
  const bool fillX = Trim(Size_X.text).empty(), fillY = Trim(Size_Y.text).empty();
  if (fillX) {
    Xsize = page_width / DPcm - (Xorigin + 2) - 1;
  } else if (!StrToFloatStrict(Size_X.text, Xsize)) {
    Xsize = 15;
    range_error = true;
  }
  if (fillY) {
    Ysize = page_height / DPcm - (Yorigin + 3) - 1.5;
  } else if (!StrToFloatStrict(Size_Y.text, Ysize)) {
    Ysize = 15;
    range_error = true;
  }
  for (double* v : {&Xsize, &Ysize}) {
    if (*v <= 0) *v = 10;
    if (*v > 40) *v = 40;
  }
  if (Xorigin > 20) {
    Xorigin = 20;
    Origin_X.text = "20.0";
  }
  if (Yorigin > 20) {
    Yorigin = 20;
    Origin_Y.text = "20.0";
  }
  // 6. the box in printer pixels
  XM = static_cast<std::int32_t>(Round(DPcm * Xsize));
  YM = static_cast<std::int32_t>(Round(DPcm * Ysize));
  XO = static_cast<std::int32_t>(Round((Xorigin + 2) * DPcm));
  YO = static_cast<std::int32_t>(Round((Yorigin + 3) * DPcm));
  // 7.-8. a box that does not fit goes to the margins, as large as the page allows
  if (XO + XM > page_width - Round(0.5 * DPcm)) {
    XO = static_cast<std::int32_t>(Round(2 * DPcm));
    XM = static_cast<std::int32_t>(page_width - Round(2.6 * DPcm));
    Xsize = XM / DPcm;
    Xorigin = 0;
    Origin_X.text = "0.0";
    message("X exceed the range!!");
  }
  if (YO + YM > page_height - Round(0.5 * DPcm)) {
    YO = static_cast<std::int32_t>(Round(3 * DPcm));
    YM = static_cast<std::int32_t>(page_height - Round(3.6 * DPcm));
    Ysize = YM / DPcm;
    Yorigin = 0;
    Origin_Y.text = "0.0";
    message("Y exceed the range!!");
  }
  // 9. sizes as used; a size left empty stays so, following the paper
  if (!fillX || range_error) Size_X.text = fixed2(Xsize);
  if (!fillY || range_error) Size_Y.text = fixed2(Ysize);
  // 10. from here on YO counts from the top of the page
  YO = page_height - YO;
  Changed();
}

void OutputDialog::PreviewBtnClick() {
  if (!Printer()) {
    D.ShowMessage("Printer is not installed!");
    return;
  }
  Check_Values();
  if (range_error) return;
  PreviewDialog P(S, D, plot, *this);
  if (P.ShowModal() != ModalResult::OK) return;
  if (Print_Out(P)) Close(ModalResult::OK);
}

void OutputDialog::AdoptPrinter() {
  PrintDevice* P = Printer();
  if (!P) return;
  const double before = S.DPcm;
  OrientationGrp.itemIndex = P->Landscape() ? 1 : 0;
  Check_Values();
  // Annotations are kept in printer pixels: on a printer of another resolution they move with it.
  const double ratio = before > 0 ? S.DPcm / before : 1;
  if (std::fabs(ratio - 1) > 1e-12) {
    RTextOut& T = S.Text_Out;
    for (int k = 1; k <= T.count; ++k) {
      T.texts[k].x = static_cast<std::int32_t>(Round(T.texts[k].x * ratio));
      T.texts[k].y = static_cast<std::int32_t>(Round(T.texts[k].y * ratio));
    }
  }
}

bool OutputDialog::Print_Out(PreviewDialog& P) {
  PrintDevice* dev = Printer();
  if (!dev) return false;
  PreviewBtn.enabled = false;
  scl = 1;
  P.Calc_Spec();
  bool ok = false;
  std::string error;
  {
    PrintJob job(*dev);
    if (Canvas* C = job.canvas()) {
      C->setPen(0x000000, PWidth);
      C->setBrush(0xFFFFFF, BrushStyle::Clear);
      P.Print_Spec(*C);
      P.Print_Axis(*C);
      P.Print_Marks(*C);
      ok = job.End();
    }
    error = job.error();
  }
  if (!ok) D.ShowMessage("Printing failed: nothing was printed.\n" + dev->Target() + ": " + error);
  Out_Ini();
  PreviewBtn.enabled = true;
  for (Control* c : {&Origin_X, &Origin_Y, &Size_X, &Size_Y, &OrientationGrp, &PenWidth, &Mode}) c->enabled = true;
  Changed();
  return ok;
}

}  // namespace sorvel
