// The work log's commands driven as a user would: new day, leaving an empty
// day, moving a day, materials-mode edits, trade erasure, database failures,
// closing and the main menu.
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTableView>
#include <QTest>

#include "app/a020_building_picker.h"
#include "app/widgets/tool_bar.h"
#include "common/screen_router.h"
#include "grid/grid_test_util.h"
#include "instruction/c010_instruction_screen.h"
#include "worklog/b020_new_entry.h"
#include "worklog/b045_move.h"
#include "worklog/b080_main_works.h"
#include "worklog/worklog_common.h"
#include "worklog_fixture.h"

namespace korva::test {
namespace {

// kDay is a Wednesday, matching the （水） in the date message. kSunday is the following Sunday for
// the Sunday question. kNext and kOther hold no rows unless a test puts some.
constexpr const char* kDay = "2024/06/05";  // Wednesday
constexpr const char* kNext = "2024/06/06";
constexpr const char* kSunday = "2024/06/09";
constexpr const char* kOther = "2024/06/07";

// Two passes let events posted while the first batch is handled be delivered too.
void RunEvents() {
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
}

// Chooses a day in the new-entry dialog and confirms it.
void NewEntry(const std::string& day, int tenki = -1, int hi = 0, int lo = 0) {
  // The handler is registered before the command that opens the dialog. A tenki of -1 leaves the
  // weather combo without a selection, and the temperatures default to 0.
  OnDialog<B020_新規入力>([=](B020_新規入力& d) {
    Box(d, "imDay")->SetDateText(QString::fromStdString(day));
    d.findChild<QComboBox*>("cmbTenki")->setCurrentIndex(tenki);
    d.findChild<widgets::NumberBox*>("imMaxKion")->SetValue(hi);
    d.findChild<widgets::NumberBox*>("imMinKion")->SetValue(lo);
    ClickOk(d);
  });
}

void MoveTo(const std::string& day) {
  // Picks the destination day in the move dialog and confirms. The move itself starts only when
  // the test triggers it.
  OnDialog<B045_移動>([=](B045_移動& d) {
    PickDay(d, day);
    ClickOk(d);
  });
}

class CommandTest : public WorkLogTest {
 protected:
  void SetUp() override {
    WorkLogTest::SetUp();
    // kDay gets four rows: trades 10 and 11 of 工種 4 with contractors, trade 63 of 工種 10, and the
    // day information row (11, 65) with weather 晴 and a highest temperature of 25.
    Put(kDay, 4, 10, "3.0", "山田工業");
    Put(kDay, 4, 11, "2.0", "鉄筋興業");
    Put(kDay, 10, 63, "1.0");
    auto info = Row(kDay, 11, 65, "1.0");
    info.天候 = "晴";
    info.最高気温 = 25;
    Put(info);
  }
  // Finds the row by day and 職種CD only, with no building or 工種CD, and splices the column name into
  // the SQL.
  static engine::Value Field(const std::string& day, int syoku, const std::string& column) {
    engine::Value v;
    EXPECT_TRUE(DataDb.QueryValue(
        v, "SELECT [" + column + "] FROM [作業日誌] WHERE [日付]=? AND [職種CD]=?",
        {engine::Value::DateText(day), syoku}));
    return v;
  }
  // Enter ends the edit, which is when the cell is saved.
  void Type(int col, int row, const char* keys) {
    Grid& g = *screen->SpWork();
    g.SetActiveCell(col, row);
    TypeInto(g, keys);
    PressEnter(g);
    RunEvents();
  }
  void Paste(int col, int row, const std::string& text) {
    screen->SpWork()->SetActiveCell(col, row);
    svc.SetClipboardText(text);
    (void)screen->SpWork()->ClipboardPaste();
    RunEvents();
  }
};

// The two continuous input rows, (4, 10) and (11, 65), become the new day's two rows.
TEST_F(CommandTest, NewDayStartsFromTheContinuousInput) {
  AppSql::RenzokuRow r;
  r.工種CD = 4;
  r.職種CD = 10;
  r.業者名 = "山田工業";
  r.人工合計 = *engine::Currency::Parse("2.5");
  // The first entry holds man-days 2.5, 常傭 1, 補足 柱, 階 0 and 型枠建込. The 階 of 0 is stored as NULL,
  // and 補足 and the content show joined as 柱型枠建込.
  r.入力[0] = {*engine::Currency::Parse("2.5"), 1, "柱", 0, "型枠建込"};
  ASSERT_TRUE(AppSql::InsRenzoku(r));
  AppSql::RenzokuRow staff;
  staff.工種CD = 11;
  staff.職種CD = 65;
  staff.人工合計 = *engine::Currency::Parse("1.0");
  ASSERT_TRUE(AppSql::InsRenzoku(staff));

  B010_作業日誌& w = Open(kDay);
  NewEntry(kNext, 4, 27, 18);
  // Toolbar button 5 makes the new day. Weather index 4 is stored as 晴/曇, together with 27 and 18,
  // on the information row only, so trade 10's 天候 stays NULL.
  w.Toolbar1()->Click(5);
  EXPECT_TRUE(svc.Messages().empty());
  EXPECT_EQ(w.ShownDay(), kNext);
  EXPECT_EQ(LastDay(), kNext);
  EXPECT_EQ(RowsOf(kNext), 2);
  EXPECT_EQ(Field(kNext, 10, "業者名").AsText(), "山田工業");
  EXPECT_EQ(Field(kNext, 10, "人工合計").AsCurrency().ToFixed(1), "2.5");
  EXPECT_EQ(Field(kNext, 10, "常傭1").AsLong(), 1);
  EXPECT_EQ(Field(kNext, 10, "補足1").AsText(), "柱");
  EXPECT_TRUE(Field(kNext, 10, "階1").IsNull());
  EXPECT_EQ(Field(kNext, 10, "表示4").AsLong(), 1);
  EXPECT_TRUE(Field(kNext, 10, "天候").IsNull());
  EXPECT_EQ(Field(kNext, 65, "天候").AsText(), "晴/曇");
  EXPECT_EQ(Field(kNext, 65, "最高気温").AsLong(), 27);
  EXPECT_EQ(Field(kNext, 65, "最低気温").AsLong(), 18);
  EXPECT_EQ(Cell(3, 10), "2.5");
  // Column 4 sums the trade's man-days up to the shown day: 3.0 on kDay plus 2.5 on kNext gives
  // 5.5.
  EXPECT_EQ(Cell(4, 10), "5.5");
  EXPECT_EQ(Cell(6, 10), "柱型枠建込");
  EXPECT_EQ(Cell(9, 54), "27");
  // A day just made counts as unchanged.
  EXPECT_FALSE(w.DayChanged());
}

TEST_F(CommandTest, NewDayRefusesADayWithRecordsAndAsksOnSundays) {
  B010_作業日誌& w = Open(kDay);
  Put(kNext, 4, 10, "1.0");
  NewEntry(kNext);
  // NewNisshi returns 0 when it refuses, here because kNext already has a row.
  EXPECT_EQ(w.NewNisshi(), 0);
  ASSERT_EQ(svc.Texts(),
            std::vector<std::string>{
                "指定した日付のデータはすでに登録済みです。\r\n任意日編集で指定してください。"});
  svc.ClearMessages();

  // On a Sunday it asks, with No as default. Answering No leaves both the shown day and the last
  // day on kDay.
  svc.QueueAnswer(MsgAnswer::No);
  NewEntry(kSunday);
  EXPECT_EQ(w.NewNisshi(), 0);
  ASSERT_EQ(svc.Messages().size(), 1u);
  EXPECT_EQ(svc.Messages()[0].text, "入力した日は日曜日です．作業日誌を入力しますか？");
  EXPECT_EQ(svc.Messages()[0].defaultAnswer, MsgAnswer::No);
  EXPECT_EQ(w.ShownDay(), kDay);
  EXPECT_EQ(LastDay(), kDay);
}

TEST_F(CommandTest, LeavingADayWithOnlyFixedStaffOffersToDropIt) {
  // With trades 10 and 11 gone, only the fixed staff rows 63 and 65 remain, and CheckNinku returns
  // -1.
  ASSERT_TRUE(AppSql::DelNisshiSyokushu(0, kDay, 4, 10));
  ASSERT_TRUE(AppSql::DelNisshiSyokushu(0, kDay, 4, 11));
  B010_作業日誌& w = Open(kDay);
  EXPECT_EQ(w.CheckNinku(), -1) << "the fixed staff alone";
  // Leaving through toolbar button 5 asks whether to keep the day. No deletes the remaining rows
  // and sets the last day back to LastRecordDay, and the new-entry dialog is then cancelled.
  svc.QueueAnswer(MsgAnswer::No);
  OnDialog<B020_新規入力>([](B020_新規入力& d) { d.reject(); });
  w.Toolbar1()->Click(5);
  ASSERT_EQ(svc.Messages().size(), 1u);
  EXPECT_EQ(svc.Messages()[0].text,
            "2024年 6月 5日（水）のレコードを保存しますか？\r\n"
            "(ｶﾞｰﾄﾞﾏﾝ、女子事務員、社員以外の入力がありません）)");
  EXPECT_EQ(svc.Messages()[0].defaultAnswer, MsgAnswer::No);
  EXPECT_EQ(RowsOf(kDay), 0) << "the fixed staff's rows go too";
  EXPECT_EQ(LastDay(), LastRecordDay);

  Put(kNext, 1, 5, "0.5");
  // Once trade 5 shows man-days on the screen, the check returns 0.
  w.SpWork()->SetText(3, 5, "0.5");
  EXPECT_EQ(w.CheckNinku(), 0);
}

TEST_F(CommandTest, MoveToAnEmptyDayLeavesTheFixedStaffOnBoth) {
  B010_作業日誌& w = Open(kDay);
  MoveTo(kOther);
  // Toolbar button 7 moves the day. kOther gets all four rows, while kDay keeps two, among them
  // the information row with its 晴.
  w.Toolbar1()->Click(7);
  EXPECT_EQ(w.ShownDay(), kOther);
  EXPECT_EQ(LastDay(), kOther);
  EXPECT_EQ(RowsOf(kOther), 4);
  EXPECT_EQ(RowsOf(kDay), 2);
  EXPECT_EQ(Field(kDay, 65, "天候").AsText(), "晴");
  EXPECT_EQ(Field(kOther, 65, "天候").AsText(), "晴");
  EXPECT_EQ(Cell(3, 10), "3.0");
  EXPECT_EQ(Cell(9, 54), "25");
}

TEST_F(CommandTest, MoveOntoADayWithDataAsksBeforeReplacingItsTrades) {
  Put(kOther, 4, 12, "4.0");
  Put(kOther, 10, 64, "1.0");
  B010_作業日誌& w = Open(kDay);

  // kOther already has trades 12 and 64. Answering No to the overwrite question leaves both days
  // as they were.
  svc.QueueAnswer(MsgAnswer::No);
  MoveTo(kOther);
  w.MoveDay();
  EXPECT_EQ(svc.Messages().back().text,
            "指定の日にはすでに入力データがあります。\r\n上書きしますか？");
  EXPECT_EQ(svc.Messages().back().defaultAnswer, MsgAnswer::No);
  EXPECT_EQ(w.ShownDay(), kDay);
  EXPECT_EQ(RowsOf(kOther), 2);
  EXPECT_EQ(RowsOf(kDay), 4);

  svc.QueueAnswer(MsgAnswer::Yes);
  MoveTo(kOther);
  w.MoveDay();
  EXPECT_EQ(w.ShownDay(), kOther);
  // After Yes, kOther holds exactly trades 10, 11 and 64, three rows in all: its trade 12 is gone.
  // kDay keeps two rows.
  EXPECT_EQ(Count("[日付]=? AND [職種CD] IN (10, 11, 64)", {engine::Value::DateText(kOther)}), 3);
  EXPECT_EQ(RowsOf(kOther), 3) << "the destination's own trade row is replaced";
  EXPECT_EQ(RowsOf(kDay), 2);
}

TEST_F(CommandTest, MovingADayOntoItselfIsRefused) {
  B010_作業日誌& w = Open(kDay);
  // A move onto the shown day itself is refused with a message, and nothing moves.
  MoveTo(kDay);
  w.MoveDay();
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"移動元と同じ日付は移動先に指定できません．"});
  EXPECT_EQ(RowsOf(kDay), 4);
  EXPECT_EQ(w.ShownDay(), kDay);
}

