// korva-cli: the maintenance tools of the program, run headless.
//
//   korva-cli blank-db DIR
//   korva-cli demo-site PRODUCT_DIR [--name NAME] [--months N] [--last-day yyyy/mm/dd]
//   korva-cli --help
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "data/app_state.h"
#include "data/demo_site.h"
#include "data/engine/errinfo.h"
#include "tools/cli_backup.h"
#include "tools/cli_history.h"
#include "tools/cli_log.h"
#include "tools/cli_pg.h"
#include "tools/cli_report.h"

namespace {

// One text serves both as the help on the standard output and as the usage on the error output.
constexpr const char* kUsage =
    "usage:\n"
    "  korva-cli blank-db DIR\n"
    "      blank Nippou.accdb and Master.accdb in DIR\n"
    "  korva-cli demo-site PRODUCT_DIR [--name NAME] [--months N] [--last-day yyyy/mm/dd]\n"
    "      [--server postgresql://[user@]host[:port]/db?site=NAME]\n"
    "      a demo site NAME (default デモ作業所) with N months (default 3) of log up to\n"
    "      the last day (default yesterday) in the product folder PRODUCT_DIR; its\n"
    "      SYSTEM folder should hold the report templates of a build\n"
    "      (build/コルバ/SYSTEM)\n"
    "  korva-cli report KIND [--product PRODUCT_DIR] [--building N]\n"
    "                   [--from yyyy/mm/dd --to yyyy/mm/dd] [--out FILE] [--pdf] [--yes]\n"
    "      a report of the site named in PRODUCT_DIR/SYSTEM/Korva.ini; KIND is\n"
    "      instruction [--cover] or worklog [--day yyyy/mm/dd], or with --from and --to\n"
    "      attendance-summary, attendance or day-labour (--out: a folder)\n"
    "      or, filling the site's own workbook in place, construction or free-form\n"
    "      (--from and --to required) or completion [--file PATH]\n"
    "  korva-cli chart [--from yyyy/mm/dd] [--to yyyy/mm/dd] [--building N]\n"
    "                  [--by work-type|trade] [--unit day|week|month] --out FILE.png|.pdf\n"
    "      the man-day chart of the site named in PRODUCT_DIR/SYSTEM/Korva.ini\n"
    "      (--product PRODUCT_DIR), drawn without a display\n"
    "  korva-cli log get --day yyyy/mm/dd --building N [--trade KOU:SYO]\n"
    "  korva-cli log set --day yyyy/mm/dd --building N --trade KOU:SYO FIELD=VALUE...\n"
    "                    [--seen 版]\n"
    "  korva-cli log import FILE.csv\n"
    "      the work log of the site named in PRODUCT_DIR/SYSTEM/Korva.ini (--product\n"
    "      PRODUCT_DIR) as tab-separated text with each row's 版, saved field by field\n"
    "      as the daily input saves, or a CSV file imported whole or not at all;\n"
    "      exit 4 when another PC saved first (nothing saved)\n"
    "  korva-cli backup PRODUCT_DIR\n"
    "      a verified backup of the site named in PRODUCT_DIR/SYSTEM/Korva.ini (a server\n"
    "      site: a verified pg-export into 作業所/<site>/BACKUP/<stamp>)\n"
    "  korva-cli verify FILE|BACKUP_DIR|SERVER_SITE...\n"
    "      integrity and table check of database files or backups, or the tables of a\n"
    "      server site (postgresql://host[:port]/db?site=NAME); exit 1 on a fault\n"
    "  korva-cli restore PRODUCT_DIR BACKUP_DIR\n"
    "      restores one of that site's verified backups (with the program closed)\n"
    "  korva-cli pg-import SITE_DIR CONNINFO [--site NAME]\n"
    "      copies a site's pair into a new site of a PostgreSQL server in one\n"
    "      transaction, proved by per-table digests; nothing is kept on a fault\n"
    "  korva-cli pg-export CONNINFO SITE OUT_DIR\n"
    "      writes a server site as a new pair from one snapshot, proved by digests\n"
    "  korva-cli history [--product PRODUCT_DIR] [--day D] [--from D --to D]\n"
    "                    [--building N] [--trade KOU:SYO] [--csv]\n"
    "      the site's changes, newest first (days: the log's days changed)\n"
    "  korva-cli --help\n";

// Wrong arguments: the usage on the error output, exit code 2.
int Usage() {
  std::fputs(kUsage, stderr);
  return 2;
}

// Asked for: the usage on the standard output, exit code 0.
int Help() {
  std::fputs(kUsage, stdout);
  return 0;
}

// It is tested on every argument, so a help flag anywhere wins over the verb.
bool IsHelp(const std::string& arg) {
  return arg == "--help" || arg == "-h";
}

// Report templates and sample workbooks that a build writes into SYSTEM.
constexpr const char* kTemplates[] = {"Afrm.xlsx",          "Bfrm.xlsx",       "Dfrm.xlsx",
                                      "Efrm.xlsx",          "出面報告書.xlsx", "工事報告書.xlsx",
                                      "工事完了報告会.xlsx"};

// Names the templates missing in PRODUCT_DIR/SYSTEM on the error output;
// false when any is missing.
bool CheckTemplates(const std::string& productDir) {
  namespace fs = std::filesystem;
  // The templates are looked for in the SYSTEM folder of the given product folder.
  const fs::path system = fs::path(productDir) / "SYSTEM";
  std::string missing;
  for (const char* name : kTemplates) {
    std::error_code ec;
    // Each missing name is appended, joined by commas. The error code keeps an unreadable entry
    // from throwing, and such an entry counts as missing.
    if (!fs::exists(system / name, ec)) missing += std::string(missing.empty() ? "" : ", ") + name;
  }
  if (missing.empty()) return true;
  std::fprintf(stderr,
               "korva-cli: demo-site: %s lacks the report templates %s; the site is made, but\n"
               "  its sample workbooks and the reports need them: build the program\n"
               "  (cmake --build build writes them into build/コルバ/SYSTEM) and copy them\n"
               "  into %s, or make the demo site in build/コルバ\n",
               system.string().c_str(), missing.c_str(), system.string().c_str());
  return false;
}

// Prints the number, description and source held by korva::Err() under the verb's name, and gives
// exit status 1.
int Failure(const char* what) {
  const auto& e = korva::Err();
  std::fprintf(stderr, "korva-cli: %s: #%ld %s (%s)\n", what, e.number, e.description.c_str(),
               e.source.c_str());
  return 1;
}

// args[0] is the product folder; the rest are option and value pairs, read from index 1.
int DemoSite(const std::vector<std::string>& args) {
  if (args.empty()) return Usage();
  korva::DemoOptions opt;
  for (size_t i = 1; i < args.size(); ++i) {
    // Every option needs a following value, so a trailing option is a usage error.
    if (i + 1 >= args.size()) return Usage();
    const std::string& v = args[i + 1];
    // Values are taken as given. --months goes through atoi, so a non-number becomes 0 and is
    // refused by the range check below.
    if (args[i] == "--name")
      opt.name = v;
    else if (args[i] == "--months")
      opt.months = std::atoi(v.c_str());
    else if (args[i] == "--last-day")
      opt.lastDay = v;
    else if (args[i] == "--server")
      opt.server = v;
    else
      return Usage();
    // Skips the value just read.
    ++i;
  }
  // Months must lie in 1 to 240, and the name must be a single folder name: no slash or backslash,
  // and not . or ..
  if (opt.months < 1 || opt.months > 240 || opt.name.empty() ||
      opt.name.find_first_of("/\\") != std::string::npos || opt.name == "." || opt.name == "..")
    return Usage();
  (void)CheckTemplates(args[0]);
  if (!korva::MakeDemoSite(args[0], opt)) return Failure("demo-site");
  // The path printed is korva::DataDbPath as it stands after MakeDemoSite.
  std::printf("demo site: %s\n", korva::DataDbPath.c_str());
  return 0;
}

// korva-cli chart: korva-chart beside this program, run in its place with
// the same arguments (the chart needs Qt Charts; korva-cli links no Qt).
int Chart(char** argv) {
  // The program's own path comes from /proc/self/exe. If that link cannot be read, argv[0] is
  // used, so korva-chart is looked for in the same folder either way.
  std::error_code ec;
  const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  const std::string chart =
      (ec ? std::filesystem::path(argv[0]) : self).parent_path() / "korva-chart";
  std::vector<char*> chartArgv{const_cast<char*>(chart.c_str())};
  // Starts at argv + 2, past the program name and the word chart, so korva-chart receives only the
  // chart options.
  for (char** a = argv + 2; *a != nullptr; ++a)
    chartArgv.push_back(*a);
  // execv needs a null-terminated argument list.
  chartArgv.push_back(nullptr);
  ::execv(chart.c_str(), chartArgv.data());
  // execv replaces this process and returns only on failure, so reaching here means korva-chart
  // could not be started.
  std::fprintf(stderr, "korva-cli: chart: cannot run %s (%s)\n", chart.c_str(),
               std::strerror(errno));
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  // With no arguments the usage goes to the error output with status 2.
  if (args.empty()) return Usage();
  // help as a verb shows the help, as --help does.
  if (args[0] == "help") return Help();
  for (const std::string& arg : args)
    if (IsHelp(arg)) return Help();
  std::string cmd = args[0];
  // The verb is removed so each handler sees only its own arguments.
  args.erase(args.begin());
  if (cmd == "blank-db") {
    if (args.size() != 1) return Usage();
    if (!korva::MakeBlankDatabases(args[0])) return Failure("blank-db");
    return 0;
  }
  if (cmd == "demo-site") return DemoSite(args);
  if (cmd == "report") return korva::cli::Report(args);
  // Chart gets the untouched argv because it rebuilds the list for korva-chart from argv + 2.
  if (cmd == "chart") return Chart(argv);
  if (cmd == "history") return korva::cli::History(args);
  if (cmd == "log") return korva::cli::Log(args);
  // A negative status means the verb is not theirs, so only a non-negative one ends the program
  // here.
  if (int rc = korva::cli::RunBackupVerb(cmd, args); rc >= 0) return rc;
  if (int rc = korva::cli::RunPgVerb(cmd, args); rc >= 0) return rc;
  // Any verb left over is a usage error.
  return Usage();
}
