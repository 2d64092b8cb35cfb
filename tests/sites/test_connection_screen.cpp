// The connection screen: choosing a site's data file, switching both files
// at once or not at all, creating a new site, and restoring a backup.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <cstdlib>
#include <fstream>

#include "app/a000_splash.h"
#include "app/app_main.h"
#include "common/ini_file.h"
#include "data/app_sql.h"
#include "data/app_sql_worklog.h"
#include "data/engine/database.h"
#include "data/site_backup.h"
#include "data/start_up.h"
#include "settings/f015_connection.h"
#include "site_fixture.h"
#include "support/modal.h"

using namespace korva;
using korva::test::SitesFixture;
namespace fs = std::filesystem;

namespace {

// Types text into a widget key by key, Japanese included.
void Type(QWidget* w, const std::string& text) {
  const QString q = QString::fromStdString(text);
  for (qsizetype i = 0; i < q.size(); ++i) {
    const qsizetype n = q[i].isHighSurrogate() ? 2 : 1;
    QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, q.mid(i, n), Qt::NoModifier);
    i += n - 1;
  }
}

constexpr const char* kDataFail =
    "データファイルの接続に失敗しました.\rINIファイルのデータファイルを確認してください．";

class Connection : public SitesFixture {
 public:
  void SetUp() override {
    SitesFixture::SetUp();
    iniBefore = ReadAll(product + "/SYSTEM/Korva.ini");
  }
  std::unique_ptr<F015_接続先> Screen() {
    auto s = std::make_unique<F015_接続先>();
    return s;
  }
  static QLineEdit* Box(QWidget& w, const char* name) { return w.findChild<QLineEdit*>(name); }
  static QPushButton* Button(QWidget& w, const char* name) {
    return w.findChild<QPushButton*>(name);
  }
  // Types a path into the data box from the keyboard and closes with 閉じる.
  void TypeAndClose(F015_接続先& s, const std::string& path) {
    QLineEdit* box = Box(s, "txtDataDB");
    box->selectAll();
    QTest::keyClick(box, Qt::Key_Delete);
    Type(box, path);
    Button(s, "cmdClose")->click();
  }
  static std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The old site is still the program's: handles, paths and INI.
  void ExpectOldSite() {
    EXPECT_EQ(DataDbPath, site + "/Nippou.accdb");
    EXPECT_EQ(MasterDbPath, site + "/Master.accdb");
    EXPECT_EQ(OpenMark(DataDb), 10);
    EXPECT_EQ(OpenMark(MasterDb), 11);
    EXPECT_EQ(ReadAll(product + "/SYSTEM/Korva.ini"), iniBefore);
  }
  std::string SettingsPath(const char* column) {
    engine::Recordset rs;
    EXPECT_TRUE(AppSql::SelSyokiSettei(rs));
    return rs.Text(column);
  }

  std::string iniBefore;
};

}  // namespace

TEST_F(Connection, LoadShowsTheSettingsRowAndTheFileDialogNamesThisProduct) {
  ASSERT_TRUE(WriteStartSettings());
  auto s = Screen();
  EXPECT_EQ(s->windowTitle().toStdString(), "作業日報の接続先");
  EXPECT_EQ(Box(*s, "txtDataDB")->text().toStdString(), site + "/Nippou.accdb");
  EXPECT_FALSE(Box(*s, "txtMasterDB")->isVisibleTo(s.get()));
  EXPECT_TRUE(Button(*s, "cmdClose")->isDefault());
  svc.QueueFile(std::nullopt);
  Button(*s, "cmdDataDB")->click();
  ASSERT_EQ(svc.FileRequests().size(), 1u);
  EXPECT_EQ(svc.FileRequests()[0].title, "Korvaplanの接続先の選択");
  EXPECT_EQ(svc.FileRequests()[0].filter, "作業所のﾌｫﾙﾀﾞｰ|Nippou.accdb");
  EXPECT_EQ(svc.FileRequests()[0].initialDir, site);
  svc.QueueFile(other + "/Nippou.accdb");
  Button(*s, "cmdDataDB")->click();
  EXPECT_EQ(Box(*s, "txtMasterDB")->text().toStdString(), other + "/Master.accdb");
  // A typed path takes its master along too.
  QLineEdit* box = Box(*s, "txtDataDB");
  box->selectAll();
  Type(box, product + "/作業所/x/Data.db");
  EXPECT_EQ(Box(*s, "txtMasterDB")->text().toStdString(), product + "/作業所/x/Master.accdb");
}