TEST_F(CommandTest, MaterialsEditsAreSavedAsTyped) {
  B010_作業日誌& w = Open(kDay);
  w.ChangeMode(true);
  // In materials mode each typed cell is saved at once and marks the day changed.
  Type(10, 10, "7");  // existing row
  EXPECT_EQ(Field(kDay, 10, "大型").AsLong(), 7);
  EXPECT_TRUE(w.DayChanged());
  // Trade 12 has no row on kDay, so one is created with 特殊 3, man-days 0 and 表示1 0.
  Type(9, 12, "3");  // a trade without a row of the day
  EXPECT_EQ(Field(kDay, 12, "特殊").AsLong(), 3);
  EXPECT_EQ(Field(kDay, 12, "人工合計").AsCurrency().Raw(), 0);
  EXPECT_EQ(Field(kDay, 12, "表示1").AsLong(), 0);

  // Letters never reach the number cell, and 150 is out of range for a temperature. Both stored
  // values stay as they were and the cell shows 25 again.
  Type(11, 10, "ab");  // letters never reach a number cell
  Type(9, 54, "150");  // out of range for a temperature
  EXPECT_EQ(Field(kDay, 10, "中型").AsLong(), 0);
  EXPECT_EQ(Field(kDay, 65, "最高気温").AsLong(), 25);
  EXPECT_EQ(Cell(9, 54), "25");

  // Saving the lowest temperature writes that column only, so the highest temperature and the
  // weather stay.
  Type(10, 54, "12");
  EXPECT_EQ(Field(kDay, 65, "最低気温").AsLong(), 12);
  EXPECT_EQ(Field(kDay, 65, "最高気温").AsLong(), 25);
  EXPECT_EQ(Field(kDay, 65, "天候").AsText(), "晴");

  // Column 13 holds the information row's memos: grid row 2 is メモ2.
  Paste(13, 2, "足場解体");
  EXPECT_EQ(Field(kDay, 65, "メモ2").AsText(), "足場解体");
  EXPECT_TRUE(svc.Messages().empty());
}

