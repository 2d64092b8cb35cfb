// 帳票_作業日誌: one day of the work log of a building into a working copy
// of "Afrm" (sheet 作業日誌, block A1:J73): the format's trades with the
// day's and the cumulative man-days, contractors, work and vehicles, the
// completed works, memos, main works, weather and temperatures.
#pragma once

#include <string>

#include "common/tou.h"
#include "reports/report_run.h"

namespace korva::帳票_作業日誌 {

// The whole run; every outcome is shown to the user. The day is the
// management row's last recorded day unless the options name one.
reports::RunResult OutputReport(const Tou& tou, const reports::ReportOptions& options = {});
// Fills the open working workbook; false after its message was shown. An
// empty day means the management row's.
[[nodiscard]] bool SetReportData(xlsx::Workbook& wb, const Tou& tou, const std::string& day = {});

}  // namespace korva::帳票_作業日誌
