// Master screens on a server site with two PCs: the screen is one PC (the
// program's own session), a second connection plays the other PC. A row the
// other PC is editing is refused naming it and the session goes on; a row it
// committed meanwhile asks which values to keep; a PC that dies frees its
// rows at once; a connection that drops is replaced and the saves made so far
// are written again, or listed when they cannot be.
#include <QElapsedTimer>

#include "data/pc_identity.h"
#include "master_fixture.h"
#include "masters/f030_contractors.h"

namespace korva::test {
namespace {

class MasterServer : public MasterTest {
 protected:
  void SetUp() override {
    MasterTest::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    // Listed newest first: row 1 B, row 2 A.
    ASSERT_TRUE(AppSql::InsGyousya("A", "", "", "", ""));
    ASSERT_TRUE(AppSql::InsGyousya("B", "", "", "", ""));
    SetPcName("PC-A");
    const bool opened = OpenOther(pcA);
    SetPcName("");
    ASSERT_TRUE(opened) << Err().description;
  }
  void TearDown() override {
    pcA.Close();
    MasterTest::TearDown();
  }

  // The other PC changes A's first person; `commit` ends its transaction.
  void OtherEditsA(const char* person, bool commit) {
    ASSERT_TRUE(pcA.BeginTrans());
    ASSERT_TRUE(pcA.Execute("UPDATE [業者] SET [担当者1]=? WHERE [業者名]='A'", {person}));
    if (commit) {
      ASSERT_TRUE(pcA.CommitTrans());
    }
  }
  static int64_t Pid(engine::Database& db) {
    engine::Value v;
    EXPECT_TRUE(db.QueryValue(v, "SELECT pg_backend_pid()"));
    return v.AsLong();
  }
  // What the site holds once every PC's session ended.
  std::string Stored(const char* column, const char* name) {
    engine::Value v;
    EXPECT_TRUE(pcA.QueryValue(
        v, std::string("SELECT [") + column + "] FROM [業者] WHERE [業者名]=?", {name}));
    return v.AsText();
  }
  void CloseWithYes(F030_業者& form) {
    services.QueueAnswer(MsgAnswer::Yes);
    form.mnuFileClose()->trigger();
    EXPECT_TRUE(form.Confirmed());
    EXPECT_FALSE(MasterDb.InTransaction());
  }

  engine::Database pcA;
};

TEST_F(MasterServer, ARowAnotherPcIsEditingIsRefusedNamingItAndTheSessionGoesOn) {
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  ASSERT_EQ(Column(sp, 1), (std::vector<std::string>{"B", "A"}));
  OtherEditsA("佐藤", false);

  QElapsedTimer clock;
  clock.start();
  Type(sp, 2, 2, "山田");
  EXPECT_LT(clock.elapsed(), 3000);
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"他のPC（PC-A）で編集中です."});
  EXPECT_EQ(sp.GetText(2, 2).toStdString(), "");  // the stored person again
  EXPECT_TRUE(MasterDb.InTransaction());

  // The session goes on: another row is stored, and A once PC-A is done.
  services.ClearMessages();
  Type(sp, 1, 1, "B改");
  ASSERT_TRUE(pcA.Rollback());
  Type(sp, 2, 2, "山田");
  EXPECT_TRUE(services.Texts().empty());
  CloseWithYes(form);
  EXPECT_EQ(Stored("担当者1", "A"), "山田");
  EXPECT_FALSE(Stored("ID", "B改").empty());
}

TEST_F(MasterServer, TheRefusalGivesTheFullNameOfAPcThatShowsADay) {
  // The application name keeps only ASCII; the table of PCs showing a day
  // (as the work log keeps it) has the name as the office knows it.
  ASSERT_TRUE(pcA.Execute(
      "CREATE TABLE IF NOT EXISTS [表示中の日] ([pid] integer, [開始] timestamptz, [PC名] text)"));
  ASSERT_TRUE(pcA.Execute(
      "INSERT INTO [表示中の日] ([pid], [開始], [PC名]) SELECT pid, backend_start, '所長のPC' "
      "FROM pg_stat_activity WHERE pid = pg_backend_pid()"));
  F030_業者 form;
  Show(form);
  OtherEditsA("佐藤", false);
  Type(*form.spGyou(), 2, 2, "山田");
  EXPECT_EQ(services.Texts(), std::vector<std::string>{"他のPC（所長のPC）で編集中です."});
  ASSERT_TRUE(pcA.Rollback());
}

