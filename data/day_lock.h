// Whole-day work on a site several PCs share: a PC that shows a building's
// day holds that day in common with the other PCs showing it; creating the
// day, deleting it as empty and moving its rows hold it alone for the
// length of their transaction. So a day is never created twice, and a day
// another PC has on screen is neither moved nor deleted under it.
//
// On a server site the day is a PostgreSQL advisory lock with a key of two
// integers:
//   first:  the site's number (the schema "site_<id>" gives <id>; another
//           schema, as in tests, a non-negative hash of its name);
//   second: 棟区分 * 100000 + the day's number counted from 1899/12/30
//           (always 1..25,599,999 for the days 1900–2173 of 棟区分 0–255).
// Showing takes the lock SHARED at session level (released by Leave, and by
// the server when the PC's session ends, a killed PC included); the
// whole-day operations try it EXCLUSIVE at transaction level. A session's
// own shared lock never blocks its own exclusive one.
//
// Who shows what is kept in the site's table `表示中の日` (server only, made
// on first use): the showing session's pid and start time, 棟区分, 日付, PC名
// and 利用者. A refused lock names the PCs from it (pg_locks joined by pid);
// rows of sessions that are gone are ignored and deleted at the next Show.
//
// On an embedded file site (one PC at a time) every call simply grants.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/engine/database.h"

namespace korva::daylock {

// The server table of who shows which day.
inline constexpr const char* kPresenceTable = "表示中の日";

// The second half of a day's key; false when `day` is not a day.
[[nodiscard]] bool DayKeyOf(int 棟区分, const std::string& day, int32_t& key);

// The day one screen shows, held while it shows it.
class ShownDay {
 public:
  explicit ShownDay(engine::Database& db) : db_(db) {}
  ~ShownDay() { Leave(); }
  ShownDay(const ShownDay&) = delete;
  ShownDay& operator=(const ShownDay&) = delete;

  // Shows the building's day: the day shown before is left, the new one
  // held in common and the PC entered as showing it. Waits (up to the lock
  // timeout) while another PC is in the middle of a whole-day operation on
  // it. True at once when it is the day already shown, and on a file site.
  // False, recorded, when the server refused: the day is then on screen
  // without protection (nothing held).
  [[nodiscard]] bool Show(int 棟区分, const std::string& day);
  // Leaves the shown day (nothing when none is held or the session that
  // held it is gone).
  void Leave();
  bool Holds() const { return held_; }

 private:
  engine::Database& db_;
  bool held_ = false;
  uint64_t generation_ = 0;
  int 棟区分_ = 0;
  std::string day_;
};

enum class Claim { Granted, Refused, Failed };

// Inside the caller's transaction on `db`: the building's day alone, until
// the transaction ends. Refused when another PC shows the day or is in the
// middle of a whole-day operation on it; `holders` then names the PCs (empty
// when none can be named). Failed (recorded) when the statement failed or
// no transaction is open on a server site.
[[nodiscard]] Claim ClaimDay(engine::Database& db, int 棟区分, const std::string& day,
                             std::vector<std::string>& holders);

// Inside the caller's transaction: waits (up to the lock timeout) until no
// other PC is in the middle of a whole-day operation on the day, so that
// what it wrote is seen. Other PCs showing the day do not hold it up.
[[nodiscard]] bool WaitDay(engine::Database& db, int 棟区分, const std::string& day);

// The transaction of one whole-day operation on `db` (either engine): the
// operation's writes happen whole or not at all, and the days it claims
// stay claimed until it ends. Rolled back unless committed. Inside a
// transaction the caller already holds, it joins that one and leaves the
// ending to its owner.
class DayTransaction {
 public:
  explicit DayTransaction(engine::Database& db) : db_(db) {}
  ~DayTransaction() { Rollback(); }
  DayTransaction(const DayTransaction&) = delete;
  DayTransaction& operator=(const DayTransaction&) = delete;

  [[nodiscard]] bool Begin();
  [[nodiscard]] Claim ClaimDay(int 棟区分, const std::string& day,
                               std::vector<std::string>& holders) {
    return daylock::ClaimDay(db_, 棟区分, day, holders);
  }
  [[nodiscard]] bool WaitDay(int 棟区分, const std::string& day) {
    return daylock::WaitDay(db_, 棟区分, day);
  }
  [[nodiscard]] bool Commit();
  // Undoes what the operation wrote (nothing when it was committed or
  // joined another's transaction). A failure recorded before stays.
  void Rollback();

 private:
  engine::Database& db_;
  bool own_ = false;
};

// "他のPC（事務所2、現場1）" for the PCs named, "他のPC" when none is.
std::string OtherPcs(const std::vector<std::string>& holders);

}  // namespace korva::daylock