TEST_F(CommandTest, AMemoOnADayWithoutItsInformationRowCreatesIt) {
  // Without an information row, a memo creates row (11, 65) with man-days 0.
  ASSERT_TRUE(DataDb.Execute("DELETE FROM [作業日誌] WHERE [職種CD]=65"));
  B010_作業日誌& w = Open(kDay);
  w.ChangeMode(true);
  Paste(13, 1, "清掃");
  EXPECT_EQ(Field(kDay, 65, "メモ1").AsText(), "清掃");
  EXPECT_EQ(Field(kDay, 65, "人工合計").AsCurrency().Raw(), 0);
}

TEST_F(CommandTest, ErasingTradesSubtractsTheirDayValues) {
  Put("2024/06/04", 4, 10, "2.0");
  B010_作業日誌& w = Open(kDay);
  // The total at (3, 1) is 9.0: kDay's 3.0 + 2.0 + 1.0 + 1.0 plus 2.0 on 2024/06/04. Erasing
  // trades 10 and 11 takes off their 5.0, leaving 4, and the day's total at (2, 1) becomes 1.0 +
  // 1.0 = 2.
  EXPECT_EQ(w.Totals()->GetText(3, 1), "9.0");
  w.SpWork()->SetSelection(3, 10, 3, 11);
  svc.QueueAnswer(MsgAnswer::Yes);
  w.MenuAction("mnuErase")->trigger();
  EXPECT_EQ(svc.Messages()[0].text, "選択した職種の入力内容を消去します。よろしいですか？");
  EXPECT_EQ(Count("[職種CD] IN (10, 11) AND [日付]=?", {engine::Value::DateText(kDay)}), 0);
  EXPECT_EQ(RowsOf("2024/06/04"), 1);
  // Trade 10's column 4 keeps the 2.0 of the earlier day. Trade 11 had no earlier days, so its
  // column 4 is blank.
  EXPECT_EQ(Cell(3, 10), "");
  EXPECT_EQ(Cell(4, 10), "2.0");
  EXPECT_EQ(Cell(4, 11), "");
  EXPECT_EQ(Cell(5, 10), "山田工業") << "the contractor stays on screen";
  EXPECT_EQ(w.Totals()->GetText(2, 1), "2") << "plain number, not reformatted";
  EXPECT_EQ(w.Totals()->GetText(3, 1), "4");

  // Answering No erases nothing, and all four rows stay.
  svc.QueueAnswer(MsgAnswer::No);
  w.SpWork()->SetSelection(3, 42, 3, 42);
  w.EraseTrades();
  EXPECT_EQ(RowsOf(kDay), 2);
}

