// Backups of a site: verified copies of the open pair, what counts as a
// backup, the keeping rule, restore over the open site, an interrupted
// restore, the background backup and the command-line verbs.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <set>

#include "data/app_sql.h"
#include "data/app_sql_worklog.h"
#include "data/engine/file_backup.h"
#include "data/site_backup.h"
#include "site_fixture.h"

using namespace korva;
using korva::test::SitesFixture;
namespace fs = std::filesystem;

namespace {

class Backups : public SitesFixture {
 public:
  BackupInfo Make(const std::string& reason = "manual") {
    BackupInfo made;
    EXPECT_TRUE(BackupSite(DataDb, MasterDb, reason, &made)) << Err().description;
    return made;
  }
  void AddLogDays() {
    for (const char* day : {"2024/04/01", "2024/06/30"}) {
      AppSql::NisshiRow r;
      r.棟区分 = 0;
      r.日付 = day;
      r.工種CD = 4;
      r.職種CD = 10;
      r.人工合計 = *engine::Currency::Parse("1");
      ASSERT_TRUE(AppSql::InsNisshi(r));
    }
  }
};

}  // namespace

TEST_F(Backups, ABackupIsAVerifiedCopyOfTheOpenPairWithItsDayRange) {
  AddLogDays();
  BackupInfo made = Make();
  ASSERT_FALSE(made.folder.empty());
  EXPECT_EQ(fs::path(made.folder).parent_path(), fs::path(site) / "BACKUP");
  EXPECT_EQ(Mark(made.folder + "/Nippou.accdb"), 10);
  EXPECT_EQ(Mark(made.folder + "/Master.accdb"), 11);
  EXPECT_EQ(made.firstDay, "2024/04/01");
  EXPECT_EQ(made.lastDay, "2024/06/30");
  auto list = ListBackups(site);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].stamp, made.stamp);
  EXPECT_EQ(list[0].dataSize, static_cast<int64_t>(fs::file_size(made.folder + "/Nippou.accdb")));
  BackupInfo info;
  std::string problem;
  EXPECT_TRUE(VerifyBackup(made.folder, info, problem)) << problem;
  // A second one in the same second gets a name of its own.
  BackupInfo second = Make();
  EXPECT_NE(second.folder, made.folder);
  EXPECT_EQ(ListBackups(site).size(), 2u);
  // The open site was never closed.
  EXPECT_EQ(OpenMark(DataDb), 10);
}

TEST_F(Backups, TruncatedOrAlteredBackupsAreNotRestored) {
  BackupInfo a = Make();
  BackupInfo b = Make();
  // Truncated: no longer listed.
  fs::resize_file(a.folder + "/Nippou.accdb", fs::file_size(a.folder + "/Nippou.accdb") / 2);
  // Same size, altered bytes: listed, but the full check refuses it.
  {
    std::fstream f(b.folder + "/Master.accdb", std::ios::in | std::ios::out | std::ios::binary);
    f.seekp(200);
    f.write("garbage!garbage!", 16);
  }
  auto list = ListBackups(site);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].stamp, b.stamp);
  for (const auto& folder : {a.folder, b.folder}) {
    BackupInfo info;
    std::string problem;
    EXPECT_FALSE(VerifyBackup(folder, info, problem));
    EXPECT_FALSE(problem.empty());
    EXPECT_FALSE(RestoreBackup(folder));
  }
  // Nothing was replaced or closed.
  EXPECT_EQ(OpenMark(DataDb), 10);
  EXPECT_EQ(Mark(site + "/Master.accdb"), 11);
  EXPECT_FALSE(fs::exists(site + "/Nippou.accdb.restore"));
}

