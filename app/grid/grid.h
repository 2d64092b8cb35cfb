// The grid of the tabular screens.
//
// Rows and columns count from 1; row 0 is the column-header row and column 0
// the row-header column; -1 as a row or column means "all".
//
// Addressing, the way the screens write it:
//   sp.SetRow(3); sp.SetCol(2); sp.SetText("型枠");        // the addressed cell
//   QString s = sp.Text();                                  // read it
//   sp.SetText(2, 3, "型枠"); sp.GetText(2, 3);            // without addressing
//   sp.SetCol(9); sp.SetRow(-1); sp.SetColHidden(true);    // a whole column
//   sp.SetCol(1); sp.SetCol2(14); sp.SetRow(1); sp.SetRow2(5);
//   sp.SetBlockMode(true); sp.SetDestCol(1); sp.SetDestRow(6); sp.CopyBlock();
//   sp.SetBlockMode(false);
// Formats (SetCellType, SetLock, SetBackColor, the combo and button
// settings) and text writes apply to the addressed cell, or with block mode
// on to the block Col..Col2 x Row..Row2; -1 widens to all rows or columns.
// Formats given to whole columns (row -1, or a block over all rows) are also
// the format of rows added later (SetMaxRows, InsertRow, DeleteRow).
//
// Text of an empty cell is "". Number cells keep their value in a normal form
// ("12.0" in a one-place decimal cell); Text/GetText give what the cell shows
// (with thousands separators where the type has them), GetValue the number
// without separators. A program write that the cell type refuses (letters or
// an out-of-bounds number in a number cell) leaves the cell unchanged and
// returns false; text longer than an edit cell's maximum is cut.
//
// Events: Change(col, row) once per finished user change of a cell (an edit
// ended by Enter, Tab, leaving the cell or SetEditMode(false), a pick that
// was kept, each cell a paste changed); it arrives from the event loop just
// after the edit ends, with ActiveCol/ActiveRow reporting the changed cell
// while it is handled. Writes by the program never report a change, and
// locked cells cannot change. Click(col, row) on a cell; RightClick(col, row)
// (row 0 / column 0 on the headers) leaves the selection as it is;
// ButtonClicked(col, row) for a button cell; ComboPicked(col, row) when an item
// of a drop-down was picked (the cell's Text is already the item);
// ColWidthChange(col) when the user dragged a column border;
// ScrolledSideways(leftCol); KeyDown(key, modifiers) before the grid acts
// on a key (a handler that calls AcceptKey keeps the grid from acting on it);
// InputRefused(col, row, message) when a typed value was refused (the cell
// keeps its value and a tool tip at the cell says what it takes).
//
// Keys: the arrows move; typing or F2 starts an edit; Enter ends an edit and
// moves one row down (it stays when the cell refused the text), and without
// an edit moves down from a cell that takes input; Delete empties the
// selected cells that take input, each a Change like a typed edit; Ctrl+C and
// Ctrl+V copy and paste.
//
// Widths: a number that does not fit its column widens the column (reported
// as ColWidthChange); SetFillCol names the column that takes the width the
// other shown columns leave in the window (never narrower than its own
// width). A cell whose text is cut shows the whole text as its tool tip.
//
// Painting: SetReDraw(false) before bulk filling, SetReDraw(true) afterwards;
// the whole fill then costs one repaint.
#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include <optional>
#include <string>

#include "app/grid/grid_cell.h"
#include "app/grid/grid_delegate.h"

namespace korva {

namespace grid {
class GridModel;
class GridView;
}  // namespace grid

class Grid final : public QWidget, private grid::EditHost {
  Q_OBJECT

 public:
  explicit Grid(QWidget* parent = nullptr, int maxCols = 4, int maxRows = 10);
  ~Grid() override;

