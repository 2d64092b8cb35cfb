// Two PCs on one server site, without screens: the site's change counter
// (what "PRAGMA data_version" reads) moves when another session commits a
// change and stays on reads, own writes and statements that changed
// nothing; each changing statement sends one notice naming the table, the
// buildings, the days and the writer's PC; a site made before the counter
// gains it when it opens; a session comes back after a server restart.
#include <gtest/gtest.h>
#include <poll.h>

#include <chrono>

#include "data/engine/errinfo.h"
#include "data/pc_identity.h"
#include "data/pg_schema.h"
#include "data/server_site_create.h"
#include "data/site_changes.h"
#include "support/pg_site.h"

namespace korva::test {
namespace {

using engine::ChangeNotice;
using engine::Database;
using engine::Value;

constexpr const char* kInsertDay =
    "INSERT INTO [作業日誌] ([棟区分], [日付], [工種CD], [職種CD], [人工合計]) VALUES (?, ?, ?, "
    "?, ?)";

int64_t DataVersion(Database& db) {
  Value v;
  EXPECT_TRUE(db.QueryValue(v, "PRAGMA data_version")) << Err().description;
  return v.AsLong();
}

// The notices that reach `db` within `wait` (all of them once one came).
std::vector<ChangeNotice> Notices(Database& db, std::chrono::milliseconds wait) {
  std::vector<ChangeNotice> out;
  // Notices that came with a statement's answer are already read.
  if (!db.PollNotifications(out)) return out;
  const auto end = std::chrono::steady_clock::now() + wait;
  while (out.empty()) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    if (left.count() <= 0) break;
    pollfd p{db.NotificationSocket(), POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) break;
    if (!db.PollNotifications(out)) break;
  }
  return out;
}

class SiteChanges : public ::testing::Test {
 protected:
  void SetUp() override {
    KORVA_PG_SITE(site, "本町");
    ASSERT_TRUE(CreateServerSite(site)) << Err().description;
    SetPcName("事務所1");
    ASSERT_TRUE(OpenServerSite(a, site)) << Err().description;
    SetPcName("事務所2");
    ASSERT_TRUE(OpenServerSite(b, site)) << Err().description;
    SetPcName("");
  }
  void TearDown() override { SetPcName(""); }

