/*
 * Manages the memory and derived values of the 2D data set held in the session. Allocation first
 * compares the bytes it needs with what the machine can still give, because an overcommitted
 * allocation fails only when written. Flags in the session record which matrices exist, so
 * repeated make and remove calls do nothing. Once RR holds a new matrix, NewMatrixDone sets the
 * base value and the full window, then computes the sums and projections from them.
 */
#include "session/Data2D.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <unistd.h>

#include "basics/TextFormat.h"
#include "session/Session.h"

namespace sorvel {

Data2D::Data2D(Session& session) : S(session) {}

// ---------------------------------------------------------------------------------------------
// Memory

std::uint64_t Data2D::AvailableMemory() {
  // What the kernel would still give without swapping; the physical size where that is unknown.
  std::ifstream f("/proc/meminfo");
  // Each pass reads three tokens, such as "MemAvailable:", "8123456" and "kB"; the kB count is
  // turned into bytes.
  std::string key;
  std::uint64_t kb = 0;
  std::string unit;
  while (f >> key >> kb >> unit)
    if (key == "MemAvailable:") return kb * 1024;
  // Fallback is the physical size, which is pages times page size; it is 0 when either value is
  // unknown.
  const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
  return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
}

std::string Data2D::NoMemoryText() const {
  // Rounds up to whole MiB, so 1 byte shows as 1 MB and 3,145,729 bytes as 4 MB.
  auto mb = [](std::uint64_t b) { return I(static_cast<long long>((b + (1 << 20) - 1) >> 20)); };
  std::string t = "Error!! Can not create buffers for 2D!!";
  if (Needed > 0) {
    t += "\n" + mb(Needed) + " MB are needed";
    if (const std::uint64_t free = AvailableMemory(); free > 0) t += "; " + mb(free) + " MB are free.";
    else t += ".";
  }
  return t;
}

namespace {
// Matrices that would not leave the machine room to work are refused before they are touched,
// since an overcommitted allocation fails only when its pages are written.
bool Fits(std::uint64_t bytes) {
  const std::uint64_t free = Data2D::AvailableMemory();
  // An unknown amount (0) is not counted as a refusal.
  return free == 0 || bytes <= free;
}
}  // namespace

bool Data2D::Make_Buffer() {
  if (S.Buffer_Created) return true;
  // The factor 2 counts both BufR and BufI, which have the same size.
  Needed = 2 * dsp::Matrix2D::BytesFor(S.t1_points, S.t2_points);
  if (S.t1_points < 1 || S.t2_points < 1 || !Fits(Needed) || !BufR.Resize(S.t1_points, S.t2_points) ||
      !BufI.Resize(S.t1_points, S.t2_points)) {
    // Either matrix may already have been resized, so both are cleared and nothing is left half
    // allocated.
    BufR.Clear();
    BufI.Clear();
    return false;
  }
  S.Buffer_Created = true;
  return true;
}

void Data2D::Remove_Buffer() {
  if (!S.Buffer_Created) return;
  BufR.Clear();
  BufI.Clear();
  S.Buffer_Created = false;
}

bool Data2D::Make_2D_Mem() {
  if (S.Two_Dim_Mem_Created) return true;
  const std::int32_t rows = S.points, cols = S.t2_points;
  // Besides RR, this counts four 1-based side-trace vectors of rows+1 or cols+1 doubles, which is
  // 2·8·(rows+cols+2) bytes; for 1024×2048 that adds 49,184 bytes.
  Needed = dsp::Matrix2D::BytesFor(rows, cols) + 2 * sizeof(double) * (static_cast<std::uint64_t>(rows) + cols + 2);
  if (rows < 1 || cols < 1 || !Fits(Needed) || !RR.Resize(rows, cols)) {
    RR.Clear();
    return false;
  }
  try {
    Sum_F1.assign(static_cast<std::size_t>(rows) + 1, 0.0);
    Proj_F1.assign(static_cast<std::size_t>(rows) + 1, 0.0);
    Sum_F2.assign(static_cast<std::size_t>(cols) + 1, 0.0);
    Proj_F2.assign(static_cast<std::size_t>(cols) + 1, 0.0);
  } catch (const std::bad_alloc&) {
    // RR is released again, so a failure leaves neither RR nor the flag set.
    RR.Clear();
    return false;
  }
  S.Two_Dim_Mem_Created = true;
  return true;
}

void Data2D::Remove_2D_Mem() {
  // The t2 buffers are dropped along with the final matrix.
  if (S.Buffer_Created) Remove_Buffer();
  if (!S.Two_Dim_Mem_Created) return;
  RR.Clear();
  // Swapping with an empty vector frees the capacity, which clear() would keep.
  for (auto* v : {&Sum_F1, &Proj_F1, &Sum_F2, &Proj_F2}) std::vector<double>().swap(*v);
  S.Two_Dim_Mem_Created = false;
}

void Data2D::Adopt(dsp::Matrix2D&& m) {
  // Frees the buffers and the old RR first. The vectors then take their sizes from the adopted
  // matrix, not from the session's point counts, and no memory check is made.
  Remove_2D_Mem();
  RR = std::move(m);
  Sum_F1.assign(static_cast<std::size_t>(RR.Rows()) + 1, 0.0);
  Proj_F1.assign(static_cast<std::size_t>(RR.Rows()) + 1, 0.0);
  Sum_F2.assign(static_cast<std::size_t>(RR.Cols()) + 1, 0.0);
  Proj_F2.assign(static_cast<std::size_t>(RR.Cols()) + 1, 0.0);
  S.Two_Dim_Mem_Created = true;
}

// ---------------------------------------------------------------------------------------------
// A new matrix

void Data2D::FindExtremes() {
  const dsp::Extremes2D e = dsp::FindExtremes(RR);
  Max_2D = e.max;
  Min_2D = e.min;
  Max_2D_f1 = e.maxCol;
  Max_2D_f2 = e.maxRow;
}

void Data2D::NewMatrixDone() {
  // The base value must be set before the sums and projections, because both subtract it.
  Base_Value = dsp::CornerBase(RR);
  f1_start = 1;
  f1_stop = S.t1_points;
  f2_start = 1;
  f2_stop = S.t2_points;
  Calc_Sum();
  Calc_Projection();
}

// ---------------------------------------------------------------------------------------------
// Side traces

void Data2D::Calc_Sum() {
  dsp::Window2D w{f1_start, f1_stop, f2_start, f2_stop};
  // Sum_All replaces the displayed window with the whole matrix, but the stored window stays as it
  // is.
  if (Sum_All) w = {1, S.t1_points, 1, S.t2_points};
  dsp::WindowSums(RR, w, Base_Value, Sum_F1, Sum_F2);
}

void Data2D::Calc_Projection() { dsp::Projections(RR, Base_Value, Proj_F1, Proj_F2); }

}  // namespace sorvel
