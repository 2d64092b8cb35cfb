// One transaction per master screen: what closing keeps or throws away, a
// commit that fails, and a transaction the engine ends on its own.
#include <QAction>

#include "master_fixture.h"
#include "masters/f030_contractors.h"
#include "masters/f060_supplements.h"

namespace korva::test {
namespace {

using Transaction = MasterTest;

// The closing question; each close attempt with unsaved changes shows it once, so a Cancel
// followed by a No produces it twice.
const char* const kAsk = "変更内容を更新しますか？";

void Seed(std::initializer_list<const char*> names) {
  for (const char* n : names)
    ASSERT_TRUE(AppSql::InsGyousya(n, "", "", "", ""));
}

// An update, an insert and a delete, then No: all three roll back, so the second connection still
// sees exactly the two seeded names. The supplements screen keeps its own transaction and likewise
// leaves [補足] at the count taken before it opened.
TEST_F(Transaction, NoAfterInsertRenameAndDeleteLeavesTheFileAsItWas) {
  Seed({"旧A", "旧B"});  // listed newest first: 旧B, 旧A
  const int64_t hosoku = Count(MasterDb, "SELECT COUNT(*) FROM [補足]");
  {
    F030_業者 form;
    Show(form);
    Grid& sp = *form.spGyou();
    // Column 1 of row 2 is 旧A, the older row, listed second.
    Type(sp, 1, 2, "改名A");
    sp.SetActiveCell(1, 1);
    form.mnuEdit()->trigger();
    Type(sp, 1, 1, "新規");
    sp.SetActiveCell(1, 2);  // 旧B after the new row
    form.mnuEditDel()->trigger();
    EXPECT_EQ(Column(sp, 1), (std::vector<std::string>{"新規", "改名A"}));
    services.QueueAnswer(MsgAnswer::No);
    // Closed but not Confirmed marks a session thrown away, unlike the Yes path in the next test.
    form.mnuFileClose()->trigger();
    EXPECT_TRUE(form.Closed());
    EXPECT_FALSE(form.Confirmed());
  }
  EXPECT_FALSE(MasterDb.InTransaction());
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [業者]"), 2);
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [業者] WHERE [業者名] IN ('旧A', '旧B')"), 2);

  F060_作業内容補足 supplements;
  Show(supplements);
  Grid& sp = *supplements.spHosoku();
  Type(sp, 1, 1, "基礎（改）");
  supplements.mnuEdit()->trigger();
  Type(sp, 1, 1, "新しい部位");
  services.QueueAnswer(MsgAnswer::No);
  supplements.mnuFileClose()->trigger();
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [補足]"), hosoku);
  // The LIKE finds the renamed 基礎 by its suffix, so neither the rename nor the new 部位 may survive.
  EXPECT_EQ(
      CountOther("SELECT COUNT(*) FROM [補足] WHERE [補足] LIKE '%（改）' OR [補足]='新しい部位'"),
      0);
}

// Until Yes the second connection sees only the seeded row; afterwards it sees the new contractor
// and the person typed into 旧A's row. The question's text, buttons, default and icon are checked
// as well.
TEST_F(Transaction, YesStoresEverythingForASecondConnection) {
  Seed({"旧A"});
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  // Column 2 is 担当者1 of 旧A, the only row.
  Type(sp, 2, 1, "山田");
  form.mnuEdit()->trigger();
  Type(sp, 1, 1, "新規");
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [業者]"), 1);  // nothing seen before Yes
  services.QueueAnswer(MsgAnswer::Yes);
  form.mnuFileClose()->trigger();
  EXPECT_TRUE(form.Confirmed());
  EXPECT_FALSE(MasterDb.InTransaction());
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [業者]"), 2);
  EXPECT_EQ(TextOther("SELECT [担当者1] FROM [業者] WHERE [業者名]='旧A'"), "山田");
  const auto& ask = services.Messages().back();
  EXPECT_EQ(ask.text, kAsk);
  EXPECT_EQ(ask.buttons, MsgButtons::YesNoCancel);
  EXPECT_EQ(ask.defaultAnswer, MsgAnswer::Cancel);  // Enter keeps the session
  EXPECT_EQ(ask.icon, MsgIcon::Question);
}

// Closing unchanged asks nothing. After a change, Cancel keeps the screen visible with its
// transaction open, and the later No closes it with nothing committed.
TEST_F(Transaction, WithoutChangesClosesSilentlyAndCancelKeepsTheScreenOpen) {
  {
    F030_業者 form;
    Show(form);
    form.close();  // the close box
    EXPECT_TRUE(form.Closed());
    EXPECT_TRUE(services.Messages().empty());
    EXPECT_FALSE(MasterDb.InTransaction());
  }
  F030_業者 form;
  Show(form);
  Type(*form.spGyou(), 1, 1, "新規");
  services.QueueAnswer(MsgAnswer::Cancel);
  QTest::keyClick(form.spGyou()->focusProxy(), Qt::Key_Escape);  // Escape is 閉じる
  EXPECT_FALSE(form.Closed());
  EXPECT_TRUE(form.isVisible());
  EXPECT_TRUE(MasterDb.InTransaction());
  services.QueueAnswer(MsgAnswer::No);
  form.close();
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(services.Texts(), (std::vector<std::string>{kAsk, kAsk}));
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [業者]"), 0);
}

// The trailing false leaves the cell in edit mode; closing must store that text first, so the
// single question covers it and Yes commits it.
TEST_F(Transaction, ClosingDuringAnEditSavesItBeforeTheQuestion) {
  F030_業者 form;
  Show(form);
  Type(*form.spGyou(), 1, 1, "編集中の業者", false);
  ASSERT_TRUE(form.spGyou()->EditMode());
  services.QueueAnswer(MsgAnswer::Yes);
  form.mnuFileClose()->trigger();
  EXPECT_EQ(services.Texts(), std::vector<std::string>{kAsk});
  EXPECT_EQ(TextOther("SELECT [業者名] FROM [業者]"), "編集中の業者");
}

// The other connection's read transaction holds a lock that keeps the commit from finishing, and
// the 50 ms busy timeout makes it give up quickly. The failure is shown with an error icon, the
// screen and its transaction stay, and after the lock is released the same Yes commits.
TEST_F(Transaction, AFailedCommitKeepsScreenAndTransactionForAnotherTry) {
  F030_業者 form;
  Show(form);
  Type(*form.spGyou(), 1, 1, "新規");
  // Another PC reads the master file and holds its lock.
  ASSERT_TRUE(Other().BeginTrans());
  (void)CountOther("SELECT COUNT(*) FROM [業者]");
  sqlite3_busy_timeout(MasterDb.Handle(), 50);
  services.QueueAnswer(MsgAnswer::Yes);
  form.mnuFileClose()->trigger();
  EXPECT_EQ(services.Texts(), (std::vector<std::string>{kAsk, "業者マスタの更新に失敗しました."}));
  EXPECT_EQ(services.Messages().back().icon, MsgIcon::Error);
  EXPECT_FALSE(form.Closed());
  EXPECT_FALSE(form.Confirmed());
  EXPECT_TRUE(MasterDb.InTransaction());
  ASSERT_TRUE(Other().Rollback());
  services.QueueAnswer(MsgAnswer::Yes);
  form.mnuFileClose()->trigger();
  EXPECT_TRUE(form.Closed());
  EXPECT_TRUE(form.Confirmed());
  EXPECT_EQ(TextOther("SELECT [業者名] FROM [業者]"), "新規");
}

// The same failed commit, then No: the transaction is rolled back and the screen closes, so
// nothing is written even once the lock is gone.
TEST_F(Transaction, AFailedCommitThenNoRollsBack) {
  F030_業者 form;
  Show(form);
  Type(*form.spGyou(), 1, 1, "新規");
  ASSERT_TRUE(Other().BeginTrans());
  (void)CountOther("SELECT COUNT(*) FROM [業者]");
  sqlite3_busy_timeout(MasterDb.Handle(), 50);
  services.QueueAnswer(MsgAnswer::Yes);
  form.mnuFileClose()->trigger();
  ASSERT_FALSE(form.Closed());
  services.QueueAnswer(MsgAnswer::No);
  form.mnuFileClose()->trigger();
  EXPECT_TRUE(form.Closed());
  EXPECT_FALSE(MasterDb.InTransaction());
  ASSERT_TRUE(Other().Rollback());
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [業者]"), 0);
}

// RAISE(ROLLBACK) ends the whole transaction, so 一社目 is lost as well. The screen reports the
// failure and the loss, reloads the stored state with Changed cleared and has a transaction again;
// what follows belongs to it and No discards it.
TEST_F(Transaction, AStatementThatEndsTheTransactionIsToldAndANewOneBegins) {
  // The engine throws the whole transaction away with this update.
  ASSERT_TRUE(
      MasterDb.Execute("CREATE TRIGGER [落ちる] BEFORE UPDATE ON [業者] WHEN NEW.[業者名]='落ちる' "
                       "BEGIN SELECT RAISE(ROLLBACK, 'lost'); END"));
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  Type(sp, 1, 1, "一社目");
  // Typed over the same cell, this is an update of the row just inserted, which fires the trigger.
  Type(sp, 1, 1, "落ちる");
  EXPECT_EQ(services.Texts(),
            (std::vector<std::string>{
                "業者マスタの更新に失敗しました.",
                "業者マスタの更新が中断されたため、これまでの変更内容は取り消されました."}));
  EXPECT_TRUE(MasterDb.InTransaction());
  EXPECT_FALSE(form.Changed());
  EXPECT_EQ(Column(sp, 1), std::vector<std::string>{""});  // the stored state: nothing
  Type(sp, 1, 1, "二社目");
  services.QueueAnswer(MsgAnswer::No);
  form.mnuFileClose()->trigger();
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [業者]"), 0);
}

// A ROLLBACK issued directly on the handle ends the transaction without the screen knowing. The
// next save must notice, report the loss and begin again, not write in autocommit mode, where each
// statement would commit on its own.
TEST_F(Transaction, ATransactionGoneUnnoticedIsNotWrittenOutsideIt) {
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  Type(sp, 1, 1, "一社目");
  ASSERT_EQ(sqlite3_exec(MasterDb.Handle(), "ROLLBACK", nullptr, nullptr, nullptr), SQLITE_OK);
  services.ClearMessages();
  Type(sp, 2, 1, "田中");
  EXPECT_EQ(services.Texts(),
            std::vector<std::string>{
                "業者マスタの更新が中断されたため、これまでの変更内容は取り消されました."});
  EXPECT_TRUE(MasterDb.InTransaction());
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [業者]"), 0);  // nothing committed on its own
  // Queued early, the No is used only by the closing question; typing asks nothing.
  services.QueueAnswer(MsgAnswer::No);
  Type(sp, 1, 1, "二社目");
  form.mnuFileClose()->trigger();
  EXPECT_EQ(CountOther("SELECT COUNT(*) FROM [業者]"), 0);
}

// A transaction already open on the shared connection makes Load fail, and the screen leaves that
// transaction to its owner.
TEST_F(Transaction, NoTransactionNoScreen) {
  ASSERT_TRUE(MasterDb.BeginTrans());  // somebody else's transaction
  F030_業者 form;
  EXPECT_FALSE(form.Load());
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"業者マスタの更新を開始できませんでした."});
  EXPECT_TRUE(MasterDb.InTransaction());  // left to its owner
  ASSERT_TRUE(MasterDb.Rollback());
}

// With [補足] dropped the read fails after the transaction began; Load must roll back and mark the
// screen closed before returning false.
TEST_F(Transaction, ALoadFailureRollsBackBeforeClosing) {
  ASSERT_TRUE(MasterDb.Execute("DROP TABLE [補足]"));
  F060_作業内容補足 form;
  EXPECT_FALSE(form.Load());
  EXPECT_TRUE(form.Closed());
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"補足マスタの読込に失敗しました."});
  EXPECT_FALSE(MasterDb.InTransaction());
}

}  // namespace
}  // namespace korva::test
