#include "reports/construction_report.h"

#include "common/app_common.h"
#include "common/app_paths.h"
#include "common/ini_file.h"
#include "common/services.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "data/engine/errinfo.h"
#include "reports/in_place_run.h"
#include "reports/man_day_table.h"

namespace korva::帳票_工事報告書 {

using engine::Date;
using engine::Recordset;
using reports::ReadFailed;
using reports::WriteFailed;

namespace {

constexpr const char* kLog = "作業日誌";
// The journal's first item row; a trade's code "B<row>".
constexpr int kFirstRow = 6;
// The progress column: day 1 of the period in row 3, day 31 in row 33.
constexpr int kFirstDayRow = 3;
constexpr int kDays = 31;
// The last row of a sheet.
constexpr int kSheetRows = 1048576;

// The journal: C = the period, D = the man-days up to and including the end.
bool FillJournal(xlsx::Workbook& wb, const std::string& from, const std::string& to, const Tou& tou,
                 const Target& target) {
  const int items = target.行数 - kFirstRow + 1;
  reports::TradeRows rows;
  if (!reports::ReadTradeRows("XL工事報告書", kFirstRow, items, rows)) return false;
  reports::ManDayTable table(items);
  Recordset sums;
  if (!AppSql::SumNisshiTerm(sums, tou.棟区分, from, to, true)) {
    ReadFailed(kLog);
    return false;
  }
  table.Add(sums, rows, 0);
  if (!AppSql::SumNisshiDate(sums, tou.棟区分, to, false)) {
    ReadFailed(kLog);
    return false;
  }
  table.Add(sums, rows, 1);

  xlsx::Worksheet* ws = wb.Worksheets(target.日誌シート名);
  if (ws == nullptr) {
    WriteFailed();
    return false;
  }
  if (items <= 0) return true;  // a journal without item rows
  xlsx::Array block(items, 2);
  for (int i = 0; i < items; ++i)
    for (int c = 0; c < 2; ++c)
      block(i + 1, c + 1) = table.At(i, c);
  if (!ws->Range(ws->Cells(kFirstRow, 3), ws->Cells(target.行数, 4)).SetValue(block)) {
    WriteFailed();
    return false;
  }
  return true;
}

// The progress column: each day's main works, the other days emptied. Days
// past the 31st of the period have no row and are left out.
bool FillProgress(xlsx::Workbook& wb, const std::string& from, const std::string& to,
                  const Tou& tou, const Target& target) {
  Recordset days;
  if (!AppSql::SelNisshiTerm(days, tou.棟区分, from, to, 11, 65, false)) {
    ReadFailed(kLog);
    return false;
  }
  xlsx::Array column(kDays, 1);
  const auto first = Date::Parse(from);
  for (; first && !days.Eof(); days.MoveNext()) {
    const auto day = Date::Parse(days.Text("日付"));
    if (!day) continue;
    const int64_t i = day->ToDayNumber() - first->ToDayNumber();
    if (i < 0 || i >= kDays) continue;
    // The apostrophe keeps the cell a text whatever the works say.
    column(static_cast<int>(i) + 1, 1) = "'" + TrimAsciiSpaces(days.Text("主な作業1")) + " " +
                                         TrimAsciiSpaces(days.Text("主な作業2")) + " " +
                                         TrimAsciiSpaces(days.Text("主な作業3"));
  }
  xlsx::Worksheet* ws = wb.Worksheets(target.進捗シート名);
  if (ws == nullptr ||
      !ws->Range(ws->Cells(kFirstDayRow, 4), ws->Cells(kFirstDayRow + kDays - 1, 4))
           .SetValue(column)) {
    WriteFailed();
    return false;
  }
  return true;
}

}  // namespace

bool ReadRows(const std::string& iniPath, int& rows) {
  rows = kDefaultRows;
  std::string text;
  if (!GetIniString("工事報告書", "行数", iniPath, text)) return true;  // missing or empty
  text = TrimAsciiSpaces(text);
  // Row 5 is what the item set-up writes for a journal whose first item row
  // is already its total line: no items.
  int value = 0;
  bool number = !text.empty() && text.size() <= 7;
  for (char c : text) {
    if (c < '0' || c > '9') number = false;
    if (number) value = value * 10 + (c - '0');
  }
  if (!number || value < kFirstRow - 1 || value > kSheetRows) {
    ClearErr();
    DispError("INIファイルの工事報告書の行数 '" + text + "' が正しくありません.\r" +
              "初期設定で工事報告書の集計項目をセットし直してください.");
    return false;
  }
  rows = value;
  return true;
}

bool SetReportData(xlsx::Workbook& wb, const std::string& from, const std::string& to,
                   const Tou& tou, const Target& target) {
  return FillJournal(wb, from, to, tou, target) && FillProgress(wb, from, to, tou, target);
}

reports::RunResult OutputReport(const std::string& from, const std::string& to, const Tou& tou,
                                const std::string& iniPath) {
  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) {
    ReadFailed("初期設定");
    return reports::RunResult::Failed;
  }
  const std::string path = TrimAsciiSpaces(settei.工事報告書ファイル名);
  Target target{TrimAsciiSpaces(settei.日誌シート名), TrimAsciiSpaces(settei.進捗シート名)};
  if (!ReadRows(iniPath.empty() ? IniPath() : iniPath, target.行数))
    return reports::RunResult::Failed;
  const reports::RunResult result = reports::RunInPlace(
      path, [&](xlsx::Workbook& wb) { return SetReportData(wb, from, to, tou, target); });
  if (result == reports::RunResult::Done) ShowMsg("転送処理は終了しました", MsgIcon::None);
  return result;
}

}  // namespace korva::帳票_工事報告書