TEST_F(Connection, ClosingWithoutAChangeOrOnTheSameSiteSwitchesNothing) {
  ASSERT_TRUE(WriteStartSettings());
  const void* handle = DataDb.Handle();
  {
    auto s = Screen();
    Button(*s, "cmdClose")->click();
  }
  {
    auto s = Screen();
    TypeAndClose(*s, site + "/../本町/Nippou.accdb");
  }
  EXPECT_EQ(DataDb.Handle(), handle);
  EXPECT_TRUE(svc.Texts().empty());
  EXPECT_TRUE(ListBackups(site).empty());  // no switch, no backup
  ExpectOldSite();
}

TEST_F(Connection, SwitchingMovesHandlesPathsRowAndIniTogether) {
  std::vector<AppSql::RuikeiRow> rows;
  AppSql::NisshiRow r;
  r.日付 = "2024/05/01";
  r.工種CD = 4;
  r.職種CD = 10;
  r.人工合計 = *engine::Currency::Parse("3");
  ASSERT_TRUE(AppSql::InsNisshi(r));
  ASSERT_TRUE(AppSql::SumNinkuRuikei(rows, 0, "2024/05/31"));
  ASSERT_EQ(rows.size(), 1u);

  auto s = Screen();
  svc.QueueFile(other + "/Nippou.accdb");
  Button(*s, "cmdDataDB")->click();
  QTest::keyClick(s.get(), Qt::Key_Escape);  // Escape closes like 閉じる
  // The clerk is told which site is open now.
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"作業所「駅前」に切り替えました."});
  EXPECT_EQ(svc.Messages()[0].icon, MsgIcon::Information);
  EXPECT_EQ(DataDbPath, other + "/Nippou.accdb");
  EXPECT_EQ(MasterDbPath, other + "/Master.accdb");
  EXPECT_EQ(OpenMark(DataDb), 20);
  EXPECT_EQ(OpenMark(MasterDb), 21);
  EXPECT_EQ(Ini("Data"), other + "/Nippou.accdb");
  EXPECT_EQ(Ini("Master"), other + "/Master.accdb");
  EXPECT_EQ(SettingsPath("日報ＤＢ名"), other + "/Nippou.accdb");
  EXPECT_EQ(SettingsPath("マスタＤＢ名"), other + "/Master.accdb");
  EXPECT_EQ(SettingsPath("日誌シート名"), "3工事日誌");  // filled as at start-up
  // Nothing of the old site's figures is left.
  ASSERT_TRUE(AppSql::SumNinkuRuikei(rows, 0, "2024/05/31"));
  EXPECT_TRUE(rows.empty());
  // The site left was backed up first.
  auto list = ListBackups(site);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].reason, "switch");
}

