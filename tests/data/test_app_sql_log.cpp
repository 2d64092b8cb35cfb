// AppSql of the work log's writes and side views: the update modes, day and
// trade deletion, completed-works totals, breakdown and floor sums, the
// continuous input and the instruction rows.
#include "fixture.h"

using namespace korva;
using namespace korva::AppSql;
using engine::Currency;
using korva::test::SiteTest;

namespace {

// Turns literal decimal text into Currency. The parsed result is dereferenced, so callers pass
// only well-formed numbers.
Currency C(const char* s) {
  return *Currency::Parse(s);
}

// Each tuple fills the next 入力 slot with man-days, 常傭, floor and content, and marks the slot shown
// (表示 1). Its man-days are added to 人工合計, so one tuple of "1.5" gives a total of 1.5.
NisshiRow Entry(int kousyu, int syokushu, const char* day,
                std::initializer_list<std::tuple<const char*, int, const char*, const char*>> e) {
  NisshiRow r;
  r.日付 = day;
  r.工種CD = kousyu;
  r.職種CD = syokushu;
  int n = 0;
  for (const auto& [ninku, jouyou, kai, naiyou] : e) {
    auto& x = r.入力[n++];
    x.人工 = C(ninku);
    x.常傭 = jouyou;
    x.階 = kai;
    x.内容 = naiyou;
    x.表示 = 1;
    r.人工合計 += x.人工;
  }
  return r;
}

}  // namespace

TEST_F(SiteTest, UpdateModesTouchOnlyTheirColumns) {
  auto r = Entry(11, 65, "2024/05/01", {{"1", 0, "", "施工管理"}});
  r.メモ[0] = "安全パトロール";
  r.主な作業[0] = "3F 型枠";
  ASSERT_TRUE(InsNisshi(r));
  NisshiRow v = r;
  v.天候 = "雨";
  v.最高気温 = 18;
  v.特殊 = 2;
  v.メモ[0] = "";
  v.メモ[9] = "十行目";
  v.主な作業[0] = "変更";
  v.業者名 = "変更業者";
  // Vehicles writes 特殊 and 天候 but leaves メモ1 and 業者名. Memo and Daily then write the memos and the
  // contractor, leaving 主な作業1 until MainWorks writes it.
  ASSERT_TRUE(UpdNisshi(NisshiMode::Vehicles, v));
  Recordset rs;
  ASSERT_TRUE(SelNisshi(rs, 0, "2024/05/01", 11, 65, false));
  EXPECT_EQ(rs.Long("特殊"), 2);
  EXPECT_EQ(rs.Text("天候"), "雨");
  EXPECT_EQ(rs.Text("メモ1"), "安全パトロール");
  EXPECT_EQ(rs.Text("業者名"), "");
  ASSERT_TRUE(UpdNisshi(NisshiMode::Memo, v));
  ASSERT_TRUE(UpdNisshi(NisshiMode::Daily, v));
  ASSERT_TRUE(SelNisshi(rs, 0, "2024/05/01", 11, 65, false));
  // The emptied memo text is stored as Null.
  EXPECT_TRUE(rs.Field("メモ1").IsNull());
  EXPECT_EQ(rs.Text("メモ10"), "十行目");
  EXPECT_EQ(rs.Text("業者名"), "変更業者");
  EXPECT_EQ(rs.Text("主な作業1"), "3F 型枠");
  ASSERT_TRUE(UpdNisshi(NisshiMode::MainWorks, v));
  ASSERT_TRUE(SelNisshi(rs, 0, "2024/05/01", 11, 65, false));
  EXPECT_EQ(rs.Text("主な作業1"), "変更");
}

TEST_F(SiteTest, DayDeletionAndTradeErasureStayInTheirBuildingAndDay) {
  // Eight rows: buildings 0 and 1, two days, trades 4-10 and 10-63. Erasing 4-10 of building 1 on
  // 05/01 removes 1 row, and deleting building 0's 05/02 removes 2, which leaves 5.
  for (int b : {0, 1})
    for (const char* day : {"2024/05/01", "2024/05/02"})
      for (int s : {10, 63}) {
        auto r = Entry(s == 63 ? 10 : 4, s, day, {{"1", 0, "", "x"}});
        r.棟区分 = b;
        ASSERT_TRUE(InsNisshi(r));
      }
  ASSERT_TRUE(DelNisshiSyokushu(1, "2024/05/01", 4, 10));
  ASSERT_TRUE(DelNisshi(0, "2024/05/02"));
  engine::Value n;
  ASSERT_TRUE(DataDb.QueryValue(n, "SELECT count(*) FROM 作業日誌"));
  EXPECT_EQ(n.AsLong(), 8 - 1 - 2);
}

TEST_F(SiteTest, CompletedWorksTotalTheTradesOutsideTheFormat) {
  // 4-10 and 11-65 are in the format; 4-77 and 5-78 are outside it. On 05/02 only 5-78 counts (0.5
  // man-days, 大型 2). The cumulative total adds 4-77's 1.5, giving 2. Before any row the day is
  // empty and the cumulative sum is Null.
  const SyoshikiJoken joken = {{4, 10}, {11, 65}};
  auto in = Entry(4, 10, "2024/05/02", {{"3", 0, "", "配筋"}});
  auto out1 = Entry(4, 77, "2024/05/01", {{"1.5", 0, "", "撤去"}});
  auto out2 = Entry(5, 78, "2024/05/02", {{"0.5", 0, "", "撤去"}});
  out2.大型 = 2;
  for (const auto& r : {in, out1, out2})
    ASSERT_TRUE(InsNisshi(r));
  Recordset day, cum;
  ASSERT_TRUE(SumKanryou(day, cum, 0, "2024/05/02", joken));
  ASSERT_FALSE(day.Eof());
  EXPECT_EQ(day.Cur("人工合計の合計"), C("0.5"));
  EXPECT_EQ(day.Long("大型の合計"), 2);
  EXPECT_EQ(cum.Cur("人工合計の合計"), C("2"));
  ASSERT_TRUE(SumKanryou(day, cum, 0, "2024/04/30", joken));
  EXPECT_TRUE(day.Eof());
  EXPECT_TRUE(cum.Field("人工合計の合計").IsNull());
}

