#include "data/site_backup.h"

#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <thread>

#include "data/app_sql.h"
#include "data/app_state.h"
#include "data/change_history.h"
#include "data/engine/database.h"
#include "data/engine/errinfo.h"
#include "data/engine/file_backup.h"

namespace korva {

namespace fs = std::filesystem;

namespace {

constexpr const char* kSource = "Korva.Backup";
constexpr const char* kDataName = "Nippou.accdb";
constexpr const char* kMasterName = "Master.accdb";
const std::vector<std::string> kDataTables = {"初期設定"};
const std::vector<std::string> kMasterTables = {"職種", "作業日誌書式"};

// One backup or restore at a time in the process.
std::mutex& BackupMutex() {
  static std::mutex m;
  return m;
}

std::function<void(int)>& StepHook() {
  static std::function<void(int)> hook;
  return hook;
}

void Step(int n) {
  if (StepHook()) StepHook()(n);
}

bool Fail(const std::string& text) {
  SetErr(EIO, text, kSource);
  return false;
}

// Keeps the recorded failure's description and puts `what` before it.
bool FailWith(const std::string& what) {
  return Fail(what + ": " + Err().description);
}

std::string TimeText(BackupClock::time_point t, const char* format) {
  std::time_t tt = BackupClock::to_time_t(t);
  std::tm tm{};
  localtime_r(&tt, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, format, &tm);
  return buf;
}

bool IsStamp(const std::string& name) {
  if (name.size() < 15 || name[8] != '-') return false;
  for (size_t i = 0; i < name.size(); ++i) {
    if (i == 8) continue;
    if (i == 15) {
      if (name[i] != '-' || name.size() == 16) return false;
      continue;
    }
    if (name[i] < '0' || name[i] > '9') return false;
  }
  return true;
}

int64_t FileSize(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

std::map<std::string, std::string> ReadManifest(const std::string& path) {
  std::map<std::string, std::string> m;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    auto eq = line.find('=');
    if (eq != std::string::npos) m[line.substr(0, eq)] = line.substr(eq + 1);
  }
  return m;
}

int64_t ToInt(const std::string& s) {
  try {
    return s.empty() ? -1 : std::stoll(s);
  } catch (...) {
    return -1;
  }
}

// Reads a backup folder's manifest and checks the files' sizes.
bool ReadBackup(const fs::path& folder, BackupInfo& info, std::string& problem) {
  auto m = ReadManifest((folder / kBackupManifest).string());
  if (m["complete"] != "yes") {
    problem = "バックアップの記録がありません";
    return false;
  }
  info.folder = folder.string();
  info.stamp = folder.filename().string();
  info.created = m["created"];
  info.reason = m["reason"];
  info.dataSize = ToInt(m["data.size"]);
  info.masterSize = ToInt(m["master.size"]);
  info.firstDay = m["first_day"];
  info.lastDay = m["last_day"];
  if (FileSize((folder / kDataName).string()) != info.dataSize || info.dataSize <= 0 ||
      FileSize((folder / kMasterName).string()) != info.masterSize || info.masterSize <= 0) {
    problem = "ファイルの大きさが記録と違います";
    return false;
  }
  return true;
}

// The first and last day of the work log in a data file.
void DayRange(const std::string& dataFile, std::string& first, std::string& last) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(dataFile.c_str(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) ==
      SQLITE_OK) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db, "SELECT MIN(日付), MAX(日付) FROM 作業日誌", -1, &st, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(st) == SQLITE_ROW) {
      auto text = [&](int i) {
        const unsigned char* t = sqlite3_column_text(st, i);
        std::string s = t ? reinterpret_cast<const char*>(t) : "";
        s = s.substr(0, 10);
        std::replace(s.begin(), s.end(), '-', '/');
        return s;
      };
      first = text(0);
      last = text(1);
    }
    sqlite3_finalize(st);
  }
  sqlite3_close(db);
}

// The name of this process's work folder for a backup: the host and the
// process are in it, so two programs backing up one site (the program and
// the command line) can tell their copies in progress apart.
std::string Owner() {
  char host[256] = {};
  if (::gethostname(host, sizeof host - 1) != 0 || host[0] == '\0') std::strcpy(host, "localhost");
  return std::to_string(::getpid()) + "@" + host;
}

