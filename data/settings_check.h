// The settings screen's check before it saves on a server site: what it
// loaded is compared with what is stored now, each row read locked until the
// save's transaction ends, so nothing changes between the check and the
// writes. On a file site the same reads run without the locks.
#pragma once

#include <array>
#include <string>
#include <vector>

namespace korva::AppSql {

// The settings row's 版 (0 when there is no row).
[[nodiscard]] bool LockSyokiSettei(int& version);

// One line of the work-log format by its codes.
struct FormatCode {
  int 工種CD = 0;
  int 行番 = 0;
  int 職種CD = 0;
};
// Every line of the work-log format in work-type and line order; no other
// session writes the table until the transaction ends.
[[nodiscard]] bool LockNisshiSyoshiki(std::vector<FormatCode>& lines);

// A trade's 版 (0 when the trade is gone).
[[nodiscard]] bool LockSyokushu(int 工種CD, int 職種CD, int& version);

}  // namespace korva::AppSql
