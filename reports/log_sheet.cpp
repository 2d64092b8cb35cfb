/*
 * Shared helpers for the work-log block A1:J73. Block::Open reads the whole block of a named sheet
 * into an array, and Block::Save writes it back with total formulas; Open must come before
 * WriteNames and Save. FillTrades, FillVehicles and FillKanryou write into such an array:
 * per-trade totals from row 7 with a caller-supplied row fill, vehicle counts in columns 7 to 10,
 * and the completion row's sums.
 */
#include "reports/log_sheet.h"

#include "data/engine/errinfo.h"
#include "reports/report_parts.h"
#include "reports/report_run.h"

namespace korva::reports::log_sheet {

namespace {

constexpr const char* kFrom = "A1";
constexpr const char* kTo = "J73";

}  // namespace

bool Block::Open(xlsx::Workbook& wb, const char* sheet) {
  ws_ = wb.Worksheets(sheet);
  cells_ = ws_ ? ws_->Range(kFrom, kTo).Value() : xlsx::Array();
  if (cells_.Rows() > 0) return true;
  WriteFailed();
  return false;
}

bool Block::Save() {
  // From row 73, R[-66]C:R[-1]C sums rows 7 to 72 of columns 3 and 4.
  cells_(73, 3) = "=SUM(R[-66]C:R[-1]C)";
  cells_(73, 4) = "=SUM(R[-66]C:R[-1]C)";
  if (ws_ != nullptr && ws_->Range(kFrom, kTo).SetValue(cells_)) return true;
  WriteFailed();
  return false;
}

void Block::WriteNames(const std::vector<AppSql::SyoshikiName>& names) {
  // Names beyond kFormatRows are dropped; name i goes to row 7+i.
  for (size_t i = 0; i < names.size() && i < kFormatRows; ++i) {
    cells_(7 + static_cast<int>(i), 1) = names[i].工種名;
    cells_(7 + static_cast<int>(i), 2) = names[i].職種名;
  }
}

bool FillTrades(xlsx::Array& b, engine::Recordset& rs,
                const std::vector<AppSql::SyoshikiCode>& codes, const Tou& tou,
                const std::string& date, const FillRow& fill) {
  for (int i = 1; i <= kFormatRows && i <= static_cast<int>(codes.size()); ++i) {
    const AppSql::SyoshikiCode& c = codes[i - 1];
    // Rows skipped here keep whatever the block already holds.
    if (c.職種CD == 0) continue;  // a gap of the format or the completed works
    const int r = 6 + i;
    // The error state is cleared first, so Err() below reflects only this sum.
    ClearErr();
    const engine::Currency total =
        AppSql::SumNinkuTotal(tou.棟区分, date, c.工種CD, c.職種CD, false);
    if (Err().number != 0) return false;
    // A zero total leaves the template's cell as it was.
    if (total != engine::Currency()) b(r, 4) = total;
    // The row fill runs only when FindTrade finds the trade in `rs`.
    if (FindTrade(rs, c.工種CD, c.職種CD)) fill(b, r, i, rs);
  }
  return true;
}

void FillVehicles(xlsx::Array& b, int row, int entry, const engine::Recordset& rs,
                  const char* const (&fields)[4]) {
  // Only entries 2 to 51 take vehicle counts.
  if (entry < 2 || entry > 51) return;
  for (int m = 0; m < 4; ++m)
    b(row, 7 + m) = NonZero(rs.Field(fields[m]));
}

void FillKanryou(xlsx::Array& b, const engine::Recordset& totals,
                 const engine::Recordset& cumulative, bool skipNull) {
  // With skipNull, a null total leaves the whole completion row, vehicles included, untouched.
  if (!totals.Eof() && !(skipNull && totals.Field("人工合計の合計").IsNull())) {
    b(kKanryouRow, 3) = totals.Field("人工合計の合計");
    const char* const sums[] = {"特殊の合計", "大型の合計", "中型の合計", "小型の合計"};
    for (int m = 0; m < 4; ++m)
      b(kKanryouRow, 7 + m) = NonZero(totals.Field(sums[m]));
  }
  // The cumulative figure is written whether or not the totals were.
  if (!cumulative.Eof()) b(kKanryouRow, 4) = cumulative.Field("人工合計の合計");
}

}  // namespace korva::reports::log_sheet
