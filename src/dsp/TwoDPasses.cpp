#include "dsp/TwoDPasses.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "dsp/Parallel.h"

namespace sorvel::dsp {

namespace {

struct RawFid {
  std::vector<double> re, im;
  std::int32_t points = 0;
  Fid fid() const { return {re, im, points}; }
};

// Row `row` of m: (y - baseline) * scale over the spectrum's points, zero past them.
void StoreRow(Matrix2D& m, std::int32_t row, std::int32_t points, const std::vector<double>& y, double baseline,
              double scale) {
  double* r = m.Row(row);
  const std::int32_t cols = m.Cols();
  const std::int32_t n = std::min({points, cols, static_cast<std::int32_t>(y.size())});
  for (std::int32_t k = 1; k <= n; ++k) r[k] = (y[static_cast<std::size_t>(k - 1)] - baseline) * scale;
  for (std::int32_t k = std::max(n, 0) + 1; k <= cols; ++k) r[k] = 0;
}

// The zero-order phase of each increment. A one-after-another pass adds the difference for the
// second FID of a pair (or takes a quarter turn for QF's second row) to the running phase and
// takes it off again, so the phase of later increments carries the rounding of those steps.
std::vector<double> RunningZeroOrder(const RowPass& p, std::int32_t increments) {
  std::vector<double> p0(static_cast<std::size_t>(std::max(increments, 0)));
  double v = p.f2.phase.p0;
  for (auto& x : p0) {
    x = v;
    switch (p.mode) {
      case AcquisitionMode::Hypercomplex:
      case AcquisitionMode::StatesTPPI:
      case AcquisitionMode::EchoAntiecho: v = (v + p.p00) - p.p00; break;
      case AcquisitionMode::QF: v = (v - 90) + 90; break;
      default: break;
    }
  }
  return p0;
}

struct RowScratch {
  Spectrum s;
  std::vector<double> re1, im1, re2, im2;
};

// Increment i (1-based) from its FIDs; the rows go into bufR/bufI.
Status Increment(const RowPass& p, std::int32_t i, double p0, const RawFid& a, const RawFid* b, Matrix2D& bufR,
                 Matrix2D& bufI, RowScratch& w) {
  Conditions c = p.f2;  // the phase is each FID's own; everything else is shared
  if (p.noBaseline) c.baseline.reset();
  c.phase.skew = (i - 1) * p.skewStep;
  const bool swap = p.swapT1;
  Matrix2D& first = swap ? bufR : bufI;
  Matrix2D& second = swap ? bufI : bufR;
  const double firstScale = swap ? 1.0 : p.imagScale;
  const double secondScale = swap ? p.imagScale : 1.0;
  auto run = [&](const Fid& f, double zeroOrder) {
    c.phase.p0 = zeroOrder;
    return Process(f, c, w.s);
  };
  switch (p.mode) {
    case AcquisitionMode::Hypercomplex:
    case AcquisitionMode::StatesTPPI: {
      if (Status st = run(a.fid(), p0); !st) return st;
      StoreRow(first, i, w.s.points, w.s.yr, w.s.baseline, firstScale);
      if (Status st = run(b->fid(), p0 + p.p00); !st) return st;
      StoreRow(second, i, w.s.points, w.s.yr, w.s.baseline, secondScale * p.secondSign);
      if (p.mode == AcquisitionMode::StatesTPPI && i % 2 == 0) {
        // The receiver phase alternates every increment: undone, the axial peak sits at the edge.
        for (Matrix2D* m : {&first, &second}) {
          double* r = m->Row(i);
          for (std::int32_t k = 1; k <= m->Cols(); ++k) r[k] = -r[k];
        }
      }
      return Ok();
    }
    case AcquisitionMode::EchoAntiecho: {
      // The pair becomes the cosine and the sine FID of States data before the chain.
      const auto o = std::min(a.re.size(), a.im.size());
      w.re1.assign(a.re.begin(), a.re.begin() + static_cast<std::ptrdiff_t>(o));
      w.im1.assign(a.im.begin(), a.im.begin() + static_cast<std::ptrdiff_t>(o));
      w.re2.assign(o, 0.0);
      w.im2.assign(o, 0.0);
      const auto n2 = std::min({o, b->re.size(), b->im.size()});
      std::copy_n(b->re.begin(), n2, w.re2.begin());
      std::copy_n(b->im.begin(), n2, w.im2.begin());
      EchoAntiechoToStates(w.re1, w.im1, w.re2, w.im2);
      const auto len = static_cast<std::int32_t>(o);
      if (Status st = run({w.re1, w.im1, len}, p0); !st) return st;
      StoreRow(first, i, w.s.points, w.s.yr, w.s.baseline, firstScale);
      if (Status st = run({w.re2, w.im2, len}, p0 + p.p00); !st) return st;
      StoreRow(second, i, w.s.points, w.s.yr, w.s.baseline, secondScale);
      return Ok();
    }
    case AcquisitionMode::T1Real:
    case AcquisitionMode::TPPI: {
      if (Status st = run(a.fid(), p0); !st) return st;
      StoreRow(swap ? bufR : bufI, i, w.s.points, w.s.yr, w.s.baseline, 1.0);
      StoreRow(swap ? bufI : bufR, i, w.s.points, w.s.yr, w.s.baseline, 0.0);
      return Ok();
    }
    case AcquisitionMode::QF: {
      // One phase-modulated FID: the real and the imaginary part of its F2 spectrum make the
      // complex t1 interferogram. Gradient-selected echoes run backwards in t1: the real part
      // takes the second place of a pair (bufR), the imaginary the first.
      if (Status st = run(a.fid(), p0); !st) return st;
      StoreRow(swap ? bufI : bufR, i, w.s.points, w.s.yr, w.s.baseline, 1.0);
      // The 90-degree component: the same phasing a quarter turn back (without skew), with a
      // baseline level of its own unless the first row had none.
      const auto n = static_cast<std::size_t>(w.s.points);
      if (c.magnitude) {
        Magnitude(w.s.re, w.s.im, std::span<double>(w.s.yr.data(), n));
      } else {
        PhaseAngles q = c.phase;
        q.p0 = p0 - 90;
        q.skew = 0;
        Phase(w.s.re, w.s.im, std::span<double>(w.s.yr.data(), n), q);
      }
      const double keep = w.s.baseline;
      double base = 0;
      if (keep != 0 && c.baseline) {
        BaselineRegion r = *c.baseline;
        if (r.rows && r.scaleToExtremes) r.rows = ScaleToExtremes(w.s.yr, *r.rows);
        base = BaselineLevel(w.s.yr, r).value_or(keep);
      }
      if (Status st = CheckResult(w.s.yr); !st) return st;
      StoreRow(swap ? bufR : bufI, i, w.s.points, w.s.yr, base, p.imagScale);
      return Ok();
    }
  }
  return Ok();
}

}  // namespace

PassResult TransformRows(const RowPass& p, std::int32_t increments, const ReadFid& read, Matrix2D& bufR,
                         Matrix2D& bufI, const PassProgress& progress, int threads) {
  PassResult result;
  if (increments < 1) {
    result.status = Fail(Fault::NoSignal, 1);
    result.at = 1;
    return result;
  }
  if (threads <= 0) threads = Cores();
  const int per = FidsPerIncrement(p.mode);
  const std::vector<double> p0 = RunningZeroOrder(p, increments);
  // Reading stays on this thread, a batch of increments at a time, while the other threads
  // process the batch read before; this thread joins them when its batch is in. Batches hold a
  // few MiB of FIDs (at least 16 increments), so that short FIDs do not start threads per handful.
  struct Batch {
    std::int32_t from = 1, to = 0;  // the increments asked for
    std::int32_t readable = 0;      // the last whose FIDs were all read
    Status readFault;               // the reader's refusal of FID readFaultAt, if any
    std::int32_t readFaultAt = 0;
    std::vector<RawFid> raw;
    std::vector<Status> done;
  };
  constexpr std::size_t BatchBytes = std::size_t{4} << 20;
  std::int32_t batch = std::max(16, 8 * threads);
  auto readBatch = [&](Batch& B, std::int32_t from) {
    B.from = from;
    B.to = std::min(increments, from + batch - 1);
    B.readable = B.to;
    B.readFault = Ok();
    B.readFaultAt = 0;
    B.raw.resize(static_cast<std::size_t>(batch) * static_cast<std::size_t>(per));
    B.done.assign(static_cast<std::size_t>(batch), Ok());
    for (std::int32_t i = from; i <= B.to && B.readable == B.to; ++i)
      for (int f = 0; f < per; ++f) {
        RawFid& r = B.raw[static_cast<std::size_t>((i - from) * per + f)];
        const std::int32_t k = (i - 1) * per + f + 1;
        if (!read(k, r.re, r.im, r.points)) {
          B.readable = i - 1;
          B.readFault = Fail(Fault::NoSignal, k);
          B.readFaultAt = k;
          break;
        }
      }
  };
  std::vector<RowScratch> scratch(static_cast<std::size_t>(threads));
  std::atomic<std::int32_t> finished{0};
  Batch batches[2];
  readBatch(batches[0], 1);
  {
    // Later batches sized by what an increment of this data set holds.
    const RawFid& r = batches[0].raw[0];
    const std::size_t bytes = std::max<std::size_t>(1, (r.re.size() + r.im.size()) * sizeof(double) * per);
    batch = std::max(batch, static_cast<std::int32_t>(std::min<std::size_t>(BatchBytes / bytes, 1024)));
  }
  for (int b = 0;; b ^= 1) {
    Batch& cur = batches[b];
    const std::int64_t count = cur.readable - cur.from + 1;
    std::atomic<std::int64_t> next{0};
    std::exception_ptr failure;
    std::mutex failureLock;
    auto work = [&](int worker) {
      try {
        RowScratch& w = scratch[static_cast<std::size_t>(worker)];
        for (std::int64_t j; (j = next.fetch_add(1)) < count;) {
          const auto i = static_cast<std::int32_t>(cur.from + j);
          const RawFid& a = cur.raw[static_cast<std::size_t>(j * per)];
          const RawFid* second = per > 1 ? &cur.raw[static_cast<std::size_t>(j * per + 1)] : nullptr;
          cur.done[static_cast<std::size_t>(j)] = Increment(p, i, p0[static_cast<std::size_t>(i - 1)], a, second, bufR, bufI, w);
          if (i == increments) result.last = w.s;
          const std::int32_t n = finished.fetch_add(1) + 1;
          if (worker == 0 && progress) progress(n);
        }
      } catch (...) {
        std::lock_guard<std::mutex> g(failureLock);
        if (!failure) failure = std::current_exception();
        next = count;  // the others stop at their next increment
      }
    };
    std::vector<std::thread> helpers;
    if (count > 0) {
      try {
        for (int t = 1; t < threads && t < count; ++t) helpers.emplace_back(work, t);
      } catch (...) {
        // No more threads to be had: those running and this one share the batch.
      }
    }
    const bool more = cur.readable == cur.to && cur.to < increments;
    if (more) {
      try {
        readBatch(batches[b ^ 1], cur.to + 1);
      } catch (...) {
        next = count;
        for (auto& t : helpers) t.join();
        throw;
      }
    }
    work(0);
    for (auto& t : helpers) t.join();
    if (failure) std::rethrow_exception(failure);
    // The first failure in increment order is the one a one-after-another pass meets.
    for (std::int64_t j = 0; j < count; ++j) {
      const Status st = cur.done[static_cast<std::size_t>(j)];
      if (!st) {
        result.status = st;
        result.at = static_cast<std::int32_t>((cur.from + j - 1) * per + 1);
        result.readFailed = false;
        return result;
      }
    }
    if (!cur.readFault) {
      result.status = cur.readFault;
      result.at = cur.readFaultAt;
      result.readFailed = true;
      return result;
    }
    if (!more) return result;
  }
}

PassResult TransformColumns(const ColumnPass& p, const Matrix2D& bufR, const Matrix2D& bufI, std::int32_t increments,
                            Matrix2D& rr, const std::function<bool(std::int32_t rows)>& allocate,
                            const PassProgress& progress, int threads) {
  PassResult result;
  const std::int32_t cols = std::min(bufR.Cols(), bufI.Cols());
  increments = std::min({increments, bufR.Rows(), bufI.Rows()});
  if (cols < 1 || increments < 1) {
    result.status = Fail(Fault::NoSignal, 1);
    result.at = 1;
    return result;
  }
  if (threads <= 0) threads = Cores();
  Conditions c = p.f1;
  if (p.noBaseline) c.baseline.reset();
  // Columns are taken in slices, read and written a row of the slice at a time.
  constexpr std::int32_t Slice = 16;
  struct Scratch {
    std::vector<double> re, im;       // Slice interferograms, `increments` each
    std::vector<double> out;          // Slice F1 columns, `rows` each
    Spectrum s;
  };
  std::vector<Scratch> scratch(static_cast<std::size_t>(threads));
  const auto inc = static_cast<std::size_t>(increments);
  std::int32_t rows = 0;
  // One column of a slice: its spectrum, less its baseline, into out.
  auto column = [&](Scratch& w, std::int32_t slot) -> Status {
    const Fid f{std::span<const double>(w.re.data() + slot * inc, inc), std::span<const double>(w.im.data() + slot * inc, inc),
                increments};
    if (Status st = Process(f, c, w.s); !st) return st;
    std::int32_t n = w.s.points;
    if (p.realInterferogram && n >= 2) n /= 2;  // mirrored about zero frequency: one half is F1
    const std::int32_t m = std::min(n, rows);
    double* o = w.out.data() + static_cast<std::size_t>(slot) * static_cast<std::size_t>(rows);
    for (std::int32_t j = 0; j < m; ++j) o[j] = w.s.yr[static_cast<std::size_t>(j)] - w.s.baseline;
    for (std::int32_t j = m; j < rows; ++j) o[j] = 0;  // as the matrix was made
    return Ok();
  };
  auto gather = [&](Scratch& w, std::int32_t b, std::int32_t e) {
    const auto width = static_cast<std::size_t>(e - b);
    w.re.resize(width * inc);
    w.im.resize(width * inc);
    for (std::int32_t j = 1; j <= increments; ++j) {
      const double* ri = bufI.Row(j);
      const double* rr_ = bufR.Row(j);
      for (std::int32_t i = b; i < e; ++i) {
        w.re[static_cast<std::size_t>(i - b) * inc + static_cast<std::size_t>(j - 1)] = ri[i];
        w.im[static_cast<std::size_t>(i - b) * inc + static_cast<std::size_t>(j - 1)] = rr_[i];
      }
    }
  };
  auto scatter = [&](Scratch& w, std::int32_t b, std::int32_t e, std::int32_t m) {
    for (std::int32_t j = 1; j <= m; ++j) {
      double* r = rr.Row(j);
      for (std::int32_t i = b; i < e; ++i)
        r[i] = w.out[static_cast<std::size_t>(i - b) * static_cast<std::size_t>(rows) + static_cast<std::size_t>(j - 1)];
    }
  };

  // The first column alone: it gives the F1 length the matrix is made for.
  {
    Scratch& w = scratch[0];
    gather(w, 1, 2);
    w.out.assign(1, 0.0);
    const Fid f{std::span<const double>(w.re.data(), inc), std::span<const double>(w.im.data(), inc), increments};
    if (Status st = Process(f, c, w.s); !st) {
      result.status = st;
      result.at = 1;
      return result;
    }
    rows = w.s.points;
    if (p.realInterferogram && rows >= 2) rows /= 2;
    if (rows < 1 || !allocate(rows)) {
      result.status = Fail(Fault::NoSignal, 1);
      result.at = 1;
      return result;
    }
  }
  std::vector<Status> failed(static_cast<std::size_t>((cols + Slice - 1) / Slice));
  std::vector<std::int32_t> failedAt(failed.size(), 0);
  std::atomic<std::int32_t> finished{0};
  ParallelFor((cols + Slice - 1) / Slice, threads, 1, [&](std::int64_t b, std::int64_t e, int worker) {
    Scratch& w = scratch[static_cast<std::size_t>(worker)];
    for (std::int64_t sl = b; sl < e; ++sl) {
      const auto c0 = static_cast<std::int32_t>(sl * Slice + 1);
      const std::int32_t c1 = std::min(cols + 1, c0 + Slice);
      gather(w, c0, c1);
      w.out.resize(static_cast<std::size_t>(c1 - c0) * static_cast<std::size_t>(rows));
      std::int32_t good = c1;
      for (std::int32_t i = c0; i < c1; ++i) {
        const Status st = column(w, i - c0);
        if (!st) {
          failed[static_cast<std::size_t>(sl)] = st;
          failedAt[static_cast<std::size_t>(sl)] = i;
          good = i;
          break;
        }
        if (i == cols) result.last = w.s;
      }
      scatter(w, c0, good, rows);
      const std::int32_t n = finished.fetch_add(good - c0) + (good - c0);
      if (worker == 0 && progress) progress(n);
      if (good != c1) return;
    }
  });
  for (std::size_t sl = 0; sl < failed.size(); ++sl)
    if (!failed[sl]) {
      result.status = failed[sl];
      result.at = failedAt[sl];
      return result;
    }
  return result;
}

}  // namespace sorvel::dsp
