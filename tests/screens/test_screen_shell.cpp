// The way through the day on a site in use: the main menu opens the work
// log, closing the log goes on to the instruction sheet, closing that
// brings the menu back where it stood; each window's caption names the
// open site.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTimer>

#include "app/a010_main_menu.h"
#include "app/a020_building_picker.h"
#include "data/app_sql.h"
#include "data/app_state.h"
#include "data/demo_site.h"
#include "instruction/c010_instruction_screen.h"
#include "main/screens.h"
#include "support/modal.h"
#include "support/scripted_services.h"
#include "support/temp_dir.h"
#include "worklog/b010_worklog_screen.h"

namespace korva::test {
namespace {

void Settle() {
  for (int i = 0; i < 4; ++i)
    QCoreApplication::processEvents();
}

class ScreenShell : public ::testing::Test {
 protected:
  void SetUp() override {
    DemoOptions options;
    options.name = "本町ビル新築工事";
    options.months = 1;
    options.lastDay = "2024/05/31";
    ASSERT_TRUE(MakeDemoSite(dir.path().string(), options));
    ASSERT_TRUE(AppSql::UpdKanriLastDate(options.lastDay));
    RegisterScreens();
  }
  void TearDown() override {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (w->isVisible()) w->hide();
    DataDb.Close();
    MasterDb.Close();
  }
  TempDir dir;
  ScriptedServices svc;
};

TEST_F(ScreenShell, TheMenuComesBackWhereItStoodAndEveryCaptionNamesTheSite) {
  A010_初期メニュー::Display();
  A010_初期メニュー* menu = A010_初期メニュー::Current();
  ASSERT_NE(menu, nullptr);
  EXPECT_EQ(menu->windowTitle(), "初期メニュー - 本町ビル新築工事");
  menu->move(300, 180);
  Settle();
  const QPoint where = menu->pos();

  OnDialog<A020_棟選択>([](A020_棟選択& picker) { picker.OkButton()->click(); });
  menu->Command1(0)->click();
  Settle();
  EXPECT_FALSE(menu->isVisible());
  B010_作業日誌* log = B010_作業日誌::Current();
  ASSERT_NE(log, nullptr);
  EXPECT_EQ(log->windowTitle(), "作業日報入力 - 本町ビル新築工事");

  // The shown day lies before today: closing the log goes on to the sheet.
  log->close();
  Settle();
  C010_作業指示書* sheet = C010_作業指示書::Current();
  ASSERT_NE(sheet, nullptr);
  EXPECT_EQ(sheet->windowTitle(), "作業指示入力 - 本町ビル新築工事");
  EXPECT_FALSE(A010_初期メニュー::Current() != nullptr &&
               A010_初期メニュー::Current()->isVisible());

  sheet->close();
  Settle();
  menu = A010_初期メニュー::Current();
  ASSERT_NE(menu, nullptr);
  EXPECT_TRUE(menu->isVisible());
  EXPECT_EQ(menu->pos(), where);
}

}  // namespace
}  // namespace korva::test
