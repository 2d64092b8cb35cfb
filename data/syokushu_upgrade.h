// The schema changes the program makes by itself on an older site's files:
// older master files keep the report cells on the work-log format lines, and
// the trades upgrade gives the trades table its three report-cell columns and
// copies the cells over; files made before the row version get 版 and its
// trigger on every table.
#pragma once

namespace korva {

namespace engine {
class Database;
}

// Number of columns of 職種 in the master database, the row version 版 not
// counted; 3 means not upgraded. -1 when the table cannot be read.
[[nodiscard]] int GetSyokushuFieldCount();

// Adds XL工事報告書, XL出面報告書 and XL任意帳票 (text, 10), copies the
// cells of the matching format lines, and tells the user to check the report
// targets. Every step is attempted; the copy runs only when all three columns
// are there.
void UpgradeSyokushu();

// True when a table of the open site (DataDb, MasterDb) lacks 版 or its
// trigger. False for a file opened for reading only.
[[nodiscard]] bool NeedsRowVersionUpgrade();
// Gives both files of the open site 版 and its trigger, each file whole or
// not at all. Shows the failure message and returns false when a file could
// not be changed; it is then left as it was.
bool UpgradeRowVersion();

// Runs one upgrade step on each of the open site's files that needs it (the
// master once only when it has a session of its own), `step` naming it in
// the failure message ("<file>の更新（<step>）に失敗しました."). False when a
// file could not be changed.
bool UpgradeEachSiteFile(const char* step, bool (*needs)(engine::Database&),
                         bool (*add)(engine::Database&));

}  // namespace korva
