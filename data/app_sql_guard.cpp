// Guarded saves: cell saves of the log guarded by the values seen, whole-row
// saves guarded by the row version 版.
#include "data/app_sql_guard.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "data/app_sql_detail.h"
#include "data/engine/errinfo.h"
#include "data/schema.h"

namespace korva::AppSql {

using namespace detail;

namespace {

using engine::Date;

// The values for these four marks come from KeyParams, in this order.
constexpr const char* kNisshi = "作業日誌";
constexpr const char* kNisshiKey = "[棟区分]=? AND [日付]=? AND [工種CD]=? AND [職種CD]=?";
// How often a cell save tries again when its guard failed but the row, read
// again, holds what the user saw (another PC changed it back meanwhile, or
// made the row the user was inserting).
constexpr int kAttempts = 4;

// Failure numbers of the checks made here.
constexpr long kUnknownColumn = 3265;
constexpr long kRefusedValue = 3421;
constexpr long kTooLong = 3163;
constexpr long kBadDay = 3075;
constexpr long kNoRow = 3021;

const TableDef* FindTable(const std::vector<TableDef>& tables, const std::string& name) {
  for (const TableDef& t : tables)
    if (t.name == name) return &t;
  return nullptr;
}

const ColumnDef* FindColumn(const TableDef& t, const std::string& name) {
  for (const ColumnDef& c : t.columns)
    if (c.name == name) return &c;
  return nullptr;
}

const TableDef& NisshiTable() {
  // Found on the first call and kept; every later call returns the same definition.
  static const TableDef* t = FindTable(DataTables(), kNisshi);
  return *t;
}

bool IsKey(const std::vector<std::string>& key, const std::string& column) {
  return std::find(key.begin(), key.end(), column) != key.end();
}

const std::vector<std::string>& NisshiKeyColumns() {
  static const std::vector<std::string> key = {"棟区分", "日付", "工種CD", "職種CD"};
  return key;
}

size_t CodePoints(const std::string& s) {
  // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so each character counts
  // once: 日付 is six bytes and counts 2, which matches a size given in characters.
  return static_cast<size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Spaces and tabs around the number are dropped, then one leading '+'; the rest must parse
// entirely. " +12 " gives 12, while "12a", "1.5" and a blank text give false.
bool WholeNumber(std::string text, int64_t& out) {
  const size_t b = text.find_first_not_of(" \t");
  const size_t e = text.find_last_not_of(" \t");
  if (b == std::string::npos) return false;
  text = text.substr(b, e - b + 1);
  if (!text.empty() && text[0] == '+') text.erase(0, 1);
  const auto [p, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
  return ec == std::errc() && p == text.data() + text.size();
}

std::pair<int64_t, int64_t> Range(ColumnType type) {
  switch (type) {
    case ColumnType::Byte:
      return {0, 255};
    case ColumnType::Short:
      return {-32768, 32767};
    default:
      // Long, AutoNumber and Serial all take the 32-bit range.
      return {std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()};
  }
}

// A value as the column holds it: an empty text is an empty cell (Null),
// numbers and days given as text are read as such. False with the reason
// (naming the column) when the column refuses it.
bool ColumnValue(const ColumnDef& c, Value in, Value& out, std::string& why) {
  const std::string item = "項目「" + c.name + "」";
  const std::string text = in.AsText();
  out = Value();
  // Null and an empty text pass for every column type, RowVersion included, and leave `out` as
  // Null.
  if (in.IsNull() || (in.kind() == Value::Kind::Text && text.empty())) return true;
  switch (c.type) {
    case ColumnType::Text:
      if (c.size > 0 && CodePoints(text) > static_cast<size_t>(c.size)) {
        why = item + "が長すぎます（" + std::to_string(c.size) + "文字まで）: " + text;
        return false;
      }
      out = Value(text);
      return true;
    case ColumnType::Date:
      // A day is accepted as a Date value or as text that Date::Parse reads; any other kind is
      // refused.
      if (in.kind() == Value::Kind::Date) {
        out = in;
        return true;
      }
      if (auto d = Date::Parse(text); d && in.kind() == Value::Kind::Text) {
        out = Value(*d);
        return true;
      }
      why = item + "は日付ではありません（yyyy/mm/dd）: " + text;
      return false;
    case ColumnType::Currency:
      if (in.kind() == Value::Kind::Currency || in.kind() == Value::Kind::Long ||
          in.kind() == Value::Kind::Real) {
        // Long and Real convert through AsCurrency; any other kind must be text that
        // Currency::Parse reads.
        out = Value(in.AsCurrency());
        return true;
      }
      if (auto v = engine::Currency::Parse(text); v && in.kind() == Value::Kind::Text) {
        out = Value(*v);
        return true;
      }
      why = item + "は数値ではありません: " + text;
      return false;
    case ColumnType::Byte:
    case ColumnType::Short:
    case ColumnType::Long:
    case ColumnType::AutoNumber:
    case ColumnType::Serial: {
      int64_t n = 0;
      bool number = in.kind() == Value::Kind::Long;
      if (number) n = in.AsLong();
      // Raw holds ten-thousandths, so only a whole amount counts as an integer: Raw 50000 gives 5,
      // and Raw 12345 is refused. Real values are never taken here.
      if (in.kind() == Value::Kind::Currency && in.AsCurrency().Raw() % 10000 == 0) {
        number = true;
        n = in.AsCurrency().Raw() / 10000;
      }
      if (in.kind() == Value::Kind::Text) number = WholeNumber(text, n);
      if (!number) {
        why = item + "は整数ではありません: " + text;
        return false;
      }
      const auto [lo, hi] = Range(c.type);
      // For example, 300 in a Byte column fails, and the reason names the range 0〜255.
      if (n < lo || n > hi) {
        why = item + "の値が範囲外です（" + std::to_string(lo) + "〜" + std::to_string(hi) +
              "）: " + text;
        return false;
      }
      out = Value(static_cast<long long>(n));
      return true;
    }
    case ColumnType::LongBinary:
      if (in.kind() == Value::Kind::Bytes) {
        out = in;
        return true;
      }
      why = item + "にはファイルの内容しか入りません";
      return false;
    // RowVersion cannot be written by these saves; it falls through to the refusal below.
    case ColumnType::RowVersion:
      break;
  }
  why = item + "は変更できません";
  return false;
}

// The same value as the user sees it: empty texts and Null alike, numbers
// and days by value whatever form they came in.
bool Same(const ColumnDef& c, const Value& a, const Value& b) {
  Value x, y;
  std::string why;
  // If either side is refused, the raw values decide. Otherwise Null equals an empty text, and in
  // a Short column the text "5" equals the number 5.
  if (!ColumnValue(c, a, x, why) || !ColumnValue(c, b, y, why)) return a == b;
  return x == y;
}

// "[c] IS NOT DISTINCT FROM ?" with the seen value bound; an empty text
// cell also matches a stored empty text.
std::string Guard(const ColumnDef& c, const Value& seen, Params& p) {
  p.push_back(seen);
  const std::string name = "[" + c.name + "]";
  // A Text cell the user saw empty was turned into Null by ColumnValue, so a stored empty text
  // must match too; the single bound value fills the one mark.
  if (seen.IsNull() && c.type == ColumnType::Text)
    return "(" + name + " IS NOT DISTINCT FROM ? OR " + name + "='')";
  return name + " IS NOT DISTINCT FROM ?";
}

bool IsDuplicate(const ErrInfo& e) {
  // The file engine's unique and primary-key violations, the server's 23505.
  // The number is kept when a procedure records the engine's failure as its own.
  ErrInfo engineErr = e;
  // The source is reset to the engine's so that SqlState reads the number as an engine code, even
  // after Exec or Failed recorded it under "AppSql.<proc>".
  engineErr.source = engine::kEngineSource;
  return e.number == 2067 || e.number == 1555 || engine::SqlState(engineErr) == "23505";
}

// A statement of this file: the failure recorded as the procedure's.
bool Exec(const char* proc, engine::Database& db, const std::string& sql, const Params& params,
          int64_t* changes = nullptr) {
  // Cleared first so an older failure is not taken for this statement's.
  ClearErr();
  // `changes`, when given, receives the number of rows touched; the guards use it to tell a held
  // guard from a failed one.
  if (db.Execute(sql, params, changes)) return true;
  const ErrInfo e = Err();
  SetErr(e.number != 0 ? e.number : 3000, e.description, std::string("AppSql.") + proc);
  return false;
}

// A transaction in which each statement sees the latest committed rows, as
// the guards need (the server's default level may be another).
bool BeginReadCommitted(engine::Database& db) {
  // On the server the level is stated in the BEGIN itself; the file engine uses its own
  // transaction call.
  return db.IsServer() ? db.Execute("BEGIN ISOLATION LEVEL READ COMMITTED") : db.BeginTrans();
}

// One short transaction of a save, or none when the caller's is open (the
// save then joins it). Anything not committed is rolled back when it ends.
class Transaction {
 public:
  explicit Transaction(engine::Database& db) : db_(db) {}
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  ~Transaction() {
    // Only a transaction this object began is rolled back; a caller's open one is left alone.
    if (own_ && db_.InTransaction()) (void)db_.Rollback();
  }
  bool Begin(const char* proc) {
    // An open transaction, such as one from BeginSaveBatch, is joined: own_ stays false, so Commit
    // does nothing and the destructor leaves it open.
    if (db_.InTransaction()) return true;
    own_ = true;
    if (BeginReadCommitted(db_)) return true;
    // Reset so the destructor does not roll back a transaction that never began.
    own_ = false;
    const ErrInfo e = Err();
    return Failed(proc, e.number != 0 ? e.number : 3000, e.description);
  }
  bool Commit(const char* proc) {
    if (!own_) return true;
    own_ = false;
    if (db_.CommitTrans()) return true;
    const ErrInfo e = Err();
    (void)db_.Rollback();
    return Failed(proc, e.number != 0 ? e.number : 3000, e.description);
  }

 private:
  engine::Database& db_;
  bool own_ = false;
};

bool CheckDay(const char* proc, const std::string& day, Value& out) {
  out = Value::DateText(day);
  if (!out.IsNull()) return true;
  return Failed(proc, kBadDay, "日付が正しくありません: " + day);
}

// The key's values in the order of kNisshiKey.
Params KeyParams(const NisshiKey& k, const Value& day) {
  // 棟区分 is bound as its text, which is how the rows store it.
  return {BuildingText(k.棟区分), day, k.工種CD, k.職種CD};
}

// A checked cell change: the column as the schema names it, values as it
// holds them.
struct Cell {
  const ColumnDef* column;
  Value seen, typed;
  const CellChange* change;
};

bool CheckCells(const char* proc, const std::vector<CellChange>& changes,
                std::vector<Cell>& cells) {
  const TableDef& t = NisshiTable();
  // The changes are checked in order, and the first refusal stops the save before anything is
  // written.
  for (const CellChange& ch : changes) {
    const ColumnDef* c = FindColumn(t, ch.column);
    std::string why;
    if (c == nullptr)
      return Failed(proc, kUnknownColumn, "作業日誌に項目「" + ch.column + "」がありません");
    if (IsKey(NisshiKeyColumns(), c->name) || c->type == ColumnType::RowVersion)
      return Failed(proc, kRefusedValue, "項目「" + c->name + "」は変更できません");
    // A column may appear only once; a second change to it fails the whole save.
    for (const Cell& other : cells)
      if (other.column == c)
        return Failed(proc, kRefusedValue, "項目「" + c->name + "」が二度あります");
    Cell cell{c, {}, {}, &ch};
    // Both the seen value and the typed value must convert; the reason of the first refusal is
    // recorded.
    if (!ColumnValue(*c, ch.seen, cell.seen, why) || !ColumnValue(*c, ch.typed, cell.typed, why))
      return Failed(proc, kRefusedValue, why);
    cells.push_back(std::move(cell));
  }
  return true;
}

// The start of a cell save: the failure slot and `conflicts` cleared, the
// day and the cells checked.
bool StartCells(const char* proc, const NisshiKey& k, const std::vector<CellChange>& changes,
                std::vector<CellConflict>& conflicts, Value& day, std::vector<Cell>& cells) {
  // `conflicts` is emptied even when the checks below fail.
  conflicts.clear();
  ClearErr();
  return CheckDay(proc, k.日付, day) && CheckCells(proc, changes, cells);
}

// Reads the changed columns and 版 of the row; `exists` false when it is gone.
bool ReadCells(const char* proc, const std::vector<Cell>& cells, const Params& key, bool& exists,
               std::vector<Value>& current, int* version = nullptr) {
  std::string sql = "SELECT ";
  for (const Cell& c : cells)
    sql += "[" + c.column->name + "], ";
  // [版] is read last so the changed columns keep the indexes of `cells`.
  sql += "[版] FROM [作業日誌] WHERE ";
  sql += kNisshiKey;
  Recordset rs;
  if (!Reader(proc, DataDb, rs, sql, key)) return false;
  exists = !rs.Eof();
  current.clear();
  for (size_t i = 0; i < cells.size(); ++i)
    current.push_back(exists ? rs.Field(static_cast<int>(i)) : Value());
  // RowVersion gives 0 when the row is gone.
  if (version != nullptr) *version = RowVersion(rs);
  return true;
}

bool ReadVersion(const char* proc, engine::Database& db, const std::string& sql, const Params& key,
                 int* version) {
  // Without a place for the version, no statement is run.
  if (version == nullptr) return true;
  Value v;
  if (!ValueOf(proc, db, v, sql, key)) return false;
  *version = static_cast<int>(v.AsLong());
  return true;
}

// Inserts the row of the key with the typed cells; the other columns as
// InsNisshi leaves them for an empty row (numbers 0, texts and days empty).
bool InsertCells(const char* proc, const NisshiKey& k, const Value& day,
                 const std::vector<Cell>& cells) {
  Fields f = {{"棟区分", BuildingText(k.棟区分)},
              {"日付", day},
              {"工種CD", k.工種CD},
              {"職種CD", k.職種CD}};
  // Every column except the key and 版 gets an explicit value: the typed one if changed, otherwise
  // the empty value of its type.
  for (const ColumnDef& c : NisshiTable().columns) {
    if (IsKey(NisshiKeyColumns(), c.name) || c.type == ColumnType::RowVersion) continue;
    auto typed =
        std::find_if(cells.begin(), cells.end(), [&c](const Cell& x) { return x.column == &c; });
    if (typed != cells.end())
      f.emplace_back(c.name, typed->typed);
    else if (c.type == ColumnType::Currency)
      f.emplace_back(c.name, Currency());
    else if (c.type == ColumnType::Text || c.type == ColumnType::Date ||
             c.type == ColumnType::LongBinary)
      f.emplace_back(c.name, Value());
    else
      f.emplace_back(c.name, 0);
  }
  Params p;
  const std::string sql = InsertSql(kNisshi, f, p);
  return Exec(proc, DataDb, sql, p);
}

}  // namespace

SaveResult SaveNisshiCells(const NisshiKey& k, const std::vector<CellChange>& changes,
                           std::vector<CellConflict>& conflicts, int* newVersion) {
  const char* proc = "SaveNisshiCells";
  Value day;
  std::vector<Cell> cells;
  if (!StartCells(proc, k, changes, conflicts, day, cells)) return SaveResult::Failed;
  const Params key = KeyParams(k, day);
  const std::string versionSql = std::string("SELECT [版] FROM [作業日誌] WHERE ") + kNisshiKey;
  // With no cells nothing is written; only the current 版 is reported.
  if (cells.empty())
    return ReadVersion(proc, DataDb, versionSql, key, newVersion) ? SaveResult::Saved
                                                                  : SaveResult::Failed;
  Params p;
  std::string sql = "UPDATE [作業日誌] SET ";
  for (size_t i = 0; i < cells.size(); ++i) {
    sql += (i ? ", [" : "[") + cells[i].column->name + "]=?";
    p.push_back(cells[i].typed);
  }
  sql += std::string(" WHERE ") + kNisshiKey;
  // The parameter order follows the SQL: the typed values, then the four key values, then one
  // value per guard.
  p.insert(p.end(), key.begin(), key.end());
  for (const Cell& c : cells)
    sql += " AND " + Guard(*c.column, c.seen, p);

  Transaction txn(DataDb);
  if (!txn.Begin(proc)) return SaveResult::Failed;
  // Each round retries the same guarded UPDATE inside the one transaction.
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    int64_t changed = 0;
    if (!Exec(proc, DataDb, sql, p, &changed)) return SaveResult::Failed;
    // The guard held, meaning every cell still held what the user saw.
    if (changed > 0) {
      if (!ReadVersion(proc, DataDb, versionSql, key, newVersion) || !txn.Commit(proc))
        return SaveResult::Failed;
      return SaveResult::Saved;
    }
    bool exists = false;
    std::vector<Value> current;
    if (!ReadCells(proc, cells, key, exists, current)) return SaveResult::Failed;
    conflicts.clear();
    // Each cell whose current value differs from the seen one under Same is a conflict; the entry
    // reports the seen and typed values as the caller gave them.
    for (size_t i = 0; i < cells.size(); ++i)
      if (!Same(*cells[i].column, current[i], cells[i].seen))
        conflicts.push_back(
            {cells[i].column->name, cells[i].change->seen, current[i], cells[i].change->typed});
    if (!conflicts.empty()) return SaveResult::Conflict;
    if (exists) continue;  // changed back meanwhile: the guard holds again
    // No row and nothing seen in it: the user makes the row.
    if (InsertCells(proc, k, day, cells)) {
      // A newly inserted row is reported as version 1.
      if (newVersion != nullptr) *newVersion = 1;
      return txn.Commit(proc) ? SaveResult::Saved : SaveResult::Failed;
    }
    // Another PC made it meanwhile: its cells are checked against what this
    // user saw on the next round, never a second row.
    if (!IsDuplicate(Err())) return SaveResult::Failed;
    // The duplicate's failure is cleared so it does not stay pending if a later round succeeds.
    ClearErr();
  }
  // After kAttempts rounds without a stable row, the result is Conflict with `conflicts` empty.
  return SaveResult::Conflict;
}

namespace {

bool ReadNisshiRow(const char* proc, const NisshiKey& k, const Value& day, NisshiRow* current,
                   int* version) {
  Recordset rs;
  if (!Reader(proc, DataDb, rs, std::string("SELECT * FROM [作業日誌] WHERE ") + kNisshiKey,
              KeyParams(k, day)))
    return false;
  // NisshiReader and RowVersion read the same recordset; RowVersion gives 0 when no row matched.
  if (current != nullptr) *current = NisshiReader(rs).Read();
  if (version != nullptr) *version = RowVersion(rs);
  return true;
}

// The outcome of a whole-row save guarded by 版 whose update changed no row
// (or whose insert met a row): Conflict once the current row is read.
template <class ReadCurrent>
SaveResult ConflictWith(ReadCurrent&& read) {
  // The read decides the outcome: Conflict when it worked, Failed when it did not.
  return read() ? SaveResult::Conflict : SaveResult::Failed;
}

// A guarded update: `set` and its values, then `where` and its values, then
// the guard on 版. `changed` receives the number of rows changed.
bool GuardedUpdate(const char* proc, engine::Database& db, const std::string& table,
                   const Fields& set, const std::string& where, const Params& whereParams,
                   int seenVersion, int64_t& changed) {
  Params p;
  std::string list = SetList(set, p);
  // 版 rises in the same statement as the guard. With seenVersion 7 the WHERE asks for [版]=7 and
  // the row gets 8, so a second save that also saw 7 changes nothing.
  list += list.empty() ? "[版]=[版]+1" : ", [版]=[版]+1";
  p.insert(p.end(), whereParams.begin(), whereParams.end());
  // The values follow the SQL: the set list, then `where`'s values, then the seen version.
  p.push_back(seenVersion);
  return Exec(proc, db, "UPDATE [" + table + "] SET " + list + " WHERE " + where + " AND [版]=?", p,
              &changed);
}

}  // namespace

SaveResult SaveNisshiCells(const NisshiKey& k, const std::vector<CellChange>& changes,
                           int seenVersion, std::vector<CellConflict>& conflicts, int* version) {
  const char* proc = "SaveNisshiCells";
  Value day;
  std::vector<Cell> cells;
  if (!StartCells(proc, k, changes, conflicts, day, cells)) return SaveResult::Failed;
  const Params key = KeyParams(k, day);
  // Unlike the value-guarded save, every cell is listed, with its current value and the version
  // read afresh.
  auto conflict = [&] {
    bool exists = false;
    std::vector<Value> current;
    if (!ReadCells(proc, cells, key, exists, current, version)) return SaveResult::Failed;
    for (size_t i = 0; i < cells.size(); ++i)
      conflicts.push_back(
          {cells[i].column->name, cells[i].change->seen, current[i], cells[i].change->typed});
    return SaveResult::Conflict;
  };
  Transaction txn(DataDb);
  if (!txn.Begin(proc)) return SaveResult::Failed;
  // Version 0 means the user saw no row, so the row is inserted instead of updated.
  if (seenVersion == 0) {
    if (!InsertCells(proc, k, day, cells))
      return IsDuplicate(Err()) ? conflict() : SaveResult::Failed;
    if (version != nullptr) *version = 1;
    return txn.Commit(proc) ? SaveResult::Saved : SaveResult::Failed;
  }
  Fields set;
  for (const Cell& c : cells)
    set.emplace_back(c.column->name, c.typed);
  int64_t changed = 0;
  if (!GuardedUpdate(proc, DataDb, kNisshi, set, kNisshiKey, key, seenVersion, changed))
    return SaveResult::Failed;
  // No row changed: either 版 moved past seenVersion or the row is gone.
  if (changed == 0) return conflict();
  // This matches the increment GuardedUpdate made.
  if (version != nullptr) *version = seenVersion + 1;
  return txn.Commit(proc) ? SaveResult::Saved : SaveResult::Failed;
}

SaveResult SaveNisshiRow(NisshiMode mode, const NisshiRow& row, int seenVersion, NisshiRow* current,
                         int* version) {
  const char* proc = "SaveNisshiRow";
  ClearErr();
  // The key is taken from the row itself; CheckDay below validates its day before any statement
  // runs.
  const NisshiKey k{row.棟区分, row.日付, row.工種CD, row.職種CD};
  Value day;
  if (!CheckDay(proc, row.日付, day)) return SaveResult::Failed;
  auto conflict = [&] {
    return ConflictWith([&] { return ReadNisshiRow(proc, k, day, current, version); });
  };
  Transaction txn(DataDb);
  if (!txn.Begin(proc)) return SaveResult::Failed;
  if (seenVersion == 0) {
    // InsNisshi runs while this transaction is open; on a duplicate, the stored row is read into
    // `current` for the caller.
    if (!InsNisshi(row)) return IsDuplicate(Err()) ? conflict() : SaveResult::Failed;
    if (version != nullptr) *version = 1;
    return txn.Commit(proc) ? SaveResult::Saved : SaveResult::Failed;
  }
  int64_t changed = 0;
  // Only the columns of this mode are set, plus the 版 increment.
  if (!GuardedUpdate(proc, DataDb, kNisshi, NisshiModeFields(mode, row), kNisshiKey,
                     KeyParams(k, day), seenVersion, changed))
    return SaveResult::Failed;
  if (changed == 0) return conflict();
  if (version != nullptr) *version = seenVersion + 1;
  return txn.Commit(proc) ? SaveResult::Saved : SaveResult::Failed;
}

SaveResult UpdSyokiSettei(const SyokiSettei& s, int seenVersion, SyokiSettei* current,
                          int* version) {
  const char* proc = "UpdSyokiSettei";
  ClearErr();
  // Looked up once for the life of the process.
  static const TableDef* def = FindTable(DataTables(), "初期設定");
  Fields f = RowFields(s);
  for (auto& [name, value] : f) {
    std::string why;
    // ColumnValue takes its input as a copy, so each value is converted in place.
    if (!ColumnValue(*FindColumn(*def, name), value, value, why)) {
      (void)Failed(proc, kRefusedValue, why);
      return SaveResult::Failed;
    }
  }
  Transaction txn(DataDb);
  if (!txn.Begin(proc)) return SaveResult::Failed;
  int64_t changed = 0;
  // Only the single settings row with ID 0 is updated. There is no insert path, so seenVersion 0
  // matches only a row whose 版 is 0.
  if (!GuardedUpdate(proc, DataDb, "初期設定", f, "[ID]=0", {}, seenVersion, changed))
    return SaveResult::Failed;
  if (changed > 0) {
    if (version != nullptr) *version = seenVersion + 1;
    return txn.Commit(proc) ? SaveResult::Saved : SaveResult::Failed;
  }
  Recordset rs;
  if (!Reader(proc, DataDb, rs, "SELECT * FROM [初期設定] WHERE [ID]=0", {}))
    return SaveResult::Failed;
  // A missing settings row is a failure (3021), not a conflict.
  if (rs.Eof()) {
    (void)Failed(proc, kNoRow, "初期設定の行がありません");
    return SaveResult::Failed;
  }
  if (current != nullptr) *current = SyokiSetteiReader(rs).Read();
  if (version != nullptr) *version = RowVersion(rs);
  return SaveResult::Conflict;
}

// There is one cover row per 棟区分, guarded by 版 like the log row; the update lists the columns row
// by row.
SaveResult UpdHyoushi(const HyoushiRow& row, int seenVersion, HyoushiRow* current, int* version) {
  const char* proc = "UpdHyoushi";
  ClearErr();
  auto conflict = [&] {
    return ConflictWith([&] {
      Recordset rs;
      if (!Reader(proc, DataDb, rs, "SELECT * FROM [作業指示書表紙] WHERE [棟区分]=?",
                  {row.棟区分}))
        return false;
      if (current != nullptr) *current = HyoushiReader(rs).Read();
      if (version != nullptr) *version = RowVersion(rs);
      return true;
    });
  };
  Transaction txn(DataDb);
  if (!txn.Begin(proc)) return SaveResult::Failed;
  if (seenVersion == 0) {
    if (!InsHyoushi(row)) return IsDuplicate(Err()) ? conflict() : SaveResult::Failed;
    if (version != nullptr) *version = 1;
    return txn.Commit(proc) ? SaveResult::Saved : SaveResult::Failed;
  }
  int64_t changed = 0;
  if (!GuardedUpdate(proc, DataDb, "作業指示書表紙", HyoushiFields(row, true), "[棟区分]=?",
                     {row.棟区分}, seenVersion, changed))
    return SaveResult::Failed;
  if (changed == 0) return conflict();
  if (version != nullptr) *version = seenVersion + 1;
  return txn.Commit(proc) ? SaveResult::Saved : SaveResult::Failed;
}

namespace {

// A master table and the checked columns of a key and of values: names as
// the schema spells them, values as the columns hold them.
// An empty key is allowed only when `keyOptional` (an insert whose key the
// table numbers itself).
bool CheckMaster(const char* proc, const std::string& table, const ColumnValues& key,
                 const ColumnValues& values, bool keyOptional, const TableDef*& def, Fields& keyOut,
                 Fields& valuesOut) {
  // The master definitions are copied once, on the first call.
  static const std::vector<TableDef> tables = MasterTables();
  def = FindTable(tables, table);
  if (def == nullptr) return Failed(proc, kUnknownColumn, "マスタ表がありません: " + table);
  auto check = [&](const ColumnValues& in, Fields& out, bool isKey) {
    for (const auto& [name, value] : in) {
      const ColumnDef* c = FindColumn(*def, name);
      std::string why;
      Value v;
      if (c == nullptr)
        return Failed(proc, kUnknownColumn, table + "に項目「" + name + "」がありません");
      // Values may not set 版 or any primary-key column, while the key may name primary-key
      // columns.
      if (c->type == ColumnType::RowVersion || (!isKey && IsKey(def->primaryKey, c->name)))
        return Failed(proc, kRefusedValue, "項目「" + c->name + "」は変更できません");
      if (!ColumnValue(*c, value, v, why)) return Failed(proc, kRefusedValue, why);
      for (const auto& seen : out)
        if (seen.first == c->name)
          return Failed(proc, kRefusedValue, "項目「" + c->name + "」が二度あります");
      out.emplace_back(c->name, v);
    }
    return true;
  };
  if (!check(key, keyOut, true) || !check(values, valuesOut, false)) return false;
  // An empty key passes only for an insert; in every other case the key must name a row.
  if (keyOut.empty() && keyOptional) return true;
  // The key names one row: the table's key or the columns of one of its indexes.
  std::vector<std::string> names;
  for (const auto& [name, value] : keyOut)
    names.push_back(name);
  std::sort(names.begin(), names.end());
  // The names are compared after sorting, so order is ignored: a key given as (B, A) matches a
  // primary key (A, B).
  auto sameAs = [&names](std::vector<std::string> cols) {
    std::sort(cols.begin(), cols.end());
    return cols == names;
  };
  bool named = !names.empty() && sameAs(def->primaryKey);
  for (const IndexDef& ix : def->indexes)
    named = named || (!names.empty() && sameAs(ix.columns));
  return named || Failed(proc, kRefusedValue, table + "の行を指すキーではありません");
}

std::string KeyWhere(const Fields& key, Params& p) {
  std::string where;
  for (const auto& [name, value] : key) {
    where += (where.empty() ? "[" : " AND [") + name + "]=?";
    p.push_back(value);
  }
  return where;
}

bool ReadMasterRow(const char* proc, const std::string& table, const Fields& key,
                   ColumnValues* current, int* version) {
  Params p;
  const std::string where = KeyWhere(key, p);
  Recordset rs;
  if (!Reader(proc, MasterDb, rs, "SELECT * FROM [" + table + "] WHERE " + where, p)) return false;
  if (current != nullptr) {
    current->clear();
    // When no row matched, `current` is left empty.
    for (int i = 0; !rs.Eof() && i < rs.FieldCount(); ++i)
      current->emplace_back(rs.FieldName(i), rs.Field(i));
  }
  if (version != nullptr) *version = RowVersion(rs);
  return true;
}

}  // namespace

SaveResult SaveMasterRow(const std::string& table, const ColumnValues& key,
                         const ColumnValues& values, int seenVersion, ColumnValues* current,
                         int* version) {
  const char* proc = "SaveMasterRow";
  ClearErr();
  const TableDef* def = nullptr;
  Fields keyF, valuesF;
  // The key may be empty only when inserting (seenVersion 0).
  if (!CheckMaster(proc, table, key, values, seenVersion == 0, def, keyF, valuesF))
    return SaveResult::Failed;
  auto conflict = [&] {
    return ConflictWith([&] { return ReadMasterRow(proc, def->name, keyF, current, version); });
  };
  Transaction txn(MasterDb);
  if (!txn.Begin(proc)) return SaveResult::Failed;
  if (seenVersion == 0) {
    Fields all = keyF;
    all.insert(all.end(), valuesF.begin(), valuesF.end());
    Params p;
    const std::string sql = InsertSql(def->name, all, p);
    if (!Exec(proc, MasterDb, sql, p))
      return IsDuplicate(Err()) && !keyF.empty() ? conflict() : SaveResult::Failed;
    if (version != nullptr) *version = 1;
    return txn.Commit(proc) ? SaveResult::Saved : SaveResult::Failed;
  }
  Params where;
  const std::string cond = KeyWhere(keyF, where);
  int64_t changed = 0;
  if (!GuardedUpdate(proc, MasterDb, def->name, valuesF, cond, where, seenVersion, changed))
    return SaveResult::Failed;
  if (changed == 0) return conflict();
  if (version != nullptr) *version = seenVersion + 1;
  return txn.Commit(proc) ? SaveResult::Saved : SaveResult::Failed;
}

SaveResult DeleteMasterRow(const std::string& table, const ColumnValues& key, int seenVersion,
                           ColumnValues* current, int* version) {
  const char* proc = "DeleteMasterRow";
  ClearErr();
  const TableDef* def = nullptr;
  Fields keyF, none;
  // A key that names one row is required, and no values are checked.
  if (!CheckMaster(proc, table, key, {}, false, def, keyF, none)) return SaveResult::Failed;
  Transaction txn(MasterDb);
  if (!txn.Begin(proc)) return SaveResult::Failed;
  Params p;
  const std::string cond = KeyWhere(keyF, p);
  // The row is deleted only if its 版 still equals seenVersion.
  p.push_back(seenVersion);
  int64_t changed = 0;
  if (!Exec(proc, MasterDb, "DELETE FROM [" + def->name + "] WHERE " + cond + " AND [版]=?", p,
            &changed))
    return SaveResult::Failed;
  if (changed == 0)
    return ConflictWith([&] { return ReadMasterRow(proc, def->name, keyF, current, version); });
  // 0 reports that no row exists, the same value the saves take to mean insert.
  if (version != nullptr) *version = 0;
  return txn.Commit(proc) ? SaveResult::Saved : SaveResult::Failed;
}

// Returns 0 when the recordset has no 版 column or no current row.
int RowVersion(const Recordset& rs) {
  const int i = rs.FieldIndex(kRowVersion);
  if (i < 0 || rs.Eof()) return 0;
  return static_cast<int>(rs.Field(i).AsLong());
}

bool BeginSaveBatch() {
  const char* proc = "BeginSaveBatch";
  ClearErr();
  // Nested batches are refused; inside a batch each guarded save joins this transaction instead of
  // committing its own.
  if (DataDb.InTransaction()) return Failed(proc, 3000, "トランザクションが既に開始されています");
  if (BeginReadCommitted(DataDb)) return true;
  const ErrInfo e = Err();
  return Failed(proc, e.number != 0 ? e.number : 3000, e.description);
}

bool EndSaveBatch(bool commit) {
  const char* proc = "EndSaveBatch";
  ClearErr();
  if (!commit) {
    // Rolling back ends the batch without writing anything.
    if (DataDb.Rollback()) return true;
  } else if (DataDb.CommitTrans()) {
    return true;
  }
  // After a failed commit or rollback, the failure is read first and then a rollback is tried so
  // the batch is left closed.
  const ErrInfo e = Err();
  (void)DataDb.Rollback();
  return Failed(proc, e.number != 0 ? e.number : 3000, e.description);
}

// Checks a text the user typed for one log column the way CheckCells does, without saving; `why`
// receives the reason when the text is refused.
bool NisshiCellValue(const std::string& column, const std::string& text, engine::Value& out,
                     std::string& why) {
  out = Value();
  const ColumnDef* c = FindColumn(NisshiTable(), column);
  if (c == nullptr) {
    why = "作業日誌に項目「" + column + "」がありません";
    return false;
  }
  if (IsKey(NisshiKeyColumns(), c->name) || c->type == ColumnType::RowVersion) {
    why = "項目「" + c->name + "」は変更できません";
    return false;
  }
  return ColumnValue(*c, Value(text), out, why);
}

}  // namespace korva::AppSql
