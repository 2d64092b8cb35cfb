#include "data/engine/pg_backend.h"

#include <libpq-fe.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <cstring>

#include "data/engine/database.h"
#include "data/engine/errinfo.h"
#include "data/engine/names.h"
#include "data/engine/pg_translate.h"
#include "data/engine/recordset.h"

namespace korva::engine::pg {

namespace {

// Type OIDs of the server's built-in types (pg_type.dat).
constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kOid = 26, kFloat4 = 700,
              kFloat8 = 701, kNumeric = 1700, kDate = 1082;

// The site schema's own aggregate behind Last(…): the value of the last row
// it is given (the call orders the rows, see TranslateSql).
constexpr const char* kLastAggregateDdl[] = {
    "CREATE OR REPLACE FUNCTION last_step(anyelement, anyelement) RETURNS anyelement "
    "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS 'SELECT $2'",
    "CREATE OR REPLACE AGGREGATE last(anyelement) (SFUNC = last_step, STYPE = anyelement)"};

struct Params {
  std::vector<std::string> text;
  std::vector<const char*> values;
  std::vector<int> lengths;
  std::vector<int> formats;
  std::vector<Oid> types;
};

// Texts go with type 0 (the server takes the column's type, as the file
// engine compares loosely); bytes go as binary bytea; empty texts and empty
// bytes are stored as NULL.
void BuildParams(const std::vector<Value>& in, Params& p) {
  size_t n = in.size();
  p.text.assign(n, {});
  p.values.assign(n, nullptr);
  p.lengths.assign(n, 0);
  p.formats.assign(n, 0);
  p.types.assign(n, 0);
  for (size_t i = 0; i < n; ++i) {
    const Value& v = in[i];
    switch (v.kind()) {
      case Value::Kind::Null:
        continue;
      case Value::Kind::Bytes: {
        const auto& b = v.AsBytes();
        if (b.empty()) continue;
        p.values[i] = reinterpret_cast<const char*>(b.data());
        p.lengths[i] = static_cast<int>(b.size());
        p.formats[i] = 1;
        p.types[i] = kBytea;
        continue;
      }
      case Value::Kind::Real: {
        char buf[64];
        auto r = std::to_chars(buf, buf + sizeof buf, v.AsReal());
        p.text[i].assign(buf, r.ptr);
        break;
      }
      case Value::Kind::Date:
        p.text[i] = v.AsDate()->ToIso();
        break;
      case Value::Kind::Text:
        if (v.AsText().empty()) continue;
        p.text[i] = v.AsText();
        break;
      case Value::Kind::Long:
      case Value::Kind::Currency:
        p.text[i] = v.AsText();  // exact decimal text
        break;
    }
    p.values[i] = p.text[i].c_str();  // p.text is never resized after this
  }
}

std::vector<uint8_t> DecodeBytea(const char* t, int len) {
  std::vector<uint8_t> out;
  if (len >= 2 && t[0] == '\\' && t[1] == 'x') {
    auto hex = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
    out.reserve((len - 2) / 2);
    for (int i = 2; i + 1 < len; i += 2)
      out.push_back(static_cast<uint8_t>(hex(t[i]) * 16 + hex(t[i + 1])));
    return out;
  }
  size_t n = 0;
  unsigned char* u = PQunescapeBytea(reinterpret_cast<const unsigned char*>(t), &n);
  if (u != nullptr) out.assign(u, u + n);
  PQfreemem(u);
  return out;
}

// A result cell typed by its column's type.
Value ReadCell(const PGresult* r, int row, int col) {
  if (PQgetisnull(r, row, col)) return Value();
  const char* t = PQgetvalue(r, row, col);
  int len = PQgetlength(r, row, col);
  switch (PQftype(r, col)) {
    case kBool:
      return Value(t[0] == 't' ? 1 : 0);
    case kInt2:
    case kInt4:
    case kInt8:
    case kOid:
      return Value(static_cast<long long>(std::strtoll(t, nullptr, 10)));
    case kFloat4:
    case kFloat8:
      return Value(std::strtod(t, nullptr));
    case kNumeric:
      // Exactly, from the decimal text; a value beyond the currency range
      // (or NaN) is read as a real.
      if (auto c = Currency::Parse(t)) return Value(*c);
      return Value(std::strtod(t, nullptr));
    case kDate:
      if (auto d = Date::Parse(t)) return Value(*d);
      return Value(std::string(t, len));
    case kBytea:
      return Value(DecodeBytea(t, len));
    default:
      return Value(std::string(t, len));
  }
}

// A value read as the kind the caller names for a column.
Value AsKind(Value v, Value::Kind kind) {
  if (v.IsNull() || kind == Value::Kind::Null || v.kind() == kind) return v;
  switch (kind) {
    case Value::Kind::Currency:
      return Value(v.AsCurrency());
    case Value::Kind::Date:
      if (auto d = v.AsDate()) return Value(*d);
      return v;
    case Value::Kind::Long:
      return v.kind() == Value::Kind::Real ? v : Value(static_cast<long long>(v.AsLong()));
    case Value::Kind::Real:
      return Value(v.AsReal());
    case Value::Kind::Text:
      return Value(v.AsText());
    default:
      return v;
  }
}

// SQLSTATE as a number that no file-engine code takes: 2^30 plus its five
// characters read in base 36.
constexpr long kStateBase = 1L << 30;

long StateNumber(const char* state) {
  if (state == nullptr || std::strlen(state) != 5) return kStateBase;
  long n = 0;
  for (int i = 0; i < 5; ++i) {
    char c = state[i];
    int d = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'Z' ? c - 'A' + 10 : 0;
    n = n * 36 + d;
  }
  return kStateBase + n;
}

std::string FirstWord(const std::string& sql) {
  size_t b = 0;
  while (b < sql.size() && std::isspace(static_cast<unsigned char>(sql[b])))
    ++b;
  size_t e = b;
  while (e < sql.size() && std::isalpha(static_cast<unsigned char>(sql[e])))
    ++e;
  std::string w = sql.substr(b, e - b);
  for (char& c : w)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return w;
}

}  // namespace

// The number range is the server's alone, so a failure that a layer above
// passed on under its own source name (AppSql.<name>) keeps its SQLSTATE.
std::string StateText(const ErrInfo& e) {
  if (e.number < kStateBase || e.number >= kStateBase + 60466176) return {};
  long n = e.number - kStateBase;
  std::string s(5, '0');
  for (int i = 4; i >= 0; --i) {
    int d = static_cast<int>(n % 36);
    s[i] = static_cast<char>(d < 10 ? '0' + d : 'A' + d - 10);
    n /= 36;
  }
  return s;
}

Backend::~Backend() {
  if (conn_ != nullptr) PQfinish(conn_);
}

bool Backend::Fail(PGresult* res, const std::string& what) {
  const char* state = res ? PQresultErrorField(res, PG_DIAG_SQLSTATE) : nullptr;
  std::string msg = res ? PQresultErrorMessage(res) : "";
  if (msg.empty() && conn_ != nullptr) msg = PQerrorMessage(conn_);
  while (!msg.empty() && (msg.back() == '\n' || msg.back() == ' '))
    msg.pop_back();
  // A failure without a state may be a connection the server closed: a
  // read finds out (and marks the connection lost).
  if (state == nullptr && conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK)
    (void)PQconsumeInput(conn_);
  if (state == nullptr)
    state = (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) ? "08006" : "XX000";
  std::string text = msg + " [SQLSTATE " + state + "]";
  if (!what.empty()) text += " (" + what + ")";
  SetErr(StateNumber(state), text, kEngineSource);
  if (res) PQclear(res);
  return false;
}

bool Backend::Open(const std::string& conninfo, const std::string& schema, bool readOnly) {
  conninfo_ = conninfo;
  schema_ = schema;
  readOnly_ = readOnly;
  if (!SetUp()) return false;
  std::string host = PQhost(conn_) ? PQhost(conn_) : "";
  std::string user = PQuser(conn_) ? PQuser(conn_) : "";
  display_ = "postgresql://" + (user.empty() ? "" : PercentEncode(user) + "@") +
             PercentEncode(host) + ":" + (PQport(conn_) ? PQport(conn_) : "") + "/" +
             PercentEncode(PQdb(conn_) ? PQdb(conn_) : "") + "?schema=" + PercentEncode(schema);
  return true;
}

bool Backend::SetUp() {
  if (conn_ != nullptr) PQfinish(conn_);
  conn_ = nullptr;
  ForgetPrepared(false);  // they went with the old session
  // The program's name goes to the server unless the connection text names
  // one; it is ASCII, as the server keeps nothing else of it. A server that
  // does not answer is given up after 10 s unless the text says otherwise
  // (the connection text's own settings come after, so they win).
  const char* keys[] = {"connect_timeout", "dbname", "fallback_application_name", nullptr};
  const char* values[] = {"10", conninfo_.c_str(), "Korvaplan", nullptr};
  conn_ = PQconnectdbParams(keys, values, 1);
  if (conn_ == nullptr || PQstatus(conn_) != CONNECTION_OK) {
    std::string msg = conn_ ? PQerrorMessage(conn_) : "out of memory";
    while (!msg.empty() && msg.back() == '\n')
      msg.pop_back();
    SetErr(StateNumber("08001"), "サーバーに接続できません: " + msg + " [SQLSTATE 08001]",
           kEngineSource);
    return false;
  }
  PQsetClientEncoding(conn_, "UTF8");
  Value found;
  if (!QueryValue(found, "SELECT count(*) FROM pg_namespace WHERE nspname = ?", {schema_},
                  Value::Kind::Null))
    return false;
  if (found.AsLong() == 0) {
    SetErr(StateNumber("3F000"),
           "サーバーに現場のスキーマがありません: " + schema_ + " [SQLSTATE 3F000]", kEngineSource);
    return false;
  }
  Value ignored;
  if (!QueryValue(ignored, "SELECT set_config('search_path', ?, false)", {QuoteName(schema_)},
                  Value::Kind::Null))
    return false;
  if (readOnly_ &&
      !QueryValue(ignored, "SELECT set_config('default_transaction_read_only', 'on', false)", {},
                  Value::Kind::Null))
    return false;
  SetLockTimeout(lockTimeout_ < 0 ? kBusyTimeoutMs : lockTimeout_);
  if (!applicationName_.empty() && !SetApplicationName(applicationName_)) return false;
  ForgetCatalogue();
  return !listening_ || Listen();
}

bool Backend::Listen() {
  PGresult* r = PQexec(conn_, ("LISTEN " + QuoteName(ChangeChannel(schema_))).c_str());
  if (PQresultStatus(r) != PGRES_COMMAND_OK) return Fail(r, "LISTEN");
  PQclear(r);
  listening_ = true;
  return true;
}

int Backend::Socket() const {
  return conn_ == nullptr ? -1 : PQsocket(conn_);
}

bool Backend::Connected() const {
  return conn_ != nullptr && PQstatus(conn_) == CONNECTION_OK;
}

bool Backend::Poll(std::vector<ChangeNotice>& out) {
  if (!Connected()) return false;
  if (PQconsumeInput(conn_) == 0) return false;
  const std::string channel = ChangeChannel(schema_);
  const int self = PQbackendPID(conn_);
  while (PGnotify* n = PQnotifies(conn_)) {
    ChangeNotice notice;
    if (channel == n->relname && ParseChangeNotice(n->extra ? n->extra : "", notice)) {
      notice.own = n->be_pid == self;
      out.push_back(std::move(notice));
    }
    PQfreemem(n);
  }
  return Connected();
}

bool Backend::Reconnect() {
  return SetUp();
}

std::string Backend::DataVersionSql() {
  const std::string table = QuoteName(schema_) + "." + QuoteName(kSiteChangeTable);
  if (counter_ < 0) {
    Value v;
    if (!QueryValue(v, "SELECT to_regclass(?) IS NOT NULL", {table}, Value::Kind::Long))
      return TranslateSql("PRAGMA data_version").sql;
    counter_ = v.AsLong() != 0 ? 1 : 0;
  }
  if (counter_ == 0) return TranslateSql("PRAGMA data_version").sql;
  // Committed changes of every other session; this session's own rows are
  // left out, as the file engine leaves out the connection's own commits.
  return "SELECT CAST(COALESCE(SUM(n), 0) AS bigint) FROM " + table +
         " WHERE pid <> pg_backend_pid()";
}

namespace {

// Statements worth preparing: those that read or change rows.
bool Preparable(const std::string& sql) {
  const std::string w = FirstWord(sql);
  return w == "SELECT" || w == "INSERT" || w == "UPDATE" || w == "DELETE" || w == "WITH";
}

// A prepared statement whose tables changed shape under it (another PC's
// upgrade): the server refuses it until it is prepared again.
bool StalePlan(PGresult* r) {
  const char* state = r ? PQresultErrorField(r, PG_DIAG_SQLSTATE) : nullptr;
  return state != nullptr && std::string(state) == "0A000";
}

// Texts remembered at most; past it they are all forgotten and prepared
// again as they come.
constexpr size_t kMaxPrepared = 500;

}  // namespace

void Backend::ForgetPrepared(bool onServer) {
  if (onServer && preparedOnServer_ > 0 && conn_ != nullptr)
    PQclear(PQexec(conn_, "DEALLOCATE ALL"));
  prepared_.clear();
  preparedOnServer_ = 0;
}

PGresult* Backend::RunPlain(const std::string& sql, const std::vector<Value>& params) {
  Params p;
  BuildParams(params, p);
  const int n = static_cast<int>(params.size());
  // A text sent a second time is prepared: the server parses and plans it
  // once per session. A one-off statement (an import's, an upgrade's) costs
  // no extra round trip.
  if (Preparable(sql)) {
    std::string key = sql;
    for (Oid t : p.types)
      key += "\x1f" + std::to_string(t);
    if (prepared_.size() >= kMaxPrepared && prepared_.find(key) == prepared_.end())
      ForgetPrepared(true);
    auto [it, fresh] = prepared_.try_emplace(key);
    if (!fresh) {
      if (it->second.empty()) {
        const std::string name = "korva_" + std::to_string(++preparedNames_);
        PGresult* r = PQprepare(conn_, name.c_str(), sql.c_str(), n, n ? p.types.data() : nullptr);
        if (PQresultStatus(r) != PGRES_COMMAND_OK) {
          prepared_.erase(it);
          return r;  // the statement's own error, as running it would give
        }
        PQclear(r);
        it->second = name;
        ++preparedOnServer_;
      }
      PGresult* r =
          PQexecPrepared(conn_, it->second.c_str(), n, n ? p.values.data() : nullptr,
                         n ? p.lengths.data() : nullptr, n ? p.formats.data() : nullptr, 0);
      // Outside a transaction a stale statement is simply sent again as
      // text; inside one, Run undoes the failed statement first.
      if (!StalePlan(r) || PQtransactionStatus(conn_) != PQTRANS_IDLE) return r;
      PQclear(r);
      ForgetPrepared(true);
    }
  }
  return PQexecParams(conn_, sql.c_str(), n, n ? p.types.data() : nullptr,
                      n ? p.values.data() : nullptr, n ? p.lengths.data() : nullptr,
                      n ? p.formats.data() : nullptr, 0);
}

PGresult* Backend::Run(const std::string& sql, const std::vector<Value>& params) {
  static const std::string kControl[] = {"BEGIN",     "COMMIT",  "ROLLBACK", "END",
                                         "SAVEPOINT", "RELEASE", "START"};
  if (!InTransaction()) return RunPlain(sql, params);
  const std::string word = FirstWord(sql);
  for (const auto& w : kControl)
    if (word == w) return RunPlain(sql, params);
  // A failed statement would end the whole transaction on the server; the
  // file engine undoes only the statement, so each one gets a savepoint.
  PQclear(PQexec(conn_, "SAVEPOINT korva_statement"));
  PGresult* r = RunPlain(sql, params);
  if (StalePlan(r) && !prepared_.empty()) {
    PQclear(r);
    PQclear(PQexec(conn_, "ROLLBACK TO SAVEPOINT korva_statement"));
    ForgetPrepared(true);
    r = RunPlain(sql, params);  // remembered afresh: sent as text
  }
  ExecStatusType s = PQresultStatus(r);
  bool ok = s == PGRES_COMMAND_OK || s == PGRES_TUPLES_OK;
  PQclear(PQexec(
      conn_, ok ? "RELEASE SAVEPOINT korva_statement" : "ROLLBACK TO SAVEPOINT korva_statement"));
  if (!ok) PQclear(PQexec(conn_, "RELEASE SAVEPOINT korva_statement"));
  return r;
}

std::string Backend::IdentityColumn(const std::string& table) {
  auto it = identity_.find(table);
  if (it != identity_.end()) return it->second;
  std::string col;
  PGresult* r =
      Run("SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
          "JOIN pg_namespace n ON n.oid = c.relnamespace "
          "LEFT JOIN pg_attrdef d ON d.adrelid = a.attrelid AND d.adnum = a.attnum "
          "WHERE n.nspname = $1 AND c.relname = $2 AND a.attnum > 0 AND NOT a.attisdropped AND "
          "(a.attidentity <> '' OR pg_get_expr(d.adbin, d.adrelid) LIKE 'nextval(%') "
          "ORDER BY a.attnum LIMIT 1",
          {schema_, table});
  if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0) col = PQgetvalue(r, 0, 0);
  PQclear(r);
  identity_[table] = col;
  return col;
}

