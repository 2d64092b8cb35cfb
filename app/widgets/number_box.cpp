#include "app/widgets/number_box.h"

#include <QApplication>
#include <QRegularExpressionValidator>

#include <limits>

namespace korva::widgets {

NumberBox::NumberBox(QWidget* parent) : QLineEdit(parent) {
  constexpr double kWide = 999999999999.0;
  type_ = grid::CellType::MakeDecimal(0, -kWide, kWide);
  setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setValidator(new QRegularExpressionValidator(grid::TypingPattern(true), this));
  connect(this, &QLineEdit::editingFinished, this, &NumberBox::EndEdit);
}

void NumberBox::SetFormat(const QString& format) {
  format_ = format;
  const qsizetype point = format.indexOf(QLatin1Char('.'));
  type_.places = point < 0 ? 0 : static_cast<int>(format.size() - point - 1);
  type_.thousands = format.contains(QLatin1Char(','));
  (void)Store(stored_);
}

void NumberBox::SetRange(double min, double max) {
  type_.min = min;
  type_.max = max;
  if (!Store(stored_)) ClearValue();
}

std::optional<double> NumberBox::Value() const {
  if (stored_.isEmpty()) return std::nullopt;
  return stored_.toDouble();
}

bool NumberBox::SetValue(double value) {
  return Store(QString::number(value, 'f', 10));
}

void NumberBox::ClearValue() {
  (void)Store(QString());
}

bool NumberBox::Store(const QString& text) {
  QString stored;
  if (!grid::NormalizeText(type_, text, &stored)) return false;
  setText(grid::DisplayText(type_, stored));
  if (stored == stored_) return true;
  stored_ = stored;
  emit Changed();
  return true;
}

void NumberBox::EndEdit() {
  if (!Store(text())) {
    QApplication::beep();
    setText(grid::DisplayText(type_, stored_));
  }
}

}  // namespace korva::widgets
