#include "dialogs/Data2D.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <unistd.h>

#include "dialogs/ShiftDialog.h"
#include "app/App.h"
#include "io/FidReader.h"
#include "dialogs/FidConditioning.h"
#include "dialogs/SessionTransform.h"
#include "dialogs/PhaseDialog.h"
#include "basics/TextFormat.h"

namespace sorvel {

using dsp::AcquisitionMode;

Data2D::Data2D(App& app) : A(app) {}

// ---------------------------------------------------------------------------------------------
// Memory

std::uint64_t Data2D::AvailableMemory() {
  // What the kernel would still give without swapping; the physical size where that is unknown.
  std::ifstream f("/proc/meminfo");
  std::string key;
  std::uint64_t kb = 0;
  std::string unit;
  while (f >> key >> kb >> unit)
    if (key == "MemAvailable:") return kb * 1024;
  const long pages = ::sysconf(_SC_PHYS_PAGES), size = ::sysconf(_SC_PAGE_SIZE);
  return pages > 0 && size > 0 ? static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(size) : 0;
}

std::string Data2D::NoMemoryText() const {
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
  return free == 0 || bytes <= free;
}
}  // namespace

bool Data2D::Make_Buffer() {
  Session& S = A.S;
  if (S.Buffer_Created) return true;
  Needed = 2 * dsp::Matrix2D::BytesFor(S.t1_points, S.t2_points);
  if (S.t1_points < 1 || S.t2_points < 1 || !Fits(Needed) || !BufR.Resize(S.t1_points, S.t2_points) ||
      !BufI.Resize(S.t1_points, S.t2_points)) {
    BufR.Clear();
    BufI.Clear();
    return false;
  }
  S.Buffer_Created = true;
  return true;
}

void Data2D::Remove_Buffer() {
  Session& S = A.S;
  if (!S.Buffer_Created) return;
  BufR.Clear();
  BufI.Clear();
  S.Buffer_Created = false;
}

bool Data2D::Make_2D_Mem() {
  Session& S = A.S;
  if (S.Two_Dim_Mem_Created) return true;
  const std::int32_t rows = S.points, cols = S.t2_points;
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
    RR.Clear();
    return false;
  }
  S.Two_Dim_Mem_Created = true;
  return true;
}

void Data2D::Remove_2D_Mem() {
  Session& S = A.S;
  if (S.Buffer_Created) Remove_Buffer();
  if (!S.Two_Dim_Mem_Created) return;
  RR.Clear();
  for (auto* v : {&Sum_F1, &Proj_F1, &Sum_F2, &Proj_F2}) std::vector<double>().swap(*v);
  S.Two_Dim_Mem_Created = false;
}

void Data2D::Adopt(dsp::Matrix2D&& m) {
  Session& S = A.S;
  Remove_2D_Mem();
  RR = std::move(m);
  Sum_F1.assign(static_cast<std::size_t>(RR.Rows()) + 1, 0.0);
  Proj_F1.assign(static_cast<std::size_t>(RR.Rows()) + 1, 0.0);
  Sum_F2.assign(static_cast<std::size_t>(RR.Cols()) + 1, 0.0);
  Proj_F2.assign(static_cast<std::size_t>(RR.Cols()) + 1, 0.0);
  S.Two_Dim_Mem_Created = true;
}

// ---------------------------------------------------------------------------------------------
// One FID through the 1D chain

void Data2D::GetFID(std::uint16_t N) {
  static const std::string readers[] = {".gxp", ".cmp", ".dmp", ".vnp", ".sm2p", ".tnt", ".jdf",
                                        FidReader::BrukerFolder, FidReader::VarianFolder};
  const std::string& m = A.S.mask;
  if (std::find(std::begin(readers), std::end(readers), m) == std::end(readers)) {
    A.D.ShowMessage("2D is not supported at GetFID");
    return;
  }
  A.reader->ReadFID(N);
}

void Data2D::ProcFID(double skew) {
  Session& S = A.S;
  S.Array_Process = true;
  A.conditioning->Replay(windowKind_, true);
  if (S.points >= 1) {
    if (T2proc && S.Swap_RI) A.transform->fft(&S.sigr[1], &S.sigi[1], S.points);
    else A.transform->fft(&S.sigi[1], &S.sigr[1], S.points);
  }
  A.phaseDialog->Do_Phase(skew);
  A.shiftDialog->Calc_Baseline();
}

