// The two passes of a 2D transform, on Matrix2D rows and columns directly and on all cores: the
// t2 pass turns every FID (or pair of FIDs) of a t1 increment into F2 spectra, the rows of bufR
// and bufI; the t1 pass turns every column of those, a t1 interferogram, into a column of the
// final real matrix. Each FID and each column goes through Process; the matrices are what one
// FID or column after another gives, whatever the number of threads.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "dsp/AcquisitionMode.h"
#include "dsp/Matrix2D.h"
#include "dsp/ProcessingChain.h"

namespace sorvel::dsp {

// FID k (1-based) of the data set as read: its acquired points in re and im, and the length of
// its signal. Called on the calling thread, in increasing k; false stops the pass (the reader has
// told why).
using ReadFid = std::function<bool(std::int32_t k, std::vector<double>& re, std::vector<double>& im,
                                   std::int32_t& points)>;
// Rows or columns done so far; called on the calling thread only.
using PassProgress = std::function<void(std::int32_t done)>;

struct RowPass {
  Conditions f2;            // the processing of every FID; its pivot is taken as it stands
  AcquisitionMode mode = AcquisitionMode::Hypercomplex;
  double p00 = 0;           // zero-order phase added for the second FID of a pair, degrees
  double skewStep = 0;      // first-order (skew) phase added per increment, degrees
  double imagScale = 1;     // factor of the values stored into bufI from a pair, and of QF's second row
  double secondSign = 1;    // the data set's sign of the second FID of a States pair
  bool swapT1 = false;      // the first FID of a pair goes to bufR (unscaled) instead of bufI
  bool noBaseline = false;  // rows keep their values as phased (no baseline level subtracted)
};

struct PassResult {
  Status status;
  std::int32_t at = 0;  // the FID (rows) or column (columns) that failed, 1-based; 0 for none
  bool readFailed = false;  // the reader refused FID `at` (and has said why)
  // The last FID or column as a pass of one after another leaves it: its spectrum, with yr as
  // stored last (QF: the second row's phasing).
  Spectrum last;
};

// Rows 1..increments of bufR and bufI (both sized increments x columns beforehand). Hypercomplex,
// States-TPPI and echo/anti-echo data take FIDs 2i-1 and 2i for increment i, the others FID i.
// threads 0: all cores. FIDs are read a batch ahead of their processing: the reader may be asked
// for FIDs past the increment at which the pass then stops.
PassResult TransformRows(const RowPass& p, std::int32_t increments, const ReadFid& read, Matrix2D& bufR,
                         Matrix2D& bufI, const PassProgress& progress = {}, int threads = 0);

struct ColumnPass {
  Conditions f1;            // the processing of every t1 interferogram
  bool noBaseline = false;
  bool realInterferogram = false;  // TPPI: only the first half of each spectrum is kept
};

// Column i of the interferograms is re = bufI(1..increments, i), im = bufR(1..increments, i).
// Once the first column gives the F1 length, allocate(rows) is called (on the calling thread)
// to size rr as rows x bufR.Cols(); false from it stops the pass before anything is stored.
PassResult TransformColumns(const ColumnPass& p, const Matrix2D& bufR, const Matrix2D& bufI, std::int32_t increments,
                            Matrix2D& rr, const std::function<bool(std::int32_t rows)>& allocate,
                            const PassProgress& progress = {}, int threads = 0);

}  // namespace sorvel::dsp
