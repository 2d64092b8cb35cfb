// The settings screen on a server site with two PCs: the save at closing is
// checked against what another PC changed since the screen loaded. A change
// made meanwhile is named in a question before it is written over; a part
// this screen left as loaded never goes back over another PC's change.
#include "data/pc_identity.h"
#include "data/server_site_create.h"
#include "settings_fixture.h"
#include "support/pg_site.h"

namespace korva::test {
namespace {

class SettingsServer : public SettingsTest {
 protected:
  void SetUp() override {
    ServerSite site;
    KORVA_PG_SITE(site, "設定試験");
    ASSERT_TRUE(CreateServerSite(site)) << Err().description;
    DataDbPath = MasterDbPath = ServerSiteText(site);
    ASSERT_TRUE(AppSql::OpenDB()) << Err().description;
    std::filesystem::create_directories(dir.path() / "SYSTEM");
    qputenv("KORVA_HOME", QByteArray::fromStdString(dir.path().string()));
    XlsExt = ".xlsx";
    ServerSite other;
    std::string why;
    ASSERT_TRUE(ParseServerSite(DataDbPath, other, why)) << why;
    SetPcName("PC-B");
    const bool opened = OpenServerSite(pcB, other);
    SetPcName("");
    ASSERT_TRUE(opened) << Err().description;
  }
  void TearDown() override {
    pcB.Close();
    SettingsTest::TearDown();
  }
  std::string StoredName() {
    engine::Value v;
    EXPECT_TRUE(pcB.QueryValue(v, "SELECT [工事名称] FROM [初期設定] WHERE [ID]=0"));
    return v.AsText();
  }
  long FormatTrade(int line) {
    engine::Value v;
    EXPECT_TRUE(pcB.QueryValue(
        v, "SELECT [職種CD] FROM [作業日誌書式] WHERE [工種CD]=1 AND [行番]=?", {line}));
    return static_cast<long>(v.AsLong());
  }

  engine::Database pcB;
};

TEST_F(SettingsServer, ASettingChangedMeanwhileOnAnotherPcIsAskedBeforeItIsOverwritten) {
  struct Case {
    MsgAnswer answer;
    bool closed;
    const char* stored;
  };
  for (const Case& c :
       {Case{MsgAnswer::Yes, true, "本町ビル"}, Case{MsgAnswer::No, true, "他のPCの名称"},
        Case{MsgAnswer::Cancel, false, "他のPCの名称"}}) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(pcB.Execute("UPDATE [初期設定] SET [工事名称]='旧名称' WHERE [ID]=0"));
    svc.ClearMessages();
    F010_初期設定& s = Open();
    Find<QLineEdit>("txtKoujiName")->setText("本町ビル");
    ASSERT_TRUE(pcB.Execute("UPDATE [初期設定] SET [工事名称]='他のPCの名称' WHERE [ID]=0"));
    svc.QueueAnswer(c.answer);
    EXPECT_EQ(s.TryClose(), c.closed);
    ASSERT_EQ(svc.Messages().size(), 1u);
    const ShownMessage& asked = svc.Messages()[0];
    EXPECT_NE(asked.text.find("他のPCで次の設定が変更されました.\r・「概要」の設定\r"),
              std::string::npos)
        << asked.text;
    EXPECT_EQ(asked.defaultAnswer, MsgAnswer::No);
    EXPECT_EQ(StoredName(), c.stored);
    EXPECT_FALSE(DataDb.InTransaction());
    // Nothing stays locked for the other PC.
    EXPECT_TRUE(pcB.Execute("UPDATE [作業日誌書式] SET [行番]=[行番] WHERE [工種CD]=1"));
    screen.reset();
  }
}

TEST_F(SettingsServer, APartLeftAsLoadedNeverGoesBackOverAnotherPcsChange) {
  F010_初期設定& s = Open();
  const long line2 = FormatTrade(2);
  // The other PC renames the site and changes the format while this screen
  // is open; this screen changes neither.
  ASSERT_TRUE(pcB.Execute("UPDATE [初期設定] SET [工事名称]='他のPCの名称' WHERE [ID]=0"));
  ASSERT_TRUE(pcB.Execute("UPDATE [作業日誌書式] SET [職種CD]=? WHERE [工種CD]=1 AND [行番]=2",
                          {line2 + 1}));
  EXPECT_TRUE(s.TryClose());
  EXPECT_TRUE(svc.Texts().empty());
  EXPECT_EQ(StoredName(), "他のPCの名称");
  EXPECT_EQ(FormatTrade(2), line2 + 1);
}

TEST_F(SettingsServer, AFormatChangedOnBothPcsIsAskedAndNoKeepsTheOtherPcs) {
  F010_初期設定& s = Open();
  const long line2 = FormatTrade(2), line3 = FormatTrade(3);
  ASSERT_TRUE(
      pcB.Execute("UPDATE [作業日誌書式] SET [職種CD]=? WHERE [工種CD]=1 AND [行番]=2", {line3}));
  ASSERT_TRUE(s.spSyoshiki()->SetText(1, 3, s.spSyoshiki()->GetText(1, 2)));
  s.SyoshikiChanged(3);
  Find<QLineEdit>("txtKoujiName")->setText("本町ビル");
  svc.QueueAnswer(MsgAnswer::No);
  EXPECT_TRUE(s.TryClose());
  ASSERT_EQ(svc.Messages().size(), 1u);
  EXPECT_NE(svc.Messages()[0].text.find("・日報の書式\r"), std::string::npos);
  EXPECT_EQ(svc.Messages()[0].text.find("「概要」"), std::string::npos);
  // The other PC's format stays; the name, not changed elsewhere, is saved.
  EXPECT_EQ(FormatTrade(2), line3);
  EXPECT_EQ(FormatTrade(3), line3);
  EXPECT_NE(line2, line3);
  EXPECT_EQ(StoredName(), "本町ビル");
}

}  // namespace
}  // namespace korva::test
