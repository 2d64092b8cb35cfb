// The work log maximised on a 1600 pixel wide display and its day dialogs
// and the building picker, filled from the demo site and rendered (the
// daily input and side views are shot by the daily suite). With KORVA_SHOT_DIR set
// the pictures are written there to be looked at (docs/screens keeps them).
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "app/a020_building_picker.h"
#include "app/grid/grid.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "data/demo_site.h"
#include "support/scripted_services.h"
#include "support/shots.h"
#include "support/temp_dir.h"
#include "worklog/b010_worklog_screen.h"
#include "worklog/b020_new_entry.h"
#include "worklog/b040_any_day.h"
#include "worklog/b045_move.h"

namespace korva::test {
namespace {

constexpr const char* kLastDay = "2024/05/31";

class WorkLogScreenshots : public ::testing::Test {
 protected:
  void SetUp() override {
    DemoOptions options;
    options.months = 2;
    options.lastDay = kLastDay;
    ASSERT_TRUE(MakeDemoSite(dir.path().string(), options));
  }
  void TearDown() override {
    DataDb.Close();
    MasterDb.Close();
  }
  static void Keep(QWidget& widget, const char* name) {
    widget.show();
    for (int i = 0; i < 3; ++i)
      QCoreApplication::processEvents();
    KeepShot(widget, name);
  }

  TempDir dir;
  ScriptedServices services;
};

TEST_F(WorkLogScreenshots, WorkLogAt1600PixelsInBothModes) {
  B010_作業日誌 log;
  log.resize(1600, 1000);
  log.show();
  ASSERT_TRUE(AppSql::UpdKanriLastDate(kLastDay));
  ASSERT_TRUE(log.Load(Tou{1, "A棟"}, "本町ビル新築工事"));
  Keep(log, "b010_worklog.png");
  log.MenuAction("mnuSizai")->trigger();
  Keep(log, "b010_worklog_materials.png");
  log.close();
}

TEST_F(WorkLogScreenshots, EachDialog) {
  B020_新規入力 newEntry(nullptr, 1);
  Keep(newEntry, "b020_new_entry.png");
  B040_任意日編集 anyDay(nullptr, 1);
  Keep(anyDay, "b040_any_day.png");
  B045_移動 move(nullptr, 1, kLastDay);
  Keep(move, "b045_move.png");
  A020_棟選択 picker;
  ASSERT_TRUE(picker.Load());
  Keep(picker, "a020_building_picker.png");
  EXPECT_TRUE(services.Texts().empty());
}

}  // namespace
}  // namespace korva::test
