// A month calendar whose days can carry named styles ("NH", titled
// "入力済の日", for days that already have records). A styled day is shown
// bold on the style's colour; the titles of the styles in use appear in the
// calendar's tool tip. The calendar holds a day or, until one is given or
// picked, none (the selection is then not shown).
#pragma once

#include <QCalendarWidget>
#include <QColor>
#include <QMap>

#include <optional>

namespace korva::widgets {

class MonthCalendar final : public QCalendarWidget {
  Q_OBJECT

 public:
  explicit MonthCalendar(QWidget* parent = nullptr);

  // Defines (or redefines) a style; days given it are painted in `back`.
  void AddDayStyle(const QString& name, const QString& title,
                   const QColor& back = QColor(0xFF, 0xE0, 0x99));
  QString DayStyleTitle(const QString& name) const;
  // Gives a day a defined style; an empty name takes the style away. False
  // for an unknown style.
  bool SetDayStyle(const QDate& day, const QString& name);
  QString DayStyle(const QDate& day) const;
  void ClearDayStyles();

  std::optional<QDate> Value() const;
  void SetValue(const QDate& day);  // an invalid date: no day
  void ClearValue() { SetValue(QDate()); }

 signals:
  // The user picked a day.
  void DayPicked(const QDate& day);

 private:
  struct Style {
    QString title;
    QColor back;
  };
  void ShowSelection(bool shown);
  void UpdateLegend();

  QMap<QString, Style> styles_;
  QMap<QDate, QString> days_;
  bool hasValue_ = false;
  QPalette plain_;
};

}  // namespace korva::widgets
