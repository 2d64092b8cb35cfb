// The history screen B100_変更履歴: opened from the work log's toolbar and
// from a trade's right-click menu, the shown day's changes newest first,
// one trade's when opened from its row, and "この値に戻す".
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include "app/widgets/tool_bar.h"
#include "common/sub_main.h"
#include "data/pc_identity.h"
#include "history_fixture.h"
#include "worklog/b100_history.h"

namespace korva::test {
namespace {

// Every screen here opens on kDay. kOther only supplies a second day whose changes must stay out
// of kDay's list.
constexpr const char* kDay = "2024/06/05";
constexpr const char* kOther = "2024/06/04";

// Three passes of the event loop let events posted while others are handled also arrive, such as a
// dialog closing and the log reading its day again, before the checks run.
void RunEvents() {
  for (int i = 0; i < 3; ++i)
    QCoreApplication::processEvents();
}

// Collects one grid column's texts from row 1 to MaxRows, top to bottom. A grid with no rows gives
// an empty vector.
std::vector<std::string> Column(Grid& sp, int col) {
  std::vector<std::string> out;
  for (int r = 1; r <= sp.MaxRows(); ++r)
    out.push_back(sp.GetText(col, r).toStdString());
  return out;
}

class HistoryScreenTest : public HistoryTest {
 protected:
  // A log row written without the history of its insert.
  static void PutUnrecorded(const std::string& day, int kou, int syoku, const char* ninku,
                            const std::string& gyousya = "") {
    Put(day, kou, syoku, ninku, gyousya);
    // Every '追加' history row is deleted, not only this row's. The history then holds only the
    // changes SetUp records, so the expected row counts (3, 2, 1) stay exact.
    ASSERT_TRUE(DataDb.Execute("DELETE FROM [変更履歴] WHERE [操作]='追加'"));
  }

