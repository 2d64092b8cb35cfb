#include "data/day_lock.h"

#include <mutex>
#include <set>

#include "data/engine/errinfo.h"
#include "data/pc_identity.h"

namespace korva::daylock {

namespace {

using engine::Value;

constexpr const char* kSource = "Korva.DayLock";

// The site's half of the key, worked out by the server from the session's
// schema.
constexpr const char* kSiteKey =
    "(CASE WHEN current_schema() ~ '^site_[0-9]{1,9}$' THEN substr(current_schema(), 6)::integer "
    "ELSE hashtext(current_schema()) & 2147483647 END)";

// The day 1899/12/30 counted from 1970/01/01 is -25569.
constexpr int64_t kDayOffset = 25569;
constexpr int64_t kBuildingSpan = 100000;

std::string LockSql(const char* function) {
  return std::string("SELECT ") + function + "(" + kSiteKey + ", CAST(? AS integer))";
}

// The lock of the day held by other sessions, as a condition on pg_locks l.
std::string HeldByOthers() {
  return std::string(
             "l.locktype = 'advisory' AND l.database = (SELECT oid FROM pg_database WHERE "
             "datname = current_database()) AND l.classid::bigint = ") +
         kSiteKey +
         " AND l.objid::bigint = CAST(? AS bigint) AND l.objsubid = 2 AND l.granted AND l.pid <> "
         "pg_backend_pid()";
}

// Keeps the failure recorded before a step whose own failure does not count.
class KeepErr {
 public:
  KeepErr() : kept_(Err()) {}
  ~KeepErr() { SetErr(kept_.number, kept_.description, kept_.source); }

