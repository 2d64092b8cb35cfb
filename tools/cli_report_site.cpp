/*
 * Runs the reports that fill the site's own workbooks: construction and free-form take a period
 * and a building, and completion takes an optional workbook path. ReportSite parses, connects
 * through the product's Korva.ini, checks the kind is ready, runs the report and closes both
 * databases. For construction and free-form the printed path is the workbook file name read from
 * the settings row after the report has run. For completion it is the --file path made absolute.
 */
#include "tools/cli_report_site.h"

#include <cstdio>
#include <filesystem>
#include <optional>

#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/services.h"
#include "common/text_trim.h"
#include "common/tou.h"
#include "data/app_sql.h"
#include "data/engine/value.h"
#include "reports/completion_report.h"
#include "reports/construction_report.h"
#include "reports/free_form_report.h"
#include "tools/cli_common.h"

namespace korva::cli {

namespace {

int Usage(const std::string& why) {
  if (!why.empty()) std::fprintf(stderr, "korva-cli report: %s\n", why.c_str());
  std::fputs(
      "usage: korva-cli report KIND [--product PRODUCT_DIR] [--yes]\n"
      "  KIND: construction --from yyyy/mm/dd --to yyyy/mm/dd [--building N]\n"
      "                         工事報告書: the site's construction report workbook\n"
      "        free-form --from yyyy/mm/dd --to yyyy/mm/dd [--building N]\n"
      "                         任意帳票: the free-form table of the site's workbook\n"
      "        completion [--file PATH]\n"
      "                         完了報告書: the site's completion workbook (or PATH)\n"
      "  The site's own workbook is filled in place; its path is printed.\n"
      "exit: 0 done, 1 failed, 2 usage error, 3 answered No (use --yes)\n",
      stderr);
  return kUsage;
}

struct Request {
  std::string kind;
  std::string product;
  std::optional<int> building;
  std::string from, to;
  std::string file;
  bool yes = false;
};

// Parses the arguments; an empty text when they are good, else why not.
std::string Parse(const std::vector<std::string>& args, Request& rq) {
  // at() relies on Report having sent only arguments whose first entry is a site kind.
  rq.kind = args.at(0);
  // Every kind but completion takes a period and a building.
  const bool period = rq.kind != "completion";
  Options options;
  options.Flag("--yes", rq.yes).Text("--product", rq.product, "a folder");
  if (period)
    options.Building([&rq](int n) { rq.building = n; }).Day("--from", rq.from).Day("--to", rq.to);
  else
    options.Text("--file", rq.file, "a workbook");
  if (const std::string why = options.Parse(args, 1, " for " + rq.kind); !why.empty()) return why;
  if (period && (rq.from.empty() || rq.to.empty())) return rq.kind + " needs --from and --to";
  // A textual comparison of yyyy/mm/dd dates; for completion both are empty and pass.
  if (rq.from > rq.to) return "--from is after --to";
  return {};
}

// The workbook named in the settings row.
std::string SettingsBook(std::string AppSql::SyokiSettei::*book) {
  // The member pointer picks which file-name column of the settings row is returned; a failed read
  // gives an empty text.
  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) return {};
  return TrimAsciiSpaces(settei.*book);
}

}  // namespace

bool IsSiteReport(const std::string& kind) {
  return kind == "construction" || kind == "free-form" || kind == "completion";
}

int ReportSite(const std::vector<std::string>& args) {
  Request rq;
  if (const std::string why = Parse(args, rq); !why.empty()) return Usage(why);
  CliServices services(rq.yes, "no workbook; name one with --file");
  std::string why;
  const std::string product = ChosenProduct(rq.product, why);
  if (product.empty()) return Usage(why);
  const std::string ini = IniPath(product);
  if (!Connect(ini) || !CheckReady(rq.kind)) return kFailed;

  // Failed stays when the building is not found, which then ends in kFailed.
  reports::RunResult result = reports::RunResult::Failed;
  std::string book;
  if (rq.kind == "completion") {
    std::error_code ec;
    // The path is made absolute against the current directory. Without --file, or if that fails,
    // the report gets an empty text.
    book = rq.file.empty() ? std::string() : std::filesystem::absolute(rq.file, ec).string();
    result = 帳票_完了報告書::OutputReport(book);
  } else {
    Tou tou;
    if (FindTou(rq.building.value_or(0), tou)) {
      if (rq.kind == "construction") {
        result = 帳票_工事報告書::OutputReport(rq.from, rq.to, tou, ini);
        // The file name comes from the settings row once the report has run.
        book = SettingsBook(&AppSql::SyokiSettei::工事報告書ファイル名);
      } else {
        result = 帳票_任意帳票::OutputReport(rq.from, rq.to, tou);
        book = SettingsBook(&AppSql::SyokiSettei::任意帳票ファイル名);
      }
    }
  }
  // Both databases are closed before the result is judged.
  DataDb.Close();
  MasterDb.Close();
  if (result == reports::RunResult::Declined) return kDeclined;
  if (result != reports::RunResult::Done) return kFailed;
  std::printf("%s\n", book.c_str());
  return kDone;
}

}  // namespace korva::cli
