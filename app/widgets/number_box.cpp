/*
 * Line edit holding one number as normalized text in stored_, checked against type_, a decimal
 * cell type. Store normalizes through grid::NormalizeText, shows grid::DisplayText and emits
 * Changed only when stored_ differs. EndEdit runs when the edit finishes or Enter is pressed, and
 * refuses bad text through ExplainRefusal.
 */
#include "app/widgets/number_box.h"

#include <QKeyEvent>

#include "app/widgets/refusal.h"

#include <limits>

namespace korva::widgets {

NumberBox::NumberBox(QWidget* parent) : QLineEdit(parent) {
  // Default bounds are ±999999999999 with no places.
  constexpr double kWide = 999999999999.0;
  type_ = grid::CellType::MakeDecimal(0, -kWide, kWide);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  connect(this, &QLineEdit::editingFinished, this, [this] { (void)EndEdit(); });
}

void NumberBox::SetFormat(const QString& format) {
  format_ = format;
  const qsizetype point = format.indexOf(QLatin1Char('.'));
  // Example: "##0.0" has its point at 3 of 5 characters, so 5 - 3 - 1 = 1 place; "#0" has none, so
  // 0.
  type_.places = point < 0 ? 0 : static_cast<int>(format.size() - point - 1);
  type_.thousands = format.contains(QLatin1Char(','));
  (void)Store(stored_);
}

void NumberBox::SetRange(double min, double max) {
  type_.min = min;
  type_.max = max;
  // A stored value outside the new bounds is cleared, which emits Changed.
  if (!Store(stored_)) ClearValue();
}

std::optional<double> NumberBox::Value() const {
  if (stored_.isEmpty()) return std::nullopt;
  return stored_.toDouble();
}

bool NumberBox::SetValue(double value) {
  // Fixed notation with ten places hands NormalizeText plain decimal text, never an exponent form.
  return Store(QString::number(value, 'f', 10));
}

void NumberBox::ClearValue() {
  (void)Store(QString());
}

bool NumberBox::Store(const QString& text) {
  QString stored;
  if (!grid::NormalizeText(type_, text, &stored)) return false;
  setText(grid::DisplayText(type_, stored));
  // The display is reset even when the value is unchanged, but Changed is not emitted.
  if (stored == stored_) return true;
  stored_ = stored;
  emit Changed();
  return true;
}

bool NumberBox::EndEdit() {
  // Leaving the box without editing never refuses or re-stores the value.
  if (text() == grid::DisplayText(type_, stored_)) return true;
  if (Store(text())) return true;
  setText(grid::DisplayText(type_, stored_));
  ExplainRefusal(this, NumberAllowed(type_));
  return false;
}

void NumberBox::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    // Accepting the event keeps Enter from reaching the dialog's default button. On success,
    // QLineEdit's own Enter handling may run EndEdit again, which then finds the text unchanged.
    if (!EndEdit()) {
      event->accept();
      return;
    }
  }
  QLineEdit::keyPressEvent(event);
}

}  // namespace korva::widgets
