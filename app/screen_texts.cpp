/*
 * Shows error boxes through ShowMsg with the error icon; a table error appends the ending to the
 * table name.
 */
#include "app/screen_texts.h"

#include "common/services.h"

namespace korva::screen {

void ShowError(const std::string& text) {
  ShowMsg(text, MsgIcon::Error);
}

void TableError(const std::string& table, const char* ending) {
  ShowMsg(table + ending, MsgIcon::Error);
}

}  // namespace korva::screen
