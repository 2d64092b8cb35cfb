// Two PCs on one site of the test server: this program's work log (事務所1)
// and a second session (事務所2) that shows days, makes days and dies as
// another PC would. Whole-day operations wait for no one: a day another PC
// shows is neither moved nor deleted under it, a day is made once, each PC
// reopens its own day, and a report reads one moment of the site.
#include <gtest/gtest.h>

#include <QComboBox>

#include <atomic>
#include <chrono>
#include <thread>

#include "data/app_sql.h"
#include "data/day_lock.h"
#include "data/pc_identity.h"
#include "data/read_snapshot.h"
#include "data/server_site_create.h"
#include "support/pg_site.h"
#include "worklog/b020_new_entry.h"
#include "worklog/b040_any_day.h"
#include "worklog/b045_move.h"
#include "worklog/worklog_fixture.h"

namespace korva::test {
namespace {

using engine::Value;

constexpr const char* kDay = "2024/06/05";
constexpr const char* kEmpty = "2024/06/04";  // the fixed staff only
constexpr const char* kTo = "2024/06/07";
constexpr const char* kFar = "2024/06/10";
constexpr const char* kShownRefusal = "他のPC（事務所2）がこの日を表示しているため移動できません.";

void NewEntry(const std::string& day) {
  OnDialog<B020_新規入力>([=](B020_新規入力& d) {
    Box(d, "imDay")->SetDateText(QString::fromStdString(day));
    ClickOk(d);
  });
}

// A log row written by the other PC's own statement.
bool PutOn(engine::Database& db, const std::string& day, int kou, int syoku, const char* ninku) {
  return db.Execute(
      "INSERT INTO [作業日誌] ([棟区分], [日付], [工種CD], [職種CD], [人工合計]) VALUES ('0', ?, "
      "?, "
      "?, ?)",
      {Value::DateText(day), kou, syoku, *engine::Currency::Parse(ninku)});
}

class DayLockServer : public WorkLogTest {
 protected:
  void SetUp() override {
    KORVA_PG_SITE(site, "本町");
    ASSERT_TRUE(CreateServerSite(site)) << Err().description;
    SetPcName("事務所1");
    DataDbPath = MasterDbPath = ServerSiteText(site);
    ASSERT_TRUE(AppSql::OpenDB()) << Err().description;
    Put(kDay, 4, 10, "3.0", "山田工業");
    Put(kDay, 10, 63, "1.0");
    Put(kDay, 11, 65, "1.0");
    Put(kEmpty, 10, 63, "1.0");
    Put(kEmpty, 11, 65, "1.0");
    SetPcName("事務所2");
    ASSERT_TRUE(OpenServerSite(other, site)) << Err().description;
    SetPcName("事務所1");
  }
  void TearDown() override {
    other.Close();
    WorkLogTest::TearDown();
    SetPcName("");
  }
  // Ends the other PC's session from the server, as a PC switched off or
  // killed leaves it, and waits until it is gone.
  void KillOther() {
    Value pid;
    ASSERT_TRUE(other.QueryValue(pid, "SELECT pg_backend_pid()", {}, Value::Kind::Long));
    auto& server = PgServer::Shared();
    ASSERT_EQ(server.Admin(site.database,
                           "SELECT pg_terminate_backend(" + std::to_string(pid.AsLong()) + ")"),
              "");
    for (int i = 0; i < 500; ++i) {
      Value left;
      ASSERT_TRUE(DataDb.QueryValue(left, "SELECT count(*) FROM pg_stat_activity WHERE pid=?",
                                    {pid.AsLong()}, Value::Kind::Long));
      if (left.AsLong() == 0) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    FAIL() << "the other PC's session did not end";
  }
  // Moves `from` to `to` in the move dialog as this PC; the dialog's result.
  int Move(const std::string& from, const std::string& to) {
    B045_移動 dialog(screen.get(), 0, from);
    PickDay(dialog, to);
    return dialog.DataCheck();
  }

  ServerSite site;
  engine::Database other;
};

TEST_F(DayLockServer, AMoveIsRefusedWhileAnotherPcShowsTheDayAndGoesOnceItLeavesOrDies) {
  Open(kDay);
  daylock::ShownDay shown(other);
  ASSERT_TRUE(shown.Show(0, kDay)) << Err().description;
  EXPECT_EQ(Move(kDay, kTo), 0);
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{kShownRefusal});
  EXPECT_EQ(RowsOf(kDay), 3);
  EXPECT_EQ(RowsOf(kTo), 0);

  // The other PC takes up another day: this one may move now.
  ASSERT_TRUE(shown.Show(0, kEmpty));
  svc.ClearMessages();
  EXPECT_EQ(Move(kDay, kTo), -1);
  EXPECT_TRUE(svc.Texts().empty());
  EXPECT_EQ(RowsOf(kDay), 2);  // the fixed staff stay and start the destination too
  EXPECT_EQ(RowsOf(kTo), 3);

