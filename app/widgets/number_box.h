// A number box with a display format and bounds: "##0.0" with 0 to 999.9
// for man-days, "#0" for temperatures. It holds a number or nothing. What is
// typed (also full-width digits through the input method) is checked when
// the edit ends: a value outside the bounds is refused and the box shows its
// previous value again. Changed() follows every change of the value, by the
// user (when the edit ends) or by the program.
#pragma once

#include <QLineEdit>

#include <optional>

#include "app/grid/grid_cell.h"

namespace korva::widgets {

class NumberBox final : public QLineEdit {
  Q_OBJECT

 public:
  explicit NumberBox(QWidget* parent = nullptr);

  // "#0", "##0.0", "#,##0.00": places after the point, a comma for the
  // thousands separator.
  void SetFormat(const QString& format);
  QString Format() const { return format_; }
  void SetRange(double min, double max);
  double Min() const { return type_.min; }
  double Max() const { return type_.max; }

  std::optional<double> Value() const;
  bool IsNull() const { return stored_.isEmpty(); }
  // False (and nothing changed) when the value lies outside the bounds.
  bool SetValue(double value);
  void ClearValue();

 signals:
  void Changed();

 private:
  void EndEdit();
  bool Store(const QString& text);

  QString format_ = QStringLiteral("#0");
  grid::CellType type_;
  QString stored_;
};

}  // namespace korva::widgets