// Every refused switch keeps the old pair open and the INI as it was.
TEST_F(Connection, ARefusedSwitchKeepsTheOldSite) {
  ASSERT_TRUE(WriteStartSettings());
  std::ofstream(other + "/Text.accdb") << "not a database";
  const std::string longName(70, 'x');
  fs::create_directories(product + "/作業所/" + longName);
  struct Case {
    const char* what;
    std::string path;
    std::string message;  // start of the one message shown
  };
  const std::vector<Case> cases = {
      {"missing", other + "/none/Nippou.accdb", kDataFail},
      {"not a database", other + "/Text.accdb", kDataFail},
      {"a master as data", other + "/Master.accdb", kDataFail},
      {"too long", product + "/作業所/" + longName + "/" + longName + "/Nippou.accdb",
       "次の起動で読めないため"},
      {"not Shift-JIS", other + "/ビル😀/Nippou.accdb", "次の起動で読めないため"},
      {"empty", "", "データファイルを指定してください."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    svc.ClearMessages();
    auto s = Screen();
    TypeAndClose(*s, c.path);
    ASSERT_EQ(svc.Texts().size(), 1u);
    EXPECT_TRUE(svc.Texts()[0].starts_with(c.message)) << svc.Texts()[0];
    ExpectOldSite();
  }
  EXPECT_FALSE(fs::exists(other + "/none"));
}

TEST_F(Connection, AFailedSettingsRowOrIniWriteKeepsTheOldSite) {
  {
    engine::Database db;
    ASSERT_TRUE(db.Open(other + "/Nippou.accdb"));
    ASSERT_TRUE(
        db.Execute("CREATE TRIGGER [no_update] BEFORE UPDATE ON [初期設定] "
                   "BEGIN SELECT RAISE(ABORT, 'locked'); END"));
  }
  auto s = Screen();
  TypeAndClose(*s, other + "/Nippou.accdb");
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"初期設定テーブルの更新に失敗しました."});
  ExpectOldSite();

  // An INI that cannot be replaced (its folder is gone under the link).
  {
    engine::Database db;
    ASSERT_TRUE(db.Open(other + "/Nippou.accdb"));
    ASSERT_TRUE(db.Execute("DROP TRIGGER [no_update]"));
  }
  const std::string ini = product + "/SYSTEM/Korva.ini";
  fs::rename(ini, product + "/Korva.ini.saved");
  fs::create_symlink(product + "/gone/Korva.ini", ini);
  svc.ClearMessages();
  auto s2 = Screen();
  TypeAndClose(*s2, other + "/Nippou.accdb");
  ASSERT_EQ(svc.Texts().size(), 1u);
  EXPECT_TRUE(svc.Texts()[0].starts_with("INIファイルの書き込みに失敗しました.")) << svc.Texts()[0];
  fs::remove(ini);
  fs::rename(product + "/Korva.ini.saved", ini);
  ExpectOldSite();
}

TEST_F(Connection, ABackupThatFailsBeforeASwitchIsToldAndTheSwitchGoesOn) {
  std::ofstream(site + "/BACKUP") << "x";
  auto s = Screen();
  TypeAndClose(*s, other + "/Nippou.accdb");
  ASSERT_EQ(svc.Texts().size(), 2u);
  EXPECT_TRUE(svc.Texts()[0].starts_with("現在の作業所のバックアップに失敗しました."));
  EXPECT_EQ(svc.Texts()[1], "作業所「駅前」に切り替えました.");
  EXPECT_EQ(OpenMark(DataDb), 20);
}

// ---- 新しい作業所 ----

TEST_F(Connection, NewSiteNamesAreCheckedAndNothingIsCreatedOverASite) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"", "作業所の名前を入力してください."},
      {"   ", "作業所の名前を入力してください."},
      {"..", "作業所の名前に「..」は使えません."},
      {"a/b", "作業所の名前に次の文字は使えません."},
      {"a:b", "作業所の名前に次の文字は使えません."},
      {"tab\tname", "作業所の名前に次の文字は使えません."},
      {std::string(120, 'n'), "Dataの値が127バイトを超える"},
      {"駅前", "作業所のフォルダは既にあります"},
  };
  auto s = Screen();
  for (const auto& [name, message] : cases) {
    SCOPED_TRACE(name);
    svc.ClearMessages();
    svc.QueueAnswer(MsgAnswer::Yes);
    svc.QueueInput(name);
    Button(*s, "cmdNew")->click();
    ASSERT_EQ(svc.Texts().size(), 2u);
    EXPECT_NE(svc.Texts()[1].find(message), std::string::npos) << svc.Texts()[1];
  }
  EXPECT_EQ(Mark(other + "/Master.accdb"), 21);  // the existing site untouched
  size_t sites = 0;
  for (auto it = fs::directory_iterator(product + "/作業所"); it != fs::directory_iterator(); ++it)
    ++sites;
  EXPECT_EQ(sites, 2u);
  // No to the first question, or a cancelled name: nothing happens.
  svc.ClearMessages();
  svc.QueueAnswer(MsgAnswer::No);
  Button(*s, "cmdNew")->click();
  svc.QueueAnswer(MsgAnswer::Yes);
  svc.QueueInput(std::nullopt);
  Button(*s, "cmdNew")->click();
  EXPECT_EQ(svc.Messages().size(), 2u);
  EXPECT_EQ(svc.Messages()[0].defaultAnswer, MsgAnswer::No);
}

