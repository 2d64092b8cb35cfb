// Leaving the settings screen: Escape asks before changes are kept or
// dropped, and the save writes each file's part whole or not at all and
// says truthfully what was kept.
#include <QTest>

#include <functional>

#include "settings_fixture.h"

namespace korva::test {
namespace {

using engine::Value;

class CloseTest : public SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    SetSettei("出面報告書ファイル名",
              Value(MakeItemBook(dir.File("出面報告書.xlsx"), {"鳶・土工", "型枠", "合計"})));
    SetSettei("出面報告書シート名", Value("出面報告書"));
  }

  // What the screen can write, as one text to compare.
  static std::string Stored() {
    std::string out;
    auto dump = [&out](engine::Database& db, const std::string& sql,
                       std::initializer_list<const char*> columns) {
      engine::Recordset rs;
      ASSERT_TRUE(db.OpenRecordset(rs, sql));
      for (; !rs.Eof(); rs.MoveNext()) {
        for (const char* c : columns)
          out += rs.Field(c).AsText() + "|";
        out += "\n";
      }
    };
    dump(DataDb, "SELECT * FROM [初期設定]", {"工事名称", "地下", "地上", "棟別指示"});
    dump(DataDb, "SELECT * FROM [棟名] ORDER BY [棟区分]", {"棟区分", "棟名"});
    dump(DataDb, "SELECT * FROM [積算数量]", {"棟区分", "職種CD", "数量"});
    dump(MasterDb, "SELECT * FROM [作業日誌書式] ORDER BY [工種CD], [行番]",
         {"工種CD", "行番", "職種CD"});
    dump(MasterDb, "SELECT * FROM [職種] ORDER BY [工種CD], [職種CD]", {"職種CD", "XL出面報告書"});
    return out;
  }

  void Escape() { QTest::keyClick(screen.get(), Qt::Key_Escape); }

  void NameBuilding(int row, const char* name) {
    Find<QRadioButton>("optTou0")->setChecked(true);
    ASSERT_TRUE(screen->spTou()->SetText(1, row, name));
    screen->TouChanged(row);
  }
  void SetFormatLine(int row, const char* trade) {
    ASSERT_TRUE(screen->spSyoshiki()->SetText(1, row, trade));
    screen->SyoshikiChanged(row);
  }
  // A total for 鳶工 (of the building, when the site has buildings).
  void TypeQuantity(const char* text, const char* building = nullptr) {
    screen->tabSettei()->SetCurrentTab(F010_初期設定::kSekisan);
    if (building != nullptr) Pick(Find<QListWidget>("lstTou"), building);
    Pick(Find<QListWidget>("lstSyoku"), "鳶工");
    Type("imSuuryou", text);
    ASSERT_TRUE(screen->Pending());
  }
};

TEST_F(CloseTest, EscapeWithoutChangesClosesWithoutAQuestion) {
  const std::string before = Stored();
  F010_初期設定& s = Open();
  // Typed and put back, assigned and taken back: nothing changed.
  Find<QLineEdit>("txtKoujiName")->setText("仮");
  Find<QLineEdit>("txtKoujiName")->setText("");
  Pick(s.lstSyokushu(1), "鳶工");
  s.AddOne(1);
  Pick(s.lstSyuukei(1), "鳶工");
  s.DelOne(1);
  EXPECT_FALSE(s.Changed());
  Escape();
  EXPECT_FALSE(s.isVisible());
  EXPECT_TRUE(svc.Messages().empty());
  EXPECT_EQ(Stored(), before);
}

// Every kind of change counts; No drops it, leaving both files as they were.
TEST_F(CloseTest, EscapeAsksAndNoDropsEveryKindOfChange) {
  struct Case {
    const char* what;
    std::function<void()> edit;
  };
  const std::vector<Case> cases = {
      {"工事名称", [&] { Find<QLineEdit>("txtKoujiName")->setText("本町ビル"); }},
      {"地上", [&] { Type("imChijou", "9"); }},
      {"棟別", [&] { Find<QRadioButton>("optTou0")->setChecked(true); }},
      {"棟名", [&] { NameBuilding(1, "A棟"); }},
      {"書式", [&] { SetFormatLine(2, "清掃工"); }},
      {"他の工種の書式",
       [&] {
         screen->cmbKousyu()->setCurrentIndex(3);
         SetFormatLine(1, "");
       }},
      {"集計項目",
       [&] {
         Pick(screen->lstSyokushu(1), "土工");
         screen->AddOne(1);
       }},
      {"積算数量", [&] { TypeQuantity("12"); }},
  };
  const std::string before = Stored();
  for (const Case& c : cases) {
    svc.ClearMessages();
    F010_初期設定& s = Open();
    c.edit();
    EXPECT_TRUE(s.Changed()) << c.what;
    svc.QueueAnswer(MsgAnswer::No);
    Escape();
    EXPECT_FALSE(s.isVisible()) << c.what;
    ASSERT_EQ(svc.Messages().size(), 1u) << c.what;
    const ShownMessage& q = svc.Messages()[0];
    EXPECT_EQ(q.text, "変更を保存しますか？");
    EXPECT_EQ(q.icon, MsgIcon::Question);
    EXPECT_EQ(q.buttons, MsgButtons::YesNoCancel);
    EXPECT_EQ(q.defaultAnswer, MsgAnswer::Yes) << "Enter keeps the changes";
    EXPECT_EQ(Stored(), before) << c.what;
    screen.reset();
  }
}

