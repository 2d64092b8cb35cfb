// The throw-away test server: a fresh database per test, committed rows
// kept over a restart and over a crash stop.
#include <libpq-fe.h>

#include <cstdlib>
#include <filesystem>

#include "support/pg_server.h"

using korva::test::PgServer;

namespace {

std::string One(const std::string& conninfo, const std::string& sql) {
  PGconn* c = PQconnectdb(conninfo.c_str());
  std::string out = "connection: " + std::string(PQerrorMessage(c));
  if (PQstatus(c) == CONNECTION_OK) {
    PGresult* r = PQexec(c, sql.c_str());
    out = PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0 ? PQgetvalue(r, 0, 0)
                                                                   : PQresultErrorMessage(r);
    PQclear(r);
  }
  PQfinish(c);
  return out;
}

}  // namespace

class PgServerTest : public korva::test::PgTest {};

TEST_F(PgServerTest, HandsOutAFreshDatabaseOnTheLoopbackOnly) {
  EXPECT_EQ(One(ConnInfo(), "SELECT count(*) FROM pg_tables WHERE schemaname='public'"), "0");
  EXPECT_EQ(One(ConnInfo(), "SHOW listen_addresses"), "127.0.0.1");
  EXPECT_EQ(One(ConnInfo(), "SHOW synchronous_commit"), "on");
  EXPECT_EQ(One(ConnInfo(), "SHOW fsync"), "off");
  EXPECT_EQ(One(server().TcpConnInfo(DatabaseName()), "SELECT current_database()"), DatabaseName());
  std::string socket = server().Folder() + "/.s.PGSQL." + std::to_string(server().Port());
  EXPECT_LT(socket.size(), 107u);
  EXPECT_TRUE(std::filesystem::exists(socket));
}

// Stopping a server would cut off the other tests of a shared one: this
// test stops a server of its own.
TEST(PgServerPrivate, CommittedRowsSurviveARestartAndACrashStop) {
  const auto own = PgServer::Private();
  PgServer& server = *own;
  if (server.state() == PgServer::State::Missing) GTEST_SKIP() << server.Reason();
  ASSERT_EQ(server.state(), PgServer::State::Running) << server.Reason();
  const std::string db = server.CreateDatabase();
  ASSERT_FALSE(db.empty()) << server.Reason();
  const std::string conninfo = server.ConnInfo(db);
  ASSERT_EQ(server.Admin(db, "CREATE TABLE t (n int)"), "");
  ASSERT_EQ(server.Admin(db, "INSERT INTO t VALUES (1)"), "");
  ASSERT_TRUE(server.Restart());
  ASSERT_EQ(server.Admin(db, "INSERT INTO t VALUES (2)"), "");
  ASSERT_TRUE(server.CrashStop());
  EXPECT_EQ(server.state(), PgServer::State::Stopped);
  EXPECT_NE(One(conninfo, "SELECT 1").rfind("connection:", 0), std::string::npos);
  ASSERT_TRUE(server.Start());
  EXPECT_EQ(One(conninfo, "SELECT sum(n) FROM t"), "3");
}

// Under ctest every server test of the run uses one server; a shared server
// refuses to be stopped by a test.
TEST_F(PgServerTest, ASharedServerIsNeverStoppedByATest) {
  if (std::getenv("KORVA_PG_SHARED") == nullptr) GTEST_SKIP() << "run by hand: a server of its own";
  EXPECT_NE(server().Folder(), PgServer::Private()->Folder());
  EXPECT_FALSE(server().Restart());
  EXPECT_FALSE(server().CrashStop());
  EXPECT_EQ(One(ConnInfo(), "SELECT 1"), "1");
}
