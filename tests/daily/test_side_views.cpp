// The main works dialog and the three read-only side views on small
// hand-made logs.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>

#include "app/grid/grid.h"
#include "app/widgets/combo_box.h"
#include "app/widgets/number_box.h"
#include "daily/daily_fixture.h"
#include "worklog/b060_breakdown.h"
#include "worklog/b070_productivity.h"
#include "worklog/b080_main_works.h"
#include "worklog/b090_cumulative_deliveries.h"

namespace korva::test {
namespace {

// The day of every main-works case, and the day up to which deliveries are summed.
constexpr const char* kDay = "2024/05/10";

using SideViewTest = DailyTest;

// Flattens the grid to one string per row, with cells joined by '|'. Grid indices are 1-based and
// the column comes first; an empty grid gives an empty vector.
std::vector<std::string> Rows(const Grid& sp) {
  std::vector<std::string> rows;
  for (int r = 1; r <= sp.MaxRows(); ++r) {
    std::string row;
    for (int c = 1; c <= sp.MaxCols(); ++c)
      row += (c > 1 ? "|" : "") + sp.GetText(c, r).toStdString();
    rows.push_back(row);
  }
  return rows;
}

// Selects the whole grid and triggers the single copy action of the edit menu. The clipboard then
// holds tab-separated cells with CRLF after each row.
void CopyAll(Grid& sp, QMenu* menu) {
  sp.SetSelection(1, 1, sp.MaxCols(), sp.MaxRows());
  ASSERT_EQ(menu->title(), "編集(&E)");
  ASSERT_EQ(menu->actions().size(), 1);
  EXPECT_EQ(menu->actions()[0]->text(), "ｺﾋﾟｰ(&C)");
  menu->actions()[0]->trigger();
}

// ---- Main works ----

TEST_F(SideViewTest, MainWorksOfADayWithoutRowsCreateTheDayInformationRow) {
  // Set beforehand so the test can see a successful save clear it.
  NippouEntered = true;
  B080_主な作業 dlg(nullptr, 1, kDay);
  ASSERT_TRUE(dlg.Load());
  // Loading alone records the dialog's day as the last day.
  EXPECT_EQ(LastRecordDay, kDay);
  // With no log rows that day, there are no contents to offer, and the weather defaults to 晴 out
  // of 11 choices.
  EXPECT_EQ(dlg.cmbSagyou(0)->count(), 0);
  EXPECT_EQ(dlg.cmbTenki()->currentText(), "晴");
  EXPECT_EQ(dlg.cmbTenki()->count(), 11);
  EXPECT_FALSE(dlg.RowExists());
  // The leading full-width space and the trailing space are trimmed on save.
  dlg.cmbSagyou(0)->SetText("　基礎配筋検査 ");
  // Index 2 of the weather list is saved as 曇.
  dlg.cmbTenki()->setCurrentIndex(2);
  ASSERT_TRUE(dlg.imMax()->SetValue(28));
  ASSERT_TRUE(dlg.imMin()->SetValue(-3));
  dlg.Confirm();
  ASSERT_EQ(dlg.Result(), -1);
  EXPECT_FALSE(NippouEntered);
  auto rs = DayRow(1, kDay, 11, 65);
  ASSERT_FALSE(rs.Eof());
  EXPECT_EQ(rs.Text("主な作業1"), "基礎配筋検査");
  EXPECT_EQ(rs.Text("主な作業2"), "");
  EXPECT_EQ(rs.Text("天候"), "曇");
  EXPECT_EQ(rs.Long("最高気温"), 28);
  EXPECT_EQ(rs.Long("最低気温"), -3);
  // The new day-information row carries no man-days.
  EXPECT_EQ(rs.Cur("人工合計"), engine::Currency());
}

TEST_F(SideViewTest, MainWorksOfAnExistingRowOfferTheDaysContents) {
  Insert(Row(1, kDay, 4, 20, "山田", {{"1", "3F", "東", "型枠組立"}, {"1", "", "", ""}}));
  Insert(Row(1, kDay, 5, 30, "佐藤", {{"2", "2F", "", "配筋"}}));
  Insert(Row(2, kDay, 5, 30, "別棟", {{"2", "9F", "", "別棟作業"}}));
  // The day-information row has man-days but no content of its own. Its blank weather is meant to
  // leave the choice empty.
  AppSql::NisshiRow info = Row(1, kDay, 11, 65, "", {{"5"}});
  info.天候 = "";
  info.最高気温 = 18;
  info.主な作業[1] = "配筋";
  Insert(info);

  B080_主な作業 dlg(nullptr, 1, kDay);
  ASSERT_TRUE(dlg.Load());
  // Offered contents are floor, part and content joined, one per entry of building 1 with a
  // content. Building 2 and the blank entry are left out.
  ASSERT_EQ(dlg.cmbSagyou(2)->count(), 2);
  EXPECT_EQ(dlg.cmbSagyou(2)->itemText(0), "2F配筋");
  EXPECT_EQ(dlg.cmbSagyou(2)->itemText(1), "3F東型枠組立");
  EXPECT_EQ(dlg.cmbSagyou(1)->Text(), "配筋");
  EXPECT_EQ(dlg.cmbTenki()->currentIndex(), -1);  // a blank weather chooses none
  EXPECT_EQ(dlg.imMax()->text(), "18");
  // Choosing list item 1 stores "3F東型枠組立" as main work 1.
  dlg.cmbSagyou(0)->SetListIndex(1);
  dlg.cmbTenki()->setCurrentIndex(0);
  dlg.Confirm();
  ASSERT_EQ(dlg.Result(), -1);
  // The existing row is updated in place: still one row for trade 65.
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [作業日誌] WHERE [職種CD]=65"), 1);
  auto rs = DayRow(1, kDay, 11, 65);
  EXPECT_EQ(rs.Text("主な作業1"), "3F東型枠組立");
  EXPECT_EQ(rs.Text("主な作業2"), "配筋");
  EXPECT_EQ(rs.Text("天候"), "晴");
  EXPECT_EQ(rs.Cur("人工1"), Cur("5"));  // the entries stay
}

TEST_F(SideViewTest, MainWorksSetTheLastDayEvenWhenClosedAndKeepOpenOnAFailedSave) {
  {
    // Closing without saving still records this day as the last day and writes no row.
    B080_主な作業 closed(nullptr, 1, "2024/06/01");
    ASSERT_TRUE(closed.Load());
    closed.cmdClose()->click();
    EXPECT_EQ(closed.Result(), 0);
  }
  EXPECT_EQ(LastRecordDay, "2024/06/01");
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [作業日誌]"), 0);
  B080_主な作業 dlg(nullptr, 1, kDay);
  ASSERT_TRUE(dlg.Load());
  EXPECT_EQ(LastRecordDay, kDay);
  // The data connection refuses writes, so the day-information insert fails. The dialog stays open
  // with its message, and the retry below succeeds.
  ASSERT_TRUE(DataDb.Execute("PRAGMA query_only=1"));
  dlg.Confirm();
  EXPECT_EQ(dlg.Result(), 0);
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"作業日誌テーブルの追加に失敗しました."});
  ASSERT_TRUE(DataDb.Execute("PRAGMA query_only=0"));
  dlg.Confirm();
  EXPECT_EQ(dlg.Result(), -1);
}

