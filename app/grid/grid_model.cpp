/*
 * Keeps every cell in one row-major vector, in slot (row-1)*cols + (col-1), together with
 * per-column template cells that new blank cells copy, and the header texts. Changing the row
 * count sends insert or remove notifications. Changing the column count rebuilds the vector under
 * a model reset, since every slot moves. Writes go through Write, which normalizes the text by the
 * cell's type and then calls Touch. While quiet, Touch and SetHeader only set flags, and
 * SetQuiet(false) turns those into one CellsRewritten and full header-change notices.
 */
#include "app/grid/grid_model.h"

namespace korva::grid {

namespace {

// Spreadsheet-style letters for a column that has no header text of its own.
QString ColumnLetters(int col) {
  QString s;
  // Bijective base 26: 1 gives A, 26 gives Z, and 27 gives AA, since (27-1)%26 is 0 (A) and the
  // next n is 26/26 = 1 (A).
  for (int n = col; n > 0; n = (n - 1) / 26)
    s.prepend(QChar('A' + (n - 1) % 26));
  return s;
}

}  // namespace

GridModel::GridModel(int cols, int rows, QObject* parent) : QAbstractTableModel(parent) {
  SetCols(cols);
  SetRows(rows);
}

Cell GridModel::BlankFromTemplate(int col) const {
  // `col` counts from 1 and must have a template, so it must lie in 1..cols.
  Cell c = templates_[static_cast<size_t>(col - 1)];
  c.text.clear();
  c.comboIndex = -1;
  return c;
}

void GridModel::SetRows(int rows) {
  // A negative count is treated as zero.
  rows = std::max(rows, 0);
  if (rows == rows_) return;
  if (rows > rows_) {
    beginInsertRows({}, rows_, rows - 1);
    // New rows are appended at the end, which the row-major layout allows without moving any
    // existing cell.
    cells_.reserve(static_cast<size_t>(rows) * static_cast<size_t>(cols_));
    for (int r = rows_; r < rows; ++r) {
      for (int c = 1; c <= cols_; ++c)
        cells_.push_back(BlankFromTemplate(c));
    }
    // The row headers hold rows+1 entries; entry 0 is never used as a row header.
    rowHeads_.resize(static_cast<size_t>(rows) + 1);
    rows_ = rows;
    endInsertRows();
  } else {
    beginRemoveRows({}, rows, rows_ - 1);
    // Cutting the vector to rows*cols drops exactly the last rows.
    cells_.resize(static_cast<size_t>(rows) * static_cast<size_t>(cols_));
    rowHeads_.resize(static_cast<size_t>(rows) + 1);
    rows_ = rows;
    endRemoveRows();
  }
}

void GridModel::SetCols(int cols) {
  cols = std::max(cols, 0);
  if (cols == cols_) return;
  beginResetModel();
  std::vector<Cell> cells;
  cells.reserve(static_cast<size_t>(rows_) * static_cast<size_t>(cols));
  // The templates are resized first, so BlankFromTemplate is valid for new columns in the loop
  // below.
  templates_.resize(static_cast<size_t>(cols));
  for (int r = 1; r <= rows_; ++r) {
    for (int c = 1; c <= cols; ++c) {
      // At still uses the old cols_ here, because cols_ is only updated after the copy. Updating
      // it earlier would read the old cells from the wrong slots.
      cells.push_back(c <= cols_ ? At(c, r) : BlankFromTemplate(c));
    }
  }
  cells_ = std::move(cells);
  const size_t oldHeads = colHeads_.size();
  colHeads_.resize(static_cast<size_t>(cols) + 1);
  // Only columns new to the header list get letters; existing header texts are kept. Starting at 1
  // leaves the corner alone.
  for (size_t c = std::max<size_t>(oldHeads, 1); c < colHeads_.size(); ++c) {
    colHeads_[c] = ColumnLetters(static_cast<int>(c));
  }
  cols_ = cols;
  endResetModel();
}

void GridModel::Touch(int col, int row) {
  if (quiet_) {
    dirty_ = true;
    return;
  }
  const QModelIndex i = IndexOf(col, row);
  emit dataChanged(i, i);
}

void GridModel::TouchRows(int row, int row2) {
  if (rows_ == 0 || cols_ == 0 || row2 < row) return;
  if (quiet_) {
    dirty_ = true;
    return;
  }
  // One notice covers every column of the given rows.
  emit dataChanged(IndexOf(1, row), IndexOf(cols_, row2));
}

bool GridModel::Write(int col, int row, const QString& text) {
  Cell& cell = Edit(col, row);
  QString stored;
  // When the type refuses the text, neither the text nor comboIndex changes.
  if (!NormalizeText(*cell.type, text, &stored)) return false;
  // comboIndex is worked out again even when the text is unchanged.
  cell.comboIndex = ComboItemIndex(*cell.type, stored);
  // Unchanged text sends no change notice.
  if (stored == cell.text) return true;
  cell.text = std::move(stored);
  Touch(col, row);
  return true;
}

QString GridModel::Shown(int col, int row) const {
  const Cell& cell = At(col, row);
  return DisplayText(*cell.type, cell.text);
}

QString GridModel::Header(int col, int row) const {
  if (row == 0 && col >= 0 && col <= cols_) return colHeads_[static_cast<size_t>(col)];
  if (col == 0 && row >= 1 && row <= rows_) {
    const auto& own = rowHeads_[static_cast<size_t>(row)];
    // A row without its own header shows its number.
    return own ? *own : QString::number(row);
  }
  return {};
}

void GridModel::SetHeader(int col, int row, const QString& text) {
  if (row == 0 && col >= 0 && col <= cols_) {
    colHeads_[static_cast<size_t>(col)] = text;
    // The corner (column 0) has no section, so there is no notice for it.
    if (col >= 1 && !quiet_) emit headerDataChanged(Qt::Horizontal, col - 1, col - 1);
  } else if (col == 0 && row >= 1 && row <= rows_) {
    rowHeads_[static_cast<size_t>(row)] = text;
    if (!quiet_) emit headerDataChanged(Qt::Vertical, row - 1, row - 1);
  } else {
    return;
  }
  if (quiet_) headersDirty_ = true;
}

void GridModel::InsertRowBefore(int row) {
  if (row < 1 || row > rows_) return;
  const auto width = static_cast<std::ptrdiff_t>(cols_);
  // The row count stays the same: the last row is dropped to make room. With 3 rows, inserting
  // before row 2 moves row 2 to row 3, and the old row 3 is lost.
  cells_.erase(cells_.end() - width, cells_.end());
  std::vector<Cell> blank;
  for (int c = 1; c <= cols_; ++c)
    blank.push_back(BlankFromTemplate(c));
  cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(Slot(1, row)), blank.begin(),
                blank.end());
  // Every row from the insert point down has moved, so all of them are repainted.
  TouchRows(row, rows_);
}

