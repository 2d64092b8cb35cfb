/*
 * Builds the grid's cell editors and paints its cells according to each cell's type in GridModel,
 * turning the view's 0-based indexes into the model's 1-based column and row. createEditor picks a
 * line edit or an editable combo and tells the EditHost BeginEdit. setEditorData loads the raw
 * EditRole text, setModelData writes it back through GridModel::Write and reports refusals to the
 * host, and destroyEditor reports EndEdit. The event filter ends an edit on Enter and marks the
 * editor with kEndedByEnter for the view. Painting and tool tips both use ArrowWidth, so a combo
 * cell's text area leaves out the drawn arrow.
 */
#include "app/grid/grid_delegate.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QToolTip>
#include <QValidator>

#include "app/grid/grid_model.h"
#include "app/widgets/refusal.h"

namespace korva::grid {

namespace {

// Refuses the key that would take a text past the cell's Shift-JIS byte
// width, and says so at the editor.
class ByteLimit final : public QValidator {
 public:
  // The validator is parented to the editor and is deleted with it. The refusal message captures
  // the byte width by value, so it does not depend on the validator.
  ByteLimit(const CellType& type, QLineEdit* edit) : QValidator(edit), type_(type) {
    connect(edit, &QLineEdit::inputRejected, edit, [edit, max = type.maxBytes] {
      widgets::ExplainRefusal(edit, widgets::BytesAllowed(max));
    });
  }
  State validate(QString& text, int&) const override {
    // The validator never returns Intermediate, so a key that would push the text over the width
    // is never inserted.
    return FitsBytes(type_, text) ? Acceptable : Invalid;
  }

 private:
  CellType type_;
};

void LimitBytes(const CellType& type, QLineEdit* edit) {
  // Only types with a positive maxBytes get a byte limit.
  if (type.maxBytes > 0 && edit != nullptr) edit->setValidator(new ByteLimit(type, edit));
}

}  // namespace

GridDelegate::GridDelegate(GridModel* model, EditHost* host, QObject* parent)
    : QStyledItemDelegate(parent), model_(model), host_(host) {}

int GridDelegate::ArrowWidth(const QRect& cell) {
  // The arrow is as wide as the cell is tall, capped at 16 px: a 20 px high cell gets 16, a 12 px
  // one gets 12.
  return std::min(cell.height(), 16);
}

QWidget* GridDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                    const QModelIndex& index) const {
  // View indexes count from 0; the model counts from 1.
  const int col = index.column() + 1;
  const int row = index.row() + 1;
  const CellType& type = *model_->At(col, row).type;
  QWidget* editor = type.kind == CellKind::Combo ? CreateComboEditor(parent, index)
                                                 : CreateLineEditor(parent, index);
  // The host hears BeginEdit only after the editor exists; destroyEditor sends the matching
  // EndEdit.
  if (host_ != nullptr) host_->BeginEdit(col, row);
  return editor;
}

QWidget* GridDelegate::CreateLineEditor(QWidget* parent, const QModelIndex& index) const {
  const CellType& type = *model_->At(index.column() + 1, index.row() + 1).type;
  auto* edit = new QLineEdit(parent);
  edit->setFrame(false);
  if (type.IsNumber()) {
    // Every key stays in the editor ("1.5" in a whole-number cell is not
    // turned into 15); the whole text is checked when the edit ends.
    edit->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  } else if (type.maxLen > 0) {
    // A number cell never gets a character limit; only the byte limit below can apply to it.
    edit->setMaxLength(type.maxLen);
  }
  LimitBytes(type, edit);
  return edit;
}

QWidget* GridDelegate::CreateComboEditor(QWidget* parent, const QModelIndex& index) const {
  const int col = index.column() + 1;
  const int row = index.row() + 1;
  const CellType& type = *model_->At(col, row).type;
  auto* combo = new QComboBox(parent);
  combo->setEditable(true);
  // NoInsert keeps typed text from being added to the list as a new item.
  combo->setInsertPolicy(QComboBox::NoInsert);
  combo->setFrame(false);
  combo->addItems(type.items);
  if (type.maxDrop > 0) combo->setMaxVisibleItems(type.maxDrop);
  if (type.maxLen > 0) combo->lineEdit()->setMaxLength(type.maxLen);
  LimitBytes(type, combo->lineEdit());
  connect(combo, &QComboBox::activated, this, [this, col, row, combo](int item) {
    // The column and row are captured by value, and the grid may have shrunk since the editor
    // opened, so the cell is checked again.
    if (!model_->IsCell(col, row)) return;
    // The picked text is the cell's text at once: the pick handler reads it.
    // An item too long for the cell is refused; the cell keeps its text.
    if (!model_->Write(col, row, combo->itemText(item))) {
      // Puts the cell's current text back into the editor, replacing the refused item.
      combo->setEditText(model_->At(col, row).text);
      if (host_ != nullptr) host_->RefuseEdit(col, row);
      return;
    }
    // Set after Write, which works comboIndex out from the text. Setting it here keeps the exact
    // item picked, even when another item has the same text.
    model_->Edit(col, row).comboIndex = item;
    if (host_ != nullptr) host_->PickCombo(col, row, item);
  });
  return combo;
}

void GridDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
  const QString text = index.data(Qt::EditRole).toString();
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    // The index is set before the edit text, because setCurrentIndex replaces the edit text with
    // the item's. The cell's own text has the last word.
    const int item = model_->At(index.column() + 1, index.row() + 1).comboIndex;
    if (item >= 0 && item < combo->count()) combo->setCurrentIndex(item);
    combo->setEditText(text);
  } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    edit->setText(text);
  }
}

