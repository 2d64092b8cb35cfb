// The server side of the engine layer: one libpq session on a site's schema.
// Database delegates to it when opened on a server; callers see the same
// Database, Recordset and Value as on a file.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/engine/change_notice.h"
#include "data/engine/errinfo.h"
#include "data/engine/value.h"

struct pg_conn;
struct pg_result;

namespace korva::engine {

class Recordset;
struct RecordsetOptions;

namespace pg {

// The SQLSTATE of a failure recorded by a server session ("" for others).
std::string StateText(const ErrInfo& e);

class Backend {
 public:
  Backend() = default;
  ~Backend();
  Backend(const Backend&) = delete;
  Backend& operator=(const Backend&) = delete;

  // Connects (libpq connection text or URI) and makes `schema` the session's
  // search path. Records the failure and returns false.
  bool Open(const std::string& conninfo, const std::string& schema, bool readOnly);
  // "postgresql://user@host:port/db?schema=…", never a password.
  const std::string& Display() const { return display_; }
  const std::string& Schema() const { return schema_; }

  bool Execute(const std::string& sql, const std::vector<Value>& params, int64_t* changes);
  // Reads the result of a statement into a recordset; the first `hidden`
  // columns are the row identity of an updatable recordset.
  bool Query(Recordset& rs, const std::string& sql, const std::vector<Value>& params,
             const RecordsetOptions& options, size_t hidden);
  bool QueryValue(Value& out, const std::string& sql, const std::vector<Value>& params,
                  Value::Kind kind);
  // An updatable recordset on a table: its rows identified by `rid` or the
  // primary key.
  bool OpenUpdatable(Recordset& rs, const std::string& sql, const std::vector<Value>& params,
                     const RecordsetOptions& options);
  // Inserts a row; `row` receives the row as stored (identity and
  // defaults) and `ids` its identity values.
  bool InsertRow(const std::string& table, const std::vector<std::string>& columns,
                 const std::vector<Value>& values, const std::vector<std::string>& idColumns,
                 std::vector<Value>& ids, std::vector<std::pair<std::string, Value>>& row);

  // COPY … FROM STDIN with `rows` in the statement's format.
  bool CopyIn(const std::string& sql, const std::string& rows);
  // Makes `schema` the session's search path and the schema that the
  // catalogue questions name (a schema made in the open transaction).
  bool UseSchema(const std::string& schema);

  bool Begin();
  bool Commit();
  bool Rollback();
  bool InTransaction() const;
  void SetLockTimeout(int milliseconds);
  bool SetApplicationName(const std::string& name);

  bool TableExists(const std::string& table);
  std::vector<std::string> FieldNames(const std::string& table, bool* ok = nullptr);
  std::vector<std::string> PrimaryKey(const std::string& table);
  // The columns naming a row of a table: {"rid"} when it has one, else its
  // primary key; empty when neither.
  std::vector<std::string> RowIdentity(const std::string& table);
  bool AppendTextField(const std::string& table, const std::string& name, int size);
  bool EnsureLastAggregate();

  // Change notices of the site: LISTEN on its channel (again after every
  // reconnect), the session's socket for a watcher, and the notices that
  // arrived. Poll returns false when the connection is lost.
  bool Listen();
  int Socket() const;
  bool Poll(std::vector<ChangeNotice>& out);
  // The connection is up (false after the server closed it or the network
  // dropped it; the next statement fails with the server's message).
  bool Connected() const;
  // A new session on the same connection text and schema, set up as the
  // lost one was (search path, reading only, lock timeout, application
  // name, LISTEN). The old session is gone whether this works or not.
  bool Reconnect();

  int64_t LastInsertRowId() const { return lastInsert_; }
  int64_t TotalChanges() const { return totalChanges_; }

 private:
  // Runs a statement already in the server's form; inside a transaction a
  // failed statement is undone alone, as on the file engine.
  pg_result* Run(const std::string& sql, const std::vector<Value>& params);
  pg_result* RunPlain(const std::string& sql, const std::vector<Value>& params);
  bool Fail(pg_result* res, const std::string& what);
  std::string IdentityColumn(const std::string& table);
  void ForgetCatalogue();
  // Drops the prepared statements (on the server too unless the session is
  // new).
  void ForgetPrepared(bool onServer);
  bool SetUp();
  // The statement behind "PRAGMA data_version": the site's change counter
  // (changes committed by other sessions), or the server's log position on a
  // site made before the counter.
  std::string DataVersionSql();

  pg_conn* conn_ = nullptr;
  std::string schema_;
  std::string display_;
  std::string conninfo_;
  bool readOnly_ = false;
  int lockTimeout_ = -1;
  std::string applicationName_;
  bool listening_ = false;
  int counter_ = -1;  // the schema has the change counter: -1 not asked yet, 0 no, 1 yes
  int64_t lastInsert_ = 0;
  int64_t totalChanges_ = 0;
  std::map<std::string, std::string> identity_;  // table -> identity column ("" none)
  // Statement text and parameter types -> prepared name ("" sent once so far).
  std::unordered_map<std::string, std::string> prepared_;
  size_t preparedOnServer_ = 0;
  uint64_t preparedNames_ = 0;
};

}  // namespace pg
}  // namespace korva::engine