TEST_F(SideViewTest, StoredWeatherOutsideTheListIsKept) {
  AppSql::NisshiRow info = Row(1, kDay, 11, 65, "", {});
  info.天候 = "晴れ時々曇り";
  Insert(info);
  B080_主な作業 dlg(nullptr, 1, kDay);
  ASSERT_TRUE(dlg.Load());
  // A stored weather that is not in the list is shown as text and saved back unchanged.
  EXPECT_EQ(dlg.cmbTenki()->currentText(), "晴れ時々曇り");
  dlg.Confirm();
  ASSERT_EQ(dlg.Result(), -1);
  EXPECT_EQ(DayRow(1, kDay, 11, 65).Text("天候"), "晴れ時々曇り");
}

// ---- Man-day breakdown ----

TEST_F(SideViewTest, BreakdownSumsEachEntryExactly) {
  // Entries 1 and 2 sum separately over the days: 0.1 + 0.2 = 0.3 each. The 05/03 entry sums to 0
  // and building 2 is another building.
  Insert(
      Row(1, "2024/05/01", 4, 20, "", {{"0.1", "1F", "東", "型枠"}, {"0.1", "1F", "東", "型枠"}}));
  Insert(
      Row(1, "2024/05/02", 4, 20, "", {{"0.2", "1F", "東", "型枠"}, {"0.2", "1F", "東", "型枠"}}));
  Insert(Row(1, "2024/05/03", 4, 20, "", {{"0", "2F", "", "解体"}}));
  Insert(Row(2, "2024/05/03", 4, 20, "", {{"7", "9F", "", "別棟"}}));
  B060_人工内訳 dlg(nullptr, 1, 20, "型枠大工", 3, {});
  ASSERT_TRUE(dlg.Load());
  // Equal sums of entries 1 and 2 stay two rows; a zero sum is left out.
  EXPECT_EQ(Rows(*dlg.spNaiyou()), (std::vector<std::string>{"1F東型枠|0.3", "1F東型枠|0.3"}));
  CopyAll(*dlg.spNaiyou(), dlg.CopyMenu());
  EXPECT_EQ(services.ClipboardText(), "1F東型枠\t0.3\r\n1F東型枠\t0.3\r\n");
}

