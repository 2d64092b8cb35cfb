// The site's backups from the command line:
//
//   korva-cli backup PRODUCT_DIR              back up the site named in Korva.ini
//   korva-cli verify FILE|BACKUP_DIR...       integrity and table check, exit 1 on any fault;
//                                             per table the rows and their digest
//   korva-cli restore PRODUCT_DIR BACKUP_DIR  restore one of that site's backups
//
// Run restore with the program closed: the files are exchanged under it. A
// site whose files are damaged is restored too; its files are kept beside
// the restored ones as <file>.damaged-<stamp>.
#include "tools/cli_backup.h"

#include <cstdio>
#include <filesystem>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/sjis.h"
#include "data/engine/errinfo.h"
#include "data/engine/file_backup.h"
#include "data/site_backup.h"
#include "data/table_digest.h"

namespace korva::cli {

namespace fs = std::filesystem;

namespace {

int Usage() {
  std::fputs(
      "usage:\n"
      "  korva-cli backup PRODUCT_DIR\n"
      "  korva-cli verify FILE|BACKUP_DIR...\n"
      "  korva-cli restore PRODUCT_DIR BACKUP_DIR\n",
      stderr);
  return 2;
}

int Fault(const std::string& verb, const std::string& text) {
  std::fprintf(stderr, "korva-cli %s: %s\n", verb.c_str(), text.c_str());
  return 1;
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

int Backup(const std::vector<std::string>& args) {
  if (args.size() != 1) return Usage();
  std::string data, master, problem;
  if (!SitePair(args[0], data, master, problem)) return Fault("backup", problem);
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

int RunBackupVerb(const std::string& verb, const std::vector<std::string>& args) {
  if (verb == "backup") return Backup(args);
  if (verb == "verify") return Verify(args);
  if (verb == "restore") return Restore(args);
  return -1;
}

}  // namespace korva::cli
