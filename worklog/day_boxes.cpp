/*
 * Keeps the era-year, month and day boxes of a day dialog in step and checks the day they form.
 * The constructor formats the boxes, sets year and month to today, empties the day, marks the days
 * that have rows on the calendar, and only then connects the boxes' Changed signals and the
 * calendar's pick. The month box's year and month decide every day: a typed number is read in that
 * month, and a calendar pick fills all three boxes. An edited year or month empties the day box on
 * its next focus, and Check() gives the final day text.
 */
#include "worklog/day_boxes.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>

#include "app/widgets/date_box.h"
#include "app/widgets/month_calendar.h"
#include "common/services.h"
#include "data/app_sql_worklog.h"
#include "worklog/worklog_common.h"

namespace korva::worklog {

using widgets::DateBox;

bool MarkDays(widgets::MonthCalendar& calendar, int 棟区分) {
  calendar.AddDayStyle(QStringLiteral("NH"), QStringLiteral("入力済の日"));
  calendar.ClearDayStyles();
  engine::Recordset rs;
  // A failed read returns false after the earlier marks were already cleared, so the calendar then
  // shows no day marked.
  if (!AppSql::SelNisshiDays(rs, 棟区分)) return false;
  for (; !rs.Eof(); rs.MoveNext())
    (void)calendar.SetDayStyle(DayOf(rs.Text("日付")), QStringLiteral("NH"));
  return true;
}

void FormatBoxes(DateBox& year, DateBox& month, DateBox& day) {
  year.SetFormat(QStringLiteral("ee"));
  month.SetFormat(QStringLiteral("mm"));
  day.SetFormat(QStringLiteral("dd"));
}

bool CheckYearMonth(const DateBox& year, const DateBox& month) {
  // The year box is tested first, so when both boxes are empty only the year message is shown.
  const char* text = year.IsNull()    ? "年欄が正常に入力されていません．"
                     : month.IsNull() ? "月欄が正常に入力されていません．"
                                      : nullptr;
  if (text == nullptr) return true;
  ShowMsg(text, MsgIcon::Error);
  return false;
}

DayBoxes::DayBoxes(DateBox* year, DateBox* month, DateBox* day, QLabel* weekday,
                   widgets::MonthCalendar* calendar, int 棟区分)
    : QObject(calendar), year_(year), month_(month), day_(day), weekday_(weekday) {
  FormatBoxes(*year, *month, *day);
  const QDate today = QDate::currentDate();
  year->SetDate(today);
  month->SetDate(today);
  day->ClearDate();
  weekday->setText(WeekdayLabel(QDate()));
  (void)MarkDays(*calendar, 棟区分);
  calendar->ClearValue();
  connect(year, &DateBox::Changed, this, [this] { YearChanged(); });
  connect(month, &DateBox::Changed, this, [this] { MonthChanged(); });
  connect(day, &DateBox::Changed, this, [this] { DayChanged(); });
  connect(calendar, &widgets::MonthCalendar::DayPicked, this,
          [this](const QDate& d) { Picked(d); });
  day->installEventFilter(this);
  loaded_ = true;
}

void DayBoxes::YearChanged() {
  if (year_->IsNull()) return;
  weekday_->setText(WeekdayLabel(QDate()));
  if (loaded_ && !picking_) edited_ = true;
  // A year typed into the year box is the chosen year: the month box, whose
  // year and month form the day, follows it.
  const auto year = year_->Date();
  const auto month = month_->Date();
  // Example: month box 2024/02/29 and year changed to 2025 gives first 2025/02/01 with 28 days, so
  // the month box becomes 2025/02/28.
  if (month && month->year() != year->year()) {
    const QDate first(year->year(), month->month(), 1);
    month_->SetDate(
        QDate(first.year(), first.month(), std::min(month->day(), first.daysInMonth())));
  }
}

void DayBoxes::MonthChanged() {
  if (year_->IsNull()) return;
  if (loaded_ && !picking_) edited_ = true;
  const auto month = month_->Date();
  if (!month) return;
  // The month box carries a year too; writing it into the year box keeps both on the same year.
  year_->SetDate(*month);
  weekday_->setText(WeekdayLabel(day_->IsNull() ? QDate() : Chosen(day_->Date()->day())));
}

void DayBoxes::DayChanged() {
  if (year_->IsNull()) return;
  weekday_->setText(WeekdayLabel(day_->IsNull() ? QDate() : Chosen(day_->Date()->day())));
}

QDate DayBoxes::Chosen(int number) const {
  const auto month = month_->Date();
  if (!month) return {};
  // Invalid when the month lacks the day, e.g. 30 in February, or for 0.
  return QDate(month->year(), month->month(), number);
}

void DayBoxes::TakeTypedDay() {
  // NFKC turns full-width digits such as "１５" into "15" so toInt can read them.
  const QString typed = day_->text().normalized(QString::NormalizationForm_KC).trimmed();
  bool ok = false;
  const int number = typed.toInt(&ok);
  // Empty or not a number: the box's own rules apply.
  if (typed.isEmpty() || !ok) return;
  const QDate day = Chosen(number);
  if (day.isValid()) {
    day_->SetDate(day);
    return;
  }
  // No such day in the chosen month: refused, the box keeps what it held.
  QApplication::beep();
  // The box's text is rewritten from the date it still holds, or from an invalid date when it
  // holds none.
  day_->setText(DateBox::PartText(DateBox::Part::Day, day_->Date().value_or(QDate())));
}

void DayBoxes::Picked(const QDate& day) {
  // While picking_ is set, the year and month handlers do not count the pick as an edit.
  picking_ = true;
  day_->SetDate(day);
  year_->SetDate(day);
  month_->SetDate(day);
  picking_ = false;
  weekday_->setText(WeekdayLabel(day));
}

bool DayBoxes::eventFilter(QObject* watched, QEvent* event) {
  // After the year or month was edited, the old day number no longer belongs to the chosen month,
  // so the day box is emptied when it gets focus.
  if (watched == day_ && event->type() == QEvent::FocusIn && edited_) {
    day_->ClearDate();
    edited_ = false;
  }
  // A typed day number is a day of the chosen year and month, taken before
  // the box ends the edit on its own (which would read it in the month the
  // box held, or today's).
  if (watched == day_) {
    const bool enter = event->type() == QEvent::KeyPress &&
                       (static_cast<QKeyEvent*>(event)->key() == Qt::Key_Return ||
                        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Enter);
    if (enter || event->type() == QEvent::FocusOut) TakeTypedDay();
  }
  return QObject::eventFilter(watched, event);
}

std::optional<std::string> DayBoxes::Check() {
  if (!CheckYearMonth(*year_, *month_)) return std::nullopt;
  // An empty day box gives number 0, which makes an invalid date and so the day message.
  const QDate day = Chosen(day_->IsNull() ? 0 : day_->Date()->day());
  day_->SetDate(day);
  if (!day.isValid()) {
    ShowMsg(kDayInvalid, MsgIcon::Error);
    return std::nullopt;
  }
  return DayText(day);
}

}  // namespace korva::worklog