std::string WorkFolderName(const std::string& stamp) {
  return "." + stamp + "." + Owner() + ".part";
}

// A work folder left by a copy of this host's that no process is making any
// more: this process's own (none is in progress while the lock is held) or
// one whose process has ended. Work folders of other hosts, of live
// processes and of unknown owners are left alone.
bool IsLeftoverWorkFolder(const std::string& name) {
  if (name.size() < 7 || name[0] != '.' || !name.ends_with(".part")) return false;
  const std::string middle = name.substr(1, name.size() - 6);  // stamp.pid@host
  const size_t dot = middle.find('.');
  const size_t at = middle.find('@');
  if (dot == std::string::npos || at == std::string::npos || at < dot) return false;
  const std::string pidText = middle.substr(dot + 1, at - dot - 1);
  const std::string host = middle.substr(at + 1);
  if (pidText.empty() || pidText.find_first_not_of("0123456789") != std::string::npos) return false;
  const std::string self = Owner();
  if (host != self.substr(self.find('@') + 1)) return false;
  const pid_t pid = static_cast<pid_t>(ToInt(pidText));
  if (pid == ::getpid()) return true;
  return pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH;
}

// Deletes the backups the keeping rule no longer needs, older than the
// verified backup `keep`; `spare` (the backup being restored) is never
// deleted. Work folders left by ended copies go too.
void Prune(const fs::path& root, const std::string& keep, const std::string& spare = {}) {
  std::vector<std::string> stamps;
  std::error_code ec;
  for (fs::directory_iterator it(root, ec), end; !ec && it != end; it.increment(ec)) {
    if (IsLeftoverWorkFolder(it->path().filename().string())) {
      std::error_code ec2;
      fs::remove_all(it->path(), ec2);
    }
  }
  for (const BackupInfo& b : ListBackups(root.parent_path().string()))
    stamps.push_back(b.stamp);
  for (const std::string& s : BackupsToPrune(stamps)) {
    if (s >= keep || s == spare) continue;  // only backups older than a newer verified one
    std::error_code ec2;
    fs::remove_all(root / s, ec2);
  }
}

// How a backup made before a restore differs: a copy that fails its check
// is dropped (the restore deals with a damaged pair itself), and old backups
// are pruned only after the exchange, when the restored one can be spared.
enum class BackupUse { Keep, BeforeRestore };

bool BackupLocked(engine::Database& data, engine::Database& master, const std::string& reason,
                  BackupInfo* made, BackupClock::time_point now, BackupUse use = BackupUse::Keep) {
  const std::string site = SiteFolderOf(data.Path());
  const fs::path root = BackupFolderOf(site);
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec)
    return Fail("バックアップのフォルダを作成できません: " + root.string() + " (" + ec.message() +
                ")");
  const std::string base = TimeText(now, "%Y%m%d-%H%M%S");
  std::string stamp = base;
  int n = 1;
  auto taken = [&](const std::string& s) {
    return fs::exists(root / s) || fs::exists(root / WorkFolderName(s)) ||
           fs::exists(root / ("rejected-" + s));
  };
  while (taken(stamp))
    stamp = base + "-" + std::to_string(++n);
  const fs::path work = root / WorkFolderName(stamp);
  if (!fs::create_directory(work, ec) || ec)
    return Fail("バックアップのフォルダを作成できません: " + work.string() + " (" + ec.message() +
                ")");
  auto dropWork = [&] {
    ErrInfo e = Err();
    std::error_code ec2;
    fs::remove_all(work, ec2);
    SetErr(e.number, e.description, e.source);
    return false;
  };
  const std::string dataCopy = (work / kDataName).string();
  const std::string masterCopy = (work / kMasterName).string();
  if (!engine::BackupDatabase(data, dataCopy) || !engine::BackupDatabase(master, masterCopy))
    return dropWork();
  std::string problem;
  std::string which = kDataName;
  if (engine::CheckDatabaseFile(dataCopy, kDataTables, problem) &&
      (which = kMasterName, engine::CheckDatabaseFile(masterCopy, kMasterTables, problem))) {
    BackupInfo info;
    info.created = TimeText(now, "%Y/%m/%d %H:%M:%S");
    info.reason = reason;
    info.dataSize = FileSize(dataCopy);
    info.masterSize = FileSize(masterCopy);
    DayRange(dataCopy, info.firstDay, info.lastDay);
    std::ostringstream m;
    m << "created=" << info.created << "\nreason=" << reason << "\nsource=" << data.Path()
      << "\ndata.size=" << info.dataSize << "\ndata.digest=" << engine::FileDigest(dataCopy)
      << "\nmaster.source=" << master.Path() << "\nmaster.size=" << info.masterSize
      << "\nmaster.digest=" << engine::FileDigest(masterCopy) << "\nfirst_day=" << info.firstDay
      << "\nlast_day=" << info.lastDay << "\nintegrity=ok\ncomplete=yes\n";
    if (!engine::WriteFileSafely((work / kBackupManifest).string(), m.str())) return dropWork();
    // Another program may have taken the stamp meanwhile: the next free one.
    while (!engine::RenameNoReplace(work.string(), (root / stamp).string())) {
      if (!fs::exists(root / stamp) || n > 100) return dropWork();
      stamp = base + "-" + std::to_string(++n);
    }
    info.stamp = stamp;
    info.folder = (root / stamp).string();
    if (made) *made = info;
    if (use == BackupUse::Keep) Prune(root, stamp);
    return true;
  }
  const std::string why = "バックアップの検査に失敗しました: " + which + ": " + problem;
  if (use == BackupUse::BeforeRestore) {
    fs::remove_all(work, ec);
    return Fail(why);
  }
  // Kept apart for a look, never counted as a backup.
  const fs::path rejected = root / ("rejected-" + stamp);
  (void)engine::WriteFileSafely((work / "problem.txt").string(), which + ": " + problem + "\n");
  if (!engine::RenameNoReplace(work.string(), rejected.string())) fs::remove_all(work, ec);
  return Fail(why);
}