TEST_F(SiteTest, BreakdownAndFloorSumsLeaveOutDayLabour) {
  ASSERT_TRUE(InsNisshi(
      Entry(4, 10, "2024/05/01", {{"2", 0, "3F", "型枠建込み"}, {"1", 1, "3F", "型枠建込み"}})));
  ASSERT_TRUE(InsNisshi(
      Entry(4, 10, "2024/05/02", {{"2", 0, "3F", "型枠建込み"}, {"0.5", 0, "4F", "墨出し"}})));
  Recordset rs;
  ASSERT_TRUE(SumNaiyou(rs, "0", 10));
  std::map<std::string, Currency> byText;
  for (; !rs.Eof(); rs.MoveNext())
    byText[rs.Text("階") + rs.Text("内容")] += rs.Cur("人工内訳合計");
  EXPECT_EQ(byText["3F型枠建込み"], C("5"));
  EXPECT_EQ(byText["4F墨出し"], C("0.5"));
  // The 3F floor sum is 4: both days' 2, without the 1 entered with 常傭 1. All floors give 4.5,
  // while the breakdown's 3F rows total 5.
  EXPECT_EQ(SumNinkuKai("0", 10, "3F"), C("4"));
  EXPECT_EQ(SumNinkuKai("0", 10, ""), C("4.5"));
  EXPECT_EQ(SumNinkuKai("0", 99, ""), Currency());
  ASSERT_TRUE(SelNaiyouDay(rs, "0", "2024/05/02"));
  EXPECT_EQ(rs.RecordCount(), 2u);
  ASSERT_TRUE(SelNaiyouList(rs, 4, 10));
  EXPECT_EQ(rs.RecordCount(), 2u);
}

TEST_F(SiteTest, ContinuousInputRowsUpdateAndInsert) {
  RenzokuRow r;
  r.棟区分 = 2;
  r.工種CD = 10;
  r.職種CD = 63;
  r.業者名 = "警備会社";
  r.人工合計 = C("2");
  r.入力[0].人工 = C("2");
  r.入力[0].内容 = "場内警備";
  ASSERT_TRUE(InsRenzoku(r));
  // A second insert for building 2 and trade 10-63 fails; UpdRenzoku then replaces 業者名 on the one
  // row.
  EXPECT_FALSE(InsRenzoku(r));  // one row per building and trade
  r.業者名 = "新警備会社";
  ASSERT_TRUE(UpdRenzoku(r));
  Recordset rs;
  ASSERT_TRUE(SelRenzoku(rs, 2, 10, 63));
  ASSERT_EQ(rs.RecordCount(), 1u);
  EXPECT_EQ(rs.Text("業者名"), "新警備会社");
  EXPECT_EQ(rs.Cur("人工1"), C("2"));
}

TEST_F(SiteTest, InstructionRowsInTheirThreeModes) {
  SijiRow r;
  r.棟区分 = 1;
  r.工種CD = 4;
  r.職種CD = 10;
  r.業者名 = "型枠工業";
  r.責任者 = "佐藤";
  r.予定人工 = C("6");
  r.入力[0] = {"3F", "柱", "型枠建込み", "通り確認", 2, "開口部の養生確認", "朝礼で周知"};
  ASSERT_TRUE(InsSiji(r));
  EXPECT_EQ(CntSiji(1, 4, 10), 1);
  SijiRow log = r;
  log.入力[0].階 = "4F";
  log.入力[0].内容コメント = "変更されない";
  log.責任者 = "変更されない";
  // Log mode writes the floor but not 内容コメント or 責任者. Full writes 責任者 but leaves the floor. Clear
  // keeps the row counted but no longer listed.
  ASSERT_TRUE(UpdSiji(SijiMode::Log, log));
  Recordset rs;
  ASSERT_TRUE(SelSiji(rs, 1, 0, 0));
  EXPECT_EQ(rs.Text("階1"), "4F");
  EXPECT_EQ(rs.Text("内容コメント1"), "通り確認");
  EXPECT_EQ(rs.Text("責任者"), "佐藤");
  SijiRow full = r;
  full.入力[0].階 = "9F";
  full.責任者 = "鈴木";
  ASSERT_TRUE(UpdSiji(SijiMode::Full, full));
  ASSERT_TRUE(SelSiji(rs, 1, 4, 10));
  EXPECT_EQ(rs.Text("階1"), "4F");
  EXPECT_EQ(rs.Text("責任者"), "鈴木");
  ASSERT_TRUE(UpdSiji(SijiMode::Clear, {}));
  ASSERT_TRUE(SelSiji(rs, 1, 4, 10));
  EXPECT_TRUE(rs.Eof());  // planned man-days 0: not listed
  EXPECT_EQ(CntSiji(1, 4, 10), 1);
}
