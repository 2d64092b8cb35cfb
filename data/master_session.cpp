#include "data/master_session.h"

#include <algorithm>

#include "data/app_sql_detail.h"
#include "data/app_state.h"
#include "data/engine/names.h"
#include "data/schema.h"

namespace korva::AppSql {

using namespace detail;

namespace {

// The site's table of the PCs showing a day (made by the work log's day
// lock on a server site): session, its start, PC name.
constexpr const char* kPresenceTable = "表示中の日";

const TableDef* MasterTable(const std::string& table) {
  static const std::vector<TableDef> tables = MasterTables();
  for (const TableDef& t : tables)
    if (t.name == table) return &t;
  return nullptr;
}

// "[a]=? AND [b]=?" over the key's columns, each checked against the table,
// so no text from outside names a column. False for an unknown column.
bool KeyWhere(const TableDef& t, const ColumnValues& key, std::string& where, Params& p) {
  where.clear();
  for (const auto& [name, value] : key) {
    if (!t.HasColumn(name)) return false;
    where += (where.empty() ? "[" : " AND [") + name + "]=?";
    p.push_back(value);
  }
  return !where.empty();
}

}  // namespace

std::string ServerState(const ErrInfo& e) {
  static const std::string kMark = "[SQLSTATE ";
  const size_t at = e.description.rfind(kMark);
  if (at == std::string::npos || at + kMark.size() + 5 > e.description.size()) return {};
  return e.description.substr(at + kMark.size(), 5);
}

bool IsRowInUse(const ErrInfo& e) {
  const std::string s = ServerState(e);
  return s == "55P03" || s == "40P01";
}

bool IsSessionLost(const ErrInfo& e) {
  const std::string s = ServerState(e);
  return s.rfind("08", 0) == 0 || s == "57P01" || s == "57P02" || s == "57P03";
}

std::string RowHolderPc(const std::string& table, const ColumnValues& key) {
  if (!MasterDb.IsServer()) return {};
  const TableDef* t = MasterTable(table);
  if (t == nullptr) return {};
  std::string where;
  Params p;
  if (!KeyWhere(*t, key, where, p)) return {};
  // The row's xmax is the transaction that locked or changed it and has not
  // ended; the session holding that transaction id is the one editing it.
  // Failing that, any other session with an open write on the table.
  const std::string relation = engine::QuoteName(table);
  p.push_back(relation);
  const std::string sql =
      "SELECT a.application_name, a.pid, a.backend_start::text AS started FROM pg_locks l JOIN "
      "pg_stat_activity a ON a.pid = l.pid "
      "WHERE l.pid <> pg_backend_pid() AND l.granted AND ("
      "(l.locktype = 'transactionid' AND l.transactionid IN (SELECT r.xmax FROM [" +
      table + "] r WHERE " + where +
      ")) OR (l.locktype = 'relation' AND l.relation = ?::regclass AND l.mode = "
      "'RowExclusiveLock')) ORDER BY CASE l.locktype WHEN 'transactionid' THEN 0 ELSE 1 END "
      "LIMIT 1";
  const ErrInfo kept = Err();
  Recordset rs;
  std::string name;
  if (MasterDb.OpenRecordset(rs, sql, p) && !rs.Eof()) {
    name = rs.Text("application_name");
    // A PC that shows a day is in the presence table under its full name.
    Value full;
    if (MasterDb.TableExists(kPresenceTable) &&
        MasterDb.QueryValue(full,
                            std::string("SELECT [PC名] FROM [") + kPresenceTable +
                                "] WHERE [pid]=? AND [開始]=CAST(? AS timestamptz) LIMIT 1",
                            {rs.Field(1), rs.Text("started")}) &&
        !full.AsText().empty())
      name = "korva " + full.AsText();
  }
  SetErr(kept.number, kept.description, kept.source);
  static const std::string kPrefix = "korva ";
  if (name.rfind(kPrefix, 0) == 0) name.erase(0, kPrefix.size());
  while (!name.empty() && name.back() == ' ')
    name.pop_back();
  return name;
}

bool SelMasterRow(const std::string& table, const ColumnValues& key, ColumnValues& row,
                  int& version) {
  const char* proc = "SelMasterRow";
  row.clear();
  version = 0;
  const TableDef* t = MasterTable(table);
  if (t == nullptr) return Failed(proc, 3000, "マスタ表がありません: " + table);
  std::string where;
  Params p;
  if (!KeyWhere(*t, key, where, p))
    return Failed(proc, 3000, table + "の行を指すキーではありません");
  Recordset rs;
  if (!Reader(proc, MasterDb, rs, "SELECT * FROM [" + table + "] WHERE " + where, p)) return false;
  if (rs.Eof()) return true;
  for (int i = 0; i < rs.FieldCount(); ++i)
    row.emplace_back(rs.FieldName(i), rs.Field(i));
  version = RowVersion(rs);
  return true;
}

bool BeginReadCommitted(engine::Database& db) {
  return db.Execute("BEGIN ISOLATION LEVEL READ COMMITTED");
}

bool SessionAnswers(engine::Database& db) {
  const ErrInfo kept = Err();
  engine::Value v;
  const bool alive = db.IsOpen() && db.QueryValue(v, "SELECT 1");
  SetErr(kept.number, kept.description, kept.source);
  return alive;
}

void RowSavepoint(engine::Database& db) {
  (void)db.Execute("SAVEPOINT korva_row");
}

void EndRowSavepoint(engine::Database& db, bool keep) {
  const ErrInfo kept = Err();
  if (!keep) (void)db.Execute("ROLLBACK TO SAVEPOINT korva_row");
  (void)db.Execute("RELEASE SAVEPOINT korva_row");
  SetErr(kept.number, kept.description, kept.source);
}

}  // namespace korva::AppSql
