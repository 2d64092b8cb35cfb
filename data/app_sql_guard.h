// Guarded saves: writes that only land when the row still holds what the user
// saw, so that several PCs on one site never overwrite each other's work
// unseen.
//
// - A cell save (SaveNisshiCells) writes only the changed columns of one log
//   row, each guarded by the value the user saw
//   (`AND [col] IS NOT DISTINCT FROM ?`): two PCs changing different cells of
//   one row both succeed; the same cell changed meanwhile is a conflict.
// - A whole-record save (SaveNisshiRow, UpdSyokiSettei, UpdHyoushi,
//   SaveMasterRow, DeleteMasterRow) is guarded by the row version 版 the user
//   saw and moves it by one.
//
// Each save is one short transaction (READ COMMITTED on a server); called
// while a transaction is open (a batch, a master screen's session) it joins
// that one instead and leaves its end to the caller. A conflict writes
// nothing and hands back the row's current values, so the caller can show
// current against typed and let the user choose. Failures are recorded as
// for every AppSql function (korva::Err(), source "AppSql.<name>"); nothing
// throws. Column names are checked against the schema's description of the
// table, so no outside text reaches a statement; values are always bound.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/app_sql.h"
#include "data/engine/value.h"

namespace korva::AppSql {

enum class SaveResult { Saved, Conflict, Failed };

// The key of one row of 作業日誌 (棟区分 as a number, 日付 "yyyy/mm/dd").
struct NisshiKey {
  int 棟区分 = 0;
  std::string 日付;
  int 工種CD = 0;
  int 職種CD = 0;
};

// One changed cell: the value the user saw (Null or "" for an empty cell)
// and the value typed. Values are taken as the column's type: a number, a
// currency, a day "yyyy/mm/dd" or a text may each come as text.
struct CellChange {
  std::string column;
  engine::Value seen;
  engine::Value typed;
};
// A cell changed meanwhile: what the user saw, what the row holds now, what
// the user typed.
struct CellConflict {
  std::string column;
  engine::Value seen, current, typed;
};

// Saves the changed cells of one log row. Saved: every cell written, 版 moved
// by one (`newVersion` receives it). Conflict: a cell no longer holds what
// was seen (or the row is gone); `conflicts` lists those cells with their
// current values and nothing is written. A row that does not exist is
// inserted when every seen value is empty (the key, the typed values, the
// other columns as InsNisshi leaves them); another PC's insert of the same
// trade and day in the meantime is a Conflict, never a second row. Failed:
// an unknown or key column, a value the column refuses, or the engine's
// failure (recorded).
[[nodiscard]] SaveResult SaveNisshiCells(const NisshiKey& key,
                                         const std::vector<CellChange>& changes,
                                         std::vector<CellConflict>& conflicts,
                                         int* newVersion = nullptr);

// The same cells guarded by the row's 版 instead of their seen values (a
// tool that saw the whole row): seenVersion 0 means the user saw no row, so
// it is inserted, a row there already being a Conflict. On Conflict
// `conflicts` lists every changed cell with its current value (Null when the
// row is gone) and nothing is written; `version` receives the new 版 when
// saved, the current one (0: no row) on a conflict.
[[nodiscard]] SaveResult SaveNisshiCells(const NisshiKey& key,
                                         const std::vector<CellChange>& changes, int seenVersion,
                                         std::vector<CellConflict>& conflicts,
                                         int* version = nullptr);

// The daily input's save of one mode's columns (as UpdNisshi), guarded by
// the 版 the user saw. seenVersion 0: the user saw no row, so the whole row
// is inserted (as InsNisshi); a row there already is a Conflict. On Saved
// `version` receives the new 版; on Conflict `current` the row as it is and
// `version` its 版 (0 when the row is gone).
[[nodiscard]] SaveResult SaveNisshiRow(NisshiMode mode, const NisshiRow& row, int seenVersion,
                                       NisshiRow* current = nullptr, int* version = nullptr);

// The settings row saved whole (as UpdSyokiSettei), guarded by its 版. A
// missing settings row is a failure (3021).
[[nodiscard]] SaveResult UpdSyokiSettei(const SyokiSettei& s, int seenVersion,
                                        SyokiSettei* current = nullptr, int* version = nullptr);

// A building's cover page saved whole (as UpdHyoushi), guarded by its 版;
// seenVersion 0 inserts it (as InsHyoushi), a cover there already being a
// Conflict.
[[nodiscard]] SaveResult UpdHyoushi(const HyoushiRow& row, int seenVersion,
                                    HyoushiRow* current = nullptr, int* version = nullptr);

// Column values of a row: (column, value) pairs.
using ColumnValues = std::vector<std::pair<std::string, engine::Value>>;

// A master row (a table of MasterTables()) named by its key columns, saved
// with the columns of `values`, guarded by its 版. seenVersion 0 inserts the
// key and values (an auto-numbered key may be left out); a row of that key
// there already is a Conflict. On Conflict `current` receives every column
// of the row as it is now (empty when it is gone) and `version` its 版.
[[nodiscard]] SaveResult SaveMasterRow(const std::string& table, const ColumnValues& key,
                                       const ColumnValues& values, int seenVersion,
                                       ColumnValues* current = nullptr, int* version = nullptr);
// Deletes a master row, guarded by its 版 as SaveMasterRow. A row already
// gone is a Conflict with an empty `current`.
[[nodiscard]] SaveResult DeleteMasterRow(const std::string& table, const ColumnValues& key,
                                         int seenVersion, ColumnValues* current = nullptr,
                                         int* version = nullptr);

// The row version 版 of a recordset's current row (SelNisshi, SelHyoushi,
// SelSyokiSettei, … read every column); 0 past the end or when the
// recordset has no 版.
[[nodiscard]] int RowVersion(const Recordset& rs);

// Several saves as one transaction (READ COMMITTED on a server): every
// guarded save between them joins it. EndSaveBatch commits when `commit`,
// otherwise rolls everything back. False when the batch could not begin
// (or a transaction is open already) or end (recorded).
[[nodiscard]] bool BeginSaveBatch();
[[nodiscard]] bool EndSaveBatch(bool commit);

// A cell value of 作業日誌 from its text, checked against the column: a
// number within the column's range, a currency, a day, a text within the
// column's length. False with a message naming the column (`why`) when the
// column is unknown, a key or 版, or refuses the text. An empty text is an
// empty cell (Null).
[[nodiscard]] bool NisshiCellValue(const std::string& column, const std::string& text,
                                   engine::Value& out, std::string& why);

}  // namespace korva::AppSql
