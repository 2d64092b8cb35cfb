/*
 * Fills the site's attendance-report workbook with man-days per trade and runs it as a report.
 * OutputReport reads the settings and refuses a workbook file that is missing or is the same file
 * as the output path. It then hands SetReportData to reports::RunReport, which calls it with the
 * opened workbook. SetReportData counts the sheet's item rows down column C and reads the trade
 * rows for them. It sums the daily-log man-days for the period and cumulatively up to the end
 * date, writes both figure columns, and then writes the titles.
 */
#include "reports/attendance_report.h"

#include <filesystem>

#include "common/app_common.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "data/engine/errinfo.h"
#include "reports/man_day_table.h"
#include "reports/report_parts.h"

namespace korva::帳票_出面報告書 {

namespace fs = std::filesystem;

using engine::Recordset;
using reports::ReadFailed;
using reports::WriteFailed;

namespace {

constexpr const char* kLog = "作業日誌";
constexpr const char* kBaseName = "出面報告書";
// The item reader of the settings stops here too.
constexpr int kLastRowRead = 999;

struct Settings {
  std::string 工事名称;
  std::string file;
  std::string sheet;
};

// The file and sheet names are trimmed of ASCII spaces while the project name is kept as stored; a
// failed settings read shows the read message for "初期設定".
bool ReadSettings(Settings& s) {
  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) {
    ReadFailed("初期設定");
    return false;
  }
  s.工事名称 = settei.工事名称;
  s.file = TrimAsciiSpaces(settei.出面報告書ファイル名);
  s.sheet = TrimAsciiSpaces(settei.出面報告書シート名);
  return true;
}

// Ends in "計" (the total line that closes the items).
bool IsTotalLine(const std::string& text) {
  const std::string t = TrimAsciiSpaces(text);
  const std::string kei = "計";
  // Compares the trailing bytes, so a text shorter than "計" is never a total line.
  return t.size() >= kei.size() && t.compare(t.size() - kei.size(), kei.size(), kei) == 0;
}

// The number of item rows: from row 7 down to the row before the total line
// (or the last row the settings read). Figures go only into these rows.
int ItemRows(xlsx::Worksheet& ws) {
  const xlsx::Array items =
      ws.Range("C" + std::to_string(kFirstItemRow), "C" + std::to_string(kLastRowRead)).Value();
  int n = 0;
  // Cells are 1-based, hence n + 1. Without any total line, every row the range returned counts as
  // an item row.
  while (n < items.Rows() && !IsTotalLine(items(n + 1, 1).AsText()))
    ++n;
  return n;
}

// "2025年 3月": the leading part of the start date's full date text.
std::string TitleMonth(const std::string& from) {
  const std::string full = DateEdit(from, 0);
  const size_t month = full.find("月");
  // When the date text has no "月", the whole text is the title month.
  return month == std::string::npos ? full : full.substr(0, month + std::string("月").size());
}

}  // namespace

bool SetReportData(xlsx::Workbook& wb, const std::string& from, const std::string& to,
                   const Tou& tou) {
  Settings s;
  if (!ReadSettings(s)) return false;
  xlsx::Worksheet* ws = wb.Worksheets(s.sheet);
  if (ws == nullptr) {
    SetErr(9, "シート '" + s.sheet + "' がありません.", "帳票_出面報告書");
    DispError(
        "出面報告書のシートが見つかりません.\r初期設定の出面報告書シート名を確かめてください");
    return false;
  }
  const int rows = ItemRows(*ws);
  reports::TradeRows trades;
  if (!reports::ReadTradeRows("XL出面報告書", kFirstCode, rows, trades)) return false;

  // Column E: the period's man-days; column F: the cumulative ones.
  reports::ManDayTable table(rows);
  Recordset rs;
  if (!AppSql::SumNisshiTerm(rs, tou.棟区分, from, to, true)) {
    ReadFailed(kLog);
    return false;
  }
  // The same recordset is queried again for the cumulative sums, so the period's figures must
  // already be added to the table here.
  table.Add(rs, trades, 0);
  if (!AppSql::SumNisshiDate(rs, tou.棟区分, to, false)) {
    ReadFailed(kLog);
    return false;
  }
  table.Add(rs, trades, 1);
  rs.Close();

  // Scans upward for the last row holding any figure. With 5 item rows and figures only in rows 0
  // and 2, last is 2 and a 3×2 block goes to E..F; rows below it stay as the template has them.
  int last = -1;
  for (int i = rows - 1; i >= 0 && last < 0; --i)
    if (!table.At(i, 0).IsNull() || !table.At(i, 1).IsNull()) last = i;
  // With no figure at all nothing is written to E..F.
  if (last >= 0) {
    xlsx::Array block(last + 1, 2);
    for (int i = 0; i <= last; ++i) {
      block(i + 1, 1) = table.At(i, 0);
      block(i + 1, 2) = table.At(i, 1);
    }
    if (!ws->Range("E" + std::to_string(kFirstItemRow), "F" + std::to_string(kFirstItemRow + last))
             .SetValue(block)) {
      WriteFailed();
      return false;
    }
  }
  const std::string month = TitleMonth(from);
  if (!ws->Range("D4").SetValue(reports::ProjectTitle(s.工事名称, tou)) ||
      !ws->Range("C2").SetValue(month + "出面報告書") || !ws->Range("E6").SetValue(month + "度")) {
    WriteFailed();
    return false;
  }
  return true;
}

reports::RunResult OutputReport(const std::string& from, const std::string& to, const Tou& tou,
                                const reports::ReportOptions& options) {
  Settings s;
  if (!ReadSettings(s)) return reports::RunResult::Failed;
  std::error_code ec;
  // The error_code form keeps a filesystem failure from throwing; it then counts as a missing
  // file.
  if (s.file.empty() || !fs::is_regular_file(s.file, ec)) {
    ShowMsg("'" + s.file + "' が見つかりません.\r出面報告書のEXCELファイルを設定し直してください",
            MsgIcon::Warning);
    return reports::RunResult::Failed;
  }
  reports::RunShape shape{.baseName = kBaseName,
                          .templateName = {},
                          .sourcePath = s.file,
                          .shellFailed = "出面報告書を開こうとしましたが失敗しました"};
  // The site's workbook must never be the file each run replaces.
  const std::string target = reports::OutputPath(shape, options);
  // When either path does not exist, equivalent reports false with ec set, so the run goes on.
  if (fs::equivalent(s.file, target, ec)) {
    ShowMsg("出面報告書のEXCELファイル '" + s.file +
                "' は出力先と同じファイルです.\r初期設定で別の場所のファイルを設定してください",
            MsgIcon::Warning);
    return reports::RunResult::Failed;
  }
  return reports::RunReport(shape, options, [&](xlsx::Application&, xlsx::Workbook& wb) {
    return SetReportData(wb, from, to, tou);
  });
}

}  // namespace korva::帳票_出面報告書
