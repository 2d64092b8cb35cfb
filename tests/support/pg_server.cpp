/*
 * Provides a throwaway PostgreSQL server for the tests. A PgServer in Own mode finds the server
 * binaries, makes a short temporary folder, runs initdb and then pg_ctl start on a free loopback
 * port, and starts a watchdog that cleans up if the test binary dies. StartShared leaves a
 * Detached server running and records its facts in a file; Shared and StopShared read that file
 * back through Attach. Restart, CrashStop and Start move state_ between Running and Stopped, and
 * only when Owned() holds. PgTest gives each test its own database and drops it afterwards.
 */
#include "support/pg_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <libpq-fe.h>
#include <netinet/in.h>
#include <pwd.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

// Passed to posix_spawn so that each child gets the test process's environment, including the PATH
// that posix_spawnp searches.
extern char** environ;

namespace korva::test {

namespace fs = std::filesystem;

namespace {

bool Executable(const fs::path& p) {
  return ::access(p.c_str(), X_OK) == 0;
}

bool HasServer(const fs::path& dir) {
  return Executable(dir / "initdb") && Executable(dir / "pg_ctl") && Executable(dir / "postgres");
}

// The folder of the server binaries: $KORVA_PG_BINDIR, then what pg_config
// names, then the newest /usr/lib/postgresql/<n>/bin; "" when none has them.
std::string FindBinDir() {
  // A set but wrong KORVA_PG_BINDIR yields "" with no fallback to the other places.
  if (const char* env = std::getenv("KORVA_PG_BINDIR"); env != nullptr && *env != 0)
    return HasServer(env) ? env : "";
  // Only the first line of pg_config's output is read, at most 511 bytes, and its trailing line
  // breaks are stripped.
  if (FILE* p = ::popen("pg_config --bindir 2>/dev/null", "r")) {
    char buf[512] = {};
    std::string out = std::fgets(buf, sizeof buf, p) ? buf : "";
    ::pclose(p);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r'))
      out.pop_back();
    if (!out.empty() && HasServer(out)) return out;
  }
  std::string best;
  int bestVersion = -1;
  std::error_code ec;
  // With ec, a missing /usr/lib/postgresql just means an empty loop. atoi turns "16" into 16 and a
  // non-numeric name into 0, so the highest numbered folder holding the binaries wins.
  for (const auto& e : fs::directory_iterator("/usr/lib/postgresql", ec)) {
    int v = std::atoi(e.path().filename().c_str());
    if (v > bestVersion && HasServer(e.path() / "bin")) {
      bestVersion = v;
      best = (e.path() / "bin").string();
    }
  }
  return best;
}

// Binding port 0 makes the kernel choose a free port. The socket is closed before the server
// binds, so another process may take the port meanwhile, which is why Init tries three times; 0
// means no port was found.
int FreePort() {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  if (s < 0) return 0;
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  socklen_t len = sizeof a;
  int port = 0;
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
      ::getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    port = ntohs(a.sin_port);
  ::close(s);
  return port;
}

// Quotes a libpq connection value: single quotes and backslashes get a backslash, so a/b'c becomes
// 'a/b\'c'.
std::string Quoted(const std::string& v) {
  std::string q = "'";
  for (char c : v) {
    if (c == '\'' || c == '\\') q += '\\';
    q += c;
  }
  return q + "'";
}

}  // namespace

PgServer& PgServer::Shared() {
  // Built once, on the first call. When KORVA_PG_SHARED names a facts file that Attach accepts,
  // the tests share that server; otherwise this process starts its own.
  static std::unique_ptr<PgServer> server = [] {
    const char* facts = std::getenv("KORVA_PG_SHARED");
    if (facts != nullptr && *facts != 0) {
      std::unique_ptr<PgServer> s(new PgServer(Mode::Attached));
      if (s->Attach(facts)) return s;
    }
    return std::unique_ptr<PgServer>(new PgServer(Mode::Own));
  }();
  return *server;
}

std::unique_ptr<PgServer> PgServer::Private() {
  return std::unique_ptr<PgServer>(new PgServer(Mode::Own));
}

PgServer::PgServer(Mode mode) : mode_(mode) {
  if (mode == Mode::Attached) return;
  // An Init failure that did not already report Missing is reported as Failed.
  if (!Init() && state_ != State::Missing) state_ = State::Failed;
}

// Reads the facts a StartShared wrote and checks the server answers.
bool PgServer::Attach(const std::string& factsFile) {
  std::ifstream in(factsFile);
  std::string line;
  while (std::getline(in, line)) {
    const size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
    if (key == "dir") dir_ = value;
    if (key == "port") port_ = std::atoi(value.c_str());
    if (key == "bindir") bindir_ = value;
    if (key == "uid") uid_ = static_cast<unsigned>(std::atol(value.c_str()));
    if (key == "gid") gid_ = static_cast<unsigned>(std::atol(value.c_str()));
    if (key == "root") root_ = value == "1";
  }
  // A file without dir or port fails before any connection is tried. Admin returns "" on success,
  // so a server that does not answer becomes Missing and the tests skip.
  if (dir_.empty() || port_ == 0) return false;
  state_ = State::Running;
  if (Admin("postgres", "SELECT 1").empty()) return true;
  state_ = State::Missing;
  return false;
}

std::string PgServer::StartShared(const std::string& factsFile) {
  // A server left by an interrupted run goes first.
  if (std::ifstream(factsFile).good()) (void)StopShared(factsFile);
  PgServer s(Mode::Detached);
  if (s.state_ == State::Missing) return "skipped: " + s.reason_;
  if (s.state_ != State::Running) return s.reason_;
  std::ofstream out(factsFile, std::ios::trunc);
  out << "dir=" << s.dir_ << "\nport=" << s.port_ << "\nbindir=" << s.bindir_ << "\nuid=" << s.uid_
      << "\ngid=" << s.gid_ << "\nroot=" << (s.root_ ? 1 : 0) << "\n";
  out.close();
  if (!out) {
    s.Shutdown();
    return "cannot write " + factsFile;
  }
  // With dir_ empty, Shutdown returns at once, so destroying s leaves the server running.
  s.dir_.clear();  // the server outlives this process
  return "";
}

std::string PgServer::StopShared(const std::string& factsFile) {
  PgServer s(Mode::Attached);
  if (!s.Attach(factsFile)) {
    // Nothing answers: only the folder (if any) and the file are left.
    if (!s.dir_.empty() && !s.bindir_.empty()) {
      (void)s.PgCtl("stop", "immediate");
      std::error_code ec;
      fs::remove_all(s.dir_, ec);
    }
    std::remove(factsFile.c_str());
    return "";
  }
  s.mode_ = Mode::Own;  // Shutdown stops it and deletes the folder
  s.Shutdown();
  std::remove(factsFile.c_str());
  return "";
}

PgServer::~PgServer() {
  if (Owned()) Shutdown();
}

std::vector<std::string> PgServer::AsServerUser(std::vector<std::string> argv) const {
  // PostgreSQL refuses to run as root, so as root each command runs through setpriv as nobody's
  // uid and gid, with supplementary groups cleared.
  if (!root_) return argv;
  std::vector<std::string> as = {"setpriv", "--reuid=" + std::to_string(uid_),
                                 "--regid=" + std::to_string(gid_), "--clear-groups", "--"};
  as.insert(as.end(), argv.begin(), argv.end());
  return as;
}

// Runs a program (no shell), its output appended to the folder's log.
int PgServer::Run(const std::vector<std::string>& argv) const {
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  const std::string log = dir_ + "/commands.log";
  // The child's standard output is appended to commands.log and standard error goes to the same
  // file; standard input is /dev/null.
  posix_spawn_file_actions_addopen(&fa, 1, log.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&fa, 1, 2);
  posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
  std::vector<char*> args;
  for (const auto& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  int rc = ::posix_spawnp(&pid, args[0], &fa, nullptr, args.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  // A failed spawn returns 127 and a child that did not exit normally returns 128, so neither is
  // mistaken for success.
  if (rc != 0) return 127;
  int status = 0;
  // waitpid is retried until it succeeds, for example after a signal interrupts it.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

bool PgServer::Init() {
  bindir_ = FindBinDir();
  if (bindir_.empty()) {
    state_ = State::Missing;
    reason_ = "PostgreSQL server binaries (initdb, pg_ctl) not found; scripts/setup installs them";
    return false;
  }
  root_ = ::geteuid() == 0;
  if (root_) {
    const passwd* pw = ::getpwnam("nobody");
    if (pw == nullptr || !Executable("/usr/bin/setpriv")) {
      state_ = State::Missing;
      reason_ = "running as root needs the user nobody and setpriv to start PostgreSQL";
      return false;
    }
    uid_ = pw->pw_uid;
    gid_ = pw->pw_gid;
  }
  // From here on, every early return reports Failed rather than Missing.
  state_ = State::Failed;
  // A short folder: the socket path "<folder>/.s.PGSQL.<port>" must stay
  // under 107 bytes.
  std::string base = fs::temp_directory_path().string();
  // A long temporary path is replaced with /tmp to keep the socket path short.
  if (base.size() > 60) base = "/tmp";
  std::string templ = base + "/kpg.XXXXXX";
  if (::mkdtemp(templ.data()) == nullptr) {
    reason_ = "cannot make the server folder under " + base;
    return false;
  }
  dir_ = templ;
  if (root_ && ::chown(dir_.c_str(), uid_, gid_) != 0) {
    reason_ = "cannot hand the server folder to nobody";
    return false;
  }
  // The watchdog starts before initdb, so a crash during setup still removes the folder.
  if (mode_ == Mode::Own) StartWatchdog();
  // Trust authentication for the user korva means connections need no password; --no-sync speeds
  // up setup.
  if (Run(AsServerUser({bindir_ + "/initdb", "-D", dir_ + "/data", "-U", "korva", "--auth=trust",
                        "-E", "UTF8", "--locale=C.UTF-8", "--no-sync"})) != 0) {
    reason_ = "initdb failed; see " + dir_ + "/commands.log";
    return false;
  }
  // Each attempt takes a new port, in case the last one was taken after FreePort returned it.
  for (int attempt = 0; attempt < 3; ++attempt) {
    port_ = FreePort();
    if (port_ != 0 && PgCtl("start")) {
      state_ = State::Running;
      return true;
    }
  }
  reason_ = "the test server did not start; see " + dir_ + "/server.log";
  return false;
}

// A process that outlives a crashed test binary: it waits for the end of a
// pipe only this process holds, then stops the server and deletes the folder.
void PgServer::StartWatchdog() {
  int fds[2];
  // O_CLOEXEC keeps the write end out of later children, so only this process holds it. read then
  // returns only when this process closes the fd or exits.
  if (::pipe2(fds, O_CLOEXEC) != 0) return;
  // In the script, $0 is korva-pg-watchdog and $1 is the folder; after shift, "$@" is the pg_ctl
  // stop command.
  std::vector<std::string> argv = {"/bin/sh", "-c",
                                   "read -r _x; d=$1; shift; \"$@\" >/dev/null 2>&1; rm -rf \"$d\"",
                                   "korva-pg-watchdog", dir_};
  for (auto& a :
       AsServerUser({bindir_ + "/pg_ctl", "-D", dir_ + "/data", "-m", "immediate", "-w", "stop"}))
    argv.push_back(a);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // The read end of the pipe becomes the watchdog's standard input, which its read waits on.
  posix_spawn_file_actions_adddup2(&fa, fds[0], 0);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&fa, 2, "/dev/null", O_WRONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSID);  // survives a Ctrl-C of the tests
  std::vector<char*> args;
  for (const auto& a : argv)
    args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  pid_t pid = 0;
  if (::posix_spawn(&pid, "/bin/sh", &fa, &attr, args.data(), environ) == 0) {
    watchdogFd_ = fds[1];
  } else {
    ::close(fds[1]);
  }
  ::close(fds[0]);
  posix_spawn_file_actions_destroy(&fa);
  posix_spawnattr_destroy(&attr);
}

bool PgServer::PgCtl(const std::string& what, const std::string& mode) {
  std::vector<std::string> argv = {bindir_ + "/pg_ctl", "-D", dir_ + "/data", "-w", "-t", "30"};
  if (what == "start" || what == "restart") {
    argv.insert(argv.end(), {"-l", dir_ + "/server.log", "-o",
                             "-c listen_addresses=127.0.0.1 -p " + std::to_string(port_) + " -k " +
                                 dir_ + " -c fsync=off -c synchronous_commit=on"});
  }
  if (!mode.empty()) argv.insert(argv.end(), {"-m", mode});
  argv.push_back(what);
  return Run(AsServerUser(argv)) == 0;
}

bool PgServer::Restart() {
  if (!Owned()) return false;
  if (state_ != State::Running && state_ != State::Stopped) return false;
  // From Stopped, a restart is a plain start; any failure leaves the state Stopped.
  bool ok = state_ == State::Running ? PgCtl("restart", "fast") : PgCtl("start");
  state_ = ok ? State::Running : State::Stopped;
  return ok;
}

bool PgServer::CrashStop() {
  if (!Owned()) return false;
  if (state_ != State::Running) return false;
  // The immediate mode stops without a clean shutdown, so open client connections are cut, as when
  // a server crashes.
  bool ok = PgCtl("stop", "immediate");
  if (ok) state_ = State::Stopped;
  return ok;
}

bool PgServer::Start() {
  if (!Owned()) return false;
  // Starting a running server succeeds without doing anything.
  if (state_ == State::Running) return true;
  if (state_ != State::Stopped) return false;
  bool ok = PgCtl("start");
  if (ok) state_ = State::Running;
  return ok;
}

void PgServer::Shutdown() {
  // An empty dir_ means the server was shut down already or belongs to another process, so a
  // second call does nothing.
  if (dir_.empty()) return;
  if (state_ == State::Running) (void)PgCtl("stop", "fast");
  std::error_code ec;
  fs::remove_all(dir_, ec);
  dir_.clear();
  // Closing the write end ends the watchdog's read; with the folder already gone, its stop and
  // delete find nothing left.
  if (watchdogFd_ >= 0) ::close(watchdogFd_);  // the watchdog finds nothing left to do
  watchdogFd_ = -1;
  state_ = State::Stopped;
}

std::string PgServer::ConnInfo(const std::string& database) const {
  // Using the folder as host makes libpq connect through the Unix socket there; TcpConnInfo below
  // uses loopback TCP on the same port.
  return "host=" + Quoted(dir_) + " port=" + std::to_string(port_) +
         " user=korva dbname=" + Quoted(database);
}

std::string PgServer::TcpConnInfo(const std::string& database) const {
  return "host=127.0.0.1 port=" + std::to_string(port_) + " user=korva dbname=" + Quoted(database);
}

// Opens a new connection for each statement and returns "" on success, otherwise the connection or
// statement error text.
std::string PgServer::Admin(const std::string& database, const std::string& sql) const {
  PGconn* c = PQconnectdb(ConnInfo(database).c_str());
  std::string err;
  if (PQstatus(c) != CONNECTION_OK) {
    err = PQerrorMessage(c);
  } else {
    PGresult* r = PQexec(c, sql.c_str());
    ExecStatusType s = PQresultStatus(r);
    if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) err = PQresultErrorMessage(r);
    PQclear(r);
  }
  PQfinish(c);
  return err;
}

std::string PgServer::CreateDatabase() {
  if (state_ != State::Running) return "";
  // Names such as t1234_1 combine the process id and a counter, so parallel test processes never
  // pick the same name.
  std::string name = "t" + std::to_string(::getpid()) + "_" + std::to_string(++next_);
  std::string err = Admin("postgres", "CREATE DATABASE " + name + " TEMPLATE template0");
  if (!err.empty()) {
    reason_ = "CREATE DATABASE failed: " + err;
    return "";
  }
  return name;
}

bool PgServer::DropDatabase(const std::string& name) {
  if (state_ != State::Running || name.empty()) return false;
  // FORCE ends any connections still open on the database, so the drop does not fail on them.
  return Admin("postgres", "DROP DATABASE IF EXISTS \"" + name + "\" WITH (FORCE)").empty();
}

void PgTest::SetUp() {
  PgServer& s = server();
  if (s.state() == PgServer::State::Missing) GTEST_SKIP() << s.Reason();
  ASSERT_EQ(s.state(), PgServer::State::Running) << s.Reason();
  database_ = s.CreateDatabase();
  ASSERT_FALSE(database_.empty()) << s.Reason();
  conninfo_ = s.ConnInfo(database_);
}

void PgTest::TearDown() {
  PgServer& s = server();
  // A test may leave the server stopped, so it is started again before its database is dropped.
  if (!database_.empty() && s.state() != PgServer::State::Running) (void)s.Start();
  if (!database_.empty()) (void)s.DropDatabase(database_);
}

}  // namespace korva::test
