// 帳票_出面月報: the man-days of a period for every trade of the work-log
// format into a working copy of "Efrm" (sheet 出面月報, block A1:J73): the
// period's and the cumulative man-days, the last contractor and work of the
// period, vehicles, and the trades outside the format in row 71.
#pragma once

#include <string>

#include "common/tou.h"
#include "reports/report_run.h"

namespace korva::帳票_出面月報 {

// The whole run for the days `from` to `to` ("yyyy/mm/dd"); every outcome
// is shown to the user.
reports::RunResult OutputReport(const std::string& from, const std::string& to, const Tou& tou,
                                const reports::ReportOptions& options = {});
// Fills the open working workbook; false after its message was shown.
[[nodiscard]] bool SetReportData(xlsx::Workbook& wb, const std::string& from, const std::string& to,
                                 const Tou& tou);

}  // namespace korva::帳票_出面月報
