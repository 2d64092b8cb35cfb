// AppSql against blank site databases: opening, statement building with
// bound values, the work-log queries and sums, the master lookups, the
// format tables, read-only files and the trades upgrade.
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>

#include "data/app_sql_worklog.h"
#include "data/engine/errinfo.h"
#include "data/start_up.h"
#include "data/syokushu_upgrade.h"
#include "fixture.h"

using namespace korva;
using namespace korva::AppSql;
using engine::Currency;
using engine::Value;
using korva::test::LogRow;
using korva::test::SiteTest;
using korva::test::TempDir;

namespace {

// Shorthand that turns a decimal text such as "2.5" into a Currency, so expected man-day sums can
// be written as text and compared exactly rather than as floating values.
Currency C(const char* s) {
  return *Currency::Parse(s);
}

// Rewinds to the first row and walks to Eof. This leaves the cursor at Eof, so a test that reads
// fields after counting calls MoveFirst again, as the floor, sum and contractor tests do.
int Count(Recordset& rs) {
  int n = 0;
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
    ++n;
  return n;
}

}  // namespace

// Each case points one or both paths at something that is not the right kind of database. OpenDB
// must return false and show exactly one error box with the data or master text. It must leave
// both handles closed and must not create the missing files or write to the empty one.
TEST(OpenDB, RefusesBadFilesWithItsMessagesAndCreatesNothing) {
  TempDir dir;
  korva::test::ScriptedServices svc;
  ASSERT_TRUE(CreateBlankDataDb(dir.File("Nippou.accdb")));
  ASSERT_TRUE(CreateBlankMasterDb(dir.File("Master.accdb")));
  const std::string dataMsg =
      "データファイルの接続に失敗しました.\rINIファイルのデータファイルを確認してください．";
  const std::string masterMsg =
      "マスタファイルの接続に失敗しました.\rINIファイルのマスタファイルを確認してください．";
  const std::string empty = dir.Write("empty.accdb", "");
  const std::string nippou = dir.File("Nippou.accdb");
  const std::string master = dir.File("Master.accdb");
  // The first five cases fail at the data file. The last three give a valid data file, so the
  // failure, and its message, falls to the master file.
  struct Case {
    std::string data, master, message;
  } cases[] = {
      {dir.File("missing.accdb"), master, dataMsg},
      {dir.path().string(), master, dataMsg},
      {dir.Write("junk.accdb", std::string(5000, 'J')), master, dataMsg},
      {empty, master, dataMsg},
      {master, master, dataMsg},  // a database, but not a data file
      {nippou, dir.File("none.accdb"), masterMsg},
      {nippou, empty, masterMsg},
      {nippou, nippou, masterMsg},  // a database, but not a master file
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.data + " / " + c.master);
    // Messages are cleared and both handles closed on every round, so the count of one and the
    // closed handles belong to this case alone.
    svc.ClearMessages();
    DataDb.Close();
    MasterDb.Close();
    DataDbPath = c.data;
    MasterDbPath = c.master;
    EXPECT_FALSE(OpenDB());
    ASSERT_EQ(svc.Messages().size(), 1u);
    EXPECT_EQ(svc.Messages()[0].text, c.message);
    EXPECT_EQ(svc.Messages()[0].icon, MsgIcon::Error);
    EXPECT_EQ(svc.Messages()[0].title, "Korvaplan");
    // Neither handle is switched when one of the files fails.
    EXPECT_FALSE(DataDb.IsOpen());
    EXPECT_FALSE(MasterDb.IsOpen());
  }
  // After all the cases, the missing paths still do not exist and the empty file is still zero
  // bytes: a failed open neither creates nor initialises a file.
  EXPECT_FALSE(std::filesystem::exists(dir.File("missing.accdb")));
  EXPECT_FALSE(std::filesystem::exists(dir.File("none.accdb")));
  EXPECT_EQ(std::filesystem::file_size(empty), 0u);
}

// Two sites, A and B, each get a blank pair of files. OpenDB may move the handles only when both
// files of the new pair open.
TEST(OpenDB, SwitchesBothHandlesOrNeither) {
  TempDir dir;
  korva::test::ScriptedServices svc;
  for (const char* site : {"A", "B"}) {
    std::filesystem::create_directories(dir.path() / site);
    ASSERT_TRUE(CreateBlankDataDb(dir.File(std::string(site) + "/Nippou.accdb")));
    ASSERT_TRUE(CreateBlankMasterDb(dir.File(std::string(site) + "/Master.accdb")));
  }
  DataDbPath = dir.File("A/Nippou.accdb");
  MasterDbPath = dir.File("A/Master.accdb");
  ASSERT_TRUE(OpenDB());
  // A building row written into A's data file marks which file is in use. Reading "A棟" later shows
  // A is still open; an empty building table shows B.
  ASSERT_TRUE(InsTou(1, "A棟"));
  // Site B's data opens, its master does not: site A's pair stays in use.
  DataDbPath = dir.File("B/Nippou.accdb");
  MasterDbPath = dir.File("B/none.accdb");
  EXPECT_FALSE(OpenDB());
  EXPECT_EQ(DataDb.Path(), dir.File("A/Nippou.accdb"));
  EXPECT_EQ(MasterDb.Path(), dir.File("A/Master.accdb"));
  Recordset rs;
  ASSERT_TRUE(SelTou(rs));
  EXPECT_EQ(rs.Text("棟名"), "A棟");
  // Both of B open: both handles move to B.
  MasterDbPath = dir.File("B/Master.accdb");
  ASSERT_TRUE(OpenDB());
  EXPECT_EQ(DataDb.Path(), dir.File("B/Nippou.accdb"));
  EXPECT_EQ(MasterDb.Path(), dir.File("B/Master.accdb"));
  ASSERT_TRUE(SelTou(rs));
  EXPECT_TRUE(rs.Eof());
  DbWorkspace.Forget(DataDb);
  DbWorkspace.Forget(MasterDb);
  DataDb.Close();
  MasterDb.Close();
}

// Another connection holds an exclusive transaction on the data file. OpenDB must fail quickly
// with the in-use message, not the connection-failure message. It must succeed once that
// transaction ends.
TEST(OpenDB, AFileHeldByAnotherProgramIsNamedAsInUse) {
  TempDir dir;
  korva::test::ScriptedServices svc;
  ASSERT_TRUE(CreateBlankDataDb(dir.File("Nippou.accdb")));
  ASSERT_TRUE(CreateBlankMasterDb(dir.File("Master.accdb")));
  engine::Database other;
  ASSERT_TRUE(other.Open(dir.File("Nippou.accdb")));
  // The exclusive transaction keeps other connections from writing the file until it is rolled
  // back below.
  ASSERT_TRUE(other.Execute("BEGIN EXCLUSIVE"));
  DataDbPath = dir.File("Nippou.accdb");
  MasterDbPath = dir.File("Master.accdb");
  auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(OpenDB());
  auto waited = std::chrono::steady_clock::now() - start;
  // OpenDB must give up within three seconds rather than waiting for the other program to let go
  // of the file.
  EXPECT_LT(waited, std::chrono::seconds(3));
  EXPECT_EQ(svc.Texts(),
            std::vector<std::string>{"データファイルは他のプログラムで使用中です.\r"
                                     "しばらく待ってから、もう一度実行してください．"});
  // Ending the other transaction frees the file, and the same paths then open.
  ASSERT_TRUE(other.Execute("ROLLBACK"));
  EXPECT_TRUE(OpenDB());
  DataDb.Close();
  MasterDb.Close();
}