TEST_F(Connection, NewSiteFromBlankFilesOrFromTheOpenMasterWhileItStaysOpen) {
  const void* handle = MasterDb.Handle();
  auto s = Screen();
  svc.QueueAnswer(MsgAnswer::Yes);
  svc.QueueInput("  北口  ");
  svc.QueueAnswer(MsgAnswer::No);
  Button(*s, "cmdNew")->click();
  const std::string north = product + "/作業所/北口";
  EXPECT_EQ(Mark(north + "/Master.accdb"), 99);  // the blank master of MST
  EXPECT_TRUE(fs::exists(north + "/Nippou.accdb"));
  EXPECT_EQ(svc.InputPrompts(), std::vector<std::string>{"新しい作業所の名前を入力してください"});

  svc.QueueAnswer(MsgAnswer::Yes);
  svc.QueueInput("南口");
  svc.QueueAnswer(MsgAnswer::Yes);
  Button(*s, "cmdNew")->click();
  EXPECT_EQ(Mark(product + "/作業所/南口/Master.accdb"), 11);  // the current master
  EXPECT_EQ(MasterDb.Handle(), handle);                        // never closed
  EXPECT_TRUE(MasterDb.Execute("PRAGMA user_version=12"));
  // Each creation ends naming the new site and the one still open.
  ASSERT_EQ(svc.Messages().size(), 6u);
  EXPECT_EQ(svc.Texts()[2],
            "作業所「北口」を作成しました.\r開いている作業所は「本町」のままです."
            "\r切り替えるときは「参照」で新しい作業所のNippou.accdbを選んでください.");
  EXPECT_TRUE(svc.Texts()[5].starts_with("作業所「南口」を作成しました.")) << svc.Texts()[5];
  // The new site is not selected.
  Button(*s, "cmdClose")->click();
  EXPECT_EQ(DataDbPath, site + "/Nippou.accdb");
}

TEST_F(Connection, AFailedCopyLeavesNoHalfSiteAndTheCurrentSiteOpen) {
  fs::remove(product + "/MST/Master.accdb");
  auto s = Screen();
  svc.QueueAnswer(MsgAnswer::Yes);
  svc.QueueInput("西口");
  svc.QueueAnswer(MsgAnswer::No);
  Button(*s, "cmdNew")->click();
  ASSERT_EQ(svc.Texts().size(), 3u);
  EXPECT_NE(svc.Texts()[2].find("MST/Master.accdb"), std::string::npos) << svc.Texts()[2];
  EXPECT_FALSE(fs::exists(product + "/作業所/西口"));
  EXPECT_EQ(OpenMark(DataDb), 10);
  EXPECT_EQ(OpenMark(MasterDb), 11);
}

// ---- Backups in the screen ----

