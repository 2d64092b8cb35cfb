// A number box with a display format and bounds: "##0.0" with 0 to 999.9
// for man-days, "#0" for temperatures. It holds a number or nothing. Every
// key typed stays in the box (also full-width digits through the input
// method); the whole text is checked when the edit ends: text that is no
// number, or a number outside the bounds, is refused with a tool tip saying
// what the box takes, and the box shows its previous value again. Enter on
// refused text goes no further (a dialog's default button does not fire).
// Changed() follows every change of the value, by the user (when the edit
// ends) or by the program.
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

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // False when the typed text was refused.
  bool EndEdit();
  bool Store(const QString& text);

  QString format_ = QStringLiteral("#0");
  grid::CellType type_;
  QString stored_;
};

}  // namespace korva::widgets
