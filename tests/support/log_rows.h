// Rows of the work log as the tests' sites need them: one builder for every
// fixture.
#pragma once

#include <string>
#include <vector>

#include "data/app_sql.h"

namespace korva::test {

// A row of one trade with its man-days all in entry 1 (the entry not
// marked shown).
inline AppSql::NisshiRow LogRow(int building, const std::string& day, int kou, int syoku,
                                const char* ninku, const std::string& contractor = "") {
  AppSql::NisshiRow r;
  r.棟区分 = building;
  r.日付 = day;
  r.工種CD = kou;
  r.職種CD = syoku;
  r.業者名 = contractor;
  r.人工合計 = *engine::Currency::Parse(ninku);
  r.入力[0].人工 = r.人工合計;
  return r;
}

// One entry of a row: man-days, floor, part, content and the day-labour
// mark.
struct LogEntry {
  const char* 人工 = "0";
  const char* 階 = "";
  const char* 補足 = "";
  const char* 内容 = "";
  int 常傭 = 0;
};

// A row of one trade with up to four entries, each shown; the row's
// man-days are their sum.
inline AppSql::NisshiRow LogRowOf(int building, const std::string& day, int kou, int syoku,
                                  const std::string& contractor,
                                  const std::vector<LogEntry>& entries) {
  AppSql::NisshiRow r = LogRow(building, day, kou, syoku, "0", contractor);
  for (size_t i = 0; i < entries.size() && i < r.入力.size(); ++i) {
    auto& slot = r.入力[i];
    slot.人工 = *engine::Currency::Parse(entries[i].人工);
    slot.階 = entries[i].階;
    slot.補足 = entries[i].補足;
    slot.内容 = entries[i].内容;
    slot.常傭 = entries[i].常傭;
    slot.表示 = 1;
    r.人工合計 += slot.人工;
  }
  return r;
}

}  // namespace korva::test
