/*
 * Fills, in place, the site's completion workbook with the whole works' man-days by trade.
 * OutputReport takes the workbook path from the argument, the settings row or a file dialog.
 * RunInPlace then runs SetBugakari before SetReportData and stops at the first that fails. Both
 * read the site totals of every building and day. SetBugakari adds work type and trade names from
 * the masters to build the productivity table. SetReportData maps each trade's total to its row
 * through the trade settings.
 */
#include "reports/completion_report.h"

#include <filesystem>
#include <map>

#include "common/app_common.h"
#include "common/messages.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "data/engine/errinfo.h"
#include "reports/in_place_run.h"
#include "reports/man_day_table.h"
#include "reports/report_parts.h"

namespace korva::帳票_完了報告書 {

using engine::Recordset;
using engine::Value;
using reports::ReadFailed;
using reports::WriteFailed;

using reports::NonZero;

namespace {

constexpr const char* kLog = "作業日誌";
constexpr const char* kSheet = "歩掛り";
// The productivity table: 100 rows of 8 columns at Q3:X102.
constexpr int kRows = 100;
constexpr int kCols = 8;
// The free-form sheet: rows 0 to 30 of the totals at E5:E35; a trade's code
// "B<row>".
constexpr int kFirstRow = 5;
constexpr int kTotals = 31;

// The site's totals by trade: every building, every day.
bool ReadSiteTotals(Recordset& rs) {
  if (AppSql::SumNisshiTerm(rs, 0, "", "", false)) return true;
  ReadFailed(kLog);
  return false;
}

}  // namespace

bool SetBugakari(xlsx::Workbook& wb) {
  std::map<int, std::string> kousyu;
  Recordset rs;
  if (!AppSql::SelKousyu(rs)) {
    reports::MasterReadFailed("工種");
    return false;
  }
  // emplace keeps the first name when a code repeats.
  for (; !rs.Eof(); rs.MoveNext())
    kousyu.emplace(static_cast<int>(rs.Long("工種CD")), rs.Text("工種名"));
  std::map<reports::TradeKey, std::string> syokushu;
  if (!AppSql::SelSyokushu(rs, 0, 0)) {
    reports::MasterReadFailed("職種");
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext())
    syokushu.emplace(
        reports::TradeKey{static_cast<int>(rs.Long("工種CD")), static_cast<int>(rs.Long("職種CD"))},
        rs.Text("職種名"));
  // The recordset is reused: the totals replace the master rows already copied into the maps.
  if (!ReadSiteTotals(rs)) return false;

  xlsx::Array table(kRows, kCols);
  const char* const heads[kCols] = {"工種", "職種", "日数", "人工", "特殊", "大型", "中型", "小型"};
  for (int c = 0; c < kCols; ++c)
    table(1, c + 1) = heads[c];
  // Row 1 holds the headings, so trades start at row 2 and at most 99 fit; further records are
  // dropped.
  int last = 1;  // the last row written
  for (; !rs.Eof() && last < kRows; rs.MoveNext()) {
    const int k = ++last;
    const int kou = static_cast<int>(rs.Long("工種CD"));
    const auto type = kousyu.find(kou);
    const auto trade = syokushu.find({kou, static_cast<int>(rs.Long("職種CD"))});
    // A code missing from the masters leaves the name cell empty instead of failing.
    table(k, 1) = type == kousyu.end() ? std::string() : type->second;
    table(k, 2) = trade == syokushu.end() ? std::string() : trade->second;
    table(k, 3) = NonZero(rs.Field("人工合計C"));
    table(k, 4) = NonZero(rs.Field("人工合計T"));
    // Machine counts are written only for work type codes up to 8; the other trades leave those
    // cells empty.
    if (kou <= 8) {
      const char* const machines[] = {"特殊T", "大型T", "中型T", "小型T"};
      for (int m = 0; m < 4; ++m)
        table(k, 5 + m) = NonZero(rs.Field(machines[m]));
    }
  }
  // One empty row under the trades, then the totals of every row above;
  // with more than 97 trades the total row no longer fits.
  const int total = last == 1 ? 4 : last + 2;
  if (total <= kRows) {
    const std::string sum = "=SUM(R[-" + std::to_string(total - 1) + "]C:R[-1]C)";
    table(total, 2) = "合計";
    table(total, 3) = sum;
    table(total, 4) = sum;
  }
  xlsx::Worksheet* ws = wb.Worksheets(kSheet);
  // The 100 by 8 table matches Q3:X102 exactly.
  if (ws == nullptr || !ws->Range("Q3", "X102").SetValue(table)) {
    WriteFailed();
    return false;
  }
  return true;
}

bool SetReportData(xlsx::Workbook& wb, const std::string& sheet) {
  reports::TradeRows rows;
  if (!reports::ReadTradeRows("XL任意帳票", kFirstRow, kTotals, rows)) return false;
  Recordset rs;
  if (!ReadSiteTotals(rs)) return false;
  reports::ManDayTable table(kTotals);
  table.Add(rs, rows, 0);
  xlsx::Array column(kTotals, 1);
  // The array is 1-based and the table 0-based, so table row 0 lands in E5.
  for (int r = 0; r < kTotals; ++r)
    column(r + 1, 1) = table.At(r, 0);
  xlsx::Worksheet* ws = wb.Worksheets(sheet);
  if (ws == nullptr || !ws->Range("E5", "E35").SetValue(column)) {
    WriteFailed();
    return false;
  }
  return true;
}

reports::RunResult OutputReport(std::string& path) {
  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) {
    ReadFailed("初期設定");
    return reports::RunResult::Failed;
  }
  // A blank argument falls back to the settings' file name; the reference hands the final path
  // back to the caller.
  if (TrimAsciiSpaces(path).empty()) path = TrimAsciiSpaces(settei.任意帳票ファイル名);
  const std::string sheet = TrimAsciiSpaces(settei.任意帳票シート名);
  const std::string ext = XlsExt.empty() ? ".xlsx" : XlsExt;

  // A workbook that is not there is chosen by the user.
  std::error_code ec;
  // An error from exists counts as missing, so the user is asked then too.
  if (path.empty() || !std::filesystem::exists(path, ec)) {
    FileDialogRequest request;
    const std::filesystem::path given(path);
    // The dialog starts in the given folder only when that folder exists.
    if (given.has_parent_path() && std::filesystem::is_directory(given.parent_path(), ec))
      request.initialDir = given.parent_path().string();
    request.title = "工事完了報告会" + ext + "ファイルの選択";
    request.filter = "工事完了報告会.XLS(*" + ext + ")|*" + ext;
    const auto chosen = Svc().FileDialog(request);
    // A cancelled or empty choice ends the run as failed with the link message.
    if (!chosen || chosen->empty()) {
      ClearErr();
      DispError(msg::kExcelLinkFailed);
      return reports::RunResult::Failed;
    }
    path = *chosen;
  }
  const reports::RunResult result = reports::RunInPlace(
      path, [&](xlsx::Workbook& wb) { return SetBugakari(wb) && SetReportData(wb, sheet); });
  // Only a finished run shows this message; any other outcome is returned without it.
  if (result == reports::RunResult::Done)
    ShowMsg("「工事完了報告会" + ext + "」への転送処理は終了しました", MsgIcon::None);
  return result;
}

}  // namespace korva::帳票_完了報告書
