/*
 * Rebuilds a building's stored instruction rows from the work log. BuildSheet reads the last
 * recorded day, opens a batch around WriteSheet, and commits it. WriteSheet clears the table, then
 * walks that day's log rows: it sums each trade's man-days, skips trades with none and the two
 * excluded trade codes, and updates or inserts one row per trade. FaultText gives each Fault its
 * message.
 */
#include "reports/instruction_sheet.h"

#include "data/app_sql.h"

namespace korva::sheet {

namespace {

// Guards, female office staff and the day-information row: no instructions.
bool IsPseudoTrade(int kou, int syoku) {
  return (kou == 10 && syoku == 64) || (kou == 11 && syoku == 65);
}

}  // namespace

std::string FaultText(Fault fault) {
  switch (fault) {
    case Fault::None:
      return {};
    case Fault::KanriRead:
      return "管理情報テーブルの読込に失敗しました.";
    case Fault::Clear:
      return "作業指示書テーブルのクリアに失敗しました.";
    case Fault::LogRead:
      return "作業日誌テーブルの読込に失敗しました.";
    case Fault::SheetRead:
      return "作業指示書テーブルの読込に失敗しました.";
    case Fault::SheetUpdate:
      return "作業指示書テーブルの更新に失敗しました.";
    case Fault::SheetInsert:
      return "作業指示書テーブルの追加に失敗しました.";
  }
  // Reached only for a value outside the enumeration.
  return {};
}

Fault BuildSheet(const Tou& tou, std::string& day, int& count) {
  day.clear();
  count = 0;
  engine::Recordset kanri;
  if (!AppSql::SelKanri(kanri) || kanri.Eof()) return Fault::KanriRead;
  day = kanri.Text("最終記録日");  // empty on a site without records
  kanri.Close();
  bool own = false;
  // If no batch could be begun, the writes still run and no commit is attempted.
  const bool batch = AppSql::BeginSijiBatch(own);
  Fault fault = WriteSheet(tou, day, count);
  // A failed commit is reported only when the writes themselves succeeded, and the count is then
  // dropped to 0.
  if (batch && !AppSql::EndSijiBatch(own) && fault == Fault::None) {
    fault = Fault::SheetUpdate;
    count = 0;
  }
  return fault;
}

Fault WriteSheet(const Tou& tou, const std::string& day, int& count) {
  if (!AppSql::UpdSiji(AppSql::SijiMode::Clear, AppSql::SijiRow{})) return Fault::Clear;
  // The clear comes before this check, so a site without records ends with an empty sheet.
  if (day.empty()) return Fault::None;
  engine::Recordset rs;
  if (!AppSql::SelNisshi(rs, tou.棟区分, day, 0, 0, false)) return Fault::LogRead;
  const AppSql::NisshiReader log(rs);
  for (; !rs.Eof(); rs.MoveNext()) {
    const AppSql::NisshiRow logRow = log.Read();
    AppSql::SijiRow row;
    row.棟区分 = tou.棟区分;
    row.工種CD = logRow.工種CD;
    row.職種CD = logRow.職種CD;
    bool worked = false;
    for (const auto& entry : logRow.入力) {
      // A trade counts as worked if any entry is nonzero, even when its entries sum to zero.
      worked = worked || entry.人工 != engine::Currency();
      row.予定人工 += entry.人工;
    }
    if (!worked || IsPseudoTrade(row.工種CD, row.職種CD)) continue;
    row.行番 = 0;
    row.業者名 = logRow.業者名;
    for (size_t n = 0; n < row.入力.size(); ++n) {
      row.入力[n].階 = logRow.入力[n].階;
      row.入力[n].内容補足 = logRow.入力[n].補足;
      row.入力[n].作業内容 = logRow.入力[n].内容;
    }
    int stored = 0;
    // The stored-row count per trade decides between updating and inserting.
    if (!AppSql::CntSiji(tou.棟区分, row.工種CD, row.職種CD, stored)) return Fault::SheetRead;
    if (stored > 0) {
      if (!AppSql::UpdSiji(AppSql::SijiMode::Log, row)) return Fault::SheetUpdate;
    } else if (!AppSql::InsSiji(row)) {
      return Fault::SheetInsert;
    }
    // Counts the trades written, not the log rows read.
    ++count;
  }
  return Fault::None;
}

}  // namespace korva::sheet
