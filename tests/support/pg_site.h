// A site on the test binary's own server, for tests of server sites.
#pragma once

#include <string>

#include "data/server_site.h"
#include "support/pg_server.h"

namespace korva::test {

// Names a fresh database of the shared server as a site called `name` (the
// site itself is not made); database is "" when it could not be created.
inline ServerSite NewServerSiteOn(PgServer& server, const std::string& name) {
  ServerSite site;
  site.host = server.Folder();
  site.port = server.Port();
  site.user = "korva";
  site.site = name;
  site.database = server.CreateDatabase();
  return site;
}

}  // namespace korva::test

// Inside a test: skips (or fails) when no server runs, else sets `site` to a
// fresh database of it named as the site `name`.
#define KORVA_PG_SITE(site, name)                                                                \
  do {                                                                                           \
    auto& pgServer_ = ::korva::test::PgServer::Shared();                                         \
    if (pgServer_.state() == ::korva::test::PgServer::State::Missing)                            \
      GTEST_SKIP() << pgServer_.Reason();                                                        \
    ASSERT_EQ(pgServer_.state(), ::korva::test::PgServer::State::Running) << pgServer_.Reason(); \
    (site) = ::korva::test::NewServerSiteOn(pgServer_, name);                                    \
    ASSERT_FALSE((site).database.empty()) << pgServer_.Reason();                                 \
  } while (0)
