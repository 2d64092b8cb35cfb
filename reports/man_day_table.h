// What the reports into the site's own workbooks share: the trades' report
// codes turned into rows of a table, and man-day sums added up by those rows.
#pragma once

#include <array>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "data/engine/recordset.h"
#include "data/engine/value.h"

namespace korva::reports {

// (工種CD, 職種CD) of a trade.
using TradeKey = std::pair<int, int>;
// A trade's row in a table, -1 when it has none.
using TradeRows = std::map<TradeKey, int>;

// The row a report code gives ("B10" with base 6 gives 4): the code's number
// minus the base when that is a row from 0 to rows - 1, else -1. A blank or
// malformed code gives -1.
int CodeRow(const std::string& code, int base, int rows);

// Every trade of 職種 with the row its code in `column` gives; false after
// "職種マスタの読込に失敗しました." was shown.
[[nodiscard]] bool ReadTradeRows(const std::string& column, int base, int rows, TradeRows& out);

// Man-days by table row, two columns; a cell stays empty until a figure is
// added to it.
class ManDayTable {
 public:
  explicit ManDayTable(int rows) : cells_(static_cast<size_t>(rows > 0 ? rows : 0)) {}
  int Rows() const { return static_cast<int>(cells_.size()); }
  // Adds each record's 人工合計T to column `col` of its trade's row; records
  // of trades without a row are passed over.
  void Add(engine::Recordset& sums, const TradeRows& rows, int col);
  // The cell's figure, or Null while nothing was added to it.
  engine::Value At(int row, int col) const;

 private:
  std::vector<std::array<std::optional<engine::Currency>, 2>> cells_;
};

// "<master>マスタの読込に失敗しました." through the common error box.
void MasterReadFailed(const std::string& master);

}  // namespace korva::reports
