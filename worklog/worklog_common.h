// Small pieces shared by the work log screen and its day dialogs: the
// failure messages in the system's wording, today as a day text and the
// weekday label of a day.
#pragma once

#include <QDate>
#include <QString>

#include <string>

#include "app/screen_texts.h"

namespace korva::worklog {

// The failure messages every screen shares (app/screen_texts.h).
using screen::kClearFailed;
using screen::kInsertFailed;
using screen::kReadFailed;
using screen::kUpdateFailed;
using screen::TableError;

// "yyyy/mm/dd" of a date; "" for an invalid one.
std::string DayText(const QDate& day);
QDate DayOf(const std::string& text);
std::string Today();

// "（月）" for a day, "（　）" for none.
QString WeekdayLabel(const QDate& day);

}  // namespace korva::worklog
