// The connection text of a server site: what the settings file may hold and
// what reaches the client library.
#include <gtest/gtest.h>

#include "data/server_site.h"

using namespace korva;

TEST(ServerSiteText, ReadsTheSiteAndItsServer) {
  struct Case {
    const char* text;
    const char* host;
    int port;
    const char* db;
    const char* user;
    const char* site;
  } cases[] = {
      {"postgresql://db1/korva?site=本町ビル", "db1", 5432, "korva", "", "本町ビル"},
      {"postgres://office@10.0.0.5:6543/korva?site=A", "10.0.0.5", 6543, "korva", "office", "A"},
      {"postgresql://%2Ftmp%2Fkpg.x:40001/t1?site=%E6%9C%AC%E7%94%BA", "/tmp/kpg.x", 40001, "t1",
       "", "本町"},
      {"postgresql://[::1]:5433/k?site=s&user=u", "::1", 5433, "k", "u", "s"},
  };
  for (const auto& c : cases) {
    ServerSite s;
    std::string why;
    ASSERT_TRUE(IsServerSiteText(c.text)) << c.text;
    ASSERT_TRUE(ParseServerSite(c.text, s, why)) << c.text << ": " << why;
    EXPECT_EQ(s.host, c.host);
    EXPECT_EQ(s.port, c.port);
    EXPECT_EQ(s.database, c.db);
    EXPECT_EQ(s.user, c.user);
    EXPECT_EQ(s.site, c.site);
    // The text written back reads as the same site.
    ServerSite again;
    ASSERT_TRUE(ParseServerSite(ServerSiteText(s), again, why)) << ServerSiteText(s);
    EXPECT_EQ(again.host, s.host);
    EXPECT_EQ(again.port, s.port);
    EXPECT_EQ(again.site, s.site);
    EXPECT_EQ(again.user, s.user);
  }
  EXPECT_FALSE(IsServerSiteText("/home/site/DB/Nippou.accdb"));
  EXPECT_FALSE(IsServerSiteText("C:\\コルバ\\DB\\Nippou.accdb"));
}

TEST(ServerSiteText, RefusesPasswordsAndOtherSettings) {
  struct Case {
    const char* text;
    const char* says;
  } cases[] = {
      {"postgresql://u:secret@db1/korva?site=A", "パスワード"},
      {"postgresql://db1/korva?site=A&password=x", "パスワード"},
      {"postgresql://db1/korva", "site="},
      {"postgresql://db1/korva?site=", "site="},
      {"postgresql://db1?site=A", "データベース名"},
      {"postgresql:///korva?site=A", "サーバー名"},
      {"postgresql://db1:70000/korva?site=A", "ポート番号"},
      {"postgresql://db1:5x/korva?site=A", "ポート番号"},
      {"postgresql://db1/korva?site=A&sslmode=disable", "sslmode"},
      {"postgresql://db1/korva?site=%zz", "正しくありません"},
      {"postgresql://db1/korva?site=A%0Ahost=evil", "正しくありません"},
      {"/home/site/DB/Nippou.accdb", "postgresql://"},
  };
  for (const auto& c : cases) {
    ServerSite s;
    std::string why;
    EXPECT_FALSE(ParseServerSite(c.text, s, why)) << c.text;
    EXPECT_NE(why.find(c.says), std::string::npos) << c.text << " -> " << why;
  }
}

TEST(ServerSiteText, QuotesEveryValueForTheClientLibrary) {
  ServerSite s{"db1", 5433, "ko'rva db", "u\\x", "A"};
  EXPECT_EQ(ServerConnInfo(s, "korva PC1"),
            "host='db1' port=5433 dbname='ko\\'rva db' user='u\\\\x' application_name='korva PC1'");
}