void Backend::ForgetCatalogue() {
  ForgetPrepared(true);  // tables may have changed shape under them
  identity_.clear();
  counter_ = -1;
}

bool Backend::Execute(const std::string& raw, const std::vector<Value>& params, int64_t* changes) {
  Translated t = TranslateSql(raw);
  if (t.params != static_cast<int>(params.size())) {
    SetErr(StateNumber("07001"), "パラメータの数が一致しません [SQLSTATE 07001]", kEngineSource);
    return false;
  }
  std::string word = FirstWord(t.sql);
  std::string sql = t.sql;
  bool returning = false;
  if (word == "INSERT") {
    // The key the table gave the new row, as the file engine's last row id.
    size_t p = sql.find("INTO");
    if (p == std::string::npos) p = sql.find("into");
    if (p != std::string::npos) {
      size_t b = p + 4;
      while (b < sql.size() && std::isspace(static_cast<unsigned char>(sql[b])))
        ++b;
      std::string table;
      if (b < sql.size() && sql[b] == '"') {
        size_t e = b + 1;
        while (e < sql.size()) {
          if (sql[e] == '"' && !(e + 1 < sql.size() && sql[e + 1] == '"')) break;
          if (sql[e] == '"') ++e;
          table += sql[e++];
        }
      } else {
        // An unquoted name: ASCII letters fold to lower case on the server.
        while (b < sql.size() &&
               (static_cast<unsigned char>(sql[b]) >= 0x80 ||
                std::isalnum(static_cast<unsigned char>(sql[b])) || sql[b] == '_'))
          table += static_cast<char>(std::tolower(static_cast<unsigned char>(sql[b++])));
      }
      std::string col = table.empty() ? "" : IdentityColumn(table);
      if (!col.empty() && sql.find("RETURNING") == std::string::npos) {
        sql += " RETURNING " + QuoteName(col);
        returning = true;
      }
    }
  }
  PGresult* r = Run(sql, params);
  ExecStatusType s = PQresultStatus(r);
  if (s != PGRES_COMMAND_OK && s != PGRES_TUPLES_OK) return Fail(r, raw);
  int64_t n = std::strtoll(PQcmdTuples(r), nullptr, 10);
  if (returning && PQntuples(r) > 0)
    lastInsert_ = std::strtoll(PQgetvalue(r, PQntuples(r) - 1, 0), nullptr, 10);
  if (word == "INSERT" || word == "UPDATE" || word == "DELETE") totalChanges_ += n;
  if (word == "CREATE" || word == "ALTER" || word == "DROP") ForgetCatalogue();
  if (changes != nullptr) *changes = n;
  PQclear(r);
  return true;
}

