// Backups of a work site and their restore.
//
// A backup is a folder <site>/BACKUP/<yyyymmdd-hhmmss>/ holding copies of the
// site's two files (made with the engine's online backup while they stay in
// use), each passed through the engine's integrity check, and a manifest
// (backup.txt) written last with the files' sizes and digests and the day
// range of the log. Only a folder with a complete manifest whose files still
// have their recorded sizes counts as a backup; a copy that fails its check
// is moved to BACKUP/rejected-<stamp>/ and reported.
//
// A restore replaces both files of a site so that an interruption at any
// moment leaves either the old pair or the restored pair: the copies are
// staged beside the files, a marker file (RESTORE.pending) commits the
// exchange, and FinishPendingRestore completes an exchange that was cut off
// (or drops staged copies without a marker) before the site is opened.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace korva {

namespace engine {
class Database;
}

inline constexpr const char* kBackupFolderName = "BACKUP";
inline constexpr const char* kBackupManifest = "backup.txt";
inline constexpr const char* kRestoreMarker = "RESTORE.pending";
// Kept: every backup of the newest day, the newest of each of the last
// kKeepDays days and the newest of each of the last kKeepMonths months.
inline constexpr int kKeepDays = 14;
inline constexpr int kKeepMonths = 12;

using BackupClock = std::chrono::system_clock;

struct BackupInfo {
  std::string folder;   // full path of the backup folder
  std::string stamp;    // its name, yyyymmdd-hhmmss (a -n suffix in the same second)
  std::string created;  // "yyyy/mm/dd hh:mm:ss"
  std::string reason;   // daily, switch, restore, upgrade, manual
  int64_t dataSize = 0;
  int64_t masterSize = 0;
  std::string firstDay;  // first and last day of the work log, "yyyy/mm/dd"; empty
  std::string lastDay;   // when the log has no rows
};

// The folder of the site whose data file is `dataPath`, and its backups.
std::string SiteFolderOf(const std::string& dataPath);
std::string BackupFolderOf(const std::string& siteFolder);

// Backs up the open pair into the site folder of `data`'s file: copies,
// checks, writes the manifest, then deletes the backups the keeping rule no
// longer needs (never the one just made). Records the failure (korva::Err())
// and returns false when no verified backup was made.
[[nodiscard]] bool BackupSite(engine::Database& data, engine::Database& master,
                              const std::string& reason, BackupInfo* made = nullptr,
                              BackupClock::time_point now = BackupClock::now());
// The same for the files at these paths, opened read only for the copy.
[[nodiscard]] bool BackupSiteFiles(const std::string& dataPath, const std::string& masterPath,
                                   const std::string& reason, BackupInfo* made = nullptr,
                                   BackupClock::time_point now = BackupClock::now());
// The same for the program's open site (DataDb and MasterDb).
[[nodiscard]] bool BackupCurrentSite(const std::string& reason);

// The site's backups, newest first: only folders with a complete manifest
// whose files have the recorded sizes.
std::vector<BackupInfo> ListBackups(const std::string& siteFolder);
// The full check of one backup folder before it is restored: manifest,
// sizes, digests, the engine's integrity check and the site's tables.
[[nodiscard]] bool VerifyBackup(const std::string& backupFolder, BackupInfo& info,
                                std::string& problem);
// The backup stamps (any order) that the keeping rule drops.
std::vector<std::string> BackupsToPrune(const std::vector<std::string>& stamps);
// True when the site has no backup made on the day of `now`.
bool NeedsDailyBackup(const std::string& siteFolder,
                      BackupClock::time_point now = BackupClock::now());

// What a restore did, for the message that tells the user.
struct RestoreResult {
  bool exchanged = false;             // the site's files are now the backup's
  bool reopened = false;              // RestoreBackup: the program has the restored pair open
  bool pending = false;               // committed but not completed: finished before the next open
  std::string safetyBackup;           // the backup of the pair that was replaced
  std::vector<std::string> setAside;  // or, when that pair was damaged, its copies
  std::string damage;                 // what was wrong with it
};

// Restores the backup over the program's open site: checks the backup,
// backs up the current pair (or, when that pair does not open or fails its
// check, copies its files aside as <file>.damaged-<stamp>), exchanges both
// files and reopens them. The backup restored is never pruned. On failure
// records why; the open site is then the old pair, or (when the exchange
// itself was cut short by the disk, or the restored pair does not open)
// none, never a mix. `result` says what happened either way.
[[nodiscard]] bool RestoreBackup(const std::string& backupFolder, RestoreResult* result = nullptr);
// The same for a site that the program has not open (the command line, or
// another site named in the connection screen).
[[nodiscard]] bool RestoreSiteFiles(const std::string& dataPath, const std::string& masterPath,
                                    const std::string& backupFolder,
                                    RestoreResult* result = nullptr);
// Completes or drops an interrupted exchange of the given pair (whatever
// folder the site was in when the exchange began). Returns
// false (recorded) when a committed exchange cannot be completed; the site
// must not be opened then.
[[nodiscard]] bool FinishPendingRestore(const std::string& dataPath, const std::string& masterPath);

// The first-start-of-day backup, run on a thread of its own with its own
// read-only connections, so the screens go on meanwhile. `done` runs on that
// thread with the result and, on failure, the message for the user. Does
// nothing when a backup of the day exists or one is running.
void StartBackgroundBackup(const std::string& dataPath, const std::string& masterPath,
                           std::function<void(bool ok, const std::string& message)> done);
// Waits until a background backup has ended (before a switch or restore).
void WaitForBackgroundBackup();

// Test hook: called at each step of a restore's exchange with its number.
void SetRestoreStepHookForTest(std::function<void(int step)> hook);

}  // namespace korva
