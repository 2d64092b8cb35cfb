// The work log's site with a change history: rows of 変更履歴 written as
// the triggers write them, for the lists of the history screen and the
// command line.
#pragma once

#include <string>

#include "data/app_sql_history.h"
#include "worklog_fixture.h"

namespace korva::test {

// One change of a log cell, as the history keeps it.
struct Change {
  const char* 日時;
  const char* PC;
  int 棟区分;
  const char* 日付;
  int 工種CD;
  int 職種CD;
  const char* 列;
  const char* 旧値;
  const char* 新値;
  const char* 操作 = "変更";
  const char* テーブル = "作業日誌";
};

// Writes a change straight into the history.
inline void RecordChange(const Change& c, engine::Database& db = DataDb) {
  const std::string key = std::string("棟") + std::to_string(c.棟区分) + " " + c.日付 + " " +
                          std::to_string(c.工種CD) + ":" + std::to_string(c.職種CD);
  ASSERT_TRUE(db.Execute(
      "INSERT INTO [変更履歴] ([日時], [PC], [ユーザー], [テーブル], [棟区分], [日付], [工種CD], "
      "[職種CD], [キー], [列], [旧値], [新値], [操作]) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
      "?, ?)",
      {c.日時, c.PC, "genba", c.テーブル, c.棟区分, engine::Value::DateText(c.日付), c.工種CD,
       c.職種CD, key, c.列, c.旧値, c.新値, c.操作}));
}

class HistoryTest : public WorkLogTest {
 protected:
  void SetUp() override {
    WorkLogTest::SetUp();
    if (HasFatalFailure()) return;
    // Only the changes each test writes.
    ASSERT_TRUE(DataDb.Execute("DELETE FROM [変更履歴]"));
  }

  static void Record(const Change& c) { RecordChange(c); }

  // The newest change of the history.
  static AppSql::RirekiRow Newest() {
    AppSql::RirekiFilter all;
    std::vector<AppSql::RirekiRow> rows;
    EXPECT_TRUE(AppSql::SelRirekiTerm(rows, all));
    return rows.empty() ? AppSql::RirekiRow{} : rows.front();
  }
};

}  // namespace korva::test
