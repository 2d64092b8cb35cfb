/*
 * Turns the table descriptions into history triggers and keeps them in step with each open
 * database. RecordedIn picks the recorded tables and the columns each database holds. Describe,
 * Canon, Number and RowInfo turn those into SQL expressions, which FileTriggers assembles into
 * three SQLite triggers per table and ServerBody into one plpgsql function per table. NeedsHistory
 * regenerates that text and compares it with what the database stores, so any change to the
 * generated SQL makes the triggers count as out of date. AddHistory then remakes them in one
 * transaction and calls TellHistory, whose TEMP trigger fills PC and user on a file.
 */
#include "data/change_history.h"

#include <sqlite3.h>

#include <algorithm>
#include <ctime>

#include "common/services.h"
#include "data/app_state.h"
#include "data/engine/errinfo.h"
#include "data/engine/names.h"
#include "data/pc_identity.h"
#include "data/pg_schema.h"
#include "data/syokushu_upgrade.h"

namespace korva {

namespace {

using engine::QuoteName;
using engine::QuoteText;
using T = ColumnType;

// The history's own columns, as the triggers fill them.
constexpr const char* kHistoryColumns =
    "\"日時\", \"PC\", \"ユーザー\", \"テーブル\", \"棟区分\", \"日付\", \"工種CD\", \"職種CD\", "
    "\"キー\", \"列\", \"旧値\", \"新値\", \"操作\"";
// The connection's own trigger that fills PC and user (file sites).
constexpr const char* kPcTrigger = "変更履歴_PC";

// A text of any content as an SQL literal that no statement rewriting can
// change: the bytes in hex, read back as text (file engine).
std::string HexText(const std::string& text) {
  // Each byte becomes two hex digits, high nibble first, so an input "A" (0x41) gives CAST(x'41'
  // AS TEXT) and no quote or other character of the text reaches the SQL as written.
  static const char digits[] = "0123456789ABCDEF";
  std::string out = "CAST(x'";
  for (unsigned char c : text) {
    // Zero bytes are dropped, so the text read back has no embedded NUL.
    if (c == 0) continue;
    out += digits[c >> 4];
    out += digits[c & 15];
  }
  return out + "' AS TEXT)";
}

// A table with 棟区分 is keyed and labelled by building, day, work type, trade and row number instead
// of by its primary key.
bool IsLogLike(const TableDef& t) {
  return t.HasColumn("棟区分");
}

// The table's description, limited to the columns the database holds (an
// older file may lack some) and without 版.
struct Recorded {
  TableDef def;
  std::vector<ColumnDef> columns;
  std::vector<std::string> key;  // the columns named in キー
};

bool Held(const std::vector<std::string>& names, const std::string& name) {
  return std::any_of(names.begin(), names.end(),
                     [&](const std::string& n) { return engine::SameName(n, name); });
}

// Keeps the described columns the database also holds (SameName match) except the row-version
// column, so a column missing from an older file never appears in the generated SQL.
Recorded Describe(const TableDef& t, const std::vector<std::string>& held) {
  Recorded r{t, {}, {}};
  for (const ColumnDef& c : t.columns)
    if (c.type != T::RowVersion && Held(held, c.name)) r.columns.push_back(c);
  // For a log-like table the key lists whichever of the five fixed columns the description has;
  // otherwise the primary key, else the first index's columns, else nothing.
  if (IsLogLike(t)) {
    for (const char* k : {"棟区分", "日付", "工種CD", "職種CD", "行番"})
      if (t.HasColumn(k)) r.key.push_back(k);
  } else if (!t.primaryKey.empty()) {
    r.key = t.primaryKey;
  } else if (!t.indexes.empty()) {
    r.key = t.indexes.front().columns;
  }
  return r;
}

// Exact-name lookup among the recorded columns; nullptr when the description or the database lacks
// the column, which callers turn into NULL or an empty text.
const ColumnDef* Find(const Recorded& r, const std::string& name) {
  for (const ColumnDef& c : r.columns)
    if (c.name == name) return &c;
  return nullptr;
}

// The canonical text of a column of row `row` (NEW or OLD).
std::string Canon(bool server, const ColumnDef& c, const std::string& row) {
  // Every branch yields text or NULL, so the old and new values of all columns share one type in
  // 旧値 and 新値.
  const std::string x = row + "." + QuoteName(c.name);
  if (server) {
    switch (c.type) {
      case T::Text:
        return "nullif(" + x + ", '')";
      case T::Date:
        return "to_char(" + x + ", 'YYYY/MM/DD')";
      case T::Currency:
        return "trim_scale(" + x + ")::text";
      case T::LongBinary:
        return "('(' || octet_length(" + x + ") || ' バイト)')";
      default:
        return x + "::text";
    }
  }
  switch (c.type) {
    case T::Text:
      return "nullif(" + x + ", '')";
    case T::Date:
      return "replace(" + x + ", '-', '/')";
    case T::Currency: {
      // Stored as ten-thousandths: the shortest exact decimal of them.
      const std::string n = "CAST(round(" + x + ") AS INTEGER)";
      // Worked example: a stored 125000 gives 125000 / 10000 = 12, then '000' || 5000 cut to its
      // last four '5000', and '.5000' trimmed to '.5', so "12.5"; -2500 gives "-0.25"; 0 gives "0"
      // once both rtrims empty the fraction. A value that is neither integer nor real falls
      // through to nullif(x, '').
      return "CASE WHEN typeof(" + x + ") IN ('integer', 'real') THEN (CASE WHEN " + n +
             " < 0 THEN '-' ELSE '' END || (abs(" + n +
             ") / 10000) || rtrim(rtrim('.' || "
             "substr('000' || (abs(" +
             n + ") % 10000), -4), '0'), '.')) ELSE nullif(" + x + ", '') END";
    }
    case T::LongBinary:
      return "CASE WHEN " + x + " IS NULL THEN NULL ELSE '(' || length(CAST(" + x +
             " AS BLOB)) || ' バイト)' END";
    default:
      return x;
  }
}

// A whole number of the history (棟区分, 工種CD, 職種CD) from the row;
// a text column that holds no number gives Null, never a failure.
std::string Number(bool server, const Recorded& r, const char* name, const std::string& row) {
  // A column the table does not hold gives NULL, so the history row still gets all four leading
  // values.
  const ColumnDef* c = Find(r, name);
  if (c == nullptr) return "NULL";
  const std::string x = row + "." + QuoteName(c->name);
  // On a file a text counts as a number only when casting it to integer and back reproduces its
  // trimmed self: ' 12 ' gives 12, while '12a' casts to 12 but fails the comparison and gives
  // NULL.
  if (!server && c->type == T::Text)
    return "CASE WHEN CAST(CAST(" + x + " AS INTEGER) AS TEXT) = trim(" + x + ") THEN CAST(" + x +
           " AS INTEGER) END";
  if (!server) return x;
  // The pattern allows at most nine digits, so the integer cast that follows cannot overflow.
  if (c->type == T::Text)
    return "CASE WHEN " + x + " ~ '^ *-?[0-9]{1,9} *$' THEN btrim(" + x + ")::integer END";
  return x + "::integer";
}

// 棟区分, 日付, 工種CD, 職種CD and キー of the history row.
std::string RowInfo(bool server, const Recorded& r, const std::string& row) {
  const ColumnDef* day = Find(r, "日付");
  std::string s = Number(server, r, "棟区分", row) + ", " +
                  (day ? row + "." + QuoteName("日付") : std::string("NULL")) + ", " +
                  Number(server, r, "工種CD", row) + ", " + Number(server, r, "職種CD", row) + ", ";
  // A key part missing from the recorded columns becomes an empty text, and coalesce keeps a NULL
  // value from turning the whole concatenated key into NULL.
  auto part = [&](const std::string& name) {
    const ColumnDef* c = Find(r, name);
    return c ? "coalesce(" + Canon(server, *c, row) + ", '')" : std::string("''");
  };
  std::string key;
  if (IsLogLike(r.def)) {
    // "棟1 2026/11/12 11-3": building, day, work type and trade.
    key = "'棟' || " + part("棟区分");
    if (Find(r, "日付")) key += " || ' ' || " + part("日付");
    if (Find(r, "工種CD") && Find(r, "職種CD"))
      key += " || ' ' || " + part("工種CD") + " || '-' || " + part("職種CD");
    if (Find(r, "行番")) key += " || ' 行' || " + part("行番");
  } else {
    // "業者 ID=12": the table and its key.
    key = QuoteText(r.def.name);
    // Each key column adds " name=value" after the table name; with no key the text is just the
    // table name.
    for (const std::string& k : r.key)
      key += " || " + QuoteText(" " + k + "=") + " || " + part(k);
  }
  return s + key;
}

// An inserted or deleted row's value as recorded: a zero of a number column
// is the blank form's value and, like an empty text, writes no row. An
// update records every value.
std::string Blank(const ColumnDef& c, const std::string& canon, bool update) {
  // On insert and delete a zero of Byte, Short, Long or Currency becomes NULL, and the trigger's
  // filter then skips that column; an update passes the canonical value unchanged.
  const bool number =
      c.type == T::Byte || c.type == T::Short || c.type == T::Long || c.type == T::Currency;
  return update || !number ? canon : "nullif(" + canon + ", '0')";
}

bool IsKey(const Recorded& r, const std::string& name) {
  return std::find(r.key.begin(), r.key.end(), name) != r.key.end();
}

// The "column, old, new" rows of one operation: (c, o, n).
std::string FileArms(const Recorded& r, const char* op) {
  const bool update = std::string(op) == kHistoryUpdate;
  const bool insert = std::string(op) == kHistoryInsert;
  std::string arms;
  for (const ColumnDef& c : r.columns) {
    // Key columns already appear in キー, so only an update records them, where a key change is
    // itself a change.
    if (!update && IsKey(r, c.name)) continue;
    const std::string o = insert ? std::string("NULL") : Blank(c, Canon(false, c, "OLD"), update);
    const std::string n =
        update || insert ? Blank(c, Canon(false, c, "NEW"), update) : std::string("NULL");
    arms += (arms.empty() ? "SELECT " : " UNION ALL SELECT ") + QuoteText(c.name) + " AS c, " + o +
            " AS o, " + n + " AS n";
    // IS NOT treats NULL as a value, so a change from NULL to a value or back is kept, while an
    // unchanged column drops out before the outer filter.
    if (update) arms += " WHERE OLD." + QuoteName(c.name) + " IS NOT NEW." + QuoteName(c.name);
  }
  // A table with no recorded columns still needs a valid FROM source; this one yields no rows, so
  // the trigger writes nothing.
  return arms.empty() ? "SELECT NULL AS c, NULL AS o, NULL AS n WHERE 0" : arms;
}

std::string FileTriggerName(const std::string& table, const char* op) {
  return table + "_履歴_" + op;
}

// The three triggers of a table on a file.
std::vector<std::pair<std::string, std::string>> FileTriggers(const Recorded& r) {
  std::vector<std::pair<std::string, std::string>> out;
  const std::string t = QuoteName(r.def.name);
  std::string updated;
  for (const ColumnDef& c : r.columns)
    updated += (updated.empty() ? "" : ", ") + QuoteName(c.name);
  for (const char* op : {kHistoryInsert, kHistoryUpdate, kHistoryDelete}) {
    const bool update = std::string(op) == kHistoryUpdate;
    const std::string row = std::string(op) == kHistoryDelete ? "OLD" : "NEW";
    const std::string name = FileTriggerName(r.def.name, op);
    // UPDATE OF limits the update trigger to the recorded columns, so an update that touches only
    // other columns, such as the row version, does not fire it.
    const std::string event = std::string(op) == kHistoryInsert ? "INSERT"
                              : update                          ? "UPDATE OF " + updated
                                                                : "DELETE";
    const std::string filter = update         ? "o IS NOT n"
                               : row == "NEW" ? "n IS NOT NULL"
                                              : "o IS NOT NULL";
    // PC and user are written as NULL here; the connection's TEMP trigger from TellHistory fills
    // them, and a connection without it leaves them NULL.
    out.push_back(
        {name, "CREATE TRIGGER " + QuoteName(name) + " AFTER " + event + " ON " + t +
                   " FOR EACH ROW BEGIN INSERT INTO " + QuoteName(kHistoryTable) + " (" +
                   kHistoryColumns +
                   ") SELECT strftime('%Y/%m/%d %H:%M:%S', 'now', 'localtime'), NULL, NULL, " +
                   QuoteText(r.def.name) + ", " + RowInfo(false, r, row) + ", c, o, n, " +
                   QuoteText(op) + " FROM (" + FileArms(r, op) + ") WHERE " + filter + "; END"});
  }
  return out;
}

// The server's trigger function of a table: one for all three operations.
std::string ServerBody(const std::string& schema, const Recorded& r) {
  const std::string history = QuoteName(schema) + "." + QuoteName(kHistoryTable);
  auto insert = [&](const char* op) {
    const bool update = std::string(op) == kHistoryUpdate;
    const bool added = std::string(op) == kHistoryInsert;
    const std::string row = added || update ? "NEW" : "OLD";
    std::string values;
    for (const ColumnDef& c : r.columns) {
      if (!update && IsKey(r, c.name)) continue;
      const std::string o =
          added ? std::string("NULL::text") : Blank(c, Canon(true, c, "OLD"), update);
      const std::string n =
          added || update ? Blank(c, Canon(true, c, "NEW"), update) : std::string("NULL::text");
      values += (values.empty() ? "(" : ", (") + QuoteText(c.name) + ", " + o + ", " + n + ")";
    }
    // A one-row VALUES of NULLs keeps the statement valid when no column is recorded; each filter
    // below drops that row.
    if (values.empty()) values = "(NULL::text, NULL::text, NULL::text)";
    // IS DISTINCT FROM keeps NULL-to-value changes, the server's counterpart of the file's IS NOT.
    const std::string filter = update  ? "v.o IS DISTINCT FROM v.n"
                               : added ? "v.n IS NOT NULL"
                                       : "v.o IS NOT NULL";
    return "INSERT INTO " + history + " (" + kHistoryColumns +
           ") SELECT to_char(now(), 'YYYY/MM/DD HH24:MI:SS'), nullif(current_setting('korva.pc', "
           "true), ''), nullif(current_setting('korva.user', true), ''), " +
           QuoteText(r.def.name) + ", " + RowInfo(true, r, row) + ", v.c, v.o, v.n, " +
           QuoteText(op) + " FROM (VALUES " + values + ") AS v(c, o, n) WHERE " + filter + ";";
  };
  // The EXCEPTION clause undoes only the failed history insert and raises a warning, so the change
  // to the table itself still goes through; RETURN NULL is ignored for an AFTER trigger.
  return "BEGIN IF TG_OP = 'UPDATE' THEN " + insert(kHistoryUpdate) +
         " ELSIF TG_OP = 'INSERT' THEN " + insert(kHistoryInsert) + " ELSE " +
         insert(kHistoryDelete) +
         " END IF; RETURN NULL; EXCEPTION WHEN OTHERS THEN RAISE WARNING "
         "'変更履歴に書けません: %', SQLERRM; RETURN NULL; END";
}

std::string ServerTriggerName(const std::string& table) {
  return table + "_履歴";
}

// The tables of the database whose changes are recorded, with the columns
// it holds.
std::vector<Recorded> RecordedIn(engine::Database& db) {
  // Only tables that are both recorded and present in this database are returned, each with the
  // column names the database reports.
  std::vector<Recorded> out;
  for (const TableDef& t : SiteTables()) {
    if (!IsHistoryRecorded(t.name) || !db.TableExists(t.name)) continue;
    out.push_back(Describe(t, db.FieldNames(t.name)));
  }
  return out;
}

bool CurrentSchema(engine::Database& db, std::string& schema) {
  engine::Value v;
  if (!db.QueryValue(v, "SELECT current_schema()")) return false;
  schema = v.AsText();
  return !schema.empty();
}

bool FileTriggerSql(engine::Database& db, const std::string& name, std::string& sql) {
  engine::Value v;
  if (!db.QueryValue(v, "SELECT [sql] FROM [sqlite_master] WHERE [type]='trigger' AND [name]=?",
                     {name}))
    return false;
  sql = v.AsText();
  return true;
}

bool ServerFunctionSql(engine::Database& db, const std::string& name, std::string& body,
                       bool& trigger) {
  engine::Value v;
  if (!db.QueryValue(v,
                     "SELECT p.prosrc FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                     "WHERE n.nspname = current_schema() AND p.proname = ?",
                     {name}))
    return false;
  body = v.AsText();
  engine::Value count;
  // Counts triggers of that name on any table of the current schema; the function and its trigger
  // share the name from ServerTriggerName.
  if (!db.QueryValue(count,
                     "SELECT count(*) FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid JOIN "
                     "pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
                     "AND t.tgname = ?",
                     {name}, engine::Value::Kind::Long))
    return false;
  trigger = count.AsLong() > 0;
  return true;
}

bool ReadOnlyFile(engine::Database& db) {
  // A file without a handle counts as read only, as does any nonzero result of
  // sqlite3_db_readonly.
  return !db.IsServer() &&
         (db.Handle() == nullptr || sqlite3_db_readonly(db.Handle(), "main") != 0);
}

// Runs `work` in a transaction of its own (or of the caller when one is
// open): all of it or nothing.
template <typename Work>
bool InOneTransaction(engine::Database& db, Work work) {
  const bool own = !db.InTransaction();
  if (own && !db.BeginTrans()) return false;
  if (work()) return own ? db.CommitTrans() : true;
  // The error is saved before rollback and restored after, so the caller sees the failure of the
  // work rather than anything the rollback recorded.
  const ErrInfo kept = Err();
  if (own) (void)db.Rollback();
  SetErr(kept.number, kept.description, kept.source);
  return false;
}

// Same yyyy/mm/dd hh:mm:ss form as the file triggers' strftime, so restore rows sort with the
// others by 日時.
std::string LocalNow() {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, "%Y/%m/%d %H:%M:%S", &tm);
  return buf;
}

}  // namespace

