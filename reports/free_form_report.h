// 帳票_任意帳票: the man-days of a period into the free-form table of the
// workbook the site keeps (settings row: 任意帳票ファイル名, sheet
// 任意帳票シート名), filled in place. The table starts one column right of
// 任意セル, in its row, and ends in the row of 最終セル: its first column
// takes the period's man-days, its second the man-days before the end date,
// of the work-log format's trades mapped to its rows (職種 XL任意帳票, "B7" =
// row 7); the table's row 31 holds their totals. The third column is the
// completion report's and is left alone.
#pragma once

#include <string>

#include "common/tou.h"
#include "reports/report_run.h"
#include "reports/xlsx/xlsx.h"

namespace korva::帳票_任意帳票 {

// Where the table lies on the sheet.
struct Target {
  std::string 任意帳票シート名;
  int firstRow = 0;
  int firstCol = 0;
  int lastRow = 0;
};

// The whole run; every outcome is shown to the user, a finished one with
// "転送処理は終了しました".
reports::RunResult OutputReport(const std::string& from, const std::string& to, const Tou& tou);
// Fills the open workbook; false after its message was shown.
[[nodiscard]] bool SetReportData(xlsx::Workbook& wb, const std::string& from, const std::string& to,
                                 const Tou& tou, const Target& target);
// Part of a cell reference such as "B5" or "ab12" (blanks around it
// ignored): kind "ROW" its row number, "COL" its column number ("A" 1, "Z"
// 26, "AA" 27, letter case ignored). 0 for an empty text, another kind, or
// a part that is missing or outside a sheet.
int GetCellPos(const std::string& cell, const std::string& kind);

}  // namespace korva::帳票_任意帳票
