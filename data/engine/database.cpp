/*
 * Runs SQL on a site that is either a SQLite file or a PostgreSQL schema. When `pg_` is set, each
 * operation hands off to the shared pg::Backend. Otherwise the SQLite path is Prepare (normalise
 * the text, reuse a cached statement, allow one statement only), then Bind, then step, then
 * ReadColumn. ReadColumn picks each value's kind from the declared column type or from the
 * caller's overrides. Recordsets are filled completely before OpenRecordset returns. Workspace
 * keeps raw pointers to attached databases and runs one transaction over them, starting a shared
 * server session only once. Every open, create and close takes a fresh generation number.
 */
#include "data/engine/database.h"

#include <sqlite3.h>
#include <sys/stat.h>

#include <cctype>
#include <cmath>
#include <cstring>

#include "data/engine/errinfo.h"
#include "data/engine/names.h"
#include "data/engine/pg_backend.h"

namespace korva::engine {

namespace {

// Updatable file recordsets put the rowid first under this alias. That column is left out of the
// names and rows and kept only as the row's id.
constexpr const char* kRowIdAlias = "__rid__";

std::string Upper(std::string s) {
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The kind of a column from its declared type; Null when it has none.
Value::Kind KindOfDecl(const char* decl) {
  // The order of the tests decides mixed names: "LONGTEXT" is Text because TEXT is tested before
  // LONG, and "LONGBINARY" is Bytes. "DECIMAL" matches nothing and stays Null.
  if (decl == nullptr || *decl == 0) return Value::Kind::Null;
  std::string d = Upper(decl);
  if (d.find("CURRENCY") != std::string::npos) return Value::Kind::Currency;
  if (d.find("DATE") != std::string::npos) return Value::Kind::Date;
  if (d.find("BINARY") != std::string::npos || d.find("BLOB") != std::string::npos)
    return Value::Kind::Bytes;
  if (d.find("CHAR") != std::string::npos || d.find("TEXT") != std::string::npos)
    return Value::Kind::Text;
  if (d.find("REAL") != std::string::npos || d.find("DOUB") != std::string::npos ||
      d.find("FLOA") != std::string::npos)
    return Value::Kind::Real;
  if (d.find("INT") != std::string::npos || d.find("BYTE") != std::string::npos ||
      d.find("SHORT") != std::string::npos || d.find("LONG") != std::string::npos ||
      d.find("COUNTER") != std::string::npos || d.find("NUMBER") != std::string::npos)
    return Value::Kind::Long;
  return Value::Kind::Null;
}

// SQL NULL is always an empty Value, whatever the kind. Currency is stored as a raw integer; a
// float is rounded to it, and text that does not parse becomes a zero Currency. A Date column
// whose text does not parse is returned as text. A Long column holding a float stays Real.
Value ReadColumn(sqlite3_stmt* st, int i, Value::Kind kind) {
  int type = sqlite3_column_type(st, i);
  if (type == SQLITE_NULL) return Value();
  auto text = [&] {
    const unsigned char* t = sqlite3_column_text(st, i);
    return std::string(reinterpret_cast<const char*>(t), sqlite3_column_bytes(st, i));
  };
  switch (kind) {
    case Value::Kind::Currency:
      if (type == SQLITE_INTEGER) return Value(Currency::FromRaw(sqlite3_column_int64(st, i)));
      if (type == SQLITE_FLOAT)
        return Value(
            Currency::FromRaw(static_cast<int64_t>(std::llround(sqlite3_column_double(st, i)))));
      return Value(Currency::Parse(text()).value_or(Currency()));
    case Value::Kind::Date: {
      if (auto d = Date::Parse(text())) return Value(*d);
      return Value(text());
    }
    case Value::Kind::Text:
      return Value(text());
    case Value::Kind::Long:
      if (type == SQLITE_INTEGER) return Value(static_cast<long long>(sqlite3_column_int64(st, i)));
      if (type == SQLITE_FLOAT) return Value(sqlite3_column_double(st, i));
      return Value(text());
    case Value::Kind::Real:
      if (type == SQLITE_INTEGER || type == SQLITE_FLOAT)
        return Value(sqlite3_column_double(st, i));
      return Value(text());
    case Value::Kind::Bytes:
    case Value::Kind::Null:
      break;
  }
  // Bytes and Null kinds, and any kind whose case falls through, take the value's own storage
  // class.
  switch (type) {
    case SQLITE_INTEGER:
      return Value(static_cast<long long>(sqlite3_column_int64(st, i)));
    case SQLITE_FLOAT:
      return Value(sqlite3_column_double(st, i));
    case SQLITE_TEXT:
      // A column without a declared type is a day only where the caller
      // names it one (RecordsetOptions::kinds); a text is never guessed.
      return Value(text());
    case SQLITE_BLOB: {
      auto p = static_cast<const uint8_t*>(sqlite3_column_blob(st, i));
      int n = sqlite3_column_bytes(st, i);
      return Value(std::vector<uint8_t>(p, p + n));
    }
  }
  // Reached only for a storage class other than the four listed, since NULL returned earlier.
  return Value();
}

// Last(value[, day, order]): the value of the group's last row. With the two
// ordering arguments the last row is the one with the greatest day, then the
// greatest order number (insertion); without them, the last row read.
struct LastState {
  // SQLite zero-fills the aggregate context on the first step, so `value` is null until a row has
  // been taken.
  sqlite3_value* value;
  sqlite3_value* day;
  sqlite3_int64 order;
};

void LastStep(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* s = static_cast<LastState*>(sqlite3_aggregate_context(ctx, sizeof(LastState)));
  if (s == nullptr) return;
  bool take = true;
  // With one argument every row is taken, so the last row read wins. With three, a row is taken
  // only if it sorts after the held one. A null day sorts before any day; equal days are decided
  // by order. For example, holding order 5, a row on the same day with order 3 is skipped and one
  // with order 7 replaces it. An equal order also replaces.
  if (argc == 3 && s->value != nullptr) {
    int c = 0;
    const unsigned char* a = sqlite3_value_text(argv[1]);
    const unsigned char* b = s->day ? sqlite3_value_text(s->day) : nullptr;
    if (a == nullptr && b != nullptr)
      c = -1;
    else if (a != nullptr && b == nullptr)
      c = 1;
    else if (a != nullptr && b != nullptr)
      c = std::strcmp(reinterpret_cast<const char*>(a), reinterpret_cast<const char*>(b));
    if (c == 0) c = sqlite3_value_int64(argv[2]) < s->order ? -1 : 1;
    take = c > 0;
  }
  if (!take) return;
  // The held copies are freed before the new row is duplicated, so each group owns exactly one
  // copy of each value.
  sqlite3_value_free(s->value);
  s->value = sqlite3_value_dup(argv[0]);
  if (argc == 3) {
    sqlite3_value_free(s->day);
    s->day = sqlite3_value_dup(argv[1]);
    s->order = sqlite3_value_int64(argv[2]);
  }
}

void LastFinal(sqlite3_context* ctx) {
  // Asking with size 0 returns null when no row ever stepped, which gives NULL for an empty group.
  auto* s = static_cast<LastState*>(sqlite3_aggregate_context(ctx, 0));
  if (s == nullptr || s->value == nullptr) {
    sqlite3_result_null(ctx);
    return;
  }
  // sqlite3_result_value copies the value, so the held copies can be freed right after.
  sqlite3_result_value(ctx, s->value);
  sqlite3_value_free(s->value);
  sqlite3_value_free(s->day);
}

// Turns each %XX with two hex digits into its byte, for example "a%20b" becomes "a b". A '%'
// without two hex digits after it is kept as it stands, and '+' is not changed.
std::string PercentDecode(const std::string& s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '%' && i + 2 < s.size() && std::isxdigit(static_cast<unsigned char>(s[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(s[i + 2]))) {
      out += static_cast<char>(std::stoi(s.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += s[i];
    }
  }
  return out;
}

// True only for an existing regular file, so folders and missing paths get their own message
// before SQLite is asked.
bool IsRegularReadableFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return false;
  return S_ISREG(st.st_mode);
}

// The generation of the next open or close of a database.
uint64_t NextGeneration() {
  // Starts at 1, so no opening ever gets 0, the value of a Database that has never been opened.
  static uint64_t last = 0;
  return ++last;
}

}  // namespace

Database::Database() = default;

Database::~Database() {
  Close();
}

bool Database::Fail(const std::string& what) {
  // With no file handle, which includes every server site, the failure is recorded as misuse. The
  // result is always false so that callers can write `return Fail(...)`.
  long code = db_ ? sqlite3_extended_errcode(db_) : SQLITE_MISUSE;
  std::string msg = db_ ? sqlite3_errmsg(db_) : "データベースが開かれていません";
  SetErr(code, what.empty() ? msg : msg + " (" + what + ")", kEngineSource);
  return false;
}

bool Database::Open(const std::string& path, bool readOnly) {
  Close();
  if (path.rfind("postgresql://", 0) == 0 || path.rfind("postgres://", 0) == 0) {
    // The schema is the engine's parameter; libpq would refuse it.
    std::string uri = path, schema = "public";
    size_t q = uri.find('?');
    if (q != std::string::npos) {
      std::string rest, query = uri.substr(q + 1);
      uri.erase(q);
      size_t b = 0;
      // `<=` also handles a final empty part; the loop ends when `b` passes the end.
      while (b <= query.size()) {
        size_t e = query.find('&', b);
        if (e == std::string::npos) e = query.size();
        std::string part = query.substr(b, e - b);
        if (part.rfind("schema=", 0) == 0) {
          schema = PercentDecode(part.substr(7));
        } else if (!part.empty()) {
          rest += (rest.empty() ? "?" : "&") + part;
        }
        b = e + 1;
      }
      uri += rest;
    }
    return OpenServer(uri, schema, readOnly);
  }
  if (!IsRegularReadableFile(path)) {
    SetErr(SQLITE_CANTOPEN, "ファイルが見つかりません: " + path, kEngineSource);
    return false;
  }
  sqlite3* db = nullptr;
  // NOMUTEX leaves the connection unserialised by SQLite, so one Database must not be used from
  // two threads at once.
  int rc = sqlite3_open_v2(
      path.c_str(), &db,
      (readOnly ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE) | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    SetErr(rc, std::string(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)) + ": " + path,
           kEngineSource);
    // A failed open can still hand back a handle that has to be closed; closing null does nothing.
    sqlite3_close(db);
    return false;
  }
  db_ = db;
  path_ = path;
  // Reading the schema proves the file is a database of ours.
  if (!Configure()) {
    // The error is read before Close, which drops the handle it comes from.
    long code = sqlite3_extended_errcode(db_);
    std::string msg = sqlite3_errmsg(db_);
    Close();
    SetErr(code, "データベースファイルとして開けません: " + path + " (" + msg + ")", kEngineSource);
    return false;
  }
  generation_ = NextGeneration();
  return true;
}

bool Database::OpenServer(const std::string& conninfo, const std::string& schema, bool readOnly) {
  Close();
  auto backend = std::make_unique<pg::Backend>();
  // On failure `pg_` stays null, so the database is left closed by the Close above.
  if (!backend->Open(conninfo, schema, readOnly)) return false;
  pg_ = std::move(backend);
  path_ = pg_->Display();
  generation_ = NextGeneration();
  return true;
}

bool Database::OpenAlias(const Database& other) {
  // Aliasing itself succeeds only on a server site; a file records misuse.
  if (&other == this) return other.pg_ != nullptr || Fail("");
  Close();
  if (!other.pg_) {
    SetErr(SQLITE_MISUSE, "サーバーの接続がありません", kEngineSource);
    return false;
  }
  // Both databases hold the one backend, so closing either leaves the session open for the other
  // until the last holder closes.
  pg_ = other.pg_;
  path_ = other.path_;
  generation_ = NextGeneration();
  return true;
}

bool Database::Listen() {
  // Listen, NotificationSocket and PollNotifications do nothing and succeed on a file, so callers
  // need no separate file branch.
  return !pg_ || pg_->Listen();
}

int Database::NotificationSocket() const {
  return pg_ ? pg_->Socket() : -1;
}

bool Database::PollNotifications(std::vector<ChangeNotice>& out) {
  return !pg_ || pg_->Poll(out);
}

bool Database::Connected() const {
  return pg_ ? pg_->Connected() : db_ != nullptr;
}

bool Database::Reconnect() {
  // On a file, reconnecting succeeds only while the file is open.
  if (!pg_) return db_ != nullptr || Fail("");
  // The generation moves even if the reconnect fails, so anything kept about the old session is
  // dropped.
  generation_ = NextGeneration();
  return pg_->Reconnect();
}

bool Database::EnsureLastAggregate() {
  // The file engine has Last built in.
  if (!pg_) return db_ != nullptr || Fail("");
  return pg_->EnsureLastAggregate();
}

bool Database::CopyIn(const std::string& sql, const std::string& rows) {
  if (!pg_) return Fail("");
  return pg_->CopyIn(sql, rows);
}

bool Database::UseSchema(const std::string& schema) {
  if (!pg_) return Fail("");
  if (!pg_->UseSchema(schema)) return false;
  path_ = pg_->Display();
  return true;
}

bool Database::SetApplicationName(const std::string& name) {
  if (!pg_) return true;
  return pg_->SetApplicationName(name);
}

bool Database::InsertRow(const std::string& table, const std::vector<std::string>& columns,
                         const std::vector<Value>& values,
                         const std::vector<std::string>& idColumns, std::vector<Value>& ids,
                         std::vector<std::pair<std::string, Value>>& row) {
  if (!pg_) return Fail("");
  return pg_->InsertRow(table, columns, values, idColumns, ids, row);
}

bool Database::Create(const std::string& path) {
  Close();
  struct stat st {};
  // Any existing path is refused, folders included, so an existing file is never overwritten.
  if (::stat(path.c_str(), &st) == 0) {
    SetErr(SQLITE_CANTOPEN, "ファイルが既にあります: " + path, kEngineSource);
    return false;
  }
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  if (rc != SQLITE_OK) {
    SetErr(rc, std::string(sqlite3_errstr(rc)) + ": " + path, kEngineSource);
    sqlite3_close(db);
    return false;
  }
  db_ = db;
  path_ = path;
  if (!Configure()) {
    // Fail runs before Close so the message still comes from the handle.
    Fail(path);
    Close();
    return false;
  }
  generation_ = NextGeneration();
  return true;
}

bool Database::Configure() {
  // A file held by another program is reported after a short wait, so the
  // start-up window does not stand still; once open, statements wait longer.
  sqlite3_busy_timeout(db_, kOpenBusyTimeoutMs);
  sqlite3_extended_result_codes(db_, 1);
  if (sqlite3_exec(db_, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
      SQLITE_OK)
    return false;
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Site folders may sit on a shared drive: a rollback journal, not WAL.
  sqlite3_exec(db_, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "PRAGMA synchronous=FULL", nullptr, nullptr, nullptr);
  // Years of daily logs stay in memory once read: 64 MiB of page cache.
  sqlite3_exec(db_, "PRAGMA cache_size=-65536", nullptr, nullptr, nullptr);
  for (int argc : {1, 3}) {
    if (sqlite3_create_function_v2(db_, "Last", argc, SQLITE_UTF8, nullptr, nullptr, LastStep,
                                   LastFinal, nullptr) != SQLITE_OK)
      return false;
  }
  return true;
}

void Database::SetBusyTimeout(int milliseconds) {
  // Only one of the two is set, so at most one timeout changes.
  if (pg_) pg_->SetLockTimeout(milliseconds);
  if (db_ != nullptr) sqlite3_busy_timeout(db_, milliseconds);
}

bool IsLockError(const ErrInfo& e) {
  // A server state is checked first; otherwise only failures from this engine count. Extended
  // codes such as SQLITE_BUSY_SNAPSHOT keep SQLITE_BUSY in their low byte, so masking with 0xff
  // still sees them as lock errors.
  if (std::string state = pg::StateText(e); !state.empty())
    return state == "55P03" || state == "40001" || state == "40P01";
  if (e.source != kEngineSource) return false;
  int primary = static_cast<int>(e.number & 0xff);
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

std::string SqlState(const ErrInfo& e) {
  return pg::StateText(e);
}

void Database::FinalizeAll() {
  for (auto& [sql, st] : cache_)
    sqlite3_finalize(st);
  cache_.clear();
}

void Database::Close() {
  // Statements are finalised before the handle is closed. Close also takes a new generation when
  // nothing was open.
  FinalizeAll();
  if (db_ != nullptr) sqlite3_close_v2(db_);
  db_ = nullptr;
  pg_.reset();
  path_.clear();
  generation_ = NextGeneration();
}

void Database::Swap(Database& other) noexcept {
  // The statement cache belongs to its handle, so it travels with it.
  std::swap(db_, other.db_);
  std::swap(path_, other.path_);
  std::swap(cache_, other.cache_);
  std::swap(generation_, other.generation_);
  std::swap(pg_, other.pg_);
}

sqlite3_stmt* Database::Prepare(const std::string& rawSql) {
  if (db_ == nullptr) {
    Fail("");
    return nullptr;
  }
  // The cache is keyed by the normalised text. A cached statement is reset and its bindings
  // cleared before reuse, so it holds no earlier values.
  std::string sql = NormalizeName(rawSql);
  auto it = cache_.find(sql);
  if (it != cache_.end()) {
    sqlite3_reset(it->second);
    sqlite3_clear_bindings(it->second);
    return it->second;
  }
  sqlite3_stmt* st = nullptr;
  const char* tail = nullptr;
  if (sqlite3_prepare_v3(db_, sql.c_str(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &st, &tail) != SQLITE_OK) {
    Fail(sql);
    return nullptr;
  }
  // Text with only spaces or comments prepares to no statement.
  if (st == nullptr) {
    SetErr(SQLITE_MISUSE, "空の文です", kEngineSource);
    return nullptr;
  }
  if (tail != nullptr) {
    // Trailing spaces and semicolons are allowed: "SELECT 1;  " runs, but "SELECT 1; SELECT 2" is
    // refused.
    while (*tail != 0 && (std::isspace(static_cast<unsigned char>(*tail)) || *tail == ';'))
      ++tail;
    if (*tail != 0) {
      // One statement per call: a second statement is never run.
      sqlite3_finalize(st);
      SetErr(SQLITE_MISUSE, "複数の文は実行できません", kEngineSource);
      return nullptr;
    }
  }
  // Past 256 entries every cached statement is finalised, and the cache starts over with this one.
  if (cache_.size() > 256) FinalizeAll();
  cache_.emplace(sql, st);
  return st;
}

bool Database::Bind(sqlite3_stmt* st, const std::vector<Value>& params) {
  // The number of values must equal the number of placeholders exactly. Values bind by position,
  // starting at 1.
  if (static_cast<int>(params.size()) != sqlite3_bind_parameter_count(st)) {
    SetErr(SQLITE_RANGE, "パラメータの数が一致しません", kEngineSource);
    return false;
  }
  for (size_t k = 0; k < params.size(); ++k) {
    int i = static_cast<int>(k) + 1;
    const Value& v = params[k];
    int rc = SQLITE_OK;
    switch (v.kind()) {
      case Value::Kind::Null:
        rc = sqlite3_bind_null(st, i);
        break;
      case Value::Kind::Long:
        rc = sqlite3_bind_int64(st, i, v.AsLong());
        break;
      case Value::Kind::Currency:
        // Currency is bound as its raw integer, the form ReadColumn reads back.
        rc = sqlite3_bind_int64(st, i, v.AsCurrency().Raw());
        break;
      case Value::Kind::Real:
        rc = sqlite3_bind_double(st, i, v.AsReal());
        break;
      case Value::Kind::Text: {
        std::string t = v.AsText();
        // Empty text and empty bytes are stored as NULL, so they read back as Null.
        rc = t.empty()
                 ? sqlite3_bind_null(st, i)
                 : sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
      }
      case Value::Kind::Date: {
        std::string t = v.AsDate()->ToIso();
        rc = sqlite3_bind_text(st, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
        break;
      }
      case Value::Kind::Bytes: {
        const auto& b = v.AsBytes();
        rc = b.empty() ? sqlite3_bind_null(st, i)
                       : sqlite3_bind_blob64(st, i, b.data(), b.size(), SQLITE_TRANSIENT);
        break;
      }
    }
    if (rc != SQLITE_OK) return Fail("");
  }
  return true;
}

bool Database::Execute(const std::string& sql, const std::vector<Value>& params, int64_t* changes) {
  if (pg_) return pg_->Execute(sql, params, changes);
  sqlite3_stmt* st = Prepare(sql);
  if (st == nullptr || !Bind(st, params)) return false;
  int rc;
  // Any rows are stepped through and thrown away.
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  bool ok = rc == SQLITE_DONE;
  if (!ok) Fail(sql);
  // Resetting ends the statement, so a cached statement holds no read lock between calls.
  sqlite3_reset(st);
  // `changes` is written only on success and counts the rows of this statement alone.
  if (ok && changes != nullptr) *changes = sqlite3_changes64(db_);
  return ok;
}

bool Database::OpenRecordset(Recordset& rs, const std::string& sqlIn,
                             const std::vector<Value>& params, const RecordsetOptions& options) {
  rs.Close();
  std::string sql = sqlIn;
  bool updatable = !options.updatableTable.empty();
  if (pg_) {
    size_t start = sql.find_first_not_of(" \t\r\n");
    // An updatable result must start with "SELECT " (any case, followed by a space) after leading
    // whitespace, the same rule as on a file.
    if (updatable && (start == std::string::npos || Upper(sql.substr(start, 7)) != "SELECT ")) {
      SetErr(SQLITE_MISUSE, "更新可能な結果は SELECT 文からのみ開けます", kEngineSource);
      return false;
    }
    bool ok = updatable ? pg_->OpenUpdatable(rs, sql, params, options)
                        : pg_->Query(rs, sql, params, options, 0);
    if (!ok) {
      rs.Close();
      return false;
    }
    rs.db_ = this;
    rs.open_ = true;
    rs.table_ = options.updatableTable;
    return true;
  }
  if (updatable) {
    size_t p = 0;
    while (p < sql.size() && std::isspace(static_cast<unsigned char>(sql[p])))
      ++p;
    if (Upper(sql.substr(p, 7)) != "SELECT ") {
      SetErr(SQLITE_MISUSE, "更新可能な結果は SELECT 文からのみ開けます", kEngineSource);
      return false;
    }
    // Example: "SELECT a FROM t" becomes "SELECT rowid AS __rid__, a FROM t".
    sql.insert(p + 7, std::string("rowid AS ") + kRowIdAlias + ", ");
  }
  sqlite3_stmt* st = Prepare(sql);
  if (st == nullptr || !Bind(st, params)) return false;
  int n = sqlite3_column_count(st);
  int first = updatable ? 1 : 0;
  std::vector<Value::Kind> kinds(n, Value::Kind::Null);
  // The declared type sets each column's kind first; a matching name in `options.kinds` overrides
  // it.
  for (int i = first; i < n; ++i) {
    std::string name = NormalizeName(sqlite3_column_name(st, i));
    rs.names_.push_back(name);
    kinds[i] = KindOfDecl(sqlite3_column_decltype(st, i));
    for (const auto& [alias, kind] : options.kinds)
      if (SameName(alias, name)) kinds[i] = kind;
  }
  int rc;
  // All rows are read into the recordset now, so it no longer needs the statement after the reset.
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
    std::vector<Value> row;
    row.reserve(n - first);
    for (int i = first; i < n; ++i)
      row.push_back(ReadColumn(st, i, kinds[i]));
    rs.rows_.push_back(std::move(row));
    if (updatable) rs.ids_.push_back({Value(static_cast<long long>(sqlite3_column_int64(st, 0)))});
  }
  sqlite3_reset(st);
  // On failure the rows read so far are discarded by closing the recordset.
  if (rc != SQLITE_DONE) {
    Fail(sql);
    rs.Close();
    return false;
  }
  rs.db_ = this;
  rs.open_ = true;
  rs.table_ = options.updatableTable;
  if (updatable) rs.idCols_ = {"rowid"};
  return true;
}

bool Database::OpenTable(Recordset& rs, const std::string& table) {
  RecordsetOptions o;
  o.updatableTable = table;
  if (!OpenRecordset(rs, "SELECT * FROM " + QuoteName(table), {}, o)) return false;
  // The key is empty for a table that declares none.
  rs.key_ = PrimaryKey(table);
  return true;
}

bool Database::QueryValue(Value& out, const std::string& sql, const std::vector<Value>& params,
                          Value::Kind kind) {
  out = Value();
  if (pg_) return pg_->QueryValue(out, sql, params, kind);
  sqlite3_stmt* st = Prepare(sql);
  if (st == nullptr || !Bind(st, params)) return false;
  int rc = sqlite3_step(st);
  if (rc == SQLITE_ROW) {
    // A kind given by the caller wins over the declared type. Only the first row is read; the
    // reset skips any others. With no row, `out` stays Null and the call succeeds.
    Value::Kind k = kind != Value::Kind::Null ? kind : KindOfDecl(sqlite3_column_decltype(st, 0));
    out = ReadColumn(st, 0, k);
    rc = SQLITE_DONE;
  }
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) return Fail(sql);
  return true;
}

bool Database::BeginTrans() {
  if (pg_) return pg_->Begin();
  if (db_ == nullptr) return Fail("");
  if (sqlite3_exec(db_, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail("BEGIN");
  return true;
}

bool Database::CommitTrans() {
  if (pg_) return pg_->Commit();
  if (db_ == nullptr) return Fail("");
  if (sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) != SQLITE_OK) return Fail("COMMIT");
  return true;
}

bool Database::Rollback() {
  if (pg_) return pg_->Rollback();
  if (db_ == nullptr) return Fail("");
  // Outside a transaction this succeeds without sending ROLLBACK, so Workspace can call it on
  // every file.
  if (sqlite3_get_autocommit(db_)) return true;
  if (sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr) != SQLITE_OK)
    return Fail("ROLLBACK");
  return true;
}

bool Database::InTransaction() const {
  if (pg_) return pg_->InTransaction();
  return db_ != nullptr && !sqlite3_get_autocommit(db_);
}

int Database::FieldCount(const std::string& table) {
  if (pg_) {
    // Existence is checked first, because table info for a missing table gives no rows and would
    // count as 0 columns instead of -1.
    if (!TableExists(table)) return -1;
    bool ok = false;
    auto names = pg_->FieldNames(table, &ok);
    return ok ? static_cast<int>(names.size()) : -1;
  }
  Value v;
  if (!TableExists(table)) return -1;
  if (!QueryValue(v, "SELECT count(*) FROM pragma_table_info(?)", {Value(table)})) return -1;
  return static_cast<int>(v.AsLong());
}

std::vector<std::string> Database::FieldNames(const std::string& table) {
  if (pg_) return pg_->FieldNames(table);
  Recordset rs;
  std::vector<std::string> names;
  // A failure and a table without columns both give an empty list.
  if (!OpenRecordset(rs, "SELECT name FROM pragma_table_info(?) ORDER BY cid", {Value(table)}))
    return names;
  for (; !rs.Eof(); rs.MoveNext())
    names.push_back(rs.Text("name"));
  return names;
}

bool Database::AppendTextField(const std::string& table, const std::string& name, int size) {
  if (pg_) return pg_->AppendTextField(table, name, size);
  // The name is normalised and quoted. TEXT(size) makes KindOfDecl read the column as Text; SQLite
  // itself does not enforce the length.
  return Execute("ALTER TABLE " + QuoteName(table) + " ADD COLUMN " +
                 QuoteName(NormalizeName(name)) + " TEXT(" + std::to_string(size) + ")");
}

bool Database::TableExists(const std::string& table) {
  if (pg_) return pg_->TableExists(table);
  Value v;
  // Only tables count, not views. The name is compared exactly, case included.
  if (!QueryValue(v, "SELECT count(*) FROM sqlite_master WHERE type='table' AND name=?",
                  {Value(table)}))
    return false;
  return v.AsLong() > 0;
}

std::vector<std::string> Database::PrimaryKey(const std::string& table) {
  if (pg_) return pg_->PrimaryKey(table);
  Recordset rs;
  std::vector<std::string> key;
  // Only columns with pk > 0, in key position; a table without a declared key gives an empty list.
  if (!OpenRecordset(rs, "SELECT name FROM pragma_table_info(?) WHERE pk>0 ORDER BY pk",
                     {Value(table)}))
    return key;
  for (; !rs.Eof(); rs.MoveNext())
    key.push_back(rs.Text("name"));
  return key;
}

int64_t Database::LastInsertRowId() const {
  if (pg_) return pg_->LastInsertRowId();
  return db_ ? sqlite3_last_insert_rowid(db_) : 0;
}

int64_t Database::TotalChanges() const {
  if (pg_) return pg_->TotalChanges();
  return db_ ? sqlite3_total_changes64(db_) : 0;
}

// ---- Workspace ----

bool Workspace::OpenDatabase(Database& db, const std::string& path) {
  if (!db.Open(path)) return false;
  // The database is attached only after it opens; attaching the same one twice has no effect.
  Attach(db);
  return true;
}

void Workspace::Attach(Database& db) {
  for (Database* d : dbs_)
    if (d == &db) return;
  dbs_.push_back(&db);
}

void Workspace::Forget(Database& db) {
  // The workspace keeps raw pointers, so a database has to be forgotten before it is destroyed.
  std::erase(dbs_, &db);
}

bool Workspace::BeginTrans() {
  if (inTrans_) {
    SetErr(SQLITE_MISUSE, "トランザクションは既に開始されています", kEngineSource);
    return false;
  }
  for (size_t i = 0; i < dbs_.size(); ++i) {
    // Closed databases are skipped. A database sharing a session with one earlier in the list is
    // skipped too, so that session gets one BEGIN.
    if (!dbs_[i]->IsOpen()) continue;
    // Databases on one server session share its transaction.
    bool shared = false;
    for (size_t k = 0; k < i; ++k)
      shared = shared || dbs_[i]->SharesSession(*dbs_[k]);
    if (shared) continue;
    if (!dbs_[i]->BeginTrans()) {
      // The ones already begun are rolled back and the workspace stays outside a transaction;
      // Rollback on a database with nothing open succeeds.
      for (size_t k = 0; k < i; ++k)
        (void)dbs_[k]->Rollback();
      return false;
    }
  }
  inTrans_ = true;
  return true;
}

bool Workspace::CommitTrans() {
  if (!inTrans_) {
    SetErr(SQLITE_MISUSE, "トランザクションが開始されていません", kEngineSource);
    return false;
  }
  // Each file commits on its own. A file that cannot commit (a lock held by
  // another program) keeps its transaction open, and so does the workspace:
  // the caller retries the commit or rolls back what is still open. A file
  // that has committed stays committed.
  for (Database* d : dbs_) {
    // An alias whose session committed through an earlier database is no longer in a transaction
    // and is passed over.
    if (d->InTransaction() && !d->CommitTrans()) return false;
  }
  inTrans_ = false;
  return true;
}

bool Workspace::Rollback() {
  bool ok = true;
  // Every open database is asked even after one fails, and the workspace leaves its transaction
  // either way.
  for (Database* d : dbs_)
    if (d->IsOpen() && !d->Rollback()) ok = false;
  inTrans_ = false;
  return ok;
}

}  // namespace korva::engine