  // --- Addressing ---
  int Row() const { return row_; }
  void SetRow(int row) { row_ = row; }
  int Col() const { return col_; }
  void SetCol(int col) { col_ = col; }
  int Row2() const { return row2_; }
  void SetRow2(int row) { row2_ = row; }
  int Col2() const { return col2_; }
  void SetCol2(int col) { col2_ = col; }
  bool BlockMode() const { return blockMode_; }
  void SetBlockMode(bool on) { blockMode_ = on; }
  int DestCol() const { return destCol_; }
  void SetDestCol(int col) { destCol_ = col; }
  int DestRow() const { return destRow_; }
  void SetDestRow(int row) { destRow_ = row; }

  // --- Text ---
  // Text of the addressed cell (header text for row 0 or column 0).
  QString Text() const;
  // Writes every addressed cell; false when a cell's type refused the text.
  bool SetText(const QString& text);
  bool SetText(const char* utf8) { return SetText(QString::fromUtf8(utf8)); }
  bool SetText(const std::string& utf8) { return SetText(QString::fromStdString(utf8)); }
  QString GetText(int col, int row) const;
  bool SetText(int col, int row, const QString& text);
  bool SetText(int col, int row, const char* utf8) {
    return SetText(col, row, QString::fromUtf8(utf8));
  }
  bool SetText(int col, int row, const std::string& utf8) {
    return SetText(col, row, QString::fromStdString(utf8));
  }
  // A number cell's value without thousands separators; other cells' text.
  QString GetValue(int col, int row) const;

  // --- Actions ---
  // Makes the addressed cell (Col, Row) the active cell and scrolls to it.
  void MakeActiveCell();
  void SetActiveCell(int col, int row);
  // Inserts an empty row before the addressed row; the row count stays, so
  // the last row falls off (grow the grid first to keep it).
  void InsertRow();
  // Deletes the addressed row; an empty row is added at the end.
  void DeleteRow();
  // Empties the text of the addressed cells; formats, types and locks stay.
  void ClearText();
  // Copies the addressed block (content, cell types, locks, colours) so that
  // its top-left cell lands on (DestCol, DestRow); what would fall outside the
  // grid is dropped.
  void CopyBlock();
  // The selected block (or the active cell) to the clipboard, tab-separated.
  // Hidden columns are left out.
  void ClipboardCopy();
  // Pastes the clipboard at the active cell, over visible columns. Locked,
  // static and button cells are skipped, a value the cell type refuses
  // leaves that cell unchanged, what lies outside the grid is dropped.
  // Reports Change for each changed cell; false when anything was refused
  // or dropped.
  bool ClipboardPaste();

  // --- Rows ---
  int MaxRows() const;
  void SetMaxRows(int rows);  // 0 empties the grid
  int MaxCols() const;
  void SetMaxCols(int cols);
  // The last row holding any text (0 when none).
  int DataRowCnt() const;
  int ActiveRow() const;
  int ActiveCol() const;
  // First and last row and column of the selected block (the active cell
  // when nothing is selected).
  int SelBlockRow() const;
  int SelBlockRow2() const;
  int SelBlockCol() const;
  int SelBlockCol2() const;
  void SetSelection(int col, int row, int col2, int row2);

  // --- Painting ---
  bool ReDraw() const { return redraw_; }
  void SetReDraw(bool on);

  // --- Columns and headers ---
  // Hidden flag of the addressed column (Col; -1 = all).
  bool ColHidden() const;
  void SetColHidden(bool hidden);
  // Widths in character units (the width of a digit); column 0 is the
  // row-header column; -1 sets all columns.
  double ColWidth(int col) const;
  void SetColWidth(int col, double chars);
  double RowHeaderWidth() const { return ColWidth(0); }
  void SetRowHeaderWidth(double chars) { SetColWidth(0, chars); }
  int ColWidthToTwips(double chars) const;
  int ColWidthToPixels(double chars) const;
  int TwipsToPixels(int twips) const;
  // True when the whole column lies inside the visible part of the grid.
  bool IsColFullyVisible(int col) const;
  // The leftmost column shown after sideways scrolling.
  int LeftCol() const;
  // The column that takes the spare width of the window; 0 = none.
  int FillCol() const { return fillCol_; }
  void SetFillCol(int col);
  // Left edge of a column in the grid's own coordinates (after the row
  // headers and sideways scrolling); -1 when hidden or out of the grid.
  int ColLeft(int col) const;
  bool ColHeadersShow() const;
  void SetColHeadersShow(bool show);
  bool RowHeadersShow() const;
  void SetRowHeadersShow(bool show);

