// The date part of the day dialogs: a month calendar marking the building's
// days that have work log rows, three date boxes (era year, month, day) and
// the weekday label. DayBoxes carries the rules of the any-day and move
// dialogs; the new-entry dialog keeps its boxes equal itself.
#pragma once

#include <QDate>
#include <QObject>

#include <optional>
#include <string>

class QLabel;

namespace korva {
namespace widgets {
class DateBox;
class MonthCalendar;
}  // namespace widgets

namespace worklog {

// Gives every day of the building that has rows the style "NH"
// ("入力済の日"). False when the days cannot be read (nothing marked).
bool MarkDays(widgets::MonthCalendar& calendar, int 棟区分);
// Formats the three boxes "ee", "mm" and "dd".
void FormatBoxes(widgets::DateBox& year, widgets::DateBox& month, widgets::DateBox& day);
// The date validation's messages for empty year and month boxes; true when
// both hold a date.
bool CheckYearMonth(const widgets::DateBox& year, const widgets::DateBox& month);
inline constexpr const char* kDayInvalid = "日欄が正常に入力されていません．";

class DayBoxes final : public QObject {
 public:
  DayBoxes(widgets::DateBox* year, widgets::DateBox* month, widgets::DateBox* day, QLabel* weekday,
           widgets::MonthCalendar* calendar, int 棟区分);

  // The date validation: the day formed from the month box's year and month
  // and the day box's day number. Shows the message and gives nullopt when
  // a box is empty or the day does not exist.
  std::optional<std::string> Check();
  bool Edited() const { return edited_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void YearChanged();
  void MonthChanged();
  void DayChanged();
  void Picked(const QDate& day);
  // The day `number` of the chosen year and month (the month box's); invalid
  // when that month has no such day.
  QDate Chosen(int number) const;
  // Reads the number typed into the day box as a day of the chosen month.
  void TakeTypedDay();

  widgets::DateBox* year_;
  widgets::DateBox* month_;
  widgets::DateBox* day_;
  QLabel* weekday_;
  bool loaded_ = false;
  bool edited_ = false;  // the year or month box was edited
  bool picking_ = false;
};

}  // namespace worklog
}  // namespace korva
