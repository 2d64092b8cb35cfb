/*
 * Tracks in chosen_ whether an editable combo box's text came from its list: activation and the
 * setters set it, and any typing clears it. ReportIfChanged compares the current text with the
 * last one reported, so Changed fires once for each real change of the text, whichever path
 * reaches it.
 */
#include "app/widgets/combo_box.h"

#include <QLineEdit>

namespace korva::widgets {

ComboBox::ComboBox(QWidget* parent) : QComboBox(parent) {
  setEditable(true);
  setInsertPolicy(QComboBox::NoInsert);
  setCurrentIndex(-1);
  connect(this, &QComboBox::activated, this, [this](int item) {
    chosen_ = item;
    emit Picked(item);
    ReportIfChanged();
  });
  connect(lineEdit(), &QLineEdit::textEdited, this, [this] { chosen_ = -1; });
  // Filling the list chooses nothing: the box keeps the text it had.
  connect(model(), &QAbstractItemModel::rowsAboutToBeInserted, this,
          [this] { beforeFill_ = currentText(); });
  connect(model(), &QAbstractItemModel::rowsInserted, this, [this] {
    // If filling the list gave a box with typed or no text a current index, the index is dropped
    // and the earlier text is put back.
    if (chosen_ >= 0 || currentIndex() < 0) return;
    setCurrentIndex(-1);
    setEditText(beforeFill_);
  });
  connect(lineEdit(), &QLineEdit::editingFinished, this, &ComboBox::ReportIfChanged);
}

void ComboBox::SetListIndex(int item) {
  // An index out of range becomes -1, which clears the text.
  chosen_ = item >= 0 && item < count() ? item : -1;
  setCurrentIndex(chosen_);
  if (chosen_ < 0) setEditText(QString());
  ReportIfChanged();
}

void ComboBox::SetText(const QString& text) {
  // An empty text is never matched to an item, even an empty one.
  const int item = text.isEmpty() ? -1 : findText(text, Qt::MatchExactly);
  setCurrentIndex(item);
  setEditText(text);
  chosen_ = item;
  ReportIfChanged();
}

void ComboBox::ReportIfChanged() {
  if (currentText() == reported_) return;
  reported_ = currentText();
  emit Changed();
}

}  // namespace korva::widgets
