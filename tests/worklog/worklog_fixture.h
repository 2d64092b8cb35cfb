// A blank site (the seeded work-log format: trade k of the first 41 in row
// k, guards in row 42, office staff in row 43, employees in row 66) with
// helpers to write log rows, open the work log screen and answer its modal
// dialogs.
#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <memory>
#include <string>

#include "app/a010_main_menu.h"
#include "app/grid/grid.h"
#include "app/widgets/date_box.h"
#include "app/widgets/month_calendar.h"
#include "app/widgets/number_box.h"
#include "data/app_sql.h"
#include "data/schema.h"
#include "support/log_rows.h"
#include "support/modal.h"
#include "support/scripted_services.h"
#include "support/temp_dir.h"
#include "worklog/b010_worklog_screen.h"
#include "worklog/worklog_state.h"

namespace korva::test {

inline widgets::DateBox* Box(QWidget& dialog, const char* name) {
  return dialog.findChild<widgets::DateBox*>(name);
}

// Picks a day in a dialog's calendar as the user does.
inline void PickDay(QWidget& dialog, const std::string& day) {
  auto* calendar = dialog.findChild<widgets::MonthCalendar*>("Calendar1");
  emit calendar->clicked(QDate::fromString(QString::fromStdString(day), "yyyy/MM/dd"));
}

inline void ClickOk(QWidget& dialog) {
  dialog.findChild<QPushButton*>("cmdOK")->click();
}

class WorkLogTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateBlankDataDb(dir.File("Nippou.accdb")));
    ASSERT_TRUE(CreateBlankMasterDb(dir.File("Master.accdb")));
    DataDbPath = dir.File("Nippou.accdb");
    MasterDbPath = dir.File("Master.accdb");
    ASSERT_TRUE(AppSql::OpenDB());
  }
  void TearDown() override {
    screen.reset();
    if (A010_初期メニュー* menu = A010_初期メニュー::Current()) delete menu;
    DataDb.Close();
    MasterDb.Close();
    LastRecordDay.clear();
    NippouEntered = false;
  }

  static AppSql::NisshiRow Row(const std::string& day, int kou, int syoku, const char* ninku,
                               const std::string& gyousya = "") {
    AppSql::NisshiRow r = LogRow(0, day, kou, syoku, ninku, gyousya);
    r.入力[0].表示 = 1;
    return r;
  }
  static void Put(const AppSql::NisshiRow& r) { ASSERT_TRUE(AppSql::InsNisshi(r)); }
  static void Put(const std::string& day, int kou, int syoku, const char* ninku,
                  const std::string& gyousya = "") {
    Put(Row(day, kou, syoku, ninku, gyousya));
  }
  static long Count(const std::string& where, const std::vector<engine::Value>& params = {}) {
    engine::Value v;
    EXPECT_TRUE(DataDb.QueryValue(v, "SELECT COUNT(*) FROM [作業日誌] WHERE " + where, params));
    return static_cast<long>(v.AsLong());
  }
  static long RowsOf(const std::string& day) {
    return Count("[日付]=?", {engine::Value::DateText(day)});
  }
  static std::string LastDay() {
    engine::Recordset rs;
    EXPECT_TRUE(AppSql::SelKanri(rs));
    return rs.Text("最終記録日");
  }
  // Opens the screen on `day` (written as the last recorded day).
  B010_作業日誌& Open(const std::string& day) {
    EXPECT_TRUE(AppSql::UpdKanriLastDate(day));
    screen = std::make_unique<B010_作業日誌>();
    screen->resize(1280, 900);
    screen->show();
    EXPECT_TRUE(screen->Load(Tou{}, "本町ビル新築工事"));
    return *screen;
  }
  QString Cell(int col, int row) const { return screen->SpWork()->GetText(col, row); }

  TempDir dir;
  ScriptedServices svc;
  std::unique_ptr<B010_作業日誌> screen;
};

}  // namespace korva::test