// The exchange of a site's pair for a verified backup. `closeOld` closes the
// program's handles on the old files just before the exchange is committed.
bool Exchange(const std::string& dataPath, const std::string& masterPath, const BackupInfo& backup,
              const std::function<void()>& closeOld) {
  const std::string dataNew = dataPath + ".restore";
  const std::string masterNew = masterPath + ".restore";
  const std::string marker = (fs::path(SiteFolderOf(dataPath)) / kRestoreMarker).string();
  std::error_code ec;
  fs::remove(dataNew, ec);
  fs::remove(masterNew, ec);
  auto drop = [&] {
    std::error_code e;
    fs::remove(dataNew, e);
    fs::remove(masterNew, e);
    return false;
  };
  const auto m = ReadManifest((fs::path(backup.folder) / kBackupManifest).string());
  if (!engine::CopyFileSafely((fs::path(backup.folder) / kDataName).string(), dataNew))
    return drop();
  Step(1);
  if (!engine::CopyFileSafely((fs::path(backup.folder) / kMasterName).string(), masterNew))
    return drop();
  Step(2);
  if (engine::FileDigest(dataNew) != m.at("data.digest") ||
      engine::FileDigest(masterNew) != m.at("master.digest")) {
    drop();
    return Fail("復元用のコピーが元のバックアップと一致しません: " + backup.folder);
  }
  closeOld();
  // The marker commits the exchange: from here on an interruption is
  // completed by FinishPendingRestore, before here it is dropped.
  // It names the files by their names only: the exchange is completed on the
  // pair it is given, wherever the site folder is by then.
  if (!engine::WriteFileSafely(marker, fs::path(dataPath).filename().string() + "\n" +
                                           fs::path(masterPath).filename().string() + "\n"))
    return drop();
  Step(3);
  return FinishPendingRestore(dataPath, masterPath);
}