// The fixture's blank files hold one settings row, and a management row whose last record date is
// Null.
TEST_F(SiteTest, BlankFilesHoldTheSingleRowsAndTheFixedMasters) {
  Recordset rs;
  ASSERT_TRUE(SelSyokiSettei(rs));
  EXPECT_EQ(Count(rs), 1);
  ASSERT_TRUE(SelKanri(rs));
  EXPECT_TRUE(rs.Field("最終記録日").IsNull());
  // The expected counts in the floor tests add up as four leading rows, one per level below, one
  // fixed row, one per level above and three closing rows. For two below and thirty above that
  // gives 4+2+1+30+3 = 40.
  ASSERT_TRUE(SelKai(rs, 2, 30));
  ASSERT_EQ(Count(rs), 40);
  rs.MoveFirst();
  rs.MoveNext();
  EXPECT_EQ(rs.Text("階"), "F,FG");
  // Trades are named by their pair of codes, under any work type.
  EXPECT_EQ(SelSyokushuName(1, 1), "鳶工");
  EXPECT_EQ(SelSyokushuName(4, 10), "型枠大工");
  EXPECT_EQ(SelSyokushuName(11, 65), "社員");
  EXPECT_EQ(SelSyokushuName(1, 10), "");
  EXPECT_EQ(GetSyokushuFieldCount(), 6);
}

// Texts left empty in the struct are stored as Null, not as empty strings, as the check of 進捗シート名
// shows.
TEST_F(SiteTest, SettingsRowRoundTripAndEmptyTextsBecomeNull) {
  SyokiSettei s;
  s.工事名称 = "（仮称）港南三丁目計画 新築工事";
  s.記録開始日 = "2024/04/01";
  s.日誌シート名 = "3工事日誌";
  s.棟別指示 = 1;
  s.地上 = 12;
  ASSERT_TRUE(UpdSyokiSettei(s));
  Recordset rs;
  ASSERT_TRUE(SelSyokiSettei(rs));
  EXPECT_EQ(rs.Text("工事名称"), s.工事名称);
  EXPECT_EQ(rs.Text("記録開始日"), "2024/04/01");
  EXPECT_EQ(rs.Long("地上"), 12);
  EXPECT_TRUE(rs.Field("進捗シート名").IsNull());
  // The settings row is edited in place by start-up.
  ASSERT_TRUE(rs.Edit());
  ASSERT_TRUE(rs.SetField("マスタＤＢ名", MasterDbPath));
  ASSERT_TRUE(rs.Update());
  Recordset back;
  ASSERT_TRUE(SelSyokiSettei(back));
  EXPECT_EQ(back.Text("マスタＤＢ名"), MasterDbPath);
  EXPECT_EQ(back.Text("工事名称"), s.工事名称);
}

// Each typed reader gives back the row that was written, member by member:
// a member read from another column, or from a column the table lacks,
// fails here.
TEST_F(SiteTest, TypedReadersGiveBackTheRowsWritten) {
  SyokiSettei s;
  int k = 0;
  // Each of the twelve text members gets its own value, 設定1 to 設定12. A reader that takes a member
  // from the wrong column then gives a mismatch instead of two equal empty texts.
  for (std::string* text :
       {&s.工事名称, &s.マスタＤＢ名, &s.日報ＤＢ名, &s.工事報告書ファイル名, &s.日誌シート名,
        &s.進捗シート名, &s.出面報告書ファイル名, &s.出面報告書シート名, &s.任意帳票ファイル名,
        &s.任意帳票シート名, &s.任意セル, &s.最終セル})
    *text = "設定" + std::to_string(++k);
  s.記録開始日 = "2024/04/01";
  s.棟別指示 = 1;
  s.地下 = 2;
  s.地上 = 12;
  ASSERT_TRUE(UpdSyokiSettei(s));
  SyokiSettei settei;
  // This overload fills a struct, not a recordset; on failure the recorded error's description is
  // printed.
  ASSERT_TRUE(SelSyokiSettei(settei)) << Err().description;
  EXPECT_EQ(settei, s);

  // Every member of the log row gets a distinct value. Man-days run 1 to 4, 常傭 alternates 0 and 1,
  // and a negative low temperature checks that a signed value survives the round trip.
  NisshiRow log = LogRow(3, "2024/05/01", 4, 10, "6");
  log.業者名 = "山田工業";
  for (int n = 0; n < 4; ++n) {
    auto& e = log.入力[n];
    e.人工 = C(std::to_string(n + 1).c_str());
    e.常傭 = n % 2;
    e.階 = std::to_string(n + 1) + "F";
    e.補足 = "補足" + std::to_string(n);
    e.内容CD = 20 + n;
    e.内容 = "内容" + std::to_string(n);
    e.表示 = 1;
  }
  log.特殊 = 1, log.大型 = 2, log.中型 = 3, log.小型 = 4;
  log.天候 = "晴";
  log.最高気温 = 28, log.最低気温 = -3;
  for (int n = 0; n < 10; ++n)
    log.メモ[n] = "メモ" + std::to_string(n);
  for (int n = 0; n < 3; ++n)
    log.主な作業[n] = "作業" + std::to_string(n);
  ASSERT_TRUE(InsNisshi(log));
  Recordset rs;
  ASSERT_TRUE(SelNisshi(rs, 3, "2024/05/01", 0, 0, false));
  // The error is cleared just before the reader is built, so Complete and the final error check
  // reflect the reader and the reads alone.
  ClearErr();
  const NisshiReader logs(rs);
  // Complete reports whether the recordset has every column the reader needs; a reader on the
  // wrong recordset gives false and records an error, as tested below.
  EXPECT_TRUE(logs.Complete());
  EXPECT_EQ(logs.Read(), log);

  SijiRow siji;
  siji.棟区分 = 3, siji.工種CD = 4, siji.職種CD = 10, siji.行番 = 1;
  siji.業者名 = "山田工業", siji.責任者 = "山田", siji.予定人工 = C("2.5");
  for (int n = 0; n < 4; ++n)
    siji.入力[n] = {std::to_string(n + 1) + "F",
                    "補" + std::to_string(n),
                    "作" + std::to_string(n),
                    "品" + std::to_string(n),
                    n + 1,
                    "安" + std::to_string(n),
                    "注" + std::to_string(n)};
  ASSERT_TRUE(InsSiji(siji));
  ASSERT_TRUE(SelSiji(rs, 3, 0, 0));
  EXPECT_EQ(SijiReader(rs).Read(), siji);

  HyoushiRow cover;
  cover.棟区分 = 3;
  // The cover's headers, delivery lines and event lines are fixed-size arrays whose lengths come
  // from kHeaders, kHan and kGyouji.
  for (int i = 0; i < HyoushiRow::kHeaders; ++i)
    cover.header[i] = "見出し" + std::to_string(i);
  for (int n = 0; n < HyoushiRow::kHan; ++n)
    cover.han[n] = {"搬" + std::to_string(n), "8", "00", "9", "30", n, "クレーン",
                    "担" + std::to_string(n)};
  for (int n = 0; n < HyoushiRow::kGyouji; ++n)
    cover.gyouji[n] = {"行事" + std::to_string(n), "13", "00", "14", "00",
                       "指示" + std::to_string(n)};
  ASSERT_TRUE(InsHyoushi(cover));
  ASSERT_TRUE(SelHyoushi(rs, 3));
  EXPECT_EQ(HyoushiReader(rs).Read(), cover);
  // No read along the way may have recorded a failure, even though each comparison above passed.
  EXPECT_EQ(Err().number, 0) << Err().description;
}