TEST_F(CommandTest, DatabaseFailuresAreReportedAndTheScreenGoesOn) {
  B010_作業日誌& w = Open(kDay);
  w.ChangeMode(true);
  // The trigger makes every UPDATE of 作業日誌 fail. The save reports it, does not mark the day
  // changed and leaves 大型 at 0.
  ASSERT_TRUE(DataDb.Execute(
      "CREATE TRIGGER [no_update] BEFORE UPDATE ON [作業日誌] BEGIN SELECT RAISE(ABORT, "
      "'locked'); END"));
  Type(10, 10, "5");
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"作業日誌テーブルの更新に失敗しました."});
  EXPECT_FALSE(w.DayChanged());
  EXPECT_EQ(Field(kDay, 10, "大型").AsLong(), 0);
  svc.ClearMessages();

  // A new day whose second insert fails leaves no half-made day and keeps
  // the screen.
  ASSERT_TRUE(DataDb.Execute("DROP TRIGGER [no_update]"));
  // Only the insert of the information row fails. The trade 10 row inserted before it is gone as
  // well, so the new day is all or nothing, and the busy state is ended.
  ASSERT_TRUE(DataDb.Execute(
      "CREATE TRIGGER [no_staff] BEFORE INSERT ON [作業日誌] WHEN NEW.[職種CD]=65 BEGIN "
      "SELECT RAISE(ABORT, 'full'); END"));
  for (auto [kou, syoku] : {std::pair{4, 10}, std::pair{11, 65}}) {
    AppSql::RenzokuRow r;
    r.工種CD = kou;
    r.職種CD = syoku;
    ASSERT_TRUE(AppSql::InsRenzoku(r));
  }
  NewEntry(kNext);
  w.Toolbar1()->Click(5);
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"作業日誌テーブルの追加に失敗しました."});
  EXPECT_EQ(RowsOf(kNext), 0);
  EXPECT_EQ(w.ShownDay(), kDay);
  EXPECT_EQ(svc.BusyDepth(), 0);

  ASSERT_TRUE(DataDb.Execute("DROP TRIGGER [no_staff]"));
  // With the trigger dropped, saving works again on the same screen.
  Type(10, 10, "6");
  EXPECT_EQ(Field(kDay, 10, "大型").AsLong(), 6);
}

