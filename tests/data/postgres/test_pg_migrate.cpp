// Moving a site to a throw-away server and back: the demo site's round trip
// proved by per-table digests, the values that are easy to lose on the way
// (exact currency, dates, empty texts, row order, picture bytes, texts with
// tabs and backslashes), and the refusals and failures that must leave
// nothing behind on the server or on disk.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <thread>

#include "common/ini_file.h"
#include "data/engine/database.h"
#include "data/engine/errinfo.h"
#include "data/pg_migrate.h"
#include "data/schema.h"
#include "data/server_site.h"
#include "data/table_digest.h"
#include "support/cli_run.h"
#include "support/pg_server.h"
#include "support/temp_dir.h"

namespace korva::test {
namespace {

namespace fs = std::filesystem;
using engine::Database;
using engine::Value;

std::string Cli() {
  return std::string(KORVA_TEST_BINARY_DIR) + "/tools/korva-cli";
}

// The picture of the site plan: bytes that COPY's text format must escape.
const std::vector<uint8_t> kPicture = {0x89, 'P', 'N', 'G', 0x00, '\\', '\t', '\n', '\r', 0xff};
const std::string kAwkwardText = "鉄筋\t組立\\ 2階\n南側";

class PgMigrateTest : public PgTest {
 protected:
  // One demo site for all cases (3 months, a fixed last day), with a site
  // plan picture and a text that needs escaping added.
  static void SetUpTestSuite() {
    dir_ = std::make_unique<TempDir>();
    const std::string product = dir_->File("コルバ");
    const CliRun made = RunCommand(*dir_, CommandLine(Cli(), {"demo-site", product, "--months", "3",
                                                              "--last-day", "2025/03/31"}));
    ASSERT_EQ(made.code, 0) << made.err;
    site_ = (fs::path(product) / "作業所" / "デモ作業所").string();
    Database data;
    ASSERT_TRUE(data.Open(site_ + "/Nippou.accdb")) << Err().description;
    int64_t n = 0;
    ASSERT_TRUE(
        data.Execute("UPDATE [作業指示書表紙] SET [作業所平面図] = ?", {Value(kPicture)}, &n));
    if (n == 0) {
      ASSERT_TRUE(
          data.Execute("INSERT INTO [作業指示書表紙] ([棟区分], [作業所平面図]) VALUES (1, ?)",
                       {Value(kPicture)}));
    }
    ASSERT_TRUE(data.Execute(
        "UPDATE [作業日誌] SET [内容1] = ? WHERE rowid = (SELECT min(rowid) FROM [作業日誌])",
        {Value(kAwkwardText)}, &n));
    ASSERT_EQ(n, 1);
    // A change of a master: the master file keeps its history, the server
    // one table for both, the round trip puts it back where it was.
    Database master;
    ASSERT_TRUE(master.Open(site_ + "/Master.accdb")) << Err().description;
    ASSERT_TRUE(master.Execute("UPDATE [業者] SET [担当者4] = '代理' WHERE [ID] = 1", {}, &n));
    ASSERT_EQ(n, 1);
  }
  static void TearDownTestSuite() { dir_.reset(); }

  static std::string Data() { return site_ + "/Nippou.accdb"; }
  static std::string Master() { return site_ + "/Master.accdb"; }

  // What the server holds besides its own schemas: the catalogue and sites.
  std::string Leftovers() {
    Database db;
    if (!db.OpenServer(ConnInfo(), "pg_catalog", true)) return "cannot connect";
    Value v;
    if (!db.QueryValue(v,
                       "SELECT count(*) FROM pg_namespace WHERE nspname = 'korva' OR "
                       "nspname LIKE 'site\\_%'"))
      return "cannot read";
    return std::to_string(v.AsLong()) + " schemas";
  }