// A misspelt column no longer reads as an empty value in silence: the read
// gives Null and records the failure the error box shows.
TEST_F(SiteTest, AReadOfAnUnknownFieldIsARecordedFailure) {
  Recordset rs;
  ASSERT_TRUE(SelKanri(rs));
  ClearErr();
  // A known column holding Null reads as an empty text without an error. This is the case the
  // unknown-column reads below must be told apart from.
  EXPECT_EQ(rs.Text("最終記録日"), "");
  EXPECT_EQ(Err().number, 0);
  // Four bad reads: a name whose last character differs, a column of another table, a name with a
  // trailing space, and an index equal to FieldCount, one past the last column.
  for (const auto& read : std::vector<std::function<Value()>>{
           [&] { return rs.Field("最終記録曰"); }, [&] { return Value(rs.Text("期間開始")); },
           [&] { return Value(rs.Long("ID ")); }, [&] { return rs.Field(rs.FieldCount()); }}) {
    ClearErr();
    const Value v = read();
    // Depending on the typed reader, the value may come back as Null, an empty text or zero. Every
    // one must record a non-zero error whose description starts with "項目がありません: ". The rfind with
    // position 0 is a prefix test.
    EXPECT_TRUE(v.IsNull() || v.AsText().empty() || v.AsLong() == 0);
    EXPECT_NE(Err().number, 0);
    EXPECT_EQ(Err().description.rfind("項目がありません: ", 0), 0u) << Err().description;
  }
  // A reader made for a recordset without its row's columns says so.
  ClearErr();
  // A work-log reader built over the management recordset lacks its columns, so it must report
  // itself incomplete and record an error.
  const NisshiReader wrong(rs);
  EXPECT_FALSE(wrong.Complete());
  EXPECT_NE(Err().number, 0);
  // A closed recordset keeps the failure that left it closed.
  rs.Close();
  // The recorded failure is set by hand. Reading from the closed recordset then gives Null and
  // must leave that number, 3078, in place rather than replacing it.
  SetErr(3078, "テーブルがありません", "AppSql.SelKanri");
  EXPECT_TRUE(rs.Field("最終記録日").IsNull());
  EXPECT_EQ(Err().number, 3078);
  // The settings row read as a whole fails without its row.
  ASSERT_TRUE(DataDb.Execute("DELETE FROM [初期設定]"));
  SyokiSettei s;
  s.工事名称 = "前の値";
  EXPECT_FALSE(SelSyokiSettei(s));
  EXPECT_EQ(Err().number, 3021);
  EXPECT_EQ(Err().source, "AppSql.SelSyokiSettei");
  // On failure the struct is reset to its default, so the earlier value 前の値 does not survive.
  EXPECT_EQ(s, SyokiSettei{});
}

// Quotes, an SQL fragment, percent signs with double quotes, mixed-width spaces and a
// 10000-character name are bound as values. They must be stored and found again byte for byte.
TEST_F(SiteTest, HostileTextsAreStoredAndFoundUnchanged) {
  const std::string names[] = {"O'Brien建設", "株式会社'; DELETE FROM 業者; --", "50%\"引\"",
                               "全角　半角ﾊﾝｶｸ", std::string(10000, 'z')};
  for (const auto& n : names)
    ASSERT_TRUE(InsGyousya(n, "山田'太郎", "", "", ""));
  for (const auto& n : names)
    EXPECT_GT(SelGyousyaID(n), 0) << n.substr(0, 20);
  Recordset rs;
  ASSERT_TRUE(SelGyousya(rs, 0));
  EXPECT_EQ(Count(rs), 5);
  rs.MoveFirst();
  // The fifth name, inserted last, must come first. An empty contact text must come back as Null.
  EXPECT_EQ(rs.Text("業者名"), names[4]);  // newest first
  EXPECT_EQ(rs.Text("担当者1"), "山田'太郎");
  EXPECT_TRUE(rs.Field("担当者2").IsNull());
}

TEST_F(SiteTest, NameLookupsIgnoreTrailingBlanks) {
  ASSERT_TRUE(InsSyokushu(4, "左官工  "));
  // A trade stored with trailing blanks is still found by its trimmed name. A new trade is
  // expected to get a code above 65, the code the blank master gives 社員.
  long cd = SelSyokushuCD(4, "左官工");
  EXPECT_GT(cd, 65);
  EXPECT_EQ(SelSyokushuCD(4, "無い職種"), 0);
  ASSERT_TRUE(InsGyousya("東和建設  ", "佐藤", "鈴木", "", ""));
  // SelTantouNo gives which contact column holds the person: 鈴木 is the second, so 2. An unknown
  // person or an unknown company both give 1; a failed lookup gives 0, as tested later.
  EXPECT_EQ(SelTantouNo("東和建設", "鈴木"), 2);
  EXPECT_EQ(SelTantouNo("東和建設", "田中"), 1);
  EXPECT_EQ(SelTantouNo("無い業者", "田中"), 1);
}

