// The engine layer: a database file opened shared for reading and writing,
// statements with bound values, recordsets, transactions and the table
// definition operations of the trades upgrade. Built on the SQLite C API;
// a site on a PostgreSQL server is opened through libpq (pg_backend.h) and
// offers the same operations.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "data/engine/change_notice.h"
#include "data/engine/errinfo.h"
#include "data/engine/recordset.h"
#include "data/engine/value.h"

struct sqlite3;
struct sqlite3_stmt;

namespace korva::engine {

namespace pg {
class Backend;
}

struct RecordsetOptions {
  // Table whose rows the recordset edits (Edit/AddNew/Update); empty for a
  // read-only result.
  std::string updatableTable;
  // Kinds of result columns that carry no declared type (sums, aliases of
  // expressions): alias -> kind. Currency sums need this, as the stored form
  // of currency is a whole number of ten-thousandths.
  std::map<std::string, Value::Kind> kinds;
};

class Database {
 public:
  Database();
  ~Database();
  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Opens an existing database file shared, for reading and writing (read
  // only when the file is write protected). Fails for a missing path, a
  // folder, an unreadable file or a file that is not a database; nothing is
  // created then. `readOnly` opens it for reading only, whatever the file's
  // permissions.
  // A text starting with "postgresql://" or "postgres://" opens a server
  // site instead (OpenServer); its optional query parameter schema=NAME names
  // the site's schema ("public" when absent).
  [[nodiscard]] bool Open(const std::string& path, bool readOnly = false);
  // Opens a site on a PostgreSQL server: `conninfo` is a libpq connection
  // text ("host=… dbname=…" or a postgresql:// URI; a password belongs in
  // ~/.pgpass, never here), `schema` the site's schema, which must exist.
  [[nodiscard]] bool OpenServer(const std::string& conninfo, const std::string& schema,
                                bool readOnly = false);
  bool IsServer() const { return pg_ != nullptr; }
  // Server sites: opens this database on the session of `other`, an open
  // server site, so both see one transaction (a site's data and master
  // tables live in one schema and commit together). False for a file.
  [[nodiscard]] bool OpenAlias(const Database& other);
  // True when both run on one server session (OpenAlias).
  bool SharesSession(const Database& other) const { return pg_ && pg_ == other.pg_; }
  // Server sites: creates the schema's `last` aggregate behind Last(…) when
  // it is missing.
  [[nodiscard]] bool EnsureLastAggregate();
  // Server sites: loads rows with `COPY … FROM STDIN` (`sql`), `rows` in
  // its text format. Tools only (moving a site to a server).
  [[nodiscard]] bool CopyIn(const std::string& sql, const std::string& rows);
  // Server sites: works on another schema of the same database from now on
  // (one made in the open transaction). Tools only.
  [[nodiscard]] bool UseSchema(const std::string& schema);
  // Server sites: the name the server shows for this session (printable
  // ASCII only; other characters are dropped).
  [[nodiscard]] bool SetApplicationName(const std::string& name);
  // Server sites: change notices. Listen() starts listening on the site's
  // channel (kept across Reconnect; true and nothing on a file).
  // NotificationSocket() is the session's socket for a watcher (-1 on a
  // file or without a connection); when it is readable, PollNotifications
  // appends what arrived (`own` set on notices of this session's writes)
  // and returns false when the connection is lost.
  [[nodiscard]] bool Listen();
  int NotificationSocket() const;
  [[nodiscard]] bool PollNotifications(std::vector<ChangeNotice>& out);
  // Server sites: false once the server closed the session or the network
  // dropped it (always true on an open file).
  bool Connected() const;
  // Server sites: opens a new session on the same connection text and
  // schema, set up as before (search path, lock timeout, application name,
  // LISTEN); a database sharing the session (OpenAlias) follows. Gives a new
  // Generation(). False, recorded, while the server cannot be reached.
  [[nodiscard]] bool Reconnect();
  // Creates a new, empty database file (tools only). Fails if it exists.
  [[nodiscard]] bool Create(const std::string& path);
  void Close();
  // Exchanges the open files of two databases (a new file replaces an old
  // one only once it has opened).
  void Swap(Database& other) noexcept;
  bool IsOpen() const { return db_ != nullptr || pg_ != nullptr; }
  // How long a statement waits for a lock held by another program before it
  // fails (kBusyTimeoutMs once open).
  void SetBusyTimeout(int milliseconds);
  // The file's path; for a server site "postgresql://user@host:port/db?schema=…"
  // (never a password), which Open takes again.
  const std::string& Path() const { return path_; }

  // Runs one INSERT, UPDATE, DELETE or schema statement with bound values.
  // `changes` receives the number of rows changed.
  [[nodiscard]] bool Execute(const std::string& sql, const std::vector<Value>& params = {},
                             int64_t* changes = nullptr);
  // Opens a recordset on the result of a SELECT.
  [[nodiscard]] bool OpenRecordset(Recordset& rs, const std::string& sql,
                                   const std::vector<Value>& params = {},
                                   const RecordsetOptions& options = {});
  // Opens a recordset on a whole table (updatable, with Seek on its key).
  [[nodiscard]] bool OpenTable(Recordset& rs, const std::string& table);
  // Runs a query and returns the first column of its first row; Null when
  // there is no row. Returns false on failure.
  [[nodiscard]] bool QueryValue(Value& out, const std::string& sql,
                                const std::vector<Value>& params = {},
                                Value::Kind kind = Value::Kind::Null);

  // Transactions.
  [[nodiscard]] bool BeginTrans();
  [[nodiscard]] bool CommitTrans();
  [[nodiscard]] bool Rollback();
  bool InTransaction() const;

  // Table definitions.
  // Number of columns of a table; -1 when the table cannot be read.
  int FieldCount(const std::string& table);
  std::vector<std::string> FieldNames(const std::string& table);
  // Adds a text column of the given size to a table.
  [[nodiscard]] bool AppendTextField(const std::string& table, const std::string& name, int size);
  bool TableExists(const std::string& table);
  // Primary key columns of a table, in key order.
  std::vector<std::string> PrimaryKey(const std::string& table);

  // The file engine's handle (tests); nullptr for a server site.
  sqlite3* Handle() const { return db_; }
  int64_t LastInsertRowId() const;
  // Rows changed by this connection since it opened (any INSERT, UPDATE or
  // DELETE moves it).
  int64_t TotalChanges() const;
  // Names this opening of a file: every Open, Create and Close gives a number
  // never given before in the process (Swap exchanges them with the files).
  // Whatever is kept about an open file is valid only while it is unchanged;
  // a handle's address can come back for another file.
  uint64_t Generation() const { return generation_; }

 private:
  friend class Recordset;
  bool InsertRow(const std::string& table, const std::vector<std::string>& columns,
                 const std::vector<Value>& values, const std::vector<std::string>& idColumns,
                 std::vector<Value>& ids, std::vector<std::pair<std::string, Value>>& row);
  sqlite3_stmt* Prepare(const std::string& sql);
  bool Bind(sqlite3_stmt* st, const std::vector<Value>& params);
  bool Fail(const std::string& what);
  bool Configure();
  void FinalizeAll();

  sqlite3* db_ = nullptr;
  std::string path_;
  uint64_t generation_ = 0;
  std::map<std::string, sqlite3_stmt*> cache_;
  std::shared_ptr<pg::Backend> pg_;
};

// The workspace in which both files are opened; its transaction spans every
// database it opened. Each file commits or rolls back whole; the files commit
// one after the other, so a commit that fails on the second file leaves the
// first committed and the second still open (see CommitTrans). On a server
// site the data and master share one session (OpenAlias), so the workspace's
// transaction is one BEGIN/COMMIT on the server and commits atomically.
class Workspace {
 public:
  [[nodiscard]] bool OpenDatabase(Database& db, const std::string& path);
  // Takes a database that is already open into the workspace.
  void Attach(Database& db);
  [[nodiscard]] bool BeginTrans();
  // Commits the files in the order they joined the workspace. On failure the
  // transaction stays open on every file not yet committed: call CommitTrans
  // again to finish it, or Rollback to undo what has not been committed.
  [[nodiscard]] bool CommitTrans();
  [[nodiscard]] bool Rollback();
  bool InTransaction() const { return inTrans_; }
  void Forget(Database& db);

 private:
  std::vector<Database*> dbs_;
  bool inTrans_ = false;
};

// Lock waits: a statement on an open file, and the first read of a file
// being opened.
inline constexpr int kBusyTimeoutMs = 10000;
inline constexpr int kOpenBusyTimeoutMs = 1500;

// True when a recorded failure is the engine's report that the file is
// locked by another connection (busy or locked), or on a server a lock
// timeout, a serialization failure or a deadlock (55P03, 40001, 40P01).
bool IsLockError(const ErrInfo& e);

// The SQLSTATE of a failure recorded by a server site ("" for others).
std::string SqlState(const ErrInfo& e);

// The source name recorded with engine failures.
inline constexpr const char* kEngineSource = "Korva.Engine";

}  // namespace korva::engine
