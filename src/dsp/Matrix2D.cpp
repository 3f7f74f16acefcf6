#include "dsp/Matrix2D.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <stdexcept>

namespace sorvel::dsp {

std::uint64_t Matrix2D::BytesFor(std::int64_t rows, std::int64_t cols) {
  if (rows < 0 || cols < 0) return 0;
  return static_cast<std::uint64_t>(rows + 1) * static_cast<std::uint64_t>(cols + 1) * sizeof(double);
}

bool Matrix2D::Resize(std::int32_t rows, std::int32_t cols) noexcept {
  Clear();
  if (rows < 0 || cols < 0) return false;
  const std::uint64_t bytes = BytesFor(rows, cols);
  if (bytes > SIZE_MAX || !data_.Allocate(static_cast<std::size_t>(bytes))) return false;
  rows_ = rows;
  cols_ = cols;
  return true;
}

void Matrix2D::Clear() noexcept {
  data_.Release();
  rows_ = cols_ = 0;
}

Matrix2D::Matrix2D(const Matrix2D& o) { *this = o; }

Matrix2D& Matrix2D::operator=(const Matrix2D& o) {
  if (this == &o) return *this;
  if (!Resize(o.rows_, o.cols_)) throw std::bad_alloc();
  if (o.data_.size() > 0) std::copy_n(o.Values(), o.data_.size() / sizeof(double), Values());
  return *this;
}

namespace {

// The one-after-another scan, columns outer, rows inner, for a matrix holding NaN.
Extremes2D ExtremesInColumnOrder(const Matrix2D& m) {
  Extremes2D e;
  e.max = e.min = m(1, 1);
  for (std::int32_t i = 1; i <= m.Cols(); ++i) {
    for (std::int32_t j = 1; j <= m.Rows(); ++j) {
      const double v = m(j, i);
      if (!(v <= e.max)) {  // greater, or unordered
        e.max = v;
        e.maxRow = j;
        e.maxCol = i;
      } else if (v < e.min) {
        e.min = v;
      }
    }
  }
  return e;
}

}  // namespace

Extremes2D FindExtremes(const Matrix2D& m) {
  if (m.Empty()) return {};
  // Without NaN the column-order scan keeps the largest and the smallest value and the first
  // place of the largest in column order (a value that raises the maximum lies above the minimum
  // anyway). Those are found here row by row, as the matrix lies in memory.
  double mx = m(1, 1), mn = mx;
  bool unordered = false;
  for (std::int32_t j = 1; j <= m.Rows(); ++j) {
    const double* r = m.Row(j);
    for (std::int32_t i = 1; i <= m.Cols(); ++i) {
      const double v = r[i];
      unordered |= v != v;
      mx = v > mx ? v : mx;
      mn = v < mn ? v : mn;
    }
  }
  if (unordered) return ExtremesInColumnOrder(m);
  // The values kept are those met first in column order among equals (0 and -0 compare equal).
  Extremes2D e;
  std::int32_t minRow = 0, minCol = m.Cols() + 1;
  e.maxCol = m.Cols() + 1;
  for (std::int32_t j = 1; j <= m.Rows(); ++j) {
    const double* r = m.Row(j);
    for (std::int32_t i = 1; i < e.maxCol || i < minCol; ++i) {
      if (r[i] == mx && i < e.maxCol) e.maxCol = i, e.maxRow = j;
      if (r[i] == mn && i < minCol) minCol = i, minRow = j;
    }
  }
  e.max = m(e.maxRow, e.maxCol);
  // The scan starts from the first value for both; a later equal minimum never replaces it.
  e.min = m(1, 1) == mn ? m(1, 1) : m(minRow, minCol);
  return e;
}

double WindowMean(const Matrix2D& m, Window2D w) {
  w.r0 = std::max(w.r0, 1);
  w.c0 = std::max(w.c0, 1);
  w.r1 = std::min(w.r1, m.Rows());
  w.c1 = std::min(w.c1, m.Cols());
  if (w.r1 < w.r0 || w.c1 < w.c0) return 0;
  double sum = 0;
  for (std::int32_t j = w.r0; j <= w.r1; ++j) {
    const double* r = m.Row(j);
    for (std::int32_t i = w.c0; i <= w.c1; ++i) sum += r[i];
  }
  return sum / (static_cast<double>(w.r1 - w.r0 + 1) * static_cast<double>(w.c1 - w.c0 + 1));
}

double CornerBase(const Matrix2D& m) {
  const std::int32_t R = m.Rows() / 16, C = m.Cols() / 16;
  if (R < 1 || C < 1) return 0;
  return WindowMean(m, {1, R, 1, C});
}

void WindowSums(const Matrix2D& m, Window2D w, double base, std::span<double> sumRows, std::span<double> sumCols) {
  w.r0 = std::max(w.r0, 1);
  w.c0 = std::max(w.c0, 1);
  w.r1 = std::min({w.r1, m.Rows(), static_cast<std::int32_t>(sumRows.size()) - 1});
  w.c1 = std::min({w.c1, m.Cols(), static_cast<std::int32_t>(sumCols.size()) - 1});
  if (w.r1 < w.r0 || w.c1 < w.c0) return;
  const double nc = w.c1 - w.c0 + 1, nr = w.r1 - w.r0 + 1;
  for (std::int32_t i = w.c0; i <= w.c1; ++i) sumCols[static_cast<std::size_t>(i)] = 0;
  for (std::int32_t j = w.r0; j <= w.r1; ++j) {
    const double* r = m.Row(j);
    double s = 0;
    for (std::int32_t i = w.c0; i <= w.c1; ++i) {
      const double d = r[i] - base;
      s += d;
      sumCols[static_cast<std::size_t>(i)] += d;
    }
    sumRows[static_cast<std::size_t>(j)] = s / nc;
  }
  for (std::int32_t i = w.c0; i <= w.c1; ++i) sumCols[static_cast<std::size_t>(i)] /= nr;
}

void Projections(const Matrix2D& m, double base, std::span<double> projRows, std::span<double> projCols) {
  const std::int32_t R = std::min(m.Rows(), static_cast<std::int32_t>(projRows.size()) - 1);
  const std::int32_t C = std::min(m.Cols(), static_cast<std::int32_t>(projCols.size()) - 1);
  if (R < 1 || C < 1) return;
  const double* first = m.Row(1);
  for (std::int32_t i = 1; i <= C; ++i) projCols[static_cast<std::size_t>(i)] = first[i] - base;
  for (std::int32_t j = 1; j <= R; ++j) {
    const double* r = m.Row(j);
    double v = r[1] - base;
    for (std::int32_t i = 2; i <= C; ++i) {
      const double d = r[i] - base;
      if (std::fabs(d) > std::fabs(v)) v = d;
    }
    projRows[static_cast<std::size_t>(j)] = v;
    if (j == 1) continue;
    // A choice rather than a branch, so that the columns go in vectors.
    double* p = projCols.data();
    for (std::int32_t i = 1; i <= C; ++i) {
      const double d = r[i] - base;
      p[i] = std::fabs(d) > std::fabs(p[i]) ? d : p[i];
    }
  }
}

}  // namespace sorvel::dsp
