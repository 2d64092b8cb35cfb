// The settings screen: load, the save on closing, the overview, the buildings
// and the work-log format.
#include <QTest>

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
  Type("imChijou", "30");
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
  ASSERT_GE(svc.Messages().size(), 2u);
  EXPECT_EQ(svc.Messages()[0].text, "作業日誌書式テーブルの更新に失敗しました.");
  EXPECT_EQ(svc.Messages()[1].defaultAnswer, MsgAnswer::No);
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [作業日誌書式]"), before);
  EXPECT_EQ(Count(MasterDb, "SELECT [職種CD] FROM [作業日誌書式] WHERE [工種CD]=1 AND [行番]=2"),
            2);
  ASSERT_TRUE(MasterDb.Execute("DROP TRIGGER fail_format"));
  EXPECT_TRUE(s.TryClose());
  EXPECT_EQ(Count(MasterDb, "SELECT [職種CD] FROM [作業日誌書式] WHERE [工種CD]=1 AND [行番]=2"),
            4);
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [作業日誌書式]"), before);
}

TEST_F(SettingsTest, FormatLineWithANameOutsideTheGroupStoresTradeZero) {
  F010_初期設定& s = Open();
  ASSERT_TRUE(s.spSyoshiki()->SetText(1, 3, "鉄筋工"));
  s.SyoshikiChanged(3);
  EXPECT_TRUE(s.TryClose());
  EXPECT_EQ(Count(MasterDb, "SELECT [職種CD] FROM [作業日誌書式] WHERE [工種CD]=1 AND [行番]=3"),
            0);
}

TEST_F(SettingsTest, NewBuildingsAreNumberedWithoutGapsAndARetryWritesEachOnce) {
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
  // Building 3 cannot be written the first time.
  ASSERT_TRUE(
      DataDb.Execute("CREATE TRIGGER fail_tou BEFORE INSERT ON [棟名] WHEN NEW.[棟区分]=3 BEGIN "
                     "SELECT RAISE(ABORT, 'locked'); END"));
  svc.QueueAnswer(MsgAnswer::No);
  EXPECT_FALSE(s.TryClose());
  EXPECT_EQ(svc.Messages().front().text, "棟名テーブルの追加に失敗しました.");
  ASSERT_TRUE(DataDb.Execute("DROP TRIGGER fail_tou"));
  EXPECT_TRUE(s.TryClose());
  EXPECT_EQ(Settei("棟別指示").AsLong(), 1);
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [棟名]"), 3);
  engine::Recordset rs;
  ASSERT_TRUE(AppSql::SelTou(rs));
  EXPECT_EQ(rs.Text("棟名"), "A棟");
  rs.MoveNext();
  EXPECT_EQ(rs.Long("棟区分"), 2);
  EXPECT_TRUE(rs.Field("棟名").IsNull());
  rs.MoveNext();
  EXPECT_EQ(rs.Text("棟名"), "C棟");
}

TEST_F(SettingsTest, LoadedBuildingsAreUpdatedAndNeverDeleted) {
  ASSERT_TRUE(AppSql::InsTou(1, "北棟"));
  ASSERT_TRUE(AppSql::InsTou(2, "南棟"));
  SetSettei("棟別指示", Value(1));
  F010_初期設定& s = Open();
  EXPECT_EQ(s.spTou()->MaxRows(), 12);
  ASSERT_TRUE(s.spTou()->SetText(1, 2, ""));
  s.TouChanged(2);
  ASSERT_TRUE(s.spTou()->SetText(1, 1, "北棟A"));
  s.TouChanged(1);
  EXPECT_TRUE(s.TryClose());
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [棟名]"), 2);
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [棟名] WHERE [棟名] IS NULL AND [棟区分]=2"), 1);
}

TEST_F(SettingsTest, ASaveThatKeepsFailingDoesNotTrapTheUser) {
  F010_初期設定& s = Open();
  ASSERT_TRUE(
      DataDb.Execute("CREATE TRIGGER read_only BEFORE UPDATE ON [初期設定] BEGIN "
                     "SELECT RAISE(ABORT, 'attempt to write a readonly database'); END"));
  Find<QLineEdit>("txtKoujiName")->setText("変更後");
  svc.QueueAnswer(MsgAnswer::No);
  QTest::keyClick(&s, Qt::Key_Escape);
  EXPECT_TRUE(s.isVisible());
  svc.QueueAnswer(MsgAnswer::Yes);
  EXPECT_TRUE(s.TryClose());
  EXPECT_FALSE(s.isVisible());
  const auto& m = svc.Messages();
  ASSERT_EQ(m.size(), 4u);
  EXPECT_EQ(m[0].text, "初期設定テーブルの更新に失敗しました.");
  EXPECT_EQ(m[0].icon, MsgIcon::Error);
  EXPECT_EQ(m[1].buttons, MsgButtons::YesNo);
  EXPECT_EQ(m[1].defaultAnswer, MsgAnswer::No);
  EXPECT_EQ(m[1].title, "Korvaplan");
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