bool Backend::Query(Recordset& rs, const std::string& raw, const std::vector<Value>& params,
                    const RecordsetOptions& options, size_t hidden) {
  Translated t = raw == "PRAGMA data_version" ? Translated{DataVersionSql(), 0} : TranslateSql(raw);
  if (t.params != static_cast<int>(params.size())) {
    SetErr(StateNumber("07001"), "パラメータの数が一致しません [SQLSTATE 07001]", kEngineSource);
    return false;
  }
  PGresult* r = Run(t.sql, params);
  ExecStatusType s = PQresultStatus(r);
  if (s != PGRES_TUPLES_OK && s != PGRES_COMMAND_OK) return Fail(r, raw);
  int n = PQnfields(r);
  std::vector<int> cols;
  std::vector<Value::Kind> kinds;
  for (int i = static_cast<int>(hidden); i < n; ++i) {
    std::string name = PQfname(r, i);
    // The row identity of a table without a key stays the engine's own, as
    // the file engine's rowid does.
    if (name == "rid" && PQftable(r, i) != InvalidOid) continue;
    cols.push_back(i);
    rs.names_.push_back(name);
    Value::Kind k = Value::Kind::Null;
    for (const auto& [alias, kind] : options.kinds)
      if (SameName(alias, name)) k = kind;
    kinds.push_back(k);
  }
  int rows = PQntuples(r);
  rs.rows_.reserve(rows);
  for (int row = 0; row < rows; ++row) {
    std::vector<Value> values;
    values.reserve(cols.size());
    for (size_t c = 0; c < cols.size(); ++c)
      values.push_back(AsKind(ReadCell(r, row, cols[c]), kinds[c]));
    rs.rows_.push_back(std::move(values));
    if (hidden > 0) {
      std::vector<Value> id;
      for (size_t c = 0; c < hidden; ++c)
        id.push_back(ReadCell(r, row, static_cast<int>(c)));
      rs.ids_.push_back(std::move(id));
    }
  }
  PQclear(r);
  return true;
}

