// Editing a master grid: the cursor stays on its row when the list is read
// again, texts are stored as typed, too long texts and records without a
// name are refused at the cell, pasted rows become new records, and the keys
// and menus of the grid.
#include <QAction>
#include <QComboBox>
#include <QElapsedTimer>
#include <QMenu>
#include <QToolTip>

#include <functional>
#include <memory>

#include "master_fixture.h"
#include "masters/f020_trades.h"
#include "masters/f030_contractors.h"
#include "masters/f040_work_contents.h"
#include "masters/f050_safety_notes.h"
#include "masters/f060_supplements.h"

namespace korva::test {
namespace {

class Editing : public MasterTest {
 protected:
  // Types into the cell the cursor is on, as a clerk does after moving there.
  static void TypeHere(Grid& sp, const char* utf8, Qt::Key end = Qt::Key_Return) {
    sp.focusProxy()->setFocus();
    sp.SetEditMode(true);
    QLineEdit* editor = Editor(sp);
    ASSERT_NE(editor, nullptr);
    editor->insert(QString::fromUtf8(utf8));
    QTest::keyClick(editor, end);
    RunEvents();
  }

  static void PressDelete(Grid& sp, int col, int row) {
    sp.SetActiveCell(col, row);
    sp.focusProxy()->setFocus();
    QTest::keyClick(sp.focusProxy(), Qt::Key_Delete);
    RunEvents();
  }

  void Paste(Grid& sp, int col, int row, const char* text) {
    services.SetClipboardText(text);
    sp.SetActiveCell(col, row);
    sp.focusProxy()->setFocus();
    QTest::keyClick(sp.focusProxy(), Qt::Key_V, Qt::ControlModifier);
    RunEvents();
  }
};

void Seed(std::initializer_list<const char*> names) {
  for (const char* n : names)
    ASSERT_TRUE(AppSql::InsGyousya(n, "", "", "", ""));
}

// The tool tip goes a moment after it is told to.
bool ToolTipGone() {
  QElapsedTimer waited;
  waited.start();
  while (QToolTip::isVisible() && waited.elapsed() < 3000)
    QTest::qWait(20);
  return !QToolTip::isVisible();
}

TEST_F(Editing, TheCursorFollowsANewContractorToTheTopOfTheList) {
  Seed({"A建設", "B工業"});  // listed: B工業, A建設
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  sp.SetActiveCell(3, 2);
  form.mnuEdit()->trigger();  // before A建設
  EXPECT_EQ(Column(sp, 1), (std::vector<std::string>{"B工業", "", "A建設"}));
  // The new row begins at its name, whatever column the cursor was in.
  EXPECT_EQ(sp.ActiveRow(), 2);
  EXPECT_EQ(sp.ActiveCol(), 1);
  // The name, ended with Tab: the new contractor is stored and listed first,
  // and the cursor goes with it to the next column.
  TypeHere(sp, "C設備", Qt::Key_Tab);
  ASSERT_EQ(Column(sp, 1), (std::vector<std::string>{"C設備", "B工業", "A建設"}));
  EXPECT_EQ(sp.ActiveRow(), 1);
  EXPECT_EQ(sp.ActiveCol(), 2);
  // The person typed next lands on the same contractor.
  TypeHere(sp, "田中");
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者]"), 3);
  EXPECT_EQ(
      Count(MasterDb, "SELECT COUNT(*) FROM [業者] WHERE [業者名]='C設備' AND [担当者1]='田中'"),
      1);
}

TEST_F(Editing, ARecordWithoutItsNameIsNotStored) {
  Seed({"A建設"});
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  form.mnuEdit()->trigger();
  // A person typed into the new row before its name: kept in the grid, not
  // stored, and the cursor goes to the name with the reason.
  Type(sp, 3, 1, "佐藤", false);
  QTest::keyClick(Editor(sp), Qt::Key_Tab);
  RunEvents();
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者]"), 1);
  EXPECT_EQ(form.Refusal(), QStringLiteral("業者を入力してください."));
  EXPECT_EQ(sp.ActiveRow(), 1);
  EXPECT_EQ(sp.ActiveCol(), 1);
  EXPECT_EQ(sp.GetText(3, 1), QStringLiteral("佐藤"));
  EXPECT_FALSE(form.Changed());
  // The name typed there stores the whole record, and the reason goes.
  TypeHere(sp, "B工業");
  EXPECT_EQ(form.Refusal(), QString());
  EXPECT_TRUE(ToolTipGone());
  EXPECT_EQ(
      Count(MasterDb, "SELECT COUNT(*) FROM [業者] WHERE [業者名]='B工業' AND [担当者2]='佐藤'"),
      1);
  // A stored contractor keeps its name: emptied, it shows again.
  ASSERT_EQ(sp.GetText(1, 2), QStringLiteral("A建設"));
  Type(sp, 1, 2, "  ");
  EXPECT_EQ(sp.GetText(1, 2), QStringLiteral("A建設"));
  EXPECT_EQ(form.Refusal(), QStringLiteral("業者を入力してください."));
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者] WHERE [業者名]='A建設'"), 1);
  EXPECT_TRUE(services.Messages().empty());
}