// 31 half days give 31 × 0.5 = 15.5, and SumNinkuKai must agree with the grid.
TEST_F(SideViewTest, BreakdownOfAMonthOfHalfDays) {
  for (int d = 1; d <= 31; ++d) {
    char day[16];
    std::snprintf(day, sizeof day, "2024/05/%02d", d);
    Insert(Row(1, day, 4, 20, "", {{"0.5", "", "", "型枠"}}));
  }
  B060_人工内訳 dlg(nullptr, 1, 20, "型枠大工", 3, {});
  ASSERT_TRUE(dlg.Load());
  EXPECT_EQ(Rows(*dlg.spNaiyou()), std::vector<std::string>{"型枠|15.5"});
  EXPECT_EQ(AppSql::SumNinkuKai("1", 20, ""), Cur("15.5"));
}

// Before any rows, the completed-works view has no grid row.
TEST_F(SideViewTest, BreakdownOfTheCompletedWorks) {
  const AppSql::SyoshikiJoken joken = {{4, 20}};
  B060_人工内訳 empty(nullptr, 1, 0, "完了工事", B060_人工内訳::kKanryouRow, joken);
  ASSERT_TRUE(empty.Load());
  EXPECT_EQ(empty.spNaiyou()->MaxRows(), 0);
  Insert(Row(1, "2024/05/01", 4, 20, "", {{"3"}}));
  Insert(Row(1, "2024/05/01", 6, 40, "", {{"0.1"}}));
  Insert(Row(1, "2024/05/02", 7, 50, "", {{"0.2"}}));
  Insert(Row(2, "2024/05/02", 7, 50, "", {{"9"}}));
  // Of 3 + 0.1 + 0.2 in building 1, only 0.3 is shown: trade (4, 20), named in the conditions, is
  // left out, and so is building 2's 9.
  B060_人工内訳 dlg(nullptr, 1, 0, "完了工事", B060_人工内訳::kKanryouRow, joken);
  ASSERT_TRUE(dlg.Load());
  EXPECT_EQ(Rows(*dlg.spNaiyou()), std::vector<std::string>{"完了工事|0.3"});
}

// ---- Productivity ----

TEST_F(SideViewTest, ProductivityTextRoundsHalfUpAndNeverDividesByZero) {
  // Quantity over man-days is rounded half up to two places, with trailing zeros dropped: 100 / 12
  // = 8.333… → 8.33 and 1 / 8 = 0.125 → 0.13. A zero on either side gives 0 with no space before
  // the unit.
  const struct {
    const char *quantity, *manDays, *expect;
  } cases[] = {
      {"100", "12", "8.33 ㎡／人工"}, {"1", "8", "0.13 ㎡／人工"}, {"30", "3", "10 ㎡／人工"},
      {"0", "5", "0㎡／人工"},        {"100", "0", "0㎡／人工"},   {"2.5", "0.1", "25 ㎡／人工"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(B070_職種歩掛::BugakariText(Cur(c.quantity), Cur(c.manDays), "㎡"), c.expect)
        << c.quantity << " / " << c.manDays;
}

TEST_F(SideViewTest, ProductivityOverTheWholeTrade) {
  // The second entry is marked as day labour, so the trade's man-days are 5 + 7 = 12, not 13.
  Insert(Row(1, "2024/05/01", 2, 8, "", {{"5"}, {"1", "", "", "", 1}}));  // day labour left out
  Insert(Row(1, "2024/05/02", 2, 8, "", {{"7"}}));
  B070_職種歩掛 dlg(nullptr, 1, 2, 8, "土工");
  ASSERT_TRUE(dlg.Load());
  EXPECT_FALSE(dlg.FloorChoice());
  EXPECT_TRUE(dlg.cmbKai()->isHidden());
  EXPECT_EQ(dlg.spBugakari()->GetText(3, 1), "㎡／人工");
  // Without an estimate, the quantity and the unit stay blank, and only the man-days are filled.
  dlg.Search();  // no estimated quantity
  EXPECT_EQ(Rows(*dlg.spBugakari()), std::vector<std::string>{"|12.0|／人工"});
  ASSERT_TRUE(AppSql::InsSekisan(1, 2, 8, "㎡", Cur("100"), {}));
  dlg.Search();
  // 100 ㎡ over 12 man-days gives 8.33.
  EXPECT_EQ(Rows(*dlg.spBugakari()), std::vector<std::string>{"100 ㎡|12.0|8.33 ㎡／人工"});
  CopyAll(*dlg.spBugakari(), dlg.CopyMenu());
  EXPECT_EQ(services.ClipboardText(), "100 ㎡\t12.0\t8.33 ㎡／人工\r\n");
}

TEST_F(SideViewTest, ProductivityByFloor) {
  // Floor "F,FG" has 4 man-days and 1F has 6. Only "F,FG" gets an estimated quantity, 10 t out of
  // 50 t.
  Insert(Row(1, "2024/05/01", 5, 30, "", {{"4", "F,FG"}, {"6", "1F"}}));
  AppSql::FloorQuantities floors{};
  floors[1] = Cur("10");  // floor ID 2, "F,FG"
  ASSERT_TRUE(AppSql::InsSekisan(1, 5, 30, "t", Cur("50"), floors));
  B070_職種歩掛 dlg(nullptr, 1, 5, 30, "鉄筋工");
  ASSERT_TRUE(dlg.Load());
  ASSERT_TRUE(dlg.FloorChoice());
  dlg.Search();
  // Searching with no floor chosen warns and shows no figures.
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"階を選択してください."});
  EXPECT_EQ(services.Messages().back().icon, MsgIcon::Warning);
  EXPECT_EQ(dlg.cmbKai()->maxVisibleItems(), 30);
  const int fg = dlg.cmbKai()->findText("F,FG");
  ASSERT_GE(fg, 0);
  dlg.cmbKai()->setCurrentIndex(fg);
  dlg.Search();
  // 10 t over the floor's 4 man-days gives 2.5.
  EXPECT_EQ(Rows(*dlg.spBugakari()), std::vector<std::string>{"10 t|4.0|2.5 t／人工"});
  dlg.chkZentai()->setChecked(true);
  dlg.Search();
  // With the whole-quantity box checked, 50 t is divided by the same 4 man-days: 12.5.
  EXPECT_EQ(Rows(*dlg.spBugakari()), std::vector<std::string>{"50 t|4.0|12.5 t／人工"});
}