TEST_F(MasterServer, ARowCommittedMeanwhileAsksWhichValuesToKeep) {
  struct Case {
    ConflictChoice choice;
    const char* shown;
    const char* stored;
  };
  for (const Case& c : {Case{ConflictChoice::KeepMine, "山田", "山田"},
                        Case{ConflictChoice::TakeTheirs, "佐藤", "佐藤"}}) {
    SCOPED_TRACE(c.stored);
    ASSERT_TRUE(pcA.Execute("UPDATE [業者] SET [担当者1]=NULL, [担当者2]=NULL WHERE [業者名]='A'"));
    services.ClearMessages();
    const size_t asked = services.Conflicts().size();
    F030_業者 form;
    Show(form);
    Grid& sp = *form.spGyou();
    OtherEditsA("佐藤", true);
    services.QueueConflictChoice(c.choice);
    Type(sp, 2, 2, "山田");
    ASSERT_EQ(services.Conflicts().size(), asked + 1);
    const ConflictRequest& r = services.Conflicts().back();
    EXPECT_EQ(r.what, "業者「A」");
    ASSERT_EQ(r.items.size(), 1u);
    EXPECT_EQ(r.items[0].field, "担当者１");
    EXPECT_EQ(r.items[0].current, "佐藤");
    EXPECT_EQ(r.items[0].typed, "山田");
    EXPECT_EQ(sp.GetText(2, 2).toStdString(), c.shown);
    // A later change of the row is guarded by the version now shown.
    Type(sp, 3, 2, "鈴木");
    EXPECT_TRUE(form.Changed());
    EXPECT_EQ(sp.GetText(3, 2).toStdString(), "鈴木");
    EXPECT_EQ(services.Conflicts().size(), asked + 1);
    EXPECT_TRUE(services.Texts().empty());
    CloseWithYes(form);
    EXPECT_EQ(Stored("担当者1", "A"), c.stored);
    EXPECT_EQ(Stored("担当者2", "A"), "鈴木");
  }
}

TEST_F(MasterServer, APcThatDiesReleasesItsRowsAtOnce) {
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  OtherEditsA("佐藤", false);
  engine::Database admin;
  ASSERT_TRUE(OpenOther(admin));
  engine::Value ended;
  ASSERT_TRUE(admin.QueryValue(ended, "SELECT pg_terminate_backend(?)", {Pid(pcA)}));
  ASSERT_TRUE(ended.AsLong() != 0);

  QElapsedTimer clock;
  clock.start();
  Type(sp, 2, 2, "山田");
  // Not a lock wait running out: the row was free.
  EXPECT_LT(clock.elapsed(), engine::kBusyTimeoutMs / 10);
  EXPECT_TRUE(services.Texts().empty());
  CloseWithYes(form);
  pcA.Close();
  ASSERT_TRUE(OpenOther(pcA));
  EXPECT_EQ(Stored("担当者1", "A"), "山田");
}

TEST_F(MasterServer, AfterADroppedConnectionTheSavesAreWrittenAgainInANewSession) {
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  Type(sp, 1, 1, "B改");  // an update
  sp.SetActiveCell(1, 1);
  form.mnuEdit()->trigger();
  Type(sp, 1, 1, "C");  // an insert, listed first
  ASSERT_EQ(Column(sp, 1), (std::vector<std::string>{"C", "B改", "A"}));
  const int64_t before = Pid(MasterDb);
  engine::Value ended;
  ASSERT_TRUE(pcA.QueryValue(ended, "SELECT pg_terminate_backend(?)", {before}));

  // The next save meets the dropped connection.
  Type(sp, 2, 3, "山田");
  EXPECT_NE(Pid(MasterDb), before);
  ASSERT_EQ(services.Texts().size(), 1u);
  EXPECT_NE(services.Texts()[0].find("サーバーとの接続が切れた"), std::string::npos);
  EXPECT_EQ(services.Messages()[0].icon, MsgIcon::Information);
  EXPECT_TRUE(MasterDb.InTransaction());
  // Nothing is visible to another PC before the closing answer.
  EXPECT_EQ(Count(pcA, "SELECT COUNT(*) FROM [業者] WHERE [業者名] IN ('B改', 'C')"), 0);
  CloseWithYes(form);
  EXPECT_EQ(Count(pcA, "SELECT COUNT(*) FROM [業者]"), 3);
  EXPECT_EQ(Count(pcA, "SELECT COUNT(*) FROM [業者] WHERE [業者名] IN ('B改', 'C')"), 2);
  EXPECT_EQ(Stored("担当者1", "A"), "山田");
}

TEST_F(MasterServer, SavesThatCannotBeWrittenAgainAreListed) {
  F030_業者 form;
  Show(form);
  Grid& sp = *form.spGyou();
  Type(sp, 1, 1, "B改");
  Type(sp, 2, 2, "山田");
  const int64_t before = Pid(MasterDb);
  engine::Value ended;
  ASSERT_TRUE(pcA.QueryValue(ended, "SELECT pg_terminate_backend(?)", {before}));
  // Meanwhile the other PC changes A.
  OtherEditsA("佐藤", true);

  Type(sp, 3, 1, "田中");  // B's second person: the dropped connection shows
  ASSERT_EQ(services.Texts().size(), 1u);
  const std::string text = services.Texts()[0];
  EXPECT_NE(text.find("次の変更は保存できませんでした."), std::string::npos) << text;
  EXPECT_NE(text.find("業者「A」（他のPCで変更されています）"), std::string::npos) << text;
  EXPECT_EQ(text.find("B改"), std::string::npos) << text;
  CloseWithYes(form);
  EXPECT_EQ(Stored("担当者1", "A"), "佐藤");
  EXPECT_EQ(Stored("担当者2", "B改"), "田中");
}

}  // namespace
}  // namespace korva::test
