/*
 * Fills the period's man-days sheet of the working copy of "Efrm". OutputReport hands the opened
 * workbook to SetReportData. SetReportData reads the settings and the work-log format, opens the
 * sheet's cell block, clears the old figures and writes the title and period. It then lets
 * log_sheet::FillTrades place each trade's period sums through FillTerm, adds the trades outside
 * the format, and saves the block. Any read failure shows its message and returns before the save.
 */
#include "reports/attendance_summary_report.h"

#include <vector>

#include "data/app_sql.h"
#include "reports/log_sheet.h"
#include "reports/report_parts.h"

namespace korva::帳票_出面月報 {

namespace log_sheet = reports::log_sheet;

using engine::Currency;
using engine::Recordset;
using engine::Value;
using reports::ReadFailed;

using reports::FormatJoken;
using reports::Numbered;

namespace {

constexpr const char* kSheet = "出面月報";
constexpr const char* kLog = "作業日誌";

// Column F: the last floor, part and content of the four entries, the
// entries separated by one blank.
std::string WorkText(const Recordset& rs) {
  std::string text;
  // Each of the four entries adds its blank even when it is empty, so text from entries 1 and 3
  // alone comes out as "A  C ".
  for (int n = 1; n <= 4; ++n) {
    if (n > 1) text += " ";
    text += rs.Text(Numbered("階", n) + "L") + rs.Text(Numbered("補足", n) + "L") +
            rs.Text(Numbered("内容", n) + "L");
  }
  return text;
}

// A trade's row: the period's man-days (none when they are 0), the last
// contractor, work and the period's vehicles.
void FillTerm(xlsx::Array& b, int r, int entry, Recordset& term) {
  // A zero period total leaves the whole row, contractor and vehicles included, as the clearing
  // left it.
  if (term.Cur("人工合計T") == Currency()) return;
  b(r, 3) = term.Field("人工合計T");
  b(r, 5) = term.Text("業者名L");
  b(r, 6) = WorkText(term);
  log_sheet::FillVehicles(b, r, entry, term, {"特殊T", "大型T", "中型T", "小型T"});
}

// Row 71: the trades outside the format, over the period and cumulative.
bool FillKanryou(xlsx::Array& b, const Tou& tou, const std::string& from, const std::string& to,
                 const AppSql::SyoshikiJoken& joken) {
  Recordset totals, cumulative;
  // Both the period and the cumulative sums come from one call; on failure nothing is written and
  // the caller shows the message.
  if (!AppSql::SumKanryouTerm(totals, cumulative, tou.棟区分, from, to, joken)) return false;
  log_sheet::FillKanryou(b, totals, cumulative, true);
  return true;
}

void ClearBlock(xlsx::Array& b, int fromRow, int toRow, int fromCol, int toCol) {
  for (int r = fromRow; r <= toRow; ++r)
    for (int c = fromCol; c <= toCol; ++c)
      b(r, c) = Value();
}

}  // namespace

bool SetReportData(xlsx::Workbook& wb, const std::string& from, const std::string& to,
                   const Tou& tou) {
  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) {
    ReadFailed("初期設定");
    return false;
  }
  const std::string title = reports::ProjectTitle(settei.工事名称, tou);
  std::vector<AppSql::SyoshikiName> names;
  std::vector<AppSql::SyoshikiCode> codes;
  if (!AppSql::SelNisshiSyoshikiAry(names, codes)) {
    ReadFailed("作業日誌書式");
    return false;
  }

  log_sheet::Block block;
  if (!block.Open(wb, kSheet)) return false;
  xlsx::Array& b = block.Cells();
  // Only the figure cells are emptied (rows 8-57 over columns 2-9, row 7 and rows 58-72 over
  // columns 2-5), so the template's labels stay.
  ClearBlock(b, 8, 57, 2, 9);
  ClearBlock(b, 7, 7, 2, 5);
  ClearBlock(b, 58, 72, 2, 5);
  block.WriteNames(names);
  b(3, 2) = title;
  b(4, 2) = reports::DatedHeading(from) + "～ " + reports::DatedHeading(to);

  {
    Recordset term;
    if (!AppSql::SumNisshiTerm(term, tou.棟区分, from, to, true)) {
      ReadFailed(kLog);
      return false;
    }
    // An empty period skips the trade rows but still goes on to fill row 71.
    if (!term.Eof() && !log_sheet::FillTrades(b, term, codes, tou, to, FillTerm)) {
      ReadFailed(kLog);
      return false;
    }
    if (!FillKanryou(b, tou, from, to, FormatJoken(codes, false))) {
      ReadFailed(kLog);
      return false;
    }
  }
  // The block is saved only after every fill succeeded.
  return block.Save();
}

reports::RunResult OutputReport(const std::string& from, const std::string& to, const Tou& tou,
                                const reports::ReportOptions& options) {
  const reports::RunShape shape{.baseName = "期間集計",
                                .templateName = "Efrm",
                                .shellFailed = "期間集計を開こうとしましたが失敗しました"};
  // RunReport supplies the application and the working workbook; the lambda's result decides the
  // run's outcome.
  return reports::RunReport(shape, options, [&](xlsx::Application&, xlsx::Workbook& wb) {
    return SetReportData(wb, from, to, tou);
  });
}

}  // namespace korva::帳票_出面月報
