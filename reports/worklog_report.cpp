/*
 * Fills one day of a building's work log into the 作業日誌 sheet. SetReportData reads the initial
 * settings, the day (the management row's when none is given), the weather and the log format, and
 * folds a 65th format trade into the completed works. It then writes names, headings and weather,
 * fills each trade's row through log_sheet::FillTrades with FillDay and row 71 through
 * FillKanryou, and saves the block. OutputReport runs this through RunReport with the work log's
 * template, file name and messages.
 */
#include "reports/worklog_report.h"

#include <vector>

#include "common/text_trim.h"
#include "data/app_sql.h"
#include "reports/log_sheet.h"
#include "reports/report_parts.h"

namespace korva::帳票_作業日誌 {

namespace log_sheet = reports::log_sheet;

using engine::Recordset;
using reports::ReadFailed;

using reports::FormatJoken;
using reports::NonZero;
using reports::Numbered;

namespace {

constexpr const char* kSheet = "作業日誌";
constexpr const char* kLog = "作業日誌";

// Column F: " " + floor + part + content of every shown entry.
std::string WorkText(const Recordset& rs) {
  std::string text;
  // Only entries whose 表示n is 1 are used; 表示1 = 1 with 階1 "3F", 補足1 "東" and 内容1 "配筋" adds "
  // 3F東配筋".
  for (int n = 1; n <= 4; ++n) {
    if (rs.Long(Numbered("表示", n)) != 1) continue;
    text += " " + TrimAsciiSpaces(rs.Text(Numbered("階", n))) +
            TrimAsciiSpaces(rs.Text(Numbered("補足", n))) +
            TrimAsciiSpaces(rs.Text(Numbered("内容", n)));
  }
  return text;
}

void FillDayInfo(xlsx::Array& b, const Recordset& rs) {
  // Memos 1 to 10 go into column G, rows 59 to 68.
  for (int n = 1; n <= 10; ++n)
    b(58 + n, 7) = rs.Text(Numbered("メモ", n));
  b(73, 5) = "本日の主な作業";
  std::string works;
  for (int n = 1; n <= 3; ++n) {
    const std::string w = TrimAsciiSpaces(rs.Text(Numbered("主な作業", n)));
    if (w.empty()) continue;
    // Non-blank works are joined by one space with none before the first, so "A", "" and "B" give
    // "A B".
    works += (works.empty() ? "" : " ") + w;
  }
  b(73, 6) = works;
}

// A trade's row: the day's man-days, contractor, work and vehicles; the
// day-information record also brings the memos and main works.
void FillDay(xlsx::Array& b, int r, int entry, Recordset& day) {
  // Zero man-days print blank.
  b(r, 3) = NonZero(day.Field("人工合計"));
  b(r, 5) = TrimAsciiSpaces(day.Text("業者名"));
  b(r, 6) = WorkText(day);
  log_sheet::FillVehicles(b, r, entry, day, {"特殊", "大型", "中型", "小型"});
  // Only the day-information trade (11, 65) carries the memos and main works.
  if (day.Long("工種CD") == 11 && day.Long("職種CD") == 65) FillDayInfo(b, day);
}

// Row 71: the trades outside the format.
bool FillKanryou(xlsx::Array& b, const Tou& tou, const std::string& date,
                 const AppSql::SyoshikiJoken& joken) {
  Recordset totals, cumulative;
  // One call gives both the day's totals and the cumulative sums of the trades outside the listed
  // ones.
  if (!AppSql::SumKanryou(totals, cumulative, tou.棟区分, date, joken)) return false;
  // With skipNull false, a Null total is still written into row 71 instead of leaving the
  // template's contents.
  log_sheet::FillKanryou(b, totals, cumulative, false);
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
    // An empty day takes the management row's 最終記録日.
    date = rs.Text("最終記録日");
  }
  rs.Close();

  std::string tenki;
  int high = 0, low = 0;
  // The weather is looked up by the building code as text.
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
    // The entry is renamed 完了工事 and its codes cleared; with 職種CD 0 FormatJoken passes over it, so
    // its man-days count with the completed works.
    names[64] = AppSql::SyoshikiName{"", "完了工事"};
    codes[64] = AppSql::SyoshikiCode{};
  }

  log_sheet::Block block;
  // Open shows its own message on failure, so no read message follows.
  if (!block.Open(wb, kSheet)) return false;
  block.WriteNames(names);
  xlsx::Array& b = block.Cells();
  const std::string heading = reports::DatedHeading(date);
  b(3, 2) = title;
  b(4, 2) = heading;
  // The heading appears again in column G of row 69.
  b(69, 7) = heading;
  b(73, 7) = tenki;
  b(73, 8) = high;
  b(73, 9) = low;
  // The mean of the two temperatures: 12 and 3 give 7.5, and dividing by 2.0 keeps the half.
  b(73, 10) = (high + low) / 2.0;

  Recordset records;
  if (!AppSql::SelNisshi(records, tou.棟区分, date, 0, 0, false)) {
    ReadFailed(kLog);
    return false;
  }
  // A day without records skips FillTrades, and with it the cumulative column.
  if (!records.Eof() && !log_sheet::FillTrades(b, records, codes, tou, date, FillDay)) {
    ReadFailed(kLog);
    return false;
  }
  // The screen's rule (the first 64 trades plus the day-information row) decides what is listed;
  // every other trade falls into row 71.
  if (!FillKanryou(b, tou, date, FormatJoken(codes, true))) {
    ReadFailed(kLog);
    return false;
  }
  records.Close();
  // Save writes the row totals of columns C and D, then the block.
  return block.Save();
}

reports::RunResult OutputReport(const Tou& tou, const reports::ReportOptions& options) {
  const reports::RunShape shape{.baseName = "作業日報",
                                .templateName = "Afrm",
                                .openFailed = "EXCELリンク(OPEN)に失敗しました.",
                                .closeFailed = "EXCELリンク(CLOSE)に失敗しました.",
                                .shellFailed = "作業日誌を開こうとしましたが失敗しました"};
  // The fill step uses only the workbook; the day comes from the options.
  return reports::RunReport(shape, options, [&](xlsx::Application&, xlsx::Workbook& wb) {
    return SetReportData(wb, tou, options.day);
  });
}

}  // namespace korva::帳票_作業日誌
