// The change history of a site: who changed which figure, when, and from
// what. Triggers on the recorded tables (the work log, the instruction sheet,
// its cover page, the settings row and every master table) write 変更履歴
// for every insert, update and delete, so no code path can skip it; they are
// made from the table descriptions (data/schema.h) and the columns the file
// or schema actually holds.
//
// - An update writes one row per column whose value changed (old → new); a
//   column set to the value it had writes nothing, and 版 is never recorded.
// - An insert writes one row per non-empty column (its value as new), a
//   delete one row per non-empty column (its value as old); the columns named
//   in the row's key (キー) are not repeated.
// - Values are canonical texts: currency as its shortest exact decimal
//   ("12.5", "0", "-0.25"), days "yyyy/mm/dd", whole numbers in digits,
//   texts as stored (an empty text is Null), pictures "(<n> バイト)".
// - The PC and user: on a server from the session's settings korva.pc and
//   korva.user (data/pc_identity.h); on a file the permanent triggers leave
//   them Null and each connection the program opens adds a TEMP trigger that
//   fills them (TellHistory), so a change made by another tool on the file is
//   recorded with the PC empty and never fails because of the history.
// - On a file site the data file holds the history of its tables, the master
//   file that of the master tables (a trigger of one file cannot write into
//   the other); on a server both are one table of the site's schema.
#pragma once

#include <string>
#include <vector>

#include "data/engine/database.h"
#include "data/schema.h"

namespace korva {

// Operations as written in 操作.
inline constexpr const char* kHistoryInsert = "追加";
inline constexpr const char* kHistoryUpdate = "変更";
inline constexpr const char* kHistoryDelete = "削除";
inline constexpr const char* kHistoryRestore = "復元";

// The history table's description (one of DataTables()).
const TableDef& HistoryTableDef();
// True for a table whose changes are recorded.
bool IsHistoryRecorded(const std::string& table);
// True for a table of the master file.
bool IsMasterTable(const std::string& table);

// True when the open file or server site lacks the history table or one of
// the triggers it should have (also when a trigger was made for other
// columns than the table holds now). False for a file opened read only and
// when the file cannot be read.
[[nodiscard]] bool NeedsHistory(engine::Database& db);
// Adds the history table (when missing) and (re)makes the triggers of every
// recorded table the database holds, in one transaction; then TellHistory.
[[nodiscard]] bool AddHistory(engine::Database& db);
// Removes the triggers (the table and its rows stay), for tools that write a
// site's rows wholesale (an export, the demo site's made-up past); AddHistory
// puts them back.
[[nodiscard]] bool DropHistoryTriggers(engine::Database& db);

// A file connection: (re)makes the connection's TEMP trigger that writes
// this PC and user into the history rows its changes add. Does nothing on a
// server (the session's settings serve) or when the file has no history.
[[nodiscard]] bool TellHistory(engine::Database& db);

// Records that the site was restored from the backup `stamp` (one row,
// 操作 "復元", キー the stamp). False, recorded, when the row cannot be
// written; nothing when the database holds no history table.
[[nodiscard]] bool RecordRestore(engine::Database& db, const std::string& stamp);

// The history of the open site (DataDb, MasterDb): the backup-first upgrade
// step asks whether it is needed and adds it, each file whole or not at all;
// a failure shows its message and the site stays as it was.
[[nodiscard]] bool NeedsHistoryUpgrade();
bool UpgradeHistory();

}  // namespace korva