TEST_F(Editing, TheDeleteKeyEmptiesTheCellOnEveryScreen) {
  ASSERT_TRUE(AppSql::InsGyousya("A建設", "田中", "", "", ""));
  ASSERT_TRUE(AppSql::InsSagyou(1, 1, "足場組立"));
  const struct {
    std::function<std::unique_ptr<masters::MasterScreen>()> make;
    const char* table;
    const char* refusal;
  } screens[] = {
      {[] { return std::make_unique<F020_職種>(); }, "職種", "職種を入力してください."},
      {[] { return std::make_unique<F030_業者>(); }, "業者", "業者を入力してください."},
      {[] { return std::make_unique<F040_作業内容>(); }, "作業内容", "作業内容を入力してください."},
      {[] { return std::make_unique<F060_作業内容補足>(); }, "補足", "部位を入力してください."},
      {[] { return std::make_unique<F050_安全留意点>(); }, "安全留意点",
       "安全留意点を入力してください."},
  };
  for (const auto& s : screens) {
    SCOPED_TRACE(s.table);
    const std::string count = std::string("SELECT COUNT(*) FROM [") + s.table + "]";
    const int64_t before = Count(MasterDb, count);
    auto form = s.make();
    Show(*form);
    Grid& sp = form->Sheet();
    const QString name = sp.GetText(1, 1);
    ASSERT_FALSE(name.isEmpty());
    // The record stays; its name cannot be emptied and shows again.
    PressDelete(sp, 1, 1);
    EXPECT_EQ(Count(MasterDb, count), before);
    EXPECT_EQ(sp.GetText(1, 1), name);
    EXPECT_EQ(form->Refusal(), QString::fromUtf8(s.refusal));
    EXPECT_FALSE(form->Changed());
    form->mnuFileClose()->trigger();
  }
  // A person emptied with Delete is stored as a change of the contractor.
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  PressDelete(sp, 2, 1);
  EXPECT_EQ(sp.GetText(2, 1), QString());
  EXPECT_EQ(sp.GetText(1, 1), QStringLiteral("A建設"));
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者] WHERE [担当者1] IS NULL"), 1);
  EXPECT_TRUE(form.Changed());
  EXPECT_TRUE(services.Messages().empty());
}

