// korva-cli report for the period reports: attendance-summary (作業集計表),
// attendance (出面報告書) and day-labour (常傭月報), each for --from … --to.
// The stored period of the period dialog is left as it is.
#pragma once

#include <string>
#include <vector>

#include "common/tou.h"
#include "reports/report_run.h"

namespace korva::cli {

bool IsPeriodKind(const std::string& kind);
// Why the arguments of a period kind do not fit ("" when they do).
std::string CheckPeriodArgs(const std::string& kind, const std::string& from, const std::string& to,
                            const std::string& out, bool pdf);
// Runs the kind; `produced` receives the paths of the files made.
reports::RunResult RunPeriodReport(const std::string& kind, const std::string& from,
                                   const std::string& to, const Tou& tou,
                                   const reports::ReportOptions& options,
                                   std::vector<std::string>& produced);

}  // namespace korva::cli
