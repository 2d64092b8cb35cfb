/*
 * Checks and runs the three period reports for the command line. CheckPeriodArgs validates the
 * range and the day-labour limits. RunPeriodReport runs the matching report and collects the full
 * paths of the files it made, for the caller to print.
 */
#include "tools/cli_report_period.h"

#include <filesystem>

#include "reports/attendance_report.h"
#include "reports/attendance_summary_report.h"
#include "reports/day_labour_report.h"

namespace korva::cli {

namespace fs = std::filesystem;

bool IsPeriodKind(const std::string& kind) {
  return kind == "attendance-summary" || kind == "attendance" || kind == "day-labour";
}

std::string CheckPeriodArgs(const std::string& kind, const std::string& from, const std::string& to,
                            const std::string& out, bool pdf) {
  if (from.empty() || to.empty()) return kind + " needs --from yyyy/mm/dd and --to yyyy/mm/dd";
  // A textual comparison, which orders zero-padded yyyy/mm/dd dates by date: 2024/03/01 sorts
  // before 2024/11/30.
  if (to < from) return "--from " + from + " lies after --to " + to;
  if (kind == "day-labour") {
    if (pdf) return "day-labour makes workbooks only (no --pdf)";
    std::error_code ec;
    // The error code keeps a missing or unreadable path from throwing; either way it is refused.
    if (!out.empty() && !fs::is_directory(out, ec))
      return "day-labour takes an existing folder as --out";
  }
  return {};
}

reports::RunResult RunPeriodReport(const std::string& kind, const std::string& from,
                                   const std::string& to, const Tou& tou,
                                   const reports::ReportOptions& options,
                                   std::vector<std::string>& produced) {
  produced.clear();
  if (kind == "day-labour") {
    std::vector<std::string> names;
    const reports::RunResult r = 帳票_常傭月報::OutputReport(from, to, tou, options, names);
    // The report returns bare file names, which are joined to the output folder it used.
    const fs::path folder = 帳票_常傭月報::OutputFolder(options);
    for (const std::string& name : names)
      produced.push_back((folder / name).string());
    return r;
  }
  const bool summary = kind == "attendance-summary";
  const reports::RunResult r = summary ? 帳票_出面月報::OutputReport(from, to, tou, options)
                                       : 帳票_出面報告書::OutputReport(from, to, tou, options);
  // On a failure nothing is listed.
  if (r != reports::RunResult::Done) return r;
  const std::string book = options.outPath.empty()
                               ? reports::WorkingFilePath(summary ? "期間集計" : "出面報告書")
                               : options.outPath;
  produced.push_back(options.pdf ? reports::PdfPath(book, options) : book);
  return r;
}

}  // namespace korva::cli
