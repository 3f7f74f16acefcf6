// The "Styles" dialog, the settings file's own sections with their factory defaults, the colour
// table and the geometry of the main drawing surface.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "dialogs/DialogBase.h"
#include "basics/Color.h"

namespace sorvel {

class IniFile;
class MainWindowLogic;
class Plot1D;

class StyleDialog : public DialogBase {
 public:
  // `executable`: the running program, beside which its examples are (the open dialog's first
  // folder).
  StyleDialog(Session& session, Desktop& desktop, IniFile& settings, Plot1D& plot, std::string executable);
  std::string Kind() const override { return "Setup"; }

  // The main window, whose place and size are kept in the settings and whose client area the
  // drawing surface fills.
  MainWindowLogic* MainWindow = nullptr;

  // --- controls, page by page ---
  Control PageControl1, StylesPage, GraphicPage, OptionsPage;
  Control FidStyle, FID_Plot, U_axis, FontBtn, AbsOffsetBox, EditorGrp, DefaultEditor, FavoriteEditor,
      FavoriteEdit;
  Control ColorGrp, DefaultBtn, G_Mode, P_Mode;
  Control ShowCursorBox, ShowHintBox, AutoYBox, ThinFIDBox, EqualPhaseCheckBox;
  Control OKBtn, CancelBtn, SameSizeBtn;

  // --- module state ---
  std::int32_t Axis_Area = 37;  // pixels below the plot reserved for the axis
  std::int32_t Horizontal = 0, Vertical = 0;
  // The filter entry (1-based) last chosen in the open dialog; the opening code keeps it current.
  int OpenDialogFilterIndex = 1;

  // Captions of the FID styles and the open-dialog filter list of each.
  static const std::array<std::string, 8> FidStyleCaptions;
  static const std::array<std::string, 8> FidStyleFilters;
  // Factory colours, Colors[0]..Colors[9].
  static const std::array<Color, 10> DefaultColors;

  // Reads the settings file (defaults for whatever is missing or not a number) into the session;
  // throws std::runtime_error where loading must fail the start ("Highest"/"Lowest" not numbers).
  void DefaultSetup();
  // Writes this module's keys; says once per run when the file cannot be written.
  void Out_Ini();
  void FormShow() override;
  void OKBtnClick();
  void Set_FID_Filter();
  void GetSetFilter();
  // Rebuilds the main drawing surface for the current window size and redraws it.
  void Reset_Image();
  void ClearScreen();
  void ResetNotXorColor();

  void FontBtnClick();
  void ColorGrpClick();
  void DefaultBtnClick();
  void ShowCursorBoxClick();
  void ShowHintBoxClick();
  void AutoYBoxClick();
  void ThinFIDBoxClick();
  void EqualPhaseCheckBoxClick();
  void AbsOffsetBoxClick();
  void SameSizeBtnClick();

  // Program that shows parameter files: the favourite editor when chosen and present, otherwise
  // $VISUAL or $EDITOR, otherwise the desktop's opener.
  std::string EditorProgram() const;
  // A favourite-editor text names a program: an existing file, or a name found on PATH.
  static bool EditorExists(const std::string& text);

 private:
  void redrawAll();
  bool writeSettings();

  Session& S;
  IniFile& Ini;
  Plot1D& plot;
  std::string exePath;
  bool saveFailureShown_ = false;
};

}  // namespace sorvel
