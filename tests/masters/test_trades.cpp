// The trades screen: a new trade stored at once and renamed in place, work
// types without trades, the report cells carried along, trades that may not
// go, and the upgrade of an old trades table.
#include <QAction>
#include <QComboBox>

#include "data/syokushu_upgrade.h"
#include "master_fixture.h"
#include "masters/f020_trades.h"

namespace korva::test {
namespace {

using Trades = MasterTest;

// Counts through the screen's own connection, so uncommitted trades are included.
int64_t TradesOf(int kou) {
  engine::Value v;
  EXPECT_TRUE(MasterDb.QueryValue(v, "SELECT COUNT(*) FROM [職種] WHERE [工種CD]=?", {kou}));
  return v.AsLong();
}

// Adding a trade inserts the （空白） placeholder at once, so the trade has a code; it is listed last
// by code, and typing a name updates that same row rather than adding a sixth.
TEST_F(Trades, ANewTradeIsStoredAtOnceAndRenamedInPlace) {
  F020_職種 form;
  Show(form);
  Grid& sp = *form.spSyoku();
  ASSERT_EQ(form.cmbKou()->currentText(), QStringLiteral("仮設工事"));
  ASSERT_EQ(Column(sp, 1),
            (std::vector<std::string>{"鳶工", "仮設電気工", "揚重運転工", "清掃工"}));
  sp.SetActiveCell(1, 2);
  form.mnuEdit()->trigger();
  // Stored under the placeholder and listed last (by code), the cursor on it.
  EXPECT_EQ(TradesOf(1), 5);
  EXPECT_EQ(sp.GetText(1, 5), QStringLiteral("（空白）"));
  EXPECT_EQ(sp.ActiveRow(), 5);
  EXPECT_TRUE(form.Changed());
  Type(sp, 1, sp.ActiveRow(), "足場工");
  EXPECT_EQ(TradesOf(1), 5);
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [職種] WHERE [職種名]='（空白）'"), 0);
  EXPECT_EQ(Column(sp, 1),
            (std::vector<std::string>{"鳶工", "仮設電気工", "揚重運転工", "清掃工", "足場工"}));
  services.QueueAnswer(MsgAnswer::Yes);
  form.mnuFileClose()->trigger();
  // Read through the second connection after Yes, so the trade was committed under work type 1.
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [職種] WHERE [工種CD]=1 AND [職種名]='足場工'"), 1);
}

// The new work type, selected as the combo's last entry, shows one blank row; typing there inserts
// a trade instead of renaming one.
TEST_F(Trades, AWorkTypeWithoutTradesShowsOneRowThatTakesANewTrade) {
  ASSERT_TRUE(MasterDb.Execute("INSERT INTO [工種] ([工種CD], [工種名]) VALUES (12, '解体工事')"));
  F020_職種 form;
  Show(form);
  Grid& sp = *form.spSyoku();
  form.cmbKou()->setCurrentIndex(form.cmbKou()->count() - 1);
  EXPECT_EQ(Column(sp, 1), std::vector<std::string>{""});
  Type(sp, 1, 1, "解体工");
  EXPECT_EQ(TradesOf(12), 1);
  EXPECT_EQ(Column(sp, 1), std::vector<std::string>{"解体工"});
}

// The edit is left open when the combo moves to 土工事, so the switch must store とび工 under work type
// 1 before listing work type 2's three trades.
TEST_F(Trades, ChangingTheWorkTypeSavesTheEditForTheOldOne) {
  F020_職種 form;
  Show(form);
  Grid& sp = *form.spSyoku();
  Type(sp, 1, 1, "とび工", false);
  form.cmbKou()->setCurrentIndex(1);  // 土工事
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [職種] WHERE [工種CD]=1 AND [職種名]='とび工'"),
            1);
  EXPECT_EQ(TradesOf(2), 3);
  EXPECT_EQ(sp.GetText(1, 1), QStringLiteral("土工"));
}

// A rename writes the row back with its report cells as they were, and a NULL stays NULL rather
// than becoming empty text.
TEST_F(Trades, RenamingWritesTheReportCellsBackUnchanged) {
  ASSERT_TRUE(MasterDb.Execute(
      "UPDATE [職種] SET [XL工事報告書]='B7', [XL出面報告書]='C7', [XL任意帳票]=NULL "
      "WHERE [職種CD]=1"));
  F020_職種 form;
  Show(form);
  Type(*form.spSyoku(), 1, 1, "鳶・土工");
  engine::Recordset rs;
  ASSERT_TRUE(AppSql::SelSyokushu(rs, 1, 1));
  EXPECT_EQ(rs.Text("職種名"), "鳶・土工");
  EXPECT_EQ(rs.Text("XL工事報告書"), "B7");
  EXPECT_EQ(rs.Text("XL出面報告書"), "C7");
  EXPECT_TRUE(rs.Field("XL任意帳票").IsNull());
}

// Each trade tried here is refused with the generic delete failure, stays in the grid and in the
// table, and the screen records no change.
TEST_F(Trades, FixedStaffTradesStay) {
  F020_職種 form;
  Show(form);
  Grid& sp = *form.spSyoku();
  const struct {
    int entry;
    int row;
  } fixed[] = {{9, 1}, {9, 2}, {10, 1}};  // 常駐: 警備員, 女子事務員; 社員: 社員
  for (const auto& f : fixed) {
    form.cmbKou()->setCurrentIndex(f.entry);
    const QString name = sp.GetText(1, f.row);
    sp.SetActiveCell(1, f.row);
    services.ClearMessages();
    form.mnuEditDel()->trigger();
    EXPECT_EQ(services.Texts(), std::vector<std::string>{"職種マスタの削除に失敗しました."});
    EXPECT_EQ(sp.GetText(1, f.row), name);
  }
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [職種] WHERE [職種CD] IN (63, 64, 65)"), 3);
  EXPECT_FALSE(form.Changed());
}

// One reference comes from the log format (鳶工, row 1), the other only from a log row (旧仮設工, row
// 5). Each refusal names the trade and its user, the grid keeps all five rows, and a rename still
// keeps the code.
TEST_F(Trades, ATradeStillReferredToIsNotDeletedButMayBeRenamed) {
  // A trade of the format, and a trade outside it that the log still names.
  ASSERT_TRUE(AppSql::InsSyokushu(1, "旧仮設工"));
  const long old = AppSql::SelSyokushuCD(1, "旧仮設工");
  ASSERT_NE(old, 0);
  ASSERT_TRUE(AppSql::InsNisshi(LogRow(0, "2024/04/01", 1, static_cast<int>(old), "2.0")));
  F020_職種 form;
  Show(form);
  Grid& sp = *form.spSyoku();
  const struct {
    int row;
    const char* message;
  } cases[] = {
      {1, "職種「鳶工」は作業日誌書式で使われているため削除できません.名称の変更はできます."},
      {5, "職種「旧仮設工」は作業日誌で使われているため削除できません.名称の変更はできます."}};
  for (const auto& c : cases) {
    services.ClearMessages();
    sp.SetActiveCell(1, c.row);
    form.mnuEditDel()->trigger();
    EXPECT_EQ(services.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(sp.MaxRows(), 5);
  }
  EXPECT_EQ(TradesOf(1), 5);
  // The check left no lock on the data file: another PC can still write it.
  engine::Database data;
  ASSERT_TRUE(data.Open(DataDbPath));
  sqlite3_busy_timeout(data.Handle(), 0);
  EXPECT_TRUE(data.Execute("UPDATE [管理情報] SET [最終記録日]=NULL"));
  data.Close();
  Type(sp, 1, 5, "仮設工（旧）");
  EXPECT_EQ(AppSql::SelSyokushuCD(1, "仮設工（旧）"), old);
}

// CntSyokushuSansyou sets `where` to the table naming the trade, or to empty when none does; each
// data table is tried alone and emptied before the next.
TEST_F(Trades, EveryTableThatNamesATradeIsFound) {
  ASSERT_TRUE(AppSql::InsSyokushu(1, "新職種"));
  const int code = static_cast<int>(AppSql::SelSyokushuCD(1, "新職種"));
  // Starts non-empty, so an output left untouched cannot pass for "no reference".
  std::string where = "?";
  ASSERT_TRUE(AppSql::CntSyokushuSansyou(1, code, where));
  EXPECT_EQ(where, "");
  for (const char* table : {"連続入力", "作業指示書", "積算数量"}) {
    const std::string insert =
        std::string("INSERT INTO [") + table + "] ([棟区分], [工種CD], [職種CD]) VALUES (0, 1, ?)";
    ASSERT_TRUE(DataDb.Execute(insert, {code}));
    ASSERT_TRUE(AppSql::CntSyokushuSansyou(1, code, where));
    EXPECT_EQ(where, table);
    ASSERT_TRUE(DataDb.Execute(std::string("DELETE FROM [") + table + "]"));
  }
  // Another work type's trade of the same code is another trade.
  ASSERT_TRUE(AppSql::CntSyokushuSansyou(2, 1, where));
  EXPECT_EQ(where, "");
  // Trade 1 of work type 1 is used by the log format.
  ASSERT_TRUE(AppSql::CntSyokushuSansyou(1, 1, where));
  EXPECT_EQ(where, "作業日誌書式");
  // An unreadable data file refuses rather than allows.
  DataDb.Close();
  EXPECT_FALSE(AppSql::CntSyokushuSansyou(1, code, where));
}

// A fresh （空白） trade has no references, so its delete leaves table and grid at four; after No the
// committed count equals the screen's.
TEST_F(Trades, AnUnusedTradeIsDeleted) {
  F020_職種 form;
  Show(form);
  Grid& sp = *form.spSyoku();
  form.mnuEdit()->trigger();  // stores （空白）, listed last
  ASSERT_EQ(TradesOf(1), 5);
  form.mnuEditDel()->trigger();
  EXPECT_EQ(TradesOf(1), 4);
  EXPECT_EQ(sp.MaxRows(), 4);
  services.QueueAnswer(MsgAnswer::No);
  form.mnuFileClose()->trigger();
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [職種]"),
            Count(MasterDb, "SELECT COUNT(*) FROM [職種]"));
}

// Without [工種] the work-type list cannot be read; Load fails with that message and leaves no
// transaction open.
TEST_F(Trades, WorkTypesUnreadableClosesTheScreen) {
  ASSERT_TRUE(MasterDb.Execute("DROP TABLE [工種]"));
  F020_職種 form;
  EXPECT_FALSE(form.Load());
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"工種マスタの読込に失敗しました."});
  EXPECT_FALSE(MasterDb.InTransaction());
}

