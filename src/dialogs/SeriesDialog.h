// Series processing: reading FID N of an arrayed data set and processing it exactly like the FID
// on screen (used by stepping, FID arithmetic, "Process all" and the series dialog), and the
// "Process array data" dialog that follows one point or area through every FID into an SMD trace
// or a DAT table, with the delays of the data set as abscissa and a relaxation fit.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dialogs/DialogBase.h"
#include "dsp/ProcessingChain.h"
#include "dsp/RelaxationFit.h"
#include "dialogs/FitPlotWindow.h"
#include "io/SeriesDelays.h"

namespace sorvel {

struct Session;
class IniFile;
class FidReader;
class FidConditioning;
class NotesWindow;
class PhaseDialog;
class ShiftDialog;

class SeriesDialog : public DialogBase {
 public:
  SeriesDialog(Session& S, Desktop& D, IniFile& ini, FidReader& reader, FidConditioning& conditioning,
               NotesWindow& notes, const PhaseDialog& phaseDialog);
  // The shift dialog holds the selection followed and the baseline; it is made after this one.
  ShiftDialog* Shift = nullptr;
  std::string Kind() const override { return "Process"; }

  // Reads FID N (1-based) of the open data set into sigr/sigi with its data reader; points is
  // the stored length again. The phase and reference of the session stay as they are. False
  // (with a message) when N lies outside the series, the format is unknown or the read fails;
  // the buffers then keep what they held.
  bool GetTheFID(int N);
  // GetTheFID, then the recorded conditioning in its fixed order (DC offset, tail cut, zero fill,
  // head cut, window), the transform with the FT command's binding, the phase (Do_Phase) and the
  // baseline (Calc_Baseline), leaving the spectrum in yr. Nothing is drawn. False (with a
  // message) when the FID cannot be read or a recorded step no longer applies to it.
  bool ProcessFID(int N);

  // --- controls: page "SMD" ---
  Control PageControl1, SMDPage, DATPage;
  Control Selected1, SelectedEdit1, SelectedEdit2;
  Control SMDGroup, RepeatLabel, RepeatNo, Sf1Label, Sf1_value, MHzLabel, dwLabel, dw_value, usLabel;
  Control ModeGrp, SwapBox, SMDFileLabel, SMD_filename, Make_smdBtn;
  // --- page "DAT" ---
  Control Selected2, SelectedEdit3, SelectedEdit4;
  Control XGroup, DelaysBox, DelaysLabel, XSteps, InitLabel, Init_value, IncLabel, Inc_value;
  Control NormalizationGrp, NormalValueEdit;
  Control FitGrp, FitBtn;
  Control DATFileLabel, DAT_filename, AppendBox, Make_datBtn;
  Control OKBtn;

  // --- module state ---
  bool ProcessDlg_Created = false;  // the window has been shown once
  double sf1 = 0;   // MHz
  double dw = 0;    // µs
  bool error_data = false;
  double Yreal = 0;
  double X_0 = 0, X_1 = 10;
  // The last series: the abscissa and the value of every FID, and the fit made of it.
  std::vector<double> SeriesX, SeriesY;
  std::string XName = "x", XUnit;
  std::optional<dsp::RelaxationFit> LastFit;
  std::unique_ptr<FitPlotWindow> FitWindow;  // made by the first fit
  // The delays the open data set stores (empty when none fit the series) and why not.
  SeriesDelays Delays;
  std::string DelaysError;

  // --- routines ---
  bool GetYreal(int at);
  // The value followed: the spectrum's intensity at the selected point, or its area over the
  // selected points, less its baseline level.
  double ValueOf(const dsp::Spectrum& s) const;
  void Reset_ProcessDlg();
  bool Test_values();
  bool Test_values2();
  // Follows the selection through FIDs 1..todat into SeriesY (SeriesX from the abscissa of the
  // DAT page); false when a FID could not be processed. The current FID is processed again at
  // the end either way.
  bool CollectSeries();
  bool Process_SMD();
  bool Process_DAT();
  // Looks up the delays of the open data set and offers them on the DAT page.
  void FindDelays();
  // Fits the last series with the model chosen in FitGrp (1..3); the result goes to the notes
  // and the plot window. False (with a message saying why) when there is no fit.
  bool FitSeries();

  // --- events ---
  void FormShow() override;
  void FormHide() override;
  void OKBtnClick();
  void Make_smdBtnClick();
  void Make_datBtnClick();
  void SwapBoxClick();
  void SelectionEnter(const Control& Sender);
  void DAT_filenameEnter();
  void DelaysBoxClick();
  void FitBtnClick();

  // Texts of a fit for the notes window, and of the model for captions.
  static std::string ModelName(dsp::RelaxationModel m);
  static std::vector<std::string> FitReport(const dsp::RelaxationFit& f, const std::string& unit);

 private:
  Session& S;
  IniFile& ini;
  FidReader& reader;
  FidConditioning& conditioning;
  NotesWindow& notes;
  const PhaseDialog& phaseDialog;
  bool running_ = false;
  void ReadSettings();
  void WriteSettings();
  void SetRunCaptions(const std::string& caption);
  void ShowProgress(int at);
  // What every member goes through; nothing (and the reason shown) when a user window cannot be read.
  std::optional<dsp::Conditions> MemberConditions();
  dsp::Spectrum spectrum_;  // the last member processed
  double progressAt_ = 0;
};

}  // namespace sorvel
