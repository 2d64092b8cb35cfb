// The row version 版: every table of a new site has it, every update moves it
// by one, and a site made before it is upgraded once, after a backup.
#include <gtest/gtest.h>

#include <set>

#include "app/shell_fixture.h"
#include "data/app_sql.h"
#include "data/change_history.h"
#include "data/pc_identity.h"
#include "data/site_backup.h"
#include "data/start_up.h"
#include "data/syokushu_upgrade.h"

namespace korva::test {
namespace {

using engine::Database;
using engine::Value;

int64_t Number(Database& db, const std::string& sql, const std::vector<Value>& params = {}) {
  Value v;
  EXPECT_TRUE(db.QueryValue(v, sql, params, Value::Kind::Long)) << sql << ": " << Err().description;
  return v.AsLong();
}

std::vector<std::string> TablesOf(Database& db) {
  std::vector<std::string> names;
  engine::Recordset rs;
  EXPECT_TRUE(db.OpenRecordset(
      rs, "SELECT name FROM sqlite_master WHERE type='table' AND name NOT LIKE 'sqlite%'"));
  for (; !rs.Eof(); rs.MoveNext())
    names.push_back(rs.Text("name"));
  return names;
}

bool HasColumn(Database& db, const std::string& table, const std::string& column) {
  for (const auto& n : db.FieldNames(table))
    if (n == column) return true;
  return false;
}

// Makes a file as the program left it before the row version and the
// change history.
void MakeOld(const std::string& path) {
  Database db;
  ASSERT_TRUE(db.Open(path));
  std::vector<std::string> triggers;
  engine::Recordset rs;
  ASSERT_TRUE(db.OpenRecordset(
      rs, "SELECT name FROM sqlite_master WHERE type='trigger' AND name LIKE '%履歴%'"));
  for (; !rs.Eof(); rs.MoveNext())
    triggers.push_back(rs.Text("name"));
  rs.Close();
  for (const auto& t : triggers)
    ASSERT_TRUE(db.Execute("DROP TRIGGER [" + t + "]"));
  ASSERT_TRUE(db.Execute("DROP TABLE [変更履歴]")) << Err().description;
  for (const auto& t : TablesOf(db)) {
    if (t == kHistoryTable) continue;  // written by triggers only: no 版
    ASSERT_TRUE(db.Execute("DROP TRIGGER IF EXISTS [" + RowVersionTriggerName(t) + "]"));
    ASSERT_TRUE(db.Execute("ALTER TABLE [" + t + "] DROP COLUMN [版]")) << Err().description;
  }
}

class RowVersion : public ShellFixture {
 protected:
  void ExpectCurrent(Database& db, const std::string& file) {
    for (const auto& t : TablesOf(db)) {
      if (t == kHistoryTable) continue;
      SCOPED_TRACE(file + " " + t);
      EXPECT_TRUE(HasColumn(db, t, kRowVersion));
      EXPECT_EQ(Number(db, "SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name=?",
                       {RowVersionTriggerName(t)}),
                1);
      EXPECT_EQ(Number(db, "SELECT count(*) FROM [" + t + "] WHERE [版] IS NULL OR [版] < 1"), 0);
    }
    EXPECT_FALSE(NeedsRowVersion(db));
    // The change history too, with triggers for every column held.
    EXPECT_TRUE(db.TableExists(kHistoryTable)) << file;
    EXPECT_FALSE(NeedsHistory(db)) << file;
  }
};

TEST_F(RowVersion, EveryTableOfANewSiteCarriesIt) {
  OpenSite();
  ExpectCurrent(DataDb, "data");
  ExpectCurrent(MasterDb, "master");
  // The schema's descriptions name every table the files hold.
  std::set<std::string> described, held;
  for (const auto& t : SiteTables())
    described.insert(t.name);
  for (Database* db : {&DataDb, &MasterDb})
    for (const auto& t : TablesOf(*db))
      held.insert(t);
  EXPECT_EQ(described, held);
  // A new file has it last, after the columns read by position.
  EXPECT_EQ(DataDb.FieldNames("作業指示書表紙").back(), kRowVersion);
  // The trades table of an older master file gets it too.
  Database legacy;
  ASSERT_TRUE(CreateBlankMasterDb(dir.File("legacy.accdb"), true));
  ASSERT_TRUE(legacy.Open(dir.File("legacy.accdb")));
  EXPECT_EQ(legacy.FieldNames("職種"),
            (std::vector<std::string>{"工種CD", "職種CD", "職種名", "版"}));
}

TEST_F(RowVersion, EachUpdateMovesItOnce) {
  OpenSite();
  Database& m = MasterDb;
  ASSERT_TRUE(m.Execute("INSERT INTO [業者] ([業者名]) VALUES ('甲')"));
  const int64_t id = m.LastInsertRowId();
  auto version = [&] { return Number(m, "SELECT [版] FROM [業者] WHERE [ID]=?", {id}); };
  EXPECT_EQ(version(), 1);
  const struct {
    const char* what;
    std::string sql;
    int64_t after;
  } steps[] = {
      {"an update", "UPDATE [業者] SET [業者名]='乙' WHERE [ID]=?", 2},
      {"an update changing nothing", "UPDATE [業者] SET [業者名]=[業者名] WHERE [ID]=?", 3},
      // A guarded save sets the version itself: it is not moved again.
      {"a save that sets it",
       "UPDATE [業者] SET [業者名]='丙', [版]=[版]+1 WHERE [ID]=? AND [版]=3", 4},
      {"a save of a stale version",
       "UPDATE [業者] SET [業者名]='丁', [版]=[版]+1 WHERE [ID]=? AND [版]=3", 4},
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(m.Execute(s.sql, {id})) << s.what;
    EXPECT_EQ(version(), s.after) << s.what;
  }
  // With recursive triggers on, the trigger's own update still does not
  // fire it again.
  ASSERT_TRUE(m.Execute("PRAGMA recursive_triggers=ON"));
  ASSERT_TRUE(m.Execute("UPDATE [業者] SET [担当者1]='田中' WHERE [ID]=?", {id}));
  EXPECT_EQ(version(), 5);
  // A recordset's edit, and a statement changing many rows, a key with them.
  engine::Recordset rs;
  ASSERT_TRUE(m.OpenTable(rs, "業者"));
  ASSERT_TRUE(rs.Seek({Value(id)}));
  ASSERT_TRUE(rs.Edit() && rs.SetField("担当者2", "佐藤") && rs.Update());
  EXPECT_EQ(version(), 6);
  for (const char* day : {"2024-04-01", "2024-04-02"})
    ASSERT_TRUE(
        DataDb.Execute("INSERT INTO [作業日誌] ([棟区分], [日付], [工種CD], [職種CD]) "
                       "VALUES ('1', ?, 1, 1)",
                       {day}));
  int64_t changed = 0;
  ASSERT_TRUE(DataDb.Execute("UPDATE [作業日誌] SET [棟区分]='2'", {}, &changed));
  EXPECT_EQ(changed, 2);  // the trigger's own updates are not counted
  EXPECT_EQ(Number(DataDb, "SELECT sum([版]) FROM [作業日誌]"), 4);
}

TEST_F(RowVersion, AnOldSiteIsUpgradedOnceAfterABackup) {
  {
    Database data;
    ASSERT_TRUE(data.Open(site + "/Nippou.accdb"));
    ASSERT_TRUE(data.Execute("INSERT INTO [棟名] ([棟区分], [棟名]) VALUES (1, 'A棟')"));
  }
  MakeOld(site + "/Nippou.accdb");
  MakeOld(site + "/Master.accdb");
  {
    // Opened for reading only, an old file is left as it is.
    Database reader;
    ASSERT_TRUE(reader.Open(site + "/Nippou.accdb", true));
    EXPECT_FALSE(NeedsRowVersion(reader));
    EXPECT_FALSE(AddRowVersion(reader));
    EXPECT_FALSE(HasColumn(reader, "棟名", "版"));
  }
  WriteSiteIni();
  ASSERT_TRUE(InitConnect());
  EXPECT_TRUE(svc.Messages().empty());
  auto backups = ListBackups(site);
  ASSERT_EQ(backups.size(), 1u);
  EXPECT_EQ(backups[0].reason, "upgrade");
  // The backup holds the files as they were before the change.
  Database copy;
  ASSERT_TRUE(copy.Open(backups[0].folder + "/Nippou.accdb", true));
  EXPECT_FALSE(HasColumn(copy, "棟名", "版"));
  EXPECT_FALSE(copy.TableExists(kHistoryTable));
  ExpectCurrent(DataDb, "data");
  ExpectCurrent(MasterDb, "master");
  // Rows already there start at 1.
  EXPECT_EQ(Number(DataDb, "SELECT [版] FROM [棟名] WHERE [棟区分]=1"), 1);
  EXPECT_EQ(Number(MasterDb, "SELECT count(*) FROM [階マスタ] WHERE [版] <> 1"), 0);
  ASSERT_TRUE(DataDb.Execute("UPDATE [棟名] SET [棟名]='B棟' WHERE [棟区分]=1"));
  EXPECT_EQ(Number(DataDb, "SELECT [版] FROM [棟名] WHERE [棟区分]=1"), 2);
  // The upgrade recorded nothing; the program's changes from now on are.
  EXPECT_EQ(Number(DataDb, "SELECT count(*) FROM [変更履歴]"), 0);
  ASSERT_TRUE(MasterDb.Execute("UPDATE [階マスタ] SET [階]='屋上' WHERE [ID]=38"));
  EXPECT_EQ(Number(MasterDb, "SELECT count(*) FROM [変更履歴] WHERE [PC]=? AND [新値]='屋上'",
                   {PcName()}),
            1);

  // The next start and the next check find nothing to do.
  CloseDatabases();
  ASSERT_TRUE(InitConnect());
  CheckSyokushuUpgrade();
  EXPECT_EQ(ListBackups(site).size(), 1u);
  EXPECT_TRUE(svc.Messages().empty());
}

TEST_F(RowVersion, OneBackupCoversTheTradesUpgradeToo) {
  ASSERT_TRUE(std::filesystem::remove(site + "/Master.accdb"));
  ASSERT_TRUE(CreateBlankMasterDb(site + "/Master.accdb", true));
  MakeOld(site + "/Nippou.accdb");
  MakeOld(site + "/Master.accdb");
  DataDbPath = site + "/Nippou.accdb";
  MasterDbPath = site + "/Master.accdb";
  ASSERT_TRUE(AppSql::OpenDB());
  EXPECT_EQ(GetSyokushuFieldCount(), 3);
  CheckSyokushuUpgrade();
  EXPECT_EQ(ListBackups(site).size(), 1u);
  ASSERT_EQ(svc.Messages().size(), 1u);  // the trades upgrade's notice
  EXPECT_EQ(GetSyokushuFieldCount(), 6);
  ExpectCurrent(DataDb, "data");
  ExpectCurrent(MasterDb, "master");
  CheckSyokushuUpgrade();
  EXPECT_EQ(ListBackups(site).size(), 1u);
  EXPECT_EQ(svc.Messages().size(), 1u);
}

}  // namespace
}  // namespace korva::test
