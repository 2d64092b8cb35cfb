// 帳票_出面報告書: the site's own attendance workbook (named in the settings
// row) copied to the working file "出面報告書" and filled: for every item row
// of its sheet, the period's and the cumulative man-days of the trades the
// settings assign to it (職種.XL出面報告書, "C8" = the first item).
#pragma once

#include <string>

#include "common/tou.h"
#include "reports/report_run.h"

namespace korva::帳票_出面報告書 {

// The whole run for the days `from` to `to`; every outcome is shown to the
// user.
reports::RunResult OutputReport(const std::string& from, const std::string& to, const Tou& tou,
                                const reports::ReportOptions& options = {});
// Fills the open working workbook; false after its message was shown.
[[nodiscard]] bool SetReportData(xlsx::Workbook& wb, const std::string& from, const std::string& to,
                                 const Tou& tou);

// The first item row of the sheet and the number of the first item's code.
constexpr int kFirstItemRow = 7;
constexpr int kFirstCode = 8;

}  // namespace korva::帳票_出面報告書
