// The work log opened on a site of the test server shows what it shows on
// the same demo site kept in files, cell for cell; rendered at the laptop's
// 1366x768 (written to KORVA_SHOT_DIR as worklog-server.png when set).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>

#include "app/grid/grid.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "data/app_state.h"
#include "data/demo_site.h"
#include "data/server_site.h"
#include "support/pg_site.h"
#include "support/scripted_services.h"
#include "support/shots.h"
#include "support/temp_dir.h"
#include "worklog/b010_worklog_screen.h"

namespace korva::test {
namespace {

constexpr const char* kLastDay = "2024/05/31";

// Every cell of a grid, as shown: "row,col=text".
std::vector<std::string> Cells(const Grid& g) {
  std::vector<std::string> out;
  for (int r = 1; r <= g.MaxRows(); ++r)
    for (int c = 1; c <= g.MaxCols(); ++c)
      out.push_back(std::to_string(r) + "," + std::to_string(c) + "=" +
                    g.GetText(c, r).toStdString());
  return out;
}

// The cells that differ (at most 20), for the failure message.
std::vector<std::string> Differ(const std::vector<std::string>& a,
                                const std::vector<std::string>& b) {
  std::vector<std::string> out;
  for (size_t i = 0; i < std::max(a.size(), b.size()) && out.size() < 20; ++i) {
    const std::string x = i < a.size() ? a[i] : "-", y = i < b.size() ? b[i] : "-";
    if (x != y) out.push_back(x + " / " + y);
  }
  return out;
}

class WorkLogServer : public ::testing::Test {
 protected:
  void TearDown() override {
    DataDb.Close();
    MasterDb.Close();
  }
  // Makes the demo site (on the server when `server` is set) and loads the
  // work log of building A on its last day.
  void Open(const std::string& server, B010_作業日誌& log, const TempDir& dir) {
    DemoOptions options;
    options.months = 2;
    options.lastDay = kLastDay;
    options.name = "本町";
    options.server = server;
    ASSERT_TRUE(MakeDemoSite(dir.path().string(), options)) << Err().description;
    ASSERT_EQ(DataDb.IsServer(), !server.empty());
    ASSERT_TRUE(AppSql::UpdKanriLastDate(kLastDay));
    log.resize(1366, 768);
    log.show();
    ASSERT_TRUE(log.Load(Tou{1, "A棟"}, "本町ビル新築工事"));
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
  }

  ScriptedServices services;
};

TEST_F(WorkLogServer, TheWorkLogOnAServerSiteShowsWhatTheFileSiteShows) {
  ServerSite site;
  KORVA_PG_SITE(site, "本町");
  std::vector<std::string> fileWork, fileTotals;
  {
    TempDir dir;
    B010_作業日誌 log;
    Open("", log, dir);
    if (HasFatalFailure()) return;
    fileWork = Cells(*log.SpWork());
    fileTotals = Cells(*log.Totals());
    log.close();
    DataDb.Close();
    MasterDb.Close();
  }
  TempDir dir;
  B010_作業日誌 log;
  Open(ServerSiteText(site), log, dir);
  if (HasFatalFailure()) return;
  EXPECT_TRUE(services.Texts().empty());
  EXPECT_EQ(Differ(fileWork, Cells(*log.SpWork())), std::vector<std::string>{});
  EXPECT_EQ(Differ(fileTotals, Cells(*log.Totals())), std::vector<std::string>{});
  KeepShot(log, "worklog-server.png");
  log.close();
}

}  // namespace
}  // namespace korva::test
