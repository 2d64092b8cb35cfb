// A blank site (both databases) opened through OpenDB, with the messages
// the data store shows recorded. Built with KORVA_SITE_ON_SERVER the site is
// a blank site on the test binary's own server instead of a pair of files,
// so the same cases run on both engines (skipped without the server).
#pragma once

#include <gtest/gtest.h>

#include "common/services.h"
#include "data/app_sql.h"
#include "data/schema.h"
#include "support/log_rows.h"
#include "support/scripted_services.h"
#include "support/temp_dir.h"
#ifdef KORVA_SITE_ON_SERVER
#include "data/server_site_create.h"
#include "support/pg_site.h"
#endif

namespace korva::test {

class SiteTest : public ::testing::Test {
 protected:
  void SetUp() override {
#ifdef KORVA_SITE_ON_SERVER
    // A site with the trades of older sites is a file-only case.
    if (LegacyMaster()) GTEST_SKIP() << "older master layout: files only";
    ServerSite site;
    KORVA_PG_SITE(site, "試験作業所");
    ASSERT_TRUE(CreateServerSite(site)) << Err().description;
    DataDbPath = MasterDbPath = ServerSiteText(site);
    ASSERT_TRUE(AppSql::OpenDB()) << Err().description;
    return;
#endif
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
  virtual bool LegacyMaster() const {
    return false;
  }
  // Opens the site's data again on a connection of its own (another PC).
  static bool OpenOther(engine::Database& db) {
#ifdef KORVA_SITE_ON_SERVER
    ServerSite site;
    std::string why;
    return ParseServerSite(DataDbPath, site, why) && OpenServerSite(db, site);
#else
    return db.Open(DataDbPath);
#endif
  }

  TempDir dir;
  ScriptedServices services;
};

}  // namespace korva::test
