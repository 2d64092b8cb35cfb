// Cell store of the grid. Rows and columns count from 1 here as on the
// grid's interface; row 0 holds the column headers and column 0 the row
// headers. While quiet (painting off) writes only mark the store dirty and
// one notification follows when it becomes loud again.
#pragma once

#include <QAbstractTableModel>

#include <optional>
#include <vector>

#include "app/grid/grid_cell.h"

namespace korva::grid {

class GridModel final : public QAbstractTableModel {
  Q_OBJECT

 public:
  explicit GridModel(int cols, int rows, QObject* parent = nullptr);

  int Rows() const { return rows_; }
  int Cols() const { return cols_; }
  void SetRows(int rows);
  void SetCols(int cols);

  bool IsCell(int col, int row) const {
    return col >= 1 && col <= cols_ && row >= 1 && row <= rows_;
  }
  const Cell& At(int col, int row) const { return cells_[Slot(col, row)]; }
  // Writes through `Touch`, so the view hears of it.
  Cell& Edit(int col, int row) { return cells_[Slot(col, row)]; }
  void Touch(int col, int row);
  void TouchRows(int row, int row2);

  // Program write of a cell's text through its type; false when refused.
  bool Write(int col, int row, const QString& text);
  QString Shown(int col, int row) const;

  QString Header(int col, int row) const;
  void SetHeader(int col, int row, const QString& text);

  // The format new rows take in a column (type, lock, colour).
  Cell& ColTemplate(int col) { return templates_[static_cast<size_t>(col - 1)]; }

  void InsertRowBefore(int row);
  void RemoveRow(int row);
  int DataRowCount() const;

  void SetQuiet(bool quiet);
  bool Quiet() const { return quiet_; }

  QModelIndex IndexOf(int col, int row) const { return index(row - 1, col - 1); }

  // QAbstractTableModel
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

 signals:
  // Cells were written while quiet: the view repaints them all once.
  void CellsRewritten();

 private:
  size_t Slot(int col, int row) const {
    return static_cast<size_t>(row - 1) * static_cast<size_t>(cols_) + static_cast<size_t>(col - 1);
  }
  Cell BlankFromTemplate(int col) const;

  int cols_ = 0;
  int rows_ = 0;
  std::vector<Cell> cells_;
  std::vector<Cell> templates_;
  std::vector<QString> colHeads_;                 // index 0 = the corner
  std::vector<std::optional<QString>> rowHeads_;  // none = the row number
  bool quiet_ = false;
  bool dirty_ = false;
  bool headersDirty_ = false;
};

}  // namespace korva::grid
