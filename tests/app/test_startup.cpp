// Start-up: the splash's connection, its failure messages in their order and
// the settings row it writes when it closes; the single-instance rule.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <functional>

#include "app/a000_splash.h"
#include "app/app_main.h"
#include "app/single_instance.h"
#include "common/sub_main.h"
#include "data/engine/recordset.h"
#include "shell_fixture.h"

namespace korva {
namespace {

using namespace std::chrono_literals;

class Startup : public test::ShellFixture {
 protected:
  // Builds a splash with the given minimum display time; Display returns whether start-up
  // succeeded.
  bool RunSplash(std::chrono::milliseconds minimum = 0ms) {
    A000_スプラッシュ splash(minimum);
    return splash.Display();
  }
  // The settings row, read straight from the data file.
  engine::Recordset SettingsRow() {
    // A separate connection to the data file, apart from DataDb, so the row is read as stored on
    // disk.
    engine::Database db;
    EXPECT_TRUE(db.Open(site + "/Nippou.accdb"));
    engine::Recordset rs;
    EXPECT_TRUE(db.OpenRecordset(rs, "SELECT * FROM [初期設定] WHERE [ID]=0"));
    return rs;
  }
  // An ASSERT failure here returns from this helper only, not from the test.
  void Exec(const std::string& sql) {
    engine::Database db;
    ASSERT_TRUE(db.Open(site + "/Nippou.accdb"));
    ASSERT_TRUE(db.Execute(sql));
  }
};

const char* kDataMsg = "INIファイルのData名の取得に失敗しました.";
const char* kMasterMsg = "INIファイルのMaster名の取得に失敗しました.";
const char* kReadMsg = "初期設定テーブルの読込に失敗しました.";
// "\r" separates the two lines of one message.
const char* kDataFileMsg =
    "データファイルの接続に失敗しました.\rINIファイルのデータファイルを確認してください．";
const char* kMasterFileMsg =
    "マスタファイルの接続に失敗しました.\rINIファイルのマスタファイルを確認してください．";

TEST_F(Startup, FailuresShowTheirMessagesInOrder) {
  struct Case {
    const char* name;
    std::function<void(Startup&)> prepare;
    std::vector<std::string> messages;
  };
  // Each case sets up or withholds the settings file. The splash must then fail and show exactly
  // these messages in this order, each ending with the settings-table read failure.
  std::vector<Case> cases = {
      {"no ini", [](Startup&) {}, {kDataMsg, kReadMsg}},
      {"empty data", [](Startup& t) { t.WriteIni("", "x"); }, {kDataMsg, kReadMsg}},
      {"blank master",
       [](Startup& t) { t.WriteIni(t.site + "/Nippou.accdb", "   "); },
       {kMasterMsg, kReadMsg}},
      {"data file missing",
       [](Startup& t) { t.WriteIni(t.site + "/none.accdb", t.site + "/Master.accdb"); },
       {kDataFileMsg, kReadMsg}},
      {"data file not a database",
       [](Startup& t) {
         t.dir.Write("junk.accdb", std::string(4096, 'x'));
         t.WriteIni(t.dir.File("junk.accdb"), t.site + "/Master.accdb");
       },
       {kDataFileMsg, kReadMsg}},
      {"data file empty",
       [](Startup& t) { t.WriteIni(t.dir.Write("empty.accdb", ""), t.site + "/Master.accdb"); },
       {kDataFileMsg, kReadMsg}},
      {"master file is a data file",
       [](Startup& t) { t.WriteIni(t.site + "/Nippou.accdb", t.site + "/Nippou.accdb"); },
       {kMasterFileMsg, kReadMsg}},
  };
  // Every case starts with no settings file, closed databases and no recorded messages, so nothing
  // carries over from the case before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::filesystem::remove(product + "/SYSTEM/Korva.ini");
    CloseDatabases();
    svc.ClearMessages();
    c.prepare(*this);
    EXPECT_FALSE(RunSplash());
    EXPECT_EQ(svc.Texts(), c.messages);
    // Every message uses the error icon and the same title.
    for (const auto& m : svc.Messages()) {
      EXPECT_EQ(m.icon, MsgIcon::Error);
      EXPECT_EQ(m.title, "Korvaplan");
    }
  }
}

TEST_F(Startup, MasterFailureOpensNeitherFileAndLeavesTheSettingsRow) {
  // Known values make it visible whether the settings row was changed.
  Exec("UPDATE [初期設定] SET [日報ＤＢ名]='old', [マスタＤＢ名]='old' WHERE [ID]=0");
  WriteIni(site + "/Nippou.accdb", site + "/none.accdb");
  EXPECT_FALSE(RunSplash());
  EXPECT_EQ(svc.Texts(), (std::vector<std::string>{kMasterFileMsg, kReadMsg}));
  // The data file itself is valid, yet neither database stays open once the master fails.
  EXPECT_FALSE(DataDb.IsOpen());
  EXPECT_FALSE(MasterDb.IsOpen());
  engine::Recordset rs = SettingsRow();
  EXPECT_EQ(rs.Text("日報ＤＢ名"), "old");
  EXPECT_EQ(rs.Text("マスタＤＢ名"), "old");
}

TEST_F(Startup, ADataFileInUseIsNamedSoAfterAShortWait) {
  WriteSiteIni();
  engine::Database other;
  ASSERT_TRUE(other.Open(site + "/Nippou.accdb"));
  // An exclusive transaction on another connection locks the data file, so the splash must fail
  // within 3 s with the in-use message rather than the general connection failure.
  ASSERT_TRUE(other.Execute("BEGIN EXCLUSIVE"));
  QElapsedTimer clock;
  clock.start();
  EXPECT_FALSE(RunSplash());
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_EQ(svc.Texts(), (std::vector<std::string>{"データファイルは他のプログラムで使用中です.\r"
                                                   "しばらく待ってから、もう一度実行してください．",
                                                   kReadMsg}));
  // Releases the lock so teardown can use the file.
  ASSERT_TRUE(other.Execute("ROLLBACK"));
}

TEST_F(Startup, SuccessWritesPathsAndDefaults) {
  WriteSiteIni();
  // XlsExt sets the extension of the default report file name checked below.
  XlsExt = ".xlsx";
  EXPECT_TRUE(RunSplash());
  EXPECT_TRUE(svc.Messages().empty());
  EXPECT_TRUE(DataDb.IsOpen());
  EXPECT_TRUE(MasterDb.IsOpen());
  engine::Recordset rs = SettingsRow();
  EXPECT_EQ(rs.Text("日報ＤＢ名"), site + "/Nippou.accdb");
  EXPECT_EQ(rs.Text("マスタＤＢ名"), site + "/Master.accdb");
  // Empty sheet and file names get defaults, while both database paths are always written.
  EXPECT_EQ(rs.Text("日誌シート名"), "3工事日誌");
  EXPECT_EQ(rs.Text("進捗シート名"), "4-1 工事進捗説明書");
  EXPECT_EQ(rs.Text("出面報告書ファイル名"), product + "/SYSTEM/出面報告書.xlsx");
  EXPECT_EQ(rs.Text("出面報告書シート名"), "出面報告書");
}

TEST_F(Startup, ExistingSheetNamesAreKept) {
  // Non-empty names must be kept, while the two paths are still overwritten.
  Exec(
      "UPDATE [初期設定] SET [日誌シート名]='日誌', [進捗シート名]='進捗', "
      "[出面報告書ファイル名]='/site/出面.xlsx', [出面報告書シート名]='出面', "
      "[日報ＤＢ名]='old', [マスタＤＢ名]='old' WHERE [ID]=0");
  WriteSiteIni();
  EXPECT_TRUE(RunSplash());
  engine::Recordset rs = SettingsRow();
  EXPECT_EQ(rs.Text("日報ＤＢ名"), site + "/Nippou.accdb");
  EXPECT_EQ(rs.Text("マスタＤＢ名"), site + "/Master.accdb");
  EXPECT_EQ(rs.Text("日誌シート名"), "日誌");
  EXPECT_EQ(rs.Text("進捗シート名"), "進捗");
  EXPECT_EQ(rs.Text("出面報告書ファイル名"), "/site/出面.xlsx");
  EXPECT_EQ(rs.Text("出面報告書シート名"), "出面");
}

TEST_F(Startup, AFailedUpdateLeavesTheRowAsItWasAndIsReported) {
  Exec("UPDATE [初期設定] SET [日報ＤＢ名]='old' WHERE [ID]=0");
  // The trigger aborts any update of the table. The failure is reported and the row keeps both its
  // old path and its empty sheet name, so no default was written either.
  Exec(
      "CREATE TRIGGER [no_update] BEFORE UPDATE ON [初期設定] "
      "BEGIN SELECT RAISE(ABORT, 'locked'); END");
  WriteSiteIni();
  RunSplash();
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"初期設定テーブルの更新に失敗しました."});
  engine::Recordset rs = SettingsRow();
  EXPECT_EQ(rs.Text("日報ＤＢ名"), "old");
  EXPECT_EQ(rs.Text("日誌シート名"), "");
}

