// Several PCs on one server site for a while: writer processes move shared
// log rows cell by cell and row by row and race to create days, two of them
// are killed with SIGKILL and the server crashes mid-run. Afterwards every
// acknowledged write must be there, each counter must lie between what was
// acknowledged and that plus what was left in doubt, each row's 版 must have
// moved once per committed update and each day must have been created once,
// whole. The same run with the old unguarded saves must lose updates.
//
// KORVA_SOAK_SECONDS sets the writing time (default 8); KORVA_SOAK_WRITERS
// the number of writers (default and least 6).
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "data/app_sql.h"
#include "data/app_state.h"
#include "data/engine/errinfo.h"
#include "data/server_site_create.h"
#include "soak_plan.h"
#include "support/pg_server.h"
#include "support/temp_dir.h"

extern char** environ;

namespace korva::test {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using soak::Entry;

int EnvInt(const char* name, int fallback, int least) {
  const char* v = std::getenv(name);
  const int n = v ? std::atoi(v) : fallback;
  return n < least ? least : n;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// The writer processes of one run. Whatever happens to the test, every
// process started is killed and reaped when this goes.
class Writers {
 public:
  struct Proc {
    pid_t pid = -1;
    std::string tag, log;
    int status = -1;  // wait status once reaped
    bool killed = false;
  };

  explicit Writers(const TempDir& dir) : dir_(dir) {}
  ~Writers() {
    for (Proc& p : procs_)
      if (p.pid > 0) {
        ::kill(p.pid, SIGKILL);
        (void)::waitpid(p.pid, &p.status, 0);
        p.pid = -1;
      }
  }

  // Starts one writer; its standard output and error go to a file of its own.
  bool Start(const std::vector<std::string>& args, const std::string& tag) {
    Proc p;
    p.tag = tag;
    p.log = dir_.File("writer-" + tag + ".log");
    std::vector<char*> argv;
    for (const std::string& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, p.log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const int rc = posix_spawn(&p.pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return false;
    procs_.push_back(p);
    return true;
  }

  // SIGKILL to the running process of a writer, reaped at once.
  bool Kill(const std::string& tag) {
    for (Proc& p : procs_)
      if (p.tag == tag && p.pid > 0) {
        ::kill(p.pid, SIGKILL);
        (void)::waitpid(p.pid, &p.status, 0);
        p.pid = -1;
        p.killed = true;
        return true;
      }
    return false;
  }

  // Waits until every writer has ended, at most until `deadline`; false when
  // some had to be killed.
  bool WaitAll(Clock::time_point deadline) {
    for (;;) {
      if (Poll()) return true;
      if (Clock::now() > deadline) return false;
      std::this_thread::sleep_for(20ms);
    }
  }

  // Reaps the writers that have ended, without waiting; true when none runs.
  bool Poll() {
    bool running = false;
    for (Proc& p : procs_)
      if (p.pid > 0) {
        if (::waitpid(p.pid, &p.status, WNOHANG) == p.pid)
          p.pid = -1;
        else
          running = true;
      }
    return !running;
  }
  // A writer that ended by itself while the others were to go on.
  const Proc* EndedEarly() {
    (void)Poll();
    for (const Proc& p : procs_)
      if (p.pid < 0 && !p.killed) return &p;
    return nullptr;
  }

  const std::vector<Proc>& procs() const { return procs_; }
  std::set<std::string> Running() const {
    std::set<std::string> tags;
    for (const Proc& p : procs_)
      if (p.pid > 0) tags.insert(p.tag);
    return tags;
  }

 private:
  const TempDir& dir_;
  std::vector<Proc> procs_;
};

// What the checker found.
struct Verdict {
  std::vector<std::string> faults;
  int64_t lostUpdates = 0;  // acknowledged increments missing from the counters
  int64_t acked = 0, conflicts = 0, inDoubt = 0;
  int exactCells = 0;  // counters without a write in doubt, so checked for equality
  int daysCreated = 0, dayRacesLost = 0;
};

std::ostream& operator<<(std::ostream& os, const Verdict& v) {
  os << v.acked << " acknowledged, " << v.conflicts << " conflicts, " << v.inDoubt << " in doubt, "
     << v.lostUpdates << " lost; " << v.exactCells << " cells exact; " << v.daysCreated
     << " days created, " << v.dayRacesLost << " races lost";
  for (size_t i = 0; i < v.faults.size() && i < 20; ++i)
    os << "\n  " << v.faults[i];
  if (v.faults.size() > 20) os << "\n  … " << v.faults.size() - 20 << " more";
  return os;
}

class Soak : public ::testing::Test {
 protected:
  void SetUp() override {
    Lap("begun");
    server_ = PgServer::Private();
    if (server_->state() == PgServer::State::Missing) GTEST_SKIP() << server_->Reason();
    ASSERT_EQ(server_->state(), PgServer::State::Running) << server_->Reason();
    site_.host = server_->Folder();
    site_.port = server_->Port();
    site_.user = "korva";
    site_.site = "耐久試験";
    site_.database = server_->CreateDatabase();
    ASSERT_FALSE(site_.database.empty()) << server_->Reason();
    ASSERT_TRUE(CreateServerSite(site_)) << Err().description;
    DataDbPath = MasterDbPath = ServerSiteText(site_);
    ASSERT_TRUE(AppSql::OpenDB()) << Err().description;
    for (int r = 0; r < soak::kSharedRows; ++r) {
      AppSql::NisshiRow row;
      row.棟区分 = soak::kBuilding;
      row.日付 = soak::kSharedDay;
      row.工種CD = soak::kSharedKou;
      row.職種CD = r + 1;
      row.業者名 = "共有" + std::to_string(r);
      ASSERT_TRUE(AppSql::InsNisshi(row)) << Err().description;
    }
    ASSERT_TRUE(SharedRows(baseVersion_)) << Err().description;
    DataDb.Close();
    MasterDb.Close();
    Lap("site made");
  }
  void TearDown() override {
    writers_.reset();
    // KORVA_SOAK_KEEP=folder keeps the journals and the writers' output.
    if (const char* keep = std::getenv("KORVA_SOAK_KEEP")) {
      std::error_code ec;
      std::filesystem::copy(dir_.path(), keep, std::filesystem::copy_options::recursive, ec);
    }
    DataDb.Close();
    MasterDb.Close();
    server_.reset();  // stopped and its folder removed
  }

  // The row versions of the shared rows, and their counters by (row, cell).
  bool SharedRows(std::vector<int64_t>& versions,
                  std::map<std::pair<int, std::string>, int64_t>* cells = nullptr) {
    versions.clear();
    for (int r = 0; r < soak::kSharedRows; ++r) {
      engine::Recordset rs;
      if (!AppSql::SelNisshi(rs, soak::kBuilding, soak::kSharedDay, soak::kSharedKou, r + 1,
                             false) ||
          rs.Eof())
        return false;
      versions.push_back(rs.Long("版"));
      const AppSql::NisshiRow row = AppSql::NisshiReader(rs).Read();
      if (cells) {
        for (const std::string& c : soak::kCells)
          (*cells)[{r, c}] = soak::CellValue(row, c);
        (*cells)[{r, soak::kRowCell}] = soak::CellValue(row, soak::kRowCell);
      }
    }
    return true;
  }

  // Runs the writers to their end with two kills and a server crash between;
  // a harness failure is a fatal failure of the test.
  void RunSoak(bool guarded) {
    const int seconds = EnvInt("KORVA_SOAK_SECONDS", 8, 1);
    const int count = EnvInt("KORVA_SOAK_WRITERS", 6, 6);
    const std::string text = ServerSiteText(site_), startFile = dir_.File("start");
    // The last two writers are the ones killed; they work on the hot row 0
    // and on row 2, the others on rows 0 and 1, so row 1 is never touched by
    // a killed writer.
    std::map<std::string, int> incarnation;
    auto start = [&](int w) {
      const std::string name = "W" + std::to_string(w);
      const int n = ++incarnation[name];
      const std::string tag = name + "." + std::to_string(n);
      journals_.push_back(Journal(tag));
      return writers_->Start({KORVA_SOAK_WRITER, text, tag, journals_.back(), startFile,
                              guarded ? "guarded" : "unguarded", w >= count - 2 ? "0,2" : "0,1",
                              std::to_string(1000 + 10 * w + n)},
                             tag);
    };
    writers_ = std::make_unique<Writers>(dir_);
    for (int w = 0; w < count; ++w)
      ASSERT_TRUE(start(w)) << "writer " << w << " did not start";
    // The clock starts when every writer has connected, so a slow start of
    // the processes does not eat the run.
    const auto connectBy = Clock::now() + 120s;
    for (const std::string& path : journals_)
      while (!soak::ReadJournal(path).started) {
        ASSERT_LT(Clock::now(), connectBy) << path << " never connected";
        const Writers::Proc* ended = writers_->EndedEarly();
        ASSERT_EQ(ended, nullptr) << ended->tag << " ended early:\n" << ReadFile(ended->log);
        std::this_thread::sleep_for(20ms);
      }
    Lap("writers connected");
    const auto share = [&](double part) {
      return std::chrono::milliseconds(static_cast<int64_t>(seconds * 1000 * part));
    };
    const auto setEnd = [&](Clock::time_point end) {
      const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
      std::ofstream(startFile + ".new") << soak::EpochMs() + ms.count();
      std::filesystem::rename(startFile + ".new", startFile);
    };
    const auto begun = Clock::now();
    auto end = begun + share(1.0);
    setEnd(end);

    std::this_thread::sleep_until(begun + share(0.2));
    ASSERT_TRUE(writers_->Kill("W" + std::to_string(count - 2) + ".1"));
    ASSERT_TRUE(start(count - 2));
    std::this_thread::sleep_until(begun + share(0.35));
    for (const std::string& tag : writers_->Running())
      if (soak::ReadJournal(Journal(tag)).started) crashWitnesses_.insert(tag);
    ASSERT_TRUE(server_->CrashStop()) << server_->Reason();
    std::this_thread::sleep_for(200ms);
    ASSERT_TRUE(server_->Start()) << server_->Reason();
    // The rest of the run counts from when the writers are back, however
    // long the server's recovery took.
    const auto backBy = Clock::now() + 60s;
    for (const std::string& tag : crashWitnesses_)
      while (soak::ReadJournal(Journal(tag)).reconnects == 0) {
        ASSERT_LT(Clock::now(), backBy) << tag << " did not connect again";
        std::this_thread::sleep_for(20ms);
      }
    Lap("writers back");
    const auto back = Clock::now();
    if (end < back + share(0.5)) setEnd(end = back + share(0.5));
    std::this_thread::sleep_until(back + share(0.15));
    ASSERT_TRUE(writers_->Kill("W" + std::to_string(count - 1) + ".1"));
    ASSERT_TRUE(start(count - 1));

    ASSERT_TRUE(writers_->WaitAll(end + 60s)) << "a writer did not end in time";
    Lap("writers ended");
    for (const auto& p : writers_->procs()) {
      if (p.killed) crashWitnesses_.erase(p.tag);
      if (p.killed) continue;
      EXPECT_TRUE(WIFEXITED(p.status) && WEXITSTATUS(p.status) == 0)
          << p.tag << " ended with status " << p.status << ":\n"
          << ReadFile(p.log);
    }
  }

  std::string Journal(const std::string& tag) const { return dir_.File("journal-" + tag + ".txt"); }

  // Every writer that lived through the crash connected again and went on
  // trying; between them they had writes acknowledged again.
  void ExpectReconnected() {
    EXPECT_FALSE(crashWitnesses_.empty());
    int acked = 0;
    for (const std::string& tag : crashWitnesses_) {
      const soak::JournalRead j = soak::ReadJournal(Journal(tag));
      EXPECT_GE(j.reconnects, 1) << tag;
      EXPECT_GT(j.triedAfterReconnect, 0) << tag << ":\n"
                                          << ReadFile(dir_.File("writer-" + tag + ".log"));
      acked += j.ackedAfterReconnect;
    }
    EXPECT_GT(acked, 0);
  }

  // Reads every journal and the site and checks the rules of the soak.
  Verdict Check() {
    Verdict v;
    DataDbPath = MasterDbPath = ServerSiteText(site_);
    if (!AppSql::OpenDB()) {
      v.faults.push_back("the site does not open: " + Err().description);
      return v;
    }
    std::vector<int64_t> versions;
    std::map<std::pair<int, std::string>, int64_t> value;
    if (!SharedRows(versions, &value)) {
      v.faults.push_back("the shared rows cannot be read: " + Err().description);
      return v;
    }

    std::map<std::pair<int, std::string>, int64_t> acked, doubt;
    std::map<std::string, std::set<std::string>> dayAcked, dayDoubt;
    for (const std::string& path : journals_) {
      for (const Entry& e : soak::ReadJournal(path).entries) {
        v.acked += e.status == 'A';
        v.conflicts += e.status == 'C';
        v.inDoubt += e.InDoubt();
        if (e.kind == "day") {
          if (e.Written()) dayAcked[e.a].insert(e.b);
          if (e.InDoubt()) dayDoubt[e.a].insert(e.b);
          v.dayRacesLost += e.status == 'C';
          if (e.status == 'U')
            v.faults.push_back(e.a + ": " + e.b +
                               " got past the day's lock; the unique key refused its rows");
          continue;
        }
        const std::pair<int, std::string> cell{std::atoi(e.a.c_str()), e.b};
        if (e.Written()) ++acked[cell];
        if (e.InDoubt()) ++doubt[cell];
      }
    }

    // Counters: acknowledged ≤ value ≤ acknowledged + in doubt.
    for (const auto& [cell, got] : value) {
      const int64_t a = acked[cell], d = doubt[cell];
      const std::string name = "row " + std::to_string(cell.first) + " " + cell.second;
      if (got < a) {
        v.lostUpdates += a - got;
        v.faults.push_back(name + ": " + std::to_string(got) + " < " + std::to_string(a) +
                           " acknowledged");
      } else if (got > a + d) {
        v.faults.push_back(name + ": " + std::to_string(got) + " > " + std::to_string(a) +
                           " acknowledged + " + std::to_string(d) + " in doubt");
      }
      v.exactCells += d == 0;
    }
    // 版 moved once per committed update: each update added 1 to one counter.
    for (int r = 0; r < soak::kSharedRows; ++r) {
      int64_t sum = 0;
      for (const auto& [cell, got] : value)
        if (cell.first == r) sum += got;
      if (versions[r] - baseVersion_[r] != sum)
        v.faults.push_back("row " + std::to_string(r) + ": 版 moved " +
                           std::to_string(versions[r] - baseVersion_[r]) + " times for " +
                           std::to_string(sum) + " committed updates");
    }
    // Days: all rows or none, one creator, who alone was acknowledged.
    struct DayRows {
      std::set<std::string> signers;
      std::set<int> trades;
      int rows = 0;
    };
    std::map<std::string, DayRows> days;
    engine::Recordset rs;
    if (!AppSql::SelNisshiTerm(rs, soak::kBuilding, soak::CreatedDay(0),
                               soak::CreatedDay(soak::kDays - 1), 0, 0, false)) {
      v.faults.push_back("the created days cannot be read: " + Err().description);
      return v;
    }
    const AppSql::NisshiReader reader(rs);
    for (; !rs.Eof(); rs.MoveNext()) {
      const AppSql::NisshiRow row = reader.Read();
      DayRows& d = days[row.日付];
      d.signers.insert(row.業者名);
      if (row.工種CD == soak::kDayKou) d.trades.insert(row.職種CD);
      ++d.rows;
    }
    for (int k = 0; k < soak::kDays; ++k) {
      const std::string day = soak::CreatedDay(k);
      const DayRows& d = days[day];
      const std::set<std::string>& ackedBy = dayAcked[day];
      if (d.rows == 0) {
        if (!ackedBy.empty()) v.faults.push_back(day + ": acknowledged but missing");
        continue;
      }
      ++v.daysCreated;
      if (d.rows != soak::kDayTrades || static_cast<int>(d.trades.size()) != soak::kDayTrades)
        v.faults.push_back(day + ": " + std::to_string(d.rows) + " rows, not " +
                           std::to_string(soak::kDayTrades));
      if (d.signers.size() != 1) {
        v.faults.push_back(day + ": rows of " + std::to_string(d.signers.size()) + " creators");
        continue;
      }
      const std::string& creator = *d.signers.begin();
      if (ackedBy.size() > 1 || (ackedBy.size() == 1 && !ackedBy.count(creator)))
        v.faults.push_back(day + ": created by " + creator + " but acknowledged to " +
                           std::to_string(ackedBy.size()) + " writers");
      if (!ackedBy.count(creator) && !dayDoubt[day].count(creator))
        v.faults.push_back(day + ": created by " + creator + ", who never tried");
    }
    return v;
  }

  // Notes the time since the last lap, for the summary of the run.
  void Lap(const char* what) {
    const auto now = Clock::now();
    if (!laps_.empty())
      laps_ += ", " + std::string(what) + " +" +
               std::to_string(
                   std::chrono::duration_cast<std::chrono::milliseconds>(now - lap_).count()) +
               " ms";
    else
      laps_ = what;
    lap_ = now;
  }

  TempDir dir_;
  Clock::time_point lap_;
  std::string laps_;
  std::unique_ptr<PgServer> server_;
  ServerSite site_;
  std::vector<int64_t> baseVersion_;  // 版 of the shared rows before the run
  std::vector<std::string> journals_;
  std::set<std::string> crashWitnesses_;  // connected at the crash, never killed
  std::unique_ptr<Writers> writers_;
};

TEST_F(Soak, EveryAcknowledgedWriteSurvivesKillsAndAServerCrash) {
  RunSoak(true);
  if (HasFatalFailure()) return;
  writers_.reset();
  const Verdict v = Check();
  EXPECT_TRUE(v.faults.empty()) << v;
  // The run did what it is for: writes acknowledged, cells fought over,
  // days raced for, counters left exact to compare.
  EXPECT_GT(v.acked, 30) << v;
  EXPECT_GT(v.conflicts, 0) << v;
  EXPECT_GT(v.daysCreated, 0) << v;
  EXPECT_GT(v.exactCells, 0) << v;
  ExpectReconnected();
  Lap("checked");
  std::cout << "soak: " << v << "\n  " << laps_ << "\n";
}

TEST_F(Soak, WithoutTheGuardTheCheckerFindsLostUpdates) {
  RunSoak(false);
  if (HasFatalFailure()) return;
  writers_.reset();
  const Verdict v = Check();
  EXPECT_GT(v.lostUpdates, 0) << v;
  EXPECT_FALSE(v.faults.empty()) << v;
  Lap("checked");
  std::cout << "soak without the guard: " << v << "\n  " << laps_ << "\n";
}

}  // namespace
}  // namespace korva::test
