// The blank files and the demo product folder that korva-cli writes.
#include <cstdlib>

#include "common/ini_file.h"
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
  EXPECT_EQ(data.FieldCount("作業日誌"), 6 + 4 * 7 + 7 + 10 + 3);
  auto cover = data.FieldNames("作業指示書表紙");
  ASSERT_EQ(cover.size(), 119u);
  EXPECT_EQ(cover[10], "搬入業者1");
  EXPECT_EQ(cover[17 + 8 * 8], "担当者9");
  EXPECT_EQ(cover[82], "本日行事1");
  EXPECT_EQ(cover[87 + 6 * 5], "指示事項6");
  EXPECT_EQ(cover[118], "作業所平面図");
  auto log = data.FieldNames("作業日誌");
  EXPECT_EQ(log[6], "人工1");
  EXPECT_EQ(log[12], "表示1");
  EXPECT_EQ(log.back(), "主な作業3");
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
  // Attendance codes count from C8, the first item of the workbook.
  engine::Value first;
  ASSERT_TRUE(
      MasterDb.QueryValue(first, "SELECT XL出面報告書 FROM 職種 WHERE 工種CD=1 AND 職種CD=1"));
  EXPECT_EQ(first.AsText(), "C8");
  EXPECT_EQ(Count(MasterDb, "SELECT count(*) FROM 職種 WHERE XL出面報告書 IS NOT NULL"), 24);
  EXPECT_EQ(Count(MasterDb, "SELECT count(*) FROM 職種 WHERE XL出面報告書='C31'"), 1);
  EXPECT_EQ(Count(MasterDb, "SELECT count(*) FROM 職種 WHERE XL出面報告書='C7'"), 0);
  EXPECT_GT(Count(MasterDb, "SELECT count(*) FROM 業者"), 40);
  EXPECT_EQ(GetSyokushuFieldCount(), 6);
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
