// The change history: every insert, update and delete of the log, the
// masters and the settings row leaves rows in 変更履歴, with this PC when the
// program made the change and with the PC empty when another tool did, and
// never makes a change fail. Built twice: on a pair of files and (with
// KORVA_SITE_ON_SERVER) on a site of the test server.
#include <sqlite3.h>

#include <map>

#include "data/change_history.h"
#include "data/pc_identity.h"
#include "data/site_backup.h"
#include "fixture.h"

namespace korva::test {
namespace {

using engine::Currency;
using engine::Database;
using engine::Value;

struct HistoryRow {
  std::string pc, table, key, column, before, after, op, day;
  int64_t building = -1, kou = -1, syoku = -1;
};

// The history rows of `db` (newest last) whose operation is `op` ("" for all).
std::vector<HistoryRow> Rows(Database& db, const std::string& op = "") {
  std::vector<HistoryRow> out;
  engine::Recordset rs;
  EXPECT_TRUE(db.OpenRecordset(rs, "SELECT * FROM [変更履歴] ORDER BY [ID]")) << Err().description;
  for (; !rs.Eof(); rs.MoveNext()) {
    HistoryRow r{rs.Text("PC"),   rs.Text("テーブル"), rs.Text("キー"), rs.Text("列"),
                 rs.Text("旧値"), rs.Text("新値"),     rs.Text("操作"), rs.Text("日付")};
    r.building = rs.Field("棟区分").IsNull() ? -1 : rs.Field("棟区分").AsLong();
    r.kou = rs.Field("工種CD").IsNull() ? -1 : rs.Field("工種CD").AsLong();
    r.syoku = rs.Field("職種CD").IsNull() ? -1 : rs.Field("職種CD").AsLong();
    if (op.empty() || r.op == op) out.push_back(r);
  }
  return out;
}

// The columns and new values of the rows of one operation.
std::map<std::string, std::string> NewValues(const std::vector<HistoryRow>& rows) {
  std::map<std::string, std::string> m;
  for (const auto& r : rows)
    m[r.column] = r.op == kHistoryDelete ? r.before : r.after;
  return m;
}

class ChangeHistory : public SiteTest {
 protected:
  void SetUp() override {
    SetPcName("所長PC'1");
    SiteTest::SetUp();
  }
  void TearDown() override {
    SiteTest::TearDown();
    SetPcName("");
  }
  void AddRow() {
    AppSql::NisshiRow r = LogRow(1, "2026/11/12", 11, 3, "1.5", "山田建設");
    ASSERT_TRUE(AppSql::InsNisshi(r)) << Err().description;
  }
  bool SetCell(Database& db, const char* column, const Value& v) {
    return db.Execute(std::string("UPDATE [作業日誌] SET [") + column +
                          "]=? WHERE [棟区分]='1' AND [日付]=? AND [工種CD]=11 AND [職種CD]=3",
                      {v, Value::DateText("2026/11/12")});
  }
  // The master's history: its own file on a file site, the one table on a
  // server.
  Database& MasterHistory() { return MasterDb; }
};

TEST_F(ChangeHistory, OneCellUpdateGivesOneRowWithOldNewAndPc) {
  AddRow();
  ASSERT_TRUE(SetCell(DataDb, "人工1", Currency::FromRaw(20000))) << Err().description;
  auto rows = Rows(DataDb, kHistoryUpdate);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].column, "人工1");
  EXPECT_EQ(rows[0].before, "1.5");
  EXPECT_EQ(rows[0].after, "2");
  EXPECT_EQ(rows[0].pc, "所長PC'1");
  EXPECT_EQ(rows[0].table, "作業日誌");
  EXPECT_EQ(rows[0].key, "棟1 2026/11/12 11-3");
  EXPECT_EQ(rows[0].day, "2026/11/12");
  EXPECT_EQ(rows[0].building, 1);
  EXPECT_EQ(rows[0].kou, 11);
  EXPECT_EQ(rows[0].syoku, 3);