void GridDelegate::setModelData(QWidget* editor, QAbstractItemModel*,
                                const QModelIndex& index) const {
  const int col = index.column() + 1;
  const int row = index.row() + 1;
  if (!model_->IsCell(col, row)) return;
  if (auto* combo = qobject_cast<QComboBox*>(editor)) {
    const QString text = combo->currentText();
    const int before = model_->At(col, row).comboIndex;
    // Worked out before Write, because Write overwrites comboIndex. The old pick survives only if
    // its item still reads exactly as the edited text.
    const bool stillPicked =
        before >= 0 && before < combo->count() && combo->itemText(before) == text;
    if (!model_->Write(col, row, text)) {
      if (host_ != nullptr) host_->RefuseEdit(col, row);
      return;
    }
    // Typed text is no pick, even where it spells an item.
    model_->Edit(col, row).comboIndex = stillPicked ? before : -1;
    return;
  }
  if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
    // A refused line edit leaves the cell unchanged and only tells the host.
    if (!model_->Write(col, row, edit->text()) && host_ != nullptr) host_->RefuseEdit(col, row);
  }
}

void GridDelegate::destroyEditor(QWidget* editor, const QModelIndex& index) const {
  QStyledItemDelegate::destroyEditor(editor, index);
  // EndEdit is sent after the base class has destroyed the editor.
  if (host_ != nullptr) host_->EndEdit(index.column() + 1, index.row() + 1);
}

bool GridDelegate::eventFilter(QObject* object, QEvent* event) {
  // Enter ends the edit at once and goes no further: the grid moves on, and
  // a dialog around the grid does not take it for its default button.
  if (event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    auto* editor = qobject_cast<QWidget*>(object);
    const auto* combo = qobject_cast<QComboBox*>(object);
    // While the list is open, Enter is left to the list so it can choose an item.
    const bool dropped = combo != nullptr && combo->view()->isVisible();
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && editor != nullptr && !dropped) {
      // GridView::closeEditor reads this property to decide whether to move down a row.
      editor->setProperty(kEndedByEnter, true);
      emit commitData(editor);
      emit closeEditor(editor, QAbstractItemDelegate::SubmitModelCache);
      return true;
    }
  }
  return QStyledItemDelegate::eventFilter(object, event);
}

bool GridDelegate::IsCut(const QStyleOptionViewItem& option, const QString& text) {
  if (text.isEmpty()) return false;
  const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
  // The margin is the focus-frame margin plus 1 on each side. For example, with a 3 px margin, 90
  // px of text needs 96 px, so it is cut in a 95 px cell.
  const int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, option.widget) + 1;
  return option.fontMetrics.horizontalAdvance(text) + 2 * margin > option.rect.width();
}

bool GridDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view,
                             const QStyleOptionViewItem& option, const QModelIndex& index) {
  if (event == nullptr || view == nullptr || event->type() != QEvent::ToolTip) {
    return QStyledItemDelegate::helpEvent(event, view, option, index);
  }
  const Cell& cell = model_->At(index.column() + 1, index.row() + 1);
  QStyleOptionViewItem shown = option;
  // A combo cell's text area stops before the arrow, matching paint.
  if (cell.type->kind == CellKind::Combo)
    shown.rect.setRight(option.rect.right() - ArrowWidth(option.rect));
  const QString text = index.data(Qt::DisplayRole).toString();
  // A button cell never shows a tool tip, since it shows its caption and not its text.
  if (cell.type->kind != CellKind::Button && IsCut(shown, text)) {
    QToolTip::showText(event->globalPos(), text, view->viewport(), option.rect);
  } else {
    QToolTip::hideText();
  }
  // The tool-tip event counts as handled whether a tip was shown or hidden.
  return true;
}

void GridDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
  const CellType& type = *model_->At(index.column() + 1, index.row() + 1).type;
  if (type.kind == CellKind::Button) {
    PaintButton(painter, option, index);
    return;
  }
  if (type.kind != CellKind::Combo) {
    QStyledItemDelegate::paint(painter, option, index);
    return;
  }
  QStyleOptionViewItem text = option;
  const int arrow = ArrowWidth(option.rect);
  // The text is painted only in the area left of the arrow.
  text.rect.setRight(option.rect.right() - arrow);
  QStyledItemDelegate::paint(painter, text, index);
  QStyleOption arrowOption;
  arrowOption.rect =
      QRect(option.rect.right() - arrow + 1, option.rect.top(), arrow, option.rect.height());
  arrowOption.palette = option.palette;
  arrowOption.state = QStyle::State_Enabled;
  const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
  style->drawPrimitive(QStyle::PE_IndicatorArrowDown, &arrowOption, painter, option.widget);
}

void GridDelegate::PaintButton(QPainter* painter, const QStyleOptionViewItem& option,
                               const QModelIndex& index) const {
  QStyleOptionButton button;
  // The button is inset 1 px on each side so the cell's grid lines stay visible.
  button.rect = option.rect.adjusted(1, 1, -1, -1);
  button.text = index.data(Qt::DisplayRole).toString();
  button.palette = option.palette;
  // The button is painted sunken only while the view has set pressed_ to this index, from mouse
  // press to release.
  button.state =
      QStyle::State_Enabled | (index == pressed_ ? QStyle::State_Sunken : QStyle::State_Raised);
  const QStyle* style = option.widget != nullptr ? option.widget->style() : QApplication::style();
  style->drawControl(QStyle::CE_PushButton, &button, painter, option.widget);
}

}  // namespace korva::grid
