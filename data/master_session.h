// What a screen that keeps a long session on a server site needs to know
// about the other PCs: who holds the row it could not lock, what a row holds
// now, and whether a failure means the connection itself is gone.
#pragma once

#include <string>

#include "data/app_sql_guard.h"
#include "data/engine/errinfo.h"

namespace korva::AppSql {

// How long a master screen's session waits for a row another PC is editing
// before it gives up (milliseconds).
inline constexpr int kMasterLockTimeoutMs = 2000;

// The SQLSTATE a server failure carries in its text ("" when none), whichever
// layer recorded it last.
std::string ServerState(const ErrInfo& e);
// The failure was a lock wait that ran out (another session holds the row).
bool IsRowInUse(const ErrInfo& e);
// The failure means the session to the server is gone (network, server
// restart, the session ended by the server).
bool IsSessionLost(const ErrInfo& e);

// The PC whose open transaction holds the row of the master table `table`
// named by `key` ("" when none is found or on a file site): its full name
// from the site's table of PCs showing a day when it is there, else from the
// session's application name "korva <PC>", of which the server keeps only the
// ASCII (a PC name in other characters comes back shortened). Never fails
// loudly: a failed question gives "".
[[nodiscard]] std::string RowHolderPc(const std::string& table, const ColumnValues& key);

// The master row of `table` named by `key` as stored now: every column in
// `row` (empty when there is no such row) and its 版 in `version`. False on
// failure (recorded).
[[nodiscard]] bool SelMasterRow(const std::string& table, const ColumnValues& key,
                                ColumnValues& row, int& version);

// The statements of a long server session, kept here so that no screen
// writes SQL. A READ COMMITTED transaction on `db` (on a server site only);
// false, recorded, when it could not begin.
[[nodiscard]] bool BeginReadCommitted(engine::Database& db);
// True when the session still answers; the failure recorded before is kept.
[[nodiscard]] bool SessionAnswers(engine::Database& db);
// A savepoint around one row's save inside the session, and its end: kept
// (released) or undone (rolled back to, then released). The failure
// recorded before the end is kept.
void RowSavepoint(engine::Database& db);
void EndRowSavepoint(engine::Database& db, bool keep);

}  // namespace korva::AppSql
