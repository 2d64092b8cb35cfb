// The blank files and the demo product folder that korva-cli writes.
#include <cstdlib>

#include "common/ini_file.h"
#include "data/app_sql.h"
#include "data/demo_site.h"
#include "data/engine/errinfo.h"
#include "data/syokushu_upgrade.h"
#include "fixture.h"

using namespace korva;

namespace {

int64_t Count(engine::Database& db, const std::string& sql) {
  engine::Value v;
  EXPECT_TRUE(db.QueryValue(v, sql)) << sql;
  return v.AsLong();
}

}  // namespace

TEST(BlankDatabases, HoldEveryTableTheSingleRowsAndTheFixedMasters) {
  test::TempDir dir;
  ASSERT_TRUE(MakeBlankDatabases(dir.File("MST")));
  engine::Database data, master;
  ASSERT_TRUE(data.Open(dir.File("MST/Nippou.accdb")));
  ASSERT_TRUE(master.Open(dir.File("MST/Master.accdb")));
  for (const char* t : {"初期設定", "管理情報", "棟名", "作業日誌", "連続入力", "作業指示書",
                        "作業指示書表紙", "積算数量"})
    EXPECT_TRUE(data.TableExists(t)) << t;
  EXPECT_EQ(Count(data, "SELECT count(*) FROM 初期設定 WHERE ID=0"), 1);
  EXPECT_EQ(Count(data, "SELECT count(*) FROM 管理情報 WHERE ID=0"), 1);
  // Physical column order of the positional tables.
  // The row version comes last, after every positional column.
  EXPECT_EQ(data.FieldCount("作業日誌"), 6 + 4 * 7 + 7 + 10 + 3 + 1);
  auto cover = data.FieldNames("作業指示書表紙");
  ASSERT_EQ(cover.size(), 120u);
  EXPECT_EQ(cover[119], "版");
  EXPECT_EQ(cover[10], "搬入業者1");
  EXPECT_EQ(cover[17 + 8 * 8], "担当者9");
  EXPECT_EQ(cover[82], "本日行事1");
  EXPECT_EQ(cover[87 + 6 * 5], "指示事項6");
  EXPECT_EQ(cover[118], "作業所平面図");
  auto log = data.FieldNames("作業日誌");
  EXPECT_EQ(log[6], "人工1");
  EXPECT_EQ(log[12], "表示1");
  EXPECT_EQ(log[log.size() - 2], "主な作業3");
  EXPECT_EQ(data.FieldNames("連続入力")[10], "人工2");
  EXPECT_EQ(data.FieldNames("作業指示書")[12], "安全留意点1");
  EXPECT_EQ(data.FieldNames("積算数量")[6], "FFG");
  EXPECT_EQ(Count(master, "SELECT count(*) FROM 階マスタ"), 40);
  engine::Value floor;
  ASSERT_TRUE(master.QueryValue(floor, "SELECT 階 FROM 階マスタ WHERE ID=37"));
  EXPECT_EQ(floor.AsText(), "30F");
  EXPECT_EQ(Count(master,
                  "SELECT count(*) FROM 職種 WHERE (工種CD=10 AND 職種CD IN (63, 64)) "
                  "OR (工種CD=11 AND 職種CD=65)"),
            3);
  EXPECT_EQ(Count(master, "SELECT 職種CD FROM 作業日誌書式 ORDER BY 工種CD DESC, 行番 DESC"), 65);
  EXPECT_EQ(Count(master, "SELECT count(*) FROM 作業日誌書式"),
            Count(master, "SELECT sum(行数) FROM 工種"));
  for (const char* t : {"単位", "指示", "安全留意点", "品質留意点", "補足"})
    EXPECT_GT(Count(master, std::string("SELECT count(*) FROM ") + t), 0) << t;
  // Blank files are never overwritten.
  EXPECT_FALSE(MakeBlankDatabases(dir.File("MST")));
}