  ServerSite site;
  Database a, b;
};

TEST_F(SiteChanges, TheCounterMovesOnlyWithAnotherSessionsCommittedChanges) {
  const int64_t start = DataVersion(b);
  Value ignored;
  ASSERT_TRUE(b.QueryValue(ignored, "SELECT count(*) FROM [作業日誌]"));
  ASSERT_TRUE(a.QueryValue(ignored, "SELECT count(*) FROM [作業日誌]"));
  EXPECT_EQ(DataVersion(b), start) << "reads change nothing";

  ASSERT_TRUE(a.Execute(kInsertDay, {1, "2024/05/31", 1, 2, "1.5"})) << Err().description;
  const int64_t afterInsert = DataVersion(b);
  EXPECT_GT(afterInsert, start);

  // Uncommitted changes of A are not yet B's; they count once A commits.
  ASSERT_TRUE(a.BeginTrans());
  ASSERT_TRUE(a.Execute("UPDATE [作業日誌] SET [人工合計]=2 WHERE [日付]=?", {"2024/05/31"}));
  EXPECT_EQ(DataVersion(b), afterInsert);
  ASSERT_TRUE(a.CommitTrans());
  const int64_t afterCommit = DataVersion(b);
  EXPECT_GT(afterCommit, afterInsert);

  // The bookkeeping every PC writes on each change of day (the management
  // row, its own last day) moves nothing, so another PC's cached totals
  // stay; the history that comes with a change is counted with it.
  ASSERT_TRUE(a.Execute("UPDATE [管理情報] SET [最終記録日]=?", {"2024/05/31"}));
  EXPECT_EQ(DataVersion(b), afterCommit);

  // A statement that changed no row, and a rolled-back change, move nothing.
  ASSERT_TRUE(a.Execute("UPDATE [作業日誌] SET [人工合計]=3 WHERE [日付]=?", {"2000/01/01"}));
  ASSERT_TRUE(a.BeginTrans());
  ASSERT_TRUE(a.Execute("DELETE FROM [作業日誌]"));
  ASSERT_TRUE(a.Rollback());
  EXPECT_EQ(DataVersion(b), afterCommit);

  // B's own writes are not B's "other changes", but they are A's.
  const int64_t aBefore = DataVersion(a);
  ASSERT_TRUE(b.Execute(kInsertDay, {1, "2024/06/01", 1, 2, "1"}));
  EXPECT_EQ(DataVersion(b), afterCommit);
  EXPECT_GT(DataVersion(a), aBefore);
}

// The version is mostly answered from the notices in hand: after each read
// it must count every change that read could see, inside a transaction too,
// and reading it must leave the notices to the watcher.
TEST_F(SiteChanges, TheVersionCountsEveryChangeTheLastReadCouldSee) {
  ASSERT_TRUE(b.Listen());
  int64_t last = DataVersion(b);
  Value ignored;
  for (int i = 0; i < 40; ++i) {
    ASSERT_TRUE(a.Execute(kInsertDay, {1 + i % 2, "2024/07/01", 1, 2 + i, "1"}))
        << Err().description;
    ASSERT_TRUE(b.QueryValue(ignored, "SELECT count(*) FROM [作業日誌]"));
    const int64_t now = DataVersion(b);
    ASSERT_GT(now, last) << "change " << i;
    last = now;
  }
  EXPECT_EQ(Notices(b, std::chrono::milliseconds(0)).size(), 40u) << "the watcher's notices";

  ASSERT_TRUE(b.BeginTrans());
  const int64_t inside = DataVersion(b);
  ASSERT_TRUE(a.Execute(kInsertDay, {1, "2024/07/02", 1, 2, "1"}));
  EXPECT_GT(DataVersion(b), inside) << "READ COMMITTED sees the commit; so does the version";
  ASSERT_TRUE(b.Rollback());
}

// A statement a session sends again is prepared on the server; another PC
// changing the table's shape (an upgrade) must not make it fail, inside a
// transaction or outside one.
TEST_F(SiteChanges, APreparedStatementSurvivesAnotherPcsUpgrade) {
  ASSERT_TRUE(a.Execute(kInsertDay, {1, "2024/05/31", 1, 2, "1.5"}));
  auto columns = [&] {
    engine::Recordset rs;
    EXPECT_TRUE(a.OpenRecordset(rs, "SELECT * FROM [作業日誌] WHERE [日付]=?", {"2024/05/31"}))
        << Err().description;
    EXPECT_EQ(rs.RecordCount(), 1u);
    return rs.FieldCount();
  };
  const int before = columns();
  EXPECT_EQ(columns(), before);  // sent again: prepared
  ASSERT_TRUE(b.Execute("ALTER TABLE [作業日誌] ADD COLUMN [追加1] text")) << Err().description;
  ASSERT_TRUE(a.BeginTrans());
  EXPECT_EQ(columns(), before + 1) << "inside a transaction";
  ASSERT_TRUE(a.CommitTrans()) << Err().description;
  EXPECT_EQ(columns(), before + 1);
  EXPECT_EQ(columns(), before + 1);
  ASSERT_TRUE(b.Execute("ALTER TABLE [作業日誌] ADD COLUMN [追加2] text")) << Err().description;
  EXPECT_EQ(columns(), before + 2) << "outside a transaction";
}

TEST_F(SiteChanges, EachChangingStatementTellsTableBuildingsDaysAndThePc) {
  ASSERT_TRUE(b.Listen()) << Err().description;
  ASSERT_GE(b.NotificationSocket(), 0);
  ASSERT_TRUE(a.BeginTrans());
  ASSERT_TRUE(a.Execute(kInsertDay, {1, "2024/05/31", 1, 2, "1.5"}));
  ASSERT_TRUE(a.Execute(kInsertDay, {2, "2024/06/01", 1, 2, "1"}));
  EXPECT_TRUE(Notices(b, std::chrono::milliseconds(100)).empty()) << "not before the commit";
  ASSERT_TRUE(a.CommitTrans());
  std::vector<ChangeNotice> got = Notices(b, std::chrono::seconds(5));
  if (got.size() < 2)
    for (ChangeNotice& more : Notices(b, std::chrono::seconds(5)))
      got.push_back(std::move(more));
  ASSERT_EQ(got.size(), 2u) << "one notice per statement";
  EXPECT_EQ(got[1].buildings, std::vector<int>{2});
  const ChangeNotice& n = got[0];
  EXPECT_EQ(n.table, "作業日誌");
  EXPECT_EQ(n.pc, "事務所1");
  EXPECT_FALSE(n.own);
  EXPECT_FALSE(n.allBuildings);
  EXPECT_EQ(n.buildings, std::vector<int>{1});
  EXPECT_FALSE(n.allDays);
  EXPECT_EQ(n.days, std::vector<std::string>{"2024/05/31"});
  EXPECT_TRUE(n.Touches(1, "2024/05/31"));
  EXPECT_FALSE(n.Touches(2, "2024/05/31"));
  EXPECT_FALSE(n.Touches(1, "2024/06/01"));

  // A day move names both days; a rolled-back change tells nobody.
  ASSERT_TRUE(
      a.Execute("UPDATE [作業日誌] SET [日付]=? WHERE [日付]=?", {"2024/06/02", "2024/06/01"}));
  got = Notices(b, std::chrono::seconds(5));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().days, (std::vector<std::string>{"2024/06/01", "2024/06/02"}));
  ASSERT_TRUE(a.BeginTrans());
  ASSERT_TRUE(a.Execute("DELETE FROM [作業日誌]"));
  ASSERT_TRUE(a.Rollback());
  EXPECT_TRUE(Notices(b, std::chrono::milliseconds(300)).empty());