// ---- Cumulative deliveries ----

TEST_F(SideViewTest, DeliveriesAreSummedUpToTheDay) {
  // A row with no entries, carrying only the four vehicle counts in the order 特殊, 大型, 中型, 小型.
  auto withVehicles = [](const char* day, int building, int a, int b, int c, int d) {
    AppSql::NisshiRow r = Row(building, day, 4, 20, "", {});
    r.特殊 = a;
    r.大型 = b;
    r.中型 = c;
    r.小型 = d;
    return r;
  };
  Insert(withVehicles("2024/05/01", 1, 1, 2, 3, 4));
  Insert(withVehicles("2024/05/10", 1, 1, 0, 0, 10));
  Insert(withVehicles("2024/05/11", 1, 5, 5, 5, 5));
  Insert(withVehicles("2024/05/10", 2, 9, 9, 9, 9));
  B090_搬出入累計 dlg(nullptr, 1, 20, "型枠大工", kDay);
  ASSERT_TRUE(dlg.Load());
  // Building 1 up to 05/10: 1+1, 2+0, 3+0 and 4+10. The 05/11 row and building 2 are left out.
  EXPECT_EQ(Rows(*dlg.spSyaryou()), std::vector<std::string>{"2|2|3|14"});
  CopyAll(*dlg.spSyaryou(), dlg.CopyMenu());
  EXPECT_EQ(services.ClipboardText(), "2\t2\t3\t14\r\n");

  // A day before every row gives no grid row at all.
  B090_搬出入累計 none(nullptr, 1, 20, "型枠大工", "2024/04/30");
  ASSERT_TRUE(none.Load());
  EXPECT_EQ(none.spSyaryou()->MaxRows(), 0);
}

TEST_F(SideViewTest, ReadFailuresCloseTheViews) {
  DataDb.Close();
  // With the data closed, each Load returns false and shows its read failure, in the order listed
  // below.
  EXPECT_FALSE(B090_搬出入累計(nullptr, 1, 20, "", kDay).Load());
  EXPECT_FALSE(B060_人工内訳(nullptr, 1, 20, "", 3, {}).Load());
  EXPECT_FALSE(B080_主な作業(nullptr, 1, kDay).Load());
  EXPECT_EQ(services.Texts(),
            (std::vector<std::string>{"作業日誌テーブルの読込に失敗しました.",
                                      "作業日誌テーブルの読込に失敗しました.",
                                      "作業日誌テーブルの作業内容の読込に失敗しました."}));
  // Display returns 0 when the view could not load.
  EXPECT_EQ(B090_搬出入累計::Display(nullptr, 1, 20, "", kDay), 0);
}

}  // namespace
}  // namespace korva::test