TEST_F(SiteTest, WorkLogBuildingsAreTextsAndZeroMeansEveryBuilding) {
  ASSERT_TRUE(InsNisshi(LogRow(3, "2024/05/01", 4, 10, "2.5")));
  ASSERT_TRUE(InsNisshi(LogRow(1, "2024/05/01", 4, 10, "1.5")));
  ASSERT_TRUE(InsNisshi(LogRow(3, "2024/05/02", 4, 10, "0.5")));
  Recordset rs;
  // Building 3 has one row on 2024/05/02, so the query for that building and day returns one row.
  ASSERT_TRUE(SelNisshi(rs, 3, "2024/05/02", 0, 0, true));
  EXPECT_EQ(Count(rs), 1);
#ifndef KORVA_SITE_ON_SERVER  // the file engine's storage class (a text column on a server)
  Value stored;
  // On the file engine, the building column's stored type must be text even though the row helper
  // takes a number.
  ASSERT_TRUE(DataDb.QueryValue(stored, "SELECT typeof(棟区分) FROM 作業日誌 LIMIT 1"));
  EXPECT_EQ(stored.AsText(), "text");
#endif
  // Building 0 sums every building up to the day: 2.5 + 1.5 + 0.5 = 4.5. With the flag true for
  // building 3, only the 05/01 row's 2.5 counts, not 05/02's 0.5. Trade 11 has no rows, so the sum
  // is zero.
  EXPECT_EQ(SumNinkuTotal(0, "2024/05/02", 4, 10, false), C("4.5"));
  EXPECT_EQ(SumNinkuTotal(3, "2024/05/02", 4, 10, true), C("2.5"));
  EXPECT_EQ(SumNinkuTotal(3, "2024/05/02", 4, 11, false), Currency());
  // From 2024/05/01 with an empty end text, all three rows of trade (4, 10) come back.
  ASSERT_TRUE(SelNisshiTerm(rs, 0, "2024/05/01", "", 4, 10, true));
  EXPECT_EQ(Count(rs), 3);
  // Building 3's total up to 2024/05/02 is one row of 2.5 + 0.5 = 3.
  ASSERT_TRUE(SumNisshiDate(rs, 3, "2024/05/02", false));
  ASSERT_EQ(Count(rs), 1);
  rs.MoveFirst();
  EXPECT_EQ(rs.Cur("人工合計T"), C("3"));
}

// Thirty entries of 0.1 plus one of 0.2 must give exactly 3.2. Binary floating point does not sum
// 0.1 thirty times to exactly 3, so this checks the decimal Currency arithmetic.
TEST_F(SiteTest, ManDaySumsAreExact) {
  // A month of 0.1-day entries and a 0.2 entry: exact, not nearly.
  for (int d = 1; d <= 30; ++d) {
    char day[16];
    std::snprintf(day, sizeof day, "2024/06/%02d", d);
    ASSERT_TRUE(InsNisshi(LogRow(0, day, 1, 4, "0.1")));
  }
  ASSERT_TRUE(InsNisshi(LogRow(0, "2024/07/01", 1, 4, "0.2")));
  EXPECT_EQ(SumNinkuTotal(0, "2024/07/01", 1, 4, false).ToString(), "3.2");
  Recordset rs;
  // Only June is summed: the total is exactly 3 over 30 entries, counted in 人工合計C.
  ASSERT_TRUE(SumNisshiTerm(rs, 0, "2024/06/01", "2024/06/30", true));
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Cur("人工合計T").ToString(), "3");
  EXPECT_EQ(rs.Long("人工合計C"), 30);
}

// Rows are inserted out of date order: 05/03, then 05/01, then 05/04 with zero man-days. The
// period's contractor and floor must come from 05/03, the latest day with man-days, not from
// insertion order or the zero row. The total is 3 + 2 + 0 = 5.
TEST_F(SiteTest, PeriodTotalsTakeTheLastContractorByDay) {
  auto a = LogRow(2, "2024/05/03", 4, 11, "3");
  a.業者名 = "後の業者";
  a.入力[0].階 = "3F";
  auto b = LogRow(2, "2024/05/01", 4, 11, "2");
  b.業者名 = "先の業者";
  auto zero = LogRow(2, "2024/05/04", 4, 11, "0");
  zero.業者名 = "人工なし";
  ASSERT_TRUE(InsNisshi(a));
  ASSERT_TRUE(InsNisshi(b));
  ASSERT_TRUE(InsNisshi(zero));
  Recordset rs;
  ASSERT_TRUE(SumNisshiTerm(rs, 2, "", "", false));
  ASSERT_EQ(Count(rs), 1);
  rs.MoveFirst();
  EXPECT_EQ(rs.Text("業者名L"), "後の業者");
  EXPECT_EQ(rs.Text("階1L"), "3F");
  EXPECT_EQ(rs.Cur("人工合計T"), C("5"));
}

TEST_F(SiteTest, WeatherComesFromTheDayInformationRow) {
  std::string w = "x";
  int hi = 9, lo = 9;
  // With no row for the day, the outputs are still overwritten: the weather goes from "x" to empty
  // and the high from 9 to 0.
  ASSERT_TRUE(SelTenki("0", "2024/05/01", w, hi, lo));
  EXPECT_EQ(w, "");
  EXPECT_EQ(hi, 0);
  // The day's weather and temperatures are carried by the row with codes (11, 65).
  auto r = LogRow(0, "2024/05/01", 11, 65, "1");
  r.天候 = "晴れ";
  r.最高気温 = 24;
  r.最低気温 = -2;
  ASSERT_TRUE(InsNisshi(r));
  ASSERT_TRUE(SelTenki("0", "2024/05/01", w, hi, lo));
  EXPECT_EQ(w, "晴れ");
  EXPECT_EQ(hi, 24);
  EXPECT_EQ(lo, -2);
}

TEST_F(SiteTest, TradesOutsideTheFormatAreTotalledApart) {
  ASSERT_TRUE(InsNisshi(LogRow(0, "2024/05/01", 4, 10, "2")));
  ASSERT_TRUE(InsNisshi(LogRow(0, "2024/05/01", 4, 90, "1.5")));
  Recordset rs;
  // Only rows whose code pair is not in the format list are totalled. (4, 10) is listed and left
  // out, so the 1.5 of (4, 90) is the whole sum.
  ASSERT_TRUE(SumNinkuExcl(rs, "0", {{4, 10}, {11, 65}}));
  EXPECT_EQ(rs.Cur("人工計"), C("1.5"));
}

TEST_F(SiteTest, FloorFilterKeepsTheBuildingsFloors) {
  Recordset rs;
  // Zero levels below and five above keep ids 1–4, the fixed row 7, ids 8–12 for five floors, and
  // the closing 38–40: 4+0+1+5+3 = 13. The loop has no MoveFirst, so a fresh query must be
  // positioned on its first row.
  ASSERT_TRUE(SelKai(rs, 0, 5));
  std::vector<int64_t> ids;
  for (; !rs.Eof(); rs.MoveNext())
    ids.push_back(rs.Long("ID"));
  EXPECT_EQ(ids, (std::vector<int64_t>{1, 2, 3, 4, 7, 8, 9, 10, 11, 12, 38, 39, 40}));
  ASSERT_TRUE(SelKai(rs, 1, 2));
  EXPECT_EQ(Count(rs), 4 + 1 + 1 + 2 + 3);
  SyokiSettei s;
  s.地下 = 2;
  s.地上 = 1;
  ASSERT_TRUE(UpdSyokiSettei(s));
  // With no arguments, SelKai takes the counts from the settings row just written, two below and
  // one above: 4+2+1+1+3.
  ASSERT_TRUE(SelKai(rs));
  EXPECT_EQ(Count(rs), 4 + 2 + 1 + 1 + 3);
}

