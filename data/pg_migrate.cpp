#include "data/pg_migrate.h"

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>

#include "data/change_history.h"
#include "data/engine/database.h"
#include "data/engine/errinfo.h"
#include "data/engine/names.h"
#include "data/engine/recordset.h"
#include "data/pg_schema.h"
#include "data/schema.h"
#include "data/server_site.h"

namespace korva {

namespace fs = std::filesystem;

std::string CopyText(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '\\':
        out += "\\\\";
        break;
      case '\t':
        out += "\\t";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      default:
        out += c;
    }
  }
  return out;
}

namespace {

using engine::Database;
using engine::QuoteName;
using engine::Value;

constexpr const char* kSource = "Korva.PgMigrate";
// The column that carries the row order in a read, under this alias.
constexpr const char* kOrderAlias = "順序__";

// Always returns false, so both "return Fail(...)" and "step || Fail(...)" yield false after
// recording the text.
bool Fail(const std::string& text) {
  SetErr(-1, text, kSource);
  return false;
}

// Records a failure in the words of the step that failed, keeping the
// engine's own message behind it.
bool FailWith(const std::string& step) {
  // Err() is read before Fail overwrites it, so the engine's message survives after the step's
  // words and ": ".
  return Fail(step + ": " + Err().description);
}

// The pair's files, each with the tables it holds.
std::vector<std::pair<Database*, std::vector<TableDef>>> FilesOf(Database& data, Database& master) {
  // The data file comes first, so an import copies the data tables before the master tables.
  return {{&data, DataTables()}, {&master, MasterTables()}};
}

bool Contains(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// One value in COPY's text format.
void AppendCopyValue(std::string& out, const Value& v) {
  // Lower-case hex digits: byte 0xAB becomes "ab", and bytes 01 FF become \\x01ff in the COPY
  // text, which COPY reads back as \x01ff.
  static const char digits[] = "0123456789abcdef";
  switch (v.kind()) {
    case Value::Kind::Null:
      // COPY's null marker; a text holding \N is written \\N by CopyText, so the two cannot be
      // confused.
      out += "\\N";
      return;
    case Value::Kind::Text:
      out += CopyText(v.AsText());
      return;
    case Value::Kind::Bytes:
      // bytea's hex form "\x…", its backslash doubled for COPY.
      out += "\\\\x";
      for (uint8_t b : v.AsBytes()) {
        out += digits[b >> 4];
        out += digits[b & 15];
      }
      return;
    default:
      // Whole numbers, exact currency, reals and ISO dates: the digest's own
      // text without its kind letter.
      out += CanonicalValue(v).substr(1);
  }
}

// The columns of `t` that both the file and the server hold, in the
// server's order; a file column the server lacks fails the move.
bool CommonColumns(Database& file, Database& server, const TableDef& t,
                   std::vector<std::string>& out) {
  // The list keeps the server's column order and leaves out the server's row id, which the callers
  // handle apart. Server columns the file lacks are also left out, so COPY fills them with their
  // defaults.
  const std::vector<std::string> fileColumns = file.FieldNames(t.name);
  const std::vector<std::string> serverColumns = server.FieldNames(t.name);
  // An empty list of names is taken to mean the server has no such table.
  if (serverColumns.empty()) return Fail("サーバーに表がありません: " + t.name);
  for (const std::string& c : fileColumns)
    if (!Contains(serverColumns, c))
      return Fail("表 " + t.name + " の列 " + c + " がサーバーの表にありません");
  out.clear();
  for (const std::string& c : serverColumns)
    if (c != kPgRowIdColumn && Contains(fileColumns, c)) out.push_back(c);
  return true;
}

// Reads a table in the order its rows were added: the file's rowid or the
// server's rid first (as kOrderAlias), then `columns`.
bool ReadOrdered(Database& db, const TableDef& t, const std::vector<std::string>& columns,
                 engine::Recordset& rs, const std::string& where = "",
                 const std::vector<Value>& params = {}) {
  // The row id orders the read: the server's row id column or the file's rowid.
  const std::string order = db.IsServer() ? QuoteName(kPgRowIdColumn) : std::string("rowid");
  // On the server a table with a primary key is ordered by that key and its alias column is NULL,
  // so an export writes no rowid for it; a file is always read in rowid order.
  const bool keyed = db.IsServer() && !t.primaryKey.empty();
  std::string sql =
      "SELECT " + (keyed ? std::string("NULL") : order) + " AS " + QuoteName(kOrderAlias);
  for (const std::string& c : columns)
    sql += ", " + QuoteName(c);
  sql += " FROM " + QuoteName(t.name) + where + " ORDER BY " +
         (keyed ? QuotedNames(t.primaryKey) : order);
  engine::RecordsetOptions options;
  // The alias is read as a whole number, since it becomes a rid in COPY or a rowid in an INSERT.
  options.kinds[kOrderAlias] = Value::Kind::Long;
  return db.OpenRecordset(rs, sql, params, options);
}

// The change history's rows of the master tables (a file site keeps them in
// the master file), or of the others: " WHERE …" and its values.
std::string HistoryPart(bool master, std::vector<Value>& params) {
  // One marker per master table is appended to params; the caller hands the same params to the
  // read. With two master tables and master true this gives " WHERE [テーブル] IN (?, ?)".
  std::string marks;
  for (const TableDef& t : MasterTables()) {
    marks += marks.empty() ? "?" : ", ?";
    params.push_back(t.name);
  }
  // The IS NULL branch is needed because NOT IN is never true for a NULL table name; without it
  // such rows would fall out of both parts and reach neither file.
  return master ? " WHERE [テーブル] IN (" + marks + ")"
                : " WHERE [テーブル] IS NULL OR [テーブル] NOT IN (" + marks + ")";
}

// `idOffset` moves the rows' ID past those already copied (the master
// file's history after the data file's).
bool CopyTableIn(Database& file, Database& server, const TableDef& t, int64_t idOffset = 0) {
  // The whole COPY body is built in memory, one line per row with tab-separated values, in the
  // file's rowid order, and sent in one call.
  std::vector<std::string> columns;
  if (!CommonColumns(file, server, t, columns)) return false;
  engine::Recordset rs;
  if (!ReadOrdered(file, t, columns, rs)) return FailWith("表 " + t.name + " を読めません");
  const bool keyless = t.primaryKey.empty();
  std::string copy = "COPY " + QuoteName(t.name) + " (" + QuotedNames(columns);
  if (keyless) copy += ", " + QuoteName(kPgRowIdColumn);
  copy += ") FROM STDIN";
  std::string rows;
  for (; !rs.Eof(); rs.MoveNext()) {
    for (size_t i = 0; i < columns.size(); ++i) {
      if (i) rows += '\t';
      const Value v = rs.Field(static_cast<int>(i + 1));
      // Only a column named exactly "ID" is shifted: with 120 as the server's greatest ID, a
      // master history row with ID 5 arrives as 125. An offset of 0 leaves every value as read.
      AppendCopyValue(rows, idOffset != 0 && columns[i] == "ID" ? Value(v.AsLong() + idOffset) : v);
    }
    // A keyless table's file rowid (field 0) goes last, matching the row id column appended to the
    // column list above.
    if (keyless) {
      rows += '\t';
      AppendCopyValue(rows, rs.Field(0));
    }
    rows += '\n';
  }
  if (!server.CopyIn(copy, rows)) return FailWith("表 " + t.name + " の行を送れません");
  return true;
}

// Pairs the digests of two sides by table, in the order of `source`; a
// table only the copy holds must be empty to count as equal.
void Compare(const std::vector<TableDigest>& source, const std::vector<TableDigest>& copy,
             PgMigrateResult& result) {
  // Copy digests are indexed by table, and each match is erased, so what is left afterwards is the
  // tables only the copy holds.
  std::map<std::string, TableDigest> byName;
  for (const TableDigest& d : copy)
    byName[d.table] = d;
  result.tables.clear();
  for (const TableDigest& s : source) {
    // A table the copy lacks gets -1 rows and "-" as its digest, which can never equal a source
    // digest, so it always counts as a difference.
    PgTableCheck c{s.table, s, {s.table, -1, "-"}};
    if (auto it = byName.find(s.table); it != byName.end()) {
      c.copy = it->second;
      byName.erase(it);
    }
    result.tables.push_back(c);
  }
  for (const auto& [name, d] : byName) {
    // The source side of a copy-only table is 0 rows with the SHA-256 of empty text, so the pair
    // is equal only when the copy's digest has those same values.
    const std::string empty = Sha256Hex("");
    result.tables.push_back({name, {name, 0, empty}, d});
  }
}

// The catalogue's id of a site by name; 0 when it is not there.
bool FindSite(Database& server, const std::string& site, int64_t& id) {
  id = 0;
  Value has;
  if (!server.QueryValue(has, "SELECT count(*) FROM pg_namespace WHERE nspname = ?",
                         {Value(std::string(kPgCatalogSchema))}))
    return false;
  // Without the catalogue schema no site can exist yet: the answer is id 0 and success, and
  // korva.sites, which would not exist, is never queried.
  if (has.AsLong() == 0) return true;
  Value v;
  if (!server.QueryValue(v, "SELECT id FROM korva.sites WHERE name = ?", {Value(site)},
                         Value::Kind::Long))
    return false;
  // A name not in the catalogue gives NULL, which leaves id at 0.
  if (!v.IsNull()) id = v.AsLong();
  return true;
}

// Opens the server on the catalogue (no site schema yet).
bool OpenServer(Database& server, const std::string& conninfo, bool readOnly) {
  return server.OpenServer(conninfo, "pg_catalog", readOnly) ||
         FailWith("サーバーに接続できません");
}

// Opens a server site by name for reading in one snapshot (a REPEATABLE
// READ READ ONLY transaction).
bool OpenSnapshot(Database& server, const std::string& conninfo, const std::string& site,
                  PgMigrateResult& result) {
  if (!OpenServer(server, conninfo, true)) return false;
  int64_t id = 0;
  if (!FindSite(server, site, id)) return FailWith("サイトの一覧を読めません");
  if (id == 0) return Fail("サーバーにその作業所がありません: " + site);
  result.siteId = id;
  result.site = site;
  result.schema = PgSiteSchemaName(id);
  // This must precede the BeginTrans below: the session setting makes the transaction opened there
  // REPEATABLE READ, so every later read, digests and rows alike, sees one snapshot.
  if (!server.Execute("SET SESSION CHARACTERISTICS AS TRANSACTION ISOLATION LEVEL REPEATABLE READ"))
    return FailWith("読み取りの設定に失敗しました");
  if (!server.UseSchema(result.schema)) return FailWith("作業所のスキーマを開けません");
  return server.BeginTrans() || FailWith("読み取りを始められません");
}

bool ImportInTransaction(Database& data, Database& master, Database& server,
                         const PgImportOptions& options, PgMigrateResult& result) {
  // Runs inside PgImport's transaction, so a later failure undoes the catalogue DDL along with
  // everything else.
  for (const std::string& sql : PgCatalogDdl())
    if (!server.Execute(sql)) return FailWith("作業所の一覧を作れません");
  int64_t existing = 0;
  if (!FindSite(server, options.siteName, existing)) return FailWith("作業所の一覧を読めません");
  if (existing != 0) return Fail("その名前の作業所はサーバーに既にあります: " + options.siteName);
  std::string reg = kPgRegisterSiteSql;
  // The registration text's first "$1" is changed to the engine's "?" marker so it can be bound
  // like every other value.
  reg.replace(reg.find("$1"), 2, "?");
  Value id;
  if (!server.QueryValue(id, reg, {Value(options.siteName)}, Value::Kind::Long) || id.IsNull())
    return FailWith("作業所を登録できません");
  result.siteId = id.AsLong();
  result.schema = PgSiteSchemaName(result.siteId);
  result.site = options.siteName;
  Value taken;
  // A schema of the new id's name may exist even though the site name is new; the import refuses
  // rather than write into it.
  if (!server.QueryValue(taken, "SELECT count(*) FROM pg_namespace WHERE nspname = ?",
                         {Value(result.schema)}))
    return FailWith("スキーマを確かめられません");
  if (taken.AsLong() != 0) return Fail("スキーマはサーバーに既にあります: " + result.schema);
  for (const std::string& sql : PgSiteDdl(result.siteId))
    if (!server.Execute(sql)) return FailWith("作業所のスキーマを作れません");
  if (!server.UseSchema(result.schema)) return FailWith("作業所のスキーマを開けません");

  for (const auto& [file, tables] : FilesOf(data, master)) {
    for (const TableDef& t : tables) {
      // A table the file lacks is skipped, leaving its server table empty; the digest comparison
      // then decides whether that is a difference.
      if (!file->TableExists(t.name)) continue;
      if (!CopyTableIn(*file, server, t)) return false;
      if (options.afterTable && !options.afterTable(server, t.name))
        return Fail("表 " + t.name + " の後で中止しました");
    }
  }
  // The master file's history goes in after the rows already copied, its IDs moved past the
  // greatest ID now on the server.
  if (master.TableExists(kHistoryTable)) {
    Value last;
    if (!server.QueryValue(last, "SELECT max([ID]) FROM [変更履歴]", {}, Value::Kind::Long) ||
        !CopyTableIn(master, server, HistoryTableDef(), last.AsLong()))
      return FailWith("変更履歴を送れません");
  }
  Value ignored;
  // Identities are reset only after every row is in, so the next generated number follows the
  // greatest copied id.
  for (const std::string& sql : PgIdentityResetSql(result.siteId))
    if (!server.QueryValue(ignored, sql)) return FailWith("番号の続きを設定できません");
  // The history's triggers come last: the copied rows are not changes.
  if (!AddHistory(server)) return FailWith("変更履歴のトリガーを作れません");

  std::vector<TableDigest> source, copy;
  // Both sides are digested before the commit; a mismatch returns false with the transaction still
  // open, for PgImport to roll back.
  if (!DigestSite(data, master, source))
    return FailWith("元のファイルのダイジェストを計算できません");
  if (!DigestTables(server, copy)) return FailWith("サーバーのダイジェストを計算できません");
  Compare(source, copy, result);
  if (!result.Equal()) return Fail("コピーが元と一致しません (表ごとの行数とダイジェストを参照)");
  return server.CommitTrans() || FailWith("確定できません");
}

// The reverse of CopyTableIn, one INSERT per row in the read's order. A keyless table's rid (field
// 0) is written as the file's rowid, so the file keeps the server's row order; a keyed table
// starts at field 1, skipping the NULL alias.
bool WriteRows(Database& server, Database& file, const TableDef& t, bool masterFile) {
  std::vector<std::string> columns;
  if (!CommonColumns(file, server, t, columns)) return false;
  engine::Recordset rs;
  std::vector<Value> params;
  const std::string where = t.name == kHistoryTable ? HistoryPart(masterFile, params) : "";
  if (!ReadOrdered(server, t, columns, rs, where, params))
    return FailWith("表 " + t.name + " を読めません");
  const bool keyless = t.primaryKey.empty();
  std::string sql = "INSERT INTO " + QuoteName(t.name) + " (";
  std::string marks;
  if (keyless) {
    sql += "rowid, ";
    marks += "?, ";
  }
  for (size_t i = 0; i < columns.size(); ++i) {
    sql += (i ? ", " : "") + QuoteName(columns[i]);
    marks += i ? ", ?" : "?";
  }
  sql += ") VALUES (" + marks + ")";
  for (; !rs.Eof(); rs.MoveNext()) {
    // params held the history filter's values until the read opened; from here each row refills
    // it. A keyless table of three columns binds four values, fields 0 to 3.
    params.clear();
    for (int i = keyless ? 0 : 1; i <= static_cast<int>(columns.size()); ++i)
      params.push_back(rs.Field(i));
    if (!file.Execute(sql, params)) return FailWith("表 " + t.name + " に書けません");
  }
  return true;
}

// Blank files emptied of their seeded rows, then filled from the snapshot.
bool WritePair(Database& server, const fs::path& folder, std::vector<TableDigest>& written) {
  // The pair always has these two file names, the ones PgRestore reads back from a backup folder.
  const std::string dataPath = (folder / "Nippou.accdb").string();
  const std::string masterPath = (folder / "Master.accdb").string();
  if (!CreateBlankDataDb(dataPath) || !CreateBlankMasterDb(masterPath))
    return FailWith("空のファイルを作れません");
  Database data, master;
  if (!data.Open(dataPath) || !master.Open(masterPath))
    return FailWith("新しいファイルを開けません");
  // Structured binding by value, so adding the history definition changes only this copy of the
  // master file's list.
  for (auto [file, tables] : FilesOf(data, master)) {
    const bool masterFile = file == &master;
    // The master file keeps the master tables' history.
    if (masterFile) tables.push_back(HistoryTableDef());
    if (!file->BeginTrans()) return FailWith("書き込みを始められません");
    // The rows written are the site's, not changes: the history's triggers
    // are set aside meanwhile.
    bool ok = DropHistoryTriggers(*file);
    for (const TableDef& t : tables) {
      if (!ok) break;
      if (!file->TableExists(t.name)) continue;
      // Each table is emptied first, removing the rows a blank file is created with, then filled
      // from the server.
      ok = file->Execute("DELETE FROM " + QuoteName(t.name)) &&
           WriteRows(server, *file, t, masterFile);
    }
    // AddHistory restores the triggers dropped above; its failure also rolls back the whole file.
    if (!ok || !AddHistory(*file)) {
      (void)file->Rollback();
      // A failure already recorded keeps its message; only an empty one is replaced by the generic
      // text.
      return Err().description.empty() ? FailWith("書き込みに失敗しました") : false;
    }
    if (!file->CommitTrans()) return FailWith("ファイルを確定できません");
  }
  return DigestSite(data, master, written) ||
         FailWith("書いたファイルのダイジェストを計算できません");
}

// A path that is a file or a non-empty folder is refused.
bool EmptyOrMissing(const fs::path& dir) {
  std::error_code ec;
  if (!fs::exists(dir, ec)) return true;
  return fs::is_directory(dir, ec) && fs::is_empty(dir, ec);
}

}  // namespace

bool PgMigrateResult::Equal() const {
  return std::all_of(tables.begin(), tables.end(), [](const PgTableCheck& c) { return c.Equal(); });
}

bool PgSplitConnInfo(const std::string& text, std::string& conninfo, std::string& site,
                     std::string& why) {
  // Any text that is not a server site's passes through as the connection itself, leaving site
  // untouched.
  if (!IsServerSiteText(text)) {
    conninfo = text;
    return true;
  }
  ServerSite s;
  if (!ParseServerSite(text, s, why)) return false;
  conninfo = ServerConnInfo(s);
  site = s.site;
  return true;
}

bool PgImport(const std::string& dataPath, const std::string& masterPath,
              const std::string& conninfo, const PgImportOptions& options,
              PgMigrateResult& result) {
  result = {};
  // A name made only of spaces and tabs is refused like an empty one.
  if (options.siteName.empty() || options.siteName.find_first_not_of(" \t") == std::string::npos)
    return Fail("作業所名を指定してください");
  Database data, master, server;
  if (!data.Open(dataPath, true)) return FailWith("データファイルを開けません");
  if (!master.Open(masterPath, true)) return FailWith("マスタファイルを開けません");
  if (!OpenServer(server, conninfo, false)) return false;
  // This transaction covers the whole import; the commit happens inside ImportInTransaction, and
  // only after the digests match.
  if (!server.BeginTrans()) return FailWith("トランザクションを始められません");
  const bool ok = ImportInTransaction(data, master, server, options, result);
  if (!ok) {
    // The failure is copied before Rollback and set again after it, so the caller sees why the
    // import failed, not any message from the rollback.
    const ErrInfo why = Err();
    (void)server.Rollback();
    SetErr(why.number, why.description, why.source);
  }
  return ok;
}

bool PgExport(const std::string& conninfo, const std::string& site, const std::string& outDir,
              PgMigrateResult& result) {
  result = {};
  // A trailing separator leaves an empty file name: "/backups/site1/" becomes "/backups/site1".
  fs::path out = fs::path(outDir).lexically_normal();
  if (out.filename().empty()) out = out.parent_path();
  if (!EmptyOrMissing(out)) return Fail("出力先のフォルダが空ではありません: " + outDir);
  Database server;
  if (!OpenSnapshot(server, conninfo, site, result)) return false;
  std::vector<TableDigest> snapshot;
  if (!DigestTables(server, snapshot)) return FailWith("サーバーのダイジェストを計算できません");

  std::error_code ec;
  fs::path parent = out.has_parent_path() ? out.parent_path() : fs::path(".");
  // The temporary folder is a sibling of the target, so the final rename stays within one parent
  // folder: target "/backups/site1" with process id 4242 gives "/backups/.site1.part-4242".
  const fs::path temp =
      parent / ("." + out.filename().string() + ".part-" + std::to_string(::getpid()));
  // A leftover folder of the same name is removed first; only the creation's error code is
  // checked, as it overwrites ec.
  fs::remove_all(temp, ec);
  fs::create_directories(temp, ec);
  if (ec) return Fail("一時フォルダを作れません: " + temp.string() + " (" + ec.message() + ")");
  std::vector<TableDigest> written;
  bool ok = WritePair(server, temp, written);
  (void)server.Rollback();
  if (ok) {
    Compare(snapshot, written, result);
    if (!result.Equal()) ok = Fail("書いたファイルがサーバーと一致しません");
  }
  if (ok) {
    // An empty folder given as the target is replaced by the finished one.
    if (fs::exists(out, ec)) fs::remove(out, ec);
    fs::rename(temp, out, ec);
    if (ec)
      ok = Fail("フォルダの名前を変えられません: " + out.string() + " (" + ec.message() + ")");
  }
  if (!ok) {
    const ErrInfo why = Err();
    // On any failure the temporary folder is removed and the recorded failure set again.
    fs::remove_all(temp, ec);
    SetErr(why.number, why.description, why.source);
  }
  return ok;
}

bool PgRestore(const std::string& conninfo, const std::string& site, const std::string& backupDir,
               const std::string& stamp, std::string& keptAs, PgMigrateResult& result) {
  // The kept name is fixed first: site "A" and stamp "S" give "A 復元前 S".
  keptAs = site + " 復元前 " + stamp;
  Database server;
  int64_t oldId = 0;
  if (!OpenServer(server, conninfo, false)) return false;
  if (!FindSite(server, site, oldId)) return FailWith("作業所の一覧を読めません");
  if (oldId == 0) return Fail("サーバーにその作業所がありません: " + site);
  PgImportOptions options;
  // The import goes in under a name of its own, because an import refuses a name the catalogue
  // already holds. PgImport opens and commits on its own connection.
  options.siteName = site + " 復元中 " + stamp;
  const fs::path dir(backupDir);
  if (!PgImport((dir / "Nippou.accdb").string(), (dir / "Master.accdb").string(), conninfo, options,
                result))
    return false;
  // Both renames share one transaction: the old site gives up the name first, then the restored
  // one takes it, so either both names change or neither does.
  const bool swapped = server.BeginTrans() &&
                       server.Execute("UPDATE korva.sites SET name = ? WHERE id = ?",
                                      {Value(keptAs), Value(oldId)}) &&
                       server.Execute("UPDATE korva.sites SET name = ? WHERE id = ?",
                                      {Value(site), Value(result.siteId)}) &&
                       server.CommitTrans();
  if (swapped) {
    result.site = site;
    // The restored site's history says from which backup it came; the
    // restore stands even when that row cannot be written.
    const ErrInfo kept = Err();
    // Only the folder's last name is recorded: "/backups/site1-copy/" gives "site1-copy".
    fs::path folder = fs::path(backupDir).lexically_normal();
    if (folder.filename().empty()) folder = folder.parent_path();
    // The connection was opened on the catalogue, so it must switch to the restored site's schema
    // before writing there.
    if (server.UseSchema(result.schema)) (void)RecordRestore(server, folder.filename().string());
    SetErr(kept.number, kept.description, kept.source);
    return true;
  }
  // The exchange failed: the restored schema and its catalogue row are removed in a transaction of
  // their own, which is rolled back if either step fails, and the first failure is kept with a
  // prefix.
  const ErrInfo why = Err();
  (void)server.Rollback();
  // The import is not wanted without the exchange.
  if (server.BeginTrans() &&
      server.Execute("DROP SCHEMA " + QuoteName(result.schema) + " CASCADE") &&
      server.Execute("DELETE FROM korva.sites WHERE id = ?", {Value(result.siteId)}))
    (void)server.CommitTrans();
  else
    (void)server.Rollback();
  SetErr(why.number, "作業所を入れ替えられません: " + why.description, why.source);
  return false;
}

bool PgSiteDigests(const std::string& conninfo, const std::string& site,
                   std::vector<TableDigest>& out) {
  // out is cleared first, so a failure never leaves digests from an earlier call.
  out.clear();
  Database server;
  PgMigrateResult result;
  if (!OpenSnapshot(server, conninfo, site, result)) return false;
  const bool ok = DigestTables(server, out) || FailWith("サーバーのダイジェストを計算できません");
  (void)server.Rollback();
  return ok;
}

}  // namespace korva