// Copies the pair's files (and a journal beside them) aside unchanged, as
// <file>.damaged-<stamp>, for a look or a rescue later; the copies are
// listed in `copies`. Nothing is left when a copy fails.
bool SetAside(const std::vector<std::string>& files, std::vector<std::string>& copies) {
  const std::string stamp = TimeText(BackupClock::now(), "%Y%m%d-%H%M%S");
  std::string suffix = ".damaged-" + stamp;
  for (int n = 2; std::any_of(files.begin(), files.end(),
                              [&](const std::string& f) { return fs::exists(f + suffix); });
       ++n)
    suffix = ".damaged-" + stamp + "-" + std::to_string(n);
  std::error_code ec;
  for (const std::string& file : files) {
    for (const auto& [from, to] : {std::pair{file, file + suffix},
                                   std::pair{file + "-journal", file + suffix + "-journal"}}) {
      if (!fs::exists(from, ec)) continue;
      if (!engine::CopyFileSafely(from, to)) {
        const ErrInfo e = Err();
        for (const std::string& c : copies)
          fs::remove(c, ec);
        copies.clear();
        SetErr(e.number, e.description, e.source);
        return false;
      }
      copies.push_back(to);
    }
  }
  return true;
}

// Before an exchange: a verified backup of the pair being replaced. When
// that pair does not open or fails its check, its files are set aside
// unchanged instead, so a damaged site can still be restored. Refuses (false,
// recorded) when neither is possible or the files are in use elsewhere.
// `open` says whether `data` and `master` already hold the pair.
bool SecureCurrentPair(engine::Database& data, engine::Database& master,
                       const std::string& dataPath, const std::string& masterPath, bool open,
                       BackupInfo& made, RestoreResult& r) {
  bool opened = open;
  if (!opened) {
    opened = data.Open(dataPath, true) && master.Open(masterPath, true);
    if (!opened && engine::IsLockError(Err()))
      return FailWith("現在のファイルは他のプログラムで使用中です");
  }
  if (opened &&
      BackupLocked(data, master, "restore", &made, BackupClock::now(), BackupUse::BeforeRestore)) {
    r.safetyBackup = made.folder;
    return true;
  }
  const ErrInfo failed = Err();
  std::string problem;
  if (engine::CheckDatabaseFile(dataPath, kDataTables, problem)) {
    if (engine::CheckDatabaseFile(masterPath, kMasterTables, problem)) {
      // A sound pair that could not be backed up (a full disk, a folder that
      // cannot be written): it is not replaced without a copy.
      SetErr(failed.number, failed.description, failed.source);
      return FailWith("現在のファイルをバックアップできません");
    }
    problem = std::string(kMasterName) + ": " + problem;
  } else {
    problem = std::string(kDataName) + ": " + problem;
  }
  r.damage = problem;
  if (!SetAside({dataPath, masterPath}, r.setAside))
    return FailWith("壊れた現在のファイルを退避できません");
  return true;
}

// After an exchange: the backups the keeping rule drops go, now that the
// pair replaced is a backup of its own; the one restored stays.
void AfterExchange(const std::string& dataPath, const BackupInfo& restored, const BackupInfo& made,
                   RestoreResult& r) {
  std::error_code ec;
  r.pending = fs::exists(fs::path(SiteFolderOf(dataPath)) / kRestoreMarker, ec);
  if (!r.exchanged && !r.pending) {
    // Not committed: the pair is as it was, its copies are not needed.
    for (const std::string& copy : r.setAside)
      fs::remove(copy, ec);
    r.setAside.clear();
  }
  if (!made.stamp.empty())
    Prune(BackupFolderOf(SiteFolderOf(dataPath)), made.stamp, restored.stamp);
  if (r.exchanged && !r.pending) {
    // The restored site's history says from which backup it came. A failure
    // here takes nothing back from the restore.
    const ErrInfo kept = Err();
    engine::Database data;
    if (data.Open(dataPath)) (void)RecordRestore(data, restored.stamp);
    SetErr(kept.number, kept.description, kept.source);
  }
}

struct Background {
  std::mutex m;
  std::thread worker;
  std::atomic<bool> running{false};
  ~Background() {
    if (worker.joinable()) worker.join();
  }
};

Background& Bg() {
  static Background bg;
  return bg;
}

}  // namespace

std::string SiteFolderOf(const std::string& dataPath) {
  fs::path p = fs::path(dataPath).parent_path();
  return p.empty() ? std::string(".") : p.string();
}

std::string BackupFolderOf(const std::string& siteFolder) {
  return (fs::path(siteFolder) / kBackupFolderName).string();
}

bool BackupSite(engine::Database& data, engine::Database& master, const std::string& reason,
                BackupInfo* made, BackupClock::time_point now) {
  if (!data.IsOpen() || !master.IsOpen())
    return Fail("バックアップするデータベースが開かれていません");
  std::lock_guard lock(BackupMutex());
  return BackupLocked(data, master, reason, made, now);
}