bool Backend::QueryValue(Value& out, const std::string& sql, const std::vector<Value>& params,
                         Value::Kind kind) {
  Recordset rs;
  out = Value();
  if (!Query(rs, sql, params, {}, 0)) return false;
  if (!rs.rows_.empty() && !rs.rows_[0].empty()) out = AsKind(rs.rows_[0][0], kind);
  return true;
}

std::vector<std::string> Backend::RowIdentity(const std::string& table) {
  bool ok = false;
  Value v;
  if (QueryValue(v,
                 "SELECT count(*) FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                 "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ? AND "
                 "c.relname = ? AND a.attname = 'rid' AND NOT a.attisdropped",
                 {schema_, table}, Value::Kind::Null))
    ok = true;
  if (ok && v.AsLong() > 0) return {"rid"};
  return PrimaryKey(table);
}

bool Backend::OpenUpdatable(Recordset& rs, const std::string& sqlIn,
                            const std::vector<Value>& params, const RecordsetOptions& options) {
  std::vector<std::string> id = RowIdentity(options.updatableTable);
  if (id.empty()) {
    SetErr(
        StateNumber("42P10"),
        "行を特定する列がない表は更新できません: " + options.updatableTable + " [SQLSTATE 42P10]",
        kEngineSource);
    return false;
  }
  size_t p = 0;
  while (p < sqlIn.size() && std::isspace(static_cast<unsigned char>(sqlIn[p])))
    ++p;
  std::string sql = sqlIn;
  std::string picks;
  for (size_t i = 0; i < id.size(); ++i)
    picks += QuoteName(id[i]) + " AS __id" + std::to_string(i) + "__, ";
  sql.insert(p + 7, picks);
  if (!Query(rs, sql, params, options, id.size())) return false;
  rs.idCols_ = id;
  return true;
}

