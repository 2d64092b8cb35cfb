#include "data/server_site_create.h"

#include "data/change_history.h"
#include "data/engine/errinfo.h"
#include "data/master_seed.h"
#include "data/pc_identity.h"
#include "data/pg_schema.h"
#include "data/site_changes.h"

namespace korva {

namespace {

constexpr const char* kSource = "Korva.ServerSite";

// The schema of a site's name; "" and a recorded failure when the catalogue
// has none.
bool SchemaOf(engine::Database& catalogue, const std::string& name, std::string& schema) {
  engine::Value v;
  if (!catalogue.QueryValue(v, "SELECT [schema_name] FROM [sites] WHERE [name]=?", {name}))
    return false;
  schema = v.IsNull() ? std::string() : v.AsText();
  if (!schema.empty()) return true;
  SetErr(3024, "作業所がサーバーにありません: " + name, kSource);
  return false;
}

bool RunAll(engine::Database& db, const std::vector<std::string>& statements) {
  for (const auto& sql : statements)
    if (!db.Execute(sql)) return false;
  return true;
}

// Removes a site whose making failed part way.
void DropSite(engine::Database& db, int64_t id) {
  const ErrInfo kept = Err();
  if (db.InTransaction()) (void)db.Rollback();
  (void)db.Execute("DROP SCHEMA IF EXISTS \"" + PgSiteSchemaName(id) + "\" CASCADE");
  (void)db.Execute("DELETE FROM korva.sites WHERE id=?", {id});
  SetErr(kept.number, kept.description, kept.source);
}

}  // namespace

bool CreateServerSite(const ServerSite& site) {
  if (site.site.empty()) {
    SetErr(3024, "作業所名がありません.", kSource);
    return false;
  }
  const std::string conninfo = ServerConnInfo(site);
  engine::Database db;
  if (!db.OpenServer(conninfo, "public")) return false;
  // The catalogue and the new schema are made in one transaction: a failure
  // leaves neither the site's row nor its tables.
  if (!db.BeginTrans()) return false;
  engine::Value found;
  bool ok = RunAll(db, PgCatalogDdl()) &&
            db.QueryValue(found, "SELECT count(*) FROM korva.sites WHERE name=?", {site.site},
                          engine::Value::Kind::Long);
  if (ok && found.AsLong() > 0) {
    SetErr(3012, "作業所は既にサーバーにあります: " + site.site, kSource);
    ok = false;
  }
  engine::Value id;
  std::string registerSql = kPgRegisterSiteSql;
  registerSql.replace(registerSql.find("$1"), 2, "?");
  ok = ok && db.QueryValue(id, registerSql, {site.site}, engine::Value::Kind::Long);
  ok = ok && RunAll(db, PgSiteDdl(id.AsLong())) && db.CommitTrans();
  if (!ok) {
    const ErrInfo kept = Err();
    (void)db.Rollback();
    SetErr(kept.number, kept.description, kept.source);
    return false;
  }
  // The starter rows go in through the site's own schema with their codes,
  // so the identities are moved past them; the seeding runs its own
  // transaction, so a failure there removes the site again.
  engine::Database siteDb;
  ok = siteDb.OpenServer(conninfo, PgSiteSchemaName(id.AsLong())) &&
       siteDb.Execute(
           "INSERT INTO [初期設定] ([ID], [棟別指示], [地下], [地上]) VALUES (0, 0, 0, 0)") &&
       siteDb.Execute("INSERT INTO [管理情報] ([ID]) VALUES (0)") && SeedMaster(siteDb, false) &&
       RunAll(siteDb, PgIdentityResetSql(id.AsLong())) && AddHistory(siteDb);
  siteDb.Close();
  if (!ok) DropSite(db, id.AsLong());
  return ok;
}

bool OpenServerSite(engine::Database& db, const ServerSite& site) {
  const std::string conninfo = ServerConnInfo(site);
  std::string schema;
  {
    engine::Database catalogue;
    if (!catalogue.OpenServer(conninfo, kPgCatalogSchema, true)) {
      if (Err().description.find(kPgCatalogSchema) != std::string::npos)
        SetErr(3024, "作業所がサーバーにありません: " + site.site, kSource);
      return false;
    }
    if (!SchemaOf(catalogue, site.site, schema)) return false;
  }
  return db.OpenServer(conninfo, schema) && db.EnsureLastAggregate() && TellSession(db) &&
         EnsureSiteChanges(db, schema);
}

bool TestServerSite(const std::string& text, std::string& message) {
  ServerSite site;
  if (!ParseServerSite(text, site, message)) return false;
  engine::Database db;
  if (!OpenServerSite(db, site)) {
    message = Err().description;
    return false;
  }
  message.clear();
  return true;
}

}  // namespace korva
