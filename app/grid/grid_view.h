// The table view inside the grid: mouse and key handling that the plain
// view does not give (right-click without moving the selection, button
// cells, the drop-down arrow of combo cells, copy and paste keys, Delete,
// Enter moving to the next row) and ending an edit from the program.
#pragma once

#include <QTableView>

namespace korva::grid {

class GridModel;
class GridDelegate;

class GridView final : public QTableView {
  Q_OBJECT

 public:
  GridView(GridModel* model, GridDelegate* delegate, QWidget* parent);

  bool IsEditing() const { return state() == QAbstractItemView::EditingState; }
  // Commits the open editor and closes it.
  void FinishEdit();
  // Opens the editor of a combo cell with its list dropped down.
  void DropDown(const QModelIndex& index);
  // A click anywhere on a combo cell drops its list (else only the arrow).
  void SetDropOnClick(bool on) { dropOnClick_ = on; }
  // Called while KeyDown is handled: the grid does not act on the key.
  void AcceptKey() { keyAccepted_ = true; }
  // Called when the cell refused the edit that is ending: Enter stays on it.
  void NoteRefused() { refused_ = true; }
  // The current cell one visible row down (the same column); false on the
  // last row.
  bool MoveDown();

 signals:
  void RightPressed(const QModelIndex& index);
  void ButtonPressed(const QModelIndex& index);
  void KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void CopyKey();
  void PasteKey();
  void DeleteKey();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;

 private:
  bool IsButtonCell(const QModelIndex& index) const;
  bool IsComboCell(const QModelIndex& index) const;
  bool IsOnComboArrow(const QModelIndex& index, const QPoint& pos) const;

  GridModel* model_;
  GridDelegate* delegate_;
  QPersistentModelIndex pressedButton_;
  bool keyAccepted_ = false;
  bool refused_ = false;
  bool dropOnClick_ = false;
};

}  // namespace korva::grid