bool Backend::InsertRow(const std::string& table, const std::vector<std::string>& columns,
                        const std::vector<Value>& values, const std::vector<std::string>& idColumns,
                        std::vector<Value>& ids, std::vector<std::pair<std::string, Value>>& row) {
  std::string cols, marks, picks;
  for (const auto& c : columns) {
    cols += (cols.empty() ? "" : ", ") + QuoteName(c);
    marks += marks.empty() ? "?" : ", ?";
  }
  for (size_t i = 0; i < idColumns.size(); ++i)
    picks += QuoteName(idColumns[i]) + " AS __id" + std::to_string(i) + "__, ";
  std::string sql =
      cols.empty() ? "INSERT INTO " + QuoteName(table) + " DEFAULT VALUES"
                   : "INSERT INTO " + QuoteName(table) + " (" + cols + ") VALUES (" + marks + ")";
  sql += " RETURNING " + picks + "*";
  Recordset fresh;
  if (!Query(fresh, sql, values, {}, idColumns.size())) return false;
  int64_t n = static_cast<int64_t>(fresh.rows_.size());
  totalChanges_ += n;
  if (n == 0) return true;
  ids = fresh.ids_.empty() ? std::vector<Value>{} : fresh.ids_[0];
  if (idColumns.size() == 1 && !ids.empty() && ids[0].kind() == Value::Kind::Long)
    lastInsert_ = ids[0].AsLong();
  for (size_t i = 0; i < fresh.names_.size(); ++i)
    row.emplace_back(fresh.names_[i], fresh.rows_[0][i]);
  return true;
}

