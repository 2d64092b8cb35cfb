// A block of cells of one sheet and the two-dimensional arrays its values
// travel in. Rows and columns count from 1.
#pragma once

#include <vector>

#include "data/engine/value.h"
#include "reports/xlsx/cell_ref.h"

namespace korva::xlsx {

class Worksheet;

// Shift argument of Range::Insert: the rows below move down.
inline constexpr int xlShiftDown = -4121;

// Values of a block, indexed (row, column) from 1. Reading outside the array
// gives Null; writing outside it goes nowhere.
class Array {
 public:
  Array() = default;
  Array(int rows, int cols);
  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  engine::Value& operator()(int row, int col);
  const engine::Value& operator()(int row, int col) const;

 private:
  bool Inside(int row, int col) const;
  int rows_ = 0;
  int cols_ = 0;
  std::vector<engine::Value> cells_;
  engine::Value scratch_;
};

class Range {
 public:
  Range() = default;
  Range(Worksheet* sheet, Rect rect, bool wholeRows = false);

  bool IsValid() const { return sheet_ != nullptr; }
  Worksheet* Sheet() const { return sheet_; }
  const Rect& Area() const { return rect_; }
  int Row() const { return rect_.top; }
  int Column() const { return rect_.left; }
  bool WholeRows() const { return wholeRows_; }

  // The shown values of the block: texts, numbers (Real), Null for empty
  // cells; a formula gives its last computed value. Empty array on failure.
  Array Value() const;
  // Fills the block from the array's first row and column; array cells
  // beyond the block are ignored, block cells beyond the array are emptied.
  // "=..." becomes a formula (R1C1 references turned into A1), "'..." stays
  // text, a text that is a plain number becomes a number.
  [[nodiscard]] bool SetValue(const Array& values);
  // Every cell of the block receives the same value.
  [[nodiscard]] bool SetValue(const engine::Value& value);

  // Whole rows to the application's clipboard (cut-copy mode on).
  [[nodiscard]] bool Copy() const;
  // With copied rows: inserts them at this range's first row; without: as
  // many empty rows as the range has. Only xlShiftDown is supported.
  [[nodiscard]] bool Insert(int shift = xlShiftDown);

 private:
  bool Check() const;
  Worksheet* sheet_ = nullptr;
  Rect rect_;
  bool wholeRows_ = false;
};

// Manual page breaks of a sheet.
class HPageBreaks {
 public:
  explicit HPageBreaks(Worksheet* sheet) : sheet_(sheet) {}
  // A manual break above the first row of `before`.
  [[nodiscard]] bool Add(const Range& before);
  int Count() const;

 private:
  Worksheet* sheet_;
};

}  // namespace korva::xlsx
