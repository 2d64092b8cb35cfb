// The connection screen with a site on the test server: the connection
// test tells what the server said, a switch to the server site moves both
// handles onto one session and writes its text, and a text too long for the
// settings file is refused with the old site kept.
#include <QLineEdit>
#include <QPushButton>

#include "data/app_sql.h"
#include "data/server_site_create.h"
#include "settings/f015_connection.h"
#include "site_fixture.h"
#include "support/pg_site.h"

using namespace korva;

namespace {

class ConnectionServer : public korva::test::SitesFixture {
 public:
  void SetUp() override {
    SitesFixture::SetUp();
    if (HasFatalFailure()) return;
    KORVA_PG_SITE(serverSite, "本町");
    ASSERT_TRUE(CreateServerSite(serverSite)) << Err().description;
    text = ServerSiteText(serverSite);
  }
  // Puts a text into the data box and presses a button.
  static void Enter(F015_接続先& s, const std::string& value, const char* button) {
    s.findChild<QLineEdit*>("txtDataDB")->setText(QString::fromStdString(value));
    s.findChild<QPushButton*>(button)->click();
  }

  ServerSite serverSite;
  std::string text;
};

TEST_F(ConnectionServer, TheConnectionTestShowsTheServersAnswer) {
  ServerSite unknown = serverSite;
  unknown.site = "駅前";
  ServerSite noDatabase = serverSite;
  noDatabase.database = "nowhere";
  struct Case {
    std::string value;
    MsgIcon icon;
    std::string start;  // the message begins with it
    std::string part;   // and holds it
  } cases[] = {
      {text, MsgIcon::Information, "作業所「本町」に接続できました.", ""},
      {ServerSiteText(unknown), MsgIcon::Error, "接続できませんでした.\r",
       "作業所がサーバーにありません: 駅前"},
      {ServerSiteText(noDatabase), MsgIcon::Error, "接続できませんでした.\r", "nowhere"},
      {"postgresql://h/db", MsgIcon::Error, "接続できませんでした.\r", "接続先の指定"},
      {site + "/Nippou.accdb", MsgIcon::Information, "作業所「", "に接続できました."},
  };
  auto s = std::make_unique<F015_接続先>();
  for (const Case& c : cases) {
    svc.ClearMessages();
    Enter(*s, c.value, "cmdTest");
    ASSERT_EQ(svc.Messages().size(), 1u) << c.value;
    const std::string& shown = svc.Messages()[0].text;
    EXPECT_EQ(svc.Messages()[0].icon, c.icon) << shown;
    EXPECT_EQ(shown.rfind(c.start, 0), 0u) << shown;
    EXPECT_NE(shown.find(c.part), std::string::npos) << shown;
  }
  // Testing switches nothing.
  EXPECT_FALSE(DataDb.IsServer());
}

TEST_F(ConnectionServer, SwitchingToTheServerSiteOpensBothOnOneSession) {
  auto s = std::make_unique<F015_接続先>();
  Enter(*s, text, "cmdClose");
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"作業所「本町」に切り替えました."});
  EXPECT_TRUE(DataDb.IsServer());
  EXPECT_TRUE(MasterDb.SharesSession(DataDb));
  EXPECT_EQ(DataDbPath, text);
  EXPECT_EQ(MasterDbPath, text);
  EXPECT_EQ(Ini("Data"), text);
  EXPECT_EQ(Ini("Master"), text);
  // The screen opened again shows the server site and no file backups.
  auto again = std::make_unique<F015_接続先>();
  EXPECT_EQ(again->findChild<QLineEdit*>("txtDataDB")->text().toStdString(), text);
  EXPECT_FALSE(again->findChild<QPushButton*>("cmdRestore")->isEnabled());
}

TEST_F(ConnectionServer, ATextTooLongForTheSettingsFileIsRefused) {
  ServerSite longer = serverSite;
  longer.site = std::string(100, 'x');
  ASSERT_GT(ServerSiteText(longer).size(), 127u);
  auto s = std::make_unique<F015_接続先>();
  Enter(*s, ServerSiteText(longer), "cmdClose");
  ASSERT_EQ(svc.Messages().size(), 1u);
  EXPECT_EQ(svc.Messages()[0].text.rfind("次の起動で読めないため、この接続先は使えません.", 0), 0u)
      << svc.Messages()[0].text;
  EXPECT_FALSE(DataDb.IsServer());
  EXPECT_EQ(DataDbPath, site + "/Nippou.accdb");
}

}  // namespace