TEST_F(Startup, SplashStaysForItsMinimumTime) {
  WriteSiteIni();
  QElapsedTimer clock;
  clock.start();
  // Even when connecting is quick, Display does not return before the 200 ms minimum.
  EXPECT_TRUE(RunSplash(200ms));
  EXPECT_GE(clock.elapsed(), 200);
}

TEST_F(Startup, MissingProductFolderIsNamed) {
  // A missing folder is refused with a message naming its path after "\r".
  EXPECT_FALSE(CheckProductFolder(product + "/無い"));
  EXPECT_EQ(svc.Texts(),
            std::vector<std::string>{"製品フォルダが見つかりません.\r" + product + "/無い"});
  EXPECT_TRUE(CheckProductFolder(product));
}

TEST(SingleInstanceRule, ASecondStartActivatesTheFirst) {
  // Including the process id keeps the name apart from other processes running the same test.
  QString name = "korva-test-" + QString::number(QCoreApplication::applicationPid());
  SingleInstance first(name);
  int activations = 0;
  first.OnActivate([&] { ++activations; });
  // The first instance finds no other running, so false.
  EXPECT_FALSE(first.ActivateRunning());
  SingleInstance second(name);
  EXPECT_TRUE(second.ActivateRunning());
  QElapsedTimer clock;
  clock.start();
  // The activation arrives through the event loop, so events are processed for up to 5 s until the
  // callback runs; it must run exactly once.
  while (activations == 0 && clock.elapsed() < 5000)
    QCoreApplication::processEvents();
  EXPECT_EQ(activations, 1);
}

}  // namespace
}  // namespace korva
