// The site's backups from the command line:
//
//   korva-cli backup PRODUCT_DIR              back up the site named in Korva.ini
//   korva-cli verify FILE|BACKUP_DIR...       integrity and table check, exit 1 on any fault;
//                                             per table the rows and their digest
//   korva-cli restore PRODUCT_DIR BACKUP_DIR  restore one of that site's backups
//
// A product folder whose settings name a server site (postgresql://…?site=…)
// backs up to 作業所/<site>/BACKUP/<stamp> by a verified export, restores by
// importing the backup as a new site and exchanging the names, and verify
// takes the server text itself (the digests of the live tables).
//
// Run restore with the program closed: the files are exchanged under it. A
// site whose files are damaged is restored too; its files are kept beside
// the restored ones as <file>.damaged-<stamp>.
#include "tools/cli_backup.h"

#include <cstdio>
#include <ctime>
#include <filesystem>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/sjis.h"
#include "data/engine/errinfo.h"
#include "data/engine/file_backup.h"
#include "data/pg_migrate.h"
#include "data/server_site.h"
#include "data/site_backup.h"
#include "data/table_digest.h"

namespace korva::cli {

namespace fs = std::filesystem;

namespace {

int Usage() {
  return VerbUsage(
      "  korva-cli backup PRODUCT_DIR\n"
      "  korva-cli verify FILE|BACKUP_DIR|SERVER_SITE...\n"
      "  korva-cli restore PRODUCT_DIR BACKUP_DIR\n");
}

int Fault(const std::string& verb, const std::string& text) {
  return VerbFault(verb, text);
}

// The site's pair named in the product folder's Korva.ini.
bool SitePair(const std::string& product, std::string& data, std::string& master,
              std::string& problem) {
  std::error_code ec;
  if (!fs::is_directory(product, ec)) {
    problem = "製品フォルダが見つかりません: " + product;
    return false;
  }
  const std::string ini = IniPath(product);
  if (!GetIniString("DB", "Data", ini, data)) {
    problem = "INIファイルのData名の取得に失敗しました. (" + ini + ")";
    return false;
  }
  if (!GetIniString("DB", "Master", ini, master)) {
    problem = "INIファイルのMaster名の取得に失敗しました. (" + ini + ")";
    return false;
  }
  return true;
}

// A server site's backups lie where a file site's would: in the product
// folder's 作業所/<site name>/BACKUP.
fs::path ServerBackupFolder(const std::string& product, const std::string& site) {
  return fs::path(PathNoCase(product, "作業所")) / site / "BACKUP";
}

std::string StampNow() {
  const std::time_t now = std::time(nullptr);
  std::tm tm{};
  localtime_r(&now, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
  return buf;
}

// The server and site of a settings file's server text.
bool ServerOf(const std::string& text, std::string& conninfo, std::string& site,
              std::string& problem) {
  return PgSplitConnInfo(text, conninfo, site, problem);
}

// A verified export of the server site into its BACKUP folder.
int ServerBackup(const std::string& product, const std::string& text) {
  std::string conninfo, site, problem;
  if (!ServerOf(text, conninfo, site, problem)) return Fault("backup", problem);
  const fs::path root = ServerBackupFolder(product, site);
  std::error_code ec;
  fs::create_directories(root, ec);
  if (ec) return Fault("backup", "バックアップのフォルダを作成できません: " + root.string());
  std::string stamp = StampNow();
  for (int n = 2; fs::exists(root / stamp, ec); ++n)
    stamp = StampNow() + "-" + std::to_string(n);
  PgMigrateResult result;
  if (!PgExport(conninfo, site, (root / stamp).string(), result))
    return Fault("backup", "バックアップに失敗しました. " + Err().description);
  std::printf("backup: %s (%s)\n", (root / stamp).string().c_str(), site.c_str());
  return 0;
}

int ServerRestore(const std::string& product, const std::string& text, const std::string& from) {
  std::string conninfo, site, problem;
  if (!ServerOf(text, conninfo, site, problem)) return Fault("restore", problem);
  std::error_code ec;
  const fs::path want = fs::weakly_canonical(ServerBackupFolder(product, site), ec);
  fs::path backup = fs::weakly_canonical(fs::path(from), ec);
  if (backup.filename().empty()) backup = backup.parent_path();
  if (backup.parent_path() != want)
    return Fault("restore",
                 "現在の作業所のバックアップではありません: " + from + " (" + want.string() + ")");
  std::vector<TableDigest> digests;
  if (!DigestFile((backup / "Nippou.accdb").string(), digests) ||
      !DigestFile((backup / "Master.accdb").string(), digests))
    return Fault("restore", "バックアップを読めません: " + Err().description);
  std::string keptAs;
  PgMigrateResult result;
  if (!PgRestore(conninfo, site, backup.string(), StampNow(), keptAs, result))
    return Fault("restore", "復元に失敗しました. " + Err().description);
  std::printf("restored: %s -> %s (%s)\nreplaced site kept on the server as: %s\n", from.c_str(),
              site.c_str(), result.schema.c_str(), keptAs.c_str());
  return 0;
}

int Backup(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  std::string data, master, problem;
  if (!SitePair(args[0], data, master, problem)) return Fault("backup", problem);
  if (IsServerSiteText(data)) return ServerBackup(args[0], data);
  if (!FinishPendingRestore(data, master)) return Fault("backup", Err().description);
  BackupInfo made;
  if (!BackupSiteFiles(data, master, "manual", &made))
    return Fault("backup", "バックアップに失敗しました. " + Err().description);
  std::printf("backup: %s (%s - %s)\n", made.folder.c_str(), made.firstDay.c_str(),
              made.lastDay.c_str());
  return 0;
}

// Per table of a file (or of both files of a backup folder): its rows and
// their digest, so two copies of a site can be compared table by table.
bool DigestText(const std::string& path, std::string& text, std::string& problem) {
  std::error_code ec;
  std::vector<std::string> files = {path};
  if (fs::is_directory(path, ec))
    files = {(fs::path(path) / "Nippou.accdb").string(),
             (fs::path(path) / "Master.accdb").string()};
  for (const std::string& file : files) {
    std::vector<TableDigest> digests;
    if (!DigestFile(file, digests)) {
      problem = "ダイジェストを計算できません: " + Err().description;
      return false;
    }
    if (files.size() > 1) text += "  " + fs::path(file).filename().string() + "\n";
    for (const TableDigest& d : digests)
      text += "  " + DigestLine(d) + "\n";
  }
  return true;
}

int Verify(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  int status = 0;
  for (const std::string& path : args) {
    std::string problem;
    bool ok;
    std::error_code ec;
    if (IsServerSiteText(path)) {
      // A server site: the digests of its live tables.
      std::string conninfo, site, digests;
      std::vector<TableDigest> tables;
      ok = PgSplitConnInfo(path, conninfo, site, problem) &&
           (PgSiteDigests(conninfo, site, tables) || (problem = Err().description, false));
      for (const TableDigest& d : tables)
        digests += "  " + DigestLine(d) + "\n";
      if (ok) {
        std::printf("%s: ok\n%s", path.c_str(), digests.c_str());
      } else {
        std::printf("%s: %s\n", path.c_str(), problem.c_str());
        status = 1;
      }
      continue;
    }
    if (fs::is_directory(path, ec)) {
      BackupInfo info;
      ok = VerifyBackup(path, info, problem);
    } else {
      // A master holds the trades and the format, a data file the settings
      // row; a file of another name passes as either.
      const std::string name = fs::path(path).filename().string();
      const std::vector<std::string> dataTables = {"初期設定"};
      const std::vector<std::string> masterTables = {"職種", "作業日誌書式"};
      if (EqualsNoCase(name, "Master.accdb")) {
        ok = engine::CheckDatabaseFile(path, masterTables, problem);
      } else if (EqualsNoCase(name, "Nippou.accdb")) {
        ok = engine::CheckDatabaseFile(path, dataTables, problem);
      } else {
        ok = engine::CheckDatabaseFile(path, dataTables, problem) ||
             (problem.starts_with("テーブルがありません") &&
              engine::CheckDatabaseFile(path, masterTables, problem));
      }
    }
    std::string digests;
    if (ok) ok = DigestText(path, digests, problem);
    if (ok) {
      std::printf("%s: ok\n%s", path.c_str(), digests.c_str());
    } else {
      std::printf("%s: %s\n", path.c_str(), problem.c_str());
      status = 1;
    }
  }
  return status;
}

int Restore(const std::vector<std::string>& args) {
  if (args.size() != 2) return Usage();
  std::string data, master, problem;
  if (!SitePair(args[0], data, master, problem)) return Fault("restore", problem);
  if (IsServerSiteText(data)) return ServerRestore(args[0], data, args[1]);
  std::error_code ec;
  const fs::path want = fs::weakly_canonical(BackupFolderOf(SiteFolderOf(data)), ec);
  fs::path backup = fs::weakly_canonical(fs::path(args[1]), ec);
  if (backup.filename().empty()) backup = backup.parent_path();
  const fs::path got = backup.parent_path();
  if (got != want)
    return Fault("restore", "現在の作業所のバックアップではありません: " + args[1] + " (" +
                                want.string() + ")");
  RestoreResult r;
  if (!RestoreSiteFiles(data, master, args[1], &r)) {
    if (r.pending)
      return Fault("restore", "復元を完了できませんでした. " + Err().description +
                                  " (次にこの作業所を開くときに完了します)");
    return Fault("restore", "復元に失敗しました. " + Err().description);
  }
  std::printf("restored: %s\n", args[1].c_str());
  if (!r.safetyBackup.empty()) std::printf("replaced pair backed up: %s\n", r.safetyBackup.c_str());
  if (!r.setAside.empty()) std::printf("damaged pair (%s) set aside:\n", r.damage.c_str());
  for (const std::string& copy : r.setAside)
    std::printf("  %s\n", copy.c_str());
  return 0;
}

}  // namespace

int VerbFault(const std::string& verb, const std::string& text) {
  std::fprintf(stderr, "korva-cli %s: %s\n", verb.c_str(), text.c_str());
  return 1;
}

int VerbUsage(const char* lines) {
  std::fputs("usage:\n", stderr);
  std::fputs(lines, stderr);
  return 2;
}

int RunBackupVerb(const std::string& verb, const std::vector<std::string>& args) {
  if (verb == "backup") return Backup(args);
  if (verb == "verify") return Verify(args);
  if (verb == "restore") return Restore(args);
  return -1;
}

}  // namespace korva::cli