bool BackupSiteFiles(const std::string& dataPath, const std::string& masterPath,
                     const std::string& reason, BackupInfo* made, BackupClock::time_point now) {
  engine::Database data;
  engine::Database master;
  if (!data.Open(dataPath, true)) return FailWith("データファイルを開けません");
  if (!master.Open(masterPath, true)) return FailWith("マスタファイルを開けません");
  return BackupSite(data, master, reason, made, now);
}

bool BackupCurrentSite(const std::string& reason) {
  WaitForBackgroundBackup();
  return BackupSite(DataDb, MasterDb, reason);
}

std::vector<BackupInfo> ListBackups(const std::string& siteFolder) {
  std::vector<BackupInfo> out;
  std::error_code ec;
  for (fs::directory_iterator it(BackupFolderOf(siteFolder), ec), end; !ec && it != end;
       it.increment(ec)) {
    if (!IsStamp(it->path().filename().string())) continue;
    BackupInfo info;
    std::string problem;
    if (ReadBackup(it->path(), info, problem)) out.push_back(std::move(info));
  }
  std::sort(out.begin(), out.end(),
            [](const BackupInfo& a, const BackupInfo& b) { return a.stamp > b.stamp; });
  return out;
}

bool VerifyBackup(const std::string& backupFolder, BackupInfo& info, std::string& problem) {
  fs::path folder(backupFolder);
  if (!fs::is_directory(folder)) {
    problem = "バックアップのフォルダがありません";
    return false;
  }
  if (!ReadBackup(folder, info, problem)) return false;
  auto m = ReadManifest((folder / kBackupManifest).string());
  const std::string data = (folder / kDataName).string();
  const std::string master = (folder / kMasterName).string();
  if (engine::FileDigest(data) != m["data.digest"] ||
      engine::FileDigest(master) != m["master.digest"]) {
    problem = "ファイルの内容が記録と違います";
    return false;
  }
  if (!engine::CheckDatabaseFile(data, kDataTables, problem)) {
    problem = std::string(kDataName) + ": " + problem;
    return false;
  }
  if (!engine::CheckDatabaseFile(master, kMasterTables, problem)) {
    problem = std::string(kMasterName) + ": " + problem;
    return false;
  }
  return true;
}

std::vector<std::string> BackupsToPrune(const std::vector<std::string>& stamps) {
  std::vector<std::string> sorted = stamps;
  std::sort(sorted.begin(), sorted.end(), std::greater<>());
  std::set<std::string> keep;
  std::set<std::string> days;
  std::set<std::string> months;
  for (const std::string& s : sorted) {
    const std::string day = s.substr(0, 8);
    const std::string month = s.substr(0, 6);
    if (day == sorted.front().substr(0, 8)) keep.insert(s);
    if (!days.count(day) && static_cast<int>(days.size()) < kKeepDays) {
      days.insert(day);
      keep.insert(s);
    }
    if (!months.count(month) && static_cast<int>(months.size()) < kKeepMonths) {
      months.insert(month);
      keep.insert(s);
    }
    days.insert(day);
    months.insert(month);
  }
  std::vector<std::string> drop;
  for (const std::string& s : sorted)
    if (!keep.count(s)) drop.push_back(s);
  return drop;
}

bool NeedsDailyBackup(const std::string& siteFolder, BackupClock::time_point now) {
  const std::string today = TimeText(now, "%Y%m%d");
  for (const BackupInfo& b : ListBackups(siteFolder))
    if (b.stamp.starts_with(today)) return false;
  return true;
}