  // --- Edit mode ---
  bool EditMode() const;
  // On: opens the editor of the active cell. Off: ends the edit in progress
  // and keeps what was typed; its Change follows from the event loop.
  void SetEditMode(bool on);
  // While KeyDown is handled: the grid leaves the key alone.
  void AcceptKey();

  // --- Cell formats of the addressed cells ---
  void SetCellType(const grid::CellType& type);
  grid::CellKind CellKind() const;  // of the addressed cell
  bool Lock() const;
  void SetLock(bool locked);
  QColor BackColor() const;
  void SetBackColor(const QColor& color);

  // --- Combo cells (addressed cell) ---
  // The item list, items joined by tab characters.
  QString ComboList() const;
  void SetComboList(const QString& tabJoined);
  int ComboCount() const;
  // Index of the picked item; -1 when the text was typed or nothing picked.
  int ComboCurSel() const;
  void SetComboCurSel(int item);
  QString ComboSelText() const;
  int ComboMaxDrop() const;
  void SetComboMaxDrop(int items);
  // Whole grid: a click anywhere on a combo cell drops its list down (not
  // only a click on its arrow). Alt+Down drops the list of the current combo
  // cell in every grid.
  void SetComboDropOnClick(bool on);

  // --- Button cells (addressed cell); the cell's text is its value ---
  QString ButtonCaption() const;
  void SetButtonCaption(const QString& caption);

 signals:
  void Change(int col, int row);
  void Click(int col, int row);
  void RightClick(int col, int row);
  void ButtonClicked(int col, int row);
  void ComboPicked(int col, int row);
  void ColWidthChange(int col);
  void ScrolledSideways(int leftCol);
  void KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void InputRefused(int col, int row, const QString& message);

 private:
  struct Span {
    int col = 1, col2 = 0, row = 1, row2 = 0;
    bool allRows = false;
    bool Empty() const { return col2 < col || row2 < row; }
  };
  struct EditSession {
    bool active = false;
    int col = 0, row = 0;
    QString original;
  };

  // EditHost
  void BeginEdit(int col, int row) override;
  void EndEdit(int col, int row) override;
  void PickCombo(int col, int row, int item) override;
  void RefuseEdit(int col, int row) override;

  bool eventFilter(QObject* watched, QEvent* event) override;
  void changeEvent(QEvent* event) override;

  Span Addressed() const;
  bool IsHeaderAddress() const;
  const grid::Cell* AddressedCell() const;
  template <typename Fn>
  void ForEachAddressed(Fn fn);
  template <typename Fn>
  void ApplyFormat(Fn fn);
  template <typename Fn>
  void ModifyType(Fn fn);
  bool WriteCell(int col, int row, const QString& text);
  void QueueChange(int col, int row);
  void FinishEditBeforeReshape();
  bool PasteCell(int col, int row, const QString& text, std::vector<std::pair<int, int>>* changed);
  double CharPixels() const;
  void ApplyColWidth(int col);
  void ConnectView();
  void EnsureCurrent();
  // Delete: empties the selected cells that take input.
  void DeleteSelected();
  // Widens the column when the cell's number does not fit.
  void FitNumber(int col, int row);
  // Gives the fill column the spare width.
  void Refit();

  grid::GridModel* model_;
  grid::GridDelegate* delegate_;
  grid::GridView* view_;
  int row_ = 1, col_ = 1, row2_ = 1, col2_ = 1, destRow_ = 1, destCol_ = 1;
  bool blockMode_ = false;
  bool redraw_ = true;
  bool programResize_ = false;
  std::vector<double> colChars_;  // index 0 = the row-header column
  int fillCol_ = 0;
  double fillChars_ = 0;       // the fill column's own width
  mutable double charPx_ = 0;  // width of "0" in the grid's font, once measured
  EditSession edit_;
  std::optional<std::pair<int, int>> changing_;
};

}  // namespace korva
