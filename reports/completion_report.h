// 帳票_完了報告書: for the completion report meeting, the man-days of the
// whole works by trade into the free-form workbook the site keeps (settings
// row: 任意帳票ファイル名), filled in place: the productivity table (歩掛り:
// work type, trade, days, man-days and machines per trade, with totals) into
// Q3:X102 of the sheet "歩掛り", and each mapped trade's total man-days (職種
// XL任意帳票, "B7" = row 7) into E5:E35 of the free-form sheet
// (任意帳票シート名).
#pragma once

#include <string>

#include "reports/report_run.h"
#include "reports/xlsx/xlsx.h"

namespace korva::帳票_完了報告書 {

// The whole run; every outcome is shown to the user. `path` names the
// workbook (empty: the settings row's) and receives the one filled; when
// the workbook is missing, the user chooses it in the file dialog.
reports::RunResult OutputReport(std::string& path);
// The productivity table into the open workbook; false after its message.
[[nodiscard]] bool SetBugakari(xlsx::Workbook& wb);
// The trades' total man-days into the free-form sheet; false after its
// message.
[[nodiscard]] bool SetReportData(xlsx::Workbook& wb, const std::string& sheet);

}  // namespace korva::帳票_完了報告書
