/*
 * Supplies the helpers the AppSql functions share: builders that append SQL text and push each
 * bound value onto a Params vector in the order of its "?" marks, and Reader, Runner and ValueOf,
 * which run one statement on an engine::Database. D remembers a day text that does not parse in a
 * process-wide slot, and the next of those three fails with 3075 before touching the database. D
 * must therefore be called while building the statement it feeds. Engine failures are recorded
 * again with "AppSql.<proc>" as their source.
 */
#include "data/app_sql_detail.h"

#include "data/engine/errinfo.h"

namespace korva::AppSql::detail {

namespace {

// Set when a day parameter was not a calendar day; the next statement fails.
std::string& BadDay() {
  // One slot for the whole process: D fills it and the next Start reads and clears it, so a bad
  // day fails only the statement that follows it.
  static std::string bad;
  return bad;
}

bool Start(const char* proc) {
  ClearErr();
  if (BadDay().empty()) return true;
  // Copied before clearing, so the message still names the day and the slot is empty for the next
  // statement.
  std::string day = BadDay();
  BadDay().clear();
  return Failed(proc, 3075, "日付が正しくありません: " + day);
}

bool Finish(const char* proc, bool ok) {
  if (!ok) {
    ErrInfo e = Err();
    // Keeps the engine's number and text but names this procedure as the source; the number is
    // 3000 when the engine gave none.
    SetErr(e.number != 0 ? e.number : 3000, e.description, std::string("AppSql.") + proc);
  }
  return ok;
}

}  // namespace

Value D(const std::string& day) {
  if (day.empty()) return Value();
  Value v = Value::DateText(day);
  if (v.IsNull()) BadDay() = day;
  return v;
}

std::string BuildingText(int 棟区分) {
  return std::to_string(棟区分);
}

engine::RecordsetOptions CurrencyColumns(std::initializer_list<const char*> aliases) {
  engine::RecordsetOptions o;
  for (const char* a : aliases)
    o.kinds[a] = Value::Kind::Currency;
  return o;
}

void BuildingCondition(std::string& sql, Params& params, int 棟区分) {
  if (棟区分 == 0) {
    // A 棟区分 of 0 binds nothing; 棟区分 5 adds "[棟区分]=?" and binds the text "5".
    sql += "[棟区分]<>'99'";
  } else {
    sql += "[棟区分]=?";
    params.push_back(Value(BuildingText(棟区分)));
  }
}

std::string InsertSql(const std::string& table, const Fields& fields, Params& params) {
  std::string cols, marks;
  for (const auto& [name, value] : fields) {
    cols += (cols.empty() ? "[" : ", [") + name + "]";
    marks += marks.empty() ? "?" : ", ?";
    params.push_back(value);
  }
  return "INSERT INTO [" + table + "] (" + cols + ") VALUES (" + marks + ")";
}

std::string SetList(const Fields& fields, Params& params) {
  std::string set;
  for (const auto& [name, value] : fields) {
    set += (set.empty() ? "[" : ", [") + name + "]=?";
    params.push_back(value);
  }
  return set;
}

std::string NotInFormat(Params& params, const SyoshikiJoken& joken) {
  if (joken.empty()) return {};
  std::string sql = "NOT (";
  for (size_t i = 0; i < joken.size(); ++i) {
    // Each trade adds two values, 工種CD then 職種CD, matching its two marks; two trades bind four
    // values.
    sql += i ? " OR ([工種CD]=? AND [職種CD]=?)" : "([工種CD]=? AND [職種CD]=?)";
    params.push_back(joken[i].first);
    params.push_back(joken[i].second);
  }
  return sql + ") AND ";
}

bool Failed(const char* proc, long number, const std::string& description) {
  SetErr(number, description, std::string("AppSql.") + proc);
  return false;
}

bool Reader(const char* proc, engine::Database& db, Recordset& rs, const std::string& sql,
            const Params& params, const engine::RecordsetOptions& options) {
  if (!Start(proc)) {
    // Closed so the caller sees an empty recordset rather than an earlier result.
    rs.Close();
    return false;
  }
  return Finish(proc, db.OpenRecordset(rs, sql, params, options));
}

bool Runner(const char* proc, engine::Database& db, const std::string& sql, const Params& params) {
  if (!Start(proc)) return false;
  return Finish(proc, db.Execute(sql, params));
}

bool ValueOf(const char* proc, engine::Database& db, Value& out, const std::string& sql,
             const Params& params, Value::Kind kind) {
  out = Value();
  if (!Start(proc)) return false;
  return Finish(proc, db.QueryValue(out, sql, params, kind));
}

}  // namespace korva::AppSql::detail
