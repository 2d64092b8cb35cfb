#include "reports/attendance_report.h"

#include <filesystem>
#include <vector>

#include "common/app_common.h"
#include "common/report_code.h"
#include "common/services.h"
#include "common/sub_main.h"
#include "data/app_sql.h"
#include "data/engine/errinfo.h"
#include "reports/report_parts.h"

namespace korva::帳票_出面報告書 {

namespace fs = std::filesystem;

using engine::Currency;
using engine::Recordset;
using engine::Value;
using reports::ReadFailed;
using reports::Trimmed;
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

bool ReadSettings(Settings& s) {
  AppSql::SyokiSettei settei;
  if (!AppSql::SelSyokiSettei(settei)) {
    ReadFailed("初期設定");
    return false;
  }
  s.工事名称 = settei.工事名称;
  s.file = Trimmed(settei.出面報告書ファイル名);
  s.sheet = Trimmed(settei.出面報告書シート名);
  return true;
}

// Ends in "計" (the total line that closes the items).
bool IsTotalLine(const std::string& text) {
  const std::string t = Trimmed(text);
  const std::string kei = "計";
  return t.size() >= kei.size() && t.compare(t.size() - kei.size(), kei.size(), kei) == 0;
}

// The number of item rows: from row 7 down to the row before the total line
// (or the last row the settings read). Figures go only into these rows.
int ItemRows(xlsx::Worksheet& ws) {
  const xlsx::Array items =
      ws.Range("C" + std::to_string(kFirstItemRow), "C" + std::to_string(kLastRowRead)).Value();
  int n = 0;
  while (n < items.Rows() && !IsTotalLine(items(n + 1, 1).AsText()))
    ++n;
  return n;
}

// A trade of the master and its row in the table (-1: not reported).
struct Mapped {
  int 工種CD;
  int 職種CD;
  int index;
};

bool ReadMapping(std::vector<Mapped>& trades, int rows) {
  Recordset rs;
  if (!AppSql::SelSyokushu(rs, 0, 0)) {
    ReadFailed("職種");
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext()) {
    const int number = ReportCodeNumber(rs.Text("XL出面報告書"));
    const int index = number < 0 ? -1 : number - kFirstCode;
    trades.push_back({static_cast<int>(rs.Long("工種CD")), static_cast<int>(rs.Long("職種CD")),
                      index >= 0 && index < rows ? index : -1});
  }
  return true;
}

// Adds each row's 人工合計T to the table column of its trade, found by the
// row's own work type and trade code.
void AddTotals(Recordset& rs, const std::vector<Mapped>& trades, std::vector<Value>& column) {
  for (; !rs.Eof(); rs.MoveNext()) {
    const int kou = static_cast<int>(rs.Long("工種CD"));
    const int syoku = static_cast<int>(rs.Long("職種CD"));
    for (const Mapped& t : trades) {
      if (t.工種CD != kou || t.職種CD != syoku) continue;
      if (t.index < 0) break;
      Value& cell = column[t.index];
      cell = (cell.IsNull() ? Currency() : cell.AsCurrency()) + rs.Cur("人工合計T");
      break;
    }
  }
}

// "2025年 3月": the leading part of the start date's full date text.
std::string TitleMonth(const std::string& from) {
  const std::string full = DateEdit(from, 0);
  const size_t month = full.find("月");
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
  std::vector<Mapped> trades;
  if (!ReadMapping(trades, rows)) return false;

  std::vector<Value> term(rows), cumulative(rows);
  Recordset rs;
  if (!AppSql::SumNisshiTerm(rs, tou.棟区分, from, to, true)) {
    ReadFailed(kLog);
    return false;
  }
  AddTotals(rs, trades, term);
  if (!AppSql::SumNisshiDate(rs, tou.棟区分, to, false)) {
    ReadFailed(kLog);
    return false;
  }
  AddTotals(rs, trades, cumulative);
  rs.Close();

  int last = -1;
  for (int i = rows - 1; i >= 0 && last < 0; --i)
    if (!term[i].IsNull() || !cumulative[i].IsNull()) last = i;
  if (last >= 0) {
    xlsx::Array block(last + 1, 2);
    for (int i = 0; i <= last; ++i) {
      block(i + 1, 1) = term[i];
      block(i + 1, 2) = cumulative[i];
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