TEST_F(CommandTest, ClosingShowsTheMainMenuAndDropsAnEmptyDay) {
  B010_作業日誌& w = Open(kDay);
  w.close();
  // kDay lies before today, so closing keeps its rows. The instruction sheet opens after the log,
  // and the main menu shows once the sheet closes.
  EXPECT_TRUE(w.GoOn()) << "the day lies before today";
  C010_作業指示書* sheet = C010_作業指示書::Current();
  ASSERT_NE(sheet, nullptr) << "the instruction sheet follows the log";
  sheet->close();
  ASSERT_NE(A010_初期メニュー::Current(), nullptr);
  EXPECT_TRUE(A010_初期メニュー::Current()->isVisible());
  EXPECT_EQ(RowsOf(kDay), 4);
  delete A010_初期メニュー::Current();

  const std::string today = worklog::Today();
  Put(today, 10, 63, "1.0");
  B010_作業日誌& empty = Open(today);
  // A day of today with only fixed staff asks on closing. No deletes its rows and GoOn returns
  // false.
  svc.QueueAnswer(MsgAnswer::No);
  empty.close();
  EXPECT_FALSE(empty.GoOn());
  EXPECT_EQ(RowsOf(today), 0);
  EXPECT_TRUE(A010_初期メニュー::Current()->isVisible());
}