  static std::unique_ptr<TempDir> dir_;
  static std::string site_;
};

std::unique_ptr<TempDir> PgMigrateTest::dir_;
std::string PgMigrateTest::site_;

TEST_F(PgMigrateTest, DemoSiteGoesToTheServerAndBackWithEveryTableEqual) {
  TempDir out;
  const CliRun in =
      RunCommand(out, CommandLine(Cli(), {"pg-import", site_, ConnInfo(), "--site", "本社ビル"}));
  ASSERT_EQ(in.code, 0) << in.out << in.err;
  EXPECT_NE(in.out.find("作業日誌\t"), std::string::npos) << in.out;
  EXPECT_EQ(in.out.find("DIFFERENT"), std::string::npos) << in.out;
  EXPECT_NE(in.out.find("site_1"), std::string::npos) << in.out;

  const std::string back = out.File("戻し");
  const CliRun ex =
      RunCommand(out, CommandLine(Cli(), {"pg-export", ConnInfo(), "本社ビル", back}));
  ASSERT_EQ(ex.code, 0) << ex.out << ex.err;

  // Every table of both files: the same rows, in the same order, with the
  // same values.
  for (const char* file : {"Nippou.accdb", "Master.accdb"}) {
    std::vector<TableDigest> before, after;
    ASSERT_TRUE(DigestFile(site_ + "/" + file, before)) << Err().description;
    ASSERT_TRUE(DigestFile(back + "/" + file, after)) << Err().description;
    EXPECT_EQ(before, after) << file;
    EXPECT_FALSE(before.empty());
  }
  for (const char* file : {"Nippou.accdb", "Master.accdb"}) {
    Database db;
    ASSERT_TRUE(db.Open(site_ + "/" + file, true));
    Value rows;
    ASSERT_TRUE(db.QueryValue(rows, "SELECT count(*) FROM [変更履歴]"));
    EXPECT_GT(rows.AsLong(), 0) << file;
  }
  const CliRun verify = RunCommand(
      out, CommandLine(Cli(), {"verify", back + "/Nippou.accdb", back + "/Master.accdb"}));
  EXPECT_EQ(verify.code, 0) << verify.out;

  // The values most easily lost on the way, read through the engine on the
  // server site and on the pair written back.
  Database server, file;
  ASSERT_TRUE(server.OpenServer(ConnInfo(), "site_1", true)) << Err().description;
  ASSERT_TRUE(file.Open(back + "/Nippou.accdb", true));
  for (Database* db : {&server, &file}) {
    Value v;
    ASSERT_TRUE(db->QueryValue(v, "SELECT [作業所平面図] FROM [作業指示書表紙] ORDER BY [棟区分]"));
    ASSERT_EQ(v.kind(), Value::Kind::Bytes);
    EXPECT_EQ(v.AsBytes(), kPicture);
    ASSERT_TRUE(db->QueryValue(v, "SELECT count(*) FROM [作業日誌] WHERE [内容1] = ?",
                               {Value(kAwkwardText)}));
    EXPECT_EQ(v.AsLong(), 1);
    ASSERT_TRUE(
        db->QueryValue(v, "SELECT sum([人工合計]) FROM [作業日誌]", {}, Value::Kind::Currency));
    EXPECT_EQ(CanonicalValue(v).substr(0, 1), "C");
    // No empty text is stored: an empty field is Null on both engines.
    ASSERT_TRUE(db->QueryValue(v, "SELECT count(*) FROM [作業日誌] WHERE [業者名] = ''"));
    EXPECT_EQ(v.AsLong(), 0);
  }
  Database source;
  ASSERT_TRUE(source.Open(Data(), true));
  Value a, b, c;
  ASSERT_TRUE(
      source.QueryValue(a, "SELECT sum([人工合計]) FROM [作業日誌]", {}, Value::Kind::Currency));
  ASSERT_TRUE(
      server.QueryValue(b, "SELECT sum([人工合計]) FROM [作業日誌]", {}, Value::Kind::Currency));
  EXPECT_EQ(CanonicalValue(a), CanonicalValue(b));
  // The last row of the log by day and order of entry: the same row.
  ASSERT_TRUE(source.QueryValue(a,
                                "SELECT [業者名] FROM [作業日誌] WHERE [日付] IS NOT NULL ORDER BY "
                                "[日付] DESC, rowid DESC LIMIT 1"));
  ASSERT_TRUE(server.QueryValue(b,
                                "SELECT [業者名] FROM [作業日誌] WHERE [日付] IS NOT NULL ORDER BY "
                                "[日付] DESC, rid DESC LIMIT 1"));
  EXPECT_EQ(CanonicalValue(a), CanonicalValue(b));
  // A new row on the server gets a number past the imported ones.
  ASSERT_TRUE(server.QueryValue(c, "SELECT max(rid) FROM [作業日誌]", {}, Value::Kind::Long));
  Database writer;
  ASSERT_TRUE(writer.OpenServer(ConnInfo(), "site_1"));
  ASSERT_TRUE(writer.Execute("INSERT INTO [作業日誌] ([棟区分]) VALUES ('1')"));
  ASSERT_TRUE(writer.QueryValue(b, "SELECT max(rid) FROM [作業日誌]", {}, Value::Kind::Long));
  EXPECT_EQ(b.AsLong(), c.AsLong() + 1);
}

TEST_F(PgMigrateTest, RefusesASiteNameAlreadyOnTheServer) {
  TempDir out;
  ASSERT_EQ(RunCommand(out, CommandLine(Cli(), {"pg-import", site_, ConnInfo()})).code, 0);
  const CliRun again = RunCommand(out, CommandLine(Cli(), {"pg-import", site_, ConnInfo()}));
  EXPECT_EQ(again.code, 1);
  EXPECT_NE(again.err.find("既にあります"), std::string::npos) << again.err;
  EXPECT_EQ(Leftovers(), "2 schemas");  // korva and the first import's site_1
}

TEST_F(PgMigrateTest, AFailureOrADifferenceMidwayLeavesNothingOnTheServer) {
  struct Case {
    const char* what;
    std::function<bool(Database&, const std::string&)> step;
    bool showsDifference;
  };
  const Case cases[] = {
      {"failure after the third table",
       [n = 0](Database&, const std::string&) mutable { return ++n < 3; }, false},
      // A row changed after its copy: the digests catch it before commit.
      {"changed row",
       [](Database& server, const std::string& table) {
         return table != "作業日誌" || server.Execute(
                                           "UPDATE [作業日誌] SET [業者名] = 'x' WHERE rid = "
                                           "(SELECT max(rid) FROM [作業日誌])");
       },
       true},
  };
  for (const Case& c : cases) {
    PgImportOptions options;
    options.siteName = "途中";
    options.afterTable = c.step;
    PgMigrateResult result;
    EXPECT_FALSE(PgImport(Data(), Master(), ConnInfo(), options, result)) << c.what;
    EXPECT_EQ(Leftovers(), "0 schemas") << c.what;
    bool differs = false;
    for (const PgTableCheck& t : result.tables)
      if (!t.Equal()) differs = differs || t.table == "作業日誌";
    EXPECT_EQ(differs, c.showsDifference) << c.what;
  }
}

TEST_F(PgMigrateTest, AKilledImportLeavesNothingOnTheServer) {
  TempDir out;
  const std::string cmd = CommandLine(Cli(), {"pg-import", site_, ConnInfo()}) + " >/dev/null 2>&1";
  const pid_t pid = ::fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    ::execl("/bin/sh", "sh", "-c", ("exec " + cmd).c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  // Killed as soon as the server sees it work inside its transaction.
  Database watch;
  ASSERT_TRUE(watch.OpenServer(ConnInfo(), "pg_catalog", true));
  bool seen = false;
  for (int i = 0; i < 2000 && !seen; ++i) {
    Value v;
    ASSERT_TRUE(watch.QueryValue(v,
                                 "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                 "current_database() AND backend_xid IS NOT NULL"));
    seen = v.AsLong() > 0;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ::kill(pid, SIGKILL);
  int status = 0;
  ::waitpid(pid, &status, 0);
  ASSERT_TRUE(seen);
  ASSERT_TRUE(WIFSIGNALED(status)) << "the import ended before it was killed";
  // The server ends the session's transaction once it notices the client
  // has gone.
  std::string left;
  for (int i = 0; i < 200; ++i) {
    left = Leftovers();
    if (left == "0 schemas") break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  EXPECT_EQ(left, "0 schemas");
}

TEST_F(PgMigrateTest, ExportRefusesAFilledFolderAndAnUnknownSite) {
  TempDir out;
  ASSERT_EQ(
      RunCommand(out, CommandLine(Cli(), {"pg-import", site_, ConnInfo(), "--site", "A"})).code, 0);
  const std::string filled = out.File("filled");
  fs::create_directories(filled);
  out.Write("filled/memo.txt", "keep");
  const CliRun busy = RunCommand(out, CommandLine(Cli(), {"pg-export", ConnInfo(), "A", filled}));
  EXPECT_EQ(busy.code, 1);
  EXPECT_TRUE(fs::exists(filled + "/memo.txt"));
  EXPECT_FALSE(fs::exists(filled + "/Nippou.accdb"));

  const CliRun unknown =
      RunCommand(out, CommandLine(Cli(), {"pg-export", ConnInfo(), "B", out.File("b")}));
  EXPECT_EQ(unknown.code, 1);
  EXPECT_NE(unknown.err.find("ありません"), std::string::npos) << unknown.err;
  EXPECT_FALSE(fs::exists(out.File("b")));
  // Nothing half-written beside the target either.
  for (const auto& e : fs::directory_iterator(out.File("")))
    EXPECT_EQ(e.path().filename().string().find(".part-"), std::string::npos) << e.path();
}

}  // namespace
}  // namespace korva::test

namespace korva::test {
namespace {

// A product folder whose settings name a server site: its backup is a
// verified export into the site's BACKUP folder, verify reads the live
// tables, and restore puts a backup back under the site's name.
TEST_F(PgMigrateTest, ServerSiteBacksUpVerifiesAndRestores) {
  TempDir out;
  ASSERT_EQ(
      RunCommand(out, CommandLine(Cli(), {"pg-import", site_, ConnInfo(), "--site", "S"})).code, 0);
  ServerSite s;
  s.host = server().Folder();
  s.port = server().Port();
  s.database = DatabaseName();
  s.user = "korva";
  s.site = "S";
  const std::string text = ServerSiteText(s);
  const std::string product = out.File("product");
  fs::create_directories(product + "/SYSTEM");
  ASSERT_TRUE(WriteIniStrings({{"DB", "Data", text}, {"DB", "Master", text}},
                              product + "/SYSTEM/Korva.ini"));

  const CliRun backup = RunCommand(out, CommandLine(Cli(), {"backup", product}));
  ASSERT_EQ(backup.code, 0) << backup.out << backup.err;
  const fs::path root = fs::path(product) / "作業所" / "S" / "BACKUP";
  ASSERT_TRUE(fs::is_directory(root));
  const fs::path made = fs::directory_iterator(root)->path();
  std::vector<TableDigest> original, saved;
  ASSERT_TRUE(DigestFile(Data(), original));
  ASSERT_TRUE(DigestFile((made / "Nippou.accdb").string(), saved));
  EXPECT_EQ(original, saved);

  const CliRun live = RunCommand(out, CommandLine(Cli(), {"verify", text}));
  EXPECT_EQ(live.code, 0) << live.out;
  // The live site's tables are those of the pair together (the history of
  // both files is one table on the server).
  std::vector<TableDigest> pair;
  {
    Database d0, m0;
    ASSERT_TRUE(d0.Open(Data(), true) && m0.Open(Master(), true));
    ASSERT_TRUE(DigestSite(d0, m0, pair));
  }
  for (const TableDigest& d : pair)
    EXPECT_NE(live.out.find(DigestLine(d)), std::string::npos) << d.table;

  // Work lost on the server; the backup brings it back under the same name.
  Database writer;
  ASSERT_TRUE(writer.OpenServer(ConnInfo(), "site_1"));
  ASSERT_TRUE(writer.Execute("DELETE FROM [作業日誌]"));
  writer.Close();
  const CliRun restore = RunCommand(out, CommandLine(Cli(), {"restore", product, made.string()}));
  ASSERT_EQ(restore.code, 0) << restore.out << restore.err;
  std::vector<TableDigest> now, want;
  ASSERT_TRUE(PgSiteDigests(ServerConnInfo(s), "S", now)) << Err().description;
  Database d, m;
  ASSERT_TRUE(d.Open(Data(), true) && m.Open(Master(), true));
  ASSERT_TRUE(DigestSite(d, m, want));
  // Every table as in the backup; the history has one row more, saying from
  // which backup the site came.
  ASSERT_EQ(now.size(), want.size());
  for (size_t i = 0; i < now.size(); ++i) {
    if (now[i].table == kHistoryTable)
      EXPECT_EQ(now[i].rows, want[i].rows + 1);
    else
      EXPECT_EQ(now[i], want[i]);
  }
  Database restored;
  ASSERT_TRUE(restored.OpenServer(ConnInfo(), "site_2", true)) << Err().description;
  Value restoreRow;
  ASSERT_TRUE(restored.QueryValue(restoreRow, "SELECT [キー] FROM [変更履歴] WHERE [操作]='復元'"));
  EXPECT_EQ(restoreRow.AsText(), made.filename().string());
  // The replaced site is kept, renamed.
  Database cat;
  ASSERT_TRUE(cat.OpenServer(ConnInfo(), "pg_catalog", true));
  Value kept;
  ASSERT_TRUE(
      cat.QueryValue(kept, "SELECT count(*) FROM korva.sites WHERE name LIKE 'S 復元前 %'"));
  EXPECT_EQ(kept.AsLong(), 1);

  // A folder that is not one of this site's backups is refused.
  const CliRun wrong = RunCommand(out, CommandLine(Cli(), {"restore", product, out.File("x")}));
  EXPECT_EQ(wrong.code, 1);
}

}  // namespace
}  // namespace korva::test
