/*
 * Runs the instruction, worklog and period reports from the command line. Report sends the site
 * kinds to ReportSite; otherwise it parses the arguments into a Request, picks the product folder
 * and connects through its Korva.ini path. It then finds the building, fills ReportOptions from
 * the request, runs the chosen report, closes DataDb and MasterDb, and prints the path of each
 * file made. The building lookup and the ready check use the open connection, and both databases
 * are closed before the exit status is chosen.
 */
#include "tools/cli_report.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/services.h"
#include "common/tou.h"
#include "data/app_sql.h"
#include "data/engine/value.h"
#include "reports/instruction_report.h"
#include "reports/worklog_report.h"
#include "tools/cli_common.h"
#include "tools/cli_report_period.h"
#include "tools/cli_report_site.h"

namespace korva::cli {

namespace {

int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "korva-cli report: %s\n", why.c_str());
  std::fputs(
      "usage: korva-cli report KIND [--product PRODUCT_DIR] [--building N]\n"
      "                        [--from yyyy/mm/dd --to yyyy/mm/dd] [--out FILE] [--pdf] [--yes]\n"
      "  KIND: instruction [--cover]     作業指示書 (with --cover: opens on the cover)\n"
      "        worklog [--day yyyy/mm/dd] 作業日誌 of the day (default: the last recorded day)\n"
      "        attendance-summary | attendance | day-labour --from D --to D\n"
      "                                   作業集計表, 出面報告書, 常傭月報 (--out: a folder)\n"
      "exit: 0 done, 1 failed, 2 usage error, 3 answered No (use --yes)\n",
      stderr);
  return kUsage;
}

// The parsed command line. building stays empty without --building and is read as 0 later; cover
// and day are only declared as options for the kinds that take them.
struct Request {
  std::string kind;
  std::string product;
  std::optional<int> building;
  std::string from, to;
  std::string out;
  bool pdf = false;
  bool yes = false;
  bool cover = false;
  std::string day;
};

// Parses the arguments; an empty text when they are good, else why not.
std::string Parse(const std::vector<std::string>& args, Request& rq) {
  if (args.empty()) return "no report kind given";
  rq.kind = args[0];
  // The kind is checked before the options are built, since the option set depends on it.
  if (rq.kind != "instruction" && rq.kind != "worklog" && !IsPeriodKind(rq.kind))
    return "unknown report kind '" + rq.kind + "'";
  Options options;
  options.Flag("--pdf", rq.pdf)
      .Flag("--yes", rq.yes)
      .Text("--product", rq.product, "a folder")
      .Text("--out", rq.out, "a file")
      .Building([&rq](int n) { rq.building = n; })
      .Day("--from", rq.from)
      .Day("--to", rq.to);
  if (rq.kind == "instruction") options.Flag("--cover", rq.cover);
  if (rq.kind == "worklog") options.Day("--day", rq.day);
  // Options are read from index 1 on, past the kind, and " for KIND" is passed along with them.
  if (const std::string why = options.Parse(args, 1, " for " + rq.kind); !why.empty()) return why;
  if (IsPeriodKind(rq.kind)) return CheckPeriodArgs(rq.kind, rq.from, rq.to, rq.out, rq.pdf);
  // --from and --to are declared for every kind, so the kinds without a period refuse them here.
  if (!rq.from.empty() || !rq.to.empty()) return rq.kind + " takes no period (--from, --to)";
  return {};
}

}  // namespace

int Report(const std::vector<std::string>& args) {
  // Site kinds such as construction are routed before Parse, which would reject them as unknown.
  if (!args.empty() && IsSiteReport(args[0])) return ReportSite(args);
  Request rq;
  if (const std::string why = Parse(args, rq); !why.empty()) return Usage(why);
  CliServices services(rq.yes);
  std::string why;
  const std::string product = ChosenProduct(rq.product, why);
  if (product.empty()) return Usage(why);
  if (!Connect(IniPath(product))) return kFailed;
  Tou tou;
  if (!FindTou(rq.building.value_or(0), tou) || !CheckReady(rq.kind)) return kFailed;

  reports::ReportOptions options;
  options.templateFolder = SystemFolder(product);
  options.open = false;
  options.pdf = rq.pdf;
  options.day = rq.day;
  // With --pdf and an --out ending in .pdf, the file names the PDF. Otherwise --out names the
  // workbook: --out a.xlsx --pdf keeps a.xlsx, and its PDF path is derived later by PdfPath.
  if (rq.pdf && std::filesystem::path(rq.out).extension() == ".pdf")
    options.pdfPath = rq.out;
  else
    options.outPath = rq.out;

  reports::RunResult result;
  std::vector<std::string> produced;
  if (IsPeriodKind(rq.kind))
    result = RunPeriodReport(rq.kind, rq.from, rq.to, tou, options, produced);
  else if (rq.kind == "instruction")
    result = 帳票_作業指示書::PrintSijisyo(tou, rq.cover, options);
  else
    result = 帳票_作業日誌::OutputReport(tou, options);
  // Both databases are closed once the report has run, before its result is judged.
  DataDb.Close();
  MasterDb.Close();
  // A No is reported whether the report returned Declined or a question was declined through the
  // CliServices.
  if (result == reports::RunResult::Declined || services.Declined()) return kDeclined;
  if (result != reports::RunResult::Done) return kFailed;
  if (IsPeriodKind(rq.kind)) {
    for (const std::string& path : produced)
      std::printf("%s\n", path.c_str());
    return kDone;
  }
  // Without --out the workbook is the working file named after the kind.
  const std::string book =
      options.outPath.empty()
          ? reports::WorkingFilePath(rq.kind == "instruction" ? "コルバ" : "作業日報")
          : options.outPath;
  std::printf("%s\n", options.pdf ? reports::PdfPath(book, options).c_str() : book.c_str());
  return kDone;
}

}  // namespace korva::cli