  void SetUp() override {
    HistoryTest::SetUp();
    if (HasFatalFailure()) return;
    // Two trades of the day changed from two PCs, and what must stay out
    // of the day's list: another day, another building, the instruction
    // sheet.
    Record({"2024/06/05 17:02:10", "PC-所長", 0, kDay, 4, 11, "人工1", "12", "10"});
    Record({"2024/06/05 17:05:00", "PC-事務", 0, kDay, 4, 10, "業者名", "山田工業", "東和型枠"});
    Record({"2024/06/06 08:30:00", "PC-所長", 0, kDay, 4, 11, "内容1", "", "型枠建込み"});
    Record({"2024/06/06 09:00:00", "PC-所長", 0, kOther, 4, 11, "人工1", "3", "4"});
    Record({"2024/06/06 09:10:00", "PC-所長", 1, kDay, 4, 11, "人工1", "5", "6"});
    Record({"2024/06/06 09:20:00", "PC-所長", 0, kDay, 4, 11, "業者名", "a", "b", "変更",
            "作業指示書"});
  }
};

TEST_F(HistoryScreenTest, TheDaysChangesNewestFirstAndOneTradesFromItsRow) {
  const std::string tekkin = AppSql::SelSyokushuName(4, 11);
  const std::string katawaku = AppSql::SelSyokushuName(4, 10);
  ASSERT_FALSE(tekkin.empty());
  {
    // The arguments after the parent are building, day, 工種CD, 職種CD and trade name. Zeros and an
    // empty name list every trade, which the label shows as 全職種.
    B100_変更履歴 all(nullptr, 0, kDay, 0, 0, "");
    ASSERT_TRUE(all.Load());
    Grid& sp = *all.spRireki();
    // The order is newest first by time of change. The 08:30 change of the next morning leads
    // although it concerns kDay, so sorting goes by the moment recorded, not by the log day.
    EXPECT_EQ(Column(sp, B100_変更履歴::kJikoku),
              (std::vector<std::string>{"2024/06/06 08:30:00", "2024/06/05 17:05:00",
                                        "2024/06/05 17:02:10"}));
    EXPECT_EQ(Column(sp, B100_変更履歴::kPc),
              (std::vector<std::string>{"PC-所長", "PC-事務", "PC-所長"}));
    EXPECT_EQ(Column(sp, B100_変更履歴::kSyokushu),
              (std::vector<std::string>{tekkin, katawaku, tekkin}));
    // The clerk's captions; an empty value shows as such.
    EXPECT_EQ(Column(sp, B100_変更履歴::kKoumoku),
              (std::vector<std::string>{"作業内容１", "業者名", "人工数１"}));
    EXPECT_EQ(Column(sp, B100_変更履歴::kMae),
              (std::vector<std::string>{"（空白）", "山田工業", "12"}));
    EXPECT_EQ(Column(sp, B100_変更履歴::kAto),
              (std::vector<std::string>{"型枠建込み", "東和型枠", "10"}));
    EXPECT_EQ(all.lblSyokushuName()->text(), "全職種");
    EXPECT_EQ(all.lblDayText()->text().toStdString(), DayLabel(kDay));
    EXPECT_TRUE(all.lblMessage()->text().isEmpty());
  }
  // Opened for trade (4, 11), only its two kDay changes remain. The contractor change belongs to
  // (4, 10).
  B100_変更履歴 one(nullptr, 0, kDay, 4, 11, tekkin);
  ASSERT_TRUE(one.Load());
  EXPECT_EQ(Column(*one.spRireki(), B100_変更履歴::kKoumoku),
            (std::vector<std::string>{"作業内容１", "人工数１"}));
  EXPECT_EQ(one.lblSyokushuName()->text().toStdString(), tekkin);
  // Another building's day has its own changes.
  B100_変更履歴 building(nullptr, 1, kDay, 0, 0, "");
  ASSERT_TRUE(building.Load());
  EXPECT_EQ(Column(*building.spRireki(), B100_変更履歴::kMae), std::vector<std::string>{"5"});
  EXPECT_TRUE(svc.Texts().empty());
}

// On a day with no record, the grid is empty, the label says so and the restore button is off.
// Restore returns false without any message box.
TEST_F(HistoryScreenTest, ADayWithoutChangesSaysSoAndRestoresNothing) {
  B100_変更履歴 dialog(nullptr, 0, "2024/06/01", 0, 0, "");
  ASSERT_TRUE(dialog.Load());
  EXPECT_EQ(dialog.spRireki()->MaxRows(), 0);
  EXPECT_EQ(dialog.lblMessage()->text(), "この日の変更はありません.");
  EXPECT_FALSE(dialog.cmdRestore()->isEnabled());
  EXPECT_FALSE(dialog.Restore());
  EXPECT_TRUE(svc.Texts().empty());
}

TEST_F(HistoryScreenTest, OpensFromTheToolbarAndFromATradesRightClickMenu) {
  // Gives trade (4, 11) a row on kDay without adding an insert to the history, so the later
  // right-click on its row finds a trade to open.
  PutUnrecorded(kDay, 4, 11, "10");
  B010_作業日誌& w = Open(kDay);
  QString trade;
  int rows = -1;
  auto look = [&](B100_変更履歴& d) {
    trade = d.lblSyokushuName()->text();
    rows = d.spRireki()->MaxRows();
  };
  OnDialog<B100_変更履歴>(look);
  // Toolbar button 15 opens the history for all trades of the shown day: the three building 0
  // changes of kDay.
  w.Toolbar1()->Click(15);
  RunEvents();
  EXPECT_EQ(trade, "全職種");
  EXPECT_EQ(rows, 3);

  // The right-click on the trade's name offers "履歴" for that trade.
  auto* view = w.SpWork()->findChild<QTableView*>();
  ASSERT_NE(view, nullptr);
  // The model index is zero-based while grid columns and rows start at 1. So (11 - 1, 2 - 1) is
  // the trade name cell of grid row 11.
  const QModelIndex cell = view->model()->index(11 - 1, 2 - 1);
  QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualRect(cell).center());
  RunEvents();
  EXPECT_TRUE(w.Popup()->isVisible());
  // The popup only proves that the right-click opened it. It is hidden before the action is
  // triggered directly.
  w.Popup()->hide();
  EXPECT_EQ(w.MenuAction("mnuHistory")->text(), "履歴(&H)");
  OnDialog<B100_変更履歴>(look);
  w.MenuAction("mnuHistory")->trigger();
  RunEvents();
  EXPECT_EQ(trade.toStdString(), AppSql::SelSyokushuName(4, 11));
  // Two rows: the 人工1 and 内容1 changes of trade 11.
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(svc.Texts().empty());
}

TEST_F(HistoryScreenTest, KeyboardAndButtons) {
  B100_変更履歴 dialog(nullptr, 0, kDay, 0, 0, "");
  ASSERT_TRUE(dialog.Load());
  dialog.show();
  RunEvents();
  // Close, not この値に戻す, is the default button. Escape then hides the dialog and leaves Restored
  // false.
  EXPECT_TRUE(dialog.cmdClose()->isDefault());
  EXPECT_EQ(dialog.cmdRestore()->text(), "この値に戻す");
  EXPECT_EQ(dialog.spRireki()->ActiveRow(), 1);
  // The arrows move in the list.
  QTest::keyClick(dialog.spRireki()->focusProxy(), Qt::Key_Down);
  RunEvents();
  EXPECT_EQ(dialog.spRireki()->ActiveRow(), 2);
  QTest::keyClick(&dialog, Qt::Key_Escape);
  RunEvents();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_FALSE(dialog.Restored());
}

// The stored text of a log cell of the day.
std::string Stored(int 棟区分, const std::string& day, int kou, int syoku, const char* column) {
  // The column name is spliced into the SQL. The building goes as text and the day through
  // DateText, so the row is found by building, day, 工種CD and 職種CD.
  engine::Value v;
  EXPECT_TRUE(
      DataDb.QueryValue(v,
                        std::string("SELECT [") + column +
                            "] FROM [作業日誌] WHERE [棟区分]=? AND [日付]=? AND "
                            "[工種CD]=? AND [職種CD]=?",
                        {std::to_string(棟区分), engine::Value::DateText(day), kou, syoku}));
  return v.AsText();
}

TEST_F(HistoryScreenTest, ThisValueBackWritesTheValueBeforeAndTheWorkLogShowsIt) {
  // The log row holds 東和型枠, the new value of the 17:05 record, so the restore finds the stored
  // value unchanged since that record.
  PutUnrecorded(kDay, 4, 10, "1.0", "東和型枠");
  B010_作業日誌& w = Open(kDay);
  ASSERT_EQ(Cell(5, 10), "東和型枠");
  // The contractor went from 山田工業 to 東和型枠: back to 山田工業.
  OnDialog<B100_変更履歴>([&](B100_変更履歴& d) {
    ASSERT_EQ(d.spRireki()->MaxRows(), 1);
    // The queued Yes answers the confirmation. reject then closes the screen, and after that the
    // work log reads the day again.
    svc.QueueAnswer(MsgAnswer::Yes);
    EXPECT_TRUE(d.Restore());
    EXPECT_TRUE(d.Restored());
    d.reject();
  });
  // A right-click on trade (4, 10)'s name opens the history for that trade only. Its single record
  // is the contractor change.
  emit w.SpWork()->RightClick(2, 10);
  w.Popup()->hide();
  w.MenuAction("mnuHistory")->trigger();
  RunEvents();
  // The confirmation is the only message, with No as its default answer.
  ASSERT_EQ(svc.Messages().size(), 1u);
  EXPECT_EQ(svc.Messages()[0].text,
            AppSql::SelSyokushuName(4, 10) + "の業者名を「山田工業」に戻します。よろしいですか？");
  EXPECT_EQ(svc.Messages()[0].defaultAnswer, MsgAnswer::No);
  EXPECT_EQ(Stored(0, kDay, 4, 10, "業者名"), "山田工業");
  // The work log read the day again when the screen closed.
  EXPECT_EQ(Cell(5, 10), "山田工業");
  // The write back is a change of its own, from this PC.
  const AppSql::RirekiRow back = Newest();
  EXPECT_EQ(back.列, "業者名");
  EXPECT_EQ(back.旧値, "東和型枠");
  EXPECT_EQ(back.新値, "山田工業");
  EXPECT_EQ(back.操作, "変更");
  EXPECT_EQ(back.PC, PcName());
  EXPECT_EQ(back.日付, kDay);
}

TEST_F(HistoryScreenTest, AValueChangedMeanwhileIsNotWrittenBack) {
  // The stored 鈴木工務店 differs from 東和型枠, the new value of the record, so the value counts as
  // changed after the history.
  PutUnrecorded(kDay, 4, 10, "1.0", "鈴木工務店");  // another PC changed the contractor since
  B100_変更履歴 dialog(nullptr, 0, kDay, 4, 10, "");
  ASSERT_TRUE(dialog.Load());
  svc.QueueAnswer(MsgAnswer::Yes);
  EXPECT_FALSE(dialog.Restore());
  EXPECT_FALSE(dialog.Restored());
  // Two messages: the confirmation answered Yes, then the warning naming the current value. The
  // stored value stays 鈴木工務店.
  ASSERT_EQ(svc.Messages().size(), 2u);
  EXPECT_EQ(svc.Messages()[1].icon, MsgIcon::Warning);
  EXPECT_EQ(svc.Messages()[1].text, AppSql::SelSyokushuName(4, 10) +
                                        "の業者名は、この履歴のあとで変更されています.\r\n"
                                        "現在の値: 「鈴木工務店」\r\n値は戻していません.");
  EXPECT_EQ(Stored(0, kDay, 4, 10, "業者名"), "鈴木工務店");
  // Answered No, nothing is tried.
  svc.ClearMessages();
  svc.QueueAnswer(MsgAnswer::No);
  EXPECT_FALSE(dialog.Restore());
  EXPECT_EQ(svc.Messages().size(), 1u);
}

TEST_F(HistoryScreenTest, AddedAndDeletedRowsAreNotWrittenBack) {
  ASSERT_TRUE(DataDb.Execute("DELETE FROM [変更履歴]"));
  // A record with an empty column and the 削除 operation stands for a deleted row. It is captioned
  // 行（削除）, and Restore refuses it with the same text the label shows.
  Record({"2024/06/05 18:00:00", "PC-所長", 0, kDay, 4, 11, "", "", "", "削除"});
  B100_変更履歴 dialog(nullptr, 0, kDay, 0, 0, "");
  ASSERT_TRUE(dialog.Load());
  EXPECT_EQ(dialog.spRireki()->GetText(B100_変更履歴::kKoumoku, 1), "行（削除）");
  EXPECT_EQ(dialog.lblMessage()->text(), "行の追加と削除は、この画面では戻せません.");
  EXPECT_FALSE(dialog.Restore());
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"行の追加と削除は、この画面では戻せません."});
}

}  // namespace
}  // namespace korva::test
