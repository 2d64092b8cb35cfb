// The sheet the work log report and the period summary share (作業日誌 in
// "Afrm", 出面月報 in "Efrm"): block A1:J73, the format's trades in rows 7
// to 72 with their names in columns A and B, man-days in C, cumulative
// man-days in D, contractor in E, work in F and vehicles in G to J, the
// completed works in row 71 and the column totals in row 73. Each report
// fills its own figures through these pieces.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "common/tou.h"
#include "data/app_sql.h"
#include "reports/xlsx/xlsx.h"

namespace korva::reports::log_sheet {

// Trades the sheet has rows for.
constexpr int kFormatRows = 66;
// The completed works (the trades outside the format).
constexpr int kKanryouRow = 71;

// The sheet's block, read and written back whole.
class Block {
 public:
  // Reads the block of sheet `sheet`; false after the write failure was
  // shown when the workbook has no such sheet.
  [[nodiscard]] bool Open(xlsx::Workbook& wb, const char* sheet);
  // The row totals of columns C and D, then the block back into the sheet;
  // false after the write failure was shown.
  [[nodiscard]] bool Save();

  xlsx::Array& Cells() { return cells_; }
  // Columns A and B of rows 7 on: the format's work type and trade names.
  void WriteNames(const std::vector<AppSql::SyoshikiName>& names);

 private:
  xlsx::Worksheet* ws_ = nullptr;
  xlsx::Array cells_;
};

// The figures of one trade's row: the row, the format's entry (1-based)
// and the records, on the trade's record.
using FillRow = std::function<void(xlsx::Array& b, int row, int entry, engine::Recordset& rs)>;

// Rows 7 to 72: for every trade of the format its cumulative man-days up to
// `date` into column D, and `fill` on the row where `rs` has a record of
// the trade. False when a cumulative sum cannot be read.
[[nodiscard]] bool FillTrades(xlsx::Array& b, engine::Recordset& rs,
                              const std::vector<AppSql::SyoshikiCode>& codes, const Tou& tou,
                              const std::string& date, const FillRow& fill);

// Vehicles into columns G to J of a row from the four fields, blank for 0;
// only the rows of format entries 2 to 51 have them.
void FillVehicles(xlsx::Array& b, int row, int entry, const engine::Recordset& rs,
                  const char* const (&fields)[4]);

// Row 71: the completed works' man-days and vehicles from `totals`, their
// cumulative man-days from `cumulative`. `skipNull`: a Null total leaves
// the row's man-days and vehicles as the sheet has them.
void FillKanryou(xlsx::Array& b, const engine::Recordset& totals,
                 const engine::Recordset& cumulative, bool skipNull);

}  // namespace korva::reports::log_sheet
