// A date box showing one part of a date: the Japanese era year ("ee", e.g.
// "令和01"), the month ("mm") or the day ("dd"); "yyyy/mm/dd" shows all of
// it. Whatever it shows, it holds a full date or nothing. Typing replaces the
// shown part and keeps the others (a day past the month's end is cut to its
// last day when the year or month changes); an era year may be typed as a
// number (the era of the held date), with the era ("令和2", "R2") or as a
// common-era year ("2020"). Text that makes no date is refused with a tool
// tip saying what the box takes, and the box shows its date again; an emptied box holds nothing.
// Changed() follows every change of the held date, by the user (when the edit ends) or the program.
#pragma once

#include <QDate>
#include <QLineEdit>

#include <optional>

namespace korva::widgets {

class DateBox final : public QLineEdit {
  Q_OBJECT

 public:
  enum class Part { EraYear, Month, Day, Full };

  explicit DateBox(QWidget* parent = nullptr, const QString& format = QStringLiteral("ee"));

  // "ee", "mm", "dd" or "yyyy/mm/dd".
  void SetFormat(const QString& format);
  Part ShownPart() const { return part_; }

  std::optional<QDate> Date() const;
  bool IsNull() const { return !date_.isValid(); }
  // "yyyy/mm/dd", or "" when empty.
  QString DateText() const;
  // An invalid date empties the box.
  void SetDate(const QDate& date);
  // Takes "yyyy/mm/dd"; false for text that is no date (the box is unchanged).
  bool SetDateText(const QString& text);
  void ClearDate() { SetDate(QDate()); }

  // The shown text for a date in a part.
  static QString PartText(Part part, const QDate& date);

 signals:
  void Changed();

 protected:
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // False when the typed text was refused.
  bool EndEdit();
  QString Allowed() const;
  std::optional<QDate> Parse(const QString& typed) const;

  Part part_ = Part::EraYear;
  QDate date_;
};

}  // namespace korva::widgets
