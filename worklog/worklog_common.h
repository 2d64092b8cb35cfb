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

// Whole-day operations refused on a site several PCs share; the PCs are
// named before the ending (daylock::OtherPcs: "他のPC（事務所2）").
inline constexpr const char* kDayShownNoCreate = "がこの日を表示しているため作成できません.";
inline constexpr const char* kDayShownNoDelete = "がこの日を表示しているため削除できません.";
inline constexpr const char* kDayShownNoMove = "がこの日を表示しているため移動できません.";
inline constexpr const char* kDestShownNoMove = "が移動先の日を表示しているため移動できません.";
// An empty day not deleted: its rows hold work typed on another PC meanwhile.
inline constexpr const char* kDayHasWorkNoDelete =
    "この日には他のPCで入力された作業があるため削除しません.";

// "yyyy/mm/dd" of a date; "" for an invalid one.
std::string DayText(const QDate& day);
QDate DayOf(const std::string& text);
std::string Today();

// "（月）" for a day, "（　）" for none.
QString WeekdayLabel(const QDate& day);

}  // namespace korva::worklog
