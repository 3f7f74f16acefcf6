// The state of one processing session: what the buffers hold, the parameters of the trace on
// screen and of each dimension, the display window and the mode flags. Every module that works on
// the data on screen is given the one Session and reads and writes these fields by their names.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "basics/Color.h"
#include "io/Trace.h"

namespace sorvel {

class Canvas;

constexpr int InitialPoints = 65536;  // what the buffers hold before a longer trace needs more

enum class status_type : int { none = 0, SPEC = 1, FID = 2 };
enum class P_Mode : int { line = 0, dot = 1 };

inline const std::array<std::string, 4> Axis_Name = {"Chemical Shift / ppm", "Offset / kHz",
                                                     "Offset / Hz", "Point"};

// 1-based buffers: element 0 is unused so that indices read as in the formulas. They hold
// InitialPoints + 1 elements at first and grow (Session::Reserve) up to MaxPoints + 1.
using small_fid_data = std::vector<float>;
struct ScreenPoint {
  std::int32_t X = 0;
  std::int32_t Y = 0;
};
using pfid = std::vector<ScreenPoint>;

struct Font_Type {
  std::string Name = "Arial";
  std::int32_t Size = 10;
  std::string Style = "n";  // "b" bold, "n" normal
  std::int32_t Angle = 0;
};

struct TOut {
  std::int32_t x = 0;
  std::int32_t y = 0;
  std::string text;
  Font_Type Font;
};

struct RTextOut {
  std::uint8_t count = 0;
  std::array<TOut, 51> texts{};  // 1..50
};

struct Session {
  Session();

  // --- module Common ---
  bool Array_Process = false;

  // --- signal buffers ---
  fid_data sigr, sigi, yr;
  small_fid_data ssigr, ssigi;
  pfid yp;
  std::int32_t plot_point = 1;

  // --- parameters of the trace on the main screen ---
  double fr = 0;
  double obsrf = 0;
  std::int32_t points = 0;
  std::int32_t o_points = 0;
  std::int32_t todat = 1;
  std::int32_t datano = 1;  // FID number in a series (1-based); series may hold more than 65535
  double ppm0 = 0;
  double rmp = 0.5;
  std::int32_t ref_point = 1;
  double ppm_per_point = 0;
  double Hz_per_point = 0;
  Axis_Unit Uaxis = Axis_Unit::ppm;
  double ppm01 = 0, rmp1 = 0.5;

  Par Dim0, Dim1, Dim2;

  // --- phase state ---
  double p0 = 0, p1 = 0;
  double p02 = 0, p12 = 0, rpp2 = 0;
  double rpp = 0;
  std::int32_t phase_center = 1;
  double pdiz = 0;
  bool Pick_Phase_Center = false;
  bool Equal_Phase = false;
  std::int32_t max_i = 1;
  bool Reset_Y_When_Phasing = false;  // phasing preview rescales to its own extremes
  bool Show_All = false;              // phasing preview draws every displayed point

  // --- 2D state ---
  bool Two_Dim = false;
  bool T2_FTed = false, T1_FTed = false;
  bool Two_Dim_Mem_Created = false, Buffer_Created = false;
  std::int32_t t1_points = 0, t2_points = 0;
  int ON_Screen = 0;
  // contour settings kept in the settings file: [1] positive, [2] negative level counts;
  // upper and lower level as fractions of the peak height
  std::array<std::int32_t, 3> No_of_Contour{0, 4, 0};
  double UpperLevel = 0.8, LowerLevel = 0.2;

  // --- display state ---
  std::int32_t start_p = 1, stop_p = 2;
  std::int32_t old_start_p = 1, old_stop_p = 2;
  double Y_top = 1, Y_bottom = -1;
  std::int32_t ImageWidth = 0, ImageHeight = 0;
  std::int32_t Xmax = 0, Yoff = 5, Ymax = 0, YAxis = 0;
  double ScreenScale = 1.0;
  double DPcm = 0;
  Canvas* Bitmap = nullptr;  // the off-screen picture of the main window, owned by its host
  Font_Type Axis_Font;
  P_Mode Plot_Mode = P_Mode::line;
  int Gmode = 2;
  int FPmode = 0;
  bool ThinFID = false;
  bool AutoY = false;
  bool HideMode = false;
  bool ShowShiftLine = true;
  bool DrawBaseLine = false;
  std::array<Color, 11> Colors{};
  std::array<Color, 11> NotXorColors{};
  std::int32_t Shift_Prev = -1;

  // --- FID conditioning state ---
  double baseline = 0;
  bool AutoDC = true;
  double AutoDCRatio = 10;
  double DC_offset_r = 0, DC_offset_i = 0;
  double Signal0 = 0;
  bool Swap_RI = false;
  bool Swap_t1 = false;
  std::int32_t LF_Point = 0;
  bool AbsOffset = false;

  // --- files and session ---
  status_type status = status_type::none;
  std::string DataFile;
  std::string Old_File;
  std::string FID_Dir;
  std::string FID_Filter;
  std::string mask;
  bool Equal_Operation = false;
  // False for batch runs, which read a data set's processing lines but never rewrite them.
  bool WriteParamFiles = true;

  // --- interaction and window flags ---
  bool MDown = false;
  bool BaseLineSetting = false, MeasureArea = false;
  bool PhaseDlgFlag = false;
  bool ExpDlgFlag = false;
  bool ShiftDlgFlag = false;
  bool Printer_Exist = true;
  bool MemoExist = false, MemoSaved = true;

  // Text annotations of the printed page, kept for the run so a later preview shows them again.
  RTextOut Text_Out;

  // shared with the expand dialog
  double max_sig = 0, min_sig = 0;

  // --- operations on the session ---
  // Makes every 1-based buffer hold points 1..n (n at most MaxPoints); contents are kept and new
  // elements are zero. Readers, zero filling and whatever lengthens a trace call it first.
  void Reserve(std::int32_t n);
  // The highest point index every buffer can hold now.
  std::int32_t Capacity() const;
  void SetPerPoint(Par& dim) const;
  void Store_Par(Par& dim) const;
  void Recover_Par(const Par& dim);
  void get_maxi();
  void GetMaxMin();

  // Point <-> axis unit conversions of the trace on screen.
  double PointToPPM(double i) const;
  double PointToHz(double i) const;
  double PointToKHz(double i) const { return PointToHz(i) / 1000.0; }
  double PointToUnit(double i, Axis_Unit u) const;
  std::int32_t PPMToPoint(double v) const;
  std::int32_t HzToPoint(double v) const;
  std::int32_t UnitToPoint(double v, Axis_Unit u) const;
  double PointToTime_ms(double i) const { return (i - 1) * 1000.0 / fr; }
  void RefPointFromRmp();
  void RmpFromRefPoint() { if (points != 0) rmp = static_cast<double>(ref_point - 1) / points; }
  // Phase centre from its fraction; outside the open interval (0,1) the largest point.
  void PhaseCenterFromRpp();
};

}  // namespace sorvel