TEST_F(SiteTest, FormatTablesEndWithTheClosingRows) {
  std::vector<SyoshikiName> names;
  std::vector<SyoshikiCode> codes;
  // Names and codes are parallel vectors filled together: the same index in both describes one
  // format line.
  ASSERT_TRUE(SelNisshiSyoshikiAry(names, codes));
  ASSERT_EQ(names.size(), 66u);
  EXPECT_EQ(names[0].工種名, "仮設工事");
  EXPECT_EQ(names[64].職種名, "完了工事");
  EXPECT_EQ(codes[64].工種CD, 0);
  EXPECT_EQ(codes[65].職種CD, 65);
  EXPECT_EQ(names[65].職種名, "社員");
  // A format without the closing trade gives only the rows read.
  ASSERT_TRUE(MasterDb.Execute("DELETE FROM [作業日誌書式] WHERE [工種CD]=11"));
  ASSERT_TRUE(SelNisshiSyoshikiAry(names, codes));
  EXPECT_EQ(names.size(), 43u);
}

TEST_F(SiteTest, QuantitiesCarryAllFortyFloors) {
  // One quantity per floor, forty in all. Index 7 reads back as the 1F column, 8 as 2F and 39 as
  // PH2. The totals passed, 12.75 and then 15.75, equal the sums of the entries set.
  FloorQuantities q{};
  q[7] = C("12.25");  // 1F
  q[39] = C("0.5");   // PH2
  ASSERT_TRUE(InsSekisan(1, 4, 10, "m2", C("12.75"), q));
  q[8] = C("3");
  ASSERT_TRUE(UpdSekisan(1, 4, 10, "m3", C("15.75"), q));
  Recordset rs;
  ASSERT_TRUE(SelSekisan(rs, 1, 4, 10));
  EXPECT_EQ(rs.Text("単位"), "m3");
  EXPECT_EQ(rs.Cur("1F"), C("12.25"));
  EXPECT_EQ(rs.Cur("2F"), C("3"));
  EXPECT_EQ(rs.Cur("PH2"), C("0.5"));
  EXPECT_EQ(rs.Cur("FFG"), Currency());
  // 40 floor columns plus five others plus 版 make 46.
  EXPECT_EQ(rs.FieldCount(), 46);  // the forty floors, five more columns and 版
}

TEST_F(SiteTest, PhraseMastersKeepNewestFirst) {
  ASSERT_TRUE(InsHinsitu("かぶり厚さ'再確認'"));
  // The quoted text is found again by its exact value. After the update, the only row reads 改.
  long id = SelHinsituID("かぶり厚さ'再確認'");
  EXPECT_GT(id, 0);
  ASSERT_TRUE(UpdHinsitu(id, "改"));
  Recordset rs;
  ASSERT_TRUE(SelHinsitu(rs, 0));
  EXPECT_EQ(rs.Text("品質留意点"), "改");
  ASSERT_TRUE(InsAnzen("新規"));
  ASSERT_TRUE(SelAnzen(rs, 0));
  // After an insert, the first row of SelAnzen with 0 is the new phrase, and its ID is used to
  // delete it. Selecting by that ID afterwards finds nothing.
  long anzen = rs.Long("ID");
  ASSERT_TRUE(DelAnzen(anzen));
  ASSERT_TRUE(SelAnzen(rs, anzen));
  EXPECT_TRUE(rs.Eof());
  ASSERT_TRUE(InsSagyou(4, 10, "型枠建込み"));
  long s = SelSagyouID(4, 10, "型枠建込み");
  ASSERT_GT(s, 0);
  // The phrase is fetched by its ID with trade 0 in the query.
  ASSERT_TRUE(SelSagyou(rs, 4, 0, s));
  EXPECT_EQ(rs.Text("内容"), "型枠建込み");
}

TEST_F(SiteTest, FailuresReturnTheirValueAndRecordTheSource) {
  // 2024/02/30 is not a date and is refused with the procedure's source name. 2024/02/29, a leap
  // day, succeeds, and success leaves the error number at 0.
  EXPECT_FALSE(UpdKanriLastDate("2024/02/30"));
  EXPECT_EQ(Err().source, "AppSql.UpdKanriLastDate");
  EXPECT_NE(Err().number, 0);
  ASSERT_TRUE(UpdKanriLastDate("2024/02/29"));
  EXPECT_EQ(Err().number, 0);
  // With the master closed, lookups give their empty values ("" and 0), and the source of the last
  // failing call is recorded.
  MasterDb.Close();
  EXPECT_EQ(SelSyokushuName(1, 1), "");
  EXPECT_EQ(SelGyousyaID("x"), 0);
  EXPECT_EQ(SelTantouNo("x", "y"), 0);
  EXPECT_EQ(Err().source, "AppSql.SelTantouNo");
}

// A server's failure passed on by AppSql keeps its SQLSTATE, so a caller can
// tell a second insert of one key (23505) from any other failure.
TEST_F(SiteTest, AServerFailureKeepsItsStateThroughAppSql) {
  ASSERT_TRUE(InsTou(7, "七号棟"));
  // A second insert of building 7 fails. On a server its SQLSTATE must be 23505, the standard
  // unique-violation code; the file engine gives no state.
  EXPECT_FALSE(InsTou(7, "七号棟"));
  EXPECT_EQ(Err().source, "AppSql.InsTou");
#ifdef KORVA_SITE_ON_SERVER
  EXPECT_EQ(engine::SqlState(Err()), "23505");
#else
  EXPECT_EQ(engine::SqlState(Err()), "");
#endif
}

TEST_F(SiteTest, ReadOnlyFilesRefuseEveryWriteAndKeepTheirRows) {
#ifdef KORVA_SITE_ON_SERVER
  GTEST_SKIP() << "write-protected files: a server site's rights are the server's";
#endif
  ASSERT_TRUE(InsNisshi(LogRow(0, "2024/05/01", 4, 10, "2")));
  DataDb.Close();
  MasterDb.Close();
  // Root ignores file modes, so chmod cannot stop its writes. In that case the files are opened
  // with the read-only flag instead.
  if (::geteuid() != 0) {
    // Write-protected files open for reading only.
    ::chmod(DataDbPath.c_str(), 0444);
    ::chmod(MasterDbPath.c_str(), 0444);
    ASSERT_TRUE(OpenDB());
  } else {
    // Root writes through file modes: the files are opened read-only.
    ASSERT_TRUE(DataDb.Open(DataDbPath, true));
    ASSERT_TRUE(MasterDb.Open(MasterDbPath, true));
  }
  // Every kind of write must fail. Reads still work: the earlier 2 man-days are summed, the
  // management date stays Null and no contractor is added.
  EXPECT_FALSE(InsNisshi(LogRow(0, "2024/05/02", 4, 10, "1")));
  EXPECT_FALSE(UpdKanriLastDate("2024/05/02"));
  EXPECT_FALSE(InsGyousya("a", "", "", "", ""));
  EXPECT_FALSE(UpdSekisan(0, 1, 1, "", Currency(), {}));
  EXPECT_EQ(SumNinkuTotal(0, "2024/05/02", 4, 10, false), C("2"));
  Recordset rs;
  ASSERT_TRUE(SelKanri(rs));
  EXPECT_TRUE(rs.Field("最終記録日").IsNull());
  ASSERT_TRUE(SelGyousya(rs, 0));
  EXPECT_TRUE(rs.Eof());
}