const TableDef& HistoryTableDef() {
  static const TableDef def = [] {
    for (const TableDef& t : DataTables())
      if (t.name == kHistoryTable) return t;
    return TableDef{};
  }();
  return def;
}

bool IsMasterTable(const std::string& table) {
  for (const TableDef& t : MasterTables())
    if (t.name == table) return true;
  return false;
}

bool IsHistoryRecorded(const std::string& table) {
  return table == "作業日誌" || table == "作業指示書" || table == "作業指示書表紙" ||
         table == "初期設定" || IsMasterTable(table);
}

// A failed read (schema, function or trigger query) returns false, so an unreadable database is
// not offered the upgrade; the first missing or differing trigger returns true.
bool NeedsHistory(engine::Database& db) {
  if (!db.IsOpen() || ReadOnlyFile(db)) return false;
  const std::vector<Recorded> tables = RecordedIn(db);
  if (tables.empty()) return false;
  if (!db.TableExists(kHistoryTable)) return true;
  if (db.IsServer()) {
    std::string schema;
    if (!CurrentSchema(db, schema)) return false;
    for (const Recorded& r : tables) {
      std::string body;
      bool trigger = false;
      if (!ServerFunctionSql(db, ServerTriggerName(r.def.name), body, trigger)) return false;
      // A missing trigger, or a body that differs from the one generated for the columns held now,
      // means the history must be remade.
      if (!trigger || body != ServerBody(schema, r)) return true;
    }
    return false;
  }
  for (const Recorded& r : tables) {
    for (const auto& [name, sql] : FileTriggers(r)) {
      std::string held;
      if (!FileTriggerSql(db, name, held)) return false;
      if (held != sql) return true;
    }
  }
  return false;
}

