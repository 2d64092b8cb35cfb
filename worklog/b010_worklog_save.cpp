// B010_作業日誌: saving a materials cell. Each vehicle count, temperature or
// memo line is saved alone, guarded by the value the cell showed when the day
// was read, so two PCs changing different cells of one row both keep their
// work; a cell another PC changed meanwhile asks which value to keep before
// anything is written.
#include <optional>

#include "app/grid/grid.h"
#include "common/services.h"
#include "data/app_sql.h"
#include "data/app_sql_guard.h"
#include "worklog/b010_worklog_refresh.h"
#include "worklog/b010_worklog_screen.h"
#include "worklog/worklog_common.h"

namespace korva {

using engine::Value;
using worklog::kUpdateFailed;
using worklog::TableError;

namespace {

constexpr const char* kVehicleColumns[] = {"特殊", "大型", "中型", "小型"};
constexpr const char* kTempColumns[] = {"最高気温", "最低気温"};
constexpr int kMemoLines = 10;

std::string MemoColumn(int n) {
  return "メモ" + std::to_string(n);
}

// The materials columns a row's seen values keep.
const std::vector<std::string>& SeenColumns() {
  static const std::vector<std::string> columns = [] {
    std::vector<std::string> c(std::begin(kVehicleColumns), std::end(kVehicleColumns));
    c.insert(c.end(), std::begin(kTempColumns), std::end(kTempColumns));
    for (int n = 1; n <= kMemoLines; ++n)
      c.push_back(MemoColumn(n));
    return c;
  }();
  return columns;
}

bool IsTextColumn(const std::string& column) {
  return column.rfind("メモ", 0) == 0;
}

std::map<std::string, Value> SeenOf(const engine::Recordset& rs) {
  std::map<std::string, Value> values;
  for (const std::string& c : SeenColumns())
    values[c] = rs.Field(c);
  return values;
}

// A value as the conflict dialog shows it (an empty cell as "").
std::string Shown(const Value& v) {
  return v.IsNull() ? std::string() : v.AsText();
}

bool IsTempColumn(const std::string& column) {
  return column == kTempColumns[0] || column == kTempColumns[1];
}

// The text a cell shows for a stored value: vehicles 0 and a missing row
// stay empty, temperatures show 0.
QString CellText(const std::string& column, const Value& v) {
  if (IsTempColumn(column)) return QString::number(v.IsNull() ? 0 : v.AsLong());
  if (v.IsNull() || (!IsTextColumn(column) && v.AsLong() == 0)) return {};
  return QString::fromStdString(v.AsText());
}

}  // namespace

std::optional<B010_作業日誌::CellColumn> B010_作業日誌::ColumnOfCell(int col, int row) const {
  if (row == kRowKion && (col == 9 || col == 10)) return CellColumn{11, 65, kTempColumns[col - 9]};
  if (col == 13 && row >= 1 && row <= kMemoLines) return CellColumn{11, 65, MemoColumn(row)};
  if (col >= 9 && col <= 12 && row >= 2 && row <= 51) {
    const int syoku = sp_->GetText(8, row).toInt();
    if (syoku == 0) return std::nullopt;  // a row without a trade stores nothing
    return CellColumn{sp_->GetText(7, row).toInt(), syoku, kVehicleColumns[col - 9]};
  }
  return std::nullopt;
}

void B010_作業日誌::RememberSeen(engine::Recordset* rs) {
  seen_.clear();
  if (rs == nullptr) return;
  for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext())
    seen_[{static_cast<int>(rs->Long("工種CD")), static_cast<int>(rs->Long("職種CD"))}] =
        SeenOf(*rs);
}

bool B010_作業日誌::ReadSeenRow(int kou, int syoku, bool show, int row) {
  engine::Recordset rs;
  if (!AppSql::SelNisshi(rs, tou_.棟区分, day_, kou, syoku, false)) {
    TableError("作業日誌", worklog::kReadFailed);
    return false;
  }
  if (rs.Eof())
    seen_.erase({kou, syoku});
  else
    seen_[{kou, syoku}] = SeenOf(rs);
  if (!show) return true;
  const auto found = seen_.find({kou, syoku});
  auto stored = [&](const std::string& column) {
    return found == seen_.end() ? Value() : found->second.at(column);
  };
  if (kou == 11 && syoku == 65) {
    for (int n = 1; n <= kMemoLines; ++n)
      sp_->SetText(13, n, CellText(MemoColumn(n), stored(MemoColumn(n))));
    kionHi_ = static_cast<int>(stored(kTempColumns[0]).AsLong());
    kionLo_ = static_cast<int>(stored(kTempColumns[1]).AsLong());
    sp_->SetText(9, kRowKion, std::to_string(kionHi_));
    sp_->SetText(10, kRowKion, std::to_string(kionLo_));
  } else if (row >= 2 && row <= 51) {
    for (int v = 0; v < 4; ++v)
      sp_->SetText(9 + v, row, CellText(kVehicleColumns[v], stored(kVehicleColumns[v])));
  }
  return true;
}

