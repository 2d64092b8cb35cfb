// The start-up steps that need no window: connecting to the site's databases
// from the settings file and recording the paths in the settings row.
#pragma once

#include <string>

namespace korva {

// The version text of the workbook layer ("16.0"), from which XlsExt is fixed.
std::string SpreadsheetVersion();

// Reads [DB] Data and Master from Korva.ini into DataDbPath and MasterDbPath
// and opens both databases, then gives a site made before the row version
// its 版 (CheckRowVersionUpgrade). Shows the failure message and returns
// false when a key cannot be read or a database cannot be opened.
[[nodiscard]] bool InitConnect();

// Writes both database paths into the settings row and fills the report
// defaults that are still empty. Shows the failure message and returns false
// when the row cannot be read or updated; the row is then left as it was.
[[nodiscard]] bool WriteStartSettings();

// The backup-first upgrade of an older site: when the trades table lacks its
// report-cell columns or a table lacks the row version 版, the open site is
// backed up once (reason "upgrade") and then upgraded. Runs before reports
// and screens that read the trades' report cells.
void CheckSyokushuUpgrade();
// The same step for the row version alone (at start-up): the trades table is
// left to the screens that need its report cells.
void CheckRowVersionUpgrade();

}  // namespace korva
