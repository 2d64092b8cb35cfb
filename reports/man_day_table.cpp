/*
 * Turns each trade's report code into a row of a table and adds man-day sums into those rows.
 * ReadTradeRows reads the trades master once into a map keyed by (工種CD, 職種CD). ManDayTable::Add
 * walks a recordset of sums and adds each record's 人工合計T to the row that map gives, and At reads a
 * cell back as Null or its figure.
 */
#include "reports/man_day_table.h"

#include "common/app_common.h"
#include "common/messages.h"
#include "common/report_code.h"
#include "common/text_trim.h"
#include "data/app_sql.h"
#include "reports/report_run.h"

namespace korva::reports {

int CodeRow(const std::string& code, int base, int rows) {
  const int number = ReportCodeNumber(TrimAsciiSpaces(code));
  if (number < 0) return -1;
  // With base 6 and rows 30, numbers 6 to 35 give rows 0 to 29; a number below 6 or above 35 gives
  // -1.
  const int row = number - base;
  return row >= 0 && row < rows ? row : -1;
}

bool ReadTradeRows(const std::string& column, int base, int rows, TradeRows& out) {
  out.clear();
  engine::Recordset rs;
  if (!AppSql::SelSyokushu(rs, 0, 0)) {
    MasterReadFailed("職種");
    return false;
  }
  for (; !rs.Eof(); rs.MoveNext()) {
    const TradeKey key{static_cast<int>(rs.Long("工種CD")), static_cast<int>(rs.Long("職種CD"))};
    out.emplace(key, CodeRow(rs.Text(column), base, rows));  // the first trade wins
  }
  return true;
}

void ManDayTable::Add(engine::Recordset& sums, const TradeRows& rows, int col) {
  for (; !sums.Eof(); sums.MoveNext()) {
    const auto it =
        rows.find({static_cast<int>(sums.Long("工種CD")), static_cast<int>(sums.Long("職種CD"))});
    // The row is checked again against this table's own size, because the map may have been built
    // with a different row count.
    if (it == rows.end() || it->second < 0 || it->second >= Rows()) continue;
    auto& cell = cells_[static_cast<size_t>(it->second)][static_cast<size_t>(col)];
    // An empty cell starts from a default Currency, so once a figure is added the cell stops
    // reading as Null, even when that sum is 0.
    cell = cell.value_or(engine::Currency()) + sums.Cur("人工合計T");
  }
}

engine::Value ManDayTable::At(int row, int col) const {
  // Only columns 0 and 1 exist; any position outside the table reads as Null instead of failing.
  if (row < 0 || row >= Rows() || col < 0 || col > 1) return {};
  const auto& cell = cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
  return cell ? engine::Value(*cell) : engine::Value();
}

void MasterReadFailed(const std::string& master) {
  DispError(master + msg::kMasterReadFailed);
}

}  // namespace korva::reports