TEST_F(Connection, TheScreenListsVerifiedBackupsAndRestoresOne) {
  ASSERT_TRUE(BackupCurrentSite("daily"));
  SetOpenMarks(30, 31);
  auto s = Screen();
  auto* list = s->findChild<QTreeWidget*>("lstBackup");
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(2).toStdString(), "（記録なし）");
  EXPECT_EQ(list->topLevelItem(0)->text(3).toStdString(), "毎日");
  svc.QueueAnswer(MsgAnswer::No);
  Button(*s, "cmdRestore")->click();
  EXPECT_EQ(OpenMark(DataDb), 30);
  svc.QueueAnswer(MsgAnswer::Yes);
  Button(*s, "cmdRestore")->click();
  const std::string created = ListBackups(site).back().created;
  EXPECT_EQ(svc.Texts().back(), "作業所「本町」を " + created + " のバックアップから復元しました.");
  EXPECT_EQ(svc.Messages().back().title, "Korvaplan");
  EXPECT_EQ(OpenMark(DataDb), 10);
  EXPECT_EQ(OpenMark(MasterDb), 11);
  EXPECT_EQ(list->topLevelItemCount(), 2);  // with the pair it replaced
  EXPECT_EQ(list->topLevelItem(0)->text(3).toStdString(), "復元前");
  // A picture of the screen for a look, when asked for.
  if (const char* shots = std::getenv("KORVA_SCREENSHOT_DIR")) {
    s->show();
    s->grab().save(QString::fromStdString(std::string(shots) + "/f015_connection.png"));
  }
  Button(*s, "cmdClose")->click();
  EXPECT_EQ(DataDbPath, site + "/Nippou.accdb");
}

// The list, its heading, the question and the restore all belong to the
// site named in the path box, which need not be the open one.
TEST_F(Connection, TheBackupsShownAndRestoredAreThoseOfTheSiteNamed) {
  ASSERT_TRUE(BackupCurrentSite("manual"));
  BackupInfo eki;
  ASSERT_TRUE(BackupSiteFiles(other + "/Nippou.accdb", other + "/Master.accdb", "daily", &eki));
  SetMark(other + "/Nippou.accdb", 22);
  SetMark(other + "/Master.accdb", 23);
  auto s = Screen();
  auto* list = s->findChild<QTreeWidget*>("lstBackup");
  auto* heading = s->findChild<QLabel*>("lblBackup");
  EXPECT_EQ(heading->text().toStdString(), "作業所「本町」のバックアップ（検査済み）");
  QLineEdit* box = Box(*s, "txtDataDB");
  box->selectAll();
  Type(box, other + "/Nippou.accdb");
  EXPECT_EQ(heading->text().toStdString(), "作業所「駅前」のバックアップ（検査済み）");
  EXPECT_EQ(heading->toolTip().toStdString(), other);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->data(0, Qt::UserRole).toString().toStdString(), eki.folder);
  svc.QueueAnswer(MsgAnswer::Yes);
  Button(*s, "cmdRestore")->click();
  ASSERT_EQ(svc.Messages().size(), 2u);
  EXPECT_TRUE(svc.Texts()[0].starts_with("作業所「駅前」を " + eki.created +
                                         " のバックアップから復元します。\r" + other))
      << svc.Texts()[0];
  EXPECT_EQ(svc.Texts()[1],
            "作業所「駅前」を " + eki.created +
                " のバックアップから復元しました.\r開いている作業所は「本町」のままです.");
  EXPECT_EQ(Mark(other + "/Nippou.accdb"), 20);
  EXPECT_EQ(Mark(other + "/Master.accdb"), 21);
  // The open site was not touched, nor backed up for it.
  EXPECT_EQ(OpenMark(DataDb), 10);
  EXPECT_EQ(OpenMark(MasterDb), 11);
  EXPECT_EQ(DataDbPath, site + "/Nippou.accdb");
  EXPECT_EQ(ListBackups(site).size(), 1u);
  EXPECT_EQ(ListBackups(other).size(), 2u);  // 駅前's replaced pair
  EXPECT_EQ(list->topLevelItemCount(), 2);
}