  // A table without days or buildings, and a statement over many days: the
  // notice says "every day".
  ASSERT_TRUE(a.Execute("UPDATE [初期設定] SET [工事名称]=?", {"本町ビル"}));
  got = Notices(b, std::chrono::seconds(5));
  ASSERT_FALSE(got.empty());
  EXPECT_EQ(got.back().table, "初期設定");
  EXPECT_TRUE(got.back().allDays);
  EXPECT_TRUE(got.back().allBuildings);
  ASSERT_TRUE(
      a.Execute("INSERT INTO [作業日誌] ([棟区分], [日付], [工種CD], [職種CD]) SELECT 1, "
                "CAST('2023-01-01' AS date) + g, 5, 5 FROM generate_series(0, 99) g"));
  got = Notices(b, std::chrono::seconds(5));
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(got.back().allDays);
  EXPECT_TRUE(got.back().Touches(1, "1999/01/01"));

  // B's own write comes back marked as its own.
  ASSERT_TRUE(b.Execute(kInsertDay, {1, "2024/07/01", 1, 2, "1"}));
  got = Notices(b, std::chrono::seconds(5));
  ASSERT_FALSE(got.empty());
  EXPECT_TRUE(got.back().own);
  EXPECT_EQ(got.back().pc, "事務所2");
}

TEST_F(SiteChanges, ASiteMadeBeforeTheCounterGainsItWhenItOpens) {
  const std::string schema = PgSiteSchemaName(1);
  Value v;
  ASSERT_TRUE(a.QueryValue(v, PgChangeCheckSql(schema)));
  EXPECT_EQ(v.AsLong(), 1);
  ASSERT_TRUE(a.QueryValue(v, "SELECT set_config('client_min_messages', 'warning', false)"));
  ASSERT_TRUE(a.Execute("DROP FUNCTION site_changed() CASCADE"));
  ASSERT_TRUE(a.Execute("DROP TABLE site_changes"));
  ASSERT_TRUE(a.QueryValue(v, PgChangeCheckSql(schema)));
  EXPECT_EQ(v.AsLong(), 0);
  Database c;
  ASSERT_TRUE(OpenServerSite(c, site)) << Err().description;
  ASSERT_TRUE(a.QueryValue(v, PgChangeCheckSql(schema)));
  EXPECT_EQ(v.AsLong(), 1);
  ASSERT_TRUE(b.Listen());
  ASSERT_TRUE(c.Execute(kInsertDay, {1, "2024/05/31", 1, 2, "1.5"}));
  EXPECT_FALSE(Notices(b, std::chrono::seconds(5)).empty());
  // Opening again changes nothing and keeps the count.
  const int64_t before = DataVersion(b);
  Database d;
  ASSERT_TRUE(OpenServerSite(d, site)) << Err().description;
  EXPECT_EQ(DataVersion(b), before);
}

TEST(SiteReconnect, ASessionComesBackAfterAServerRestartAndListensAgain) {
  auto server = PgServer::Private();
  if (server->state() == PgServer::State::Missing) GTEST_SKIP() << server->Reason();
  ASSERT_EQ(server->state(), PgServer::State::Running) << server->Reason();
  ServerSite site = NewServerSiteOn(*server, "本町");
  ASSERT_FALSE(site.database.empty());
  ASSERT_TRUE(CreateServerSite(site)) << Err().description;
  Database b;
  SetPcName("事務所2");
  ASSERT_TRUE(OpenServerSite(b, site)) << Err().description;
  ASSERT_TRUE(b.Listen());
  const uint64_t generation = b.Generation();

  ASSERT_TRUE(server->Restart());
  Value v;
  EXPECT_FALSE(b.QueryValue(v, "SELECT 1"));
  EXPECT_FALSE(b.Connected());
  ASSERT_TRUE(ReconnectSite(b)) << Err().description;
  EXPECT_TRUE(b.Connected());
  EXPECT_NE(b.Generation(), generation);
  ASSERT_TRUE(b.QueryValue(v, "SELECT current_setting('korva.pc', true)"));
  EXPECT_EQ(v.AsText(), "事務所2");
  SetPcName("");

  Database a;
  ASSERT_TRUE(OpenServerSite(a, site)) << Err().description;
  ASSERT_TRUE(a.Execute(kInsertDay, {1, "2024/05/31", 1, 2, "1.5"}));
  EXPECT_FALSE(Notices(b, std::chrono::seconds(5)).empty()) << "listening again";
  b.Close();
  a.Close();
}

}  // namespace
}  // namespace korva::test