void GridModel::RemoveRow(int row) {
  if (row < 1 || row > rows_) return;
  const auto first = cells_.begin() + static_cast<std::ptrdiff_t>(Slot(1, row));
  cells_.erase(first, first + static_cast<std::ptrdiff_t>(cols_));
  // A blank row is appended at the bottom so the row count stays the same.
  for (int c = 1; c <= cols_; ++c)
    cells_.push_back(BlankFromTemplate(c));
  TouchRows(row, rows_);
}

int GridModel::DataRowCount() const {
  // Scans from the bottom up and returns the number of the last row that holds any text, or 0 when
  // none does. Headers are not counted.
  for (int r = rows_; r >= 1; --r) {
    for (int c = 1; c <= cols_; ++c) {
      if (!At(c, r).text.isEmpty()) return r;
    }
  }
  return 0;
}

void GridModel::SetQuiet(bool quiet) {
  quiet_ = quiet;
  if (quiet) return;
  // Only cell writes made while quiet cause CellsRewritten; header changes have their own flag.
  if (dirty_ && rows_ > 0 && cols_ > 0) emit CellsRewritten();
  dirty_ = false;
  if (headersDirty_ && cols_ > 0) emit headerDataChanged(Qt::Horizontal, 0, cols_ - 1);
  if (headersDirty_ && rows_ > 0) emit headerDataChanged(Qt::Vertical, 0, rows_ - 1);
  headersDirty_ = false;
}

int GridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : rows_;
}

int GridModel::columnCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : cols_;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  const int col = index.column() + 1;
  const int row = index.row() + 1;
  const Cell& cell = At(col, row);
  switch (role) {
    case Qt::DisplayRole:
      // A button cell displays its type's caption, not its text.
      return cell.type->kind == CellKind::Button ? cell.type->caption : Shown(col, row);
    case Qt::EditRole:
      return cell.text;
    case Qt::BackgroundRole:
      return cell.back.isValid() ? QVariant(cell.back) : QVariant();
    case Qt::TextAlignmentRole:
      if (cell.type->IsNumber()) return QVariant(Qt::AlignRight | Qt::AlignVCenter);
      if (cell.type->kind == CellKind::Button) return QVariant(Qt::AlignCenter);
      return QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
      return {};
  }
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  return Write(index.column() + 1, index.row() + 1, value.toString());
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
  const Cell& cell = At(index.column() + 1, index.row() + 1);
  // A cell is editable only when it is unlocked and its type takes typing.
  if (!cell.locked && cell.type->IsTypable()) f |= Qt::ItemIsEditable;
  return f;
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (role != Qt::DisplayRole) return QAbstractTableModel::headerData(section, orientation, role);
  // Sections count from 0, while Header counts from 1.
  return orientation == Qt::Horizontal ? Header(section + 1, 0) : Header(0, section + 1);
}

}  // namespace korva::grid