bool Data2D::FTof(std::uint16_t c, double skew, bool noBaseline) {
  GetFID(c);
  if (A.reader->File_error) return false;
  ProcFID(skew);
  if (noBaseline) A.S.baseline = 0;
  return true;
}

void Data2D::StoreRow(dsp::Matrix2D& target, std::int32_t row, double scale) {
  const Session& S = A.S;
  double* r = target.Row(row);
  const std::int32_t n = std::min(S.points, S.t2_points);
  for (std::int32_t k = 1; k <= n; ++k) r[k] = (S.yr[k] - S.baseline) * scale;
  for (std::int32_t k = n + 1; k <= S.t2_points; ++k) r[k] = 0;
}

void Data2D::StoreQuadratureRow(dsp::Matrix2D& target, std::int32_t row, double scale) {
  Session& S = A.S;
  // The 90-degree component: the same phasing a quarter turn back, with its own baseline level.
  const double keepBase = S.baseline;
  S.p0 -= 90;
  A.phaseDialog->Do_Phase(0);
  S.p0 += 90;
  if (keepBase != 0) A.shiftDialog->Calc_Baseline();
  else S.baseline = 0;
  StoreRow(target, row, scale);
  S.baseline = keepBase;
}

// ---------------------------------------------------------------------------------------------
// The passes

bool Data2D::FT_t2(const Pass2DSettings& P) {
  Session& S = A.S;
  T2proc = true;
  Mode = P.mode;
  windowKind_ = P.windowKind;
  S.points = S.t2_points;
  std::uint16_t c = 0;
  const std::int32_t n = S.t1_points;
  // The first FID of a pair goes to BufI (scaled) unless t1/f1 is swapped.
  dsp::Matrix2D& first = S.Swap_t1 ? BufR : BufI;
  dsp::Matrix2D& second = S.Swap_t1 ? BufI : BufR;
  const double firstScale = S.Swap_t1 ? 1.0 : Imag_Scaling_Factor;
  const double secondScale = S.Swap_t1 ? Imag_Scaling_Factor : 1.0;
  std::vector<double> er, ei;  // the echo FID of an echo/anti-echo pair
  bool ok = true;
  for (std::int32_t i = 1; i <= n && ok; ++i) {
    if (Progress) Progress(i);
    const double skew = (i - 1) * P.skewStep;
    switch (P.mode) {
      case AcquisitionMode::Hypercomplex:
      case AcquisitionMode::StatesTPPI: {
        ok = FTof(++c, skew, P.noBaselineF2);
        if (!ok) break;
        StoreRow(first, i, firstScale);
        S.p0 += P.p00;
        ok = FTof(++c, skew, P.noBaselineF2);
        S.p0 -= P.p00;
        if (!ok) break;
        StoreRow(second, i, secondScale * P.secondSign);
        if (P.mode == AcquisitionMode::StatesTPPI && i % 2 == 0) {
          // The receiver phase alternates every increment: undo it so the axial peak sits at the edge.
          for (dsp::Matrix2D* m : {&first, &second})
            for (std::int32_t k = 1; k <= S.t2_points; ++k) (*m)(i, k) = -(*m)(i, k);
        }
        break;
      }
      case AcquisitionMode::EchoAntiecho: {
        // The pair becomes the cosine and the sine FID of States data before the 1D chain.
        GetFID(++c);
        if (!(ok = !A.reader->File_error)) break;
        const auto o = static_cast<std::size_t>(std::max(S.o_points, 0));
        er.assign(S.sigr.begin() + 1, S.sigr.begin() + 1 + static_cast<std::ptrdiff_t>(o));
        ei.assign(S.sigi.begin() + 1, S.sigi.begin() + 1 + static_cast<std::ptrdiff_t>(o));
        GetFID(++c);
        if (!(ok = !A.reader->File_error)) break;
        const std::span<double> ar(&S.sigr[1], o), ai(&S.sigi[1], o);
        dsp::EchoAntiechoToStates(er, ei, ar, ai);
        std::vector<double> sr(ar.begin(), ar.end()), si(ai.begin(), ai.end());
        std::copy(er.begin(), er.end(), S.sigr.begin() + 1);
        std::copy(ei.begin(), ei.end(), S.sigi.begin() + 1);
        ProcFID(skew);
        if (P.noBaselineF2) S.baseline = 0;
        StoreRow(first, i, firstScale);
        std::copy(sr.begin(), sr.end(), S.sigr.begin() + 1);
        std::copy(si.begin(), si.end(), S.sigi.begin() + 1);
        S.p0 += P.p00;
        ProcFID(skew);
        S.p0 -= P.p00;
        if (P.noBaselineF2) S.baseline = 0;
        StoreRow(second, i, secondScale);
        break;
      }
      case AcquisitionMode::T1Real:
      case AcquisitionMode::TPPI: {
        ok = FTof(++c, skew, P.noBaselineF2);
        if (!ok) break;
        StoreRow(S.Swap_t1 ? BufR : BufI, i, 1.0);
        StoreRow(S.Swap_t1 ? BufI : BufR, i, 0.0);
        break;
      }
      case AcquisitionMode::QF: {
        // One phase-modulated FID: the real and the imaginary part of its F2 spectrum make the
        // complex t1 interferogram.
        ok = FTof(++c, skew, P.noBaselineF2);
        if (!ok) break;
        // Magnitude data come from gradient-selected echoes, whose t1 phase runs backwards: the
        // real part takes the second place of a pair (BufR), the imaginary the first.
        StoreRow(S.Swap_t1 ? BufI : BufR, i, 1.0);
        StoreQuadratureRow(S.Swap_t1 ? BufR : BufI, i, Imag_Scaling_Factor);
        break;
      }
    }
  }
  S.p0 = S.p1 = 0;
  return ok;
}

