// Small pieces shared by the work log screen and its day dialogs: the
// failure messages in the system's wording, today as a day text and the
// weekday label of a day.
#pragma once

#include <QDate>
#include <QString>

#include <string>

#include "common/messages.h"

namespace korva::worklog {

inline constexpr const char* kReadFailed = msg::kTableReadFailed;
inline constexpr const char* kUpdateFailed = msg::kTableUpdateFailed;
inline constexpr const char* kInsertFailed = msg::kTableInsertFailed;
inline constexpr const char* kClearFailed = msg::kTableClearFailed;

// The error box (error icon, application title): table name and ending.
void TableError(const std::string& table, const char* ending);

// "yyyy/mm/dd" of a date; "" for an invalid one.
std::string DayText(const QDate& day);
QDate DayOf(const std::string& text);
std::string Today();

// "（月）" for a day, "（　）" for none.
QString WeekdayLabel(const QDate& day);

}  // namespace korva::worklog