// Making LegacyMaster return true has the fixture build its master in the older layout, whose
// trade table has three fields.
class LegacyMasterTest : public SiteTest {
  bool LegacyMaster() const override { return true; }
};

TEST_F(LegacyMasterTest, UpgradeAddsReportCellsAndCopiesThemOnce) {
  ASSERT_EQ(GetSyokushuFieldCount(), 3);
  // The upgrade adds three fields and shows one information box. Trade (4, 10), the tenth format
  // line, gets C8 + 9 = C17 as its attendance cell, and (1, 1) keeps C8.
  CheckSyokushuUpgrade();
  EXPECT_EQ(GetSyokushuFieldCount(), 6);
  ASSERT_EQ(services.Messages().size(), 1u);
  EXPECT_EQ(services.Messages()[0].icon, MsgIcon::Information);
  EXPECT_EQ(services.Messages()[0].text,
            "新機能が追加されたため、「初期設定」画面で\r\n[工事報告書],[出面報告書],"
            "[工事完了報告会]の\r\n集計先を再度確認してください。");
  Recordset rs;
  ASSERT_TRUE(SelSyokushu(rs, 4, 10));
  // The tenth format line: attendance codes count from C8.
  EXPECT_EQ(rs.Text("XL出面報告書"), "C17");
  EXPECT_EQ(rs.Text("XL工事報告書"), "");
  ASSERT_TRUE(UpdSyokushu(4, 10, "B6", "C9", "", "型枠大工"));
  // The second start finds the upgraded table: no copy over the new
  // choices and no second notice.
  CheckSyokushuUpgrade();
  EXPECT_EQ(GetSyokushuFieldCount(), 6);
  EXPECT_EQ(services.Messages().size(), 1u);
  ASSERT_TRUE(SelSyokushu(rs, 4, 10));
  EXPECT_EQ(rs.Text("XL工事報告書"), "B6");
  EXPECT_EQ(rs.Text("XL出面報告書"), "C9");
  ASSERT_TRUE(SelSyokushu(rs, 1, 1));
  EXPECT_EQ(rs.Text("XL出面報告書"), "C8");
}

