// A 2D matrix of doubles addressed from 1 in both indices (row 0 and column 0 exist and stay
// zero, so indices read as in the formulas), and the statistics of a 2D spectrum: extremes, the
// base plane, row and column means over a window, and signed projections.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "dsp/ZeroedMemory.h"

namespace sorvel::dsp {

class Matrix2D {
 public:
  Matrix2D() = default;
  Matrix2D(Matrix2D&&) noexcept = default;
  Matrix2D& operator=(Matrix2D&&) noexcept = default;
  Matrix2D(const Matrix2D& o);
  Matrix2D& operator=(const Matrix2D& o);

  // Bytes a matrix of rows x cols takes (with its zero row and column).
  static std::uint64_t BytesFor(std::int64_t rows, std::int64_t cols);
  // Allocates rows x cols zeros; false (and an empty matrix) when the memory cannot be had.
  bool Resize(std::int32_t rows, std::int32_t cols) noexcept;
  void Clear() noexcept;

  std::int32_t Rows() const { return rows_; }
  std::int32_t Cols() const { return cols_; }
  bool Empty() const { return rows_ == 0 || cols_ == 0; }
  std::size_t Stride() const { return static_cast<std::size_t>(cols_) + 1; }

  // Row j as a pointer valid for indices 0..Cols().
  double* Row(std::int32_t j) { return Values() + static_cast<std::size_t>(j) * Stride(); }
  const double* Row(std::int32_t j) const { return Values() + static_cast<std::size_t>(j) * Stride(); }
  double& operator()(std::int32_t j, std::int32_t i) { return Row(j)[i]; }
  double operator()(std::int32_t j, std::int32_t i) const { return Row(j)[i]; }

 private:
  std::int32_t rows_ = 0, cols_ = 0;
  ZeroedMemory data_;  // (rows + 1) x (cols + 1) values, row after row
  double* Values() const { return static_cast<double*>(data_.data()); }
};

// An inclusive window of rows r0..r1 and columns c0..c1.
struct Window2D {
  std::int32_t r0 = 1, r1 = 1, c0 = 1, c1 = 1;
};

struct Extremes2D {
  double max = 0, min = 0;
  std::int32_t maxRow = 1, maxCol = 1;  // first maximum met with columns outer, rows inner
};
// Largest and smallest value; a value that raises the maximum (or is unordered against it) is
// not tested against the minimum.
Extremes2D FindExtremes(const Matrix2D& m);

// Mean of the block of the first rows/16 rows and cols/16 columns; 0 when that block is empty.
double CornerBase(const Matrix2D& m);
// Mean of the values inside a window (clipped to the matrix); 0 when it is empty.
double WindowMean(const Matrix2D& m, Window2D w);

// Means of (value - base): sumRows[j] over the columns of the window for each row j of the window,
// sumCols[i] over its rows for each column i of it. Entries outside the window are left alone.
// Both vectors are 1-based and at least Rows()+1 and Cols()+1 long.
void WindowSums(const Matrix2D& m, Window2D w, double base, std::span<double> sumRows, std::span<double> sumCols);
// Signed value of largest magnitude of (value - base) along each row (projRows) and each column
// (projCols); on equal magnitudes the first met wins. 1-based, as WindowSums.
void Projections(const Matrix2D& m, double base, std::span<double> projRows, std::span<double> projCols);

}  // namespace sorvel::dsp
