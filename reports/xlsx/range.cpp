/*
 * Array keeps its values row-major in one flat vector, and any access outside it goes to a scratch
 * value or a shared Null. Each Range method first checks that it has a sheet and that the sheet is
 * alive, then hands the work to the Worksheet. Copy stores a snapshot of rows as the application's
 * copied rows, and Insert reads them back. HPageBreaks forwards to its sheet.
 */
#include "reports/xlsx/range.h"

#include "reports/xlsx/application.h"
#include "reports/xlsx/package.h"
#include "reports/xlsx/workbook.h"
#include "reports/xlsx/worksheet.h"

namespace korva::xlsx {

// Negative sizes clamp to zero, so the cell count is never negative.
Array::Array(int rows, int cols)
    : rows_(std::max(rows, 0)),
      cols_(std::max(cols, 0)),
      cells_(static_cast<size_t>(rows_) * static_cast<size_t>(cols_)) {}

bool Array::Inside(int row, int col) const {
  return row >= 1 && row <= rows_ && col >= 1 && col <= cols_;
}

engine::Value& Array::operator()(int row, int col) {
  if (!Inside(row, col)) {
    // Reset on each stray write so nothing written earlier reads back through it.
    scratch_ = engine::Value();
    return scratch_;
  }
  // Row-major: with 3 columns, (2,1) is index 3.
  return cells_[static_cast<size_t>(row - 1) * cols_ + (col - 1)];
}

const engine::Value& Array::operator()(int row, int col) const {
  static const engine::Value kNull;
  return Inside(row, col) ? cells_[static_cast<size_t>(row - 1) * cols_ + (col - 1)] : kNull;
}

Range::Range(Worksheet* sheet, Rect rect, bool wholeRows)
    : sheet_(sheet), rect_(rect), wholeRows_(wholeRows) {}

bool Range::Check() const {
  if (!sheet_) return Fail1004("セル範囲の指定が正しくありません.");
  return sheet_->Alive();
}

Array Range::Value() const {
  if (!Check()) return {};
  return sheet_->Read(rect_);
}

bool Range::SetValue(const Array& values) {
  return Check() && sheet_->Write(rect_, values);
}

bool Range::SetValue(const engine::Value& value) {
  if (!Check()) return false;
  // Multiplied in long long so a block the size of a whole sheet cannot overflow int before the
  // limit check.
  const long long cells =
      static_cast<long long>(rect_.bottom - rect_.top + 1) * (rect_.right - rect_.left + 1);
  if (cells > 1'000'000) return Fail1004("セル範囲が大きすぎます.");
  Array values(rect_.bottom - rect_.top + 1, rect_.right - rect_.left + 1);
  for (int r = 1; r <= values.Rows(); ++r)
    for (int c = 1; c <= values.Cols(); ++c)
      values(r, c) = value;
  return sheet_->Write(rect_, values);
}

bool Range::Copy() const {
  if (!Check()) return false;
  if (!wholeRows_) return Fail1004("コピーできるのは行全体だけです.");
  CopiedRows rows;
  if (!sheet_->SnapshotRows(rect_.top, rect_.bottom, rows)) return false;
  // Replaces any rows copied earlier.
  sheet_->Parent()->App().Copied() = std::move(rows);
  return true;
}

bool Range::Insert(int shift) {
  if (!Check()) return false;
  if (shift != xlShiftDown) return Fail1004("行の挿入は下方向へのシフトだけです.");
  const auto& copied = sheet_->Parent()->App().Copied();
  // The count comes from the copied rows, not this range: rows 5..7 copied insert 3 rows.
  if (copied) return sheet_->InsertRows(rect_.top, copied->last - copied->first + 1, &*copied);
  return sheet_->InsertRows(rect_.top, rect_.bottom - rect_.top + 1, nullptr);
}

bool HPageBreaks::Add(const Range& before) {
  if (!before.IsValid() || before.Sheet() != sheet_)
    return Fail1004("改ページの位置が正しくありません.");
  return sheet_->AddRowBreak(before.Row());
}

int HPageBreaks::Count() const {
  return sheet_->RowBreakCount();
}

}  // namespace korva::xlsx
