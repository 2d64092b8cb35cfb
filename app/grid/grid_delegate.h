// Editors and painting of the grid's cells: a line editor for text and
// numbers (the number editors take only digits, signs and the point, also
// full-width as typed through the input method), an editable drop-down for
// combo cells, and a painted push button for button cells.
#pragma once

#include <QStyledItemDelegate>

namespace korva::grid {

class GridModel;

// The grid learns from its delegate when an edit session starts and ends and
// when an item of a drop-down was picked.
class EditHost {
 public:
  virtual ~EditHost() = default;
  virtual void BeginEdit(int col, int row) = 0;
  virtual void EndEdit(int col, int row) = 0;
  virtual void PickCombo(int col, int row, int item) = 0;
};

class GridDelegate final : public QStyledItemDelegate {
  Q_OBJECT

 public:
  GridDelegate(GridModel* model, EditHost* host, QObject* parent);

  QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                        const QModelIndex& index) const override;
  void setEditorData(QWidget* editor, const QModelIndex& index) const override;
  void setModelData(QWidget* editor, QAbstractItemModel* model,
                    const QModelIndex& index) const override;
  void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
  void paint(QPainter* painter, const QStyleOptionViewItem& option,
             const QModelIndex& index) const override;

  // The grid detaches itself before it goes.
  void DetachHost() { host_ = nullptr; }
  // The cell index whose button is held down (painted sunken), or invalid.
  void SetPressedButton(const QModelIndex& index) { pressed_ = index; }

  // Width of the drop-down arrow drawn at the right of a combo cell.
  static int ArrowWidth(const QRect& cell);

 private:
  QWidget* CreateComboEditor(QWidget* parent, const QModelIndex& index) const;
  QWidget* CreateLineEditor(QWidget* parent, const QModelIndex& index) const;
  void PaintButton(QPainter* painter, const QStyleOptionViewItem& option,
                   const QModelIndex& index) const;

  GridModel* model_;
  EditHost* host_;
  QPersistentModelIndex pressed_;
};

}  // namespace korva::grid
