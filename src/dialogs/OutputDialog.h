// The output dialog: the spectrum or FID to files, the spectrum to the printer through the print
// preview, and the summed FID magnitudes of one FID or a whole series. Created per use.
#pragma once

#include <cstdint>
#include <string>

#include "dialogs/DialogBase.h"

namespace sorvel {

class IniFile;
class NotesWindow;
class Plot1D;
class PrintDevice;
class PreviewDialog;
class SeriesDialog;
class ShiftDialog;
struct SpcOptions;

class OutputDialog : public DialogBase {
 public:
  // `series` reads and processes the other FIDs of a series; the shift dialog gives the baseline
  // of the spectrum files; the dialog opens over `mainWindow`.
  OutputDialog(Session& session, Desktop& desktop, IniFile& settings, Plot1D& plot, ShiftDialog& shift,
               SeriesDialog& series, NotesWindow& notes, const DialogBase& mainWindow);
  std::string Kind() const override { return "OutPut"; }

  static constexpr int ToFileIndex = 0, ToPrinterIndex = 1, IntensityIndex = 2;

  // --- controls ---
  Control Pages, ToFile, ToPrinter, FID_Intensity;
  // "To File"
  Control DirLabel, Out_Dir;
  Control BmpBox, BmpNameLabel, bmp_file_name, BmpBrowse, Bmp_save;
  Control AsciiBox, spc_format, AsIsBox, ProcessAllBox, SymmetrizeBox, SymCenterEdit, FidPanel, OffsetLabel, OffsetEdit,
      OffsetUnit, CullLabel, CullEdit, CullUnit, SpcNameLabel, spc_file_name, SpcBrowse, spc_save;
  // "To Printer"
  Control OriginBox, OriginXLabel, Origin_X, OriginXUnit, OriginYLabel, Origin_Y, OriginYUnit;
  Control OrientationGrp;
  Control SizeBox, SizeXLabel, Size_X, SizeXUnit, SizeYLabel, Size_Y, SizeYUnit;
  Control PenBox, PenWidth;
  Control Mode;
  Control PreviewBtn;
  // "Intensities"
  Control IntensityBox, FromLabel, FID_P1_Edit, ToLabel, FID_P2_Edit, IntensityLabel,
      FID_Intensity_Label, ProcessAll_Btn, InitialLabel, InitialEdit, StepLabel, StepEdit;
  Control OKBtn;

  // --- module state ---
  double Xorigin = 0, Yorigin = 0, Xsize = 15, Ysize = 15;  // cm
  // The plot box in printer pixels: left edge, bottom row (from the top of the page once
  // Check_Values has run), width, height; the page; the preview's divisor.
  std::int32_t XO = 0, YO = 0, XM = 0, YM = 0;
  std::int32_t page_width = 0, page_height = 0;
  std::int32_t scl = 1;
  int PWidth = 8;            // printer pen width in printer pixels
  bool range_error = false;  // the last Check_Values corrected a value
  std::string Fname;         // base name of the files (series member suffix included)
  bool FName_Modified = false;
  std::int32_t cull_points = 0;

  // --- dialog ---
  void FormShow() override;
  void Reset_Notebook();
  void ResetCheckBox();
  void Out_Ini();
  void OKBtnClick();

  // --- page geometry and printing ---
  void Check_Values();
  void PreviewBtnClick();
  // Prints the page of the preview `P` (which holds the annotations and the drawing routines).
  // False when nothing was printed; the user has been told why.
  bool Print_Out(PreviewDialog& P);
  // After the print dialog: takes the orientation the user chose there and lays the page out
  // again for the chosen printer. Annotations keep their place on the paper.
  void AdoptPrinter();
  PrintDevice* Printer() const;

  // --- files ---
  // The folder where the data set's own files of this program live (beside its processing lines:
  // inside a Bruker experiment or a Varian .fid folder), with a trailing slash.
  std::string DataSetFolder() const;
  // The name outputs are proposed under: the sample folder's name and the experiment number of
  // a Bruker folder ("aspirin_1"), the .fid folder's name of a Varian folder, else the file's.
  std::string ProposedName() const;
  void Reset_Names();
  // Browse: a save dialog in the output folder; the folder and name chosen go to the edits.
  void BrowseClick(Control& name, const std::string& filter);
  // After a save: the folder is kept for the next opening on this data set.
  void RememberFolder();
  void spc_formatClick();
  void AsIsBoxClick();
  void ProcessAllBoxClick();
  void SymCenterEditEnter();
  void spc_saveClick();
  void Bmp_saveClick();
  // Writes the data on screen to `path` in the chosen layout; false (message shown) on failure.
  // `context` is added to a failure message (which FID of a series failed).
  bool SaveSpc(const std::string& path, const std::string& context = "");
  bool sm2d_out();
  // "Process all": FID k of the series in the buffers, processed as the one on screen when the
  // data are a spectrum, read only when they are an FID; false (message shown) when it fails.
  bool LoadMember(int k);
  // Brings back the FID that was current before a series run.
  void RestoreMember(int k);
  // One file per FID, stem_001.ext ...; stops at the first failure, keeping what was written.
  bool SaveSeries(const std::string& stem, const std::string& ext);
  // Every FID of the series as little-endian single pairs, one after the other.
  bool SeriesFIDs(std::string& bytes);
  // The spectrum formats' name and extension by the format index; the FID formats' extension.
  bool IsSpectrum() const;
  std::string FormatExtension() const;
  // The file a stem (the name typed without its extension) stands for: Out_Dir + stem + ext.
  std::string TargetFile(const std::string& stem, const std::string& ext) const;

  // --- FID magnitudes ---
  void Integ_FID();
  // The sum over the range in the edits; false (message shown) when the range is unusable.
  bool IntegrateRange(double& R);
  void FID_Intensity_LabelClick();
  void ProcessAll_BtnClick();

 private:
  Session& S;
  IniFile& Ini;
  Plot1D& plot;
  ShiftDialog& shiftDialog;
  SeriesDialog& seriesDialog;
  NotesWindow& notes;
  const DialogBase& mainWindow;
  // The file-name stem the user typed, "" (message shown) when there is none.
  std::string Stem(const std::string& name);
  bool writeFile(const std::string& path, const std::string& bytes, const std::string& message,
                 const std::string& context = "");
};

}  // namespace sorvel
