#include "app/grid/grid_view.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QMouseEvent>

#include "app/grid/grid_delegate.h"
#include "app/grid/grid_model.h"

namespace korva::grid {

GridView::GridView(GridModel* model, GridDelegate* delegate, QWidget* parent)
    : QTableView(parent), model_(model), delegate_(delegate) {
  setModel(model);
  setItemDelegate(delegate);
  setAttribute(Qt::WA_InputMethodEnabled);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setWordWrap(false);
}

void GridView::FinishEdit() {
  QWidget* editor = indexWidget(currentIndex());
  if (editor == nullptr) return;
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridView::DropDown(const QModelIndex& index) {
  if (!(model_->flags(index) & Qt::ItemIsEditable)) return;
  setCurrentIndex(index);
  if (!IsEditing()) edit(index);
  if (auto* combo = qobject_cast<QComboBox*>(indexWidget(index))) combo->showPopup();
}

bool GridView::IsButtonCell(const QModelIndex& index) const {
  if (!index.isValid()) return false;
  const Cell& cell = model_->At(index.column() + 1, index.row() + 1);
  return cell.type->kind == CellKind::Button && !cell.locked;
}

bool GridView::IsOnComboArrow(const QModelIndex& index, const QPoint& pos) const {
  if (!index.isValid()) return false;
  const Cell& cell = model_->At(index.column() + 1, index.row() + 1);
  if (cell.type->kind != CellKind::Combo || cell.locked) return false;
  const QRect rect = visualRect(index);
  return pos.x() > rect.right() - GridDelegate::ArrowWidth(rect);
}

void GridView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    // A right-click opens popup menus; the selection stays as it is.
    emit RightPressed(index);
    return;
  }
  if (event->button() == Qt::LeftButton && IsButtonCell(index)) {
    pressedButton_ = index;
    delegate_->SetPressedButton(index);
    viewport()->update(visualRect(index));
  }
  QTableView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton && IsOnComboArrow(index, event->position().toPoint())) {
    DropDown(index);
  }
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex pressed = pressedButton_;
  pressedButton_ = QModelIndex();
  if (pressed.isValid()) {
    delegate_->SetPressedButton(QModelIndex());
    viewport()->update(visualRect(pressed));
  }
  QTableView::mouseReleaseEvent(event);
  if (pressed.isValid() && indexAt(event->position().toPoint()) == pressed) {
    emit ButtonPressed(pressed);
  }
}

void GridView::keyPressEvent(QKeyEvent* event) {
  emit KeyDown(event->key(), event->modifiers());
  if (event->matches(QKeySequence::Copy)) {
    emit CopyKey();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    emit PasteKey();
    return;
  }
  QTableView::keyPressEvent(event);
}

}  // namespace korva::grid
