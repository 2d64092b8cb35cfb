// The search of work contents: its statement on a hand-counted log, and the
// screen E010_検索 driven headless.
#include <QAction>
#include <QComboBox>
#include <QFontMetrics>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>

#include <algorithm>
#include <set>

#include "app/grid/grid.h"
#include "data/app_sql_search.h"
#include "search/e010_search.h"
#include "search/search_fixture.h"
#include "support/shots.h"

namespace korva::test {
namespace {

// Reads the recordset to its end, one "day|contractor|sum" line per row, and leaves it at Eof.
std::vector<std::string> Lines(engine::Recordset& rs) {
  std::vector<std::string> out;
  for (; !rs.Eof(); rs.MoveNext())
    out.push_back(rs.Field("日付").AsText() + "|" + rs.Text("業者名") + "|" +
                  rs.Cur("人工内訳合計").ToString());
  return out;
}

using Uchiwake = SearchTest;

TEST_F(Uchiwake, EverySlotRowCountsOnceAndOnlyTheChosenOnes) {
  WriteLog();
  struct Case {
    const char* what;
    std::string tou;
    std::vector<std::string> contents;
    std::string floor, part;
    std::vector<std::string> rows;
  };
  // On 05/01, building 1 has two equal 型枠組立 slots of 1.5 and building 2 has one of 0.5. Across
  // buildings these give 1.5 and 2: the 0.5 joins one of the equal slot rows and the other stays
  // apart. 05/03's zero slots and 墨出し leave 1, 05/02's blank-padded content still matches, and
  // trade 11's 9 never appears.
  const Case cases[] = {
      {"all buildings: one group per day and contractor, equal slot rows kept",
       "-1",
       {"型枠組立"},
       "",
       "",
       {"2024/05/01|山田|1.5", "2024/05/01|山田|2", "2024/05/02|佐藤|3", "2024/05/02|山田|2.25",
        "2024/05/03|山田|1"}},
      {"one building; a content given three times counts once",
       "1",
       {"型枠組立", "型枠組立", " 型枠組立 "},
       "",
       "",
       {"2024/05/01|山田|1.5", "2024/05/01|山田|1.5", "2024/05/02|山田|2.25", "2024/05/03|山田|1"}},
      {"the other building",
       "2",
       {"型枠組立"},
       "",
       "",
       {"2024/05/01|山田|0.5", "2024/05/02|佐藤|3"}},
      {"floor",
       "1",
       {"型枠組立"},
       "3F",
       "",
       {"2024/05/01|山田|1.5", "2024/05/01|山田|1.5", "2024/05/03|山田|1"}},
      {"supplement", "-1", {"型枠組立"}, "", "柱", {"2024/05/02|佐藤|3", "2024/05/03|山田|1"}},
      {"two contents",
       "1",
       {"型枠組立", "型枠解体"},
       "",
       "",
       {"2024/05/01|山田|1.5", "2024/05/01|山田|1.5", "2024/05/01|山田|2", "2024/05/02|山田|2.25",
        "2024/05/03|山田|1"}},
      {"apostrophes are texts", "1", {"型枠'建込み"}, "", "", {"2024/05/04|O'Neil工業|2"}},
      {"building 0 of a site kept per building", "0", {"型枠組立"}, "", "", {}},
      {"no content", "-1", {}, "", "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    engine::Recordset rs;
    ASSERT_TRUE(AppSql::SumNinkuUchiwake(rs, c.tou, kKou, kSyo, c.contents, c.floor, c.part));
    EXPECT_EQ(Lines(rs), c.rows);
  }
  engine::Recordset none;
  ASSERT_TRUE(AppSql::SumNinkuUchiwake(none, "-1", kKou, 0, {"型枠組立"}, "", ""));
  EXPECT_TRUE(none.Eof()) << "trade 0 is no trade, not every trade";
}

TEST_F(Uchiwake, AFailedReadSaysSo) {
  // With the log table dropped the read fails, and the error is recorded with the statement's name
  // as its source.
  ASSERT_TRUE(DataDb.Execute("DROP TABLE [作業日誌]"));
  engine::Recordset rs;
  EXPECT_FALSE(AppSql::SumNinkuUchiwake(rs, "-1", kKou, kSyo, {"型枠組立"}, "", ""));
  EXPECT_EQ(Err().source, "AppSql.SumNinkuUchiwake");
}

// ---- The screen ----

class SearchScreen : public SearchTest {
 protected:
  void SetUp() override {
    SearchTest::SetUp();
    engine::Recordset rs;
    ASSERT_TRUE(AppSql::SelSyokiSettei(rs));
    ASSERT_TRUE(rs.Edit());
    ASSERT_TRUE(rs.SetField("地上", 10));
    ASSERT_TRUE(rs.Update());
  }
  // Turns on 棟別指示 and registers the given building codes and names, which makes the screen's
  // building list appear.
  void PerBuilding(std::initializer_list<std::pair<int, const char*>> buildings) {
    engine::Recordset rs;
    ASSERT_TRUE(AppSql::SelSyokiSettei(rs));
    ASSERT_TRUE(rs.Edit());
    ASSERT_TRUE(rs.SetField("棟別指示", 1));
    ASSERT_TRUE(rs.Update());
    for (const auto& [code, name] : buildings)
      ASSERT_TRUE(AppSql::InsTou(code, name));
  }
  // Chooses the work type and trade by their codes.
  static void Choose(E010_検索& s, int kou, int syo) {
    // The work type goes first, because choosing it refills the trade combo with that type's
    // trades. A code missing from a combo leaves its last entry chosen and fails the checks below.
    for (int i = 0; i < s.cmbKou()->count(); ++i) {
      s.cmbKou()->setCurrentIndex(i);
      if (s.SelectedKousyu() == kou) break;
    }
    for (int i = 0; i < s.cmbSyo()->count(); ++i) {
      s.cmbSyo()->setCurrentIndex(i);
      if (s.SelectedSyokushu() == syo) break;
    }
    ASSERT_EQ(s.SelectedKousyu(), kou);
    ASSERT_EQ(s.SelectedSyokushu(), syo);
  }
  // Selects the first entry with exactly that text, and adds a failure when no entry has it.
  static void Select(QListWidget* list, const std::string& text) {
    for (int i = 0; i < list->count(); ++i)
      if (list->item(i)->text().toStdString() == text) {
        list->item(i)->setSelected(true);
        return;
      }
    ADD_FAILURE() << "no entry " << text;
  }
  // Columns 1 to 3 of each grid row, from row 1 to MaxRows: day, contractor and man-days as shown.
  static std::vector<std::string> GridRows(const Grid& sp) {
    std::vector<std::string> out;
    for (int r = 1; r <= sp.MaxRows(); ++r)
      out.push_back(sp.GetText(1, r).toStdString() + "|" + sp.GetText(2, r).toStdString() + "|" +
                    sp.GetText(3, r).toStdString());
    return out;
  }
};

TEST_F(SearchScreen, OpensWithItsListsAndFindsTheChosenContents) {
  WriteLog();
  E010_検索 s;
  ASSERT_TRUE(s.Load());
  EXPECT_EQ(s.windowTitle(), "検索");
  EXPECT_EQ(s.cmbKou()->itemText(0), "仮設工事");
  EXPECT_EQ(s.cmbSyo()->itemText(0), "鳶工");  // trades of the first work type
  // The trade list is filled, but no trade is chosen when the screen opens.
  EXPECT_EQ(s.cmbSyo()->currentIndex(), -1);
  EXPECT_EQ(s.List4()->item(0)->text(), "");
  EXPECT_EQ(s.List5()->item(0)->text(), "");
  EXPECT_TRUE(s.cmdTou()->isHidden());
  // Before any search the total reads 0; after one it carries two decimals.
  EXPECT_EQ(s.txtTotal()->text(), "0");

  Choose(s, kKou, kSyo);
  s.cmdSet()->click();
  // One entry per distinct (floor, supplement, content): 型枠組立 on 3F壁,
  // 3F柱, 3F and 4F (with blanks) are four entries.
  EXPECT_EQ(s.lstWork()->count(), 7);
  const auto& contents = s.List3();
  // For trade 4:10, the four 型枠組立 entries are on 3F壁, 4F, 3F柱 and 3F. The other three are 型枠解体 on
  // 2F, 墨出し, and 型枠'建込み on 1F. The empty zero slots give no entry.
  EXPECT_EQ(std::count(contents.begin(), contents.end(), "型枠組立"), 4);
  // Building list hidden: building "0", which holds nothing on this site.
  Select(s.lstWork(), "型枠組立");
  s.cmdOK()->click();
  EXPECT_EQ(s.spSyoku()->MaxRows(), 0);
  EXPECT_EQ(s.txtTotal()->text(), "0.00");
}

// The entries of one content tell apart by the floor and supplement shown
// beside it, in columns that line up whatever the content's length.
TEST_F(SearchScreen, EntriesShowTheirFloorAndSupplementInColumns) {
  WriteLog();
  E010_検索 s;
  ASSERT_TRUE(s.Load());
  Choose(s, kKou, kSyo);
  s.cmdSet()->click();
  QListWidget& list = *s.lstWork();
  ASSERT_EQ(list.count(), 7);
  const QFontMetrics fm(list.font());
  std::set<std::pair<QString, QString>> shown;
  int widest = 0;
  for (int j = 0; j < list.count(); ++j) {
    const QListWidgetItem& item = *list.item(j);
    // Each entry carries its floor and supplement in item roles, matching List1 and List2 at the
    // same index.
    EXPECT_EQ(item.data(E010_検索::kFloorRole).toString().toStdString(), s.List1()[j]);
    EXPECT_EQ(item.data(E010_検索::kPartRole).toString().toStdString(), s.List2()[j]);
    widest = std::max(widest, fm.horizontalAdvance(item.text()));
    if (s.List3()[j] == "型枠組立")
      shown.insert({item.data(E010_検索::kFloorRole).toString(),
                    item.data(E010_検索::kPartRole).toString()});
  }
  EXPECT_EQ(shown.size(), 4u) << "each 型枠組立 entry shows another floor or supplement";
  // The floor column starts right of the widest content text, and the supplement column starts
  // past the floor column plus the width of 3F.
  EXPECT_GT(s.FloorLeft(), widest);
  EXPECT_GT(s.PartLeft(), s.FloorLeft() + fm.horizontalAdvance("3F"));
  // The columns are painted into the entry: a rendered list differs from
  // one whose entries carry no floor or supplement.
  list.resize(400, 200);
  const QImage with = list.grab().toImage();
  for (int j = 0; j < list.count(); ++j) {
    list.item(j)->setData(E010_検索::kFloorRole, QString());
    list.item(j)->setData(E010_検索::kPartRole, QString());
  }
  // Clearing the roles changes the picture, so the columns are drawn from the roles and not from
  // the item text.
  EXPECT_NE(list.grab().toImage(), with);
}

TEST_F(SearchScreen, RepeatedEntriesFloorsAndTheBuildingsOwnNumber) {
  // Buildings numbered with a gap: the second entry is building 2, whose
  // row holds 佐藤's 3 man-days.
  PerBuilding({{1, "A棟"}, {2, "B棟"}});
  WriteLog();
  E010_検索 s;
  ASSERT_TRUE(s.Load());
  ASSERT_FALSE(s.cmdTou()->isHidden());
  EXPECT_EQ(s.cmdTou()->itemText(0), "すべての棟／工区を検索");
  EXPECT_EQ(s.SelectedTou(), "-1");
  Choose(s, kKou, kSyo);
  s.cmdSet()->click();
  // Every list entry of 型枠組立 selected (once per floor and supplement).
  for (int j = 0; j < s.lstWork()->count(); ++j)
    if (s.List3()[j] == "型枠組立") s.lstWork()->item(j)->setSelected(true);
  s.cmdOK()->click();
  // With all four 型枠組立 entries selected, the rows match the statement's across buildings, shown
  // with two decimals: 1.5 + 2 + 3 + 2.25 + 1 = 9.75.
  EXPECT_EQ(GridRows(*s.spSyoku()),
            (std::vector<std::string>{"2024/05/01|山田|1.50", "2024/05/01|山田|2.00",
                                      "2024/05/02|佐藤|3.00", "2024/05/02|山田|2.25",
                                      "2024/05/03|山田|1.00"}));
  EXPECT_EQ(s.txtTotal()->text(), "9.75");

  // Entry 0 is every building, so entry 2 is building 2. With floor 3F, that leaves 0.5 and 佐藤's
  // 3, which is 3.50 in all.
  s.cmdTou()->setCurrentIndex(2);
  Select(s.List4(), "3F");
  s.cmdOK()->click();
  EXPECT_EQ(GridRows(*s.spSyoku()),
            (std::vector<std::string>{"2024/05/01|山田|0.50", "2024/05/02|佐藤|3.00"}));
  EXPECT_EQ(s.txtTotal()->text(), "3.50");

  // Another trade clears the floor and supplement but keeps the contents.
  s.cmbSyo()->setCurrentIndex(s.cmbSyo()->currentIndex() + 1);
  EXPECT_TRUE(s.List4()->selectedItems().isEmpty());
  EXPECT_EQ(s.lstWork()->count(), 7);
}

TEST_F(SearchScreen, BuildingEntriesCarryTheirOwnNumber) {
  PerBuilding({{1, "A棟"}, {3, "C棟"}});
  Insert(Row(3, "2024/06/01", kKou, kSyo, "高橋", {{"4", "", "", "型枠組立"}}));
  // Building 2 is not registered here, so its 7 must not show when building 3 is searched.
  Insert(Row(2, "2024/06/01", kKou, kSyo, "別棟", {{"7", "", "", "型枠組立"}}));
  E010_検索 s;
  ASSERT_TRUE(s.Load());
  // The entries are all, A棟 and C棟, so the third entry carries code 3, not 2.
  s.cmdTou()->setCurrentIndex(2);
  EXPECT_EQ(s.SelectedTou(), "3");
  Choose(s, kKou, kSyo);
  s.cmdSet()->click();
  Select(s.lstWork(), "型枠組立");
  s.cmdOK()->click();
  EXPECT_EQ(GridRows(*s.spSyoku()), std::vector<std::string>{"2024/06/01|高橋|4.00"});
}

TEST_F(SearchScreen, LargeSumsCarryThousandsSeparatorsAndTheGridCopies) {
  // Building 0: with the site not kept per building, the hidden building list searches building 0.
  Insert(Row(0, "2024/07/01", kKou, kSyo, "山田", {{"1234.5", "", "", "型枠組立"}}));
  Insert(Row(0, "2024/07/02", kKou, kSyo, "山田", {{"-0.25", "", "", "型枠組立"}}));
  E010_検索 s;
  ASSERT_TRUE(s.Load());
  Choose(s, kKou, kSyo);
  s.cmdSet()->click();
  Select(s.lstWork(), "型枠組立");
  s.cmdOK()->click();
  EXPECT_EQ(GridRows(*s.spSyoku()),
            (std::vector<std::string>{"2024/07/01|山田|1,234.50", "2024/07/02|山田|-0.25"}));
  // 1234.5 - 0.25 = 1,234.25, and the negative row keeps its sign.
  EXPECT_EQ(s.txtTotal()->text(), "1,234.25");

  // With a selection set on the grid, the menu's only action copies it as tab-separated text.
  s.spSyoku()->SetSelection(1, 1, 3, 2);
  ASSERT_EQ(s.CopyMenu()->title(), "編集(&E)");
  ASSERT_EQ(s.CopyMenu()->actions().size(), 1);
  EXPECT_EQ(s.CopyMenu()->actions()[0]->text(), "ｺﾋﾟｰ(&C)");
  s.CopyMenu()->actions()[0]->trigger();
  EXPECT_NE(services.ClipboardText().find("2024/07/01\t山田\t1,234.50"), std::string::npos);
}

TEST_F(SearchScreen, NothingToSearchIsRefusedWithTheReason) {
  WriteLog();
  E010_検索 s;
  ASSERT_TRUE(s.Load());
  // Nothing chosen: the collection does nothing.
  s.cmdSet()->click();
  EXPECT_EQ(s.lstWork()->count(), 0);
  // A trade without entered contents: the list stays empty.
  Choose(s, kKou, 12);
  s.cmdSet()->click();
  EXPECT_EQ(s.lstWork()->count(), 0);
  s.cmdOK()->click();
  // A search with no selected content is refused with a warning that names the missing content.
  EXPECT_EQ(services.Texts(),
            std::vector<std::string>{"作業内容が選択されていない為、検索実行は行えません."});
  EXPECT_EQ(services.Messages().back().icon, MsgIcon::Warning);

  // Contents collected, then another work type: no trade is chosen.
  services.ClearMessages();
  Choose(s, kKou, kSyo);
  s.cmdSet()->click();
  Select(s.lstWork(), "型枠組立");
  // Choosing another work type resets the trade to 0 while the content stays selected, so the
  // refusal now names the trade.
  s.cmbKou()->setCurrentIndex(0);
  EXPECT_EQ(s.SelectedSyokushu(), 0);
  s.cmdOK()->click();
  EXPECT_EQ(services.Texts(),
            std::vector<std::string>{"職種が選択されていない為、検索実行は行えません."});
  EXPECT_EQ(s.spSyoku()->MaxRows(), 0);
}

TEST_F(SearchScreen, ReadFailuresShowTheTableAndCloseWhereTheyMust) {
  struct Case {
    const char* table;
    bool master;
    bool opens;
    const char* message;
  };
  // Each case hides one table by renaming it, and opens says whether Load still succeeds. Of these
  // cases, only a failed 補足 read lets the screen open.
  const Case cases[] = {
      {"工種", true, false, "工種マスタの読込に失敗しました."},
      {"階マスタ", true, false, "階マスタマスタの読込に失敗しました."},
      {"補足", true, true, "補足マスタの読込に失敗しました."},
      {"棟名", false, false, "棟名テーブルの読込に失敗しました."},
  };
  PerBuilding({{1, "A棟"}});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.table);
    engine::Database& db = c.master ? MasterDb : DataDb;
    const std::string table = c.table;
    ASSERT_TRUE(db.Execute("ALTER TABLE [" + table + "] RENAME TO [退避]"));
    services.ClearMessages();
    {
      E010_検索 s;
      EXPECT_EQ(s.Load(), c.opens);
    }
    EXPECT_EQ(services.Texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(services.Messages().back().icon, MsgIcon::Error);
    // The table is renamed back so that the next case starts from a whole site.
    ASSERT_TRUE(db.Execute("ALTER TABLE [退避] RENAME TO [" + table + "]"));
  }
  // The log unreadable while collecting: the message, and the screen closes.
  services.ClearMessages();
  E010_検索 s;
  ASSERT_TRUE(s.Load());
  Choose(s, kKou, kSyo);
  // The log is dropped after Load, so the failure falls on collecting, not on opening.
  ASSERT_TRUE(DataDb.Execute("DROP TABLE [作業日誌]"));
  s.show();
  s.cmdSet()->click();
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"作業日誌テーブルの読込に失敗しました."});
  // A failed collection closes the shown screen.
  EXPECT_FALSE(s.isVisible());
}

TEST_F(SearchScreen, Screenshot) {
  PerBuilding({{1, "A棟（住宅棟）"}, {2, "B棟（店舗棟）"}});
  WriteLog();
  E010_検索 s;
  ASSERT_TRUE(s.Load());
  Choose(s, kKou, kSyo);
  s.cmdSet()->click();
  for (int j = 0; j < s.lstWork()->count(); ++j)
    if (s.List3()[j] == "型枠組立") s.lstWork()->item(j)->setSelected(true);
  s.cmdOK()->click();
  s.resize(1000, 600);
  s.show();
  // KeepShot saves a picture of the screen with every 型枠組立 row found.
  KeepShot(s, "e010_search.png");
}

}  // namespace
}  // namespace korva::test