bool AddHistory(engine::Database& db) {
  // The table list is read before the transaction starts, so the triggers follow the columns held
  // at that moment.
  const std::vector<Recorded> tables = RecordedIn(db);
  const bool ok = InOneTransaction(db, [&] {
    if (db.IsServer()) {
      std::string schema;
      if (!CurrentSchema(db, schema)) return false;
      // The history table is created only when absent; an existing one keeps its rows and layout.
      if (!db.TableExists(kHistoryTable))
        for (const std::string& sql : PgTableDdl(schema, HistoryTableDef()))
          if (!db.Execute(sql)) return false;
      for (const Recorded& r : tables) {
        const std::string name = ServerTriggerName(r.def.name);
        const std::string fn = QuoteName(schema) + "." + QuoteName(name);
        const std::string table = QuoteName(schema) + "." + QuoteName(r.def.name);
        // CREATE OR REPLACE overwrites an existing function or trigger in place, so this step can
        // run again over an earlier history.
        if (!db.Execute("CREATE OR REPLACE FUNCTION " + fn +
                        "() RETURNS trigger LANGUAGE plpgsql AS $$" + ServerBody(schema, r) +
                        "$$") ||
            !db.Execute("CREATE OR REPLACE TRIGGER " + QuoteName(name) +
                        " AFTER INSERT OR UPDATE OR DELETE ON " + table +
                        " FOR EACH ROW EXECUTE FUNCTION " + fn + "()"))
          return false;
      }
      return true;
    }
    if (!db.TableExists(kHistoryTable))
      for (const std::string& sql : FileTableStatements(HistoryTableDef()))
        if (!db.Execute(sql)) return false;
    for (const Recorded& r : tables) {
      for (const auto& [name, sql] : FileTriggers(r)) {
        std::string held;
        if (!FileTriggerSql(db, name, held)) return false;
        // A trigger whose stored text already matches is left alone; others are dropped and
        // created again, which also replaces a trigger made for other columns.
        if (held == sql) continue;
        if (!db.Execute("DROP TRIGGER IF EXISTS " + QuoteName(name)) || !db.Execute(sql))
          return false;
      }
    }
    return true;
  });
  // TellHistory runs only after a successful commit, giving this connection its TEMP trigger for
  // the new history.
  return ok && TellHistory(db);
}

