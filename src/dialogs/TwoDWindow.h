// The 2D spectrum window: the contour map with a side trace along each axis, the two axes, a
// cursor read-out, zoom by rectangle, trace picking, peak picking, keys and the buttons that open
// the contour, 2D expand and 2D output dialogs; also the reader of saved 2D spectra.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "dialogs/DialogBase.h"
#include "dialogs/MainWindowLogic.h"
#include "display/Canvas.h"
#include "display/Plot2D.h"
#include "dsp/Matrix2D.h"

namespace sorvel {

class ContourDialog;
class Data2D;
class ExpandDialog2D;
class IniFile;
class NotesWindow;
class OutputDialog2D;
class Plot1D;
struct Saved2D;

enum class Direction : int { UP, DOWN, RIG, LEF, Vertical, Horizontal, ALL };

class TwoDWindow : public DialogBase, public Plot2DSource {
 public:
  // `axes` is the main plot (fonts, tick steps and the unit of its axis); `notes` takes picked
  // peaks.
  TwoDWindow(Session& session, Desktop& desktop, IniFile& ini, Plot1D& axes, Data2D& data, NotesWindow& notes);
  ~TwoDWindow() override;
  std::string Kind() const override { return "Spec2D"; }

  // The main window, whose panels follow the 2D set; none in some tests.
  MainWindowLogic* MainWindow = nullptr;
  // What the program does for the window on the main screen, wired where the window is made.
  std::function<void()> ShowMaxF1Trace;                    // the F1 trace through the largest point
  std::function<void(bool f1, std::int32_t n)> ShowTrace;  // a side trace of the window
  // Closes this window: its settings are written, the 2D set is released and so is the window.
  std::function<void()> CloseWindow;

  // What the plot draws: the 2D set in view, and these pictures.
  Spectrum2DView Spectrum() const override;
  Pictures2D Pictures() const override;

  // --- controls ---
  Control OutPutBtn, SetUpBtn;
  Control F1_Image, F2_Image, Image2D, Ax1_Image, Ax2_Image;
  Control F2_Mode, F1_Mode, RegionBtn;
  Control Shift2DBar;
  std::vector<std::string> Shift2DBarPanels = std::vector<std::string>(5);
  std::vector<int> Shift2DBarWidths = {100, 100, 100, 100, 50};

  // --- the five pictures, each the size of its image ---
  std::unique_ptr<Canvas> Bitmap2D, BitmapF1, BitmapF2, BitmapAX1, BitmapAX2;
  bool Bitmap_Created = false;

  // --- per-window fields ---
  bool MDown = false;
  CanvasPoint Origin, MovePt;
  CanvasPoint Prev_Cursor{-1, -1};

  // --- display state ---
  std::int32_t Current_f1 = 1, New_f1 = 1;  // F2 column of the F1 trace
  std::int32_t Current_f2 = 1, New_f2 = 1;  // F1 row of the F2 trace
  FMode F1Mode = FMode::Indiv, F2Mode = FMode::Indiv;
  std::int32_t TickStep1 = 10, TickStep2 = 10;
  bool Replot = false;
  bool Get_Base = false;
  bool DrawMirrorCursor = false;
  bool SameF1F2Shift = false;

  Plot2D Plot;
  std::unique_ptr<ContourDialog> ContourDlg;
  std::unique_ptr<ExpandDialog2D> Expand_2D;
  std::unique_ptr<OutputDialog2D> OutPut2DDlg;

  // --- set-up ---
  void FormCreate();
  void Default_SetUp();
  // Loads a saved spectrum; false, with a message and the session as before, when it cannot.
  bool GetRR(const std::string& f);
  // The two halves of GetRR: reading (nothing of the session changes) and taking it over.
  bool LoadSaved(const std::string& f, Saved2D& saved, dsp::Matrix2D& m);
  void ApplyLoaded(const Saved2D& saved, dsp::Matrix2D&& m);
  void Create_DLGs();
  void FormShow() override;
  // The host changed the images' sizes (also on the first display).
  void FormResize();
  // The map is to take w x h pixels (the size edits of the contour dialog): the images take
  // their new sizes at once and the host fits its window around them.
  void RequestMapSize(int w, int h);
  bool SizeRequested = false;
  // Writes the settings and releases everything of the 2D set; the owner then drops the window.
  void FormClose();

  // --- redraws ---
  void Replot_Whole();
  void Plot_Whole();
  void Replot_2D();
  void Clear_F1();
  void Clear_F2();
  void Replot_F1();
  void Replot_F2();
  void Replot_F1Axis();
  void Replot_F2Axis();

  // --- coordinates and read-outs ---
  // The (F2 column, F1 row) under a pixel of the map.
  CanvasPoint PointsAt(CanvasPoint P) const;
  // The axis value of F1 (F2) point P in its dimension's unit.
  double F1Value(std::int32_t P) const;
  double F2Value(std::int32_t P) const;
  void RectA(int x1, int y1, int x2, int y2);
  void DrawCrossMark(CanvasPoint P);
  void Reset_Shift2DBar(CanvasPoint P);
  void PeakPick(int X, int Y);
  void Widen(Direction dir);
  void Squeeze(Direction dir);
  void Move(Direction dir);
  // Tick step for an axis: twice the suggestion for the displayed range.
  std::int32_t SuggestedTick(bool f1) const;

  // --- events ---
  void Image2DMouseDown(MouseButton Button, ShiftState Shift, int X, int Y);
  void Image2DMouseMove(ShiftState Shift, int X, int Y);
  void Image2DMouseUp(MouseButton Button, ShiftState Shift, int X, int Y);
  // True when the key was used.
  bool FormKeyDown(int Key, ShiftState Shift);
  void FormMouseWheel(int WheelDelta, ShiftState Shift);
  void F1_ModeClick();
  void F2_ModeClick();
  void F1_ImageDblClick();
  void F2_ImageDblClick();
  void OutPutBtnClick();
  void SetUpBtnClick();
  void RegionBtnClick();

  // Pictures are made by the host when it can draw text (the screen); in memory otherwise.
  std::unique_ptr<Canvas> NewBitmap(int w, int h);
  std::function<std::unique_ptr<Canvas>(int w, int h)> MakeSurface;

 private:
  Session& S;
  IniFile& ini;
  Plot1D& axes;
  Data2D& data2D;
  NotesWindow& notes;
  void EraseTraces();
  std::array<std::int32_t, 4> Bounds() const;
  void WholeRange(bool f1, bool f2);
  void ApplySaved(const Saved2D& s);
  void ShowF1Group();
};

// Closes the 2D window held in `window`, if any: its settings are written, all 2D memory is
// released and the window goes.
void CloseTwoDWindow(std::unique_ptr<TwoDWindow>& window);

}  // namespace sorvel
