// Two work sites of one product folder (本町 open, 駅前 beside it), the
// blank files of MST, Korva.ini naming the open site, and scripted services.
// Each file carries a mark (the engine's user_version) so a test can tell
// which copy of a file it is looking at.
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <string>

#include "app/shell_fixture.h"
#include "data/app_sql.h"
#include "data/engine/database.h"

namespace korva::test {

class SitesFixture : public ShellFixture {
 public:
  void SetUp() override {
    ShellFixture::SetUp();
    other = product + "/作業所/駅前";
    std::filesystem::create_directories(other);
    std::filesystem::create_directories(product + "/MST");
    ASSERT_TRUE(CreateBlankDataDb(other + "/Nippou.accdb"));
    ASSERT_TRUE(CreateBlankMasterDb(other + "/Master.accdb"));
    ASSERT_TRUE(CreateBlankDataDb(product + "/MST/Nippou.accdb"));
    ASSERT_TRUE(CreateBlankMasterDb(product + "/MST/Master.accdb"));
    SetMark(other + "/Nippou.accdb", 20);
    SetMark(other + "/Master.accdb", 21);
    SetMark(product + "/MST/Master.accdb", 99);
    WriteSiteIni();
    DataDbPath = site + "/Nippou.accdb";
    MasterDbPath = site + "/Master.accdb";
    ASSERT_TRUE(AppSql::OpenDB());
    SetOpenMarks(10, 11);
  }
  static void SetMark(const std::string& path, int mark) {
    engine::Database db;
    ASSERT_TRUE(db.Open(path));
    ASSERT_TRUE(db.Execute("PRAGMA user_version=" + std::to_string(mark)));
  }
  // The mark of a file, read without the program's handles; -1 when it
  // does not open.
  static int Mark(const std::string& path) {
    sqlite3* db = nullptr;
    int mark = -1;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
      sqlite3_stmt* st = nullptr;
      if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &st, nullptr) == SQLITE_OK &&
          sqlite3_step(st) == SQLITE_ROW)
        mark = sqlite3_column_int(st, 0);
      sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return mark;
  }
  static void SetOpenMarks(int data, int master) {
    ASSERT_TRUE(DataDb.Execute("PRAGMA user_version=" + std::to_string(data)));
    ASSERT_TRUE(MasterDb.Execute("PRAGMA user_version=" + std::to_string(master)));
  }
  static int OpenMark(engine::Database& db) {
    engine::Value v;
    if (!db.QueryValue(v, "PRAGMA user_version")) return -1;
    return static_cast<int>(v.AsLong());
  }
  std::string Ini(const std::string& key) const {
    std::string value;
    (void)GetIniString("DB", key, product + "/SYSTEM/Korva.ini", value);
    return value;
  }

  std::string other;
};

}  // namespace korva::test
