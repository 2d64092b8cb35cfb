// A product folder with a site's two blank databases and Korva.ini, the
// program folder pointed at its SYSTEM folder, and scripted services.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "data/app_state.h"
#include "data/schema.h"
#include "data/site_backup.h"
#include "data/start_up.h"
#include "support/scripted_services.h"
#include "support/temp_dir.h"

namespace korva::test {

class ShellFixture : public ::testing::Test {
 public:
  void SetUp() override {
    CloseDatabases();
    product = dir.path().string();
    std::filesystem::create_directories(dir.path() / "SYSTEM");
    std::filesystem::create_directories(dir.path() / "作業所" / "本町");
    site = product + "/作業所/本町";
    ASSERT_TRUE(CreateBlankDataDb(site + "/Nippou.accdb"));
    ASSERT_TRUE(CreateBlankMasterDb(site + "/Master.accdb"));
    SetAppPathForTest(product + "/SYSTEM");
  }
  void TearDown() override {
    CloseDatabases();
    SetAppPathForTest("");
  }
  static void CloseDatabases() {
    DbWorkspace.Forget(DataDb);
    DbWorkspace.Forget(MasterDb);
    DataDb.Close();
    MasterDb.Close();
    DataDbPath.clear();
    MasterDbPath.clear();
  }
  void WriteIni(const std::string& data, const std::string& master) {
    std::string ini = product + "/SYSTEM/Korva.ini";
    ASSERT_TRUE(WriteIniString("DB", "Data", data, ini));
    ASSERT_TRUE(WriteIniString("DB", "Master", master, ini));
  }
  void WriteSiteIni() { WriteIni(site + "/Nippou.accdb", site + "/Master.accdb"); }
  void OpenSite() {
    ASSERT_TRUE(DataDb.Open(site + "/Nippou.accdb"));
    ASSERT_TRUE(MasterDb.Open(site + "/Master.accdb"));
  }
  // Starts on an older site as the program does (settings file, both files
  // opened, the upgrade step), expecting no message and the one backup made
  // before the upgrade; its folder ("" when there is not exactly one).
  std::string StartWithUpgradeBackup() {
    WriteSiteIni();
    EXPECT_TRUE(InitConnect());
    EXPECT_TRUE(svc.Messages().empty());
    const auto backups = ListBackups(site);
    EXPECT_EQ(backups.size(), 1u);
    if (backups.size() != 1u) return {};
    EXPECT_EQ(backups[0].reason, "upgrade");
    return backups[0].folder;
  }

  TempDir dir;
  ScriptedServices svc;
  std::string product;
  std::string site;
};

}  // namespace korva::test
