// Shared pieces of the AppSql functions: the failure convention and the
// shapes of readers, runners and value readers.
#pragma once

#include <string>
#include <vector>

#include "data/app_sql.h"
#include "data/engine/database.h"

namespace korva::AppSql::detail {

using engine::Value;
using Params = std::vector<Value>;

// A day parameter; empty gives NULL. A text that is not a day marks the call
// as failed (see Checked).
Value D(const std::string& day);
// 棟区分 as 作業日誌 stores it: decimal digits as text.
std::string BuildingText(int 棟区分);
// Recordset options naming result columns that hold currency sums.
engine::RecordsetOptions CurrencyColumns(std::initializer_list<const char*> aliases);
// The building text of a work-log query: rule "0 means every building".
// Appends the condition to `sql` and its value to `params`.
void BuildingCondition(std::string& sql, Params& params, int 棟区分);

// Column-value lists of INSERT and UPDATE statements.
using Fields = std::vector<std::pair<std::string, Value>>;
// "INSERT INTO [t] ([a], [b]) VALUES (?, ?)", the values appended to params.
std::string InsertSql(const std::string& table, const Fields& fields, Params& params);
// "[a]=?, [b]=?", the values appended to params.
std::string SetList(const Fields& fields, Params& params);

// The columns one mode of UpdNisshi writes, with the row's values (天候,
// 最高気温, 最低気温 in every mode).
Fields NisshiModeFields(NisshiMode mode, const NisshiRow& r);
// The cover's columns and values. byRow: the eight (six) columns of each
// delivery (event) row together, as the update lists them; otherwise family
// by family, as the insert lists them.
Fields HyoushiFields(const HyoushiRow& r, bool byRow);
// The settings row's columns and values as its reader names them (the day
// as its text).
Fields RowFields(const SyokiSettei& s);

// "NOT ((工種CD=? AND 職種CD=?) OR …) AND " for the listed trades; nothing
// when the condition is empty.
std::string NotInFormat(Params& params, const SyoshikiJoken& joken);

// Readers, runners and value readers. Each clears the pending failure first
// and records "AppSql.<proc>" as the source of a new one.
[[nodiscard]] bool Reader(const char* proc, engine::Database& db, Recordset& rs,
                          const std::string& sql, const Params& params,
                          const engine::RecordsetOptions& options = {});
[[nodiscard]] bool Runner(const char* proc, engine::Database& db, const std::string& sql,
                          const Params& params);
[[nodiscard]] bool ValueOf(const char* proc, engine::Database& db, Value& out,
                           const std::string& sql, const Params& params,
                           Value::Kind kind = Value::Kind::Null);
// Records a failure of the procedure itself (not of the engine).
bool Failed(const char* proc, long number, const std::string& description);

}  // namespace korva::AppSql::detail