// The fixture builds the trades table in its old three-column form.
class OldTrades : public Trades {
 protected:
  bool LegacyMaster() const override { return true; }
};

// Showing the screen upgrades the table with one information notice before the transaction begins,
// so No discards the rename while the added columns remain.
TEST_F(OldTrades, TheTradesTableIsUpgradedBeforeTheTransaction) {
  ASSERT_EQ(GetSyokushuFieldCount(), 3);
  F020_職種 form;
  Show(form);
  EXPECT_EQ(services.Messages().size(), 1u);  // the upgrade's notice
  EXPECT_EQ(services.Messages()[0].icon, MsgIcon::Information);
  Type(*form.spSyoku(), 1, 1, "鳶工（改）");
  services.QueueAnswer(MsgAnswer::No);
  form.mnuFileClose()->trigger();
  // The rename is gone, the upgrade stays.
  EXPECT_EQ(GetSyokushuFieldCount(), 6);
  EXPECT_EQ(Other().FieldCount("職種"), 7);  // six columns and the row version
  EXPECT_EQ(TextOther("SELECT [職種名] FROM [職種] WHERE [職種CD]=1"), "鳶工");
  EXPECT_EQ(TextOther("SELECT [XL出面報告書] FROM [職種] WHERE [職種CD]=1"), "C8");
}

}  // namespace
}  // namespace korva::test
