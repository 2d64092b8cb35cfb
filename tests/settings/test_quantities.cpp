// The quantities tab: floor positions, loading and saving per building and
// trade, and the floors that the grid does not show.
#include "grid/grid_test_util.h"
#include "settings_fixture.h"

namespace korva::test {
namespace {

using engine::Currency;
using engine::Value;

// Dereferences the Parse result directly, so callers pass only text known to parse as a currency.
Currency C(const char* text) {
  return *Currency::Parse(text);
}

class QuantitiesTest : public SettingsTest {
 protected:
  // 棟区分 0 is the site without buildings. The column is 数量 for the total or a floor name such as 2F
  // for a single floor. A missing row is reported with the building and trade that were asked for.
  static Currency Stored(int 棟区分, int 工種CD, int 職種CD, const std::string& column) {
    engine::Recordset rs;
    EXPECT_TRUE(AppSql::SelSekisan(rs, 棟区分, 工種CD, 職種CD));
    EXPECT_FALSE(rs.Eof()) << 棟区分 << " " << 職種CD;
    return rs.Cur(column);
  }
  // Every row of 積算数量. Tests use it to show that a save updated the one row rather than adding
  // another.
  static long Rows() { return Count(DataDb, "SELECT COUNT(*) FROM [積算数量]"); }
  // Row of the floor grid showing the floor.
  int FloorRow(const std::string& floor) const {
    Grid* sp = screen->spKai();
    for (int r = 1; r <= sp->MaxRows(); ++r)
      if (sp->GetText(1, r).toStdString() == floor) return r;
    // Rows start at 1, so 0 means the grid has no row for this floor. Tests use that to show a
    // floor has been dropped from the grid.
    return 0;
  }
  // Fills column 2 of the floor's row and commits it with Enter. RunEvents lets the screen's
  // handlers update the total and the pending state before the test reads them. The ASSERT only
  // leaves this helper, so a missing floor fails the test without writing anything.
  void TypeQuantity(const std::string& floor, const char* keys) {
    Grid* sp = screen->spKai();
    const int row = FloorRow(floor);
    ASSERT_GT(row, 0) << floor;
    sp->SetActiveCell(2, row);
    TypeInto(*sp, keys);
    PressEnter(*sp);
    RunEvents();
  }
  // Moving to the overview tab first makes sure a change into the quantities tab happens even when
  // it was already the current tab.
  void ShowTab() {
    screen->tabSettei()->SetCurrentTab(F010_初期設定::kGaiyou);
    screen->tabSettei()->SetCurrentTab(F010_初期設定::kSekisan);
  }
};

TEST(FloorPositions, EveryFloorNameOfTheMasterAndNothingElse) {
  const auto& names = FloorNames();
  // Positions are 1-based: the first master name gives 1 and the fortieth gives 40.
  for (int id = 1; id <= 40; ++id)
    EXPECT_EQ(F010_初期設定::cnvIdx(names[id - 1]), id) << names[id - 1];
  EXPECT_EQ(F010_初期設定::cnvIdx("FFG"), 2);
  // Only exact names count. A different case, a leading zero, a trailing space, a floor beyond the
  // list or an empty text each give 0.
  for (const char* other : {"", "0F", "31F", "01F", "B3F", "rf", "1F "})
    EXPECT_EQ(F010_初期設定::cnvIdx(other), 0) << other;
}

TEST_F(QuantitiesTest, TradesOfWorkTypesFourToEightAreEnteredPerFloor) {
  F010_初期設定& s = Open();
  ShowTab();
  auto* trades = Find<QListWidget>("lstSyoku");
  Pick(trades, "鳶工");
  EXPECT_TRUE(Find<widgets::NumberBox>("imSuuryou")->isVisibleTo(&s));
  EXPECT_FALSE(s.spKai()->isVisibleTo(&s));
  // A trade of a later work type swaps the single total box and its unit for the floor grid with a
  // unit combo.
  Pick(trades, "溶接工");
  EXPECT_FALSE(Find<widgets::NumberBox>("imSuuryou")->isVisibleTo(&s));
  EXPECT_TRUE(s.spKai()->isVisibleTo(&s));
  EXPECT_TRUE(Find<widgets::ComboBox>("cmbTani")->isVisibleTo(&s));
}

TEST_F(QuantitiesTest, TotalIsStoredWhenTheSelectionChangesAndShownAgain) {
  F010_初期設定& s = Open();
  ShowTab();
  auto* trades = Find<QListWidget>("lstSyoku");
  Pick(trades, "鳶工");
  // 2 for a trade with no stored row. Once the row is saved and the trade is picked again, it
  // reads 1.
  EXPECT_EQ(s.RowState(), 2);
  Type("imSuuryou", "1,234.5678");
  Find<widgets::ComboBox>("cmbTani")->SetText("m2");
  EXPECT_TRUE(s.Pending());
  Pick(trades, "清掃工");
  // Picking another trade is what writes the pending total. The separator is dropped, so
  // "1,234.5678" is stored as 1234.5678.
  EXPECT_EQ(Stored(0, 1, 1, "数量"), C("1234.5678"));
  EXPECT_EQ(Rows(), 1);
  Pick(trades, "鳶工");
  EXPECT_EQ(s.RowState(), 1);
  EXPECT_EQ(Find<widgets::NumberBox>("imSuuryou")->Value(), 1234.5678);
  EXPECT_EQ(Find<widgets::ComboBox>("cmbTani")->Text().toStdString(), "m2");
  // Negative and five-decimal quantities are refused at the box.
  for (const char* bad : {"-1", "1.23456", "abc"}) {
    Type("imSuuryou", bad);
    EXPECT_EQ(Find<widgets::NumberBox>("imSuuryou")->Value(), 1234.5678) << bad;
  }
  EXPECT_FALSE(s.lblMessage()->text().isEmpty());
  EXPECT_TRUE(s.TryClose());
  // The reload did not mark the trade as pending, so closing updates nothing and no second row
  // appears.
  EXPECT_EQ(Rows(), 1);
}

TEST_F(QuantitiesTest, FloorQuantitiesKeepFloorsTheGridDoesNotShow) {
  SetSettei("地下", Value(1));
  SetSettei("地上", Value(3));
  AppSql::FloorQuantities floors{};
  floors[5] = C("7");  // B1F
  floors[6] = C("5");  // 1S
  floors[8] = C("3");  // 2F
  // Trade 10 of work type 4, stored with a total of 15 and three floors.
  ASSERT_TRUE(AppSql::InsSekisan(0, 4, 10, "m2", C("15"), floors));
  F010_初期設定& s = Open();
  ShowTab();
  Pick(Find<QListWidget>("lstSyoku"), "型枠大工");
  Grid* sp = s.spKai();
  EXPECT_EQ(sp->GetValue(2, FloorRow("B1F")).toStdString(), "7.0000");
  EXPECT_EQ(sp->GetValue(2, FloorRow("1S")).toStdString(), "5.0000");
  EXPECT_TRUE(sp->GetText(2, FloorRow("1F")).isEmpty());

  // Without a basement the grid loses B1F; 1S stays in the row named 1S.
  s.tabSettei()->SetCurrentTab(F010_初期設定::kGaiyou);
  Type("imChika", "0");
  s.tabSettei()->SetCurrentTab(F010_初期設定::kSekisan);
  // With no basement the row count shrinks, but the stored B1F value is still held for the save.
  EXPECT_EQ(FloorRow("B1F"), 0);
  EXPECT_EQ(sp->GetValue(2, FloorRow("1S")).toStdString(), "5.0000");
  EXPECT_TRUE(sp->GetText(2, FloorRow("1F")).isEmpty());
  TypeQuantity("1S", "6");
  TypeQuantity("F,FG", "2.5");
  EXPECT_TRUE(s.Pending());
  EXPECT_TRUE(s.TryClose());
  EXPECT_EQ(Stored(0, 4, 10, "B1F"), C("7"));
  EXPECT_EQ(Stored(0, 4, 10, "1S"), C("6"));
  EXPECT_EQ(Stored(0, 4, 10, "FFG"), C("2.5"));
  EXPECT_EQ(Stored(0, 4, 10, "2F"), C("3"));
  // The total is rebuilt from every floor column, hidden ones included: 1S 6 + FFG 2.5 + B1F 7 +
  // 2F 3 = 18.5. The old 15 is replaced.
  EXPECT_EQ(Stored(0, 4, 10, "数量"), C("18.5"));
}

TEST_F(QuantitiesTest, PendingQuantitiesAreSavedBeforeTheFloorsAreRefilled) {
  SetSettei("地上", Value(3));
  F010_初期設定& s = Open();
  ShowTab();
  Pick(Find<QListWidget>("lstSyoku"), "型枠大工");
  TypeQuantity("3F", "4");
  // More floors: the typed 3F lands in column 3F, not in the row that 3F
  // held before.
  s.tabSettei()->SetCurrentTab(F010_初期設定::kGaiyou);
  Type("imChijou", "5");
  s.tabSettei()->SetCurrentTab(F010_初期設定::kSekisan);
  // Changing the floor count saves the pending grid first. The 4 therefore lands in the 3F column
  // before the rows are rebuilt around five floors.
  EXPECT_EQ(Stored(0, 4, 10, "3F"), C("4"));
  EXPECT_EQ(s.spKai()->GetValue(2, FloorRow("3F")).toStdString(), "4.0000");
  // 4F gets an empty row, not the value that 3F's old row held.
  EXPECT_TRUE(s.spKai()->GetText(2, FloorRow("4F")).isEmpty());
}

TEST_F(QuantitiesTest, BuildingWithoutANameKeepsItsOwnNumber) {
  F010_初期設定& s = Open();
  Find<QRadioButton>("optTou0")->setChecked(true);
  ASSERT_TRUE(s.spTou()->SetText(1, 1, "A棟"));
  s.TouChanged(1);
  ASSERT_TRUE(s.spTou()->SetText(1, 3, "C棟"));
  s.TouChanged(3);
  ShowTab();
  Pick(Find<QListWidget>("lstTou"), "C棟");
  Pick(Find<QListWidget>("lstSyoku"), "鳶工");
  Type("imSuuryou", "9");
  Pick(Find<QListWidget>("lstTou"), "A棟");
  // C棟 was typed in row 3 with row 2 left blank, so its quantities are stored under 3 and nothing
  // under 2.
  EXPECT_EQ(Stored(3, 1, 1, "数量"), C("9"));
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [積算数量] WHERE [棟区分]=2"), 0);
  EXPECT_TRUE(s.TryClose());
}

TEST_F(QuantitiesTest, AFailedQuantitySaveKeepsTheScreenAndItsValues) {
  F010_初期設定& s = Open();
  ShowTab();
  Pick(Find<QListWidget>("lstSyoku"), "鳶工");
  Type("imSuuryou", "3");
  ASSERT_TRUE(DataDb.Execute(
      "CREATE TRIGGER fail_q BEFORE INSERT ON [積算数量] BEGIN SELECT RAISE(ABORT, 'x'); END"));
  svc.QueueAnswer(MsgAnswer::No);
  // The trigger makes the insert fail. No to the discard question keeps the screen open with its
  // edit still pending.
  EXPECT_FALSE(s.TryClose());
  EXPECT_EQ(svc.Messages().front().text, "積算数量テーブルの追加に失敗しました.");
  EXPECT_TRUE(s.Pending());
  ASSERT_TRUE(DataDb.Execute("DROP TRIGGER fail_q"));
  EXPECT_TRUE(s.TryClose());
  // The retry after dropping the trigger writes the value that stayed pending.
  EXPECT_EQ(Stored(0, 1, 1, "数量"), C("3"));
}

TEST_F(QuantitiesTest, ClosingWithoutEditsWritesNoQuantities) {
  AppSql::FloorQuantities floors{};
  floors[8] = C("3");
  ASSERT_TRUE(AppSql::InsSekisan(0, 1, 1, "", C("3"), floors));
  SetSettei("地上", Value(1));  // the stored 2F is not shown
  F010_初期設定& s = Open();
  EXPECT_TRUE(s.TryClose());
  // With nothing edited the stored row is never rewritten, so the hidden 2F value survives.
  EXPECT_EQ(Stored(0, 1, 1, "2F"), C("3"));
  EXPECT_EQ(Rows(), 1);
}

}  // namespace
}  // namespace korva::test
