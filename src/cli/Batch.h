// Headless processing for the command-line tool: the options resolved into the conditions the FT
// dialog would record, the spectrum made by the processing chain, and the window's own set-up,
// referencing and output code, so a batch run and the window give the same spectrum.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Analysis.h"
#include "dialogs/Desktop.h"
#include "display/Canvas.h"
#include "basics/Files.h"
#include "io/VendorProcessing.h"

namespace sorvel {
class App;
struct Session;
}

namespace sorvel::cli {

enum class AutoPhaseMode { Off, Zero, ZeroAndFirst };

struct ProcessOptions {
  std::string dc = "auto";  // "auto", "off" or a point count
  int cut = 0;
  int zf = 0;
  int cutEnd = 0;
  double lb = 0;
  double gb = 0;
  std::string windowFile;
  int windowKind = -1;        // 3 sine bell, 4 squared sine bell (-1: by --lb/--gb or the file)
  double windowShift = 0;     // the sine bell's offset in units of pi
  bool swapRI = false;
  bool filterCorrection = true;  // remove the rest of a digital filter's delay with the transform
  std::optional<double> p0, p1;
  AutoPhaseMode autoPhase = AutoPhaseMode::Off;
  std::optional<int> pivot;
  bool magnitude = false;
  std::optional<int> refPoint;
  double refPPM = 0;
  std::string unit;  // "", "ppm", "khz", "hz", "point"
  std::optional<int> rangeStart, rangeStop;
  std::optional<PositionRange> rangeOnAxis;  // --range in ppm or Hz
  BaselineRecord baseline;  // subtracted after the phase and --ref
  std::string refSolvent;  // "auto", a solvent's name, or "TMS": the reference set on its line
  std::optional<PositionRange> snrSignal, snrNoise;
  std::string format = "sequential";
  int width = 1200, height = 600;
  // Replay the processing the spectrometer stored with the data instead of the options above;
  // `stored` is what was read for the data set being processed.
  bool vendorProcessing = false;
  std::optional<StoredProcessing> stored;
};

// What the open left in the session before any processing: every member of a series starts from it.
struct OpenedTrace {
  std::int32_t points, o_points, todat, ref_point, phase_center, LF_Point;
  double fr, obsrf, ppm0, rmp, ppm01, rmp1, p0, p1, rpp, p02, p12, rpp2, pdiz;
  bool Pick_Phase_Center;
  Axis_Unit Uaxis;
  Par Dim0;
};

// A desktop without a screen: messages are collected for standard error, no dialog is shown
// (the processing takes its conditions from the options), and the window-file dialog answers with
// the file given.
class BatchDesktop : public QuietDesktop {
 public:
  std::string windowFile;
  // The run's own state: the data set as opened, whether the session still holds exactly
  // that, and the hidden processing surface.
  OpenedTrace opened{};
  bool fresh = false;
  std::unique_ptr<Canvas> surface;
  // The phase centre's rule as the FT dialog left it (the FT command places the centre from it).
  double rppAtFT = 0;
  bool pickAtFT = true;
  // The phase found automatically on the array's strongest member; every member takes it, so
  // that the members of a relaxation series keep their signs.
  std::optional<std::pair<double, double>> autoPhase;
  // What the analysis options did, for the user (not errors, unlike `messages`).
  std::vector<std::string> notes;

  std::optional<FileDialogResult> OpenFile(const FileDialogOptions&) override;
  ModalResult ShowModal(DialogBase& dlg) override;
  bool SavePicture(const std::string& path, int width, int height, const std::function<void(Canvas&)>& draw,
                   std::string& error) override;
};

// The texts of the conditioning options (--dc, --window, --phase, --ref) checked and put into `o`,
// with the sizes of --zf and --cut-end; false with `error` naming the option.
struct ConditionTexts {
  std::string dc = "auto", window, phase, ref;
};
bool TakeConditions(const ConditionTexts& t, ProcessOptions& o, std::string& error);
// "P0[,P1]" in degrees.
bool ParsePhase(const std::string& text, std::optional<double>& p0, std::optional<double>& p1);
// Puts back what the open left in the session (before reading a further FID as a series does).
void RestoreOpened(const OpenedTrace& t, Session& S);
// Opens a data file as the window does; false with the program's message in `error`.
bool OpenData(App& app, BatchDesktop& D, const std::string& file, std::string& error);
// Reads FID `n` (1-based) of the open data set, makes its spectrum through the processing chain,
// phases and references it.
bool ProcessFID(App& app, BatchDesktop& D, int n, const ProcessOptions& o, std::string& error);
// Folders named in an output path that do not exist yet are made, as a user would expect; false
// with the reason when they cannot be.
bool MakeFolderFor(const std::string& out, std::string& error);
// Writes the processed spectrum: ".png", ".svg", ".pdf" pictures, otherwise a spectrum text file.
// FileSync::Later leaves a new text file for the batch's closing SyncFolder.
bool WriteOutput(App& app, const ProcessOptions& o, const std::string& out, std::string& error,
                 FileSync sync = FileSync::Now);

// Every FID of the open array into its own spectrum text file (`out` with the series suffix).
// FID 1 is made as a single FID is; its conditions are then replayed on the others by the
// processing chain, on `jobs` threads (reading stays on this one), each with a session of its own.
// The files are those one job writes, flushed to the disk once at the end.
bool ProcessSeries(App& app, BatchDesktop& D, const ProcessOptions& o, const std::string& out, int jobs,
                   std::string& error);

// FID export through the output dialog, untransformed: FID `n`, or every FID with `all`, as
// "dat", "smd" or "sm2d" (one file of the whole series with `all`). The name's extension
// follows the format; series members are named stem_001 ...
bool WriteFIDs(App& app, BatchDesktop& D, int n, bool all, const std::string& format, const std::string& out,
               std::string& error);
// The summed FID magnitudes over points first..last of every FID, through the output dialog's
// "Intensities" page: one line each, the abscissa start + (k - 1) step, two blanks, the sum.
bool IntegrateFIDs(App& app, BatchDesktop& D, int first, int last, double start, double step,
                   std::vector<std::string>& lines, std::string& error);

}  // namespace sorvel::cli