TEST_F(CommandTest, TheMainMenuOpensTheLogForAChosenBuilding) {
  B010_作業日誌::Register();
  // 棟別指示 = 1 makes the menu ask for a building. Building 2 then shows only the trade 12 row, which
  // is moved to it on the next lines.
  ASSERT_TRUE(DataDb.Execute("UPDATE [初期設定] SET [棟別指示]=1, [工事名称]='本町ビル'"));
  ASSERT_TRUE(AppSql::InsTou(2, "B棟"));
  Put(kDay, 4, 12, "1.0");
  // The 棟区分 is written as the text '2'.
  ASSERT_TRUE(DataDb.Execute("UPDATE [作業日誌] SET [棟区分]='2' WHERE [職種CD]=12"));
  ASSERT_TRUE(AppSql::UpdKanriLastDate(kDay));
  A010_初期メニュー::Display();
  A010_初期メニュー* menu = A010_初期メニュー::Current();
  OnDialog<A020_棟選択>([](A020_棟選択& d) {
    d.List()->setCurrentRow(0);
    d.OkButton()->click();
  });
  menu->Command1(0)->click();
  B010_作業日誌* w = B010_作業日誌::Current();
  ASSERT_NE(w, nullptr);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(w->棟区分(), 2);
  EXPECT_EQ(w->SiteLabel()->text(), "本町ビル B棟");
  EXPECT_EQ(w->SpWork()->GetText(3, 10), "") << "building 0's rows are not shown";
  EXPECT_EQ(w->SpWork()->GetText(3, 12), "1.0");
  w->close();
  RunEvents();
  // DeferredDelete is delivered so the closed log is deleted and Current returns nullptr.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(B010_作業日誌::Current(), nullptr);
  C010_作業指示書* sheet = C010_作業指示書::Current();
  ASSERT_NE(sheet, nullptr) << "the instruction sheet follows the log";
  EXPECT_EQ(sheet->Building().棟区分, 2);
  EXPECT_FALSE(menu->isVisible());
  sheet->close();
  EXPECT_TRUE(menu->isVisible());
  // Clears the 作業日誌 registration made at the start of the test.
  RegisterScreen(ScreenId::作業日誌, nullptr);
}

TEST_F(CommandTest, WeatherSavedInTheMainWorksDialogIsNotWrittenOver) {
  B010_作業日誌& w = Open(kDay);
  OnDialog<B080_主な作業>([](B080_主な作業& d) {
    d.cmbTenki()->setCurrentIndex(d.cmbTenki()->findText("雨"));
    d.imMax()->SetValue(30);
    d.imMin()->SetValue(20);
    d.cmdOK()->click();
  });
  // Toolbar button 4 opens the main works dialog. Its weather 雨 and 30/20 are stored on the
  // information row and shown in cells (9, 54) and (10, 54).
  w.Toolbar1()->Click(4);
  EXPECT_EQ(Field(kDay, 65, "天候").AsText(), "雨");
  EXPECT_EQ(w.天候(), "雨");
  EXPECT_EQ(Cell(9, 54), "30");
  EXPECT_EQ(Cell(10, 54), "20");

  // The next memo and temperature saved from the grid keep what the dialog stored.
  w.ChangeMode(true);
  Paste(13, 1, "足場点検");
  EXPECT_EQ(Field(kDay, 65, "メモ1").AsText(), "足場点検");
  EXPECT_EQ(Field(kDay, 65, "天候").AsText(), "雨");
  EXPECT_EQ(Field(kDay, 65, "最高気温").AsLong(), 30);
  EXPECT_EQ(Field(kDay, 65, "最低気温").AsLong(), 20);
  Type(10, 54, "18");
  EXPECT_EQ(Field(kDay, 65, "最低気温").AsLong(), 18);
  EXPECT_EQ(Field(kDay, 65, "最高気温").AsLong(), 30);
  EXPECT_EQ(Field(kDay, 65, "天候").AsText(), "雨");
  EXPECT_TRUE(svc.Messages().empty());
}

