// Editing a master grid: the cursor stays on its row when the list is read
// again, texts are stored as typed, too long texts are refused at the cell,
// and the keys and menus of the grid.
#include <QAction>
#include <QMenu>
#include <QToolTip>

#include "master_fixture.h"
#include "masters/f030_contractors.h"
#include "masters/f050_safety_notes.h"
#include "masters/f060_supplements.h"

namespace korva::test {
namespace {

using Editing = MasterTest;

void Seed(std::initializer_list<const char*> names) {
  for (const char* n : names)
    ASSERT_TRUE(AppSql::InsGyousya(n, "", "", "", ""));
}

TEST_F(Editing, TheCursorFollowsANewContractorToTheTopOfTheList) {
  Seed({"A建設", "B工業"});  // listed: B工業, A建設
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  sp.SetActiveCell(1, 2);
  form.mnuEdit()->trigger();  // before A建設
  EXPECT_EQ(Column(sp, 1), (std::vector<std::string>{"B工業", "", "A建設"}));
  // A person first, ended with Tab: the new contractor is stored and listed
  // first, and the cursor goes with it to the next column.
  Type(sp, 2, 2, "田中", false);
  QTest::keyClick(Editor(sp), Qt::Key_Tab);
  RunEvents();
  ASSERT_EQ(Column(sp, 2), (std::vector<std::string>{"田中", "", ""}));
  EXPECT_EQ(sp.ActiveRow(), 1);
  EXPECT_EQ(sp.ActiveCol(), 3);
  // The name typed next lands on the same contractor.
  Type(sp, 1, sp.ActiveRow(), "C設備");
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者]"), 3);
  EXPECT_EQ(
      Count(MasterDb, "SELECT COUNT(*) FROM [業者] WHERE [業者名]='C設備' AND [担当者1]='田中'"),
      1);
  EXPECT_EQ(Column(sp, 1), (std::vector<std::string>{"C設備", "B工業", "A建設"}));
}

TEST_F(Editing, AnEditEndedByMovingKeepsTheCursorInItsNewColumn) {
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  Type(sp, 1, 1, "A建設", false);
  QTest::keyClick(Editor(sp), Qt::Key_Tab);
  RunEvents();
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者]"), 1);
  EXPECT_EQ(sp.ActiveRow(), 1);
  EXPECT_EQ(sp.ActiveCol(), 2);
}

TEST_F(Editing, PastedRowsAreEachStoredOnce) {
  Seed({"A建設", "B工業"});
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  sp.SetActiveCell(1, 1);
  form.mnuEdit()->trigger();
  form.mnuEdit()->trigger();
  // Two new rows pasted at once: the first one stored lists the table again
  // while the second still waits for its turn.
  services.SetClipboardText("C設備\t田中\t佐藤\r\nD電気\t鈴木");
  sp.focusProxy()->setFocus();
  QTest::keyClick(sp.focusProxy(), Qt::Key_V, Qt::ControlModifier);
  RunEvents();
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者]"), 4);
  EXPECT_EQ(Count(MasterDb,
                  "SELECT COUNT(*) FROM [業者] WHERE [業者名]='C設備' AND [担当者1]='田中' AND "
                  "[担当者2]='佐藤'"),
            1);
  EXPECT_EQ(
      Count(MasterDb, "SELECT COUNT(*) FROM [業者] WHERE [業者名]='D電気' AND [担当者1]='鈴木'"),
      1);
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者] WHERE [担当者1] IS NOT NULL"), 2);
  EXPECT_EQ(Column(sp, 1), (std::vector<std::string>{"D電気", "C設備", "B工業", "A建設"}));
}

TEST_F(Editing, TextsAreStoredAsTyped) {
  const char* const texts[] = {
      "O'Brien工業",   "a;b", "--x", "1'; DROP TABLE [業者]; --", "ＡＢＣabc１２３ｶﾀｶﾅカタカナ",
      "  前後の空白  "};
  F050_安全留意点 form;
  Show(form);
  Grid& sp = *form.spSafty();
  for (const char* t : texts) {
    form.mnuEdit()->trigger();
    Type(sp, 1, sp.ActiveRow(), t);
  }
  services.QueueAnswer(MsgAnswer::Yes);
  form.mnuFileClose()->trigger();
  for (const char* t : texts)
    EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [安全留意点] WHERE [安全留意点]=?", {t}), 1) << t;
  EXPECT_TRUE(Other().TableExists("業者"));
}

