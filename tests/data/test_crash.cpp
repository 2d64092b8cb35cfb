// A writer killed at a random moment leaves the database intact with every
// committed row present. The writer is a child process that acknowledges
// each commit through a pipe; the parent kills it with SIGKILL.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <set>
#include <thread>

#include "data/engine/database.h"
#include "fixture.h"

using namespace korva;

namespace {

AppSql::NisshiRow RowFor(int id) {
  AppSql::NisshiRow r;
  r.日付 = engine::Date{2020, 1, 1}.AddDays(id / 50).ToSlashText();
  r.工種CD = 1;
  r.職種CD = id % 50 + 1;
  r.業者名 = "業者" + std::to_string(id);
  r.人工合計 = engine::Currency::FromRaw(5000 * (id % 7 + 1));
  r.メモ[0] = std::string(200 + id % 300, 'm');
  return r;
}

[[noreturn]] void Writer(const std::string& path, int firstId, int fd) {
  DataDbPath = path;
  MasterDbPath = path;
  if (!AppSql::OpenDB()) _exit(3);
  for (int id = firstId;; ++id) {
    bool batch = id % 4 == 0;
    if (batch && !DataDb.BeginTrans()) _exit(4);
    int last = batch ? id + 2 : id;
    for (int k = id; k <= last; ++k)
      if (!AppSql::InsNisshi(RowFor(k))) _exit(5);
    if (batch && !DataDb.CommitTrans()) _exit(6);
    for (int k = id; k <= last; ++k)
      if (write(fd, &k, sizeof k) != sizeof k) _exit(7);
    id = last;
  }
}

}  // namespace

TEST(CrashSafety, KilledWritersLeaveEveryCommittedRow) {
  test::TempDir dir;
  std::string path = dir.File("Nippou.accdb");
  ASSERT_TRUE(CreateBlankDataDb(path));
  std::mt19937 rnd(12345);
  std::set<int> acked;
  int nextId = 0;
  for (int round = 0; round < 12; ++round) {
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      Writer(path, nextId, fds[1]);
    }
    close(fds[1]);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 120)(rnd)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself: " << WEXITSTATUS(status);
    int id;
    while (read(fds[0], &id, sizeof id) == sizeof id)
      acked.insert(id);
    close(fds[0]);
    // The next writer starts past every row that may have been written.
    engine::Database db;
    ASSERT_TRUE(db.Open(path));
    engine::Value check, count, maxId;
    ASSERT_TRUE(db.QueryValue(check, "PRAGMA integrity_check"));
    EXPECT_EQ(check.AsText(), "ok") << "round " << round;
    for (int k : acked) {
      auto r = RowFor(k);
      ASSERT_TRUE(db.QueryValue(count,
                                "SELECT count(*) FROM 作業日誌 WHERE 日付=? AND 職種CD=? AND "
                                "業者名=?",
                                {engine::Value::DateText(r.日付), r.職種CD, r.業者名}));
      ASSERT_EQ(count.AsLong(), 1) << "committed row " << k << " lost in round " << round;
    }
    nextId = (round + 1) * 20000;  // past every id the killed writer may have used
    // Any later row of the killed writer is either whole or absent.
    ASSERT_TRUE(db.QueryValue(maxId, "SELECT count(*) FROM 作業日誌 WHERE 業者名 IS NULL"));
    EXPECT_EQ(maxId.AsLong(), 0);
  }
  EXPECT_GT(acked.size(), 20u);
}
