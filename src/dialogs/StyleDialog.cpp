/*
 * Runs the Styles dialog and keeps the program's settings file. DefaultSetup reads the file into
 * the session and the dialog's controls at start, and Out_Ini writes them back through
 * writeSettings. The click handlers change the session and redraw the main plot through Plot1D and
 * the desktop. MainWindow is dereferenced unchecked by DefaultSetup, Out_Ini, Reset_Image and
 * SameSizeBtnClick, so it must be set before they run. Colour slot 9 holds the chosen background
 * and slot 0 the one in use, and NotXorColors is derived from them.
 */
#include "dialogs/StyleDialog.h"

#include <cstdlib>
#include <stdexcept>

#include "basics/Color.h"
#include "basics/Numbers.h"
#include "basics/Paths.h"
#include "basics/TextFormat.h"
#include "dialogs/MainWindowLogic.h"
#include "dialogs/OtherCopies.h"
#include "display/Canvas.h"
#include "display/Plot1D.h"
#include "session/FidReader.h"
#include "io/IniFile.h"

namespace sorvel {

namespace {

// Each entry is a label and its patterns joined by "|"; join puts "|" between entries, so
// join({kCMX, kALS}) gives "CMX|*.cmp;*.2dp|ALS|*.als".
const std::string kCMX = "CMX|*.cmp;*.2dp";
const std::string kYours = "Yours|*.smd;*.sm2p;*.2dp;*.opp";
const std::string kOthers = "Others|*.dx;*.jdx;*.tnt";
const std::string kJeol = "Jeol|*.gxp;*.2dp;*.jdf";
const std::string kALS = "ALS|*.als";
// The spectrometers' own names too: a data set opens from its acqus, fid or ser, or procpar.
const std::string kDMX = "DMX|*.dmp;*.2dp;acqus;fid;ser";
const std::string kVNMR = "VNMR|*.vnp;*.2dp;procpar;fid";

std::string join(std::initializer_list<std::string> parts) {
  std::string r;
  for (const auto& p : parts) r += (r.empty() ? "" : "|") + p;
  return r;
}

// The entry names of a filter ("CMX|*.cmp|Yours|*.smd" -> "CMX|Yours").
std::string FilterLabels(const std::string& filter) {
  std::string r, cur;
  int field = 0;
  for (char ch : filter + "|") {
    if (ch != '|') {
      cur += ch;
      continue;
    }
    if (field++ % 2 == 0) r += cur + "|";
    cur.clear();
  }
  return r;
}

// The text the settings file keeps for "Unit", indexed by Axis_Unit.
const std::array<const char*, 4> kUnitText = {"ppm", "kHz", "Hz", "point"};
const std::array<const char*, 3> kPlotModeText = {"Coarse", "Normal", "Fine"};

// Stored in the file to mean that no favourite editor is set.
constexpr const char* kDefaultEditorText = "Notepad.exe";

}  // namespace

// Indexed like FidStyleFilters and the FidStyle radio group.
const std::array<std::string, 8> StyleDialog::FidStyleCaptions = {
    "Chemagn CMX", "JEOL GX,\xCE\x94", "JEOL ALS", "User (*.smd)", "User (*.sm2p/opp)",
    "Bruker DMX", "Varian VNMR", "Others (*.dx/*.tnt)"};

// Each style's list opens with its own entry. Styles 3 and 4 give the same string, so a filter
// read from the file is matched to 3 and never to 4.
const std::array<std::string, 8> StyleDialog::FidStyleFilters = {
    join({kCMX, kYours, kOthers, kJeol, kALS}),  join({kJeol, kCMX, kYours, kOthers, kALS}),
    join({kALS, kCMX, kJeol, kYours, kOthers}),  join({kYours, kCMX, kOthers, kJeol, kDMX}),
    join({kYours, kCMX, kOthers, kJeol, kDMX}),  join({kDMX, kYours, kCMX, kJeol, kOthers}),
    join({kVNMR, kYours, kCMX, kJeol, kOthers}), join({kOthers, kCMX, kYours, kJeol, kALS})};

// Slots match S.Colors; 0 and 9 both hold the background, and DefaultBtnClick restores from here.
const std::array<Color, 10> StyleDialog::DefaultColors = {
    0xFFFFFF,  // 0 background
    0x00FFFF,  // 1 baseline (yellow)
    0x0000FF,  // 2 cursor (red)
    0xFF00FF,  // 3 expand (magenta)
    0x00FF00,  // 4 area (green)
    0xFF0000,  // 5 set baseline (blue)
    0x00FF00,  // 6 phase centre (green)
    0xFFFF00,  // 7 connecting line of dot mode (cyan)
    0x000000,  // 8 drawing colour (black)
    0xFFFFFF,  // 9 background as chosen
};

StyleDialog::StyleDialog(Session& session, Desktop& desktop, IniFile& settings, Plot1D& mainPlot,
                         std::string executable)
    : DialogBase(desktop, "Styles"), S(session), Ini(settings), plot(mainPlot), exePath(std::move(executable)) {
  HelpContext = 2;
  // Each control is registered under its parent's name, which builds the tree: three pages under
  // PageControl1, with the radios under EditorGrp.
  reg(PageControl1, "PageControl1", ControlKind::PageControl).itemIndex = 0;
  reg(StylesPage, "StylesPage", ControlKind::Page, "PageControl1").caption = "Styles";
  reg(GraphicPage, "GraphicPage", ControlKind::Page, "PageControl1").caption = "Graphic";
  reg(OptionsPage, "OptionsPage", ControlKind::Page, "PageControl1").caption = "Options";

  reg(FidStyle, "FidStyle", ControlKind::RadioGroup, "StylesPage").caption = "FID style";
  FidStyle.items.assign(FidStyleCaptions.begin(), FidStyleCaptions.end());
  FidStyle.columns = 2;
  FidStyle.itemIndex = 0;
  reg(FID_Plot, "FID_Plot", ControlKind::RadioGroup, "StylesPage").caption = " FID to show ";
  FID_Plot.items = {"Real", "Imag", "Both"};
  reg(U_axis, "U_axis", ControlKind::RadioGroup, "StylesPage").caption = " Unit ";
  U_axis.items = {"ppm", "kHz", "Hz", "point"};
  reg(FontBtn, "FontBtn", ControlKind::Button, "StylesPage").caption = "Font";
  FontBtn.hint = "Font of the axis";
  reg(AbsOffsetBox, "AbsOffsetBox", ControlKind::CheckBox, "StylesPage").caption = "Absolute Offset ";
  reg(EditorGrp, "EditorGrp", ControlKind::GroupBox, "StylesPage").caption = " Editor for parameter files ";
  // No Notepad here: the default is the user's editor from the environment or the desktop's.
  reg(DefaultEditor, "DefaultEditor", ControlKind::Radio, "EditorGrp").caption =
      "Default editor ($VISUAL, $EDITOR or the desktop's)";
  DefaultEditor.checked = true;
  reg(FavoriteEditor, "FavoriteEditor", ControlKind::Radio, "EditorGrp").caption = "My favorite editor";
  reg(FavoriteEdit, "FavoriteEdit", ControlKind::Edit, "EditorGrp");
  FavoriteEdit.hint = "Path or name of your editor";

  reg(ColorGrp, "ColorGrp", ControlKind::RadioGroup, "GraphicPage").caption = " Color ";
  ColorGrp.items = {"Baseline", "Cursor", "Expand", "Area", "Set baseline", "Phase center",
                    "For \"Dot\"", "For \"Line\"", "Canvas"};
  ColorGrp.columns = 2;
  reg(G_Mode, "G_Mode", ControlKind::RadioGroup, "GraphicPage").caption = " Points ";
  G_Mode.items = {"Coarse", "Normal", "Fine"};
  reg(P_Mode, "P_Mode", ControlKind::RadioGroup, "GraphicPage").caption = " Plot Mode ";
  P_Mode.items = {"line", "dot"};
  reg(DefaultBtn, "DefaultBtn", ControlKind::Button, "GraphicPage").caption = "Default Color";

  reg(ShowCursorBox, "ShowCursorBox", ControlKind::CheckBox, "OptionsPage").caption = "Always show the cursor line?";
  reg(ShowHintBox, "ShowHintBox", ControlKind::CheckBox, "OptionsPage").caption = "Show Hint?";
  ShowHintBox.checked = true;
  reg(AutoYBox, "AutoYBox", ControlKind::CheckBox, "OptionsPage").caption = "Automatic Y when > or <  clicked?";
  AutoYBox.hint = "Automatic Y-scaling when < and > buttons are pressed";
  AutoYBox.enabled = false;
  reg(ThinFIDBox, "ThinFIDBox", ControlKind::CheckBox, "OptionsPage").caption = "Thin down the FID on screen to 512?";
  reg(EqualPhaseCheckBox, "EqualPhaseCheckBox", ControlKind::CheckBox, "OptionsPage").caption =
      "Equal phases for the = button";

  reg(OKBtn, "OKBtn", ControlKind::Button).caption = "OK";
  OKBtn.modalOk = true;
  reg(CancelBtn, "CancelBtn", ControlKind::Button).caption = "Cancel";
  CancelBtn.modalCancel = true;
  reg(SameSizeBtn, "SameSizeBtn", ControlKind::Button).caption = "Same size";
  SameSizeBtn.hint = "Give other running copies this window's size";

  FontBtn.OnClick = [this] { FontBtnClick(); };
  ColorGrp.OnClick = [this] { ColorGrpClick(); };
  DefaultBtn.OnClick = [this] { DefaultBtnClick(); };
  ShowCursorBox.OnClick = [this] { ShowCursorBoxClick(); };
  ShowHintBox.OnClick = [this] { ShowHintBoxClick(); };
  AutoYBox.OnClick = [this] { AutoYBoxClick(); };
  ThinFIDBox.OnClick = [this] { ThinFIDBoxClick(); };
  EqualPhaseCheckBox.OnClick = [this] { EqualPhaseCheckBoxClick(); };
  AbsOffsetBox.OnClick = [this] { AbsOffsetBoxClick(); };
  OKBtn.OnClick = [this] { OKBtnClick(); };
  SameSizeBtn.OnClick = [this] { SameSizeBtnClick(); };
  Width = 520;
  Height = 380;
}

void StyleDialog::DefaultSetup() {
  MainWindowLogic& F = *MainWindow;

  // 1. printer resolution for fonts, ticks and dashes on paper
  if (auto dpi = D.PrinterPixelsPerInch(); dpi && *dpi > 0) {
    S.Printer_Exist = true;
    S.DPcm = *dpi / 2.54;
  } else {
    S.Printer_Exist = false;
    S.DPcm = 600 / 2.54;
  }

  // 2. window position: a position on a monitor that is gone comes back on screen
  const ScreenRect vs = D.VirtualScreen();
  // Read as long long so the comparisons with the virtual screen cannot overflow: with vs.left 0
  // and width 1920, a saved Left of 2500 becomes 20.
  long long top = Ini.ReadInteger("Form", "Top", 20);
  long long left = Ini.ReadInteger("Form", "Left", 20);
  if (left < vs.left || left > static_cast<long long>(vs.left) + vs.width) left = 20;
  if (top > static_cast<long long>(vs.top) + vs.height || top < vs.top) top = 20;
  F.Top = static_cast<int>(top);
  F.Left = static_cast<int>(left);
  const long long w = Ini.ReadInteger("Form", "Width", 600);
  const long long h = Ini.ReadInteger("Form", "Height", 400);
  // Absurd sizes from a damaged file would make a window nobody can use.
  F.Width = (w >= 100 && w <= 100000) ? static_cast<int>(w) : 600;
  F.Height = (h >= 100 && h <= 100000) ? static_cast<int>(h) : 400;

  // 3. folder and filter of the open dialog
  S.FID_Dir = Ini.ReadString("Form", "FID directory", ResourceDirOf(exePath));
  // The default is style 0's filter.
  S.FID_Filter = Ini.ReadString("Style", "Machine", FidStyleFilters[0]);
  FidStyle.itemIndex = 0;
  bool known = false;
  // An exact match is looked for first; index 4 is left out because its string is the same as 3's.
  for (int k : {0, 1, 2, 5, 3, 6, 7}) {
    if (S.FID_Filter == FidStyleFilters[k]) {
      FidStyle.itemIndex = k;
      known = true;
      break;
    }
  }
  // A filter saved before the spectrometers' own file names joined it: the same entries in the
  // same order are that style, and it gets today's patterns.
  for (int k : {0, 1, 2, 5, 3, 6, 7}) {
    // Runs only without an exact match. A saved filter whose labels read
    // "DMX|Yours|CMX|Jeol|Others|" matches style 5 and gets that style's current patterns. With no
    // label match, the filter stays as read and the style stays 0.
    if (known || FilterLabels(S.FID_Filter) != FilterLabels(FidStyleFilters[k])) continue;
    FidStyle.itemIndex = k;
    S.FID_Filter = FidStyleFilters[k];
    break;
  }

  // 4. styles
  S.Reset_Y_When_Phasing = Ini.ReadBool("Style", "Reset Y when phasing", false);
  S.Show_All = Ini.ReadBool("Style", "Show all points when phasing", false);
  S.Plot_Mode = Ini.ReadString("Style", "Line mode", "line") == "line" ? sorvel::P_Mode::line : sorvel::P_Mode::dot;
  const std::string pm = Ini.ReadString("Style", "Plot mode", "Fine");
  // Coarse gives 0, Normal 1, and any other text 2.
  S.Gmode = pm == "Coarse" ? 0 : pm == "Normal" ? 1 : 2;
  const long long fp = Ini.ReadInteger("Style", "FID to show", 0);
  // A value outside 0..2 becomes 0.
  S.FPmode = (fp >= 0 && fp <= 2) ? static_cast<int>(fp) : 0;
  S.HideMode = Ini.ReadBool("Style", "Expand window keep showing", false);
  S.AutoY = Ini.ReadBool("Style", "Auto Y scaling when > and <", false);
  AutoYBox.checked = S.AutoY;
  S.ShowShiftLine = Ini.ReadBool("Style", "Show cursor line", true);
  ShowCursorBox.checked = S.ShowShiftLine;
  S.DrawBaseLine = Ini.ReadBool("Style", "Show baseline", false);

  // 5. editor
  // The file's "Notepad.exe" means "no favourite": the box then stays empty.
  FavoriteEdit.text = Ini.ReadString("Style", "Favorite Editor", kDefaultEditorText);
  if (FavoriteEdit.text == kDefaultEditorText) FavoriteEdit.text.clear();
  // The favourite radio is checked only when EditorExists finds the text, so a program that is no
  // longer there falls back to the default editor.
  const bool fav = EditorExists(FavoriteEdit.text);
  FavoriteEditor.checked = fav;
  DefaultEditor.checked = !fav;

  // 6. options
  ShowHintBox.checked = Ini.ReadBool("Style", "Show Hint", true);
  ThinFIDBox.checked = Ini.ReadBool("Style", "Thin FID", false);
  S.ThinFID = ThinFIDBox.checked;
  EqualPhaseCheckBox.checked = Ini.ReadBool("Style", "Equal Phase", false);
  S.Equal_Phase = EqualPhaseCheckBox.checked;

  // 7. colours
  auto colour = [&](const char* key, Color def) {
    // Only the low 24 bits are kept; the canvas key fills both background slots.
    return static_cast<Color>(Ini.ReadInteger("Color", key, def)) & 0xFFFFFF;
  };
  S.Colors[0] = S.Colors[9] = colour("Canvas", DefaultColors[0]);
  S.Colors[1] = colour("Baseline", DefaultColors[1]);
  S.Colors[2] = colour("Cursor", DefaultColors[2]);
  S.Colors[3] = colour("Expand", DefaultColors[3]);
  S.Colors[4] = colour("Area", DefaultColors[4]);
  S.Colors[5] = colour("Set baseline", DefaultColors[5]);
  S.Colors[6] = colour("Phase center", DefaultColors[6]);
  S.Colors[7] = colour("For dot", DefaultColors[7]);
  S.Colors[8] = colour("For line", DefaultColors[8]);
  // Called after every colour has been read, since it depends on Colors[9].
  ResetNotXorColor();

  // 8. FID conditioning
  S.AutoDC = Ini.ReadBool("FT", "Auto DC correction", true);
  S.AutoDCRatio = Ini.ReadFloat("FT", "Auto DC ratio", 12.5);
  S.Swap_RI = Ini.ReadBool("FT", "Swap Real/Imag", false);

  // 9. axis unit
  const std::string unit = Ini.ReadString("Axis", "Unit", "ppm");
  // Any text other than ppm, kHz or Hz becomes point.
  S.Uaxis = unit == "ppm" ? Axis_Unit::ppm : unit == "kHz" ? Axis_Unit::kHz
          : unit == "Hz"  ? Axis_Unit::Hz  : Axis_Unit::pointNO;

  // 10. axis font
  S.Axis_Font.Name = Ini.ReadString("Axis", "Font name", "Times New Roman");
  const long long fs = Ini.ReadInteger("Axis", "Font size", 16);
  // Sizes outside 1..500 fall back to 16. Axis_Area is the size times 2.3, rounded: 16 gives 36.8,
  // so 37.
  S.Axis_Font.Size = (fs >= 1 && fs <= 500) ? static_cast<std::int32_t>(fs) : 16;
  S.Axis_Font.Angle = 0;
  Axis_Area = static_cast<std::int32_t>(Round(S.Axis_Font.Size * 2.3));
  // Only the exact text "[fsBold]" makes the font bold.
  S.Axis_Font.Style = Ini.ReadString("Axis", "Font style", "[]") == "[fsBold]" ? "b" : "n";

  // 11. offsets, F1 direction and the contour settings of the 2D window
  S.AbsOffset = Ini.ReadBool("Axis", "Absolute offset", true);
  AbsOffsetBox.checked = S.AbsOffset;
  S.Swap_t1 = Ini.ReadBool("2D", "Swap t1/f1", false);
  S.No_of_Contour[1] = static_cast<std::int32_t>(Ini.ReadInteger("Form2D", "Contour +", 4));
  S.No_of_Contour[2] = static_cast<std::int32_t>(Ini.ReadInteger("Form2D", "Contour -", 0));
  double hi = 0, lo = 0;
  // The contour levels must parse strictly. Otherwise DefaultSetup throws runtime_error, with the
  // settings read so far already in the session.
  if (!StrToFloatStrict(Ini.ReadString("Form2D", "Highest", "0.8"), hi) ||
      !StrToFloatStrict(Ini.ReadString("Form2D", "Lowest", "0.2"), lo))
    throw std::runtime_error("Initialization error!!");
  S.UpperLevel = hi;
  S.LowerLevel = lo;

  // 12.
  S.plot_point = S.ImageWidth;
}

// Writes back the keys DefaultSetup reads except the Form2D contour settings. The canvas is
// written from Colors[0], which DefaultSetup reads into both slots 0 and 9.
void StyleDialog::Out_Ini() {
  const MainWindowLogic& F = *MainWindow;
  Ini.WriteInteger("Form", "Top", F.Top);
  Ini.WriteInteger("Form", "Left", F.Left);
  Ini.WriteInteger("Form", "Width", F.Width);
  Ini.WriteInteger("Form", "Height", F.Height);
  Ini.WriteString("Form", "FID directory", S.FID_Dir);
  Ini.WriteString("Style", "Machine", S.FID_Filter);
  Ini.WriteBool("Style", "Reset Y when phasing", S.Reset_Y_When_Phasing);
  Ini.WriteBool("Style", "Show all points when phasing", S.Show_All);
  Ini.WriteString("Style", "Line mode", S.Plot_Mode == sorvel::P_Mode::line ? "line" : "dot");
  // A Gmode outside 0..2 is written as "Fine", which reads back as 2.
  Ini.WriteString("Style", "Plot mode", kPlotModeText[S.Gmode >= 0 && S.Gmode <= 2 ? S.Gmode : 2]);
  Ini.WriteInteger("Style", "FID to show", S.FPmode);
  Ini.WriteBool("Style", "Expand window keep showing", S.HideMode);
  Ini.WriteBool("Style", "Auto Y scaling when > and <", S.AutoY);
  Ini.WriteBool("Style", "Show cursor line", S.ShowShiftLine);
  Ini.WriteBool("Style", "Show baseline", S.DrawBaseLine);
  // A blank box is written as the default text, which DefaultSetup turns back into an empty box.
  Ini.WriteString("Style", "Favorite Editor", Trim(FavoriteEdit.text).empty() ? kDefaultEditorText : FavoriteEdit.text);
  Ini.WriteBool("Style", "Show Hint", ShowHintBox.checked);
  Ini.WriteBool("Style", "Thin FID", ThinFIDBox.checked);
  Ini.WriteBool("Style", "Equal Phase", EqualPhaseCheckBox.checked);
  Ini.WriteInteger("Color", "Canvas", S.Colors[0]);
  Ini.WriteInteger("Color", "Baseline", S.Colors[1]);
  Ini.WriteInteger("Color", "Cursor", S.Colors[2]);
  Ini.WriteInteger("Color", "Expand", S.Colors[3]);
  Ini.WriteInteger("Color", "Area", S.Colors[4]);
  Ini.WriteInteger("Color", "Set baseline", S.Colors[5]);
  Ini.WriteInteger("Color", "Phase center", S.Colors[6]);
  Ini.WriteInteger("Color", "For dot", S.Colors[7]);
  Ini.WriteInteger("Color", "For line", S.Colors[8]);
  Ini.WriteBool("FT", "Auto DC correction", S.AutoDC);
  Ini.WriteFloat("FT", "Auto DC ratio", S.AutoDCRatio);
  Ini.WriteBool("FT", "Swap Real/Imag", S.Swap_RI);
  Ini.WriteString("Axis", "Unit", kUnitText[static_cast<int>(S.Uaxis) & 3]);
  Ini.WriteString("Axis", "Font name", S.Axis_Font.Name);
  Ini.WriteInteger("Axis", "Font size", S.Axis_Font.Size);
  Ini.WriteString("Axis", "Font style", S.Axis_Font.Style == "b" ? "[fsBold]" : "[]");
  Ini.WriteBool("Axis", "Absolute offset", S.AbsOffset);
  Ini.WriteBool("2D", "Swap t1/f1", S.Swap_t1);
  // The result is not checked here; writeSettings tells the user itself.
  writeSettings();
}

bool StyleDialog::writeSettings() {
  std::string error;
  if (Ini.UpdateFile(&error)) return true;
  // The message appears once for the life of the dialog; later failures only return false.
  if (!saveFailureShown_) {
    saveFailureShown_ = true;
    D.ShowMessage("The settings cannot be saved (" + error + ").");
  }
  return false;
}

void StyleDialog::FormShow() {
  // The radio groups are loaded from the session each time the dialog opens, and the first page is
  // brought to the front.
  G_Mode.itemIndex = S.Gmode;
  U_axis.itemIndex = static_cast<int>(S.Uaxis);
  P_Mode.itemIndex = S.Plot_Mode == sorvel::P_Mode::line ? 0 : 1;
  FID_Plot.itemIndex = S.FPmode;
  if (!S.DataFile.empty()) GetSetFilter();
  PageControl1.itemIndex = 0;
}

void StyleDialog::OKBtnClick() {
  // The old values decide below whether the picture must be rebuilt.
  const Axis_Unit oldUnit = S.Uaxis;
  const int oldG = S.Gmode;
  const sorvel::P_Mode oldP = S.Plot_Mode;
  const int oldF = S.FPmode;
  // An itemIndex of -1 (nothing chosen) keeps the session's value.
  if (FID_Plot.itemIndex >= 0) S.FPmode = FID_Plot.itemIndex;
  if (G_Mode.itemIndex >= 0) S.Gmode = G_Mode.itemIndex;
  if (P_Mode.itemIndex >= 0) S.Plot_Mode = P_Mode.itemIndex == 0 ? sorvel::P_Mode::line : sorvel::P_Mode::dot;
  const Axis_Unit newUnit = (U_axis.itemIndex >= 0 && U_axis.itemIndex <= 3)
                                ? static_cast<Axis_Unit>(U_axis.itemIndex) : oldUnit;
  Set_FID_Filter();
  // The picture is rebuilt when a drawing mode changed or PhaseDlgFlag is set.
  if (S.Gmode != oldG || S.Plot_Mode != oldP || S.FPmode != oldF || S.PhaseDlgFlag) Reset_Image();
  if (newUnit != oldUnit && S.status == status_type::SPEC) {
    // The axis is cleared while the old unit is still in place, then the unit switches, Dim0
    // records it, and the axis is drawn again in the drawing colour.
    if (S.Bitmap) S.Bitmap->setPenColor(S.Colors[8]);
    plot.Clr_Axis();
    S.Uaxis = newUnit;
    S.Dim0.UAxis0 = S.Uaxis;
    plot.Plot_Axis();
    D.Repaint();
  }
}

void StyleDialog::Set_FID_Filter() {
  // An index out of range leaves the filter as it was.
  if (FidStyle.itemIndex >= 0 && FidStyle.itemIndex < static_cast<int>(FidStyleFilters.size()))
    S.FID_Filter = FidStyleFilters[FidStyle.itemIndex];
}

void StyleDialog::GetSetFilter() {
  // The style comes from the data file's lowercased extension; the Bruker and Varian folder masks
  // override it.
  if (S.DataFile.empty()) return;
  const std::string ext = ToLower(ExtractFileExt(S.DataFile));
  int k = -1;
  if (ext == ".cmp") k = 0;
  else if (ext == ".gxp" || ext == ".jdf") k = 1;
  else if (ext == ".als") k = 2;
  else if (ext == ".smd") k = 3;
  else if (ext == ".sm2p" || ext == ".opp") k = 4;
  else if (ext == ".dmp") k = 5;
  else if (ext == ".vnp") k = 6;
  else if (ext == ".tnt" || ext == ".dx" || ext == ".jdx") k = 7;
  if (S.mask == FidReader::BrukerFolder) k = 5;
  else if (S.mask == FidReader::VarianFolder) k = 6;
  // With no match, the open dialog's chosen entry decides: its 1-based index points at label
  // 2*(index-1). With style 0's filter and index 2, parts[2] is "Yours", whose 'Y' gives style 3.
  if (k < 0) {
    // By the first letter of the label of the filter entry chosen in the open dialog.
    std::vector<std::string> parts;
    std::string cur;
    for (char ch : S.FID_Filter) {
      if (ch == '|') {
        parts.push_back(cur);
        cur.clear();
      } else {
        cur += ch;
      }
    }
    parts.push_back(cur);
    const std::size_t at = 2 * static_cast<std::size_t>(OpenDialogFilterIndex - 1);
    if (OpenDialogFilterIndex >= 1 && at < parts.size() && !parts[at].empty()) {
      switch (parts[at][0]) {
        case 'A': k = 2; break;
        case 'C': k = 0; break;
        case 'D': k = 5; break;
        case 'G': k = 1; break;
        case 'Y': k = 3; break;
        default: break;
      }
    }
  }
  // With k still -1 the style stays, and its filter is applied again.
  if (k >= 0) FidStyle.itemIndex = k;
  Set_FID_Filter();
}

void StyleDialog::ResetNotXorColor() {
  // For slots 2..6: c XOR 0xFFFFFF XOR background. XOR-ed onto the background this gives the
  // complement of c, which a not-xor pen shows as c itself. On a white background the value equals
  // c.
  for (int k = 2; k <= 6; ++k) S.NotXorColors[k] = (S.Colors[k] ^ 0xFFFFFF ^ S.Colors[9]) & 0xFFFFFF;
}

void StyleDialog::ClearScreen() { plot.ClearScreen(); }

void StyleDialog::Reset_Image() {
  MainWindowLogic& F = *MainWindow;
  // 1. the old picture goes; the image shows only when something is open. The new surface is
  // cleared whole below, so nothing is erased stroke by stroke first: on a picture or a page
  // such strokes would stay as white lines.
  F.Image1.visible = S.status != status_type::none;
  // 2.-4. a new surface filling the main panel above the bottom strip
  const int strip = static_cast<int>(Round(S.ScreenScale * 28));
  S.ImageWidth = std::max(1, F.ClientWidth - 3);
  S.ImageHeight = std::max(1, F.ClientHeight - strip);
  if (S.Bitmap) {
    S.Bitmap->resize(S.ImageWidth, S.ImageHeight);
    S.Bitmap->setPen(S.Colors[8], 1, PenStyle::Solid, PenMode::Copy);
  }
  ClearScreen();
  S.Shift_Prev = -1;
  // 5. plot geometry
  S.Ymax = S.ImageHeight - Axis_Area - 2 * S.Yoff;
  S.YAxis = S.ImageHeight - Axis_Area;
  S.Xmax = S.ImageWidth;
  // 6. redraw
  if (S.status == status_type::FID) {
    plot.Plot_FID();
  } else if (S.status == status_type::SPEC) {
    plot.Plot_Spec();
    plot.Plot_Axis();
  }
  D.Repaint();
}

void StyleDialog::redrawAll() {
  ClearScreen();
  // The same redraw as Reset_Image's, without a resize.
  if (S.status == status_type::SPEC) {
    plot.Plot_Axis();
    plot.Plot_Spec();
  } else if (S.status == status_type::FID) {
    plot.Plot_FID();
  }
}

void StyleDialog::FontBtnClick() {
  auto f = D.ChooseFont(S.Axis_Font);
  // A cancelled font dialog changes nothing.
  if (!f) return;
  const bool spec = S.status == status_type::SPEC;
  // The axis is erased while the old font is still set, so the erase covers what was drawn; it is
  // drawn again with the new font.
  if (spec) plot.Clr_Axis();
  S.Axis_Font.Name = f->Name;
  S.Axis_Font.Size = std::max<std::int32_t>(1, f->Size);
  Axis_Area = static_cast<std::int32_t>(Round(S.Axis_Font.Size * 2.3));
  S.Axis_Font.Style = f->Style == "b" ? "b" : "n";
  if (spec) plot.Plot_Axis();
  D.Repaint();
}

void StyleDialog::ColorGrpClick() {
  // Entries 0..8 map to colour slots 1..9. With nothing chosen (-1), k is 0 and no colour changes,
  // though the baseline is still drawn and the screen repainted.
  const int k = ColorGrp.itemIndex + 1;
  if (k < 1 || k > 9) return;
  if (auto c = D.ChooseColor(S.Colors[k])) {
    S.Colors[k] = *c & 0xFFFFFF;
    ResetNotXorColor();
    // The dot, line and canvas colours touch the whole picture, so it is cleared and redrawn. A
    // new canvas colour (slot 9) also becomes the one in use (slot 0).
    if (k >= 7) {
      plot.cls();
      if (S.status == status_type::SPEC) plot.Clr_Axis();
      S.Colors[0] = S.Colors[9];
      redrawAll();
    }
  }
  plot.Plot_Base();
  // No entry is left selected after the choice.
  ColorGrp.itemIndex = -1;
  D.Repaint();
}

void StyleDialog::DefaultBtnClick() {
  plot.cls();
  if (S.status == status_type::SPEC) plot.Clr_Axis();
  S.Colors[1] = DefaultColors[1];
  plot.Plot_Base();
  // Slot 0 gets the default background, the same as slot 9's.
  for (int k = 2; k <= 9; ++k) S.Colors[k] = DefaultColors[k];
  S.Colors[0] = DefaultColors[0];
  ResetNotXorColor();
  redrawAll();
  D.Repaint();
}

void StyleDialog::ShowCursorBoxClick() { S.ShowShiftLine = ShowCursorBox.checked; }

// The Qt layer reads ShowHintBox.checked for every hint it would show.
void StyleDialog::ShowHintBoxClick() {}

void StyleDialog::AutoYBoxClick() { S.AutoY = AutoYBox.checked; }

void StyleDialog::ThinFIDBoxClick() {
  S.ThinFID = ThinFIDBox.checked;
  // Only an FID on screen is redrawn at once; otherwise the flag shows on the next FID plot.
  if (S.status == status_type::FID) {
    plot.cls();
    plot.Plot_FID();
    D.Repaint();
  }
}

void StyleDialog::EqualPhaseCheckBoxClick() { S.Equal_Phase = EqualPhaseCheckBox.checked; }

void StyleDialog::AbsOffsetBoxClick() {
  if (S.status != status_type::SPEC) return;
  // The axis is cleared under the old setting and drawn under the new one.
  plot.Clr_Axis();
  S.AbsOffset = AbsOffsetBox.checked;
  plot.Plot_Axis();
  D.Repaint();
}

void StyleDialog::SameSizeBtnClick() {
  const MainWindowLogic& F = *MainWindow;
  // The main window's current size goes to other running copies and into the settings file, and
  // the dialog then closes with Cancel.
  Horizontal = F.Width;
  Vertical = F.Height;
  D.TellOtherCopies(SameSizeMessage(Horizontal, Vertical));
  Ini.WriteInteger("Form", "Width", Horizontal);
  Ini.WriteInteger("Form", "Height", Vertical);
  writeSettings();
  Close(ModalResult::Cancel);
}

bool StyleDialog::EditorExists(const std::string& text) {
  const std::string t = Trim(text);
  if (t.empty()) return false;
  // Text containing '/' is a path and must exist as given; a bare name is looked up in each PATH
  // entry.
  if (t.find('/') != std::string::npos) return FileExists(t);
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string dirs = path;
  std::size_t b = 0;
  // The test b <= size lets the last entry, which has no ':' after it, be checked: PATH
  // "/usr/bin:/bin" with "vim" checks /usr/bin/vim, then /bin/vim, then b passes the end. Empty
  // entries are skipped.
  while (b <= dirs.size()) {
    std::size_t e = dirs.find(':', b);
    if (e == std::string::npos) e = dirs.size();
    const std::string d = dirs.substr(b, e - b);
    if (!d.empty() && FileExists(d + "/" + t)) return true;
    b = e + 1;
  }
  return false;
}

std::string StyleDialog::EditorProgram() const {
  // The favourite is used only when chosen and found; after it come a non-empty VISUAL, then a
  // non-empty EDITOR, then xdg-open.
  if (FavoriteEditor.checked && EditorExists(FavoriteEdit.text))
    return Trim(FavoriteEdit.text);
  for (const char* var : {"VISUAL", "EDITOR"}) {
    const char* v = std::getenv(var);
    if (v && *v) return v;
  }
  return "xdg-open";
}

}  // namespace sorvel
