// Editing the instruction sheet: every change saves its block and the day's
// log row at once; typed persons, quality notes and safety notes are learnt
// by their masters.
#include "instruction/instruction_fixture.h"

namespace korva::test {
namespace {

class EditTest : public InstructionTest {
 protected:
  // Block 1: (4,10) and block 2: (4,11) of 山田工業, whose persons have a gap;
  // block 3: (7,28) of a contractor the master does not know.
  C010_作業指示書& OpenSheet() {
    Gyousya("山田工業", "山田一郎", "", "山田三郎");
    Put(4, 10, "山田工業", {{"1.5", "3F", "柱", "型枠組立"}, {"0.75", "4F", "梁", "型枠解体"}});
    Put(4, 11, "山田工業", {{"1", "3F", "", "配筋"}});
    Put(7, 28, "未登録工業", {{"2"}});
    C010_作業指示書& s = Open();
    EXPECT_EQ(s.TradeCount(), 3);
    return s;
  }
  static long MaxId(const std::string& table) {
    return static_cast<long>(Value(MasterDb, "SELECT MAX([ID]) FROM [" + table + "]").AsLong());
  }
};

TEST_F(EditTest, AQualityChangeSavesTheWholeBlockAndLeavesTheLogRow) {
  OpenSheet();
  // What the stored rows hold apart from the sheet on screen.
  ASSERT_TRUE(
      DataDb.Execute("UPDATE [作業日誌] SET [業者名]='古い業者', [補足1]=NULL, "
                     "[内容2]=NULL WHERE [職種CD]=10"));
  ASSERT_TRUE(DataDb.Execute("UPDATE [作業指示書] SET [階1]='9F' WHERE [職種CD]=10"));
  const long notes = Count(MasterDb, "品質留意点");

  Type(5, 3, "  型枠の建入れ確認 ");
  EXPECT_EQ(Cell(5, 3), "型枠の建入れ確認");
  EXPECT_EQ(Siji(10, "内容コメント2").AsText(), "型枠の建入れ確認");
  EXPECT_EQ(Siji(10, "内容補足1").AsText(), "柱");
  EXPECT_EQ(Siji(10, "作業内容2").AsText(), "型枠解体");
  EXPECT_EQ(Siji(10, "業者名").AsText(), "山田工業");
  EXPECT_EQ(Siji(10, "予定人工").AsCurrency(), *engine::Currency::Parse("2.25"))
      << "the held value, not the shown 2.3";
  EXPECT_EQ(Siji(10, "階1").AsText(), "9F") << "saving never touches the floors";
  // The log row keeps what was stored there since the sheet read it: the
  // sheet writes into it only what was changed on the sheet.
  EXPECT_EQ(Nisshi(10, "業者名").AsText(), "古い業者");
  EXPECT_EQ(Nisshi(10, "補足1").AsText(), "");
  EXPECT_EQ(Nisshi(10, "内容2").AsText(), "");
  EXPECT_EQ(Count(MasterDb, "品質留意点"), notes + 1);
  EXPECT_TRUE(List(5, 7).contains("型枠の建入れ確認")) << "other blocks' lists are refreshed";

  Type(5, 3, "型枠の建入れ再確認");  // no pick: a further text is another note
  EXPECT_EQ(Count(MasterDb, "品質留意点"), notes + 2);
  EXPECT_TRUE(svc.Texts().empty());
}

TEST_F(EditTest, APickedQualityNoteIsRenamedAndEmptyTextsLearnNothing) {
  OpenSheet();
  const long notes = Count(MasterDb, "品質留意点");
  const long newest = MaxId("品質留意点");
  const QString renamed = "配筋検査の実施（写真）";
  Pick(5, 2, 0, &renamed);
  EXPECT_EQ(Cell(13, 2).toLong(), newest);
  EXPECT_EQ(Count(MasterDb, "品質留意点"), notes);
  EXPECT_EQ(Value(MasterDb, "SELECT [品質留意点] FROM [品質留意点] WHERE [ID]=?",
                  {static_cast<long long>(newest)})
                .AsText(),
            renamed.toStdString());
  EXPECT_EQ(List(5, 12).value(0), renamed);

  Type(5, 2, "");  // emptied after a pick: the note stays
  EXPECT_EQ(Count(MasterDb, "品質留意点"), notes);
  EXPECT_TRUE(Siji(10, "内容コメント1").IsNull());
  Type(5, 4, "　 ");  // blanks only, no pick: no empty note
  EXPECT_EQ(Count(MasterDb, "品質留意点"), notes);
  EXPECT_EQ(Cell(5, 4), "");
}

// Person names come from the contractor as stored; the slot of a pick is the
// position in that list; every block of the contractor gets the new list.
TEST_F(EditTest, PersonsAreLearntIntoTheContractorAsStoredNow) {
  using P = std::vector<std::string>;
  OpenSheet();
  EXPECT_EQ(List(1, 5), (QStringList{"山田一郎", "山田三郎"}));

  const QString shiro = "山田四郎";
  Pick(1, 5, 1, &shiro);  // 山田三郎 picked, then renamed
  EXPECT_EQ(Cell(12, 5), "2");
  EXPECT_EQ(Persons("山田工業"), (P{"山田一郎", "山田四郎", "", ""}));
  EXPECT_EQ(List(1, 10), (QStringList{"山田一郎", "山田四郎"}));
  EXPECT_EQ(Siji(10, "責任者").AsText(), "山田四郎");

  Type(1, 10, "山田五郎");  // typed in the other block of the contractor
  EXPECT_EQ(Persons("山田工業"), (P{"山田一郎", "山田四郎", "山田五郎", ""}));
  EXPECT_EQ(List(1, 5), (QStringList{"山田一郎", "山田四郎", "山田五郎"}));

  Type(1, 5, "山田一郎");  // already a person: nothing to learn
  EXPECT_EQ(Persons("山田工業"), (P{"山田一郎", "山田四郎", "山田五郎", ""}));
  EXPECT_EQ(Siji(10, "責任者").AsText(), "山田一郎");

  Type(1, 10, "山田六郎");
  Type(1, 10, "山田七郎");  // four persons already: only the sheet keeps the name
  EXPECT_EQ(Persons("山田工業"), (P{"山田一郎", "山田四郎", "山田五郎", "山田六郎"}));
  EXPECT_EQ(Siji(11, "責任者").AsText(), "山田七郎");

  Type(1, 5, "");  // emptied: nobody is removed from the contractor
  EXPECT_EQ(Persons("山田工業"), (P{"山田一郎", "山田四郎", "山田五郎", "山田六郎"}));
  EXPECT_TRUE(Siji(10, "責任者").IsNull());

  const long contractors = Count(MasterDb, "業者");
  Type(1, 15, "未登録次郎");  // the contractor is not in the master
  EXPECT_EQ(Count(MasterDb, "業者"), contractors);
  EXPECT_EQ(Siji(28, "責任者").AsText(), "未登録次郎");
  EXPECT_TRUE(List(1, 15).isEmpty());
  EXPECT_TRUE(svc.Texts().empty());
}

TEST_F(EditTest, SafetyNotesAreAddedRenamedAndTheirCodesFollow) {
  OpenSheet();
  Type(7, 2, "足場の手すり確認");
  const long added = MaxId("安全留意点");
  EXPECT_EQ(Cell(6, 2).toLong(), added);
  EXPECT_EQ(Siji(10, "安全留意点CD1").AsLong(), added);
  EXPECT_EQ(Siji(10, "安全留意点1").AsText(), "足場の手すり確認");

  // Note IDs pass 99 on a long-running site.
  ASSERT_TRUE(
      MasterDb.Execute("INSERT INTO [安全留意点] ([ID], [安全留意点]) VALUES (149, '古い')"));
  Type(7, 3, "開口部の養生");
  EXPECT_EQ(Cell(6, 3), "150");
  EXPECT_EQ(Siji(10, "安全留意点CD2").AsLong(), 150);

  Type(7, 2, "足場の手すり点検");  // a note with a code is renamed
  EXPECT_EQ(Value(MasterDb, "SELECT [安全留意点] FROM [安全留意点] WHERE [ID]=?",
                  {static_cast<long long>(added)})
                .AsText(),
            "足場の手すり点検");

  const long notes = Count(MasterDb, "安全留意点");
  Sp().SetActiveCell(7, 2);
  QTest::keyClick(Sp().focusProxy(), Qt::Key_Delete);  // emptied: the code goes, the note stays
  RunEvents();
  EXPECT_EQ(Cell(7, 2), "");
  EXPECT_EQ(Cell(6, 2), "");
  EXPECT_EQ(Siji(10, "安全留意点CD1").AsLong(), 0);
  EXPECT_EQ(Count(MasterDb, "安全留意点"), notes);
  Type(7, 4, " ");  // nothing typed: no empty note
  EXPECT_EQ(Count(MasterDb, "安全留意点"), notes);
  EXPECT_EQ(Cell(6, 4), "");
  EXPECT_TRUE(svc.Texts().empty());
}

TEST_F(EditTest, APickedSafetyEntryGivesCodeAndNoteAndSavesTheBlock) {
  C010_作業指示書& s = OpenSheet();
  struct Case {
    const char* entry;
    int row;
    const char* code;
    const char* note;
  };
  const Case cases[] = {{" 7 脚立作業は二人一組", 2, "7", "脚立作業は二人一組"},
                        {"12 電動工具の点検", 3, "12", "電動工具の点検"},
                        {"123 吊り荷の下に入らない", 4, "123", "吊り荷の下に入らない"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    s.SetPickedAnzen(14, c.row, c.entry);
    EXPECT_EQ(Cell(14, c.row), c.entry) << "the button keeps the picked entry";
    EXPECT_EQ(Cell(6, c.row), c.code);
    EXPECT_EQ(Cell(7, c.row), c.note);
    const std::string n = std::to_string(c.row - 1);
    EXPECT_EQ(std::to_string(Siji(10, "安全留意点CD" + n).AsLong()), c.code);
    EXPECT_EQ(Siji(10, "安全留意点" + n).AsText(), c.note);
  }
}

// A learning step that fails shows its message and the block is still saved;
// a failed save of the block leaves the log alone. Each case shows another
// contractor in the block first, which the block's save mirrors into the log.
TEST_F(EditTest, FailuresShowTheirMessagesAndSaveWhatCanBeSaved) {
  struct Case {
    const char* name;
    bool master;
    int action;
    const char* table;
    const char* column;
    int col, row;
    const char* text;
    const char* contractor;
    const char* message;
    bool sheetSaved, logSaved;
  };
  const Case cases[] = {
      {"sheet", false, SQLITE_UPDATE, "作業指示書", "責任者", 5, 2, "品質A", "業者A",
       "作業指示書テーブルの更新に失敗しました.", false, false},
      {"log", false, SQLITE_UPDATE, "作業日誌", "業者名", 5, 2, "品質B", "業者B",
       "作業日誌テーブルの更新に失敗しました.", true, false},
      {"quality note", true, SQLITE_INSERT, "品質留意点", "", 5, 2, "品質C", "業者C",
       "品質留意点マスタの追加に失敗しました.", true, true},
      {"safety note", true, SQLITE_INSERT, "安全留意点", "", 7, 2, "安全D", "業者D",
       "安全留意点マスタの追加に失敗しました.", true, true},
      {"persons", true, SQLITE_UPDATE, "業者", "", 1, 5, "山田八郎", "山田工業",
       "業者マスタの更新に失敗しました.", true, true},
  };
  OpenSheet();
  std::string sheetHas = "山田工業", logHas = "山田工業";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Sp().SetText(C010_作業指示書::kColGyousya, 3, QString::fromUtf8(c.contractor));
    svc.ClearMessages();
    {
      Deny deny(c.master ? MasterDb : DataDb, c.action, c.table, c.column);
      Type(c.col, c.row, c.text);
    }
    EXPECT_EQ(svc.Texts(), std::vector<std::string>{c.message});
    if (c.sheetSaved) sheetHas = c.contractor;
    if (c.logSaved) logHas = c.contractor;
    EXPECT_EQ(Siji(10, "業者名").AsText(), sheetHas);
    EXPECT_EQ(Nisshi(10, "業者名").AsText(), logHas);
  }
}

}  // namespace
}  // namespace korva::test
