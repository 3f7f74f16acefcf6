// The 2D data model of the session and the two passes of the 2D transform: the t2 pass turns
// every FID into an F2 spectrum (rows of BufR/BufI), the t1 pass transforms every column of those
// into the final real matrix RR; then the statistics and the side traces.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dsp/AcquisitionMode.h"
#include "dsp/Matrix2D.h"
#include "io/Acquisition2D.h"

namespace sorvel {

class App;

// What the passes read from the FT conditions dialog.
struct Pass2DSettings {
  dsp::AcquisitionMode mode = dsp::AcquisitionMode::Hypercomplex;
  double p00 = 0;       // zeroth-phase difference added for the second FID of a pair, degrees
  double skewStep = 0;  // extra linear phase per increment, degrees (0: no skewing)
  bool noBaselineF2 = false, noBaselineF1 = false;
  int windowKind = 0;   // the FT dialog's window kind
  double secondSign = 1;  // the data set's sign of the second FID of a pair
};

class Data2D {
 public:
  explicit Data2D(App& app);

  // --- the data model (1-based) ---
  dsp::Matrix2D BufR, BufI;  // t1 increment x F2 point
  dsp::Matrix2D RR;          // F1 point x F2 point
  std::vector<double> Sum_F1, Proj_F1, Sum_F2, Proj_F2;
  double Imag_Scaling_Factor = 1;
  bool T2proc = false;
  double Max_2D = 0, Min_2D = 0;
  std::int32_t Max_2D_f1 = 1;  // F2 column of the maximum (the F1 trace through it)
  std::int32_t Max_2D_f2 = 1;  // F1 row of the maximum (the F2 trace through it)
  double Base_Value = 0;
  std::int32_t f1_start = 1, f1_stop = 1, f2_start = 1, f2_stop = 1;
  bool Sum_All = false;
  // How the data were acquired, as the last t2 pass took them (the t1 pass follows it).
  dsp::AcquisitionMode Mode = dsp::AcquisitionMode::Hypercomplex;
  // The t1 dimension as the data set describes it (read when 2D processing is switched on).
  F1Parameters F1;

  // Shows the pass's progress (the FT dialog's "2D FT" caption); i counts rows or columns.
  std::function<void(std::int32_t i)> Progress;

  // --- memory ---
  // False, with the session unchanged, when the matrices cannot be had; `Needed` then tells how
  // much memory they would take.
  bool Make_Buffer();
  void Remove_Buffer();
  bool Make_2D_Mem();
  void Remove_2D_Mem();
  // Takes a read matrix as RR (with its side-trace vectors).
  void Adopt(dsp::Matrix2D&& m);
  std::uint64_t Needed = 0;
  // Memory the machine can still give, in bytes (0 when unknown).
  static std::uint64_t AvailableMemory();
  // "Error!! Can not create buffers for 2D!!" with the sizes that did not fit.
  std::string NoMemoryText() const;

  // --- the passes ---
  void GetFID(std::uint16_t N);
  void ProcFID(double skew);
  // False when the pass stopped (a reader or transform failure was reported).
  bool FT_t2(const Pass2DSettings& P);
  bool FT_t1(const Pass2DSettings& P);
  // Base value, displayed window and side traces of a new matrix.
  void NewMatrixDone();
  void Calc_Sum();
  void Calc_Projection();

 private:
  App& A;
  int windowKind_ = 0;
  bool FTof(std::uint16_t c, double skew, bool noBaseline);
  void StoreRow(dsp::Matrix2D& target, std::int32_t row, double scale);
  // The F2 spectrum of the FID in the buffers, 90 degrees on (the imaginary part).
  void StoreQuadratureRow(dsp::Matrix2D& target, std::int32_t row, double scale);
};

}  // namespace sorvel
