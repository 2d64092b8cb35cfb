// The table view inside the grid: mouse and key handling that the plain
// view does not give (right-click without moving the selection, button
// cells, the drop-down arrow of combo cells, copy and paste keys) and ending
// an edit from the program.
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

 signals:
  void RightPressed(const QModelIndex& index);
  void ButtonPressed(const QModelIndex& index);
  void KeyDown(int key, Qt::KeyboardModifiers modifiers);
  void CopyKey();
  void PasteKey();

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  bool IsButtonCell(const QModelIndex& index) const;
  bool IsOnComboArrow(const QModelIndex& index, const QPoint& pos) const;

  GridModel* model_;
  GridDelegate* delegate_;
  QPersistentModelIndex pressedButton_;
};

}  // namespace korva::grid
