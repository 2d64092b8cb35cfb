// Two PCs on one server site: PC B shows the work log, PC A writes to the
// log through its own session. A's change of B's day (or of an earlier day)
// is on B's screen within a second with the cells marked and A named on the
// status line, B's cumulative column equal to a fresh total; while B edits,
// it waits for the edit to end; B's own saves are not announced. After a
// server restart or a stop, B reconnects by itself, saying so meanwhile,
// and a materials cell saved while the connection was gone is saved once
// after the reconnect, its text kept. Rendered at 1366x768 as
// worklog-refreshed.png (KORVA_SHOT_DIR).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <chrono>
#include <functional>
#include <thread>

#include "app/grid/grid.h"
#include "data/app_sql.h"
#include "data/app_state.h"
#include "data/demo_site.h"
#include "data/engine/errinfo.h"
#include "data/pc_identity.h"
#include "data/server_site.h"
#include "data/server_site_create.h"
#include "support/pg_site.h"
#include "support/scripted_services.h"
#include "support/shots.h"
#include "support/temp_dir.h"
#include "worklog/b010_worklog_refresh.h"
#include "worklog/b010_worklog_screen.h"

namespace korva::test {
namespace {

constexpr const char* kLastDay = "2024/05/31";
constexpr const char* kEarlierDay = "2024/05/20";

// Runs the event loop until `done` holds or `ms` milliseconds have passed;
// true when it held.
bool Within(int ms, const std::function<bool()>& done) {
  QElapsedTimer clock;
  clock.start();
  while (!done()) {
    if (clock.elapsed() > ms) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

engine::Currency Cell(const Grid& g, int col, int row) {
  return engine::Currency::Parse(g.GetValue(col, row).toStdString()).value_or(engine::Currency());
}

class WorklogRefreshTest : public ::testing::Test {
 protected:
  void TearDown() override {
    if (log_) log_->close();
    log_.reset();
    a.Close();
    DataDb.Close();
    MasterDb.Close();
    SetPcName("");
  }
  // B opens the demo site on `site`'s server and shows the last day of
  // building A; A opens a session of its own.
  void Open(const ServerSite& site) {
    DemoOptions options;
    options.months = 2;
    options.lastDay = kLastDay;
    options.name = site.site;
    options.server = ServerSiteText(site);
    SetPcName("事務所2");
    ASSERT_TRUE(MakeDemoSite(dir.path().string(), options)) << Err().description;
    ASSERT_TRUE(DataDb.IsServer());
    ASSERT_TRUE(AppSql::UpdKanriLastDate(kLastDay));
    log_ = std::make_unique<B010_作業日誌>();
    log_->resize(1366, 768);
    log_->show();
    ASSERT_TRUE(log_->Load(Tou{1, "A棟"}, "本町ビル新築工事"));
    ASSERT_NE(log_->Refresher(), nullptr);
    SetPcName("事務所1");
    ASSERT_TRUE(OpenServerSite(a, site)) << Err().description;
    SetPcName("事務所2");
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
  }
  // B on a site of the test binary's shared server; row_ is the first grid
  // row with man-days on the shown day.
  void OpenShared() {
    ServerSite site;
    KORVA_PG_SITE(site, "本町");
    Open(site);
    if (HasFatalFailure()) return;
    row_ = WorkedRow();
    ASSERT_GT(row_, 0);
  }
  // The first grid row with man-days on the shown day.
  int WorkedRow() const {
    const Grid& g = *log_->SpWork();
    for (int r = 1; r < B010_作業日誌::kRowKanryou; ++r)
      if (!g.GetText(3, r).isEmpty()) return r;
    return 0;
  }
  // A adds `plus` man-days to the trade of grid row `row` on `day`.
  void AddManDays(int row, const std::string& day, const char* plus) {
    const Grid& g = *log_->SpWork();
    int64_t changed = 0;
    ASSERT_TRUE(
        a.Execute("UPDATE [作業日誌] SET [人工合計]=[人工合計]+? WHERE [棟区分]='1' AND "
                  "[日付]=? AND [工種CD]=? AND [職種CD]=?",
                  {plus, day, g.GetText(7, row).toInt(), g.GetText(8, row).toInt()}, &changed))
        << Err().description;
    ASSERT_EQ(changed, 1);
  }
  // The fresh total of the trade of grid row `row` up to the shown day.
  engine::Currency FreshTotal(int row) const {
    const Grid& g = *log_->SpWork();
    return AppSql::SumNinkuTotal(1, kLastDay, g.GetText(7, row).toInt(), g.GetText(8, row).toInt(),
                                 false);
  }

  ScriptedServices services;
  TempDir dir;
  std::unique_ptr<B010_作業日誌> log_;
  engine::Database a;
  int row_ = 0;
};

TEST_F(WorklogRefreshTest, AnotherPcsChangeIsShownMarkedWithinASecond) {
  OpenShared();
  if (IsSkipped() || HasFatalFailure()) return;
  Grid& g = *log_->SpWork();
  WorklogRefresh& refresh = *log_->Refresher();
  const int row = row_;
  const engine::Currency day = Cell(g, 3, row), total = Cell(g, 4, row);

  AddManDays(row, kLastDay, "2.5");
  ASSERT_TRUE(Within(1000, [&] {
    return refresh.Marked().count({row, 3}) == 1;
  })) << "not shown within 1 s";
  EXPECT_EQ(Cell(g, 3, row), day + *engine::Currency::Parse("2.5"));
  EXPECT_EQ(Cell(g, 4, row), FreshTotal(row));
  EXPECT_EQ(Cell(g, 4, row), total + *engine::Currency::Parse("2.5"));
  EXPECT_TRUE(refresh.Marked().count({row, 4}));
  EXPECT_FALSE(refresh.Marked().count({row, 5})) << "unchanged cells stay unmarked";
  EXPECT_EQ(refresh.Status(), QStringLiteral("事務所1で変更されました"));
  KeepShot(*log_, "worklog-refreshed.png");
  // The mark fades away.
  EXPECT_TRUE(Within(WorklogRefresh::kMarkMs + 1500, [&] { return refresh.Marked().empty(); }));

  // An earlier day moves the cumulative column only; a later day and
  // another building change nothing shown.
  AddManDays(row, kEarlierDay, "1");
  ASSERT_TRUE(Within(1000, [&] { return refresh.Marked().count({row, 4}) == 1; }));
  EXPECT_FALSE(refresh.Marked().count({row, 3}));
  EXPECT_EQ(Cell(g, 4, row), FreshTotal(row));
  ASSERT_TRUE(Within(WorklogRefresh::kMarkMs + 1500, [&] { return refresh.Marked().empty(); }));
  ASSERT_TRUE(
      a.Execute("INSERT INTO [作業日誌] ([棟区分], [日付], [工種CD], [職種CD], "
                "[人工合計]) VALUES (1, ?, ?, ?, 4)",
                {"2024/06/03", g.GetText(7, row).toInt(), g.GetText(8, row).toInt()}));
  ASSERT_TRUE(a.Execute("UPDATE [作業日誌] SET [人工合計]=[人工合計]+1 WHERE [棟区分]='2'"));
  EXPECT_FALSE(Within(700, [&] { return !refresh.Marked().empty(); }));
  EXPECT_EQ(Cell(g, 4, row), FreshTotal(row));
}

TEST_F(WorklogRefreshTest, TheRefreshWaitsForTheEditAndOwnSavesAreNotAnnounced) {
  OpenShared();
  if (IsSkipped() || HasFatalFailure()) return;
  Grid& g = *log_->SpWork();
  WorklogRefresh& refresh = *log_->Refresher();
  const int row = row_;
  log_->ChangeMode(true);
  g.SetActiveCell(13, 1);
  g.SetEditMode(true);
  ASSERT_TRUE(g.EditMode());

  AddManDays(row, kLastDay, "1");
  EXPECT_FALSE(Within(700, [&] { return !refresh.Marked().empty(); })) << "shown during the edit";
  EXPECT_TRUE(g.EditMode());
  g.SetEditMode(false);
  ASSERT_TRUE(Within(1000, [&] { return !refresh.Marked().empty(); }));
  EXPECT_EQ(refresh.Status(), QStringLiteral("事務所1で変更されました"));
  ASSERT_TRUE(Within(WorklogRefresh::kMarkMs + 1500, [&] { return refresh.Marked().empty(); }));

  // B's own save: nothing marked, nothing said.
  refresh.Poll();
  const QString said = refresh.Status();
  g.SetActiveCell(13, 2);
  ASSERT_TRUE(g.SetText(13, 2, "自分のメモ"));
  ASSERT_EQ(log_->UpdateSizai(), -1) << Err().description;
  EXPECT_FALSE(Within(700, [&] { return !refresh.Marked().empty(); }));
  EXPECT_EQ(refresh.Status(), said);
}

// The memo line 2 of the shown day as the server holds it, and how many
// day-information rows the day has.
void StoredMemo(engine::Database& db, std::string& memo, int64_t& rows) {
  engine::Recordset rs;
  ASSERT_TRUE(db.OpenRecordset(rs,
                               "SELECT [メモ2] FROM [作業日誌] WHERE [棟区分]='1' AND [日付]=? AND "
                               "[工種CD]=11 AND [職種CD]=65",
                               {kLastDay}))
      << Err().description;
  rows = rs.RecordCount();
  memo = rows > 0 ? rs.Text("メモ2") : "";
}

TEST_F(WorklogRefreshTest, AfterTheServerWasGoneItReconnectsAndSavesTheKeptEdit) {
  auto server = PgServer::Private();
  if (server->state() == PgServer::State::Missing) GTEST_SKIP() << server->Reason();
  ASSERT_EQ(server->state(), PgServer::State::Running) << server->Reason();
  const ServerSite site = NewServerSiteOn(*server, "本町");
  ASSERT_FALSE(site.database.empty());
  Open(site);
  if (HasFatalFailure()) return;
  Grid& g = *log_->SpWork();
  WorklogRefresh& refresh = *log_->Refresher();
  log_->ChangeMode(true);
  a.Close();

  // The server stops while B types a memo line; the save fails with the
  // connection and the line stays as typed.
  ASSERT_TRUE(server->CrashStop());
  g.SetActiveCell(13, 2);
  ASSERT_TRUE(g.SetText(13, 2, "再接続の確認"));
  EXPECT_EQ(log_->UpdateSizai(), 0);
  EXPECT_EQ(services.Texts(), std::vector<std::string>{}) << "no error box for a lost connection";
  EXPECT_TRUE(refresh.Reconnecting());
  EXPECT_EQ(refresh.Status(), QStringLiteral("サーバーに再接続しています…"));
  EXPECT_FALSE(Within(800, [&] { return !refresh.Reconnecting(); }));
  EXPECT_EQ(g.GetText(13, 2), QStringLiteral("再接続の確認"));

  ASSERT_TRUE(server->Start());
  ASSERT_TRUE(Within(10000, [&] { return !refresh.Reconnecting(); })) << Err().description;
  EXPECT_EQ(refresh.Status(), QStringLiteral("サーバーに再接続しました"));
  EXPECT_EQ(g.GetText(13, 2), QStringLiteral("再接続の確認"));
  SetPcName("事務所1");
  ASSERT_TRUE(OpenServerSite(a, site)) << Err().description;
  SetPcName("事務所2");
  std::string memo;
  int64_t rows = 0;
  StoredMemo(a, memo, rows);
  EXPECT_EQ(memo, "再接続の確認");
  EXPECT_EQ(rows, 1) << "saved once";

  // A restart while nothing is being saved: B comes back by itself and
  // shows A's change made after it.
  ASSERT_TRUE(server->Restart());
  a.Close();
  ASSERT_TRUE(Within(10000, [&] {
    return refresh.Reconnecting() ||
           refresh.Status() == QStringLiteral("サーバーに再接続しています…");
  }));
  ASSERT_TRUE(Within(10000, [&] { return !refresh.Reconnecting(); }));
  SetPcName("事務所1");
  ASSERT_TRUE(OpenServerSite(a, site)) << Err().description;
  SetPcName("事務所2");
  ASSERT_TRUE(
      a.Execute("UPDATE [作業日誌] SET [メモ2]=? WHERE [棟区分]='1' AND [日付]=? AND "
                "[工種CD]=11 AND [職種CD]=65",
                {"事務所1のメモ", kLastDay}));
  ASSERT_TRUE(Within(1000, [&] { return refresh.Marked().count({2, 13}) == 1; }));
  EXPECT_EQ(g.GetText(13, 2), QStringLiteral("事務所1のメモ"));
  EXPECT_EQ(refresh.Status(), QStringLiteral("事務所1で変更されました"));
  // The screen closes while its server still runs.
  log_->close();
  log_.reset();
}

}  // namespace
}  // namespace korva::test
