// A blank site for the daily report dialogs, with helpers that write small
// hand-made logs and read back what the dialogs stored.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/app_sql.h"
#include "data/fixture.h"
#include "support/log_rows.h"
#include "worklog/worklog_state.h"

namespace korva::test {

inline engine::Currency Cur(const char* text) {
  return engine::Currency::Parse(text).value();
}

class DailyTest : public SiteTest {
 protected:
  void SetUp() override {
    SiteTest::SetUp();
    NippouEntered = false;
    LastRecordDay.clear();
  }

  // A log row of one trade with up to four entries (man-days, floor, part,
  // content), shown and not day labour unless marked.
  using Entry = LogEntry;
  static AppSql::NisshiRow Row(int building, const std::string& day, int 工種CD, int 職種CD,
                               const std::string& 業者名, const std::vector<Entry>& entries) {
    return LogRowOf(building, day, 工種CD, 職種CD, 業者名, entries);
  }
  static void Insert(const AppSql::NisshiRow& r) { ASSERT_TRUE(AppSql::InsNisshi(r)); }

  static int64_t Count(engine::Database& db, const std::string& sql,
                       const std::vector<engine::Value>& params = {}) {
    engine::Value v;
    EXPECT_TRUE(db.QueryValue(v, sql, params));
    return v.AsLong();
  }
  // The trade's log row of the day (empty recordset when none).
  static engine::Recordset DayRow(int building, const std::string& day, int 工種CD, int 職種CD) {
    engine::Recordset rs;
    EXPECT_TRUE(AppSql::SelNisshi(rs, building, day, 工種CD, 職種CD, false));
    return rs;
  }
  static engine::Recordset Renzoku(int building, int 工種CD, int 職種CD) {
    engine::Recordset rs;
    EXPECT_TRUE(AppSql::SelRenzoku(rs, building, 工種CD, 職種CD));
    return rs;
  }
};

}  // namespace korva::test