TEST_F(Backups, ACopyThatFailsItsCheckIsKeptApartAndNotCounted) {
  // A data file without its settings table copies fine but is no site's file.
  engine::Database bad;
  ASSERT_TRUE(bad.Create(site + "/Other.accdb"));
  ASSERT_TRUE(bad.Execute("CREATE TABLE t (x)"));
  EXPECT_FALSE(BackupSite(bad, MasterDb, "manual"));
  EXPECT_NE(Err().description.find("初期設定"), std::string::npos) << Err().description;
  EXPECT_TRUE(ListBackups(site).empty());
  int rejected = 0;
  for (const auto& e : fs::directory_iterator(site + "/BACKUP"))
    rejected += e.path().filename().string().starts_with("rejected-");
  EXPECT_EQ(rejected, 1);
}

TEST_F(Backups, AnUnwritableBackupFolderFailsWithoutTouchingTheSite) {
  std::ofstream(site + "/BACKUP") << "a file where the folder should be";
  EXPECT_FALSE(BackupSite(DataDb, MasterDb, "manual"));
  EXPECT_NE(Err().description.find("BACKUP"), std::string::npos);
  EXPECT_EQ(OpenMark(DataDb), 10);
  EXPECT_TRUE(DataDb.Execute("PRAGMA user_version=12"));  // still in use
}