// Every procedure of the catalogue runs once on a blank site: a typo in any
// statement (a column, a table, a clause) fails here.
TEST_F(SiteTest, EveryProcedureRunsOnABlankSite) {
  // The calls run in order and later ones use earlier rows. The copy, move and delete chain moves
  // 05/01 to 05/02, then to 05/03, and then deletes it. CntSiji expects the one instruction
  // inserted before it, and SelTantouNo expects 丙 as the first contact after UpdGyousya.
  const SyoshikiJoken joken = {{4, 10}, {11, 65}};
  const std::string day = "2024/05/01";
  NisshiRow row = LogRow(1, day.c_str(), 4, 10, "1");
  RenzokuRow ren;
  ren.棟区分 = 1;
  ren.工種CD = 4;
  ren.職種CD = 10;
  SijiRow siji;
  siji.棟区分 = 1;
  siji.工種CD = 4;
  siji.職種CD = 10;
  HyoushiRow hyoushi;
  hyoushi.棟区分 = 1;
  Recordset a, b;
  std::vector<SyoshikiName> names;
  std::vector<SyoshikiCode> codes;
  std::vector<RuikeiRow> ruikei;
  std::string w;
  int hi = 0, lo = 0;
  const std::pair<const char*, std::function<bool()>> calls[] = {
      {"SelSyokiSettei", [&] { return SelSyokiSettei(a); }},
      {"UpdSyokiSettei", [&] { return UpdSyokiSettei(SyokiSettei{}); }},
      {"SelKanri", [&] { return SelKanri(a); }},
      {"UpdKanriLastDate", [&] { return UpdKanriLastDate(day); }},
      {"UpdKanriTerm", [&] { return UpdKanriTerm(day, day); }},
      {"InsTou", [&] { return InsTou(1, "A棟"); }},
      {"UpdTou", [&] { return UpdTou(1, "A棟改"); }},
      {"SelTou", [&] { return SelTou(a); }},
      {"InsNisshi", [&] { return InsNisshi(row); }},
      {"UpdNisshi",
       [&] {
         // All five work-log update modes run; the first that fails ends the call.
         for (NisshiMode m : {NisshiMode::Daily, NisshiMode::Vehicles, NisshiMode::MainWorks,
                              NisshiMode::Memo, NisshiMode::Temperatures})
           if (!UpdNisshi(m, row)) return false;
         return true;
       }},
      {"UpdNisshiNaiyou", [&] { return UpdNisshiNaiyou("1", day, 4, 10, "業者", {}, {}); }},
      {"SelNisshi", [&] { return SelNisshi(a, 1, day, 4, 10, false); }},
      {"SelNisshiTerm", [&] { return SelNisshiTerm(a, 0, day, day, 0, 0, true); }},
      {"SumNisshiTerm", [&] { return SumNisshiTerm(a, 1, day, day, true); }},
      {"SumNisshiDate", [&] { return SumNisshiDate(a, 0, day, true); }},
      {"SumNinkuTotal", [&] { return SumNinkuTotal(1, day, 4, 10, false) == C("1"); }},
      {"SelTenki", [&] { return SelTenki("1", day, w, hi, lo); }},
      {"SumSyaryou", [&] { return SumSyaryou(a, "1", 10, day); }},
      {"SumNinkuExcl", [&] { return SumNinkuExcl(a, "1", joken); }},
      {"SumKanryou", [&] { return SumKanryou(a, b, 1, day, joken); }},
      {"SelNaiyouDay", [&] { return SelNaiyouDay(a, "1", day); }},
      {"SelNaiyouList", [&] { return SelNaiyouList(a, 4, 10); }},
      {"SumNaiyou", [&] { return SumNaiyou(a, "1", 10); }},
      {"SumNinkuKai", [&] { return SumNinkuKai("1", 10, "") == C("1"); }},
      {"SelNisshiDays", [&] { return SelNisshiDays(a, 1); }},
      {"SumNinkuRuikei", [&] { return SumNinkuRuikei(ruikei, 1, day); }},
      {"InsNisshiCopy", [&] { return InsNisshiCopy(1, day, "2024/05/02", 4, 10); }},
      {"UpdNisshiMove", [&] { return UpdNisshiMove(1, "2024/05/02", "2024/05/03", true); }},
      {"DelNisshiSyokushu", [&] { return DelNisshiSyokushu(1, "2024/05/03", 4, 10); }},
      {"DelNisshi", [&] { return DelNisshi(1, day); }},
      {"InsRenzoku", [&] { return InsRenzoku(ren); }},
      {"UpdRenzoku", [&] { return UpdRenzoku(ren); }},
      {"SelRenzoku", [&] { return SelRenzoku(a, 1, 4, 10); }},
      {"InsSiji", [&] { return InsSiji(siji); }},
      {"UpdSiji",
       [&] {
         // All three instruction update modes run in turn; && stops at the first failure.
         return UpdSiji(SijiMode::Full, siji) && UpdSiji(SijiMode::Log, siji) &&
                UpdSiji(SijiMode::Clear, siji);
       }},
      {"SelSiji", [&] { return SelSiji(a, 1, 4, 10); }},
      {"CntSiji", [&] { return CntSiji(1, 4, 10) == 1; }},
      {"InsHyoushi", [&] { return InsHyoushi(hyoushi); }},
      {"UpdHyoushi", [&] { return UpdHyoushi(hyoushi); }},
      {"SelHyoushi", [&] { return SelHyoushi(a, 1); }},
      {"InsSekisan", [&] { return InsSekisan(1, 4, 10, "m2", C("1"), {}); }},
      {"UpdSekisan", [&] { return UpdSekisan(1, 4, 10, "m3", C("2"), {}); }},
      {"SelSekisan", [&] { return SelSekisan(a, 1, 4, 10); }},
      {"SelKousyu", [&] { return SelKousyu(a); }},
      {"SelKousyuRows", [&] { return SelKousyuRows(4) > 0; }},
      {"SelSyokushu", [&] { return SelSyokushu(a, 4, 10); }},
      {"SelSyokushuName", [&] { return SelSyokushuName(4, 10) == "型枠大工"; }},
      {"SelSyokushuCD", [&] { return SelSyokushuCD(4, "型枠大工") == 10; }},
      {"UpdSyokushu", [&] { return UpdSyokushu(4, 10, "B6", "C8", "B5", "型枠大工"); }},
      {"InsSyokushu", [&] { return InsSyokushu(4, "新職種"); }},
      {"DelSyokushu", [&] { return DelSyokushu(4, static_cast<int>(SelSyokushuCD(4, "新職種"))); }},
      {"SelNisshiSyoshiki", [&] { return SelNisshiSyoshiki(a); }},
      {"SelNisshiSyoshikiAry", [&] { return SelNisshiSyoshikiAry(names, codes); }},
      {"SelKai", [&] { return SelKai(a); }},
      {"SelTani", [&] { return SelTani(a); }},
      {"InsGyousya", [&] { return InsGyousya("業者", "甲", "乙", "", ""); }},
      {"SelGyousyaID", [&] { return SelGyousyaID("業者") > 0; }},
      {"UpdGyousya", [&] { return UpdGyousya(SelGyousyaID("業者"), "業者", "丙", "", "", ""); }},
      {"SelGyousya", [&] { return SelGyousya(a, 0); }},
      {"SelTantouNo", [&] { return SelTantouNo("業者", "丙") == 1; }},
      {"DelGyousya", [&] { return DelGyousya(SelGyousyaID("業者")); }},
      {"InsSagyou", [&] { return InsSagyou(4, 10, "内容"); }},
      {"SelSagyouID", [&] { return SelSagyouID(4, 10, "内容") > 0; }},
      {"UpdSagyou", [&] { return UpdSagyou(4, 10, SelSagyouID(4, 10, "内容"), "内容"); }},
      {"SelSagyou", [&] { return SelSagyou(a, 4, 10, 0); }},
      {"DelSagyou", [&] { return DelSagyou(4, 10, SelSagyouID(4, 10, "内容")); }},
      {"Hosoku",
       [&] {
         // After the insert, the first row of SelHosoku with 0 is the new phrase, and its ID
         // drives the update and the delete.
         return InsHosoku("補足") && SelHosoku(a, 0) && UpdHosoku(a.Long("ID"), "改") &&
                DelHosoku(a.Long("ID"));
       }},
      {"Anzen",
       [&] {
         return InsAnzen("安全") && SelAnzen(a, 0) && UpdAnzen(a.Long("ID"), "改") &&
                DelAnzen(a.Long("ID"));
       }},
      {"Hinsitu",
       [&] {
         return InsHinsitu("品質") && SelHinsituID("品質") > 0 && SelHinsitu(a, 0) &&
                UpdHinsitu(a.Long("ID"), "改");
       }},
      {"SelSijiNaiyou", [&] { return SelSijiNaiyou(a, 0); }},
      {"ClrSyokushuXL",
       [&] {
         // Clearing the three report-cell columns must leave the attendance cell of trade (1, 1)
         // Null.
         return ClrSyokushuXL(SyokushuXL::工事報告書) && ClrSyokushuXL(SyokushuXL::出面報告書) &&
                ClrSyokushuXL(SyokushuXL::任意帳票) && SelSyokushu(a, 1, 1) &&
                a.Field("XL出面報告書").IsNull();
       }},
      {"NisshiSyoshiki",
       [&] {
         // The format table is emptied and given one line, so the read-back must hold exactly one
         // row, with trade code 10.
         return DelNisshiSyoshiki() && InsNisshiSyoshiki(4, 1, 10) && SelNisshiSyoshiki(a) &&
                a.RecordCount() == 1 && a.Long("職種CD") == 10;
       }},
  };
  for (const auto& [name, call] : calls) {
    // The error is cleared before each call, so a failure is tied to that call. Each call must
    // both return true and record no error.
    ClearErr();
    EXPECT_TRUE(call()) << name << ": " << Err().description;
    EXPECT_EQ(Err().number, 0) << name << ": " << Err().description;
  }
}

