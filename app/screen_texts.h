// Texts the screens share: the error box and the table failure messages in
// the system's wording.
#pragma once

#include <string>

#include "common/messages.h"

namespace korva::screen {

inline constexpr const char* kReadFailed = msg::kTableReadFailed;
inline constexpr const char* kUpdateFailed = msg::kTableUpdateFailed;
inline constexpr const char* kInsertFailed = msg::kTableInsertFailed;
inline constexpr const char* kClearFailed = msg::kTableClearFailed;

// The error box of the dialogs: error icon, application title.
void ShowError(const std::string& text);

// The error box (error icon, application title): table name and ending.
void TableError(const std::string& table, const char* ending);

}  // namespace korva::screen
