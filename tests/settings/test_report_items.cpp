// The report-item tabs: reading the items from a workbook, the cell codes,
// assigning and unassigning trades and clearing the assignments.
#include <fstream>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "settings_fixture.h"

namespace korva::test {
namespace {

using engine::Value;

constexpr int kDezura = 1;  // report index of the attendance report

class ReportItemsTest : public SettingsTest {
 protected:
  // The attendance workbook of the settings row, then the screen.
  F010_初期設定& OpenWith(const std::vector<std::string>& items) {
    // MakeItemBook writes the items to a workbook in the test directory and returns its path. That
    // path becomes the settings row's attendance file, so loading the screen reads these items.
    SetSettei("出面報告書ファイル名", Value(MakeItemBook(dir.File("出面報告書.xlsx"), items)));
    SetSettei("出面報告書シート名", Value("出面報告書"));
    return Open();
  }
  // Each helper takes the attendance tab's widget through its report index.
  QListWidget* Free() const { return screen->lstSyokushu(kDezura); }
  QListWidget* Assigned() const { return screen->lstSyuukei(kDezura); }
  QComboBox* Items() const { return screen->cmbKoumoku(kDezura); }
};

TEST(CellCodes, WholeNumberAfterTheLetterMinusTheBase) {
  struct Case {
    int p;
    int index;
    const char* code;
  };
  for (const Case& c :
       {Case{1, 0, "C8"}, Case{1, 1, "C9"}, Case{1, 92, "C100"}, Case{1, 991, "C999"},
        Case{0, 0, "B6"}, Case{0, 93, "B99"}, Case{2, 0, "B5"}, Case{2, 100, "B105"}}) {
    // The base offset depends on the report. For report 1, index 0 is C8 and index 92 is C100 (92
    // + 8). For report 0, index 0 is B6, and for report 2 it is B5.
    EXPECT_EQ(F010_初期設定::CellCode(c.p, c.index), c.code);
    EXPECT_EQ(F010_初期設定::ItemIndex(c.p, c.code), c.index) << c.code;
  }
  // ItemIndex gives -1 for an empty code, a bare letter, a non-digit after the letter or an
  // embedded space.
  for (const char* bad : {"", "C", "Cx1", "C1 0"})
    EXPECT_EQ(F010_初期設定::ItemIndex(1, bad), -1) << bad;
}

TEST_F(ReportItemsTest, ItemsEndAtTheTotalLineAndAreSetUpSilentlyAtLoad) {
  // The full-width-space total line ends the items, so 後ろ after it is never read.
  F010_初期設定& s = OpenWith({"鳶・土工", "型枠", "合　計", "後ろ"});
  EXPECT_TRUE(svc.Messages().empty());
  ASSERT_EQ(Items()->count(), 2);
  EXPECT_EQ(Items()->itemText(1).toStdString(), "型枠");
  // Every trade is unassigned, in master order, blank ones left out.
  EXPECT_EQ(Free()->count(), 44);
  EXPECT_EQ(Free()->item(0)->text().toStdString(), "鳶工");
  // The construction report has no workbook set, so its item combo stays empty.
  EXPECT_TRUE(s.cmbKoumoku(0)->count() == 0);
}

TEST_F(ReportItemsTest, ALabelEndingInKeiStopsTheItemsAndNoTotalReadsToTheLastRow) {
  OpenWith({"設計", "型枠"});
  // 設計 ends in 計, so it counts as the total line and no item comes before it.
  EXPECT_EQ(Items()->count(), 0);
  screen.reset();
  std::vector<std::string> many;
  for (int i = 0; i < 120; ++i)
    many.push_back("項目" + std::to_string(i));
  OpenWith(many);
  // Rows 7 … 999, empty cells included, without a total line.
  EXPECT_EQ(Items()->count(), 993);
}

TEST_F(ReportItemsTest, AssignedCodesDecodeAsTheAttendanceReportReadsThem) {
  std::vector<std::string> many;
  for (int i = 0; i < 95; ++i)
    many.push_back("項目" + std::to_string(i));
  many.push_back("合計");
  F010_初期設定& s = OpenWith(many);
  // 合計 ends the list, so the 95 items before it are all read.
  ASSERT_EQ(Items()->count(), 95);
  Items()->setCurrentIndex(92);
  EXPECT_EQ(s.lblSyuukei(kDezura)->text().toStdString(), "項目92に集計する職種");
  Pick(Free(), "鉄筋工");
  s.AddOne(kDezura);
  Items()->setCurrentIndex(0);
  Pick(Free(), "型枠大工");
  s.AddOne(kDezura);
  EXPECT_TRUE(s.TryClose());
  // Item 92 is saved as C100 and item 0 as C8, each in its trade's XL出面報告書 cell.
  EXPECT_EQ(Cell("XL出面報告書", 4, 11), "C100");
  EXPECT_EQ(Cell("XL出面報告書", 4, 10), "C8");
  // The report's rule: the number after the first character, minus 8.
  EXPECT_EQ(std::stoi(Cell("XL出面報告書", 4, 11).substr(1)) - 8, 92);

  // Reopened, the trade shows under its item again.
  screen.reset();
  F010_初期設定& again = OpenWith(many);
  Items()->setCurrentIndex(92);
  EXPECT_EQ(Texts(Assigned()), (std::vector<std::string>{"鉄筋工"}));
  const auto free = Texts(Free());
  // A trade assigned to any item is left out of the free list.
  EXPECT_EQ(std::count(free.begin(), free.end(), "鉄筋工"), 0);
  (void)again;
}

TEST_F(ReportItemsTest, TwoTradesOfOneNameStayApart) {
  ASSERT_TRUE(AppSql::InsSyokushu(9, "鳶工"));  // a second 鳶工, in 外構工事
  const long second = AppSql::SelSyokushuCD(9, "鳶工");
  F010_初期設定& s = OpenWith({"鳶", "合計"});
  // The trailing 1 picks the second 鳶工 in the list, the one added to work type 9.
  Pick(Free(), "鳶工", 1);
  s.AddOne(kDezura);
  EXPECT_TRUE(s.TryClose());
  // The code goes to the trade's own number, and the first 鳶工 keeps an empty cell.
  EXPECT_EQ(Cell("XL出面報告書", 9, static_cast<int>(second)), "C8");
  EXPECT_EQ(Cell("XL出面報告書", 1, 1), "");
}

TEST_F(ReportItemsTest, AssignAndUnassignAllActOnEveryEntryAndKeepMasterOrder) {
  F010_初期設定& s = OpenWith({"全部", "合計"});
  const auto master = Texts(Free());
  // Unassign one from the middle first, so the lists' order differs from
  // the master's.
  s.AddAll(kDezura);
  EXPECT_EQ(Free()->count(), 0);
  EXPECT_EQ(Assigned()->count(), static_cast<int>(master.size()));
  Pick(Assigned(), "土工");
  s.DelOne(kDezura);
  Pick(Assigned(), "鳶工");
  s.DelOne(kDezura);
  // Entries returned to the free list are placed in master order, 鳶工 before 土工, not in the order
  // they were removed.
  EXPECT_EQ(Texts(Free()), (std::vector<std::string>{"鳶工", "土工"}));
  s.AddAll(kDezura);
  s.DelAll(kDezura);
  EXPECT_EQ(Assigned()->count(), 0);
  // After AddAll and DelAll the free list matches the master order exactly.
  EXPECT_EQ(Texts(Free()), master);
  EXPECT_TRUE(s.TryClose());
  // Nothing stays assigned, so the save leaves every trade's report cell null.
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [職種] WHERE [XL出面報告書] IS NOT NULL"), 0);
}

TEST_F(ReportItemsTest, AssignButtonsNeedAnItem) {
  F010_初期設定& s = OpenWith({"合計"});
  EXPECT_EQ(Items()->count(), 0);
  // Both assign buttons are disabled while there is no item.
  EXPECT_FALSE(Find<QPushButton>("cmdAdd1")->isEnabled());
  EXPECT_FALSE(Find<QPushButton>("cmdAddAll1")->isEnabled());
  Free()->setCurrentRow(0);
  // Calling AddOne directly still assigns nothing when there is no item.
  s.AddOne(kDezura);
  EXPECT_EQ(Assigned()->count(), 0);
}

TEST_F(ReportItemsTest, ClearingIsNotUndoneByItsSaveAndKeepsTheScreenOpen) {
  F010_初期設定& s = OpenWith({"鳶", "型枠", "合計"});
  s.AddAll(kDezura);
  Find<QLineEdit>("txtKoujiName")->setText("中央病院");
  svc.QueueAnswer(MsgAnswer::No);
  s.ClearKanren(kDezura);
  // Answering No leaves all 44 trades assigned.
  EXPECT_EQ(Assigned()->count(), 44);
  svc.QueueAnswer(MsgAnswer::Yes);
  s.ClearKanren(kDezura);
  ASSERT_EQ(svc.Messages().size(), 2u);
  EXPECT_EQ(svc.Messages()[1].text, "関連付けをクリアします。よろしいですか？");
  EXPECT_EQ(svc.Messages()[1].icon, MsgIcon::Question);
  EXPECT_EQ(svc.Messages()[1].defaultAnswer, MsgAnswer::No);
  EXPECT_TRUE(s.isVisible());
  // Clearing saves right away: the typed site name is stored with it while the screen stays open.
  EXPECT_EQ(Settei("工事名称").AsText(), "中央病院");
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [職種] WHERE [XL出面報告書] IS NOT NULL"), 0);
  // After the clear the item combo and the free list are both empty until SetKoumoku runs again.
  EXPECT_EQ(Items()->count(), 0);
  EXPECT_EQ(Free()->count(), 0);
  // Set up again: every trade is free.
  s.SetKoumoku(kDezura, false);
  EXPECT_EQ(Free()->count(), 44);
  EXPECT_TRUE(s.TryClose());
  // Closing afterwards does not write back the assignments that were cleared.
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [職種] WHERE [XL出面報告書] IS NOT NULL"), 0);
}

TEST_F(ReportItemsTest, UnreadableWorkbooksGiveAMessageOnlyWhenAsked) {
  F010_初期設定& s = OpenWith({"鳶", "合計"});
  struct Case {
    std::string file;
    std::string sheet;
    std::string message;
  };
  const std::string missing = dir.File("ない.xlsx");
  const std::vector<Case> cases = {
      {missing, "出面報告書",
       "'" + missing + "' が見つかりません.\r\n出面報告書のEXCELファイルを設定し直してください"},
      {dir.Write("壊れた.xlsx", "not a zip"), "出面報告書",
       "EXCELファイルのオープンに失敗しました."},
      {dir.Write("古い.xls", "\xD0\xCF\x11\xE0"), "出面報告書",
       "EXCELファイルのオープンに失敗しました."},
      {MakeItemBook(dir.File("別.xlsx"), {"鳶"}, "Sheet1"), "出面報告書", "シート '出面報告書'"},
  };
  for (const Case& c : cases) {
    svc.ClearMessages();
    screen->txtFile(kDezura)->setText(QString::fromStdString(c.file));
    s.SetKoumoku(kDezura, true);
    // true means silent: a failed read shows no message.
    EXPECT_TRUE(svc.Messages().empty()) << c.file;
    s.SetKoumoku(kDezura, false);
    ASSERT_EQ(svc.Messages().size(), 1u) << c.file;
    // rfind at position 0 checks that the message starts with the expected text. This lets the
    // sheet case match without its full wording.
    EXPECT_EQ(svc.Messages()[0].text.rfind(c.message, 0), 0u) << svc.Messages()[0].text;
    // No busy state is left open after a failed read.
    EXPECT_EQ(svc.BusyDepth(), 0);
  }
}

TEST_F(ReportItemsTest, ConstructionReportWritesItsLastItemRowToTheIni) {
  F010_初期設定& s = Open();
  const std::string book = MakeItemBook(dir.File("工事報告書.xlsx"),
                                        {"仮設", "土工", "躯体", "合　計"}, "3工事日誌", 6, 1);
  s.txtFile(0)->setText(QString::fromStdString(book));
  Find<QLineEdit>("txtSheet0")->setText("3工事日誌");
  s.SetKoumoku(0, false);
  EXPECT_EQ(s.cmbKoumoku(0)->count(), 3);
  std::string rows;
  ASSERT_TRUE(GetIniString("工事報告書", "行数", IniPath(), rows));
  // The ini's 行数 receives the last item row, 8.
  EXPECT_EQ(rows, "8");
}

TEST_F(ReportItemsTest, BrowseAsksForTheWorkbookWithTheTabsTitleAndFilter) {
  F010_初期設定& s = OpenWith({});
  svc.QueueFile(dir.File("新.xlsx"));
  s.Sansyo(kDezura);
  svc.QueueFile(std::nullopt);
  // Report 2 is the free-form report. A nullopt answer is a cancelled dialog.
  s.Sansyo(2);
  ASSERT_EQ(svc.FileRequests().size(), 2u);
  EXPECT_EQ(svc.FileRequests()[0].title, "出面報告書EXCELのファイルの選択");
  EXPECT_EQ(svc.FileRequests()[0].filter, "出面報告書EXCELﾌｧｲﾙ(出面報告書.xlsx)|*.xlsx");
  EXPECT_EQ(svc.FileRequests()[1].filter, "任意帳票EXCELﾌｧｲﾙ(*.xlsx)|*.xlsx");
  EXPECT_EQ(s.txtFile(kDezura)->text().toStdString(), dir.File("新.xlsx"));
  // A cancelled dialog leaves that tab's file box unchanged and empty.
  EXPECT_TRUE(s.txtFile(2)->text().isEmpty());
}

}  // namespace
}  // namespace korva::test