TEST_F(Editing, SeveralPastedRowsBecomeNewRecords) {
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  // Into the one empty row of an empty list: none falls off the grid.
  Paste(sp, 1, 1, "A建設\t田中\r\nB工業\r\nC設備\t\t佐藤\r\n");
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者]"), 3);
  EXPECT_EQ(Column(sp, 1), (std::vector<std::string>{"C設備", "B工業", "A建設"}));
  EXPECT_EQ(
      Count(MasterDb, "SELECT COUNT(*) FROM [業者] WHERE [業者名]='C設備' AND [担当者2]='佐藤'"),
      1);
  // Onto stored contractors: new records beside them, none overwritten.
  Paste(sp, 1, 2, "D電気\r\nE塗装");
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者]"), 5);
  EXPECT_EQ(Count(MasterDb,
                  "SELECT COUNT(*) FROM [業者] WHERE [業者名] IN ('A建設', 'B工業', "
                  "'C設備', 'D電気', 'E塗装')"),
            5);
  // A pasted row without its name waits in the grid for it.
  Paste(sp, 1, 1, "F工業\r\n\t鈴木");
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [業者]"), 6);
  EXPECT_EQ(form.Refusal(), QStringLiteral("業者を入力してください."));
  EXPECT_EQ(sp.GetText(2, sp.ActiveRow()), QStringLiteral("鈴木"));
  EXPECT_EQ(sp.ActiveCol(), 1);
  TypeHere(sp, "G建設");
  EXPECT_EQ(
      Count(MasterDb, "SELECT COUNT(*) FROM [業者] WHERE [業者名]='G建設' AND [担当者1]='鈴木'"),
      1);
  EXPECT_TRUE(services.Messages().empty());
}

TEST_F(Editing, APasteWiderThanTheGridIsRefusedWhole) {
  F050_安全留意点 form;
  Show(form);
  Grid& sp = *form.spSafty();
  const int64_t before = Count(MasterDb, "SELECT COUNT(*) FROM [安全留意点]");
  const QString first = sp.GetText(1, 1);
  Paste(sp, 1, 1, "足元注意\t高所作業\r\n火気厳禁");
  EXPECT_EQ(form.Refusal(), QStringLiteral("ここに貼り付けられるのは1列までです."));
  EXPECT_EQ(sp.GetText(1, 1), first);
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [安全留意点]"), before);
  // An empty cell past the edge loses nothing; the paste goes in.
  Paste(sp, 1, 1, "足元注意\t\r\n火気厳禁\t");
  EXPECT_EQ(form.Refusal(), QString());
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [安全留意点]"), before + 2);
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

TEST_F(Editing, TheRefusalGoesOnceTheTextIsCorrected) {
  F020_職種 form;
  Show(form);
  Grid& sp = *form.spSyoku();
  Type(sp, 1, 1, QString(50, QChar(0x3042)) + QStringLiteral("いう"), false);
  RunEvents();
  EXPECT_EQ(form.Refusal(), QStringLiteral("入力できるのは50文字までです."));
  EXPECT_TRUE(QToolTip::isVisible());
  // A key the cell takes: the text fits again and the reason goes.
  QTest::keyClick(Editor(sp), Qt::Key_Backspace);
  RunEvents();
  EXPECT_EQ(form.Refusal(), QString());
  EXPECT_TRUE(ToolTipGone());
  QTest::keyClick(Editor(sp), Qt::Key_Return);
  RunEvents();
  EXPECT_EQ(sp.GetText(1, 1).size(), 49);
  // A refused paste, then one that fits.
  Paste(sp, 1, 2, std::string(51, 'x').c_str());
  EXPECT_EQ(form.Refusal(), QStringLiteral("入力できるのは50文字までです."));
  Paste(sp, 1, 2, "仮設電工");
  EXPECT_EQ(form.Refusal(), QString());
  EXPECT_EQ(Count(MasterDb, "SELECT COUNT(*) FROM [職種] WHERE [職種名]='仮設電工'"), 1);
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
  // Delete on the grid empties a cell; the menu item deletes the row.
  EXPECT_TRUE(form.mnuEditDel()->shortcut().isEmpty());
  sp.SetActiveCell(1, 1);
  form.mnuEditDel()->trigger();
  EXPECT_EQ(Column(sp, 1), (std::vector<std::string>{"工業", "A建設"}));
  // A right-click makes its row the active one before the menu opens.
  emit sp.RightClick(1, 2);
  EXPECT_EQ(sp.ActiveRow(), 2);
  EXPECT_TRUE(form.mnuEditIns()->isVisible());
  form.mnuEditIns()->hide();
}

}  // namespace
}  // namespace korva::test
