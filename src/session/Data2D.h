// The 2D data set of the session: the t2-transformed matrices BufR/BufI (rows: t1 increments), the
// final real matrix RR (F1 rows by F2 columns), its statistics, the displayed window and the side
// traces. The passes that fill them are dsp/TwoDPasses, run by dialogs/Transform2D.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dsp/AcquisitionMode.h"
#include "dsp/Matrix2D.h"
#include "io/Acquisition2D.h"

namespace sorvel {

struct Session;

class Data2D {
 public:
  explicit Data2D(Session& session);

  // --- the data model (1-based) ---
  dsp::Matrix2D BufR, BufI;  // t1 increment x F2 point
  dsp::Matrix2D RR;          // F1 point x F2 point
  std::vector<double> Sum_F1, Proj_F1, Sum_F2, Proj_F2;
  double Imag_Scaling_Factor = 1;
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

  // --- memory ---
  // False, with the session unchanged, when the matrices cannot be had; `Needed` then tells how
  // much memory they would take.
  bool Make_Buffer();
  void Remove_Buffer();
  // RR of S.points rows (the F1 length) by S.t2_points columns, with its side-trace vectors.
  bool Make_2D_Mem();
  void Remove_2D_Mem();
  // Takes a read matrix as RR (with its side-trace vectors).
  void Adopt(dsp::Matrix2D&& m);
  std::uint64_t Needed = 0;
  // Memory the machine can still give, in bytes (0 when unknown).
  static std::uint64_t AvailableMemory();
  // "Error!! Can not create buffers for 2D!!" with the sizes that did not fit.
  std::string NoMemoryText() const;

  // --- a new matrix ---
  // The extremes of RR, as a pass of one column after another meets them.
  void FindExtremes();
  // Base value, displayed window and side traces of a new matrix.
  void NewMatrixDone();
  void Calc_Sum();
  void Calc_Projection();

 private:
  Session& S;
};

}  // namespace sorvel
