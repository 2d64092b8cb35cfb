// The one schema change the program makes by itself: older master files
// keep the report cells on the work-log format lines; the upgrade gives the
// trades table its three report-cell columns and copies the cells over.
#pragma once

namespace korva {

// Number of columns of 職種 in the master database; 3 means not upgraded.
// -1 when the table cannot be read.
[[nodiscard]] int GetSyokushuFieldCount();

// Adds XL工事報告書, XL出面報告書 and XL任意帳票 (text, 10), copies the
// cells of the matching format lines, and tells the user to check the report
// targets. Every step is attempted; the copy runs only when all three columns
// are there.
void UpgradeSyokushu();

}  // namespace korva