 private:
  ErrInfo kept_;
};

// Openings of a site (Database::Generation) known to have the presence table.
std::mutex& ReadyLock() {
  static std::mutex m;
  return m;
}
std::set<uint64_t>& Ready() {
  static std::set<uint64_t> ready;
  return ready;
}

// The presence table, made on first use of a site. Two PCs making it at once
// are put one after the other by a lock of the site's own (second key 0,
// never a day's).
bool EnsurePresence(engine::Database& db) {
  {
    std::lock_guard<std::mutex> hold(ReadyLock());
    if (Ready().count(db.Generation()) > 0) return true;
  }
  if (!db.TableExists(kPresenceTable)) {
    const bool own = !db.InTransaction();
    if (own && !db.BeginTrans()) return false;
    Value ignored;
    bool ok = db.QueryValue(ignored, LockSql("pg_advisory_xact_lock"), {0}) &&
              db.Execute(std::string("CREATE TABLE IF NOT EXISTS [") + kPresenceTable +
                         "] ([pid] integer NOT NULL, [開始] timestamptz NOT NULL, [棟区分] "
                         "smallint NOT NULL, [日付] date NOT NULL, [PC名] text NOT NULL, "
                         "[利用者] text, [表示開始] timestamptz NOT NULL DEFAULT now(), PRIMARY "
                         "KEY ([pid], [棟区分], [日付]))");
    if (own) {
      ok = ok && db.CommitTrans();
      if (!ok) {
        KeepErr keep;
        (void)db.Rollback();
      }
    }
    if (!ok) return false;
  }
  std::lock_guard<std::mutex> hold(ReadyLock());
  Ready().insert(db.Generation());
  return true;
}

// The PCs that show the day (from the presence table), else the names the
// holding sessions gave the server ("korva <PC>", ASCII only).
std::vector<std::string> Holders(engine::Database& db, int 棟区分, const engine::Date& day,
                                 int32_t key) {
  KeepErr keep;
  std::vector<std::string> names;
  engine::Recordset rs;
  if (db.OpenRecordset(rs,
                       std::string("SELECT DISTINCT p.[PC名] AS [名] FROM pg_locks l JOIN [") +
                           kPresenceTable +
                           "] p ON p.[pid] = l.pid JOIN pg_stat_activity a ON a.pid = p.[pid] "
                           "AND a.backend_start = p.[開始] WHERE " +
                           HeldByOthers() +
                           " AND p.[棟区分] = CAST(? AS integer) AND p.[日付] = CAST(? AS "
                           "date) ORDER BY 1",
                       {key, 棟区分, day})) {
    for (; !rs.Eof(); rs.MoveNext())
      names.push_back(rs.Text("名"));
  }
  if (!names.empty()) return names;
  if (!db.OpenRecordset(rs,
                        "SELECT DISTINCT a.application_name AS [名] FROM pg_locks l JOIN "
                        "pg_stat_activity a ON a.pid = l.pid WHERE " +
                            HeldByOthers() + " ORDER BY 1",
                        {key}))
    return names;
  const std::string prefix = "korva ";
  for (; !rs.Eof(); rs.MoveNext()) {
    std::string name = rs.Text("名");
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    if (!name.empty()) names.push_back(name);
  }
  return names;
}

bool BadDay(const std::string& day) {
  SetErr(3075, "日付が正しくありません: " + day, kSource);
  return false;
}

}  // namespace

bool DayKeyOf(int 棟区分, const std::string& day, int32_t& key) {
  const auto d = engine::Date::Parse(day);
  if (!d || 棟区分 < 0 || 棟区分 > 255) return false;
  const int64_t n = d->ToDayNumber() + kDayOffset;
  if (n < 1 || n >= kBuildingSpan) return false;
  key = static_cast<int32_t>(棟区分 * kBuildingSpan + n);
  return true;
}

bool ShownDay::Show(int 棟区分, const std::string& day) {
  if (!db_.IsServer()) return true;
  if (held_ && generation_ == db_.Generation() && 棟区分 == 棟区分_ && day == day_) return true;
  Leave();
  int32_t key = 0;
  if (!DayKeyOf(棟区分, day, key)) return BadDay(day);
  if (!EnsurePresence(db_)) return false;
  Value ignored;
  if (!db_.QueryValue(ignored, LockSql("pg_advisory_lock_shared"), {key})) return false;
  held_ = true;
  generation_ = db_.Generation();
  棟区分_ = 棟区分;
  day_ = day;
  // Rows of sessions that are gone (a PC switched off or killed) go first;
  // a pid the server gives again is told apart by its start time.
  {
    KeepErr keep;
    (void)db_.Execute(std::string("DELETE FROM [") + kPresenceTable +
                      "] p WHERE NOT EXISTS (SELECT 1 FROM pg_stat_activity a WHERE a.pid = "
                      "p.[pid] AND a.backend_start = p.[開始])");
  }
  return db_.Execute(std::string("INSERT INTO [") + kPresenceTable +
                         "] ([pid], [開始], [棟区分], [日付], [PC名], [利用者]) SELECT a.pid, "
                         "a.backend_start, CAST(? AS integer), CAST(? AS date), "
                         "COALESCE(NULLIF(current_setting('korva.pc', true), ''), ?), "
                         "COALESCE(NULLIF(current_setting('korva.user', true), ''), ?) FROM "
                         "pg_stat_activity a WHERE a.pid = pg_backend_pid() ON CONFLICT DO NOTHING",
                     {棟区分, *engine::Date::Parse(day), PcName(), PcUserName()});
}

void ShownDay::Leave() {
  if (!held_) return;
  held_ = false;
  // A session that was closed or replaced took its locks and presence with
  // it (the server drops a dead session's rows at the next Show).
  if (!db_.IsServer() || db_.Generation() != generation_) return;
  KeepErr keep;
  int32_t key = 0;
  if (!DayKeyOf(棟区分_, day_, key)) return;
  (void)db_.Execute(std::string("DELETE FROM [") + kPresenceTable +
                        "] WHERE [pid] = pg_backend_pid() AND [棟区分] = CAST(? AS integer) AND "
                        "[日付] = CAST(? AS date)",
                    {棟区分_, *engine::Date::Parse(day_)});
  Value ignored;
  (void)db_.QueryValue(ignored, LockSql("pg_advisory_unlock_shared"), {key});
}

Claim ClaimDay(engine::Database& db, int 棟区分, const std::string& day,
               std::vector<std::string>& holders) {
  holders.clear();
  if (!db.IsServer()) return Claim::Granted;
  int32_t key = 0;
  if (!DayKeyOf(棟区分, day, key)) {
    (void)BadDay(day);
    return Claim::Failed;
  }
  if (!db.InTransaction()) {
    SetErr(3246, "日の操作がトランザクションの外で行われました.", kSource);
    return Claim::Failed;
  }
  Value got;
  if (!db.QueryValue(got, LockSql("pg_try_advisory_xact_lock"), {key}, Value::Kind::Long))
    return Claim::Failed;
  if (got.AsLong() != 0) return Claim::Granted;
  holders = Holders(db, 棟区分, *engine::Date::Parse(day), key);
  return Claim::Refused;
}

bool WaitDay(engine::Database& db, int 棟区分, const std::string& day) {
  if (!db.IsServer()) return true;
  int32_t key = 0;
  if (!DayKeyOf(棟区分, day, key)) return BadDay(day);
  Value ignored;
  return db.QueryValue(ignored, LockSql("pg_advisory_xact_lock_shared"), {key});
}

bool DayTransaction::Begin() {
  if (db_.InTransaction()) return true;
  own_ = db_.BeginTrans();
  return own_;
}

bool DayTransaction::Commit() {
  if (!own_) return true;
  if (!db_.CommitTrans()) return false;
  own_ = false;
  return true;
}

void DayTransaction::Rollback() {
  if (!own_) return;
  own_ = false;
  KeepErr keep;
  (void)db_.Rollback();
}

std::string OtherPcs(const std::vector<std::string>& holders) {
  if (holders.empty()) return "他のPC";
  std::string names;
  for (const auto& n : holders)
    names += (names.empty() ? "" : "、") + n;
  return "他のPC（" + names + "）";
}

}  // namespace korva::daylock
