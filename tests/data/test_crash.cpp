// A writer killed at a random moment leaves the database intact with every
// committed row present, and a batch it had not acknowledged is either whole
// or absent. The writer is a child process that acknowledges each commit
// through a pipe; the parent kills it with SIGKILL.
//
// KORVA_KILL_ROUNDS sets the number of kills (a handful by default; the soak
// run uses 1000).
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "data/engine/database.h"
#include "fixture.h"

using namespace korva;

namespace {

// Rows whose id is a multiple of 4 start a batch of three rows in one
// transaction; the others are written one by one.
bool StartsBatch(int id) {
  return id % 4 == 0;
}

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

[[noreturn]] void Writer(const std::string& data, const std::string& master, int firstId, int fd) {
  DataDbPath = data;
  MasterDbPath = master;
  if (!AppSql::OpenDB()) _exit(3);
  for (int id = firstId;; ++id) {
    bool batch = StartsBatch(id);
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

int Rounds() {
  const char* env = std::getenv("KORVA_KILL_ROUNDS");
  int n = env != nullptr ? std::atoi(env) : 0;
  return n > 0 ? n : 8;
}

}  // namespace

TEST(CrashSafety, KilledWritersLeaveEveryCommittedRowAndWholeBatches) {
  test::TempDir dir;
  const std::string path = dir.File("Nippou.accdb");
  const std::string journal = path + "-journal";
  ASSERT_TRUE(CreateBlankDataDb(path));
  ASSERT_TRUE(CreateBlankMasterDb(dir.File("Master.accdb")));
  const int rounds = Rounds();
  std::mt19937 rnd(12345);
  std::set<int> acked;
  int interrupted = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    const int firstId = round * 20000;  // past every id an earlier writer may have used
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(fds[0]);
      Writer(path, dir.File("Master.accdb"), firstId, fds[1]);
    }
    close(fds[1]);
    // The writer is killed at a random moment after its first commit, so
    // every round kills it while it writes rows.
    int id;
    if (read(fds[0], &id, sizeof id) == sizeof id) acked.insert(id);
    std::this_thread::sleep_for(
        std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 60)(rnd)));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status)) << "writer ended by itself: " << WEXITSTATUS(status);
    while (read(fds[0], &id, sizeof id) == sizeof id)
      acked.insert(id);
    close(fds[0]);
    // A journal left behind means the kill fell inside a write.
    std::error_code ec;
    if (std::filesystem::exists(journal, ec) && std::filesystem::file_size(journal, ec) > 0)
      ++interrupted;

    engine::Database db;
    ASSERT_TRUE(db.Open(path));
    engine::Value check, count;
    ASSERT_TRUE(db.QueryValue(check, "PRAGMA integrity_check"));
    EXPECT_EQ(check.AsText(), "ok");
    for (int k : acked) {
      auto r = RowFor(k);
      ASSERT_TRUE(db.QueryValue(count,
                                "SELECT count(*) FROM 作業日誌 WHERE 日付=? AND 職種CD=? AND "
                                "業者名=?",
                                {engine::Value::DateText(r.日付), r.職種CD, r.業者名}));
      ASSERT_EQ(count.AsLong(), 1) << "committed row " << k << " lost";
    }
    // Every row of this writer that is there is whole, and every batch is
    // there with all three rows or not at all, acknowledged or not.
    engine::Recordset rs;
    ASSERT_TRUE(db.OpenRecordset(
        rs, "SELECT 業者名, メモ1 FROM 作業日誌 WHERE 業者名 IS NULL OR 業者名 LIKE '業者%'"));
    std::map<int, int> batchRows;
    for (; !rs.Eof(); rs.MoveNext()) {
      ASSERT_FALSE(rs.Field("業者名").IsNull());
      int k = std::atoi(rs.Text("業者名").c_str() + std::string("業者").size());
      EXPECT_EQ(rs.Text("メモ1"), RowFor(k).メモ[0]) << "row " << k;
      if (k < firstId) continue;
      int start = k - k % 4;
      if (k % 4 != 3) ++batchRows[start];
    }
    for (const auto& [start, n] : batchRows)
      EXPECT_EQ(n, 3) << "batch " << start << " is part-written";
  }
  EXPECT_GE(acked.size(), static_cast<size_t>(rounds));
  // Some kills must have fallen inside a write, or the test proved nothing.
  EXPECT_GT(interrupted, 0) << "no round interrupted a write in " << rounds << " rounds";
  std::printf("kill rounds: %d, interrupted writes: %d, acknowledged rows: %zu\n", rounds,
              interrupted, acked.size());
}