TEST(BackupKeeping, FourteenDaysAndTwelveMonthEnds) {
  std::vector<std::string> stamps;
  // Two backups a day for 400 days up to 2025/03/15.
  auto day = std::chrono::sys_days{std::chrono::year{2024} / 2 / 10};
  for (int i = 0; i < 400; ++i, day += std::chrono::days{1}) {
    std::chrono::year_month_day ymd{day};
    char buf[32];
    std::snprintf(buf, sizeof buf, "%04d%02u%02u", static_cast<int>(ymd.year()),
                  static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
    stamps.push_back(std::string(buf) + "-080000");
    stamps.push_back(std::string(buf) + "-170000");
  }
  stamps.push_back("20250315-170000-2");  // a second backup in the same second
  auto drop = BackupsToPrune(stamps);
  std::set<std::string> dropped(drop.begin(), drop.end());
  std::vector<std::string> kept;
  for (const auto& s : stamps)
    if (!dropped.count(s)) kept.push_back(s);
  std::sort(kept.begin(), kept.end(), std::greater<>());
  // Every backup of the newest day, the newest of the 13 days before it, and
  // the newest of the eleven months before March 2025.
  std::vector<std::string> want = {"20250315-170000-2", "20250315-170000", "20250315-080000"};
  for (int d = 14; d >= 2; --d)
    want.push_back("202503" + std::string(d < 10 ? "0" : "") + std::to_string(d) + "-170000");
  for (const char* m : {"20250228", "20250131", "20241231", "20241130", "20241031", "20240930",
                        "20240831", "20240731", "20240630", "20240531", "20240430"})
    want.push_back(std::string(m) + "-170000");
  EXPECT_EQ(kept, want);
  EXPECT_TRUE(BackupsToPrune({"20250101-000000"}).empty());
}

TEST_F(Backups, OldBackupsGoOnlyAfterANewerVerifiedOne) {
  // Forty old verified backups, one a day in 2023.
  BackupInfo seed = Make();
  for (int d = 1; d <= 28; ++d) {
    std::string stamp = "202301" + std::string(d < 10 ? "0" : "") + std::to_string(d) + "-120000";
    fs::copy(seed.folder, site + "/BACKUP/" + stamp, fs::copy_options::recursive);
  }
  fs::remove_all(seed.folder);
  ASSERT_EQ(ListBackups(site).size(), 28u);
  // A failed backup deletes nothing.
  engine::Database bad;
  ASSERT_TRUE(bad.Create(site + "/Other.accdb"));
  EXPECT_FALSE(BackupSite(bad, MasterDb, "manual"));
  EXPECT_EQ(ListBackups(site).size(), 28u);
  // A verified one keeps itself, the 13 newest days and one month end.
  Make();
  auto list = ListBackups(site);
  EXPECT_EQ(list.size(), 14u);
  EXPECT_EQ(list.back().stamp, "20230116-120000");
}

TEST_F(Backups, RestoreBacksUpTheCurrentPairThenReplacesBothAndReopens) {
  BackupInfo old = Make();
  SetOpenMarks(30, 31);
  ASSERT_TRUE(RestoreBackup(old.folder)) << Err().description;
  EXPECT_EQ(OpenMark(DataDb), 10);
  EXPECT_EQ(OpenMark(MasterDb), 11);
  EXPECT_EQ(DataDb.Path(), site + "/Nippou.accdb");
  EXPECT_FALSE(fs::exists(site + "/RESTORE.pending"));
  // The pair it replaced is a backup of its own.
  auto list = ListBackups(site);
  ASSERT_EQ(list.size(), 2u);
  EXPECT_EQ(list[0].reason, "restore");
  EXPECT_EQ(Mark(list[0].folder + "/Nippou.accdb"), 30);
  EXPECT_EQ(Mark(list[0].folder + "/Master.accdb"), 31);
}

// kill -9 at every step of the exchange: what the next start opens is one
// whole pair, the old or the restored, never one of each.
TEST_F(Backups, AKilledRestoreLeavesTheOldOrTheRestoredPair) {
  BackupInfo old = Make();
  const std::string data = site + "/Nippou.accdb";
  const std::string master = site + "/Master.accdb";
  for (int step = 1; step <= 6; ++step) {
    SCOPED_TRACE(step);
    SetOpenMarks(40 + step, 50 + step);
    DataDb.Close();
    MasterDb.Close();
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      SetRestoreStepHookForTest([step](int at) {
        if (at == step) raise(SIGKILL);
      });
      bool ok = RestoreSiteFiles(data, master, old.folder);
      _exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    ASSERT_TRUE(FinishPendingRestore(data, master)) << Err().description;
    const std::pair<int, int> got{Mark(data), Mark(master)};
    if (step < 3)
      EXPECT_EQ(got, std::make_pair(40 + step, 50 + step));
    else
      EXPECT_EQ(got, std::make_pair(10, 11));
    EXPECT_FALSE(fs::exists(data + ".restore"));
    EXPECT_FALSE(fs::exists(master + ".restore"));
    ASSERT_TRUE(AppSql::OpenDB());
  }
}

TEST_F(Backups, TheDailyBackupRunsBesideTheProgramOncePerDay) {
  EXPECT_TRUE(NeedsDailyBackup(site));
  std::atomic<int> calls{0};
  std::atomic<bool> result{false};
  StartBackgroundBackup(DataDbPath, MasterDbPath, [&](bool ok, const std::string&) {
    result = ok;
    ++calls;
  });
  // The program's own handles stay usable meanwhile.
  EXPECT_TRUE(DataDb.Execute("UPDATE [初期設定] SET [工事名称]='本町ビル' WHERE [ID]=0"));
  WaitForBackgroundBackup();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(result);
  EXPECT_FALSE(NeedsDailyBackup(site));
  StartBackgroundBackup(DataDbPath, MasterDbPath, [&](bool, const std::string&) { ++calls; });
  WaitForBackgroundBackup();
  EXPECT_EQ(calls, 1);  // one a day
  EXPECT_EQ(ListBackups(site).size(), 1u);
  EXPECT_EQ(ListBackups(site)[0].reason, "daily");
}

TEST_F(Backups, ADailyBackupOnAFullOrLockedDiskReportsItsMessage) {
  std::ofstream(site + "/BACKUP") << "x";
  std::string message;
  StartBackgroundBackup(DataDbPath, MasterDbPath, [&](bool, const std::string& m) { message = m; });
  WaitForBackgroundBackup();
  EXPECT_TRUE(message.starts_with("バックアップに失敗しました.\r")) << message;
  // The failure stays on the backup's thread.
  EXPECT_EQ(Err().number, 0);
}

// ---- korva-cli ----

namespace {

int Cli(const std::string& args, std::string* out = nullptr) {
  const std::string cmd = std::string(KORVA_TEST_BINARY_DIR) + "/tools/korva-cli " + args + " 2>&1";
  FILE* p = popen(cmd.c_str(), "r");
  std::string text;
  char buf[512];
  while (p && fgets(buf, sizeof buf, p))
    text += buf;
  int status = p ? pclose(p) : -1;
  if (out) *out = text;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string Quote(const std::string& s) {
  return "'" + s + "'";
}

}  // namespace

TEST_F(Backups, CommandLineBackupVerifyAndRestore) {
  DataDb.Close();
  MasterDb.Close();
  std::string out;
  ASSERT_EQ(Cli("backup " + Quote(product), &out), 0) << out;
  auto list = ListBackups(site);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_NE(out.find(list[0].folder), std::string::npos) << out;
  EXPECT_EQ(Cli("verify " + Quote(list[0].folder) + " " + Quote(site + "/Nippou.accdb") + " " +
                    Quote(site + "/Master.accdb"),
                &out),
            0)
      << out;
  // A master is not a data file, a text file is no database, a missing one
  // is missing: each named, exit 1.
  std::ofstream(site + "/notes.accdb") << "not a database";
  EXPECT_EQ(
      Cli("verify " + Quote(site + "/Master.accdb") + " " + Quote(site + "/notes.accdb"), &out), 1);
  EXPECT_NE(out.find("notes.accdb: "), std::string::npos) << out;
  fs::copy_file(site + "/Master.accdb", other + "/Copy.accdb");
  EXPECT_EQ(Cli("verify " + Quote(other + "/Copy.accdb"), &out), 0) << out;

  SetMark(site + "/Nippou.accdb", 60);
  SetMark(site + "/Master.accdb", 61);
  EXPECT_EQ(Cli("restore " + Quote(product) + " " + Quote(list[0].folder), &out), 0) << out;
  EXPECT_EQ(Mark(site + "/Nippou.accdb"), 10);
  EXPECT_EQ(Mark(site + "/Master.accdb"), 11);
  EXPECT_EQ(ListBackups(site).size(), 2u);  // the replaced pair was backed up first

  // Another site's backup, a damaged one, missing arguments: refused.
  fs::create_directories(other + "/BACKUP");
  fs::copy(list[0].folder, other + "/BACKUP/" + list[0].stamp, fs::copy_options::recursive);
  EXPECT_EQ(
      Cli("restore " + Quote(product) + " " + Quote(other + "/BACKUP/" + list[0].stamp), &out), 1);
  EXPECT_NE(out.find("現在の作業所のバックアップではありません"), std::string::npos) << out;
  fs::resize_file(list[0].folder + "/Master.accdb", 100);
  EXPECT_EQ(Cli("restore " + Quote(product) + " " + Quote(list[0].folder), &out), 1);
  EXPECT_EQ(Mark(site + "/Master.accdb"), 11);
  EXPECT_EQ(Cli("restore " + Quote(product), &out), 2);
  EXPECT_EQ(Cli("backup " + Quote(product + "/none"), &out), 1);
  EXPECT_NE(out.find("製品フォルダが見つかりません"), std::string::npos) << out;
}

// ---- Restores that must not lose what they restore or what they replace ----

namespace {

class Restores : public Backups {
 public:
  // A verified backup of the open pair, moved to an older stamp.
  std::string Aged(const std::string& stamp) {
    BackupInfo made = Make();
    const std::string folder = site + "/BACKUP/" + stamp;
    fs::rename(made.folder, folder);
    return folder;
  }
  static std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // Files of the site folder whose names hold `part`.
  std::vector<std::string> Named(const std::string& folder, const std::string& part) {
    std::vector<std::string> out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
      if (it->path().filename().string().find(part) != std::string::npos)
        out.push_back(it->path().string());
    std::sort(out.begin(), out.end());
    return out;
  }
};

}  // namespace

// The backup made of the replaced pair is the first of its day, so the
// keeping rule would drop the older of two backups of an earlier day: the
// very one being restored.
TEST_F(Restores, TheOlderOfTwoBackupsOfAnEarlierDayIsRestoredAndKept) {
  for (const bool program : {true, false}) {
    SCOPED_TRACE(program ? "program" : "korva-cli");
    fs::remove_all(site + "/BACKUP");
    if (!DataDb.IsOpen()) {
      ASSERT_TRUE(AppSql::OpenDB());
    }
    SetOpenMarks(10, 11);
    const std::string older = Aged("20230105-090000");
    SetOpenMarks(12, 13);
    const std::string newer = Aged("20230105-170000");
    SetOpenMarks(30, 31);
    if (program) {
      ASSERT_TRUE(RestoreBackup(older)) << Err().description;
      EXPECT_EQ(OpenMark(DataDb), 10);
    } else {
      DataDb.Close();
      MasterDb.Close();
      std::string out;
      ASSERT_EQ(Cli("restore " + Quote(product) + " " + Quote(older), &out), 0) << out;
    }
    EXPECT_EQ(Mark(site + "/Nippou.accdb"), 10);
    EXPECT_EQ(Mark(site + "/Master.accdb"), 11);
    // Kept beside the newest of its day, which the keeping rule keeps anyway.
    auto list = ListBackups(site);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].reason, "restore");
    EXPECT_EQ(list[1].folder, newer);
    EXPECT_EQ(list[2].folder, older);
  }
}

