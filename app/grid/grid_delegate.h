// Editors and painting of the grid's cells: a line editor for text and
// numbers (a number editor keeps every key typed; the whole text is checked
// when the edit ends), an editable drop-down for combo cells, and a painted
// push button for button cells. Enter ends an edit at once; a cell whose
// text is cut shows the whole text as its tool tip.
#pragma once

#include <QStyledItemDelegate>

namespace korva::grid {

class GridModel;

// Property set on an editor whose edit Enter ended.
inline constexpr const char* kEndedByEnter = "korvaEndedByEnter";

// The grid learns from its delegate when an edit session starts and ends and
// when an item of a drop-down was picked.
class EditHost {
 public:
  virtual ~EditHost() = default;
  virtual void BeginEdit(int col, int row) = 0;
  virtual void EndEdit(int col, int row) = 0;
  virtual void PickCombo(int col, int row, int item) = 0;
  // The cell's type refused the typed text; the cell keeps its value.
  virtual void RefuseEdit(int col, int row) = 0;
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
  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override;
  // True when the cell's shown text is wider than the cell.
  static bool IsCut(const QStyleOptionViewItem& option, const QString& text);

  // The grid detaches itself before it goes.
  void DetachHost() { host_ = nullptr; }
  // The cell index whose button is held down (painted sunken), or invalid.
  void SetPressedButton(const QModelIndex& index) { pressed_ = index; }

  // Width of the drop-down arrow drawn at the right of a combo cell.
  static int ArrowWidth(const QRect& cell);

 protected:
  bool eventFilter(QObject* editor, QEvent* event) override;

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
