// 帳票_常傭月報: the day-labour entries (常傭) of a period, one workbook per
// trade and calendar month made from "Dfrm" (sheet 常傭月報, block A1:Q52)
// and saved beside the data file as "常傭_<trade>_<yyyymm>.xlsx".
#pragma once

#include <string>
#include <vector>

#include "common/tou.h"
#include "reports/report_run.h"

namespace korva::帳票_常傭月報 {

// The whole run for the days `from` to `to`. `created` receives the names
// of the workbooks saved, in order; when there is none the run shows the
// no-target warning. The caller lists them (D020_常傭月報). A named output
// file of the options is taken as the folder for the workbooks.
reports::RunResult OutputReport(const std::string& from, const std::string& to, const Tou& tou,
                                const reports::ReportOptions& options,
                                std::vector<std::string>& created);
// Makes the workbooks; Failed after its message was shown, Declined when
// the overwrite question was not answered Yes (nothing is written then).
reports::RunResult SetReportData(const std::string& from, const std::string& to, const Tou& tou,
                                 const reports::ReportOptions& options,
                                 std::vector<std::string>& created);

// The folder the workbooks go to: the options' folder, else the folder of
// the open data file.
std::string OutputFolder(const reports::ReportOptions& options);
// A trade name as a part of a file name: characters a file name cannot hold
// become "_".
std::string FileNamePart(const std::string& name);

}  // namespace korva::帳票_常傭月報
