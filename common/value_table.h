// A two-dimensional table of values with its own lower and upper bounds in
// both dimensions (1-based unless told otherwise), as the screens and reports
// pass rows of cells around.
#pragma once

#include <stdexcept>
#include <vector>

#include "data/engine/value.h"

namespace korva {

class ValueTable {
 public:
  ValueTable() = default;
  ValueTable(long rowUpper, long colUpper) { Redim(1, rowUpper, 1, colUpper); }
  ValueTable(long rowLower, long rowUpper, long colLower, long colUpper) {
    Redim(rowLower, rowUpper, colLower, colUpper);
  }

  // New bounds; every element becomes the empty value.
  void Redim(long rowLower, long rowUpper, long colLower, long colUpper) {
    lower_[0] = rowLower;
    lower_[1] = colLower;
    count_[0] = rowUpper >= rowLower ? rowUpper - rowLower + 1 : 0;
    count_[1] = colUpper >= colLower ? colUpper - colLower + 1 : 0;
    cells_.assign(static_cast<size_t>(count_[0] * count_[1]), engine::Value());
  }

  // dim 1 = rows, dim 2 = columns.
  long LBound(int dim) const { return lower_[dim - 1]; }
  long UBound(int dim) const { return lower_[dim - 1] + count_[dim - 1] - 1; }
  bool Contains(long i, long j) const {
    return i >= LBound(1) && i <= UBound(1) && j >= LBound(2) && j <= UBound(2);
  }

  engine::Value& operator()(long i, long j) { return cells_[Index(i, j)]; }
  const engine::Value& operator()(long i, long j) const { return cells_[Index(i, j)]; }

 private:
  size_t Index(long i, long j) const {
    if (!Contains(i, j)) throw std::out_of_range("ValueTable subscript out of range");
    return static_cast<size_t>((i - lower_[0]) * count_[1] + (j - lower_[1]));
  }

  long lower_[2] = {1, 1};
  long count_[2] = {0, 0};
  std::vector<engine::Value> cells_;
};

}  // namespace korva
