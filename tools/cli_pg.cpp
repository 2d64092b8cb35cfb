/*
 * Runs the pg-import and pg-export verbs of korva-cli: RunPgVerb sends each verb to its handler.
 * Each handler checks the argument count, splits the connection text, and runs PgImport or
 * PgExport. It prints PgCheckText's per-table comparison whenever any table was compared. Import
 * takes its Access pair either from a site folder holding Nippou.accdb or from the DB section of a
 * product folder's Korva.ini.
 */
#include "tools/cli_pg.h"

#include <cstdio>
#include <filesystem>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "data/engine/errinfo.h"
#include "data/server_site.h"
#include "tools/cli_backup.h"

namespace korva::cli {

namespace fs = std::filesystem;

namespace {

int Usage() {
  return VerbUsage(
      "  korva-cli pg-import SITE_DIR CONNINFO [--site NAME]\n"
      "  korva-cli pg-export CONNINFO SITE OUT_DIR\n");
}

int Fault(const std::string& verb, const std::string& text) {
  return VerbFault(verb, text);
}

// The pair of a site folder, or the one a product folder's settings name.
bool PairOf(const std::string& dir, std::string& data, std::string& master, std::string& problem) {
  // A folder holding Nippou.accdb is the site itself, and Master.accdb is taken from beside it
  // without checking. Only when Nippou.accdb is missing are the settings read, and settings whose
  // data names a server site are refused.
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    problem = "フォルダが見つかりません: " + dir;
    return false;
  }
  const fs::path nippou = fs::path(dir) / "Nippou.accdb";
  if (fs::exists(nippou, ec)) {
    data = nippou.string();
    master = (fs::path(dir) / "Master.accdb").string();
    return true;
  }
  const std::string ini = IniPath(dir);
  if (fs::exists(ini, ec) && GetIniString("DB", "Data", ini, data) &&
      GetIniString("DB", "Master", ini, master)) {
    if (IsServerSiteText(data)) {
      problem = "この製品フォルダの作業所は既にサーバーにあります: " + data;
      return false;
    }
    return true;
  }
  problem = "Nippou.accdb も Korva.ini もありません: " + dir;
  return false;
}

int Import(const std::vector<std::string>& args) {
  // Accepts two arguments, or four with --site as the third.
  if (args.size() != 2 && !(args.size() == 4 && args[2] == "--site")) return Usage();
  std::string data, master, problem, conninfo, site;
  if (!PairOf(args[0], data, master, problem)) return Fault("pg-import", problem);
  if (!PgSplitConnInfo(args[1], conninfo, site, problem)) return Fault("pg-import", problem);
  // The site name comes from --site, else from the connection text, else from the folder of the
  // data file. For example, data C:/sites/A/Nippou.accdb gives A.
  if (args.size() == 4) site = args[3];
  if (site.empty()) site = fs::path(data).parent_path().filename().string();
  PgImportOptions options;
  options.siteName = site;
  PgMigrateResult result;
  const bool ok = PgImport(data, master, conninfo, options, result);
  // The table check is printed before a failure is reported, so differing tables show even when
  // nothing was registered.
  if (!result.tables.empty()) std::fputs(PgCheckText(result).c_str(), stdout);
  if (!ok) return Fault("pg-import", Err().description + " (何も登録していません)");
  std::printf("pg-import: %s -> %s (%s)\n", data.c_str(), result.site.c_str(),
              result.schema.c_str());
  return 0;
}

int Export(const std::vector<std::string>& args) {
  if (args.size() != 3) return Usage();
  std::string conninfo, site, problem;
  if (!PgSplitConnInfo(args[0], conninfo, site, problem)) return Fault("pg-export", problem);
  PgMigrateResult result;
  const bool ok = PgExport(conninfo, args[1], args[2], result);
  if (!result.tables.empty()) std::fputs(PgCheckText(result).c_str(), stdout);
  if (!ok) return Fault("pg-export", Err().description);
  std::printf("pg-export: %s -> %s\n", args[1].c_str(), args[2].c_str());
  return 0;
}

}  // namespace

std::string PgCheckText(const PgMigrateResult& result) {
  std::string text;
  for (const PgTableCheck& c : result.tables) {
    // An equal table prints one line marked ok. A differing one prints the source digest and then
    // the copy's.
    if (c.Equal()) {
      text += "  " + DigestLine(c.source) + "\tok\n";
    } else {
      text += "  " + DigestLine(c.source) + "\tsource\n";
      text += "  " + DigestLine(c.copy) + "\tcopy DIFFERENT\n";
    }
  }
  return text;
}

int RunPgVerb(const std::string& verb, const std::vector<std::string>& args) {
  if (verb == "pg-import") return Import(args);
  if (verb == "pg-export") return Export(args);
  // Returns -1 to tell the caller the verb is neither of these two.
  return -1;
}

}  // namespace korva::cli
