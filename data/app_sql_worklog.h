// AppSql statements of the work log's day dialogs: the days that have rows
// (calendar marks), moving a day's trade rows to another day and copying the
// fixed staff's rows.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "data/app_sql.h"

namespace korva::AppSql {

// The site's fixed staff as (工種CD, 職種CD): guards, female office staff and
// employees. The last is the day-information trade.
inline constexpr std::array<std::pair<int, int>, 3> kKoteiSyokushu = {
    std::pair{10, 63}, std::pair{10, 64}, std::pair{11, 65}};

// 日付 of every day of the building that has 作業日誌 rows (with 棟区分).
[[nodiscard]] bool SelNisshiDays(Recordset& rs, int 棟区分);
// Man-days of every trade of the building up to and including the day, per
// (棟区分, 工種CD, 職種CD); building 0 reads every building as SumNinkuTotal
// does. Answered from an in-memory index of the building's day totals, which
// is read from the log in one pass over the trade index and read again
// whenever the data database changed (a write of this program or a commit of
// another one), so the figures always equal the log's.
struct RuikeiRow {
  int 棟区分 = 0;
  int 工種CD = 0;
  int 職種CD = 0;
  Currency 人工合計;
};
[[nodiscard]] bool SumNinkuRuikei(std::vector<RuikeiRow>& out, int 棟区分, const std::string& day);
// Gives every row of the building's day `from` except the fixed staff's the
// day `to`. With `overwrite` the trade rows of `to` (fixed staff excepted)
// are deleted first. One transaction: on failure nothing has changed.
[[nodiscard]] bool UpdNisshiMove(int 棟区分, const std::string& from, const std::string& to,
                                 bool overwrite);
// Copies the building's row of one trade on `from` to the day `to`, every
// other column equal. No row on `from`: nothing to copy, true.
[[nodiscard]] bool InsNisshiCopy(int 棟区分, const std::string& from, const std::string& to,
                                 int 工種CD, int 職種CD);

}  // namespace korva::AppSql
