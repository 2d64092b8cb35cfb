// A throw-away PostgreSQL server for the tests of one test binary: initdb
// into a temp folder, the Unix socket in that folder, a free port on
// 127.0.0.1 only, fsync off and synchronous_commit on. Run as `nobody` when
// the tests run as root (the server refuses root). Stopped and deleted when
// the binary ends, and by a watchdog process when the binary dies.
//
// In a test:
//   class MyTest : public korva::test::PgTest {};
//   TEST_F(MyTest, Works) { ... ConnInfo() ... }
// Without the server binaries every such test reports "skipped".
//
// Under ctest one server serves every server test of the run: the test
// postgres_server_start starts it and writes its facts to a file named by
// $KORVA_PG_SHARED, Shared() then uses that server (each test still makes
// its own database), and postgres_server_stop stops and deletes it. A test
// binary run by hand, without the file, starts its own.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace korva::test {

class PgServer {
 public:
  enum class State { Missing, Failed, Running, Stopped };

  // The server of this test binary, started on first use. Missing when the
  // server binaries are not installed; Failed when they are but the server
  // did not start (Reason() says why).
  static PgServer& Shared();
  // A server of its own, for tests that stop or crash it.
  static std::unique_ptr<PgServer> Private();

  // The server shared by a ctest run: StartShared starts one that outlives
  // this process and writes its facts to `factsFile`; StopShared stops the
  // server named there and deletes its folder and the file. "" when it
  // worked, else why not ("skipped: …" when the binaries are missing).
  static std::string StartShared(const std::string& factsFile);
  static std::string StopShared(const std::string& factsFile);

  State state() const { return state_; }
  const std::string& Reason() const { return reason_; }
  int Port() const { return port_; }
  // The folder holding the data, the log and the socket.
  const std::string& Folder() const { return dir_; }

  // A new empty database (CREATE DATABASE … TEMPLATE template0) with a name
  // never given before; "" on failure (Reason() says why).
  std::string CreateDatabase();
  // Drops a database, ending any session still on it.
  bool DropDatabase(const std::string& name);
  // libpq connection text for a database of this server (over the socket).
  std::string ConnInfo(const std::string& database) const;
  // The same over TCP on 127.0.0.1.
  std::string TcpConnInfo(const std::string& database) const;

  // Fast stop and start (sessions are ended, committed data stays). A
  // server shared by a ctest run is never stopped by a test: these fail.
  bool Restart();
  // Immediate stop, as a crash would leave the server; Start() recovers.
  bool CrashStop();
  bool Start();
  // Runs one statement on a database as the server's superuser; "" when it
  // worked, else the server's message.
  std::string Admin(const std::string& database, const std::string& sql) const;

  ~PgServer();
  PgServer(const PgServer&) = delete;
  PgServer& operator=(const PgServer&) = delete;

 private:
  enum class Mode { Own, Detached, Attached };
  explicit PgServer(Mode mode);
  bool Init();
  bool Attach(const std::string& factsFile);
  bool Owned() const { return mode_ != Mode::Attached; }
  bool PgCtl(const std::string& what, const std::string& mode = {});
  int Run(const std::vector<std::string>& argv) const;
  std::vector<std::string> AsServerUser(std::vector<std::string> argv) const;
  void StartWatchdog();
  void Shutdown();

  State state_ = State::Missing;
  std::string reason_;
  std::string bindir_;
  std::string dir_;
  int port_ = 0;
  bool root_ = false;
  unsigned uid_ = 0, gid_ = 0;
  int watchdogFd_ = -1;
  int next_ = 0;
  Mode mode_ = Mode::Own;
};

// A test with a fresh database of the shared server; skipped when the
// server binaries are missing, failed when the server cannot start.
class PgTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  PgServer& server() { return PgServer::Shared(); }
  const std::string& ConnInfo() const { return conninfo_; }
  const std::string& DatabaseName() const { return database_; }

 private:
  std::string database_;
  std::string conninfo_;
};

// Inside a test of another fixture: skips (or fails) when no server runs,
// else sets `conninfo` to a fresh database.
#define KORVA_PG_DATABASE(conninfo)                                                              \
  do {                                                                                           \
    auto& pgServer_ = ::korva::test::PgServer::Shared();                                         \
    if (pgServer_.state() == ::korva::test::PgServer::State::Missing)                            \
      GTEST_SKIP() << pgServer_.Reason();                                                        \
    ASSERT_EQ(pgServer_.state(), ::korva::test::PgServer::State::Running) << pgServer_.Reason(); \
    const std::string pgName_ = pgServer_.CreateDatabase();                                      \
    ASSERT_FALSE(pgName_.empty()) << pgServer_.Reason();                                         \
    (conninfo) = pgServer_.ConnInfo(pgName_);                                                    \
  } while (0)

}  // namespace korva::test