  // The same value again, and a statement that changes only 版, write nothing.
  ASSERT_TRUE(SetCell(DataDb, "人工1", Currency::FromRaw(20000)));
  ASSERT_TRUE(SetCell(DataDb, "版", 40));
  EXPECT_EQ(Rows(DataDb, kHistoryUpdate).size(), 1u);

  // Canonical values: a fraction of a man-day, a text emptied, a day moved.
  ASSERT_TRUE(SetCell(DataDb, "人工1", Currency::FromRaw(-2500)));
  ASSERT_TRUE(SetCell(DataDb, "業者名", ""));
  ASSERT_TRUE(DataDb.Execute("UPDATE [作業日誌] SET [日付]=? WHERE [職種CD]=3",
                             {Value::DateText("2026/11/13")}));
  rows = Rows(DataDb, kHistoryUpdate);
  ASSERT_EQ(rows.size(), 4u);
  EXPECT_EQ(rows[1].after, "-0.25");
  EXPECT_EQ(rows[2].column, "業者名");
  EXPECT_EQ(rows[2].before, "山田建設");
  EXPECT_EQ(rows[2].after, "");
  EXPECT_EQ(rows[3].column, "日付");
  EXPECT_EQ(rows[3].before, "2026/11/12");
  EXPECT_EQ(rows[3].after, "2026/11/13");
  EXPECT_EQ(rows[3].key, "棟1 2026/11/13 11-3");
}

TEST_F(ChangeHistory, InsertAndDeleteKeepTheRowsValues) {
  AddRow();
  const auto added = Rows(DataDb, kHistoryInsert);
  // One row per non-empty column; the key's columns are in キー.
  const std::map<std::string, std::string> expected = {
      {"業者名", "山田建設"}, {"人工合計", "1.5"}, {"人工1", "1.5"}};
  auto values = NewValues(added);
  for (const auto& [column, value] : expected)
    EXPECT_EQ(values[column], value) << column;
  EXPECT_EQ(values.count("日付"), 0u);
  EXPECT_EQ(values.count("職種CD"), 0u);
  for (const auto& r : added)
    EXPECT_EQ(r.key, "棟1 2026/11/12 11-3");

  ASSERT_TRUE(AppSql::DelNisshiSyokushu(1, "2026/11/12", 11, 3)) << Err().description;
  values = NewValues(Rows(DataDb, kHistoryDelete));
  for (const auto& [column, value] : expected)
    EXPECT_EQ(values[column], value) << column;
  EXPECT_EQ(values.size(), NewValues(added).size());
}

TEST_F(ChangeHistory, MastersAndSettingsAreRecordedWithTheirKey) {
  ASSERT_TRUE(AppSql::InsGyousya("山田建設", "山田", "", "", "")) << Err().description;
  const long id = AppSql::SelGyousyaID("山田建設");
  ASSERT_GT(id, 0);
  ASSERT_TRUE(AppSql::UpdGyousya(id, "山田建設(株)", "山田", "", "", "")) << Err().description;
  auto rows = Rows(MasterHistory(), kHistoryUpdate);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].key, "業者 ID=" + std::to_string(id));
  EXPECT_EQ(rows[0].before, "山田建設");
  EXPECT_EQ(rows[0].after, "山田建設(株)");
  EXPECT_EQ(rows[0].building, -1);

  AppSql::SyokiSettei s;
  ASSERT_TRUE(AppSql::SelSyokiSettei(s));
  s.工事名称 = "駅前ビル新築工事";
  ASSERT_TRUE(AppSql::UpdSyokiSettei(s)) << Err().description;
  rows = Rows(DataDb, kHistoryUpdate);
  ASSERT_FALSE(rows.empty());
  EXPECT_EQ(rows.back().key, "初期設定 ID=0");
  EXPECT_EQ(rows.back().column, "工事名称");
  EXPECT_EQ(rows.back().after, "駅前ビル新築工事");
}