bool Data2D::FT_t1(const Pass2DSettings& P) {
  Session& S = A.S;
  T2proc = false;
  windowKind_ = P.windowKind;
  const std::int32_t increments = S.Dim1.o_points0;
  for (std::int32_t i = 1; i <= S.t2_points; ++i) {
    if (Progress) Progress(i);
    S.points = S.o_points = increments;
    for (std::int32_t j = 1; j <= increments; ++j) {
      S.sigr[j] = BufI(j, i);
      S.sigi[j] = BufR(j, i);
    }
    ProcFID(0);
    if (P.noBaselineF1) S.baseline = 0;
    if (Mode == AcquisitionMode::TPPI && S.points >= 2) {
      // A real interferogram: its spectrum is mirrored about zero frequency; the half of the
      // positive frequencies is the F1 spectrum.
      S.points /= 2;
    }
    if (i == 1) {
      if (!Make_2D_Mem()) {
        A.D.ShowMessage(NoMemoryText());
        return false;
      }
      Max_2D = Min_2D = S.yr[1] - S.baseline;
      Max_2D_f1 = Max_2D_f2 = 1;
    }
    const std::int32_t rows = std::min(S.points, RR.Rows());
    for (std::int32_t j = 1; j <= rows; ++j) {
      const double v = S.yr[j] - S.baseline;
      RR(j, i) = v;
      if (!(v <= Max_2D)) {
        Max_2D = v;
        Max_2D_f1 = i;
        Max_2D_f2 = j;
      } else if (v < Min_2D) {
        Min_2D = v;
      }
    }
  }
  Remove_Buffer();
  S.Dim1.points0 = S.t1_points = RR.Rows();
  S.p0 = S.p1 = 0;
  NewMatrixDone();
  return true;
}

void Data2D::NewMatrixDone() {
  Session& S = A.S;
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
  const Session& S = A.S;
  dsp::Window2D w{f1_start, f1_stop, f2_start, f2_stop};
  if (Sum_All) w = {1, S.t1_points, 1, S.t2_points};
  dsp::WindowSums(RR, w, Base_Value, Sum_F1, Sum_F2);
}

void Data2D::Calc_Projection() { dsp::Projections(RR, Base_Value, Proj_F1, Proj_F2); }

}  // namespace sorvel