// Every column of the cover lands where its name says; empty texts are
// NULL and the picture is left alone.
TEST_F(SiteTest, TheCoverWritesEveryColumnByName) {
  // The tag makes the insert and the update write different values. Each header value embeds its
  // own column name, and 搬入台数 is n*10 plus the tag length: 11, 21… for "a" and 12, 22… for "bb".
  auto fill = [](const std::string& tag) {
    HyoushiRow r;
    r.棟区分 = 5;
    for (int i = 0; i < HyoushiRow::kHeaders; ++i)
      r.header[i] = tag + HyoushiRow::HeaderColumns()[i];
    for (int n = 1; n <= HyoushiRow::kHan; ++n) {
      const std::string k = tag + std::to_string(n);
      r.han[n - 1] = {"業" + k,   "時自" + k, "分自" + k,
                      "時至" + k, "分至" + k, n * 10 + static_cast<int>(tag.size()),
                      "揚" + k,   "担" + k};
    }
    for (int n = 1; n <= HyoushiRow::kGyouji; ++n) {
      const std::string k = tag + std::to_string(n);
      r.gyouji[n - 1] = {"行" + k, "時自" + k, "分自" + k, "時至" + k, "分至" + k, "指" + k};
    }
    return r;
  };
  // Columns are read back by family name plus line number, for example 搬入業者 + "3". A value written
  // under the wrong number then mismatches.
  auto check = [](const HyoushiRow& r) {
    Recordset rs;
    ASSERT_TRUE(SelHyoushi(rs, 5));
    ASSERT_FALSE(rs.Eof());
    for (int i = 0; i < HyoushiRow::kHeaders; ++i)
      EXPECT_EQ(rs.Text(HyoushiRow::HeaderColumns()[i]), r.header[i]);
    for (int n = 1; n <= HyoushiRow::kHan; ++n) {
      const auto& h = r.han[n - 1];
      const std::string k = std::to_string(n);
      const std::pair<const char*, std::string> texts[] = {
          {"搬入業者", h.搬入業者}, {"搬入時自", h.搬入時自}, {"搬入分自", h.搬入分自},
          {"搬入時至", h.搬入時至}, {"搬入分至", h.搬入分至}, {"揚重機等", h.揚重機等},
          {"担当者", h.担当者}};
      for (const auto& [family, want] : texts)
        EXPECT_EQ(rs.Text(family + k), want) << family << n;
      // The delivery count must be stored as a Long, not as text.
      EXPECT_EQ(rs.Field("搬入台数" + k).kind(), Value::Kind::Long);
      EXPECT_EQ(rs.Long("搬入台数" + k), h.搬入台数);
    }
    for (int n = 1; n <= HyoushiRow::kGyouji; ++n) {
      const auto& g = r.gyouji[n - 1];
      const std::string k = std::to_string(n);
      const std::pair<const char*, std::string> texts[] = {
          {"本日行事", g.本日行事}, {"行事時自", g.行事時自}, {"行事分自", g.行事分自},
          {"行事時至", g.行事時至}, {"行事分至", g.行事分至}, {"指示事項", g.指示事項}};
      for (const auto& [family, want] : texts)
        EXPECT_EQ(rs.Text(family + k), want) << family << n;
    }
  };
  const HyoushiRow first = fill("a");
  ASSERT_TRUE(InsHyoushi(first));
  check(first);
  // The picture bytes are written directly, not through AppSql, so the update below must leave
  // them untouched.
  ASSERT_TRUE(DataDb.Execute("UPDATE [作業指示書表紙] SET [作業所平面図]=? WHERE [棟区分]=5",
                             {std::vector<uint8_t>{1, 2, 3}}));
  HyoushiRow second = fill("bb");
  // The cleared fourth header, read back as 環境目標1, and the sixth event's instruction must become
  // Null.
  second.header[3].clear();
  second.gyouji[5].指示事項.clear();
  ASSERT_TRUE(UpdHyoushi(second));
  check(second);
  Recordset rs;
  ASSERT_TRUE(SelHyoushi(rs, 5));
  EXPECT_TRUE(rs.Field("環境目標1").IsNull());
  EXPECT_TRUE(rs.Field("指示事項6").IsNull());
  EXPECT_EQ(rs.Field("作業所平面図").AsBytes(), std::vector<uint8_t>({1, 2, 3}));
}

// Every one of the sixteen settings columns is written and read back.
TEST_F(SiteTest, AllSixteenSettingsColumnsRoundTrip) {
  SyokiSettei s;
  s.工事名称 = "（仮称）港南三丁目計画";
  s.記録開始日 = "2024/04/01";
  s.マスタＤＢ名 = "/site/Master.accdb";
  s.日報ＤＢ名 = "/site/Nippou.accdb";
  s.工事報告書ファイル名 = "/site/工事報告書.xlsx";
  s.日誌シート名 = "3工事日誌";
  s.進捗シート名 = "4-1 工事進捗説明書";
  s.出面報告書ファイル名 = "/site/出面報告書.xlsx";
  s.出面報告書シート名 = "出面報告書";
  s.任意帳票ファイル名 = "/site/任意.xlsx";
  s.任意帳票シート名 = "工事完了報告";
  s.棟別指示 = 1;
  s.地下 = 2;
  s.地上 = 14;
  s.任意セル = "B5";
  s.最終セル = "B38";
  // Thirteen text columns and three numbers make the sixteen columns.
  ASSERT_TRUE(UpdSyokiSettei(s));
  Recordset rs;
  ASSERT_TRUE(SelSyokiSettei(rs));
  const std::pair<const char*, std::string> texts[] = {
      {"工事名称", s.工事名称},
      {"記録開始日", s.記録開始日},
      {"マスタＤＢ名", s.マスタＤＢ名},
      {"日報ＤＢ名", s.日報ＤＢ名},
      {"工事報告書ファイル名", s.工事報告書ファイル名},
      {"日誌シート名", s.日誌シート名},
      {"進捗シート名", s.進捗シート名},
      {"出面報告書ファイル名", s.出面報告書ファイル名},
      {"出面報告書シート名", s.出面報告書シート名},
      {"任意帳票ファイル名", s.任意帳票ファイル名},
      {"任意帳票シート名", s.任意帳票シート名},
      {"任意セル", s.任意セル},
      {"最終セル", s.最終セル}};
  for (const auto& [column, value] : texts)
    EXPECT_EQ(rs.Text(column), value) << column;
  EXPECT_EQ(rs.Long("棟別指示"), 1);
  EXPECT_EQ(rs.Long("地下"), 2);
  EXPECT_EQ(rs.Long("地上"), 14);
  // And all sixteen back to empty: Null, read as empty texts and zeros.
  ASSERT_TRUE(UpdSyokiSettei(SyokiSettei{}));
  ASSERT_TRUE(SelSyokiSettei(rs));
  for (const auto& [column, value] : texts)
    EXPECT_TRUE(rs.Field(column).IsNull()) << column;
  EXPECT_EQ(rs.Long("棟別指示") + rs.Long("地下") + rs.Long("地上"), 0);
}

// Statements live in the data store alone: no source of a screen, report,
// the shell or the command line holds SQL text in a string literal.
TEST(SqlText, NoStatementOutsideTheDataStore) {
  namespace fs = std::filesystem;
  // Only these source folders are scanned. Each keyword ends in a space or a second word, so an
  // identifier merely containing one is not taken as a statement.
  const char* const folders[] = {"app",    "charts",   "common",   "instruction",
                                 "main",   "masters",  "reportui", "reports",
                                 "search", "settings", "tools",    "worklog"};
  const char* const keywords[] = {"SELECT ", "INSERT INTO", "DELETE FROM", "UPDATE "};
  std::vector<std::string> found;
  int files = 0;
  for (const char* folder : folders) {
    for (const auto& entry :
         fs::recursive_directory_iterator(fs::path(KORVA_SOURCE_DIR) / folder)) {
      const std::string ext = entry.path().extension().string();
      if (!entry.is_regular_file() || (ext != ".cpp" && ext != ".h")) continue;
      ++files;
      std::ifstream in(entry.path());
      std::string line;
      for (int number = 1; std::getline(in, line); ++number) {
        // The texts between quotes: every other piece of the line.
        size_t open = line.find('"');
        while (open != std::string::npos) {
          const size_t close = line.find('"', open + 1);
          if (close == std::string::npos) break;
          const std::string literal = line.substr(open + 1, close - open - 1);
          for (const char* k : keywords)
            if (literal.find(k) != std::string::npos)
              found.push_back(entry.path().string() + ":" + std::to_string(number) + ": " +
                              literal);
          open = line.find('"', close + 1);
        }
      }
    }
  }
  // More than 100 files must have been read. Otherwise a wrong source folder would make the empty
  // list pass without checking anything.
  EXPECT_GT(files, 100);
  EXPECT_TRUE(found.empty()) << ::testing::PrintToString(found);
}