  // A destination another PC shows is refused as well.
  ASSERT_TRUE(shown.Show(0, kFar));
  EXPECT_EQ(Move(kTo, kFar), 0);
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{
                             "他のPC（事務所2）が移動先の日を表示しているため移動できません."});

  // A PC that dies releases its day at once; its presence is not named again.
  ASSERT_TRUE(shown.Show(0, kTo));
  svc.ClearMessages();
  EXPECT_EQ(Move(kTo, kFar), 0);
  EXPECT_EQ(svc.Texts(), std::vector<std::string>{kShownRefusal});
  KillOther();
  if (HasFatalFailure()) return;
  svc.ClearMessages();
  EXPECT_EQ(Move(kTo, kFar), -1);
  EXPECT_TRUE(svc.Texts().empty());
  EXPECT_EQ(RowsOf(kFar), 3);
  Value stale;
  ASSERT_TRUE(DataDb.QueryValue(
      stale,
      std::string("SELECT count(*) FROM [") + daylock::kPresenceTable + "] WHERE [PC名]='事務所2'",
      {}, Value::Kind::Long));
  EXPECT_EQ(stale.AsLong(), 1);  // ignored until the next Show cleans it
  (void)screen->DispNisshi(kFar);
  ASSERT_TRUE(DataDb.QueryValue(
      stale,
      std::string("SELECT count(*) FROM [") + daylock::kPresenceTable + "] WHERE [PC名]='事務所2'",
      {}, Value::Kind::Long));
  EXPECT_EQ(stale.AsLong(), 0);
}

TEST_F(DayLockServer, TheShownDayFollowsTheScreen) {
  B010_作業日誌& w = Open(kDay);
  std::vector<std::string> holders;
  auto claimedByOther = [&](const std::string& day) {
    daylock::DayTransaction work(other);
    EXPECT_TRUE(work.Begin());
    return work.ClaimDay(0, day, holders);
  };
  EXPECT_EQ(claimedByOther(kDay), daylock::Claim::Refused);
  EXPECT_EQ(holders, std::vector<std::string>{"事務所1"});
  OnDialog<B040_任意日編集>([](B040_任意日編集& d) {
    PickDay(d, kEmpty);
    ClickOk(d);
  });
  w.AnyDay();
  ASSERT_EQ(w.ShownDay(), kEmpty);
  EXPECT_EQ(claimedByOther(kDay), daylock::Claim::Granted);
  EXPECT_EQ(claimedByOther(kEmpty), daylock::Claim::Refused);
  screen.reset();  // the screen closed
  EXPECT_EQ(claimedByOther(kEmpty), daylock::Claim::Granted);
}

TEST_F(DayLockServer, ADayIsMadeOnceWhenTwoPcsMakeIt) {
  AppSql::RenzokuRow r;
  r.工種CD = 4;
  r.職種CD = 10;
  r.業者名 = "山田工業";
  ASSERT_TRUE(AppSql::InsRenzoku(r));
  AppSql::RenzokuRow staff;
  staff.工種CD = 11;
  staff.職種CD = 65;
  ASSERT_TRUE(AppSql::InsRenzoku(staff));
  B010_作業日誌& w = Open(kDay);
  const std::vector<std::string> made = {
      "指定した日付のデータはすでに登録済みです。\r\n任意日編集で指定してください。"};

  // The other PC made the day and shows it.
  daylock::ShownDay shownTo(other);
  {
    daylock::DayTransaction work(other);
    std::vector<std::string> holders;
    ASSERT_TRUE(work.Begin());
    ASSERT_EQ(work.ClaimDay(0, kTo, holders), daylock::Claim::Granted);
    ASSERT_TRUE(PutOn(other, kTo, 11, 65, "1.0"));
    ASSERT_TRUE(shownTo.Show(0, kTo));
    ASSERT_TRUE(work.Commit());
  }
  NewEntry(kTo);
  EXPECT_EQ(w.NewNisshi(), 0);
  EXPECT_EQ(svc.Texts(), made);
  EXPECT_EQ(RowsOf(kTo), 1);

  // The other PC is in the middle of making it: this PC waits for it to
  // finish and then finds the day made.
  std::atomic<bool> claimed{false};
  std::thread otherPc([&] {
    daylock::DayTransaction work(other);
    std::vector<std::string> holders;
    if (!work.Begin() || work.ClaimDay(0, kFar, holders) != daylock::Claim::Granted) return;
    if (!PutOn(other, kFar, 4, 10, "2.0") || !PutOn(other, kFar, 11, 65, "1.0")) return;
    claimed = true;
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    (void)work.Commit();
  });
  for (int i = 0; i < 500 && !claimed; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(claimed);
  svc.ClearMessages();
  NewEntry(kFar);
  EXPECT_EQ(w.NewNisshi(), 0);
  otherPc.join();
  EXPECT_EQ(svc.Texts(), made);
  EXPECT_EQ(RowsOf(kFar), 2);
  EXPECT_EQ(w.ShownDay(), kDay);

  // A day the other PC shows without rows is not made under it.
  daylock::ShownDay shown(other);
  ASSERT_TRUE(shown.Show(0, "2024/06/11"));
  svc.ClearMessages();
  NewEntry("2024/06/11");
  EXPECT_EQ(w.NewNisshi(), 0);
  EXPECT_EQ(svc.Texts(),
            std::vector<std::string>{"他のPC（事務所2）がこの日を表示しているため作成できません."});
  EXPECT_EQ(RowsOf("2024/06/11"), 0);
  shown.Leave();
  svc.ClearMessages();
  NewEntry("2024/06/11");
  EXPECT_EQ(w.NewNisshi(), -1);
  EXPECT_TRUE(svc.Texts().empty());
  EXPECT_EQ(RowsOf("2024/06/11"), 2);
}

TEST_F(DayLockServer, AnEmptyDayIsDeletedOnlyWhenNoOtherPcShowsItOrWorkedOnIt) {
  B010_作業日誌& w = Open(kEmpty);
  ASSERT_EQ(w.CheckNinku(), -1);
  daylock::ShownDay shown(other);
  ASSERT_TRUE(shown.Show(0, kEmpty));
  svc.QueueAnswer(MsgAnswer::No);
  w.DeleteNisshi(0, kEmpty);
  EXPECT_EQ(svc.Texts().back(), "他のPC（事務所2）がこの日を表示しているため削除できません.");
  EXPECT_EQ(RowsOf(kEmpty), 2);

  // The other PC typed work on the day and left it: the screen's empty day
  // is out of date and stays.
  ASSERT_TRUE(PutOn(other, kEmpty, 4, 11, "2.0"));
  shown.Leave();
  svc.QueueAnswer(MsgAnswer::No);
  w.DeleteNisshi(0, kEmpty);
  EXPECT_EQ(svc.Texts().back(), "この日には他のPCで入力された作業があるため削除しません.");
  EXPECT_EQ(RowsOf(kEmpty), 3);

  ASSERT_TRUE(other.Execute("DELETE FROM [作業日誌] WHERE [職種CD]=11"));
  svc.ClearMessages();
  svc.QueueAnswer(MsgAnswer::No);
  w.DeleteNisshi(0, kEmpty);
  EXPECT_EQ(svc.Texts().size(), 1u);  // the question alone
  EXPECT_EQ(RowsOf(kEmpty), 0);
}

TEST_F(DayLockServer, EachPcReopensItsOwnDay) {
  Put(kTo, 4, 10, "1.0");
  SetPcName("事務所2");
  ASSERT_TRUE(AppSql::UpdKanriLastDate(kTo));
  SetPcName("事務所1");
  B010_作業日誌& w = Open(kDay);
  EXPECT_EQ(w.ShownDay(), kDay);
  screen.reset();
  SetPcName("事務所2");
  screen = std::make_unique<B010_作業日誌>();
  ASSERT_TRUE(screen->Load(Tou{}, "本町ビル新築工事"));
  EXPECT_EQ(screen->ShownDay(), kTo);
  screen.reset();
  SetPcName("事務所1");
  EXPECT_EQ(LastDay(), kDay);
  Value site;
  ASSERT_TRUE(DataDb.QueryValue(site, "SELECT [最終記録日] FROM [管理情報] WHERE [ID]=0"));
  EXPECT_EQ(site.AsText(), kDay);  // the day last worked on by any PC
}

TEST_F(DayLockServer, AReportReadsOneMomentOfTheSite) {
  auto total = [] {
    Value v;
    EXPECT_TRUE(
        DataDb.QueryValue(v, "SELECT sum([人工合計]) FROM [作業日誌]", {}, Value::Kind::Currency));
    return v.AsCurrency().ToFixed(1);
  };
  {
    ReadSnapshot snapshot;
    ASSERT_TRUE(snapshot.Active());
    EXPECT_EQ(total(), "7.0");
    ASSERT_TRUE(PutOn(other, kTo, 4, 10, "5.0"));  // committed by the other PC meanwhile
    EXPECT_EQ(total(), "7.0");
    // Nothing is written from inside a report's reading.
    EXPECT_FALSE(DataDb.Execute("DELETE FROM [作業日誌]"));
  }
  EXPECT_FALSE(DataDb.InTransaction());
  EXPECT_EQ(total(), "12.0");
  // Inside a transaction already open the reads belong to it.
  ASSERT_TRUE(DataDb.BeginTrans());
  {
    ReadSnapshot snapshot;
    EXPECT_FALSE(snapshot.Active());
  }
  EXPECT_TRUE(DataDb.InTransaction());
  ASSERT_TRUE(DataDb.Rollback());
}

}  // namespace
}  // namespace korva::test
