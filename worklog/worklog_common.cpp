/*
 * Converts between QDate and the "yyyy/MM/dd" day text and builds the weekday label of a day.
 */
#include "worklog/worklog_common.h"

namespace korva::worklog {

std::string DayText(const QDate& day) {
  return day.isValid() ? day.toString(QStringLiteral("yyyy/MM/dd")).toStdString() : std::string();
}

QDate DayOf(const std::string& text) {
  return QDate::fromString(QString::fromStdString(text), QStringLiteral("yyyy/MM/dd"));
}

std::string Today() {
  return DayText(QDate::currentDate());
}

QString WeekdayLabel(const QDate& day) {
  static const char* const kNames[] = {"月", "火", "水", "木", "金", "土", "日"};
  if (!day.isValid()) return QStringLiteral("（　）");
  // dayOfWeek runs from 1 for Monday to 7 for Sunday, so dayOfWeek-1 indexes the table that starts
  // at 月.
  return QStringLiteral("（") + QString::fromUtf8(kNames[day.dayOfWeek() - 1]) +
         QStringLiteral("）");
}

}  // namespace korva::worklog