TEST_F(Editing, TooLongTextIsRefusedAtTheCell) {
  Seed({"A建設"});
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  const QString fifty(50, QChar(0x3042));  // あ…
  // Typed: the editor stops at 50 characters and says why.
  Type(sp, 1, 1, fifty + "いうえ");
  EXPECT_EQ(form.Refusal(), QStringLiteral("入力できるのは50文字までです."));
  EXPECT_EQ(sp.GetText(1, 1), fifty);
  // Pasted into the cell: refused whole, the stored text stays.
  services.SetClipboardText(QString(51, QChar('x')).toStdString());
  sp.SetActiveCell(2, 1);
  sp.focusProxy()->setFocus();
  QTest::keyClick(sp.focusProxy(), Qt::Key_V, Qt::ControlModifier);
  RunEvents();
  EXPECT_EQ(sp.GetText(2, 1), QString());
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者] WHERE [担当者1] IS NOT NULL"), 0);
  EXPECT_EQ(Count(MasterDb, "SELECT length([業者名]) FROM [業者]"), 50);
}

TEST_F(Editing, DeletingANeverStoredRowChangesNothingStored) {
  const int64_t before = Count(MasterDb, "SELECT COUNT(*) FROM [補足]");
  F060_作業内容補足 form;
  Show(form);
  Grid& sp = *form.spHosoku();
  const int rows = sp.MaxRows();
  sp.SetActiveCell(1, 3);
  form.mnuEdit()->trigger();
  EXPECT_EQ(sp.MaxRows(), rows + 1);
  form.mnuEditDel()->trigger();
  EXPECT_EQ(sp.MaxRows(), rows);
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [補足]"), before);
  EXPECT_TRUE(services.Messages().empty());
  // A stored row goes from the table and the grid.
  const std::string third = sp.GetText(1, 3).toStdString();
  sp.SetActiveCell(1, 3);
  form.mnuEditDel()->trigger();
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [補足]"), before - 1);
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [補足] WHERE [補足]=?", {third}), 0);
  EXPECT_EQ(sp.MaxRows(), rows - 1);
}

TEST_F(Editing, AnEmptyListOffersOneRowAndDeletingTheLastKeepsOne) {
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  EXPECT_EQ(sp.MaxRows(), 1);
  Type(sp, 1, 1, "A建設");
  form.mnuEditDel()->trigger();
  EXPECT_EQ(sp.MaxRows(), 1);
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者]"), 0);
  Type(sp, 1, 1, "B工業");
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者]"), 1);
}

TEST_F(Editing, KeysAndRightClickReachTheEditMenu) {
  Seed({"A建設", "B工業"});
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  EXPECT_EQ(form.mnuEditIns()->title(), QStringLiteral("編集(&E)"));
  EXPECT_EQ(form.mnuEdit()->text(), QStringLiteral("行挿入(&I)"));
  EXPECT_EQ(form.mnuEditDel()->text(), QStringLiteral("行削除(&D)"));
  EXPECT_EQ(form.mnuFileClose()->text(), QStringLiteral("閉じる(&X)"));
  EXPECT_EQ(form.mnuFile()->title(), QStringLiteral("ﾌｧｲﾙ(&F)"));
  sp.SetActiveCell(1, 1);
  sp.focusProxy()->setFocus();
  QTest::keyClick(sp.focusProxy(), Qt::Key_Insert);
  EXPECT_EQ(Column(sp, 1), (std::vector<std::string>{"", "B工業", "A建設"}));
  // Delete while editing removes a character, not the row.
  Type(sp, 1, 2, "B工業X", false);
  QTest::keyClick(Editor(sp), Qt::Key_Backspace);
  QTest::keyClick(Editor(sp), Qt::Key_Home);
  QTest::keyClick(Editor(sp), Qt::Key_Delete);
  EXPECT_EQ(Editor(sp)->text(), QStringLiteral("工業"));
  QTest::keyClick(Editor(sp), Qt::Key_Return);
  RunEvents();
  EXPECT_EQ(sp.MaxRows(), 3);
  // Delete on the grid deletes the active row.
  sp.SetActiveCell(1, 1);
  sp.focusProxy()->setFocus();
  QTest::keyClick(sp.focusProxy(), Qt::Key_Delete);
  EXPECT_EQ(Column(sp, 1), (std::vector<std::string>{"工業", "A建設"}));
  // A right-click makes its row the active one before the menu opens.
  emit sp.RightClick(1, 2);
  EXPECT_EQ(sp.ActiveRow(), 2);
  EXPECT_TRUE(form.mnuEditIns()->isVisible());
  form.mnuEditIns()->hide();
}

}  // namespace
}  // namespace korva::test
