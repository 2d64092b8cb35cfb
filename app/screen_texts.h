// Texts the screens share: trimming of typed texts, the error box and the
// table failure messages in the system's wording.
#pragma once

#include <QString>

#include <string>

namespace korva::screen {

inline constexpr const char* kReadFailed = "テーブルの読込に失敗しました.";
inline constexpr const char* kUpdateFailed = "テーブルの更新に失敗しました.";
inline constexpr const char* kInsertFailed = "テーブルの追加に失敗しました.";
inline constexpr const char* kClearFailed = "テーブルのクリアに失敗しました.";

// The text without leading and trailing blanks: spaces, tabs, line breaks
// and the full-width space U+3000.
std::string TrimText(const QString& text);
std::string TrimText(const std::string& text);

// The error box of the dialogs: error icon, application title.
void ShowError(const std::string& text);

// The error box (error icon, application title): table name and ending.
void TableError(const std::string& table, const char* ending);

}  // namespace korva::screen
