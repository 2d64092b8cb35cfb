// The history screen on a site of the test server: a change made through a
// guarded save is listed with this PC, "この値に戻す" writes the value before
// back and the server's triggers record it, and a cell changed meanwhile by
// another PC is refused.
#include <gtest/gtest.h>

#include "app/grid/grid.h"
#include "data/app_sql.h"
#include "data/app_sql_guard.h"
#include "data/app_sql_history.h"
#include "data/app_state.h"
#include "data/pc_identity.h"
#include "data/server_site_create.h"
#include "support/log_rows.h"
#include "support/pg_site.h"
#include "support/scripted_services.h"
#include "worklog/b100_history.h"

namespace korva::test {
namespace {

constexpr const char* kDay = "2024/06/05";

class HistoryServer : public ::testing::Test {
 protected:
  void TearDown() override {
    DataDb.Close();
    MasterDb.Close();
  }
  // Sets the contractor of (4, 10) from `seen` to `typed`.
  static void SetContractor(const char* seen, const char* typed) {
    std::vector<AppSql::CellConflict> conflicts;
    EXPECT_EQ(AppSql::SaveNisshiCells({0, kDay, 4, 10}, {{"業者名", seen, typed}}, conflicts),
              AppSql::SaveResult::Saved);
  }
  static std::string Contractor() {
    engine::Value v;
    EXPECT_TRUE(DataDb.QueryValue(v, "SELECT [業者名] FROM [作業日誌] WHERE [職種CD]=10"));
    return v.AsText();
  }

  ScriptedServices svc;
};

TEST_F(HistoryServer, AChangeIsListedWrittenBackAndRecordedOnTheServer) {
  ServerSite site;
  KORVA_PG_SITE(site, "本町");
  ASSERT_TRUE(CreateServerSite(site)) << Err().description;
  DataDbPath = MasterDbPath = ServerSiteText(site);
  ASSERT_TRUE(AppSql::OpenDB()) << Err().description;
  ASSERT_TRUE(AppSql::InsNisshi(LogRow(0, kDay, 4, 10, "2.0", "山田工業")));
  SetContractor("山田工業", "東和型枠");

  B100_変更履歴 dialog(nullptr, 0, kDay, 4, 10, "型枠大工");
  ASSERT_TRUE(dialog.Load());
  Grid& sp = *dialog.spRireki();
  ASSERT_GE(sp.MaxRows(), 1);
  EXPECT_EQ(sp.GetText(B100_変更履歴::kKoumoku, 1), "業者名");
  EXPECT_EQ(sp.GetText(B100_変更履歴::kMae, 1), "山田工業");
  EXPECT_EQ(sp.GetText(B100_変更履歴::kAto, 1), "東和型枠");
  EXPECT_EQ(sp.GetText(B100_変更履歴::kPc, 1).toStdString(), PcName());

  svc.QueueAnswer(MsgAnswer::Yes);
  EXPECT_TRUE(dialog.Restore());
  EXPECT_EQ(Contractor(), "山田工業");
  EXPECT_EQ(sp.GetText(B100_変更履歴::kMae, 1), "東和型枠") << "the write back is listed first";
  EXPECT_EQ(sp.GetText(B100_変更履歴::kAto, 1), "山田工業");

  // Another PC changes the contractor; writing back the listed change
  // (東和型枠 → 山田工業) would overwrite it unseen.
  SetContractor("山田工業", "鈴木工務店");
  svc.QueueAnswer(MsgAnswer::Yes);
  EXPECT_FALSE(dialog.Restore());
  EXPECT_EQ(Contractor(), "鈴木工務店");
  ASSERT_FALSE(svc.Messages().empty());
  EXPECT_NE(svc.Messages().back().text.find("現在の値: 「鈴木工務店」"), std::string::npos)
      << svc.Messages().back().text;
}

}  // namespace
}  // namespace korva::test