int B010_作業日誌::UpdateSizai() {
  return SaveCell(sp_->ActiveCol(), sp_->ActiveRow());
}

int B010_作業日誌::SaveCell(int col, int row) {
  const std::optional<CellColumn> cell = ColumnOfCell(col, row);
  if (!cell) return 0;
  // Numbers without separators; an emptied vehicle or temperature is 0.
  QString text = IsTextColumn(cell->column) ? sp_->GetText(col, row) : sp_->GetValue(col, row);
  if (!IsTextColumn(cell->column) && text.trimmed().isEmpty()) text = QStringLiteral("0");
  Value typed;
  std::string why;
  if (!AppSql::NisshiCellValue(cell->column, text.toStdString(), typed, why)) {
    ShowMsg(why, MsgIcon::Error);
    return 0;
  }
  const std::pair<int, int> trade{cell->kou, cell->syoku};
  const auto known = seen_.find(trade);
  const bool rowSeen = known != seen_.end();
  Value seen = rowSeen ? known->second[cell->column] : Value();
  const AppSql::NisshiKey key{tou_.棟区分, day_, cell->kou, cell->syoku};
  bool reread = false;
  int quiet = 0;
  for (;;) {
    std::vector<AppSql::CellConflict> conflicts;
    const AppSql::SaveResult result =
        AppSql::SaveNisshiCells(key, {{cell->column, seen, typed}}, conflicts);
    if (result == AppSql::SaveResult::Failed) {
      // With the connection to the server lost this is no error to show: the
      // cell keeps its text and is saved again once the session is back.
      if (refresh_ != nullptr && !DataDb.Connected())
        refresh_->SaveLost(row, col);
      else
        TableError("作業日誌", kUpdateFailed);
      return 0;
    }
    if (result == AppSql::SaveResult::Saved) break;
    // Another PC changed the cell (or removed or made the row) meanwhile.
    Value current;
    if (!conflicts.empty()) {
      current = conflicts.front().current;
    } else {
      if (!ReadSeenRow(cell->kou, cell->syoku)) return 0;
      const auto now = seen_.find(trade);
      if (now != seen_.end()) current = now->second[cell->column];
    }
    // The row holds the typed value already (another PC typed the same, or
    // this save reached the server before the connection broke): saved.
    if (CellText(cell->column, current) == CellText(cell->column, typed)) {
      reread = true;
      break;
    }
    // A row another PC made meanwhile holds 0 where this one showed an
    // empty cell: the same to the user, so no conflict.
    if (CellText(cell->column, current) == CellText(cell->column, seen) && ++quiet <= 3) {
      seen = current;
      reread = true;
      continue;
    }
    ConflictRequest request;
    request.what =
        (tou_.棟名.empty() ? std::string() : tou_.棟名 + " ") + day_ + " " +
        sp_->GetText(2, cell->kou == 11 && cell->syoku == 65 ? kRowTenki : row).toStdString();
    request.items.push_back({cell->column, Shown(current), Shown(typed)});
    if (Svc().ResolveConflict(request) == ConflictChoice::TakeTheirs) {
      (void)ReadSeenRow(cell->kou, cell->syoku, true, row);
      return 0;
    }
    seen = current;  // the user's value goes over what is stored now
    reread = true;
  }
  dayChanged_ = true;
  // After meeting another PC's change the row shows what it holds now: the
  // saved value with the other PC's other cells.
  if (reread) {
    (void)ReadSeenRow(cell->kou, cell->syoku, true, row);
    return -1;
  }
  // A row this save made holds what an empty row holds besides the cell.
  std::map<std::string, Value>& values = seen_[trade];
  if (!rowSeen)
    for (const std::string& c : SeenColumns())
      values[c] = IsTextColumn(c) ? Value() : Value(0LL);
  values[cell->column] = typed;
  if (cell->column == kTempColumns[0]) kionHi_ = static_cast<int>(typed.AsLong());
  if (cell->column == kTempColumns[1]) kionLo_ = static_cast<int>(typed.AsLong());
  return -1;
}

}  // namespace korva
