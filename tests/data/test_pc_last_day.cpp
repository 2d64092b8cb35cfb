// Each PC reopens its own last recorded day: the management row keeps the
// day last worked on by any PC, 端末記録日 each PC's own; an older site gains
// the table once, after a backup.
#include <gtest/gtest.h>

#include "app/shell_fixture.h"
#include "data/app_sql.h"
#include "data/pc_identity.h"
#include "data/site_backup.h"
#include "data/start_up.h"

namespace korva::test {
namespace {

std::string LastDay() {
  engine::Recordset rs;
  EXPECT_TRUE(AppSql::SelKanri(rs)) << Err().description;
  return rs.Text("最終記録日");
}

std::string SiteDay() {
  engine::Value v;
  EXPECT_TRUE(DataDb.QueryValue(v, "SELECT [最終記録日] FROM [管理情報] WHERE [ID]=0"));
  return v.AsText();
}

class PcLastDay : public ShellFixture {
 protected:
  void TearDown() override {
    SetPcName("");
    ShellFixture::TearDown();
  }
};

TEST_F(PcLastDay, EachPcReopensItsOwnDay) {
  WriteSiteIni();
  ASSERT_TRUE(InitConnect());
  SetPcName("事務所1");
  ASSERT_TRUE(AppSql::UpdKanriLastDate("2024/06/05"));
  SetPcName("事務所2");
  ASSERT_TRUE(AppSql::UpdKanriLastDate("2024/05/20"));
  EXPECT_EQ(LastDay(), "2024/05/20");
  SetPcName("事務所1");
  EXPECT_EQ(LastDay(), "2024/06/05");
  // The management row holds the day last worked on by any PC, so older
  // readers still find a day; a PC without a day of its own takes it.
  EXPECT_EQ(SiteDay(), "2024/05/20");
  SetPcName("現場");
  EXPECT_EQ(LastDay(), "2024/05/20");
  // The other columns of the management row come as they are.
  ASSERT_TRUE(AppSql::UpdKanriTerm("2024/05/01", "2024/05/31"));
  engine::Recordset rs;
  ASSERT_TRUE(AppSql::SelKanri(rs));
  EXPECT_EQ(rs.Text("期間開始日"), "2024/05/01");
  EXPECT_EQ(rs.Long("ID"), 0);
}

TEST_F(PcLastDay, AnOlderSiteGainsTheTableOnceAfterABackup) {
  {
    engine::Database data;
    ASSERT_TRUE(data.Open(site + "/Nippou.accdb"));
    ASSERT_TRUE(data.Execute(std::string("DROP TABLE [") + kPcLastDayTable + "]"));
    ASSERT_TRUE(data.Execute("UPDATE [管理情報] SET [最終記録日]='2024-04-30' WHERE [ID]=0"));
  }
  ASSERT_FALSE(StartWithUpgradeBackup().empty());
  EXPECT_TRUE(DataDb.TableExists(kPcLastDayTable));
  EXPECT_EQ(LastDay(), "2024/04/30");
  SetPcName("事務所1");
  ASSERT_TRUE(AppSql::UpdKanriLastDate("2024/05/02"));
  EXPECT_EQ(LastDay(), "2024/05/02");
  CloseDatabases();
  ASSERT_TRUE(InitConnect());
  EXPECT_EQ(ListBackups(site).size(), 1u);
  EXPECT_EQ(LastDay(), "2024/05/02");
}

TEST_F(PcLastDay, ASiteNotYetUpgradedKeepsTheDayInTheManagementRow) {
  {
    engine::Database data;
    ASSERT_TRUE(data.Open(site + "/Nippou.accdb"));
    ASSERT_TRUE(data.Execute(std::string("DROP TABLE [") + kPcLastDayTable + "]"));
    ASSERT_TRUE(data.Execute("UPDATE [管理情報] SET [最終記録日]='2024-04-30' WHERE [ID]=0"));
  }
  DataDbPath = site + "/Nippou.accdb";
  MasterDbPath = site + "/Master.accdb";
  ASSERT_TRUE(AppSql::OpenDB());
  // Not yet upgraded: the day is the management row's and is written there.
  EXPECT_EQ(LastDay(), "2024/04/30");
  ASSERT_TRUE(AppSql::UpdKanriLastDate("2024/05/01"));
  EXPECT_EQ(SiteDay(), "2024/05/01");
  EXPECT_FALSE(DataDb.TableExists(kPcLastDayTable));
}

}  // namespace
}  // namespace korva::test
