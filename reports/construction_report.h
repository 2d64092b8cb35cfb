// 帳票_工事報告書: the man-days of a period into the construction report
// workbook the site keeps (settings row: 工事報告書ファイル名), filled in
// place. The journal sheet (日誌シート名) receives in C6:D<行数> the period's
// and the cumulative man-days of the trades mapped to its rows (職種
// XL工事報告書, "B10" = row 10); the progress sheet (進捗シート名) receives
// each day's main works in D3:D33, day 1 of the period in row 3.
#pragma once

#include <string>

#include "common/tou.h"
#include "reports/report_run.h"
#include "reports/xlsx/xlsx.h"

namespace korva::帳票_工事報告書 {

// The last item row of the journal when Korva.ini names none.
inline constexpr int kDefaultRows = 38;

// Where the report writes: the sheets and the journal's last item row.
struct Target {
  std::string 日誌シート名;
  std::string 進捗シート名;
  int 行数 = kDefaultRows;
};

// The whole run; every outcome is shown to the user, a finished one with
// "転送処理は終了しました". `iniPath` is the settings file holding
// [工事報告書] 行数; empty: the program's own.
reports::RunResult OutputReport(const std::string& from, const std::string& to, const Tou& tou,
                                const std::string& iniPath = {});
// Fills the open workbook; false after its message was shown.
[[nodiscard]] bool SetReportData(xlsx::Workbook& wb, const std::string& from, const std::string& to,
                                 const Tou& tou, const Target& target);
// The journal's last item row from the settings file: kDefaultRows when the
// key is missing or empty; false (and a message) when it is not a row number.
[[nodiscard]] bool ReadRows(const std::string& iniPath, int& rows);

}  // namespace korva::帳票_工事報告書
