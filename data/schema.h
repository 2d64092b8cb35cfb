// The schema of both databases and the blank files made from it.
//
// The tables are described once (TableDef); the statements of the embedded
// files are made from these descriptions here, and those of a server site in
// data/pg_schema.*, so both engines carry the same tables, keys and columns.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "data/engine/database.h"

namespace korva {

// The forty floors of 階マスタ (ID 1..40) and the quantity columns of 積算数量
// that correspond to them one to one.
const std::array<std::string, 40>& FloorNames();        // "F", "F,FG", "FG", … "PH2"
const std::array<std::string, 40>& FloorColumnNames();  // "F", "FFG", "FG", … "PH2"

// The row version every table carries: 1 when a row is inserted, moved by one
// on every update of the row (by a trigger, so no code path can skip it). A
// statement that sets it itself is not moved again.
inline constexpr const char* kRowVersion = "版";
// The change history of a site (data/change_history.h): one row per changed
// column, written by triggers. It has no 版.
inline constexpr const char* kHistoryTable = "変更履歴";

enum class ColumnType {
  Text,        // size 0: unbounded
  Date,        // calendar day
  Byte,        // 0–255
  Short,       // 16-bit
  Long,        // 32-bit
  Currency,    // four decimal places, exact
  LongBinary,  // bytes (the site plan picture)
  AutoNumber,  // a long the table assigns on insert; the table's key
  // As AutoNumber, but numbered after the highest row held, with no sequence
  // kept on the side: for a table whose rows are never deleted (the change
  // history), so its inserts write one page fewer.
  Serial,
  RowVersion,  // 版
};

// AutoNumber or Serial: the table assigns the column's value.
inline bool IsAutoNumber(ColumnType t) {
  return t == ColumnType::AutoNumber || t == ColumnType::Serial;
}

// The type's name on a PostgreSQL server ("numeric(19,4)", …); data/pg_schema.h
// adds a column's default.
const char* ServerTypeName(ColumnType type);

struct ColumnDef {
  ColumnDef(std::string n, ColumnType t, int s = 0, std::string d = {})
      : name(std::move(n)), type(t), size(s), defaultValue(std::move(d)) {}
  std::string name;
  ColumnType type = ColumnType::Text;
  int size = 0;              // text length; 0 when the program sets none
  std::string defaultValue;  // SQL literal ("0"), empty for none
  bool operator==(const ColumnDef&) const = default;
};

struct IndexDef {
  std::string name;
  std::vector<std::string> columns;
  bool unique = false;
  bool operator==(const IndexDef&) const = default;
};

struct TableDef {
  std::string name;
  std::vector<ColumnDef> columns;       // in the table's order, 版 last (not in 変更履歴)
  std::vector<std::string> primaryKey;  // empty: the table has no key
  std::vector<IndexDef> indexes;

  bool HasColumn(const std::string& column) const;
};

// The tables of the data file (Nippou.accdb) and of the master file
// (Master.accdb). `legacyTrades` gives 職種 only its first three columns, as
// older master files have it.
const std::vector<TableDef>& DataTables();
std::vector<TableDef> MasterTables(bool legacyTrades = false);
// Every table of a site: the data file's, then the master file's (as made
// today).
std::vector<TableDef> SiteTables();
// Names as quoted identifiers, separated by ", ".
std::string QuotedNames(const std::vector<std::string>& names);

// The data file's table of each PC's last recorded day (PC名, 最終記録日).
inline constexpr const char* kPcLastDayTable = "端末記録日";

// The embedded file's statements of one table: the table, its indexes and
// its row-version trigger (when it has 版).
std::vector<std::string> FileTableStatements(const TableDef& table);

// Creates every table and index of the data database in an open, empty file.
[[nodiscard]] bool CreateDataSchema(engine::Database& db);
// Creates the master tables; `legacyTrades` leaves 職種 with its first three
// columns, as older master files have it.
[[nodiscard]] bool CreateMasterSchema(engine::Database& db, bool legacyTrades = false);

// Blank files: all tables, the two single rows of the data database, and the
// fixed and starter rows of the master database. Fail if the file exists.
[[nodiscard]] bool CreateBlankDataDb(const std::string& path);
[[nodiscard]] bool CreateBlankMasterDb(const std::string& path, bool legacyTrades = false);

// The embedded file's trigger that moves 版 of a table's updated rows, and
// its name ("<table>_版").
std::string RowVersionTriggerName(const std::string& table);
std::string RowVersionTriggerSql(const std::string& table);

// True when a table of the schema that the open file holds lacks 版 or its
// trigger (a site made before the row version). False when the file cannot
// be read.
[[nodiscard]] bool NeedsRowVersion(engine::Database& db);
// Gives every table of the schema that the file holds the column 版 (1 in
// every existing row) and its trigger, in one transaction: the file changes
// whole or not at all. Tables that already have both are left alone.
[[nodiscard]] bool AddRowVersion(engine::Database& db);

}  // namespace korva