TEST(DemoSite, BuildsAProductFolderWithARealisticSite) {
  test::TempDir dir;
  DemoOptions opt;
  opt.name = "テスト作業所";
  opt.months = 2;
  opt.lastDay = "2025/08/03";  // a Sunday: the site rests
  ASSERT_TRUE(MakeDemoSite(dir.File("コルバ"), opt));
  std::string ini = dir.File("コルバ/SYSTEM/Korva.ini");
  std::string data, master;
  ASSERT_TRUE(GetIniString("DB", "Data", ini, data));
  ASSERT_TRUE(GetIniString("DB", "Master", ini, master));
  EXPECT_EQ(data, dir.File("コルバ/作業所/テスト作業所/Nippou.accdb"));
  EXPECT_EQ(master, dir.File("コルバ/作業所/テスト作業所/Master.accdb"));
  for (const char* f : {"MST/Nippou.accdb", "MST/Master.accdb", "FILE", "TEMP"})
    EXPECT_TRUE(std::filesystem::exists(dir.File("コルバ/") + f)) << f;
  auto& d = DataDb;
  EXPECT_EQ(Count(d, "SELECT count(*) FROM 棟名"), 2);
  EXPECT_EQ(Count(d, "SELECT count(DISTINCT 工種CD) FROM 作業日誌 WHERE 工種CD BETWEEN 4 AND 8"),
            5);
  EXPECT_GT(Count(d, "SELECT count(*) FROM 作業日誌 WHERE 工種CD=10 AND 職種CD=63"), 40);
  EXPECT_GT(Count(d, "SELECT count(*) FROM 作業日誌 WHERE 常傭1=1"), 0);
  EXPECT_GT(Count(d, "SELECT count(*) FROM 作業日誌 WHERE 大型>0"), 0);
  EXPECT_GT(Count(d, "SELECT count(*) FROM 作業日誌 WHERE 工種CD=11 AND メモ1 IS NOT NULL"), 0);
  EXPECT_GT(Count(d, "SELECT count(*) FROM 作業日誌 WHERE 主な作業1 IS NOT NULL"), 0);
  // Weather and memos live only on the day-information rows.
  EXPECT_EQ(Count(d, "SELECT count(*) FROM 作業日誌 WHERE 工種CD<>11 AND 天候 IS NOT NULL"), 0);
  EXPECT_GT(Count(d, "SELECT count(*) FROM 作業指示書"), 0);
  EXPECT_EQ(Count(d, "SELECT count(*) FROM 作業指示書表紙"), 2);
  EXPECT_GT(Count(d, "SELECT count(*) FROM 積算数量"), 0);
  EXPECT_GT(Count(d, "SELECT count(*) FROM 連続入力"), 0);
  // The last recorded day is the last day the log holds, not the day asked
  // for when the site did not work then.
  engine::Value last, newest;
  ASSERT_TRUE(d.QueryValue(last, "SELECT 最終記録日 FROM 管理情報"));
  ASSERT_TRUE(
      d.QueryValue(newest, "SELECT max(日付) FROM 作業日誌", {}, engine::Value::Kind::Date));
  EXPECT_EQ(last.AsText(), "2025/08/02");
  EXPECT_EQ(newest.AsText(), last.AsText());
  // Without the sample workbooks beside the program there are no report
  // items to put the trades on.
  EXPECT_EQ(Count(MasterDb,
                  "SELECT count(*) FROM 職種 WHERE XL工事報告書 IS NOT NULL OR "
                  "XL出面報告書 IS NOT NULL OR XL任意帳票 IS NOT NULL"),
            0);
  EXPECT_GT(Count(MasterDb, "SELECT count(*) FROM 業者"), 40);
  EXPECT_EQ(GetSyokushuFieldCount(), 6);
  DataDb.Close();
  MasterDb.Close();
}

