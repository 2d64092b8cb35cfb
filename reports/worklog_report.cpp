#include "reports/worklog_report.h"

#include <utility>
#include <vector>

#include "data/app_sql.h"
#include "data/engine/errinfo.h"
#include "reports/report_parts.h"

namespace korva::帳票_作業日誌 {

using engine::Currency;
using engine::Recordset;
using engine::Value;
using reports::ReadFailed;
using reports::Trimmed;
using reports::WriteFailed;

using reports::FindTrade;
using reports::FormatJoken;
using reports::NonZero;
using reports::Numbered;

namespace {

constexpr const char* kSheet = "作業日誌";
constexpr const char* kLog = "作業日誌";
constexpr int kFormatRows = 66;
constexpr int kKanryouRow = 71;

// Column F: " " + floor + part + content of every shown entry.
std::string WorkText(const Recordset& rs) {
  std::string text;
  for (int n = 1; n <= 4; ++n) {
    if (rs.Long(Numbered("表示", n)) != 1) continue;
    text += " " + Trimmed(rs.Text(Numbered("階", n))) + Trimmed(rs.Text(Numbered("補足", n))) +
            Trimmed(rs.Text(Numbered("内容", n)));
  }
  return text;
}

void FillDayInfo(xlsx::Array& b, const Recordset& rs) {
  for (int n = 1; n <= 10; ++n)
    b(58 + n, 7) = rs.Text(Numbered("メモ", n));
  b(73, 5) = "本日の主な作業";
  std::string works;
  for (int n = 1; n <= 3; ++n) {
    const std::string w = Trimmed(rs.Text(Numbered("主な作業", n)));
    if (w.empty()) continue;
    works += (works.empty() ? "" : " ") + w;
  }
  b(73, 6) = works;
}

// Rows 7 to 72: the format's trades with the day's records. False when a
// cumulative sum cannot be read.
bool FillTrades(xlsx::Array& b, Recordset& day, const std::vector<AppSql::SyoshikiCode>& codes,
                const Tou& tou, const std::string& date) {
  for (int i = 1; i <= kFormatRows && i <= static_cast<int>(codes.size()); ++i) {
    const AppSql::SyoshikiCode& c = codes[i - 1];
    if (c.職種CD == 0) continue;  // a gap of the format or the completed works
    const int r = 6 + i;
    ClearErr();
    const Currency total = AppSql::SumNinkuTotal(tou.棟区分, date, c.工種CD, c.職種CD, false);
    if (Err().number != 0) return false;
    if (total != Currency()) b(r, 4) = total;
    if (!FindTrade(day, c.工種CD, c.職種CD)) continue;
    b(r, 3) = NonZero(day.Field("人工合計"));
    b(r, 5) = Trimmed(day.Text("業者名"));
    b(r, 6) = WorkText(day);
    if (i >= 2 && i <= 51) {
      const char* const machines[] = {"特殊", "大型", "中型", "小型"};
      for (int m = 0; m < 4; ++m)
        b(r, 7 + m) = NonZero(day.Field(machines[m]));
    }
    if (c.工種CD == 11 && c.職種CD == 65) FillDayInfo(b, day);
  }
  return true;
}

// Row 71: the trades outside the format.
bool FillKanryou(xlsx::Array& b, const Tou& tou, const std::string& date,
                 const AppSql::SyoshikiJoken& joken) {
  Recordset totals, cumulative;
  if (!AppSql::SumKanryou(totals, cumulative, tou.棟区分, date, joken)) return false;
  if (!totals.Eof()) {
    b(kKanryouRow, 3) = totals.Field("人工合計の合計");
    const char* const sums[] = {"特殊の合計", "大型の合計", "中型の合計", "小型の合計"};
    for (int m = 0; m < 4; ++m)
      b(kKanryouRow, 7 + m) = NonZero(totals.Field(sums[m]));
  }
  if (!cumulative.Eof()) b(kKanryouRow, 4) = cumulative.Field("人工合計の合計");
  return true;
}

}  // namespace

bool SetReportData(xlsx::Workbook& wb, const Tou& tou, const std::string& day) {
  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) {
    ReadFailed("初期設定");
    return false;
  }
  const std::string title = settei.工事名称 + " " + tou.棟名;
  std::string date = day;
  Recordset rs;
  if (date.empty()) {
    if (!AppSql::SelKanri(rs) || rs.Eof()) {
      ReadFailed("管理情報");
      return false;
    }
    date = rs.Text("最終記録日");
  }
  rs.Close();

  std::string tenki;
  int high = 0, low = 0;
  if (!AppSql::SelTenki(std::to_string(tou.棟区分), date, tenki, high, low)) {
    ReadFailed(kLog);
    return false;
  }
  std::vector<AppSql::SyoshikiName> names;
  std::vector<AppSql::SyoshikiCode> codes;
  if (!AppSql::SelNisshiSyoshikiAry(names, codes)) {
    ReadFailed("作業日誌書式");
    return false;
  }
  // A format longer than the sheet: its 65th trade is not printed on its own
  // and counts with the completed works.
  if (codes.size() == 65 && codes[64].職種CD != 0) {
    names[64] = AppSql::SyoshikiName{"", "完了工事"};
    codes[64] = AppSql::SyoshikiCode{};
  }

  xlsx::Worksheet* ws = wb.Worksheets(kSheet);
  xlsx::Array b = ws ? ws->Range("A1", "J73").Value() : xlsx::Array();
  if (b.Rows() == 0) {
    WriteFailed();
    return false;
  }
  for (size_t i = 0; i < names.size() && i < kFormatRows; ++i) {
    b(7 + static_cast<int>(i), 1) = names[i].工種名;
    b(7 + static_cast<int>(i), 2) = names[i].職種名;
  }
  const std::string heading = reports::DatedHeading(date);
  b(3, 2) = title;
  b(4, 2) = heading;
  b(69, 7) = heading;
  b(73, 7) = tenki;
  b(73, 8) = high;
  b(73, 9) = low;
  b(73, 10) = (high + low) / 2.0;

  Recordset records;
  if (!AppSql::SelNisshi(records, tou.棟区分, date, 0, 0, false)) {
    ReadFailed(kLog);
    return false;
  }
  if (!records.Eof() && !FillTrades(b, records, codes, tou, date)) {
    ReadFailed(kLog);
    return false;
  }
  if (!FillKanryou(b, tou, date, FormatJoken(codes, true))) {
    ReadFailed(kLog);
    return false;
  }
  records.Close();
  b(73, 3) = "=SUM(R[-66]C:R[-1]C)";
  b(73, 4) = "=SUM(R[-66]C:R[-1]C)";
  if (!ws->Range("A1", "J73").SetValue(b)) {
    WriteFailed();
    return false;
  }
  return true;
}

reports::RunResult OutputReport(const Tou& tou, const reports::ReportOptions& options) {
  const reports::RunShape shape{.baseName = "作業日報",
                                .templateName = "Afrm",
                                .openFailed = "EXCELリンク(OPEN)に失敗しました.",
                                .closeFailed = "EXCELリンク(CLOSE)に失敗しました.",
                                .shellFailed = "作業日誌を開こうとしましたが失敗しました"};
  return reports::RunReport(shape, options, [&](xlsx::Application&, xlsx::Workbook& wb) {
    return SetReportData(wb, tou, options.day);
  });
}

}  // namespace korva::帳票_作業日誌
