// The instruction sheet: built from the log of the last recorded day, its
// blocks, opening and closing with the main menu, refills after a daily
// report correction, and the failures that stop the build.
#include <QLabel>
#include <QListWidget>
#include <QMenuBar>
#include <QPushButton>
#include "app/a010_main_menu.h"

#include <cstdlib>

#include "app/a020_building_picker.h"
#include "app/widgets/number_box.h"
#include "app/widgets/tool_bar.h"
#include "common/screen_router.h"
#include "instruction/c020_cover_input.h"
#include "instruction/c030_safety_notes.h"
#include "instruction/instruction_fixture.h"
#include "worklog/b010_worklog_screen.h"
#include "worklog/b050_daily_input.h"

namespace korva::test {
namespace {

using C = C010_作業指示書;

// Rows of the trades (4,10), (7,28), (10,63) with man-days; (4,11) without;
// the office staff and the day-information row, which never are on the sheet.
void PutDay() {
  InstructionTest::Put(4, 10, "山田工業",
                       {{"1.5", "3F", "柱", "型枠組立"}, {"0.75", "4F", "", "型枠解体"}});
  InstructionTest::Put(4, 11, "鈴木鉄筋", {{"0"}});
  InstructionTest::Put(7, 28, "内装太郎", {{"2", "2F", "住戸内", "ボード張り"}});
  InstructionTest::Put(10, 63, "警備会社", {{"1"}});
  InstructionTest::Put(10, 64, "", {{"1"}});
  InstructionTest::Put(11, 65, "", {{"1"}});
}

TEST_F(InstructionTest, TheSheetTakesEveryTradeWithManDaysOfTheDay) {
  PutDay();
  // (4,10) was on an earlier sheet; building 2 keeps a sheet of its own.
  AppSql::SijiRow earlier;
  earlier.工種CD = 4;
  earlier.職種CD = 10;
  earlier.責任者 = "山田一郎";
  earlier.予定人工 = engine::Currency::FromUnits(9);
  earlier.入力[0] = {"1F", "基礎", "墨出し", "かぶり厚さの確認", 3, "足場の点検", "朝礼時"};
  ASSERT_TRUE(AppSql::InsSiji(earlier));
  AppSql::SijiRow other = earlier;
  other.棟区分 = 2;
  ASSERT_TRUE(AppSql::InsSiji(other));

  C& s = Open();
  EXPECT_EQ(s.TradeCount(), 3);
  EXPECT_EQ(Sp().MaxRows(), 15);
  EXPECT_EQ(s.lblKoujiName()->text(), "本町ビル新築工事 ");
  EXPECT_EQ(s.lblDate()->text(), "2005年 3月 1日（火）");
  EXPECT_EQ(Sp().ActiveCol(), 5);
  EXPECT_EQ(Sp().ActiveRow(), 2);

  // Block 1: (4,10) with today's work beside the entries kept for the trade.
  EXPECT_EQ(Cell(1, 1), "業 者 名");
  EXPECT_EQ(Cell(7, 1), "安 全 項 目");
  EXPECT_EQ(Cell(8, 2), "4");
  EXPECT_EQ(Cell(9, 2), "10");
  EXPECT_EQ(Cell(1, 3), "山田工業");
  EXPECT_EQ(Cell(3, 3), "型枠大工");
  EXPECT_EQ(Cell(4, 2), "3F柱型枠組立");
  EXPECT_EQ(Cell(4, 3), "4F型枠解体");
  EXPECT_EQ(Cell(10, 2), "柱");
  EXPECT_EQ(Cell(11, 2), "型枠組立");
  EXPECT_EQ(Cell(5, 2), "かぶり厚さの確認");
  EXPECT_EQ(Cell(6, 2), "3");
  EXPECT_EQ(Cell(6, 3), "") << "code 0 is shown empty";
  EXPECT_EQ(Cell(7, 2), "足場の点検");
  EXPECT_EQ(Cell(1, 4), "責任者名");
  EXPECT_EQ(Cell(1, 5), "山田一郎");
  EXPECT_EQ(Cell(2, 5), "2.3");
  EXPECT_EQ(s.Yotei(1), *engine::Currency::Parse("2.25"));
  EXPECT_EQ(Cell(3, 5), "");
  // Trades of every work type get their names; a new trade shows its floors.
  EXPECT_EQ(Cell(3, 8), "内装工");
  EXPECT_EQ(Cell(4, 7), "2F住戸内ボード張り");
  EXPECT_EQ(Cell(5, 7), "") << "a new trade has no quality items";
  EXPECT_EQ(Cell(3, 13), "警備員");

  EXPECT_EQ(Count(DataDb, "作業指示書"), 4) << "the known trade was updated, not added again";
  EXPECT_EQ(Siji(10, "予定人工").AsCurrency(), *engine::Currency::Parse("2.25"));
  EXPECT_EQ(Siji(10, "予定人工", 2).AsCurrency(), engine::Currency())
      << "every building's sheet is reset";
  EXPECT_EQ(Siji(10, "責任者", 2).AsText(), "山田一郎");
  EXPECT_EQ(Siji(10, "階1").AsText(), "3F");
  EXPECT_TRUE(svc.Texts().empty());
  EXPECT_EQ(svc.BusyDepth(), 0);
}

TEST_F(InstructionTest, ANewSiteOpensAnEmptySheet) {
  C010_作業指示書::Register();
  A010_初期メニュー::Display();
  ASSERT_TRUE(OpenScreen(ScreenId::作業指示書));
  C* s = C::Current();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->TradeCount(), 0);
  EXPECT_EQ(s->SpWork()->MaxRows(), 0);
  EXPECT_EQ(s->SheetDate(), "");
  EXPECT_TRUE(svc.Texts().empty());
  DialogGuard guard;
  s->mnuEditNip_Click();  // nothing to correct
  EXPECT_FALSE(guard.Opened());
  RegisterScreen(ScreenId::作業指示書, nullptr);
}

// Each failing step shows its message; the sheet does not open and the main
// menu is there again.
TEST_F(InstructionTest, AFailedBuildStopsAndBringsTheMenuBack) {
  struct Case {
    const char* name;
    int action;
    const char* table;
    const char* column;
    const char* message;
    long yoteiAfter;  // 予定人工 of the earlier row of (4,10) afterwards
  };
  const Case cases[] = {
      {"settings", SQLITE_READ, "初期設定", "", "初期設定テーブルの読込に失敗しました.", 9},
      {"management row", SQLITE_READ, "管理情報", "", "管理情報テーブルの読込に失敗しました.", 9},
      {"clear", SQLITE_UPDATE, "作業指示書", "予定人工",
       "作業指示書テーブルのクリアに失敗しました.", 9},
      {"log", SQLITE_READ, "作業日誌", "", "作業日誌テーブルの読込に失敗しました.", 0},
      // The clear's triggers (row version, change history) read every
      // column, so the count is failed by its own function alone.
      {"count", SQLITE_FUNCTION, "", "count", "作業指示書テーブルの読込に失敗しました.", 0},
      {"update", SQLITE_UPDATE, "作業指示書", "階1", "作業指示書テーブルの更新に失敗しました.", 0},
      {"insert", SQLITE_INSERT, "作業指示書", "", "作業指示書テーブルの追加に失敗しました.", 0},
  };
  PutDay();
  ASSERT_TRUE(AppSql::UpdKanriLastDate(kDay));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(DataDb.Execute("DELETE FROM [作業指示書]"));
    AppSql::SijiRow earlier;
    earlier.工種CD = c.action == SQLITE_INSERT ? 7 : 4;  // an insert is needed for (4,10)
    earlier.職種CD = c.action == SQLITE_INSERT ? 28 : 10;
    earlier.予定人工 = engine::Currency::FromUnits(9);
    ASSERT_TRUE(AppSql::InsSiji(earlier));
    A010_初期メニュー::Display();
    A010_初期メニュー* menu = A010_初期メニュー::Current();
    svc.ClearMessages();
    {
      Deny deny(DataDb, c.action, c.table, c.column);
      C::Display(0, 0, "");
    }
    EXPECT_EQ(svc.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(C::Current(), nullptr);
    EXPECT_TRUE(menu->isVisible());
    EXPECT_EQ(
        Value(DataDb, "SELECT [予定人工] FROM [作業指示書] WHERE [職種CD]=?", {earlier.職種CD})
            .AsCurrency(),
        engine::Currency::FromUnits(c.yoteiAfter))
        << "a failure before the clear leaves the sheet as it was";
    EXPECT_EQ(svc.BusyDepth(), 0);
  }
}

TEST_F(InstructionTest, TheMenuOpensTheSheetOfAPickedBuildingAndComesBackOnClosing) {
  C010_作業指示書::Register();
  ASSERT_TRUE(DataDb.Execute("UPDATE [初期設定] SET [棟別指示]=1"));
  ASSERT_TRUE(AppSql::InsTou(1, "A棟"));
  ASSERT_TRUE(AppSql::InsTou(2, "B棟"));
  Put(4, 10, "山田工業", {{"1"}}, kDay, 2);
  Put(4, 11, "鈴木鉄筋", {{"1"}}, kDay, 1);
  ASSERT_TRUE(AppSql::UpdKanriLastDate(kDay));
  A010_初期メニュー::Display();
  A010_初期メニュー* menu = A010_初期メニュー::Current();

  OnDialog<A020_棟選択>([](A020_棟選択& d) { d.CancelButton()->click(); });
  menu->Command1(1)->click();
  EXPECT_EQ(C::Current(), nullptr);
  EXPECT_TRUE(menu->isVisible()) << "a cancelled picker brings the menu back";

  OnDialog<A020_棟選択>([](A020_棟選択& d) {
    d.List()->setCurrentRow(1);
    d.OkButton()->click();
  });
  menu->Command1(1)->click();
  C* s = C::Current();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(s->Building().棟区分, 2);
  EXPECT_EQ(s->lblKoujiName()->text(), "本町ビル新築工事 B棟");
  EXPECT_EQ(s->TradeCount(), 1);
  EXPECT_EQ(s->SpWork()->GetText(9, 2), "10");
  EXPECT_EQ(s->windowTitle(), A010_初期メニュー::SiteCaption("作業指示入力"));
  EXPECT_TRUE(s->windowTitle().startsWith("作業指示入力 - "));
  EXPECT_TRUE(s->isMaximized());

  s->toolbar1()->Click(1);  // 終了
  RunEvents();
  EXPECT_EQ(C::Current(), nullptr);
  EXPECT_TRUE(menu->isVisible());
  RegisterScreen(ScreenId::作業指示書, nullptr);
}

TEST_F(InstructionTest, ClosingTheLogOpensTheSheetOfItsBuilding) {
  Put(4, 10, "山田工業", {{"1"}});
  ASSERT_TRUE(AppSql::UpdKanriLastDate(kDay));
  A010_初期メニュー::Display();
  A010_初期メニュー* menu = A010_初期メニュー::Current();
  menu->hide();
  auto* log = new B010_作業日誌();
  log->setAttribute(Qt::WA_DeleteOnClose);
  log->show();
  ASSERT_TRUE(log->Load(Tou{}, "本町ビル新築工事"));
  log->close();
  RunEvents();
  C* s = C::Current();
  ASSERT_NE(s, nullptr);
  EXPECT_FALSE(menu->isVisible());
  EXPECT_EQ(s->TradeCount(), 1);
  s->close();
  RunEvents();
  EXPECT_TRUE(menu->isVisible());
}

// A correction that zeroes a trade shrinks the sheet; the blocks that now
// show another trade forget what was picked for the old one.
TEST_F(InstructionTest, ADailyCorrectionRefillsTheSheetToTheRowsRead) {
  Gyousya("山田工業", "山田一郎", "山田二郎");  // 内装太郎 is not in the master
  Put(4, 10, "山田工業", {{"1", "3F", "柱", "型枠組立"}});
  Put(4, 11, "山田工業", {{"1"}});
  Put(7, 28, "内装太郎", {{"2"}});
  C& s = Open();
  ASSERT_EQ(s.TradeCount(), 3);
  Pick(1, 10, 1);  // block 2 (4,11): 山田二郎
  Pick(5, 7, 0);   // a quality pick in block 2
  EXPECT_EQ(Cell(12, 10), "2");
  EXPECT_NE(Cell(13, 7), "");

  // Correct block 1 (4,10): its man-days become 0.
  Sp().SetActiveCell(5, 3);
  OnDialog<B050_日報入力>([](B050_日報入力& d) {
    d.imNinku(0)->SetValue(0);
    d.Confirm();
  });
  s.toolbar1()->Click(4);
  RunEvents();
  EXPECT_EQ(Nisshi(10, "人工合計").AsCurrency(), engine::Currency());
  EXPECT_EQ(s.TradeCount(), 2);
  EXPECT_EQ(Sp().MaxRows(), 10) << "no block is left over at the end";
  EXPECT_EQ(Cell(9, 2), "11");
  EXPECT_EQ(Cell(9, 7), "28");
  EXPECT_EQ(Cell(3, 8), "内装工");
  EXPECT_EQ(Cell(12, 10), "") << "the picks of (4,11) do not stay with (7,28)";
  EXPECT_EQ(Cell(13, 7), "");
  EXPECT_TRUE(List(1, 10).isEmpty()) << "山田工業's persons are not offered for 内装太郎";
}

TEST_F(InstructionTest, TheDailyCorrectionNeedsATrade) {
  // A log row without codes (left by older data) gives a block without a trade.
  Put(0, 0, "", {{"1"}});
  C& s = Open();
  ASSERT_EQ(s.TradeCount(), 1);
  EXPECT_EQ(Cell(9, 2), "0");
  Sp().SetActiveCell(5, 3);
  DialogGuard guard;
  s.mnuEditNip_Click();
  EXPECT_FALSE(guard.Opened());
  EXPECT_EQ(Count(DataDb, "作業日誌"), 1);
  EXPECT_EQ(Count(DataDb, "連続入力"), 0);
}

TEST_F(InstructionTest, TheCommandsOpenTheirDialogs) {
  Put(4, 10, "山田工業", {{"1"}});
  C& s = Open();
  bool cover = false, notes = false;
  OnDialog<C020_表紙入力>(
      [&](C020_表紙入力& d) { cover = d.windowTitle() == "作業指示書（表紙）" && d.Loaded(); });
  s.toolbar1()->Click(5);
  EXPECT_TRUE(cover);
  s.toolbar1()->Click(6);
  OnDialog<C030_安全留意点>([&](C030_安全留意点&) { notes = true; });
  emit Sp().ButtonClicked(14, 3);
  EXPECT_TRUE(notes);
  EXPECT_EQ(Sp().ActiveCol(), 14);
  EXPECT_EQ(Sp().ActiveRow(), 3);
  DialogGuard guard;
  emit Sp().ButtonClicked(14, 1);  // a label row has no button
  EXPECT_FALSE(guard.Opened());
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{"この機能は準備中です."});
  EXPECT_EQ(Count(DataDb, "作業指示書表紙"), 0);
  EXPECT_EQ(s.toolbar1()->ToolTip(2), "印刷用のExcelを立ち上げます");
  EXPECT_EQ(s.toolbar1()->Caption(6), "業者");
  EXPECT_EQ(s.MenuAction("mnuFilePrint")->text(), "作業指示書印刷(&P)");
  EXPECT_FALSE(s.menuBar()->isVisible());
}

TEST_F(InstructionTest, TheGridTakesTheWindowsWidthAndTheTitleStaysCentred) {
  Put(4, 10, "山田工業", {{"1"}});
  C& s = Open();
  s.resize(1600, 900);
  RunEvents();
  QWidget* inner = s.centralWidget();
  EXPECT_EQ(Sp().width(), inner->width());
  EXPECT_EQ(Sp().geometry().bottom(), inner->height() - 1);
  const QRect title = s.lblTitle()->geometry();
  EXPECT_LE(std::abs(title.center().x() - inner->width() / 2), 1);
}

}  // namespace
}  // namespace korva::test
