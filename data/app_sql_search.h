// AppSql statements of the looks back into the log: the man-days of chosen
// work contents of a trade (the search screen) and the man-days of a period
// grouped by day and work type or trade (the man-day chart).
#pragma once

#include <string>
#include <vector>

#include "data/app_sql.h"

namespace korva::AppSql {

// Man-days of one trade's slots whose work content is one of `内容`, per
// slot: 日付, 業者名 and SUM(人工n) AS 人工内訳合計, grouped by [棟区分,]
// 工種CD, 職種CD, 日付, 業者名; the four slots' rows one after the other with
// every row kept (two equal rows are two rows), ordered by 日付, 業者名 and
// the man-days.
//
// `棟区分` "-1" takes every building and leaves it out of the grouping; any
// other text keeps that building's rows. A trade code of 0 matches no row.
// Contents, the floor and the supplement match the stored slot texts with
// their surrounding blanks (half- and full-width) ignored; each content
// counts once however often it is given. An empty floor or supplement does
// not narrow the search; an empty content list finds nothing.
[[nodiscard]] bool SumNinkuUchiwake(Recordset& rs, const std::string& 棟区分, int 工種CD,
                                    int 職種CD, const std::vector<std::string>& 内容,
                                    const std::string& 階, const std::string& 補足);

// The log's man-days of a period in one grouped read: SUM(人工合計) per day
// and work type (and trade when `by職種`) of the building (0: every
// building), from `from` (empty: the first day) up to and including `to`
// (empty: the last day). The man-days before `from` come as rows with an
// empty day, so that the cumulative figures start where the log does.
struct NinkuKikanRow {
  std::string 日付;  // "yyyy/mm/dd"; "" for the days before the period
  int 工種CD = 0;
  int 職種CD = 0;  // 0 unless grouped by trade
  Currency 人工合計;
};
[[nodiscard]] bool SumNinkuKikan(std::vector<NinkuKikanRow>& out, int 棟区分,
                                 const std::string& from, const std::string& to, bool by職種);

// The first and last day of the building's log (0: every building); both
// empty when the log has no rows.
[[nodiscard]] bool SelNisshiSpan(int 棟区分, std::string& first, std::string& last);

}  // namespace korva::AppSql
