#include "data/site_changes.h"

#include "data/engine/errinfo.h"
#include "data/pc_identity.h"
#include "data/pg_schema.h"

namespace korva {

bool EnsureSiteChanges(engine::Database& db, const std::string& schema) {
  if (!db.IsServer()) return true;
  engine::Value complete;
  if (!db.QueryValue(complete, PgChangeCheckSql(schema), {}, engine::Value::Kind::Long))
    return false;
  if (complete.AsLong() == 0) {
    // The triggers go on every table at once or not at all.
    if (db.InTransaction() || !db.BeginTrans()) return false;
    for (const std::string& sql : PgChangeDdl(schema)) {
      if (!db.Execute(sql)) {
        const ErrInfo kept = Err();
        (void)db.Rollback();
        SetErr(kept.number, kept.description, kept.source);
        return false;
      }
    }
    if (!db.CommitTrans()) {
      (void)db.Rollback();
      return false;
    }
  }
  // Tidying only: a failure leaves one row more per ended session.
  const ErrInfo kept = Err();
  if (!db.InTransaction() && !db.Execute(PgChangeFoldSql(schema)))
    SetErr(kept.number, kept.description, kept.source);
  return true;
}

bool ReconnectSite(engine::Database& db) {
  return db.Reconnect() && TellSession(db);
}

}  // namespace korva
