// Each dialog filled from the demo site, rendered. With KORVA_SHOT_DIR set
// the pictures are written there to be looked at.
#include <gtest/gtest.h>

#include <QComboBox>

#include "app/widgets/combo_box.h"

#include "common/services.h"
#include "data/app_sql.h"
#include "data/demo_site.h"
#include "support/scripted_services.h"
#include "support/shots.h"
#include "support/temp_dir.h"
#include "worklog/b050_daily_input.h"
#include "worklog/b060_breakdown.h"
#include "worklog/b070_productivity.h"
#include "worklog/b080_main_works.h"
#include "worklog/b090_cumulative_deliveries.h"

namespace korva::test {
namespace {

// The demo site's last day; every dialog is opened on it so each one has rows to show.
constexpr const char* kLastDay = "2024/05/31";

// Builds a two-month demo site ending at kLastDay in a temporary directory. Each dialog is then
// loaded from that site and its picture is kept.
class DailyScreenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    DemoOptions options;
    options.months = 2;
    options.lastDay = kLastDay;
    ASSERT_TRUE(MakeDemoSite(dir.path().string(), options));
  }
  // Closes both global connections so no later test inherits this site.
  void TearDown() override {
    DataDb.Close();
    MasterDb.Close();
  }
  // Resizes each dialog to its layout's preferred size before the picture is kept.
  static void Keep(QWidget& widget, const char* name) {
    widget.adjustSize();
    KeepShot(widget, name);
  }

  TempDir dir;
  ScriptedServices services;
};

TEST_F(DailyScreenshots, Dialogs) {
  B050_日報入力 daily(nullptr, 0, 1, kLastDay, 4, 10, "型枠大工", "");
  ASSERT_TRUE(daily.Load());
  // Fills the message label with the contractor hint so the picture shows it.
  daily.DispMessage(daily.cmbGyousya());
  Keep(daily, "b050_daily_input.png");

  // A very long trade label, to see how the header copes with it.
  B050_日報入力 longName(nullptr, 0, 1, kLastDay, 4, 10,
                         "設備工事（給排水衛生・空調ダクト・自動制御）", "");
  ASSERT_TRUE(longName.Load());
  Keep(longName, "b050_daily_input_long_name.png");

  // Trade (11, 65) opens the compact form.
  B050_日報入力 staff(nullptr, 0, 1, kLastDay, 11, 65, "社員", "");
  ASSERT_TRUE(staff.Load());
  Keep(staff, "b050_daily_input_compact.png");

  B080_主な作業 works(nullptr, 1, kLastDay);
  ASSERT_TRUE(works.Load());
  Keep(works, "b080_main_works.png");

  B060_人工内訳 breakdown(nullptr, 1, 10, "型枠大工", 5, {});
  ASSERT_TRUE(breakdown.Load());
  Keep(breakdown, "b060_breakdown.png");

  B070_職種歩掛 productivity(nullptr, 1, 4, 10, "型枠大工");
  ASSERT_TRUE(productivity.Load());
  // The productivity grid stays empty until a floor is chosen and Search runs.
  productivity.cmbKai()->setCurrentIndex(productivity.cmbKai()->findText("2F"));
  productivity.Search();
  Keep(productivity, "b070_productivity.png");

  B090_搬出入累計 deliveries(nullptr, 1, 10, "型枠大工", kLastDay);
  ASSERT_TRUE(deliveries.Load());
  Keep(deliveries, "b090_cumulative_deliveries.png");
  // No dialog may have shown a message while loading.
  EXPECT_TRUE(services.Texts().empty());
}

}  // namespace
}  // namespace korva::test
