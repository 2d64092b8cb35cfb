// The start-up steps that need no window: connecting to the site's databases
// from the settings file and recording the paths in the settings row.
#pragma once

#include <string>

namespace korva {

// The version text of the workbook layer ("16.0"), from which XlsExt is fixed.
std::string SpreadsheetVersion();

// Reads [DB] Data and Master from Korva.ini into DataDbPath and MasterDbPath
// and opens both databases. Shows the failure message and returns false when
// a key cannot be read or a database cannot be opened.
[[nodiscard]] bool InitConnect();

// Writes both database paths into the settings row and fills the report
// defaults that are still empty. Shows the failure message and returns false
// when the row cannot be read or updated; the row is then left as it was.
[[nodiscard]] bool WriteStartSettings();

// The trades-table test and upgrade run before reports that read the trades'
// report cells.
void CheckSyokushuUpgrade();

}  // namespace korva