// With the samples beside the program the site keeps its own copies, the
// attendance form in a folder of its own (its working file "出面報告書"
// lies in the site folder), and each trade goes to the item of the same
// meaning in each workbook; a trade without one stays off that report.
TEST(DemoSite, PutsEachTradeOnTheReportItemOfTheSameMeaning) {
  test::TempDir dir;
  const std::filesystem::path product = dir.path() / "コルバ";
  std::filesystem::create_directories(product / "SYSTEM");
  for (const char* book : {"出面報告書.xlsx", "工事報告書.xlsx", "工事完了報告会.xlsx"})
    std::filesystem::copy_file(std::filesystem::path(KORVA_TEMPLATE_DIR) / book,
                               product / "SYSTEM" / book);
  DemoOptions opt;
  opt.months = 1;
  opt.lastDay = "2025/03/31";
  ASSERT_TRUE(MakeDemoSite(product.string(), opt));
  const std::filesystem::path site = product / "作業所" / "デモ作業所";
  engine::Recordset rs;
  ASSERT_TRUE(AppSql::SelSyokiSettei(rs));
  EXPECT_EQ(rs.Text("出面報告書ファイル名"), (site / "様式" / "出面報告書.xlsx").string());
  EXPECT_EQ(rs.Text("出面報告書シート名"), "出面報告書");
  EXPECT_EQ(rs.Text("工事報告書ファイル名"), (site / "工事報告書.xlsx").string());
  EXPECT_EQ(rs.Text("任意帳票ファイル名"), (site / "工事完了報告会.xlsx").string());
  EXPECT_TRUE(std::filesystem::is_regular_file(site / "様式" / "出面報告書.xlsx"));
  rs.Close();

  // Codes: construction B6 = item 1, attendance C8 = item 1, free-form B5 = item 1.
  const struct {
    int 工種CD, 職種CD;
    const char *construction, *attendance, *freeForm;
  } trades[] = {
      {1, 1, "B6", "C8", "B5"},      // 鳶工: とび・土工
      {2, 5, "B6", "C8", "B5"},      // 土工: とび・土工
      {4, 11, "B7", "C9", "B6"},     // 鉄筋工
      {4, 10, "B8", "C10", "B7"},    // 型枠大工
      {1, 2, "B25", "C27", "B24"},   // 仮設電気工: 電気設備工
      {8, 34, "B25", "C27", "B24"},  // 電気工: 電気設備工
      {1, 3, "B36", "", ""},  // 揚重運転工: クレーンオペ, beyond the two shorter tables
      {10, 63, "B32", "", "B31"},  // 警備員
      {3, 8, "", "", ""},          // 杭工: no such item
      {11, 65, "", "", ""},        // 社員
  };
  for (const auto& t : trades) {
    SCOPED_TRACE(t.職種CD);
    ASSERT_TRUE(AppSql::SelSyokushu(rs, t.工種CD, t.職種CD));
    ASSERT_FALSE(rs.Eof());
    EXPECT_EQ(rs.Text("XL工事報告書"), t.construction);
    EXPECT_EQ(rs.Text("XL出面報告書"), t.attendance);
    EXPECT_EQ(rs.Text("XL任意帳票"), t.freeForm);
    rs.Close();
  }
  DataDb.Close();
  MasterDb.Close();
}

// A site path the settings file could not give back whole is refused before
// anything is made.
TEST(DemoSite, RefusesAFolderTooDeepForTheSettingsFile) {
  test::TempDir dir;
  std::string deep = dir.File(std::string(60, 'd') + "/" + std::string(60, 'e'));
  DemoOptions opt;
  opt.months = 1;
  ClearErr();
  EXPECT_FALSE(MakeDemoSite(deep, opt));
  EXPECT_NE(Err().description.find("127バイト"), std::string::npos) << Err().description;
  EXPECT_FALSE(std::filesystem::exists(deep));
  EXPECT_FALSE(DataDb.IsOpen());
}