bool DropHistoryTriggers(engine::Database& db) {
  const std::vector<Recorded> tables = RecordedIn(db);
  return InOneTransaction(db, [&] {
    for (const Recorded& r : tables) {
      if (db.IsServer()) {
        // Only the trigger is dropped; the function and the history rows remain.
        if (!db.Execute("DROP TRIGGER IF EXISTS " + QuoteName(ServerTriggerName(r.def.name)) +
                        " ON " + QuoteName(r.def.name)))
          return false;
        continue;
      }
      for (const auto& [name, sql] : FileTriggers(r))
        if (!db.Execute("DROP TRIGGER IF EXISTS " + QuoteName(name))) return false;
    }
    return true;
  });
}

bool TellHistory(engine::Database& db) {
  // The cases skipped here count as success, so callers need not tell a server or a file without
  // history apart.
  if (db.IsServer() || !db.IsOpen() || ReadOnlyFile(db) || !db.TableExists(kHistoryTable))
    return true;
  const std::string h = QuoteName(kHistoryTable);
  // Dropping first makes each call replace the TEMP trigger, which lives only as long as this
  // connection. It fills PC and user only on rows inserted with PC NULL, as the permanent triggers
  // leave them, and HexText keeps any character of the names from altering the statement.
  return db.Execute("DROP TRIGGER IF EXISTS temp." + QuoteName(kPcTrigger)) &&
         db.Execute("CREATE TEMP TRIGGER " + QuoteName(kPcTrigger) + " AFTER INSERT ON main." + h +
                    " FOR EACH ROW WHEN NEW.\"PC\" IS NULL BEGIN UPDATE " + h +
                    " SET \"PC\" = " + HexText(PcName()) +
                    ", \"ユーザー\" = " + HexText(PcUserName()) + " WHERE rowid = NEW.rowid; END");
}

bool RecordRestore(engine::Database& db, const std::string& stamp) {
  if (!db.TableExists(kHistoryTable)) return true;
  // The row goes straight into the table with PC and user given, so the TEMP trigger, which only
  // fills a NULL PC, leaves it as is.
  return db.Execute(
      "INSERT INTO [変更履歴] ([日時], [PC], [ユーザー], [キー], [操作]) VALUES (?, ?, ?, ?, ?)",
      {LocalNow(), PcName(), PcUserName(), stamp, kHistoryRestore});
}

bool NeedsHistoryUpgrade() {
  // MasterDb is checked on its own only when it has its own session; when it shares DataDb's,
  // checking DataDb covers both.
  return NeedsHistory(DataDb) || (!MasterDb.SharesSession(DataDb) && NeedsHistory(MasterDb));
}

bool UpgradeHistory() {
  // NeedsHistory decides for each site file whether AddHistory runs, under this step's title.
  return UpgradeEachSiteFile("変更履歴の追加", NeedsHistory, AddHistory);
}

}  // namespace korva
