// A site on the test server: made blank, opened from its connection text
// with data and master on one session (one commit for both), refused by
// name or duplicate, and filled as the demo site.
#include <gtest/gtest.h>

#include "common/ini_file.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "data/app_state.h"
#include "data/demo_site.h"
#include "data/pc_identity.h"
#include "data/server_site_create.h"
#include "support/pg_server.h"
#include "support/scripted_services.h"
#include "support/temp_dir.h"

namespace korva::test {
namespace {

class ServerSiteOpen : public PgTest {
 protected:
  void SetUp() override {
    PgTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    site.host = server().Folder();
    site.port = server().Port();
    site.database = DatabaseName();
    site.user = "korva";
    site.site = "本町ビル";
  }
  void TearDown() override {
    DataDb.Close();
    MasterDb.Close();
    PgTest::TearDown();
  }
  // Rows of a table seen from a session of its own (what another PC sees).
  int64_t CountElsewhere(const std::string& table) {
    engine::Database other;
    EXPECT_TRUE(OpenServerSite(other, site)) << Err().description;
    engine::Value n;
    EXPECT_TRUE(
        other.QueryValue(n, "SELECT count(*) FROM [" + table + "]", {}, engine::Value::Kind::Long));
    return n.AsLong();
  }

  ServerSite site;
  ScriptedServices services;
};

TEST_F(ServerSiteOpen, ABlankSiteOpensWithDataAndMasterOnOneSession) {
  ASSERT_TRUE(CreateServerSite(site)) << Err().description;
  DataDbPath = MasterDbPath = ServerSiteText(site);
  ASSERT_TRUE(AppSql::OpenDB()) << Err().description;
  EXPECT_TRUE(DataDb.IsServer());
  EXPECT_TRUE(MasterDb.SharesSession(DataDb));
  EXPECT_EQ(CountElsewhere("初期設定"), 1);
  EXPECT_EQ(CountElsewhere("管理情報"), 1);
  EXPECT_GT(CountElsewhere("職種"), 10);
  EXPECT_GT(CountElsewhere("作業日誌書式"), 10);
  EXPECT_TRUE(services.Messages().empty());

  // A transaction over data and master is one commit: nothing of it is seen
  // elsewhere before, both after; a rollback leaves neither.
  ASSERT_TRUE(DbWorkspace.BeginTrans());
  ASSERT_TRUE(AppSql::InsTou(1, "A棟"));
  ASSERT_TRUE(MasterDb.Execute("INSERT INTO [単位] ([CD], [単位名]) VALUES (?, ?)", {900, "式"}));
  EXPECT_EQ(CountElsewhere("棟名"), 0);
  ASSERT_TRUE(DbWorkspace.CommitTrans()) << Err().description;
  EXPECT_EQ(CountElsewhere("棟名"), 1);
  const int64_t units = CountElsewhere("単位");

  ASSERT_TRUE(DbWorkspace.BeginTrans());
  ASSERT_TRUE(AppSql::InsTou(2, "B棟"));
  ASSERT_TRUE(MasterDb.Execute("INSERT INTO [単位] ([CD], [単位名]) VALUES (?, ?)", {901, "台"}));
  ASSERT_TRUE(DbWorkspace.Rollback());
  EXPECT_EQ(CountElsewhere("棟名"), 1);
  EXPECT_EQ(CountElsewhere("単位"), units);
}

TEST_F(ServerSiteOpen, ASecondSiteOfTheSameNameIsRefusedAndTheFirstKept) {
  ASSERT_TRUE(CreateServerSite(site));
  EXPECT_FALSE(CreateServerSite(site));
  EXPECT_NE(Err().description.find("既にサーバーにあります"), std::string::npos)
      << Err().description;
  // Another name is a second schema beside the first.
  ServerSite other = site;
  other.site = "駅前";
  ASSERT_TRUE(CreateServerSite(other)) << Err().description;
  EXPECT_EQ(server().Admin(DatabaseName(), "SELECT 1 FROM korva.sites WHERE name = '駅前'"), "");
  EXPECT_EQ(CountElsewhere("初期設定"), 1);
}

TEST_F(ServerSiteOpen, AnUnknownSiteOrServerIsRefusedWithTheReason) {
  ASSERT_TRUE(CreateServerSite(site));
  struct Case {
    ServerSite target;
    const char* part;  // expected in the message
  };
  ServerSite unknown = site;
  unknown.site = "ありません";
  ServerSite noDatabase = site;
  noDatabase.database = "nowhere";
  for (const Case& c :
       {Case{unknown, "作業所がサーバーにありません: ありません"}, Case{noDatabase, "nowhere"}}) {
    services.ClearMessages();
    DataDbPath = MasterDbPath = ServerSiteText(c.target);
    EXPECT_FALSE(AppSql::OpenDB());
    ASSERT_EQ(services.Messages().size(), 1u);
    const std::string& text = services.Messages()[0].text;
    EXPECT_EQ(text.rfind("サーバーの作業所に接続できませんでした.\r", 0), 0u) << text;
    EXPECT_NE(text.find(c.part), std::string::npos) << text;
    std::string message;
    EXPECT_FALSE(TestServerSite(ServerSiteText(c.target), message));
    EXPECT_NE(message.find(c.part), std::string::npos) << message;
  }
  std::string message = "x";
  EXPECT_TRUE(TestServerSite(ServerSiteText(site), message)) << message;
  EXPECT_EQ(message, "");
}

TEST_F(ServerSiteOpen, TheDemoSiteIsWrittenIntoAServerSite) {
  TempDir product;
  DemoOptions options;
  options.name = site.site;
  options.months = 1;
  options.lastDay = "2026/06/30";
  options.server = ServerSiteText(site);
  ASSERT_TRUE(MakeDemoSite(product.path().string(), options)) << Err().description;
  EXPECT_TRUE(DataDb.IsServer());
  EXPECT_GT(CountElsewhere("作業日誌"), 100);
  std::string data;
  ASSERT_TRUE(GetIniString("DB", "Data", product.File("SYSTEM/Korva.ini"), data));
  EXPECT_EQ(data, options.server);
}

}  // namespace
}  // namespace korva::test

namespace korva::test {
namespace {

// The session names its PC (any text) and user, and the server's application
// name keeps the ASCII of it, so the server's own code can tell PCs apart.
TEST_F(ServerSiteOpen, TheSessionNamesItsPcAndUser) {
  ASSERT_TRUE(CreateServerSite(site)) << Err().description;
  SetPcName("事務所PC2");
  engine::Database db;
  const bool opened = OpenServerSite(db, site);
  SetPcName("");
  ASSERT_TRUE(opened) << Err().description;
  engine::Value v;
  ASSERT_TRUE(db.QueryValue(v, "SELECT current_setting('korva.pc', true)"));
  EXPECT_EQ(v.AsText(), "事務所PC2");
  ASSERT_TRUE(db.QueryValue(v, "SELECT current_setting('korva.user', true)"));
  EXPECT_EQ(v.AsText(), PcUserName());
  ASSERT_TRUE(db.QueryValue(v, "SELECT current_setting('application_name')"));
  EXPECT_EQ(v.AsText(), "korva PC2");
}

}  // namespace
}  // namespace korva::test
