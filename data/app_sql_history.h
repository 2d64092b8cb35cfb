// AppSql reads of the change history 変更履歴: who changed which figure of
// the log (and of the other tables the history keeps), when, and from what.
// The rows are written by the tables' own triggers; these functions only
// read them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "data/app_sql.h"

namespace korva::AppSql {

// One row of 変更履歴. 日時 is "yyyy/mm/dd hh:mm:ss"; PC is empty for a change
// made by another tool; 日付 is "" for a row without a day (a master, the
// settings row); 列 is the column changed, 旧値 and 新値 its texts before and
// after; 操作 is "追加", "変更", "削除" or "復元".
struct RirekiRow {
  long ID = 0;
  std::string 日時;
  std::string PC;
  std::string ユーザー;
  std::string テーブル;
  int 棟区分 = 0;
  std::string 日付;
  int 工種CD = 0;
  int 職種CD = 0;
  std::string キー;
  std::string 列;
  std::string 旧値;
  std::string 新値;
  std::string 操作;

  bool operator==(const RirekiRow&) const = default;
};

// The changes of the building's work log on one day, newest first (by 日時,
// then by ID); a trade code 0 takes every trade, otherwise only the trade
// (工種CD, 職種CD).
[[nodiscard]] bool SelRireki(std::vector<RirekiRow>& out, int 棟区分, const std::string& day,
                             int 工種CD, int 職種CD);

// What the command line asks of the history: the days of the log (`from`,
// `to`, both inclusive; empty: open), one building, one trade. Rows without
// a day (masters, the settings row) come only when no day is asked for.
struct RirekiFilter {
  std::string from;
  std::string to;
  std::optional<int> 棟区分;
  int 工種CD = 0;
  int 職種CD = 0;  // 0: every trade
};
// Every change that passes the filter, newest first: on a site kept in files
// the data file's history and the master file's (of the master tables)
// merged.
[[nodiscard]] bool SelRirekiTerm(std::vector<RirekiRow>& out, const RirekiFilter& filter);

}  // namespace korva::AppSql
