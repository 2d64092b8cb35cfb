/*
 * Reads and writes this PC's own last recorded day beside the site-wide one in 管理情報, and adds the
 * per-PC table to older data. Each path is chosen by whether that table exists: without it, reads
 * and writes touch 管理情報 alone. All work goes through the shared DataDb connection, and failures
 * are recorded through SetErr.
 */
#include "data/pc_last_day.h"

#include <sqlite3.h>

#include "common/services.h"
#include "data/app_sql_detail.h"
#include "data/app_state.h"
#include "data/pc_identity.h"
#include "data/pg_schema.h"
#include "data/schema.h"

namespace korva {

namespace {

using AppSql::detail::D;
using AppSql::detail::Reader;
using AppSql::detail::Runner;

// Looks the definition up among the data tables by name; nullptr makes AddPcLastDayTable fail
// before it opens a transaction.
const TableDef* PcLastDayDef() {
  for (const TableDef& t : DataTables())
    if (t.name == kPcLastDayTable) return &t;
  return nullptr;
}

}  // namespace

bool SelKanriOfPc(engine::Recordset& rs) {
  if (!DataDb.TableExists(kPcLastDayTable))
    return Reader("SelKanri", DataDb, rs, "SELECT * FROM [管理情報] WHERE [ID]=0", {});
  std::string columns;
  // The column list comes from 管理情報's own columns, so the result has the same shape as the plain
  // read. Only 最終記録日 becomes COALESCE, so a PC with no row of its own (the LEFT JOIN gives NULLs)
  // falls back to the site's day. Columns ID and 最終記録日 give "k.[ID], COALESCE(p.[最終記録日],
  // k.[最終記録日]) AS [最終記録日]".
  for (const std::string& name : DataDb.FieldNames("管理情報"))
    columns += (columns.empty() ? "" : ", ") +
               (name == "最終記録日" ? "COALESCE(p.[最終記録日], k.[最終記録日]) AS [最終記録日]"
                                     : "k.[" + name + "]");
  engine::RecordsetOptions options;
  options.kinds["最終記録日"] = engine::Value::Kind::Date;
  return Reader("SelKanri", DataDb, rs,
                "SELECT " + columns + " FROM [管理情報] k LEFT JOIN [" + kPcLastDayTable +
                    "] p ON p.[PC名]=? WHERE k.[ID]=0",
                {PcName()}, options);
}

bool UpdKanriLastDateOfPc(const std::string& day) {
  const bool perPc = DataDb.TableExists(kPcLastDayTable);
  // The function begins and ends a transaction only when it writes two tables and none is already
  // open; inside a caller's transaction both writes join it, and commit or rollback is left to the
  // caller.
  const bool own = perPc && !DataDb.InTransaction();
  if (own && !DataDb.BeginTrans()) return false;
  bool ok = Runner("UpdKanriLastDate", DataDb, "UPDATE [管理情報] SET [最終記録日]=? WHERE [ID]=0",
                   {D(day)});
  if (ok && perPc)
    ok = Runner("UpdKanriLastDate", DataDb,
                std::string("INSERT INTO [") + kPcLastDayTable +
                    "] ([PC名], [最終記録日]) VALUES (?, ?) ON CONFLICT ([PC名]) DO UPDATE SET "
                    "[最終記録日]=excluded.[最終記録日]",
                {PcName(), D(day)});
  if (own) {
    if (ok) ok = DataDb.CommitTrans();
    if (!ok) {
      // The recorded failure is copied before Rollback and set again after it, so a message from
      // the rollback cannot replace the one that explains the failure.
      const ErrInfo kept = Err();
      (void)DataDb.Rollback();
      SetErr(kept.number, kept.description, kept.source);
    }
  }
  return ok;
}

bool NeedsPcLastDayTable() {
  if (!DataDb.IsOpen()) return false;
  // A file opened read-only cannot take a new table, so no upgrade is offered for it; this test
  // runs only when the engine gives an SQLite handle.
  if (DataDb.Handle() != nullptr && sqlite3_db_readonly(DataDb.Handle(), "main") != 0) return false;
  return DataDb.TableExists("管理情報") && !DataDb.TableExists(kPcLastDayTable);
}

bool AddPcLastDayTable() {
  const TableDef* def = PcLastDayDef();
  if (def == nullptr) return false;
  // Every later step is chained on ok, so after the first failure the rest are skipped and the
  // code still reaches the single Rollback and message below.
  bool ok = DataDb.BeginTrans();
  std::vector<std::string> statements;
  // A server site needs its current schema name to build the DDL; a file takes the file form of
  // the same definition.
  if (ok && DataDb.IsServer()) {
    engine::Value schema;
    ok = DataDb.QueryValue(schema, "SELECT current_schema()");
    statements = PgTableDdl(schema.AsText(), *def);
  } else {
    statements = FileTableStatements(*def);
  }
  for (const std::string& sql : statements)
    ok = ok && DataDb.Execute(sql);
  ok = ok && DataDb.CommitTrans();
  if (ok) return true;
  const ErrInfo kept = Err();
  (void)DataDb.Rollback();
  ShowMsg("データファイルの更新（端末記録日の追加）に失敗しました.\r" + kept.description,
          MsgIcon::Error);
  SetErr(kept.number, kept.description, kept.source);
  return false;
}

}  // namespace korva