TEST_F(CloseTest, EscapeCancelStaysAndYesSavesAsClosingDoes) {
  F010_初期設定& s = Open();
  Find<QLineEdit>("txtKoujiName")->setText("本町ビル新築工事");
  SetFormatLine(2, "清掃工");
  svc.QueueAnswer(MsgAnswer::Cancel);
  Escape();
  EXPECT_TRUE(s.isVisible());
  EXPECT_TRUE(Settei("工事名称").IsNull());
  svc.QueueAnswer(MsgAnswer::Yes);
  Escape();
  EXPECT_FALSE(s.isVisible());
  EXPECT_EQ(Settei("工事名称").AsText(), "本町ビル新築工事");
  EXPECT_EQ(Count(MasterDb, "SELECT [職種CD] FROM [作業日誌書式] WHERE [工種CD]=1 AND [行番]=2"),
            4);
  // "閉じる" saves without asking.
  screen.reset();
  Open();
  Find<QLineEdit>("txtKoujiName")->setText("本町ビル");
  Find<QPushButton>("cmdClose")->click();
  EXPECT_FALSE(screen->isVisible());
  EXPECT_EQ(Settei("工事名称").AsText(), "本町ビル");
  EXPECT_EQ(svc.Messages().size(), 2u);
}

// The settings row, the buildings and the quantities go into the data file
// together: a failure of the last leaves the first unwritten, and what the
// screen noted as written is taken back, so the next try writes it all.
TEST_F(CloseTest, TheDataFilesPartIsWrittenWholeOrNotAtAll) {
  F010_初期設定& s = Open();
  Find<QLineEdit>("txtKoujiName")->setText("本町ビル新築工事");
  NameBuilding(1, "A棟");
  TypeQuantity("7", "A棟");
  ASSERT_TRUE(DataDb.Execute(
      "CREATE TRIGGER fail_q BEFORE INSERT ON [積算数量] BEGIN SELECT RAISE(ABORT, 'x'); END"));
  const std::string before = Stored();
  svc.QueueAnswer(MsgAnswer::No);
  EXPECT_FALSE(s.TryClose());
  EXPECT_TRUE(s.isVisible());
  EXPECT_EQ(svc.Texts(),
            (std::vector<std::string>{"積算数量テーブルの追加に失敗しました.",
                                      "変更を保存せずに終了します。よろしいですか？"}));
  EXPECT_FALSE(s.DataKept());
  EXPECT_EQ(Stored(), before) << "neither the settings row nor the building was kept";
  EXPECT_TRUE(s.Changed());

  ASSERT_TRUE(DataDb.Execute("DROP TRIGGER fail_q"));
  EXPECT_TRUE(s.TryClose());
  EXPECT_EQ(Settei("工事名称").AsText(), "本町ビル新築工事");
  EXPECT_EQ(Settei("棟別指示").AsLong(), 1);
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [棟名] WHERE [棟区分]=1 AND [棟名]='A棟'"), 1);
  EXPECT_EQ(Count(DataDb, "SELECT COUNT(*) FROM [積算数量] WHERE [棟区分]=1 AND [数量]<>0"), 1);
}

// The format and the trades' report cells go into the master file together;
// when that part fails after the data file's part was written, the question
// says so.
TEST_F(CloseTest, TheMasterFilesPartIsWrittenWholeAndTheQuestionSaysWhatWasKept) {
  F010_初期設定& s = Open();
  Find<QLineEdit>("txtKoujiName")->setText("本町ビル新築工事");
  SetFormatLine(2, "清掃工");
  Pick(s.lstSyokushu(1), "鳶工");
  s.AddOne(1);
  ASSERT_TRUE(MasterDb.Execute(
      "CREATE TRIGGER fail_t BEFORE UPDATE ON [職種] BEGIN SELECT RAISE(ABORT, 'x'); END"));
  svc.QueueAnswer(MsgAnswer::No);
  EXPECT_FALSE(s.TryClose());
  ASSERT_EQ(svc.Messages().size(), 2u);
  EXPECT_EQ(svc.Messages()[0].text, "作業日誌書式テーブルの更新に失敗しました.");
  EXPECT_EQ(svc.Messages()[1].text,
            "「概要」と「積算数量」の変更は保存しました.\r"
            "「日報の書式」と集計項目の変更は保存されていません.\r"
            "保存されていない変更を破棄して終了します。よろしいですか？");
  EXPECT_EQ(svc.Messages()[1].defaultAnswer, MsgAnswer::No);
  EXPECT_TRUE(s.DataKept());
  EXPECT_EQ(Settei("工事名称").AsText(), "本町ビル新築工事");
  EXPECT_EQ(Count(MasterDb, "SELECT [職種CD] FROM [作業日誌書式] WHERE [工種CD]=1 AND [行番]=2"), 2)
      << "the format went back with the trades";
  EXPECT_EQ(Cell("XL出面報告書", 1, 1), "");

  ASSERT_TRUE(MasterDb.Execute("DROP TRIGGER fail_t"));
  EXPECT_TRUE(s.TryClose());
  EXPECT_EQ(Count(MasterDb, "SELECT [職種CD] FROM [作業日誌書式] WHERE [工種CD]=1 AND [行番]=2"),
            4);
  EXPECT_EQ(Cell("XL出面報告書", 1, 1), "C8");
}

}  // namespace
}  // namespace korva::test