// Another tool changing the site directly (a connection the program did not
// tell who it is) is recorded with the PC empty, and succeeds.
TEST_F(ChangeHistory, PlainSqlIsRecordedWithThePcEmpty) {
  AddRow();
  Database other;
  ASSERT_TRUE(other.Open(DataDb.Path())) << Err().description;
  ASSERT_TRUE(SetCell(other, "人工1", Currency::FromRaw(30000))) << Err().description;
  // A building that is no number still changes the row; its history row
  // has no building.
  ASSERT_TRUE(other.Execute("UPDATE [作業日誌] SET [棟区分]='A' WHERE [職種CD]=3"))
      << Err().description;
  other.Close();
  const auto rows = Rows(DataDb, kHistoryUpdate);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].pc, "");
  EXPECT_EQ(rows[0].after, "3");
  EXPECT_EQ(rows[1].column, "棟区分");
  EXPECT_EQ(rows[1].after, "A");
  EXPECT_EQ(rows[1].building, -1);
}

#ifndef KORVA_SITE_ON_SERVER
// The sqlite3 command-line tool sees only the file: no function or trigger
// of the program is registered there.
TEST_F(ChangeHistory, TheFileEngineAloneRecordsWithoutThePc) {
  AddRow();
  sqlite3* raw = nullptr;
  ASSERT_EQ(sqlite3_open(DataDbPath.c_str(), &raw), SQLITE_OK);
  char* error = nullptr;
  EXPECT_EQ(sqlite3_exec(raw,
                         "UPDATE 作業日誌 SET 人工1 = 5000, 業者名 = '鈴木組' WHERE 職種CD = 3; "
                         "DELETE FROM 作業日誌;",
                         nullptr, nullptr, &error),
            SQLITE_OK)
      << (error ? error : "");
  sqlite3_free(error);
  sqlite3_close(raw);
  const auto updated = Rows(DataDb, kHistoryUpdate);
  ASSERT_EQ(updated.size(), 2u);
  EXPECT_EQ(updated[0].pc, "");
  const auto values = NewValues(updated);
  EXPECT_EQ(values.at("人工1"), "0.5");
  EXPECT_EQ(values.at("業者名"), "鈴木組");
  EXPECT_FALSE(Rows(DataDb, kHistoryDelete).empty());
  EXPECT_EQ(Rows(DataDb, kHistoryDelete)[0].pc, "");
}
#endif

TEST_F(ChangeHistory, RestoreIsOneRowNamingTheBackup) {
  ASSERT_TRUE(RecordRestore(DataDb, "20261112-083000")) << Err().description;
  const auto rows = Rows(DataDb);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].op, kHistoryRestore);
  EXPECT_EQ(rows[0].key, "20261112-083000");
  EXPECT_EQ(rows[0].pc, "所長PC'1");
}

#ifndef KORVA_SITE_ON_SERVER
TEST_F(ChangeHistory, ARestoreOfTheFilesIsRecordedOnce) {
  BackupInfo made;
  ASSERT_TRUE(BackupSite(DataDb, MasterDb, "manual", &made)) << Err().description;
  AddRow();
  RestoreResult result;
  ASSERT_TRUE(RestoreBackup(made.folder, &result)) << Err().description;
  // The backup's history (empty) and the restore.
  const auto rows = Rows(DataDb);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].op, kHistoryRestore);
  EXPECT_EQ(rows[0].key, made.stamp);
  EXPECT_EQ(rows[0].pc, "所長PC'1");
}
#endif

TEST_F(ChangeHistory, ANewSiteNeedsNoUpgradeAndTheTriggersCanBeSetAside) {
  EXPECT_FALSE(NeedsHistory(DataDb));
  EXPECT_FALSE(NeedsHistory(MasterDb));
  EXPECT_FALSE(NeedsHistoryUpgrade());
  ASSERT_TRUE(DropHistoryTriggers(DataDb)) << Err().description;
  EXPECT_TRUE(NeedsHistory(DataDb));
  AddRow();
  EXPECT_TRUE(Rows(DataDb).empty());
  ASSERT_TRUE(AddHistory(DataDb)) << Err().description;
  EXPECT_FALSE(NeedsHistory(DataDb));
  ASSERT_TRUE(SetCell(DataDb, "人工1", Currency::FromRaw(30000)));
  EXPECT_EQ(Rows(DataDb, kHistoryUpdate).size(), 1u);
}

}  // namespace
}  // namespace korva::test