bool Backend::CopyIn(const std::string& sql, const std::string& rows) {
  PGresult* r = PQexec(conn_, sql.c_str());
  if (PQresultStatus(r) != PGRES_COPY_IN) return Fail(r, "COPY");
  PQclear(r);
  // Sent in pieces, so a large table does not wait on one huge buffer.
  constexpr size_t kPiece = 1 << 20;
  bool sent = true;
  for (size_t at = 0; sent && at < rows.size(); at += kPiece) {
    const size_t n = std::min(kPiece, rows.size() - at);
    sent = PQputCopyData(conn_, rows.data() + at, static_cast<int>(n)) == 1;
  }
  if (PQputCopyEnd(conn_, sent ? nullptr : "the rows could not be sent") != 1)
    return Fail(nullptr, "COPY");
  r = PQgetResult(conn_);
  const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
  if (ok) totalChanges_ += std::atoll(PQcmdTuples(r));
  // Drain what is left of the exchange before the next statement.
  if (!ok) return Fail(r, "COPY");
  PQclear(r);
  while (PGresult* rest = PQgetResult(conn_))
    PQclear(rest);
  return true;
}

bool Backend::UseSchema(const std::string& schema) {
  Value ignored;
  if (!QueryValue(ignored, "SELECT set_config('search_path', ?, false)", {QuoteName(schema)},
                  Value::Kind::Null))
    return false;
  schema_ = schema;
  ForgetCatalogue();
  return true;
}

