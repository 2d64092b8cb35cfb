// A blank site (both databases) opened through OpenDB, with the messages
// the data store shows recorded.
#pragma once

#include <gtest/gtest.h>

#include "common/services.h"
#include "data/app_sql.h"
#include "data/schema.h"
#include "support/log_rows.h"
#include "support/scripted_services.h"
#include "support/temp_dir.h"

namespace korva::test {

class SiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateBlankDataDb(dir.File("Nippou.accdb")));
    ASSERT_TRUE(CreateBlankMasterDb(dir.File("Master.accdb"), LegacyMaster()));
    DataDbPath = dir.File("Nippou.accdb");
    MasterDbPath = dir.File("Master.accdb");
    ASSERT_TRUE(AppSql::OpenDB());
  }
  void TearDown() override {
    DataDb.Close();
    MasterDb.Close();
  }
  virtual bool LegacyMaster() const { return false; }

  TempDir dir;
  ScriptedServices services;
};

}  // namespace korva::test