// Files exchanged but not opened again is not a failed restore: the message
// says what was done and what was not.
TEST_F(Connection, ARestoredPairThatDoesNotOpenIsToldAsSuch) {
  ASSERT_TRUE(BackupCurrentSite("manual"));
  auto s = Screen();
  engine::Database locker;
  SetRestoreStepHookForTest([&](int step) {
    if (step != 6) return;
    // Another program takes the restored data file before it is reopened.
    ASSERT_TRUE(locker.Open(site + "/Nippou.accdb"));
    ASSERT_TRUE(locker.Execute("BEGIN EXCLUSIVE"));
  });
  svc.QueueAnswer(MsgAnswer::Yes);
  Button(*s, "cmdRestore")->click();
  SetRestoreStepHookForTest(nullptr);
  ASSERT_TRUE(locker.Execute("ROLLBACK"));
  const std::string created = ListBackups(site).back().created;
  ASSERT_GE(svc.Texts().size(), 2u);
  const std::string told = svc.Texts().back();
  EXPECT_TRUE(told.starts_with("作業所「本町」を " + created +
                               " のバックアップから復元しましたが、開けませんでした.\r"))
      << told;
  EXPECT_EQ(told.find("復元に失敗しました"), std::string::npos) << told;
  EXPECT_FALSE(DataDb.IsOpen());
  EXPECT_EQ(Mark(site + "/Nippou.accdb"), 10);
}

TEST_F(Connection, NewSiteWithTheCurrentMasterCopiesTheOpenSitesMaster) {
  auto s = Screen();
  QLineEdit* box = Box(*s, "txtDataDB");
  box->selectAll();
  Type(box, other + "/Nippou.accdb");  // typed, not yet switched to
  svc.QueueAnswer(MsgAnswer::Yes);
  svc.QueueInput("東口");
  svc.QueueAnswer(MsgAnswer::Yes);
  Button(*s, "cmdNew")->click();
  EXPECT_EQ(Mark(product + "/作業所/東口/Master.accdb"), 11);  // 本町's, not 駅前's
}

// A site that does not open at start-up can be restored from its backups
// without a terminal: the connection screen is offered, shows that site,
// and opens it once restored.
TEST_F(Connection, AfterAFailedStartTheDamagedSiteIsRestoredAndOpened) {
  ASSERT_TRUE(BackupCurrentSite("daily"));
  CloseDatabases();
  std::ofstream(site + "/Nippou.accdb") << std::string(8192, 'x');
  svc.ClearMessages();
  {
    A000_スプラッシュ splash(std::chrono::milliseconds(0));
    ASSERT_FALSE(splash.Display());
  }
  svc.ClearMessages();
  F015_接続先::Register();          // as the program's composition root does
  svc.QueueAnswer(MsgAnswer::Yes);  // open the connection screen
  std::string heading;
  test::OnDialog<F015_接続先>([&](F015_接続先& f) {
    EXPECT_EQ(Box(f, "txtDataDB")->text().toStdString(), site + "/Nippou.accdb");
    heading = f.findChild<QLabel*>("lblBackup")->text().toStdString();
    svc.QueueAnswer(MsgAnswer::Yes);  // restore
    Button(f, "cmdRestore")->click();
    Button(f, "cmdClose")->click();
  });
  ASSERT_TRUE(OfferConnectionScreen());
  EXPECT_EQ(heading, "作業所「本町」のバックアップ（検査済み）");
  EXPECT_EQ(OpenMark(DataDb), 10);
  EXPECT_EQ(Ini("Data"), site + "/Nippou.accdb");
  // The damaged file is kept, and the clerk was told where.
  std::string damaged;
  for (const auto& e : fs::directory_iterator(site))
    if (e.path().filename().string().starts_with("Nippou.accdb.damaged-"))
      damaged = e.path().string();
  ASSERT_FALSE(damaged.empty());
  EXPECT_EQ(ReadAll(damaged), std::string(8192, 'x'));
  const std::vector<std::string> texts = svc.Texts();
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(svc.Messages()[0].defaultAnswer, MsgAnswer::No);
  EXPECT_NE(texts[2].find(damaged), std::string::npos) << texts[2];
  EXPECT_NE(texts[2].find("「閉じる」でこの作業所を開きます."), std::string::npos) << texts[2];
  EXPECT_EQ(texts[3], "作業所「本町」を開きました.");
  for (const auto& e : fs::directory_iterator(site + "/BACKUP"))
    EXPECT_FALSE(e.path().filename().string().starts_with("rejected-"));
}
