/*
 * Fills the free-form table of the site's own workbook with man-day figures. OutputReport reads
 * the settings row, turns 任意セル and 最終セル into a Target through GetCellPos, checks that position,
 * and hands SetReportData to RunInPlace, which opens, fills and saves the workbook where it lies.
 * SetReportData maps the work-log format's trades to table rows through ReadFormatRows. It puts
 * the period's sums into column 0 of a ManDayTable and the end date's sums into column 1, then
 * writes only those two columns, with a SUM formula in the totals row.
 */
#include "reports/free_form_report.h"

#include <algorithm>

#include "common/app_common.h"
#include "common/services.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "data/engine/errinfo.h"
#include "reports/in_place_run.h"
#include "reports/man_day_table.h"

namespace korva::帳票_任意帳票 {

using engine::Recordset;
using reports::ReadFailed;
using reports::WriteFailed;

namespace {

constexpr const char* kLog = "作業日誌";
// The table: 34 rows, the totals in row 31 summing rows 0 to 29.
constexpr int kRows = 34;
// Zero-based within the table, so it is the table's 32nd row; its formula's R[-31]C:R[-2]C reaches
// back to rows 0 to 29, leaving row 30 out of the total.
constexpr int kTotalRow = 31;
// The row and column limits of an .xlsx sheet; column 16384 is XFD.
constexpr int kSheetRows = 1048576;
constexpr int kSheetCols = 16384;

// The format's trades with the table row of their trade's code. Only rows
// above the totals take figures.
bool ReadFormatRows(const Target& target, reports::TradeRows& out) {
  out.clear();
  // Trade rows are read only for rows 0 to 30, so the totals row and anything below it never take
  // a trade; a table from row 5 to row 20 reads 16 rows.
  const int rows = std::min(kTotalRow, target.lastRow - target.firstRow + 1);
  reports::TradeRows trades;
  if (!reports::ReadTradeRows("XL任意帳票", target.firstRow, rows, trades)) return false;
  Recordset format;
  if (!AppSql::SelNisshiSyoshiki(format)) {
    ReadFailed("作業日誌書式");
    return false;
  }
  for (; !format.Eof(); format.MoveNext()) {
    const reports::TradeKey key{static_cast<int>(format.Long("工種CD")),
                                static_cast<int>(format.Long("職種CD"))};
    const auto trade = trades.find(key);
    // A format trade with no row in the table is still kept, with -1 as its row.
    out.emplace(key, trade == trades.end() ? -1 : trade->second);  // the first format row wins
  }
  return true;
}

}  // namespace

// The text is split before its run of trailing digits. For "ab12", ROW gives 12 and COL gives
// 1*26+2 = 28. More than 7 digits is rejected before std::stoi, so the conversion cannot overflow.
// More than 3 letters is also rejected; even "ZZZ" (18278) is beyond the sheet.
int GetCellPos(const std::string& cell, const std::string& kind) {
  const std::string text = TrimAsciiSpaces(cell);
  if (text.empty()) return 0;
  size_t split = text.size();
  while (split > 0 && text[split - 1] >= '0' && text[split - 1] <= '9')
    --split;
  if (kind == "ROW") {
    const std::string digits = text.substr(split);
    if (digits.empty() || digits.size() > 7) return 0;
    const int row = std::stoi(digits);
    return row <= kSheetRows ? row : 0;
  }
  if (kind == "COL") {
    if (split == 0 || split > 3) return 0;
    int col = 0;
    for (size_t i = 0; i < split; ++i) {
      char c = text[i];
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
      if (c < 'A' || c > 'Z') return 0;
      col = col * 26 + (c - 'A' + 1);
    }
    return col <= kSheetCols ? col : 0;
  }
  return 0;
}

bool SetReportData(xlsx::Workbook& wb, const std::string& from, const std::string& to,
                   const Tou& tou, const Target& target) {
  reports::TradeRows rows;
  if (!ReadFormatRows(target, rows)) return false;
  reports::ManDayTable table(kRows);
  Recordset sums;
  if (!AppSql::SumNisshiTerm(sums, tou.棟区分, from, to, true)) {
    ReadFailed(kLog);
    return false;
  }
  // Both sums go through the same `sums` recordset: column 0 takes the period, and column 1 takes
  // the figures for the end date only.
  table.Add(sums, rows, 0);
  if (!AppSql::SumNisshiDate(sums, tou.棟区分, to, true)) {
    ReadFailed(kLog);
    return false;
  }
  table.Add(sums, rows, 1);

  // Only the two columns filled here: the third keeps what the user or the
  // completion report put there. Rows beyond the table are not touched.
  const int height = std::min(kRows, target.lastRow - target.firstRow + 1);
  xlsx::Array block(height, 2);
  for (int r = 0; r < height; ++r)
    for (int c = 0; c < 2; ++c)
      block(r + 1, c + 1) = r == kTotalRow ? engine::Value("=SUM(R[-31]C:R[-2]C)") : table.At(r, c);
  xlsx::Worksheet* ws = wb.Worksheets(target.任意帳票シート名);
  if (ws == nullptr || !ws->Range(ws->Cells(target.firstRow, target.firstCol),
                                  ws->Cells(target.firstRow + height - 1, target.firstCol + 1))
                            .SetValue(block)) {
    WriteFailed();
    return false;
  }
  return true;
}

reports::RunResult OutputReport(const std::string& from, const std::string& to, const Tou& tou) {
  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) {
    ReadFailed("初期設定");
    return reports::RunResult::Failed;
  }
  const std::string path = TrimAsciiSpaces(settei.任意帳票ファイル名);
  const std::string start = TrimAsciiSpaces(settei.任意セル);
  const std::string end = TrimAsciiSpaces(settei.最終セル);
  // The column is one past 任意セル, so "B7" starts the table at row 7, column 3. An invalid column
  // yields 0+1 = 1, and an invalid 最終セル yields lastRow 0; both are caught by the check below.
  Target target{TrimAsciiSpaces(settei.任意帳票シート名), GetCellPos(start, "ROW"),
                GetCellPos(start, "COL") + 1, GetCellPos(end, "ROW")};
  // The table needs a cell to start right of and a last row not above it.
  if (target.firstRow == 0 || target.firstCol == 1 || target.firstCol + 1 > kSheetCols ||
      target.lastRow < target.firstRow) {
    ClearErr();
    DispError("任意帳票の集計位置 (任意セル '" + start + "', 最終セル '" + end +
              "') が正しくありません.\r初期設定で設定し直してください.");
    return reports::RunResult::Failed;
  }
  const reports::RunResult result = reports::RunInPlace(
      path, [&](xlsx::Workbook& wb) { return SetReportData(wb, from, to, tou, target); });
  // Only a finished run shows the end message; each failure has already shown its own.
  if (result == reports::RunResult::Done) ShowMsg("転送処理は終了しました", MsgIcon::None);
  return result;
}

}  // namespace korva::帳票_任意帳票
