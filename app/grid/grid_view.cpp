/*
 * A table view over GridModel and GridDelegate that turns mouse and key input into the grid's
 * signals. A left press on an unlocked button cell records it and tells the delegate to paint it
 * sunken; releasing on the same cell emits ButtonPressed. keyPressEvent first emits KeyDown, so a
 * handler can call AcceptKey to swallow the key, then handles Alt+Down, Delete, Enter, Copy and
 * Paste. closeEditor reads the delegate's kEndedByEnter mark and the flag set by NoteRefused to
 * decide whether to move down a row.
 */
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
  // Lets an input method send its composed text to the view.
  setAttribute(Qt::WA_InputMethodEnabled);
  setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                  QAbstractItemView::AnyKeyPressed);
  setSelectionMode(QAbstractItemView::ExtendedSelection);
  setWordWrap(false);
}

void GridView::FinishEdit() {
  QWidget* editor = indexWidget(currentIndex());
  if (editor == nullptr) return;
  // The editor's text is committed before it closes, so it reaches the model. NoHint means the
  // current cell stays where it is.
  commitData(editor);
  closeEditor(editor, QAbstractItemDelegate::NoHint);
}

void GridView::DropDown(const QModelIndex& index) {
  // Locked cells, and cells whose type takes no typing, never drop down.
  if (!(model_->flags(index) & Qt::ItemIsEditable)) return;
  setCurrentIndex(index);
  if (!IsEditing()) edit(index);
  // The list opens only when the cell's editor is a combo box.
  if (auto* combo = qobject_cast<QComboBox*>(indexWidget(index))) combo->showPopup();
}

bool GridView::IsButtonCell(const QModelIndex& index) const {
  if (!index.isValid()) return false;
  const Cell& cell = model_->At(index.column() + 1, index.row() + 1);
  return cell.type->kind == CellKind::Button && !cell.locked;
}

bool GridView::IsComboCell(const QModelIndex& index) const {
  if (!index.isValid()) return false;
  const Cell& cell = model_->At(index.column() + 1, index.row() + 1);
  return cell.type->kind == CellKind::Combo && !cell.locked;
}

bool GridView::IsOnComboArrow(const QModelIndex& index, const QPoint& pos) const {
  if (!IsComboCell(index)) return false;
  const QRect rect = visualRect(index);
  return pos.x() > rect.right() - GridDelegate::ArrowWidth(rect);
}

void GridView::mousePressEvent(QMouseEvent* event) {
  const QModelIndex index = indexAt(event->position().toPoint());
  if (event->button() == Qt::RightButton) {
    // A right-click opens popup menus; the selection stays as it is.
    emit RightPressed(index);
    // Returning before the base class keeps the selection and the current cell unchanged.
    return;
  }
  if (event->button() == Qt::LeftButton && IsButtonCell(index)) {
    pressedButton_ = index;
    delegate_->SetPressedButton(index);
    viewport()->update(visualRect(index));
  }
  // The list drops after the base class handles the press, so the clicked cell is already current.
  QTableView::mousePressEvent(event);
  if (event->button() == Qt::LeftButton &&
      (dropOnClick_ ? IsComboCell(index) : IsOnComboArrow(index, event->position().toPoint()))) {
    DropDown(index);
  }
}

void GridView::mouseReleaseEvent(QMouseEvent* event) {
  const QModelIndex pressed = pressedButton_;
  // The pressed button is cleared before ButtonPressed, so a handler sees no button held down.
  pressedButton_ = QModelIndex();
  if (pressed.isValid()) {
    delegate_->SetPressedButton(QModelIndex());
    viewport()->update(visualRect(pressed));
  }
  QTableView::mouseReleaseEvent(event);
  // A release outside the pressed cell cancels the button press.
  if (pressed.isValid() && indexAt(event->position().toPoint()) == pressed) {
    emit ButtonPressed(pressed);
  }
}

bool GridView::MoveDown() {
  const QModelIndex current = currentIndex();
  if (!current.isValid()) return false;
  // Hidden rows are skipped, and the column is kept.
  for (int r = current.row() + 1; r < model_->rowCount(); ++r) {
    if (isRowHidden(r)) continue;
    const QModelIndex next = model_->index(r, current.column());
    setCurrentIndex(next);
    scrollTo(next);
    return true;
  }
  return false;
}

void GridView::closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) {
  // The Enter mark is read before the base class closes the editor.
  const bool enter = editor != nullptr && editor->property(kEndedByEnter).toBool();
  QTableView::closeEditor(editor, hint);
  // Enter ends the edit and moves to the next row, unless the cell refused
  // what was typed: the clerk types it again where it was.
  if (enter && !refused_) (void)MoveDown();
  // The refusal flag applies to one close only.
  refused_ = false;
}

void GridView::keyPressEvent(QKeyEvent* event) {
  // Reset before the emit, so only a handler of this key can set it.
  keyAccepted_ = false;
  emit KeyDown(event->key(), event->modifiers());
  if (keyAccepted_) {
    keyAccepted_ = false;
    event->accept();
    return;
  }
  // The keypad modifier is ignored, so keypad Enter and Delete count as plain keys.
  const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
  // Alt+Down drops a combo cell's list, as it does in a combo box.
  if (event->key() == Qt::Key_Down &&
      (event->modifiers() & ~Qt::KeypadModifier) == Qt::AltModifier && !IsEditing() &&
      IsComboCell(currentIndex())) {
    DropDown(currentIndex());
    return;
  }
  if (event->key() == Qt::Key_Delete && plain && !IsEditing()) {
    emit DeleteKey();
    return;
  }
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && plain && !IsEditing()) {
    // Without an edit, Enter on a cell that takes input moves on as after an
    // edit; elsewhere it goes to the window (a dialog's default button).
    if (model_->flags(currentIndex()) & Qt::ItemIsEditable) {
      (void)MoveDown();
      return;
    }
    // An ignored event goes on to the parent widget.
    event->ignore();
    return;
  }
  if (event->matches(QKeySequence::Copy)) {
    emit CopyKey();
    return;
  }
  if (event->matches(QKeySequence::Paste)) {
    emit PasteKey();
    return;
  }
  // Other keys get the table's own handling, including starting an edit on any key.
  QTableView::keyPressEvent(event);
}

}  // namespace korva::grid