bool FinishPendingRestore(const std::string& dataPath, const std::string& masterPath) {
  const fs::path marker = fs::path(SiteFolderOf(dataPath)) / kRestoreMarker;
  std::error_code ec;
  if (!fs::exists(marker, ec)) {
    // Staged copies without a committed exchange: the old pair stays.
    fs::remove(dataPath + ".restore", ec);
    fs::remove(masterPath + ".restore", ec);
    return true;
  }
  // The marker's own lines only name the files: a site folder moved since
  // the exchange was committed is completed where it is now.
  const std::vector<std::string> targets = {dataPath, masterPath};
  int step = 4;
  for (const std::string& target : targets) {
    if (fs::exists(target + ".restore", ec)) {
      // A journal left beside the old file belongs to the old file; applied
      // to the restored one it would damage it.
      fs::remove(target + "-journal", ec);
      if (!engine::RenameReplace(target + ".restore", target))
        return FailWith("復元を完了できません");
    }
    Step(step++);
  }
  if (!fs::remove(marker, ec) || !engine::SyncPath(SiteFolderOf(dataPath)))
    return Fail("復元の記録を消せません: " + marker.string());
  Step(6);
  return true;
}

bool RestoreSiteFiles(const std::string& dataPath, const std::string& masterPath,
                      const std::string& backupFolder, RestoreResult* result) {
  RestoreResult local;
  RestoreResult& r = result ? *result : local;
  r = RestoreResult{};
  std::lock_guard lock(BackupMutex());
  if (!FinishPendingRestore(dataPath, masterPath)) return false;
  BackupInfo info;
  std::string problem;
  if (!VerifyBackup(backupFolder, info, problem))
    return Fail("バックアップを復元できません: " + problem + " (" + backupFolder + ")");
  BackupInfo made;
  {
    engine::Database data;
    engine::Database master;
    if (!SecureCurrentPair(data, master, dataPath, masterPath, false, made, r)) return false;
  }
  r.exchanged = Exchange(dataPath, masterPath, info, [] {});
  AfterExchange(dataPath, info, made, r);
  return r.exchanged;
}

bool RestoreBackup(const std::string& backupFolder, RestoreResult* result) {
  RestoreResult local;
  RestoreResult& r = result ? *result : local;
  r = RestoreResult{};
  WaitForBackgroundBackup();
  if (DbWorkspace.InTransaction()) return Fail("トランザクションの途中では復元できません");
  std::lock_guard lock(BackupMutex());
  BackupInfo info;
  std::string problem;
  if (!VerifyBackup(backupFolder, info, problem))
    return Fail("バックアップを復元できません: " + problem + " (" + backupFolder + ")");
  if (!DataDb.IsOpen() || !MasterDb.IsOpen()) return Fail("データベースが開かれていません");
  BackupInfo made;
  if (!SecureCurrentPair(DataDb, MasterDb, DataDbPath, MasterDbPath, true, made, r)) return false;
  engine::Database oldData;
  engine::Database oldMaster;
  auto closeOld = [&] {
    oldData.Swap(DataDb);
    oldMaster.Swap(MasterDb);
    oldData.Close();
    oldMaster.Close();
  };
  r.exchanged = Exchange(DataDbPath, MasterDbPath, info, closeOld);
  const ErrInfo e = Err();
  AfterExchange(DataDbPath, info, made, r);
  // Exchanged or dropped, the files on disk are one whole pair: open it.
  // A committed exchange that could not be completed is finished at the next
  // start; until then no pair is opened.
  r.reopened = DataDb.IsOpen() || (!r.pending && AppSql::OpenDB());
  if (!r.exchanged) {
    SetErr(e.number, e.description, e.source);
    return false;
  }
  return r.reopened;  // OpenDB has recorded why not
}

void StartBackgroundBackup(const std::string& dataPath, const std::string& masterPath,
                           std::function<void(bool, const std::string&)> done) {
  Background& bg = Bg();
  std::lock_guard lock(bg.m);
  if (bg.running) return;
  if (bg.worker.joinable()) bg.worker.join();
  if (!NeedsDailyBackup(SiteFolderOf(dataPath))) return;
  bg.running = true;
  bg.worker = std::thread([&bg, dataPath, masterPath, done = std::move(done)] {
    ClearErr();
    bool ok = BackupSiteFiles(dataPath, masterPath, "daily");
    std::string message;
    if (!ok) message = "バックアップに失敗しました.\r" + Err().description;
    if (done) done(ok, message);
    bg.running = false;
  });
}

void WaitForBackgroundBackup() {
  Background& bg = Bg();
  std::lock_guard lock(bg.m);
  if (bg.worker.joinable()) bg.worker.join();
}

void SetRestoreStepHookForTest(std::function<void(int)> hook) {
  StepHook() = std::move(hook);
}

}  // namespace korva