// A site whose pair does not open or fails its check is the site that most
// needs its backup: its files are set aside unchanged and the restore goes on.
TEST_F(Restores, ADamagedSiteIsSetAsideAndRestored) {
  const std::string backup = Aged("20230105-090000");
  struct Case {
    const char* what;
    bool open;  // restored over the program's open pair
    std::function<void(Restores&)> damage;
    std::vector<std::string> setAside;  // file names copied aside
  };
  const std::vector<Case> cases = {
      {"data file overwritten",
       false,
       [](Restores& t) { std::ofstream(t.site + "/Nippou.accdb") << std::string(8192, 'x'); },
       {"Master.accdb", "Nippou.accdb"}},
      {"data file gone",
       false,
       [](Restores& t) { fs::remove(t.site + "/Nippou.accdb"); },
       {"Master.accdb"}},
      {"open master without its format table",
       true,
       [](Restores&) { ASSERT_TRUE(MasterDb.Execute("DROP TABLE [作業日誌書式]")); },
       {"Master.accdb", "Nippou.accdb"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& f : Named(site, ".damaged-"))
      fs::remove(f);
    if (!DataDb.IsOpen()) {
      ASSERT_TRUE(AppSql::OpenDB());
    }
    SetOpenMarks(30, 31);
    if (!c.open) {
      DataDb.Close();
      MasterDb.Close();
    }
    c.damage(*this);
    std::map<std::string, std::string> before;
    for (const char* f : {"Nippou.accdb", "Master.accdb"})
      if (fs::exists(site + "/" + f)) before[f] = Bytes(site + "/" + f);
    RestoreResult r;
    ASSERT_TRUE(c.open
                    ? RestoreBackup(backup, &r)
                    : RestoreSiteFiles(site + "/Nippou.accdb", site + "/Master.accdb", backup, &r))
        << Err().description;
    EXPECT_TRUE(r.exchanged);
    EXPECT_TRUE(r.safetyBackup.empty());
    EXPECT_FALSE(r.damage.empty());
    EXPECT_EQ(Mark(site + "/Nippou.accdb"), 10);
    EXPECT_EQ(Mark(site + "/Master.accdb"), 11);
    if (c.open) {
      EXPECT_EQ(OpenMark(MasterDb), 11);
    }
    // Each copy aside is the damaged file as it was.
    std::vector<std::string> copies = r.setAside;
    std::sort(copies.begin(), copies.end());
    EXPECT_EQ(copies, Named(site, ".damaged-"));
    ASSERT_EQ(copies.size(), c.setAside.size());
    for (size_t i = 0; i < copies.size(); ++i) {
      EXPECT_TRUE(fs::path(copies[i]).filename().string().starts_with(c.setAside[i] + ".damaged-"));
      EXPECT_EQ(Bytes(copies[i]), before[c.setAside[i]]);
    }
    EXPECT_TRUE(Named(site + "/BACKUP", "rejected-").empty());
    EXPECT_TRUE(fs::exists(backup));
  }
}

// A refused restore of a damaged site changes nothing and leaves nothing.
TEST_F(Restores, ARefusedRestoreOfADamagedSiteLeavesNoLitter) {
  const std::string backup = Aged("20230105-090000");
  DataDb.Close();
  MasterDb.Close();
  std::ofstream(site + "/Nippou.accdb") << std::string(8192, 'x');
  const std::string damaged = Bytes(site + "/Nippou.accdb");
  fs::resize_file(backup + "/Master.accdb", fs::file_size(backup + "/Master.accdb") / 2);
  std::string out;
  EXPECT_EQ(Cli("restore " + Quote(product) + " " + Quote(backup), &out), 1);
  EXPECT_NE(out.find("復元に失敗しました"), std::string::npos) << out;
  EXPECT_EQ(Bytes(site + "/Nippou.accdb"), damaged);
  EXPECT_TRUE(Named(site, ".damaged-").empty());
  EXPECT_TRUE(Named(site, ".restore").empty());
  EXPECT_TRUE(Named(site + "/BACKUP", "rejected-").empty());
}

// An exchange committed before the site folder was moved is completed on the
// pair where it is now, not on the paths it began with.
TEST_F(Restores, AnInterruptedRestoreOfAMovedSiteCompletesWhereTheSiteIsNow) {
  const std::string backup = Aged("20230105-090000");
  SetOpenMarks(30, 31);
  DataDb.Close();
  MasterDb.Close();
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetRestoreStepHookForTest([](int at) {
      if (at == 3) raise(SIGKILL);  // just after the commit
    });
    _exit(RestoreSiteFiles(site + "/Nippou.accdb", site + "/Master.accdb", backup) ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFSIGNALED(status));
  const std::string moved = product + "/作業所/本町（移動）";
  fs::rename(site, moved);
  ASSERT_TRUE(FinishPendingRestore(moved + "/Nippou.accdb", moved + "/Master.accdb"))
      << Err().description;
  EXPECT_EQ(Mark(moved + "/Nippou.accdb"), 10);
  EXPECT_EQ(Mark(moved + "/Master.accdb"), 11);
  EXPECT_FALSE(fs::exists(moved + "/RESTORE.pending"));
  EXPECT_TRUE(Named(moved, ".restore").empty());
  EXPECT_FALSE(fs::exists(site));
}

// The work folder of a copy in progress belongs to its process: a backup
// removes only those of its own and of ended processes on this host.
TEST_F(Restores, ABackupRemovesOnlyWorkFoldersNoOtherProcessIsUsing) {
  char host[256] = {};
  ASSERT_EQ(gethostname(host, sizeof host - 1), 0);
  pid_t ended = fork();
  ASSERT_GE(ended, 0);
  if (ended == 0) _exit(0);
  ASSERT_EQ(waitpid(ended, nullptr, 0), ended);
  auto work = [&](pid_t pid, const std::string& h) {
    const std::string folder =
        site + "/BACKUP/.20240101-080000." + std::to_string(pid) + "@" + h + ".part";
    fs::create_directories(folder);
    std::ofstream(folder + "/Nippou.accdb.part") << "copy in progress";
    return folder;
  };
  const std::string running = work(getppid(), host);     // another live program here
  const std::string remote = work(ended, "other-host");  // a program on another machine
  const std::string unnamed = site + "/BACKUP/.20240101-080000.part";
  fs::create_directories(unnamed);
  const std::string mine = work(getpid(), host);
  const std::string dead = work(ended, host);
  Make();
  EXPECT_TRUE(fs::exists(running + "/Nippou.accdb.part"));
  EXPECT_TRUE(fs::exists(remote + "/Nippou.accdb.part"));
  EXPECT_TRUE(fs::exists(unnamed));
  EXPECT_FALSE(fs::exists(mine));
  EXPECT_FALSE(fs::exists(dead));
}
