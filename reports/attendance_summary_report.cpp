#include "reports/attendance_summary_report.h"

#include <utility>
#include <vector>

#include "data/app_sql.h"
#include "data/engine/errinfo.h"
#include "reports/report_parts.h"

namespace korva::帳票_出面月報 {

using engine::Currency;
using engine::Recordset;
using engine::Value;
using reports::ReadFailed;
using reports::WriteFailed;

using reports::FindTrade;
using reports::FormatJoken;
using reports::NonZero;
using reports::Numbered;

namespace {

constexpr const char* kSheet = "出面月報";
constexpr const char* kLog = "作業日誌";
constexpr int kFormatRows = 66;
constexpr int kKanryouRow = 71;

// Column F: the last floor, part and content of the four entries, the
// entries separated by one blank.
std::string WorkText(const Recordset& rs) {
  std::string text;
  for (int n = 1; n <= 4; ++n) {
    if (n > 1) text += " ";
    text += rs.Text(Numbered("階", n) + "L") + rs.Text(Numbered("補足", n) + "L") +
            rs.Text(Numbered("内容", n) + "L");
  }
  return text;
}

// Rows 7 to 72. False when a cumulative sum cannot be read.
bool FillTrades(xlsx::Array& b, Recordset& term, const std::vector<AppSql::SyoshikiCode>& codes,
                const Tou& tou, const std::string& to) {
  for (int j = 1; j <= kFormatRows && j <= static_cast<int>(codes.size()); ++j) {
    const AppSql::SyoshikiCode& c = codes[j - 1];
    if (c.職種CD == 0) continue;  // a gap of the format or the completed works
    const int r = 6 + j;
    ClearErr();
    const Currency total = AppSql::SumNinkuTotal(tou.棟区分, to, c.工種CD, c.職種CD, false);
    if (Err().number != 0) return false;
    if (total != Currency()) b(r, 4) = total;
    if (!FindTrade(term, c.工種CD, c.職種CD)) continue;
    if (term.Cur("人工合計T") == Currency()) continue;
    b(r, 3) = term.Field("人工合計T");
    b(r, 5) = term.Text("業者名L");
    b(r, 6) = WorkText(term);
    if (j >= 2 && j <= 51) {
      const char* const machines[] = {"特殊T", "大型T", "中型T", "小型T"};
      for (int m = 0; m < 4; ++m)
        b(r, 7 + m) = NonZero(term.Field(machines[m]));
    }
  }
  return true;
}

// Row 71: the trades outside the format, over the period and cumulative.
bool FillKanryou(xlsx::Array& b, const Tou& tou, const std::string& from, const std::string& to,
                 const AppSql::SyoshikiJoken& joken) {
  Recordset totals, cumulative;
  if (!AppSql::SumKanryouTerm(totals, cumulative, tou.棟区分, from, to, joken)) return false;
  if (!totals.Eof() && !totals.Field("人工合計の合計").IsNull()) {
    b(kKanryouRow, 3) = totals.Field("人工合計の合計");
    const char* const sums[] = {"特殊の合計", "大型の合計", "中型の合計", "小型の合計"};
    for (int m = 0; m < 4; ++m)
      b(kKanryouRow, 7 + m) = NonZero(totals.Field(sums[m]));
  }
  if (!cumulative.Eof()) b(kKanryouRow, 4) = cumulative.Field("人工合計の合計");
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

  xlsx::Worksheet* ws = wb.Worksheets(kSheet);
  xlsx::Array b = ws ? ws->Range("A1", "J73").Value() : xlsx::Array();
  if (b.Rows() == 0) {
    WriteFailed();
    return false;
  }
  ClearBlock(b, 8, 57, 2, 9);
  ClearBlock(b, 7, 7, 2, 5);
  ClearBlock(b, 58, 72, 2, 5);
  for (size_t i = 0; i < names.size() && i < kFormatRows; ++i) {
    b(7 + static_cast<int>(i), 1) = names[i].工種名;
    b(7 + static_cast<int>(i), 2) = names[i].職種名;
  }
  b(3, 2) = title;
  b(4, 2) = reports::DatedHeading(from) + "～ " + reports::DatedHeading(to);

  {
    Recordset term;
    if (!AppSql::SumNisshiTerm(term, tou.棟区分, from, to, true)) {
      ReadFailed(kLog);
      return false;
    }
    if (!term.Eof() && !FillTrades(b, term, codes, tou, to)) {
      ReadFailed(kLog);
      return false;
    }
    if (!FillKanryou(b, tou, from, to, FormatJoken(codes, false))) {
      ReadFailed(kLog);
      return false;
    }
  }
  b(73, 3) = "=SUM(R[-66]C:R[-1]C)";
  b(73, 4) = "=SUM(R[-66]C:R[-1]C)";
  if (!ws->Range("A1", "J73").SetValue(b)) {
    WriteFailed();
    return false;
  }
  return true;
}

reports::RunResult OutputReport(const std::string& from, const std::string& to, const Tou& tou,
                                const reports::ReportOptions& options) {
  const reports::RunShape shape{.baseName = "期間集計",
                                .templateName = "Efrm",
                                .shellFailed = "期間集計を開こうとしましたが失敗しました"};
  return reports::RunReport(shape, options, [&](xlsx::Application&, xlsx::Workbook& wb) {
    return SetReportData(wb, from, to, tou);
  });
}

}  // namespace korva::帳票_出面月報
