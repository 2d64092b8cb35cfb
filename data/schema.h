// The schema of both databases and the blank files made from it.
#pragma once

#include <array>
#include <string>

#include "data/engine/database.h"

namespace korva {

// The forty floors of 階マスタ (ID 1..40) and the quantity columns of 積算数量
// that correspond to them one to one.
const std::array<std::string, 40>& FloorNames();        // "F", "F,FG", "FG", … "PH2"
const std::array<std::string, 40>& FloorColumnNames();  // "F", "FFG", "FG", … "PH2"

// Creates every table and index of the data database in an open, empty file.
[[nodiscard]] bool CreateDataSchema(engine::Database& db);
// Creates the master tables; `legacyTrades` leaves 職種 with its first three
// columns, as older master files have it.
[[nodiscard]] bool CreateMasterSchema(engine::Database& db, bool legacyTrades = false);

// Blank files: all tables, the two single rows of the data database, and the
// fixed and starter rows of the master database. Fail if the file exists.
[[nodiscard]] bool CreateBlankDataDb(const std::string& path);
[[nodiscard]] bool CreateBlankMasterDb(const std::string& path, bool legacyTrades = false);

}  // namespace korva