bool Backend::Begin() {
  PGresult* r = PQexec(conn_, "BEGIN");
  if (PQresultStatus(r) != PGRES_COMMAND_OK) return Fail(r, "BEGIN");
  PQclear(r);
  return true;
}

bool Backend::Commit() {
  if (!InTransaction()) {
    SetErr(StateNumber("25P01"), "トランザクションが開始されていません [SQLSTATE 25P01]",
           kEngineSource);
    return false;
  }
  PGresult* r = PQexec(conn_, "COMMIT");
  if (PQresultStatus(r) != PGRES_COMMAND_OK) return Fail(r, "COMMIT");
  PQclear(r);
  return true;
}

bool Backend::Rollback() {
  if (!InTransaction()) return true;
  PGresult* r = PQexec(conn_, "ROLLBACK");
  if (PQresultStatus(r) != PGRES_COMMAND_OK) return Fail(r, "ROLLBACK");
  PQclear(r);
  return true;
}

bool Backend::InTransaction() const {
  if (conn_ == nullptr) return false;
  PGTransactionStatusType s = PQtransactionStatus(conn_);
  return s == PQTRANS_INTRANS || s == PQTRANS_INERROR || s == PQTRANS_ACTIVE;
}

void Backend::SetLockTimeout(int milliseconds) {
  lockTimeout_ = milliseconds;
  Value ignored;
  (void)QueryValue(ignored, "SELECT set_config('lock_timeout', ?, false)",
                   {std::to_string(milliseconds < 0 ? 0 : milliseconds) + "ms"}, Value::Kind::Null);
}

