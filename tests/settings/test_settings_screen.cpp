// The settings screen: load, the save on closing, the overview, the buildings
// and the work-log format.
#include <QCoreApplication>
#include <QTableView>
#include <QTest>

#include "app/a020_building_picker.h"
#include "settings_fixture.h"

namespace korva::test {
namespace {

using engine::Value;

TEST_F(SettingsTest, LoadShowsTheTabsAndClosingRewritesTheSameValues) {
  SetSettei("工事名称", Value("本町ビル新築工事"));
  SetSettei("地上", Value(5));
  const long lines = Count(MasterDb, "SELECT COUNT(*) FROM [作業日誌書式]");
  F010_初期設定& s = Open();
  auto* tabs = s.tabSettei();
  for (int t : {2, 4, 6, 7})
    EXPECT_TRUE(tabs->IsTabHidden(t)) << t;
  for (int t : {0, 1, 3, 5})
    EXPECT_FALSE(tabs->IsTabHidden(t)) << t;
  EXPECT_EQ(Find<QLineEdit>("txtKoujiName")->text().toStdString(), "本町ビル新築工事");
  EXPECT_TRUE(Find<QRadioButton>("optTou1")->isChecked());
  EXPECT_FALSE(s.spTou()->isVisibleTo(&s));
  // The format grid edits work type 1: its four trades in their lines.
  EXPECT_EQ(s.spSyoshiki()->MaxRows(), 4);
  EXPECT_EQ(s.spSyoshiki()->GetText(1, 1).toStdString(), "鳶工");
  EXPECT_EQ(s.spSyoshiki()->GetText(1, 4).toStdString(), "清掃工");
  // 記録開始日 is Null on a new site: the save must not fail for it.
  EXPECT_TRUE(Settei("記録開始日").IsNull());
  EXPECT_TRUE(s.TryClose());
  EXPECT_TRUE(svc.Texts().empty());
  EXPECT_TRUE(Settei("記録開始日").IsNull());
  EXPECT_EQ(Settei("工事名称").AsText(), "本町ビル新築工事");
  EXPECT_EQ(Settei("地上").AsLong(), 5);
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [作業日誌書式]"), lines);
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [作業日誌書式] WHERE [XL出面報告書]=' '"), lines);
}

TEST_F(SettingsTest, StoredStartDateIsWrittenBackUnchanged) {
  SetSettei("記録開始日", Value::DateText("2023/04/01"));
  Open();
  EXPECT_EQ(Find<widgets::NumberBox>("imYear")->Value(), 35.0);  // 平成35 = 2023
  EXPECT_TRUE(screen->TryClose());
  EXPECT_EQ(Settei("記録開始日").AsText(), "2023/04/01");
}

TEST_F(SettingsTest, FloorCountsOutsideTheirRangeAreRefusedAtTheField) {
  SetSettei("地下", Value(1));
  SetSettei("地上", Value(12));
  Open();
  struct Case {
    const char* box;
    const char* typed;
    double kept;
  };
  for (const Case& c : {Case{"imChika", "3", 1}, Case{"imChika", "-1", 1},
                        Case{"imChijou", "31", 12}, Case{"imChijou", "1.5", 12}}) {
    screen->lblMessage()->clear();
    Type(c.box, QString::fromUtf8(c.typed));
    EXPECT_EQ(Find<widgets::NumberBox>(c.box)->Value(), c.kept) << c.box << " " << c.typed;
    EXPECT_FALSE(screen->lblMessage()->text().isEmpty()) << c.typed;
  }
  // The explanation stays while another field is edited and goes once the
  // refused field takes a correct value.
  const QString why = screen->lblMessage()->text();
  Type("imChika", "1");
  EXPECT_EQ(screen->lblMessage()->text(), why);
  Type("imChijou", "30");
  EXPECT_TRUE(screen->lblMessage()->text().isEmpty());
  Type("imChika", "2");
  EXPECT_TRUE(screen->TryClose());
  EXPECT_EQ(Settei("地上").AsLong(), 30);
  EXPECT_EQ(Settei("地下").AsLong(), 2);
}

TEST_F(SettingsTest, FormatIsReplacedInOneTransaction) {
  F010_初期設定& s = Open();
  // Line 2 of work type 1 becomes 清掃工; the old lines must survive a
  // failing rewrite.
  ASSERT_TRUE(s.spSyoshiki()->SetText(1, 2, "清掃工"));
  s.SyoshikiChanged(2);
  ASSERT_TRUE(MasterDb.Execute(
      "CREATE TRIGGER fail_format BEFORE INSERT ON [作業日誌書式] WHEN NEW.[工種CD]=5 BEGIN "
      "SELECT RAISE(ABORT, 'disk full'); END"));
  const long before = Count(MasterDb, "SELECT COUNT(*) FROM [作業日誌書式]");
  svc.QueueAnswer(MsgAnswer::No);
  EXPECT_FALSE(s.TryClose());
  EXPECT_TRUE(s.isVisible());
  ASSERT_EQ(svc.Messages().size(), 2u);
  EXPECT_EQ(svc.Messages()[0].text, "作業日誌書式テーブルの更新に失敗しました.");
  EXPECT_EQ(svc.Messages()[1].defaultAnswer, MsgAnswer::No);
  EXPECT_TRUE(s.DataKept());
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [作業日誌書式]"), before);
  EXPECT_EQ(Count(MasterDb, "SELECT [職種CD] FROM [作業日誌書式] WHERE [工種CD]=1 AND [行番]=2"),
            2);
  ASSERT_TRUE(MasterDb.Execute("DROP TRIGGER fail_format"));
  EXPECT_TRUE(s.TryClose());
  EXPECT_EQ(Count(MasterDb, "SELECT [職種CD] FROM [作業日誌書式] WHERE [工種CD]=1 AND [行番]=2"),
            4);
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [作業日誌書式]"), before);
}

// The format tab names the work type it edits and reaches every other one;
// the hidden table keeps the lines of all of them for the save.
TEST_F(SettingsTest, EveryWorkTypesFormatCanBeChosenAndEdited) {
  F010_初期設定& s = Open();
  s.tabSettei()->SetCurrentTab(F010_初期設定::kSyoshiki);
  QComboBox* kousyu = s.cmbKousyu();
  EXPECT_TRUE(kousyu->isVisibleTo(&s));
  ASSERT_EQ(kousyu->count(), Count(MasterDb, "SELECT COUNT(*) FROM [工種]"));
  EXPECT_EQ(kousyu->currentIndex(), 0);
  EXPECT_EQ(kousyu->currentText().toStdString(),
            MasterText("SELECT [工種名] FROM [工種] WHERE [工種CD]=1"));
  auto lineTrade = [](int group, int line) {
    return MasterText(
        "SELECT s.[職種名] FROM [作業日誌書式] f, [職種] s WHERE f.[工種CD]=? AND f.[行番]=? "
        "AND s.[工種CD]=f.[工種CD] AND s.[職種CD]=f.[職種CD]",
        {group, line});
  };
  const int at4 = static_cast<int>(Count(MasterDb, "SELECT COUNT(*) FROM [工種] WHERE [工種CD]<4"));
  kousyu->setCurrentIndex(at4);
  Grid* sp = s.spSyoshiki();
  ASSERT_EQ(sp->MaxRows(), Count(MasterDb, "SELECT [行数] FROM [工種] WHERE [工種CD]=4"));
  ASSERT_GE(sp->MaxRows(), 2);
  EXPECT_EQ(sp->GetText(1, 2).toStdString(), lineTrade(4, 2));
  const std::string first = lineTrade(4, 1);
  ASSERT_TRUE(sp->SetText(1, 2, QString::fromStdString(first)));
  s.SyoshikiChanged(2);
  // Away and back: the edit is still there.
  kousyu->setCurrentIndex(0);
  EXPECT_EQ(sp->GetText(1, 1).toStdString(), "鳶工");
  kousyu->setCurrentIndex(at4);
  EXPECT_EQ(sp->GetText(1, 2).toStdString(), first);
  const long lines = Count(MasterDb, "SELECT COUNT(*) FROM [作業日誌書式]");
  EXPECT_TRUE(s.TryClose());
  EXPECT_EQ(lineTrade(4, 2), first);
  EXPECT_EQ(lineTrade(1, 1), "鳶工");
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [作業日誌書式]"), lines);
}

// The trade of a line is picked from a list that one click or Alt+Down
// opens.
TEST_F(SettingsTest, FormatCellsDropTheirListOnOneClickOrAltDown) {
  F010_初期設定& s = Open();
  s.tabSettei()->SetCurrentTab(F010_初期設定::kSyoshiki);
  Grid* sp = s.spSyoshiki();
  auto* view = static_cast<QTableView*>(sp->focusProxy());
  auto dropped = [&] {
    QComboBox* combo = nullptr;  // the open editor, not one closed before
    for (auto* c : view->findChildren<QComboBox*>())
      if (c->isVisible()) combo = c;
    const bool shown = combo != nullptr && combo->view()->isVisible();
    if (combo != nullptr) combo->hidePopup();
    sp->SetEditMode(false);
    QCoreApplication::processEvents();
    return shown;
  };
  // On the cell's text, away from its arrow.
  QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                    view->visualRect(view->model()->index(1, 0)).topLeft() + QPoint(6, 4));
  EXPECT_TRUE(dropped());
  sp->SetActiveCell(1, 3);
  QTest::keyClick(view, Qt::Key_Down, Qt::AltModifier);
  EXPECT_TRUE(dropped());
  EXPECT_EQ(sp->ActiveRow(), 3) << "Alt+Down opens the list and does not move";
  EXPECT_TRUE(s.TryClose());
}

TEST_F(SettingsTest, FormatLineWithANameOutsideTheGroupStoresTradeZero) {
  F010_初期設定& s = Open();
  ASSERT_TRUE(s.spSyoshiki()->SetText(1, 3, "鉄筋工"));
  s.SyoshikiChanged(3);
  EXPECT_TRUE(s.TryClose());
  EXPECT_EQ(Count(MasterDb, "SELECT [職種CD] FROM [作業日誌書式] WHERE [工種CD]=1 AND [行番]=3"),
            0);
}

// Names typed into rows 1 and 3: buildings 1 and 3, and no nameless
// building 2 that the picker would offer and nothing could remove.
TEST_F(SettingsTest, NewBuildingsKeepTheirRowNumbersAndEmptyRowsStoreNothing) {
  F010_初期設定& s = Open();
  Find<QRadioButton>("optTou0")->setChecked(true);
  Grid* sp = s.spTou();
  EXPECT_TRUE(sp->isVisibleTo(&s));
  EXPECT_EQ(sp->MaxRows(), 10);
  ASSERT_TRUE(sp->SetText(1, 1, "A棟"));
  s.TouChanged(1);
  ASSERT_TRUE(sp->SetText(1, 3, "C棟"));
  s.TouChanged(3);
  EXPECT_EQ(Texts(Find<QListWidget>("lstTou")), (std::vector<std::string>{"A棟", "C棟"}));
  EXPECT_TRUE(s.TryClose());
  EXPECT_TRUE(svc.Texts().empty());
  EXPECT_EQ(Settei("棟別指示").AsLong(), 1);
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [棟名]"), 2);
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [棟名] WHERE [棟区分]=3 AND [棟名]='C棟'"), 1);

  // Opened again, each building is in the row of its number; naming row 2
  // inserts building 2.
  screen.reset();
  F010_初期設定& again = Open();
  Grid* sp2 = again.spTou();
  EXPECT_EQ(sp2->MaxRows(), 13);
  EXPECT_EQ(sp2->GetText(1, 2).toStdString(), "");
  EXPECT_EQ(sp2->GetText(1, 3).toStdString(), "C棟");
  ASSERT_TRUE(sp2->SetText(1, 2, "B棟"));
  again.TouChanged(2);
  ASSERT_TRUE(sp2->SetText(1, 3, "C棟（住宅）"));
  again.TouChanged(3);
  EXPECT_TRUE(again.TryClose());
  engine::Recordset rs;
  ASSERT_TRUE(AppSql::SelTou(rs));
  std::vector<std::pair<long, std::string>> rows;
  for (; !rs.Eof(); rs.MoveNext())
    rows.emplace_back(static_cast<long>(rs.Long("棟区分")), rs.Text("棟名"));
  EXPECT_EQ(rows, (std::vector<std::pair<long, std::string>>{
                      {1, "A棟"}, {2, "B棟"}, {3, "C棟（住宅）"}}));
}

// A mistyped building cleared again is not kept; a building that records
// belong to keeps its name; the picker offers no nameless building.
TEST_F(SettingsTest, AClearedBuildingNameIsRemovedUnlessRecordsBelongToIt) {
  ASSERT_TRUE(AppSql::InsTou(1, "北棟"));
  ASSERT_TRUE(AppSql::InsTou(2, "南棟"));
  ASSERT_TRUE(AppSql::InsTou(3, "東棟"));
  ASSERT_TRUE(AppSql::InsTou(4, ""));  // left by an earlier program
  ASSERT_TRUE(AppSql::InsTou(5, ""));  // the same, with records
  SetSettei("棟別指示", Value(1));
  for (int tou : {2, 5})
    ASSERT_TRUE(DataDb.Execute(
        "INSERT INTO [作業日誌] ([棟区分], [日付], [工種CD], [職種CD]) VALUES (?, ?, 1, 1)",
        {Value(std::to_string(tou)), Value::DateText("2024/05/31")}));
  {
    A020_棟選択 picker;
    ASSERT_TRUE(picker.Load());
    std::vector<std::string> offered;
    for (int i = 0; i < picker.List()->count(); ++i)
      offered.push_back(picker.List()->item(i)->text().toStdString());
    EXPECT_EQ(offered, (std::vector<std::string>{"北棟", "南棟", "東棟"}));
  }

  F010_初期設定& s = Open();
  Grid* sp = s.spTou();
  EXPECT_EQ(sp->MaxRows(), 15);
  // Building 2 has log rows: clearing its name is refused at the field.
  ASSERT_TRUE(sp->SetText(1, 2, ""));
  s.TouChanged(2);
  EXPECT_EQ(sp->GetText(1, 2).toStdString(), "南棟");
  EXPECT_EQ(s.lblMessage()->text().toStdString(),
            "この棟／工区には作業日誌の記録があるため、名前を空にできません.");
  // Building 3 has none: its name may go, and so does the building.
  ASSERT_TRUE(sp->SetText(1, 3, ""));
  s.TouChanged(3);
  EXPECT_TRUE(s.lblMessage()->text().isEmpty()) << "an accepted edit clears the explanation";
  EXPECT_EQ(Texts(Find<QListWidget>("lstTou")), (std::vector<std::string>{"北棟", "南棟"}));
  EXPECT_TRUE(s.TryClose());
  EXPECT_TRUE(svc.Texts().empty());
  engine::Recordset rs;
  ASSERT_TRUE(AppSql::SelTou(rs));
  std::vector<std::pair<long, std::string>> rows;
  for (; !rs.Eof(); rs.MoveNext())
    rows.emplace_back(static_cast<long>(rs.Long("棟区分")), rs.Text("棟名"));
  EXPECT_EQ(rows, (std::vector<std::pair<long, std::string>>{{1, "北棟"}, {2, "南棟"}, {5, ""}}))
      << "nameless 4 had no records and went; 5 keeps its records reachable by number";
}

TEST_F(SettingsTest, ABuildingWithACoverOrQuantitiesKeepsItsName) {
  ASSERT_TRUE(AppSql::InsTou(1, "A棟"));
  ASSERT_TRUE(AppSql::InsTou(2, "B棟"));
  SetSettei("棟別指示", Value(1));
  ASSERT_TRUE(DataDb.Execute("INSERT INTO [作業指示書表紙] ([棟区分]) VALUES (1)"));
  ASSERT_TRUE(AppSql::InsSekisan(2, 1, 1, "", engine::Currency(), AppSql::FloorQuantities{}));
  F010_初期設定& s = Open();
  for (int row : {1, 2}) {
    ASSERT_TRUE(s.spTou()->SetText(1, row, "　"));
    s.TouChanged(row);
  }
  EXPECT_EQ(s.spTou()->GetText(1, 1).toStdString(), "A棟");
  EXPECT_EQ(s.spTou()->GetText(1, 2).toStdString(), "B棟");
  EXPECT_NE(s.lblMessage()->text().toStdString().find("積算数量"), std::string::npos);
  EXPECT_TRUE(s.TryClose());
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [棟名] WHERE [棟名] IS NOT NULL"), 2);
}

TEST_F(SettingsTest, ASaveThatKeepsFailingDoesNotTrapTheUser) {
  F010_初期設定& s = Open();
  ASSERT_TRUE(
      DataDb.Execute("CREATE TRIGGER read_only BEFORE UPDATE ON [初期設定] BEGIN "
                     "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));
  Find<QLineEdit>("txtKoujiName")->setText("変更後");
  // Escape, save: the save fails and No stays with the change shown.
  svc.QueueAnswer(MsgAnswer::Yes);
  svc.QueueAnswer(MsgAnswer::No);
  QTest::keyClick(&s, Qt::Key_Escape);
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(Find<QLineEdit>("txtKoujiName")->text().toStdString(), "変更後");
  svc.QueueAnswer(MsgAnswer::Yes);
  EXPECT_TRUE(s.TryClose());
  EXPECT_FALSE(s.isVisible());
  const auto& m = svc.Messages();
  ASSERT_EQ(m.size(), 5u);
  EXPECT_EQ(m[1].text, "初期設定テーブルの更新に失敗しました.");
  EXPECT_EQ(m[1].icon, MsgIcon::Error);
  EXPECT_EQ(m[2].text, "変更を保存せずに終了します。よろしいですか？");
  EXPECT_EQ(m[2].buttons, MsgButtons::YesNo);
  EXPECT_EQ(m[2].defaultAnswer, MsgAnswer::No);
  EXPECT_EQ(m[2].title, "Korvaplan");
  EXPECT_FALSE(s.DataKept());
  EXPECT_TRUE(Settei("工事名称").IsNull());
}

TEST_F(SettingsTest, AFailedLoadWritesNothingOnClosing) {
  ASSERT_TRUE(MasterDb.Execute("ALTER TABLE [単位] RENAME TO [単位_old]"));
  const long lines = Count(MasterDb, "SELECT COUNT(*) FROM [作業日誌書式]");
  screen = std::make_unique<F010_初期設定>();
  screen->show();
  EXPECT_FALSE(screen->Load());
  EXPECT_EQ(svc.Texts(), (std::vector<std::string>{"単位テーブルの読込に失敗しました."}));
  EXPECT_TRUE(screen->TryClose());
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [作業日誌書式]"), lines);
}

TEST_F(SettingsTest, OldMasterIsUpgradedBeforeTheTradesAreRead) {
  DataDb.Close();
  MasterDb.Close();
  std::filesystem::remove(dir.File("Nippou.accdb"));
  std::filesystem::remove(dir.File("Master.accdb"));
  MakeSite(true);
  ASSERT_EQ(GetSyokushuFieldCount(), 3);
  F010_初期設定& s = Open();
  ASSERT_EQ(svc.Messages().size(), 1u);
  EXPECT_EQ(svc.Messages()[0].icon, MsgIcon::Information);
  // The old format lines held C8, C9 … in trade order; the trades carry them
  // and the save leaves them there.
  EXPECT_EQ(Cell("XL出面報告書", 1, 1), "C8");
  EXPECT_TRUE(s.TryClose());
  EXPECT_EQ(Cell("XL出面報告書", 1, 1), "C8");
  EXPECT_EQ(Cell("XL出面報告書", 2, 5), "C12");
  svc.ClearMessages();
  screen.reset();
  Open();
  EXPECT_TRUE(svc.Messages().empty());
}

TEST_F(SettingsTest, CloseButtonIsTheDefaultAndTabsEnableOnlyTheirPage) {
  F010_初期設定& s = Open();
  auto* close = Find<QPushButton>("cmdClose");
  EXPECT_TRUE(close->isDefault());
  EXPECT_EQ(close->text().toStdString(), "閉じる");
  EXPECT_EQ(close->toolTip().toStdString(), "初期設定を終了します.");
  EXPECT_EQ(s.windowTitle().toStdString(), "初期設定");
  s.tabSettei()->SetCurrentTab(F010_初期設定::kDezura);
  EXPECT_TRUE(s.tabSettei()->widget(3)->isEnabled());
  EXPECT_FALSE(s.tabSettei()->widget(0)->isEnabled());
  close->click();
  EXPECT_FALSE(s.isVisible());
}

}  // namespace
}  // namespace korva::test