TEST_F(CommandTest, ErasingTheEmployeesKeepsTheDayInformation) {
  // The information row gets memos, main works and a lowest temperature that erasing the employees
  // must keep.
  ASSERT_TRUE(DataDb.Execute(
      "UPDATE [作業日誌] SET [メモ1]=?, [メモ10]=?, [主な作業1]=?, [最低気温]=? WHERE [職種CD]=65",
      {"清掃", "搬入予定", "鉄骨建方", 14}));
  B010_作業日誌& w = Open(kDay);
  ASSERT_EQ(Cell(3, 66), "1.0");
  // Grid row 66 shows trade 65's man-days. Erasing it keeps the row but zeroes its man-days and
  // 表示1, while weather, temperatures, memos and main works stay.
  w.SpWork()->SetSelection(3, 66, 3, 66);
  svc.QueueAnswer(MsgAnswer::Yes);
  w.MenuAction("mnuErase")->trigger();
  ASSERT_EQ(Count("[職種CD]=65"), 1);
  EXPECT_EQ(Field(kDay, 65, "人工合計").AsCurrency().Raw(), 0);
  EXPECT_EQ(Field(kDay, 65, "人工1").AsCurrency().Raw(), 0);
  EXPECT_EQ(Field(kDay, 65, "表示1").AsLong(), 0);
  EXPECT_EQ(Field(kDay, 65, "天候").AsText(), "晴");
  EXPECT_EQ(Field(kDay, 65, "最高気温").AsLong(), 25);
  EXPECT_EQ(Field(kDay, 65, "最低気温").AsLong(), 14);
  EXPECT_EQ(Field(kDay, 65, "メモ1").AsText(), "清掃");
  EXPECT_EQ(Field(kDay, 65, "メモ10").AsText(), "搬入予定");
  EXPECT_EQ(Field(kDay, 65, "主な作業1").AsText(), "鉄骨建方");
  EXPECT_EQ(Cell(3, 66), "");
  EXPECT_EQ(RowsOf(kDay), 4) << "the other trades stay";

  // Shown again, the day is what the screen kept.
  (void)w.DispNisshi(kDay);
  EXPECT_EQ(Cell(3, 66), "");
  EXPECT_EQ(Cell(13, 1), "清掃");
  EXPECT_EQ(Cell(10, 54), "14");
}

TEST_F(CommandTest, RightClickOutsideTheSelectionErasesTheClickedTrade) {
  Put(kDay, 1, 1, "2.0");
  B010_作業日誌& w = Open(kDay);
  ASSERT_EQ(w.SpWork()->ActiveRow(), 1);
  auto* view = w.SpWork()->findChild<QTableView*>();
  ASSERT_NE(view, nullptr);
  auto rightClick = [&](int col, int row) {
    const QModelIndex cell = view->model()->index(row - 1, col - 1);
    QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->visualRect(cell).center());
    RunEvents();
    EXPECT_TRUE(w.Popup()->isVisible());
    w.Popup()->hide();
  };

  // A right-click outside the selection moves it to the clicked row. The erase therefore hits
  // trade 11, not the row that was active before.
  rightClick(3, 11);
  EXPECT_EQ(w.SpWork()->SelBlockRow(), 11);
  EXPECT_EQ(w.SpWork()->SelBlockRow2(), 11);
  svc.QueueAnswer(MsgAnswer::Yes);
  w.MenuAction("mnuErase")->trigger();
  EXPECT_EQ(Count("[職種CD]=11"), 0);
  EXPECT_EQ(Count("[職種CD]=1"), 1) << "the row active before the click stays";
  EXPECT_EQ(Cell(3, 1), "2.0");

  // Inside the selection the click keeps the block.
  w.SpWork()->SetSelection(3, 9, 3, 10);
  // A right-click inside the selected rows 9 to 10 leaves the block as it was.
  rightClick(3, 10);
  EXPECT_EQ(w.SpWork()->SelBlockRow(), 9);
  EXPECT_EQ(w.SpWork()->SelBlockRow2(), 10);
}

}  // namespace
}  // namespace korva::test
