// A blank site for the daily report dialogs, with helpers that write small
// hand-made logs and read back what the dialogs stored.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "data/app_sql.h"
#include "data/fixture.h"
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
  // content), shown and not day labour.
  struct Entry {
    const char* 人工 = "0";
    const char* 階 = "";
    const char* 補足 = "";
    const char* 内容 = "";
    int 常傭 = 0;
  };
  static AppSql::NisshiRow Row(int building, const std::string& day, int 工種CD, int 職種CD,
                               const std::string& 業者名, std::initializer_list<Entry> entries) {
    AppSql::NisshiRow r;
    r.棟区分 = building;
    r.日付 = day;
    r.工種CD = 工種CD;
    r.職種CD = 職種CD;
    r.業者名 = 業者名;
    int i = 0;
    for (const Entry& e : entries) {
      auto& slot = r.入力[i++];
      slot.人工 = Cur(e.人工);
      slot.階 = e.階;
      slot.補足 = e.補足;
      slot.内容 = e.内容;
      slot.常傭 = e.常傭;
      slot.表示 = 1;
      r.人工合計 += slot.人工;
    }
    return r;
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
