/*
 * Turns the table descriptions into the embedded file's SQL and builds blank files from them. The
 * column helpers repeat numbered groups of columns, Table appends 版 to each list, and
 * MakeDataTables and MasterTables gather the tables; DataTables keeps the data list built once,
 * while SiteTables joins a copy of it with a fresh master list. FileTableStatements renders one
 * TableDef as its CREATE TABLE, CREATE INDEX and 版 trigger statements, Build runs them all in one
 * transaction, and MakeFile creates a file, fills it and removes it when filling fails.
 * NeedsRowVersion and AddRowVersion check an existing file against the same descriptions and add
 * any 版 column or trigger it lacks.
 */
#include "data/schema.h"

#include <sqlite3.h>

#include <cstdio>
#include <iterator>
#include <utility>
#include <vector>

#include "data/change_history.h"
#include "data/engine/names.h"
#include "data/master_seed.h"

namespace korva {

namespace {

using engine::QuoteName;
using T = ColumnType;
using Columns = std::vector<ColumnDef>;

// Names one column of a numbered group: ("人工", 2) gives "人工2"; the groups below count from 1.
std::string N(const std::string& base, int n) {
  return base + std::to_string(n);
}

// Six leading columns, four groups of seven, seven vehicle and weather columns, ten メモ and three
// 主な作業: 6 + 28 + 7 + 10 + 3 = 54 columns before Table adds 版.
Columns 作業日誌Columns() {
  Columns c = {{"棟区分", T::Text},  {"日付", T::Date},   {"工種CD", T::Byte},
               {"職種CD", T::Short}, {"業者名", T::Text}, {"人工合計", T::Currency}};
  // Each n adds its whole group at once, so the file's order is 人工1, 常傭1, … 表示1, then 人工2, and not
  // all four 人工 first.
  for (int n = 1; n <= 4; ++n) {
    c.insert(c.end(), {{N("人工", n), T::Currency},
                       {N("常傭", n), T::Byte},
                       {N("階", n), T::Text},
                       {N("補足", n), T::Text},
                       {N("内容CD", n), T::Short},
                       {N("内容", n), T::Text},
                       {N("表示", n), T::Byte}});
  }
  c.insert(c.end(), {{"特殊", T::Short},
                     {"大型", T::Short},
                     {"中型", T::Short},
                     {"小型", T::Short},
                     {"天候", T::Text},
                     {"最高気温", T::Short},
                     {"最低気温", T::Short}});
  for (int n = 1; n <= 10; ++n)
    c.push_back({N("メモ", n), T::Text});
  for (int n = 1; n <= 3; ++n)
    c.push_back({N("主な作業", n), T::Text});
  return c;
}

// Like 作業日誌's head, but with no 日付, 階 or 表示, and 棟区分 is a Byte here rather than Text: 5 + 4 × 5 =
// 25 columns.
Columns 連続入力Columns() {
  Columns c = {{"棟区分", T::Byte},
               {"工種CD", T::Byte},
               {"職種CD", T::Short},
               {"業者名", T::Text},
               {"人工合計", T::Currency}};
  for (int n = 1; n <= 4; ++n) {
    c.insert(c.end(), {{N("人工", n), T::Currency},
                       {N("常傭", n), T::Byte},
                       {N("補足", n), T::Text},
                       {N("内容CD", n), T::Short},
                       {N("内容", n), T::Text}});
  }
  return c;
}

// 7 + 4 × 7 = 35 columns; 行番 orders several rows of one trade, and the index on them (in
// MakeDataTables) is not unique.
Columns 作業指示書Columns() {
  Columns c = {{"棟区分", T::Byte},      {"工種CD", T::Byte}, {"職種CD", T::Short},
               {"行番", T::Byte},        {"業者名", T::Text}, {"責任者", T::Text},
               {"予定人工", T::Currency}};
  for (int n = 1; n <= 4; ++n) {
    c.insert(c.end(), {{N("階", n), T::Text},
                       {N("内容補足", n), T::Text},
                       {N("作業内容", n), T::Text},
                       {N("内容コメント", n), T::Text},
                       {N("安全留意点CD", n), T::Byte},
                       {N("安全留意点", n), T::Text},
                       {N("安全コメント", n), T::Text}});
  }
  return c;
}

// 1 + 9 titled texts + 9 deliveries of 8 + 6 events of 6 + the plan picture = 119 columns, one row
// per building.
Columns 作業指示書表紙Columns() {
  Columns c = {{"棟区分", T::Byte}};
  for (const char* t :
       {"安全目標", "品質方針1", "品質方針2", "環境目標1", "環境目標2", "今月の安全目標",
        "今週の安全当番会社", "今週の安全当番担当", "ワイヤー点検色"})
    c.push_back({t, T::Text});
  for (int n = 1; n <= 9; ++n) {
    c.insert(c.end(), {{N("搬入業者", n), T::Text},
                       {N("搬入時自", n), T::Text},
                       {N("搬入分自", n), T::Text},
                       {N("搬入時至", n), T::Text},
                       {N("搬入分至", n), T::Text},
                       {N("搬入台数", n), T::Short},
                       {N("揚重機等", n), T::Text},
                       {N("担当者", n), T::Text}});
  }
  for (int n = 1; n <= 6; ++n) {
    c.insert(c.end(), {{N("本日行事", n), T::Text},
                       {N("行事時自", n), T::Text},
                       {N("行事分自", n), T::Text},
                       {N("行事時至", n), T::Text},
                       {N("行事分至", n), T::Text},
                       {N("指示事項", n), T::Text}});
  }
  c.push_back({"作業所平面図", T::LongBinary});
  return c;
}

// Five columns, then one Currency column per floor in FloorColumnNames order, so 45 columns whose
// floor part lines up with FloorNames index by index.
Columns 積算数量Columns() {
  Columns c = {{"棟区分", T::Short},
               {"工種CD", T::Byte},
               {"職種CD", T::Long},
               {"単位", T::Text},
               {"数量", T::Currency}};
  // Size 0 and default "0": a floor never filled in reads as 0 rather than NULL.
  for (const auto& f : FloorColumnNames())
    c.push_back({f, T::Currency, 0, "0"});
  return c;
}

// A table whose columns end with 版.
TableDef Table(std::string name, Columns cols, std::vector<std::string> key = {},
               std::vector<IndexDef> indexes = {}) {
  // Appended after the caller's columns, so 版 is always the last column, and FileTableStatements
  // finds it and adds the trigger.
  cols.push_back({kRowVersion, T::RowVersion});
  return TableDef{std::move(name), std::move(cols), std::move(key), std::move(indexes)};
}

// A phrase list: an auto-number ID and one text column.
TableDef IdTable(const std::string& table, const std::string& text) {
  // ID is AutoNumber and the single key, so SqliteType renders it "INTEGER PRIMARY KEY
  // AUTOINCREMENT".
  return Table(table, {{"ID", T::AutoNumber}, {text, T::Text}}, {"ID"});
}

// The change history: written by triggers only (data/change_history.h), so it
// carries no row version of its own.
TableDef HistoryTable() {
  // Built as a TableDef directly instead of through Table, so it gets no 版 and FileTableStatements
  // emits no trigger for it; its Serial ID renders as "INTEGER PRIMARY KEY" without AUTOINCREMENT.
  return TableDef{kHistoryTable,
                  {{"ID", T::Serial},
                   {"日時", T::Text},
                   {"PC", T::Text},
                   {"ユーザー", T::Text},
                   {"テーブル", T::Text},
                   {"棟区分", T::Long},
                   {"日付", T::Date},
                   {"工種CD", T::Long},
                   {"職種CD", T::Long},
                   {"キー", T::Text},
                   {"列", T::Text},
                   {"旧値", T::Text},
                   {"新値", T::Text},
                   {"操作", T::Text}},
                  {"ID"},
                  // By day: the screen reads one day, the command line a period. Newest
                  // first is a sort of what that found; an index on 日時 would cost
                  // every save a page and serve only the whole history's listing.
                  {{"変更履歴_日付", {"日付", "棟区分"}, false}}};
}

// The list's order is the order Build creates the tables in.
std::vector<TableDef> MakeDataTables() {
  // The tables without a primary key get these as unique indexes instead; 連続入力 and 積算数量 have no
  // 日付, so theirs is key4 without it.
  const std::vector<std::string> key4 = {"棟区分", "日付", "工種CD", "職種CD"};
  const std::vector<std::string> key3 = {"棟区分", "工種CD", "職種CD"};
  return {
      Table("初期設定",
            {{"ID", T::Long},
             {"工事名称", T::Text},
             {"記録開始日", T::Date},
             {"マスタＤＢ名", T::Text},
             {"日報ＤＢ名", T::Text},
             {"工事報告書ファイル名", T::Text},
             {"日誌シート名", T::Text},
             {"進捗シート名", T::Text},
             {"出面報告書ファイル名", T::Text},
             {"出面報告書シート名", T::Text},
             {"任意帳票ファイル名", T::Text},
             {"任意帳票シート名", T::Text},
             {"棟別指示", T::Byte, 0, "0"},
             {"地下", T::Short, 0, "0"},
             {"地上", T::Short, 0, "0"},
             {"任意セル", T::Text},
             {"最終セル", T::Text}},
            {"ID"}),
      Table("管理情報",
            {{"ID", T::Long},
             {"最終記録日", T::Date},
             {"期間開始日", T::Date},
             {"期間終了日", T::Date}},
            {"ID"}),
      // The day each PC last worked on, so every PC reopens its own day;
      // 管理情報 keeps the day last worked on by any PC for older readers.
      Table(kPcLastDayTable, {{"PC名", T::Text}, {"最終記録日", T::Date}}, {"PC名"}),
      Table("棟名", {{"棟区分", T::Short}, {"棟名", T::Text}}, {"棟区分"}),
      // One row per building, day and trade; the second index serves the
      // per-trade sums, which read only their own trade's rows.
      Table("作業日誌", 作業日誌Columns(), {},
            {{"作業日誌_行", key4, true},
             {"作業日誌_職種", {"職種CD", "工種CD", "棟区分", "日付", "人工合計"}, false}}),
      Table("連続入力", 連続入力Columns(), {}, {{"連続入力_行", key3, true}}),
      Table("作業指示書", 作業指示書Columns(), {},
            {{"作業指示書_行", {"棟区分", "工種CD", "職種CD", "行番"}, false}}),
      Table("作業指示書表紙", 作業指示書表紙Columns(), {"棟区分"}),
      Table("積算数量", 積算数量Columns(), {}, {{"積算数量_行", key3, true}}),
      HistoryTable(),
  };
}

// The column's declared type in the embedded file. The engine reads a
// value's kind from it (CURRENCY, DATE, …), so these words stay as they are.
// Each type's name in the embedded file and on the server, in the order of
// ColumnType.
struct TypeNames {
  // The declared type written into the embedded file's CREATE TABLE.
  const char* file;
  // The type used on a PostgreSQL server; Byte and Short both become smallint there.
  const char* server;
};
// Indexed by a ColumnType's value: Currency, the sixth enumerator, picks {"CURRENCY",
// "numeric(19,4)"}. The AutoNumber, Serial and RowVersion entries already hold their key or NOT
// NULL DEFAULT clause.
constexpr TypeNames kTypeNames[] = {
    {"TEXT", "text"},
    {"DATE", "date"},
    {"BYTE", "smallint"},
    {"SHORT", "smallint"},
    {"LONG", "integer"},
    {"CURRENCY", "numeric(19,4)"},
    {"LONGBINARY", "bytea"},
    {"INTEGER PRIMARY KEY AUTOINCREMENT", "integer GENERATED BY DEFAULT AS IDENTITY"},
    {"INTEGER PRIMARY KEY", "integer GENERATED BY DEFAULT AS IDENTITY"},
    {"INTEGER NOT NULL DEFAULT 1", "integer NOT NULL DEFAULT 1"},
};
// One row per enumerator through RowVersion, the last: a type added to the enum without a row here
// stops the build. Only the count is checked, not the order.
static_assert(std::size(kTypeNames) == static_cast<size_t>(T::RowVersion) + 1);

// Worked cases: {"XL工事報告書", Text, 10} gives "TEXT(10)"; {"行数", Byte, 0, "0"} gives "BYTE DEFAULT
// 0"; a single Long key gives "LONG PRIMARY KEY".
std::string SqliteType(const ColumnDef& c, bool key) {
  std::string t = kTypeNames[static_cast<size_t>(c.type)].file;
  // These names carry their whole clause already, so no size, key or default is appended to them.
  if (IsAutoNumber(c.type) || c.type == T::RowVersion) return t;
  if (c.type == T::Text && c.size > 0) t += "(" + std::to_string(c.size) + ")";
  if (key) t += " PRIMARY KEY";
  if (!c.defaultValue.empty()) t += " DEFAULT " + c.defaultValue;
  return t;
}

}  // namespace

// A single-column key is declared on its column, so an AutoNumber key keeps its INTEGER PRIMARY
// KEY form; a key of several columns becomes a table clause; an empty key gives neither. The table
// statement comes first, since the indexes and trigger refer to it.
std::vector<std::string> FileTableStatements(const TableDef& t) {
  const bool singleKey = t.primaryKey.size() == 1;
  std::string sql = "CREATE TABLE " + QuoteName(t.name) + " (";
  for (size_t i = 0; i < t.columns.size(); ++i) {
    const ColumnDef& c = t.columns[i];
    const bool key = singleKey && c.name == t.primaryKey[0];
    sql += (i ? ", " : "") + QuoteName(c.name) + " " + SqliteType(c, key);
  }
  if (t.primaryKey.size() > 1) sql += ", PRIMARY KEY (" + QuotedNames(t.primaryKey) + ")";
  std::vector<std::string> out = {sql + ")"};
  for (const IndexDef& ix : t.indexes)
    out.push_back(std::string(ix.unique ? "CREATE UNIQUE INDEX " : "CREATE INDEX ") +
                  QuoteName(ix.name) + " ON " + QuoteName(t.name) + " (" + QuotedNames(ix.columns) +
                  ")");
  // Only tables made by Table have 版; 変更履歴 gets no trigger.
  if (t.HasColumn(kRowVersion)) out.push_back(RowVersionTriggerSql(t.name));
  return out;
}

namespace {

// Runs the statements in one transaction so a failed build leaves no
// half-made file content behind.
bool Build(engine::Database& db, const std::vector<TableDef>& tables) {
  // All tables go into one transaction: a statement failing in the third table also removes the
  // first two, and the commit's result is the result.
  if (!db.BeginTrans()) return false;
  for (const TableDef& t : tables) {
    for (const std::string& sql : FileTableStatements(t)) {
      if (!db.Execute(sql)) {
        (void)db.Rollback();
        return false;
      }
    }
  }
  return db.CommitTrans();
}

// The file is removed only when filling fails; when Create fails nothing is removed, so a file
// already at path is not touched. The removal's own result is ignored.
template <typename Fill>
bool MakeFile(const std::string& path, Fill fill) {
  engine::Database db;
  if (!db.Create(path)) return false;
  bool ok = fill(db);
  db.Close();
  if (!ok) std::remove(path.c_str());
  return ok;
}

// Returns false only when the query fails, and reports the answer in `has`, so a caller can tell
// "no trigger" from "could not read". The trigger is found by name alone, whatever its body.
bool HasTrigger(engine::Database& db, const std::string& table, bool& has) {
  engine::Value v;
  if (!db.QueryValue(v, "SELECT count(*) FROM sqlite_master WHERE type='trigger' AND name=?",
                     {RowVersionTriggerName(table)}, engine::Value::Kind::Long))
    return false;
  has = v.AsLong() > 0;
  return true;
}

// Reads the open file's actual fields, unlike TableDef::HasColumn, which reads the description.
bool HasColumn(engine::Database& db, const std::string& table, const std::string& column) {
  for (const auto& name : db.FieldNames(table))
    if (name == column) return true;
  return false;
}

}  // namespace

// The same index as SqliteType uses; no size or default is added here.
const char* ServerTypeName(ColumnType type) {
  return kTypeNames[static_cast<size_t>(type)].server;
}

bool TableDef::HasColumn(const std::string& column) const {
  for (const auto& c : columns)
    if (c.name == column) return true;
  return false;
}

// Built on the first call only. Indexes 0–6 hold the seven head names, 7–36 hold 1F–30F (k + 6:
// a[7] is "1F", a[36] is "30F"), then RF, PH1 and PH2: 7 + 30 + 3 = 40.
const std::array<std::string, 40>& FloorNames() {
  static const std::array<std::string, 40> names = [] {
    std::array<std::string, 40> a;
    const char* head[] = {"F", "F,FG", "FG", "FS", "B2F", "B1F", "1S"};
    for (int i = 0; i < 7; ++i)
      a[i] = head[i];
    for (int k = 1; k <= 30; ++k)
      a[k + 6] = std::to_string(k) + "F";
    a[37] = "RF";
    a[38] = "PH1";
    a[39] = "PH2";
    return a;
  }();
  return names;
}

// A copy of FloorNames differing at index 1 only, "F,FG" becoming "FFG".
const std::array<std::string, 40>& FloorColumnNames() {
  static const std::array<std::string, 40> names = [] {
    auto a = FloorNames();
    a[1] = "FFG";
    return a;
  }();
  return names;
}

// Built on the first call; every later call returns the same list.
const std::vector<TableDef>& DataTables() {
  static const std::vector<TableDef> tables = MakeDataTables();
  return tables;
}

// The master part is made with legacyTrades false, so its 職種 lists the three XL columns whether or
// not the open file has them.
std::vector<TableDef> SiteTables() {
  std::vector<TableDef> all = DataTables();
  for (auto& t : MasterTables())
    all.push_back(std::move(t));
  return all;
}

// {"工種CD", "行番"} gives the two quoted names joined by ", "; an empty list gives an empty string.
std::string QuotedNames(const std::vector<std::string>& names) {
  std::string s;
  for (const auto& n : names)
    s += (s.empty() ? "" : ", ") + QuoteName(n);
  return s;
}

// Built anew on each call; with legacyTrades false, 職種 gains three Text columns of length 10.
std::vector<TableDef> MasterTables(bool legacyTrades) {
  Columns trades = {{"工種CD", T::Byte}, {"職種CD", T::AutoNumber}, {"職種名", T::Text}};
  if (!legacyTrades) {
    for (const char* c : {"XL工事報告書", "XL出面報告書", "XL任意帳票"})
      trades.push_back({c, T::Text, 10});
  }
  return {
      Table("工種", {{"工種CD", T::Byte}, {"工種名", T::Text}, {"行数", T::Byte, 0, "0"}},
            {"工種CD"}),
      Table("職種", trades, {"職種CD"}, {{"職種_工種", {"工種CD", "職種CD"}, false}}),
      Table("作業日誌書式",
            {{"工種CD", T::Byte},
             {"行番", T::Byte},
             {"職種CD", T::Long},
             {"XL工事報告書", T::Text},
             {"XL出面報告書", T::Text},
             {"XL任意帳票", T::Text}},
            {}, {{"作業日誌書式_行", {"工種CD", "行番"}, false}}),
      Table("業者",
            {{"ID", T::AutoNumber},
             {"業者名", T::Text},
             {"担当者1", T::Text},
             {"担当者2", T::Text},
             {"担当者3", T::Text},
             {"担当者4", T::Text}},
            {"ID"}),
      Table("作業内容",
            {{"ID", T::AutoNumber}, {"工種CD", T::Byte}, {"職種CD", T::Short}, {"内容", T::Text}},
            {"ID"}, {{"作業内容_職種", {"工種CD", "職種CD"}, false}}),
      IdTable("補足", "補足"),
      IdTable("安全留意点", "安全留意点"),
      IdTable("品質留意点", "品質留意点"),
      IdTable("指示", "指示内容"),
      Table("階マスタ", {{"ID", T::Long}, {"階", T::Text}}, {"ID"}),
      Table("単位", {{"CD", T::Long}, {"単位名", T::Text}}, {"CD"}),
  };
}

bool CreateDataSchema(engine::Database& db) {
  return Build(db, DataTables());
}

bool CreateMasterSchema(engine::Database& db, bool legacyTrades) {
  return Build(db, MasterTables(legacyTrades));
}

// The steps run in order and stop at the first failure, after which MakeFile removes the file.
// Both single rows get ID 0; 初期設定's three flags are set to 0 explicitly.
bool CreateBlankDataDb(const std::string& path) {
  return MakeFile(path, [](engine::Database& db) {
    return CreateDataSchema(db) &&
           db.Execute(
               "INSERT INTO [初期設定] ([ID], [棟別指示], [地下], [地上]) "
               "VALUES (0, 0, 0, 0)") &&
           db.Execute("INSERT INTO [管理情報] ([ID]) VALUES (0)") && AddHistory(db);
  });
}

// The schema must exist before SeedMaster writes into it; any failing step leaves no file.
bool CreateBlankMasterDb(const std::string& path, bool legacyTrades) {
  return MakeFile(path, [legacyTrades](engine::Database& db) {
    return CreateMasterSchema(db, legacyTrades) && SeedMaster(db, legacyTrades) && AddHistory(db);
  });
}

// "作業日誌" gives "作業日誌_版"; NeedsRowVersion looks triggers up by this name.
std::string RowVersionTriggerName(const std::string& table) {
  return table + "_" + kRowVersion;
}

std::string RowVersionTriggerSql(const std::string& table) {
  // An update that leaves 版 as it was moves it by one; one that sets 版
  // itself (a guarded save) keeps its value. The trigger's own update sets
  // 版, so it never fires the trigger again.
  const std::string v = QuoteName(kRowVersion);
  // Worked case: a row at 版 3 updated without touching 版 leaves NEW.版 IS OLD.版, so it becomes 4;
  // an update that sets 版 to 7 fails the WHEN and keeps 7. IS also matches two NULLs, where =
  // would not.
  return "CREATE TRIGGER " + QuoteName(RowVersionTriggerName(table)) + " AFTER UPDATE ON " +
         QuoteName(table) + " FOR EACH ROW WHEN NEW." + v + " IS OLD." + v + " BEGIN UPDATE " +
         QuoteName(table) + " SET " + v + " = OLD." + v + " + 1 WHERE rowid = NEW.rowid; END";
}

// Walks the site's tables with a 版 in their description, skipping any the file lacks, so the same
// list serves a data file and a master file. The first table missing the column or its trigger
// answers true; a failed trigger lookup answers false.
bool NeedsRowVersion(engine::Database& db) {
  // A file opened for reading only (a write-protected site kept for
  // reference) is never written, so it needs no row version.
  if (db.Handle() == nullptr || sqlite3_db_readonly(db.Handle(), "main") != 0) return false;
  for (const TableDef& t : SiteTables()) {
    if (!t.HasColumn(kRowVersion) || !db.TableExists(t.name)) continue;
    const bool column = HasColumn(db, t.name, kRowVersion);
    bool trigger = false;
    if (!HasTrigger(db, t.name, trigger)) return false;
    if (!column || !trigger) return true;
  }
  return false;
}

// The same walk as NeedsRowVersion, adding what each table lacks; the first failure stops the loop
// and rolls back every table already changed.
bool AddRowVersion(engine::Database& db) {
  if (!db.BeginTrans()) return false;
  bool ok = true;
  for (const TableDef& t : SiteTables()) {
    if (!ok) break;
    if (!t.HasColumn(kRowVersion) || !db.TableExists(t.name)) continue;
    const bool column = HasColumn(db, t.name, kRowVersion);
    bool trigger = false;
    ok = HasTrigger(db, t.name, trigger);
    // DEFAULT 1 gives every existing row 版 1, the value a newly inserted row starts at; the column
    // comes before the trigger, whose body reads it.
    if (ok && !column)
      ok = db.Execute("ALTER TABLE " + QuoteName(t.name) + " ADD COLUMN " + QuoteName(kRowVersion) +
                      " INTEGER NOT NULL DEFAULT 1");
    if (ok && !trigger) ok = db.Execute(RowVersionTriggerSql(t.name));
  }
  if (!ok) {
    (void)db.Rollback();
    return false;
  }
  return db.CommitTrans();
}

}  // namespace korva