bool Backend::SetApplicationName(const std::string& name) {
  std::string ascii;
  for (char c : name)
    if (c >= 0x20 && c < 0x7f) ascii += c;
  applicationName_ = name;
  Value ignored;
  return QueryValue(ignored, "SELECT set_config('application_name', ?, false)", {ascii},
                    Value::Kind::Null);
}

bool Backend::TableExists(const std::string& table) {
  Value v;
  if (!QueryValue(v,
                  "SELECT count(*) FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace "
                  "WHERE n.nspname = ? AND c.relname = ? AND c.relkind IN ('r', 'p')",
                  {schema_, table}, Value::Kind::Null))
    return false;
  return v.AsLong() > 0;
}

std::vector<std::string> Backend::FieldNames(const std::string& table, bool* ok) {
  Recordset rs;
  std::vector<std::string> names;
  bool read = Query(rs,
                    "SELECT a.attname FROM pg_attribute a JOIN pg_class c ON c.oid = a.attrelid "
                    "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = ? AND "
                    "c.relname = ? AND a.attnum > 0 AND NOT a.attisdropped AND a.attname <> 'rid' "
                    "ORDER BY a.attnum",
                    {schema_, table}, {}, 0);
  if (ok != nullptr) *ok = read;
  for (const auto& r : rs.rows_)
    names.push_back(r[0].AsText());
  return names;
}

std::vector<std::string> Backend::PrimaryKey(const std::string& table) {
  Recordset rs;
  std::vector<std::string> key;
  if (!Query(rs,
             "SELECT a.attname FROM pg_index i JOIN pg_class c ON c.oid = i.indrelid "
             "JOIN pg_namespace n ON n.oid = c.relnamespace JOIN pg_attribute a ON "
             "a.attrelid = c.oid AND a.attnum = ANY (i.indkey) WHERE i.indisprimary AND "
             "n.nspname = ? AND c.relname = ? ORDER BY array_position(CAST(i.indkey AS int2 "
             "ARRAY), a.attnum)",
             {schema_, table}, {}, 0))
    return key;
  for (const auto& r : rs.rows_)
    key.push_back(r[0].AsText());
  // A table keyed by its row identity alone has no key of its own, as on
  // the file engine.
  if (key.size() == 1 && key[0] == "rid") key.clear();
  return key;
}

bool Backend::AppendTextField(const std::string& table, const std::string& name, int) {
  // The file engine keeps no length on a text column; neither does the
  // server's text, so a long name is stored alike on both.
  return Execute(
      "ALTER TABLE " + QuoteName(table) + " ADD COLUMN " + QuoteName(NormalizeName(name)) + " text",
      {}, nullptr);
}

bool Backend::EnsureLastAggregate() {
  Value v;
  if (!QueryValue(v,
                  "SELECT count(*) FROM pg_proc p JOIN pg_namespace n ON n.oid = p.pronamespace "
                  "WHERE n.nspname = ? AND p.proname = 'last' AND p.prokind = 'a'",
                  {schema_}, Value::Kind::Null))
    return false;
  if (v.AsLong() > 0) return true;
  for (const char* ddl : kLastAggregateDdl)
    if (!Execute(ddl, {}, nullptr)) return false;
  return true;
}

}  // namespace korva::engine::pg
