// One writer of the server-site soak: a PC that, until the given end time,
// reads shared log rows and adds 1 to one of their counters (a single-cell
// save or a whole-row save), and races the other writers to create days.
// Every attempt is journaled before its commit and its outcome after; a
// conflict re-reads the row and tries again; a failure reconnects.
//
//   korva_soak_writer SITE-TEXT TAG JOURNAL START-FILE GUARD ROWS SEED
//
// SITE-TEXT is the settings file's server text (postgresql://…?site=…),
// opened as the program opens it. TAG names this writer process (it signs
// the days it creates), START-FILE the file whose appearance starts the
// run, holding its end as milliseconds since the epoch (the writer connects
// first, so the run does not include the start of the processes),
// GUARD "guarded" for the program's guarded saves or "unguarded" for the
// old saves that write what was read (the soak's negative control), ROWS
// the shared rows it works on ("0,2"). The writer is killed with the
// process that started it.
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "data/app_sql.h"
#include "data/app_sql_guard.h"
#include "data/app_state.h"
#include "data/day_lock.h"
#include "data/engine/errinfo.h"
#include "soak_plan.h"

namespace korva::test::soak {
namespace {

using AppSql::NisshiRow;

enum class Outcome { Saved, Conflict, Duplicate, NotWritten, Failed };

char Status(Outcome o) {
  switch (o) {
    case Outcome::Saved:
      return 'A';
    case Outcome::Conflict:
      return 'C';
    case Outcome::Duplicate:
      return 'U';
    case Outcome::NotWritten:
      return 'N';
    case Outcome::Failed:
      break;
  }
  return 'F';
}

// The first line of a failure's text, for the writer's log.
std::string Reason() {
  const std::string& d = Err().description;
  return d.substr(0, d.find('\n'));
}

class Writer {
 public:
  Writer(std::string tag, Journal& journal, bool guarded, std::vector<int> rows, unsigned seed)
      : tag_(std::move(tag)),
        journal_(journal),
        guarded_(guarded),
        rows_(std::move(rows)),
        rng_(seed) {}

  // Connects, says so in the journal, waits for the start file (which holds
  // the end time), then works until the end time. 0 when it ran to the end,
  // 2 when the journal could not be written, 3 when the site could not be
  // reached (again within the grace time), 4 when no start came.
  int Run(const std::string& startFile) {
    if (!Connect()) return 3;
    if (!journal_.Started()) return 2;
    startFile_ = startFile;
    if (!WaitForStart()) return 4;
    while (Going()) {
      const unsigned pick = rng_() % 100;
      const bool ok = pick < 60 ? CellUpdate() : pick < 85 ? RowUpdate() : NewDay();
      if (!journalOk_) return 2;
      if (!ok && !Connect()) return 3;
      if (!ok) CheckInDoubt();
    }
    DataDb.Close();
    MasterDb.Close();
    return 0;
  }

 private:
  bool WaitForStart() {
    const int64_t giveUp = EpochMs() + 120000;
    for (;;) {
      std::ifstream in(startFile_);
      if (in >> endMs_) return true;
      if (EpochMs() > giveUp) return false;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
  }

  // True until the end time. The harness may move the end later (after the
  // server's restart), so the start file is read again now and then.
  bool Going() {
    const int64_t now = EpochMs();
    if (now - endReadMs_ >= 100) {
      endReadMs_ = now;
      std::ifstream in(startFile_);
      int64_t end = 0;
      if (in >> end) endMs_ = end;
    }
    return now < endMs_;
  }

  // (Re)opens the site; after a crash the server is away for a moment.
  bool Connect() {
    const std::string why = connects_ > 0 ? Reason() : "";
    const int64_t begun = EpochMs(), giveUp = std::max(begun, endMs_) + 30000;
    for (int attempt = 1;; ++attempt) {
      DataDb.Close();
      MasterDb.Close();
      if (AppSql::OpenDB()) {
        if (connects_++ > 0) {
          journalOk_ = journalOk_ && journal_.Reconnected(connects_ - 1);
          std::fprintf(stderr, "%s: connected again after %lld ms, %d attempts (%s)\n",
                       tag_.c_str(), static_cast<long long>(EpochMs() - begun), attempt,
                       why.c_str());
        }
        return true;
      }
      if (EpochMs() > giveUp) {
        std::fprintf(stderr, "%s: cannot reach the site: %s\n", tag_.c_str(), Reason().c_str());
        return false;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
  }

  // A shared row as a PC's screen holds it: the row, its 版 and the stored
  // value of the cell about to change.
  struct Seen {
    NisshiRow row;
    int version = 0;
    engine::Value cell;
  };
  bool ReadShared(int r, const std::string& cell, Seen& seen) {
    engine::Recordset rs;
    if (!AppSql::SelNisshi(rs, kBuilding, kSharedDay, kSharedKou, r + 1, false) || rs.Eof())
      return false;
    seen.row = AppSql::NisshiReader(rs).Read();
    seen.version = AppSql::RowVersion(rs);
    seen.cell = rs.Field(cell);
    return true;
  }

  long Intent(const std::string& kind, const std::string& a, const std::string& b) {
    const long seq = ++seq_;
    journalOk_ = journalOk_ && journal_.Intent(seq, kind, a, b);
    return seq;
  }
  void Done(long seq, Outcome o) {
    journalOk_ = journalOk_ && journal_.Outcome(seq, Status(o));
    if (o == Outcome::NotWritten || o == Outcome::Failed)
      std::fprintf(stderr, "%s: %ld %c %s\n", tag_.c_str(), seq, Status(o), Reason().c_str());
  }

  // Adds 1 to one cell of a shared row: read, journal, save; a conflict
  // re-reads and tries again. False when the site needs reconnecting.
  bool CellUpdate() {
    const int r = rows_[rng_() % rows_.size()];
    const std::string& cell = kCells[rng_() % kCells.size()];
    while (Going() && journalOk_) {
      Seen seen;
      if (!ReadShared(r, cell, seen)) return false;
      const long seq = Intent("cell", std::to_string(r), cell);
      const Outcome o = SaveCell(r, seen, cell);
      Done(seq, o);
      doubt_ = {o == Outcome::Failed ? seq : 0, r, seen.version, ""};
      if (o != Outcome::Conflict) return o == Outcome::Saved;
    }
    return true;
  }

  // Adds 1 to 特殊 by saving the whole row, guarded by its version.
  bool RowUpdate() {
    const int r = rows_[rng_() % rows_.size()];
    while (Going() && journalOk_) {
      Seen seen;
      if (!ReadShared(r, kRowCell, seen)) return false;
      const long seq = Intent("row", std::to_string(r), kRowCell);
      const Outcome o = SaveRow(seen);
      Done(seq, o);
      doubt_ = {o == Outcome::Failed ? seq : 0, r, seen.version, ""};
      if (o != Outcome::Conflict) return o == Outcome::Saved;
    }
    return true;
  }

  // Creates the first day of the plan not yet on the site. Every writer
  // walks the same list, so they race for the same day.
  bool NewDay() {
    for (; day_ < kDays; ++day_) {
      engine::Recordset rs;
      if (!AppSql::SelNisshi(rs, kBuilding, CreatedDay(day_), 0, 0, false)) return false;
      if (rs.Eof()) break;
    }
    if (day_ >= kDays) return true;
    const std::string day = CreatedDay(day_);
    const long seq = Intent("day", day, tag_);
    const Outcome o = CreateDay(day);
    Done(seq, o);
    doubt_ = {o == Outcome::Failed ? seq : 0, 0, 0, day};
    // A failure reconnects; a read that fails next time does too.
    return o != Outcome::Failed;
  }

  // A save whose commit failed with the connection, checked once the site
  // is back: a shared row still at the 版 seen was not written (any commit
  // would have moved it); a day holding this writer's rows was created by
  // it, one without them was not. Anything else stays in doubt.
  void CheckInDoubt() {
    const Doubt d = doubt_;
    doubt_ = {};
    if (d.seq == 0) return;
    if (d.day.empty()) {
      Seen now;
      if (ReadShared(d.row, kRowCell, now) && now.version == d.version)
        journalOk_ = journalOk_ && journal_.Outcome(d.seq, 'N');
      return;
    }
    engine::Recordset rs;
    if (!AppSql::SelNisshi(rs, kBuilding, d.day, kDayKou, 0, false)) return;
    const bool ours = !rs.Eof() && rs.Text("業者名") == tag_;
    journalOk_ = journalOk_ && journal_.Outcome(d.seq, ours ? 'K' : 'N');
  }

  static Outcome Of(AppSql::SaveResult r) {
    return r == AppSql::SaveResult::Saved      ? Outcome::Saved
           : r == AppSql::SaveResult::Conflict ? Outcome::Conflict
                                               : Outcome::Failed;
  }

  // The cell's save: only that column, guarded by the value seen. Without
  // the guard, the old save: the whole mode's columns as read, whatever
  // changed since.
  Outcome SaveCell(int r, const Seen& seen, const std::string& cell) {
    NisshiRow row = seen.row;
    const int64_t next = CellValue(row, cell) + 1;
    SetCell(row, cell, next);
    const bool manDays = cell.rfind("人工", 0) == 0;
    if (!guarded_)
      return AppSql::UpdNisshi(manDays ? AppSql::NisshiMode::Daily : AppSql::NisshiMode::Vehicles,
                               row)
                 ? Outcome::Saved
                 : Outcome::Failed;
    const engine::Value typed =
        manDays ? engine::Value(engine::Currency::FromUnits(next)) : engine::Value(next);
    std::vector<AppSql::CellConflict> conflicts;
    return Of(AppSql::SaveNisshiCells({kBuilding, kSharedDay, kSharedKou, r + 1},
                                      {{cell, seen.cell, typed}}, conflicts));
  }

  // The daily input's save of the vehicles (大型, 中型, 小型 as read, 特殊
  // one up), guarded by the row's 版; without the guard the old save.
  Outcome SaveRow(const Seen& seen) {
    NisshiRow row = seen.row;
    SetCell(row, kRowCell, CellValue(row, kRowCell) + 1);
    if (!guarded_)
      return AppSql::UpdNisshi(AppSql::NisshiMode::Vehicles, row) ? Outcome::Saved
                                                                  : Outcome::Failed;
    return Of(AppSql::SaveNisshiRow(AppSql::NisshiMode::Vehicles, row, seen.version));
  }

  // The day made as the work log makes a new day: in one transaction that
  // holds the building's day alone, so two writers make it once and the
  // one that loses finds the day's rows once the other is done. The log's
  // unique key would still refuse a second maker ('U'); the lock should
  // leave it nothing to refuse.
  Outcome CreateDay(const std::string& day) {
    daylock::DayTransaction work(DataDb);
    std::vector<std::string> holders;
    if (!work.Begin()) return Outcome::NotWritten;
    const daylock::Claim claim = work.ClaimDay(kBuilding, day, holders);
    if (claim == daylock::Claim::Failed ||
        (claim == daylock::Claim::Refused && !work.WaitDay(kBuilding, day)))
      return Outcome::NotWritten;
    engine::Recordset rs;
    if (!AppSql::SelNisshi(rs, kBuilding, day, 0, 0, false)) return Outcome::NotWritten;
    if (!rs.Eof()) return Outcome::Conflict;
    // Refused and still empty: the other maker gave up; try again later.
    if (claim == daylock::Claim::Refused) return Outcome::NotWritten;
    for (int t = 1; t <= kDayTrades; ++t) {
      NisshiRow row;
      row.棟区分 = kBuilding;
      row.日付 = day;
      row.工種CD = kDayKou;
      row.職種CD = t;
      row.業者名 = tag_;
      if (!AppSql::InsNisshi(row)) {
        // AppSql keeps the engine's number (which encodes the SQLSTATE)
        // and names itself as the source.
        ErrInfo e = Err();
        e.source = engine::kEngineSource;
        return engine::SqlState(e) == "23505" ? Outcome::Duplicate : Outcome::NotWritten;
      }
    }
    return work.Commit() ? Outcome::Saved : Outcome::Failed;
  }

  std::string tag_;
  Journal& journal_;
  std::string startFile_;
  int64_t endMs_ = 0, endReadMs_ = 0;
  bool guarded_;
  std::vector<int> rows_;
  std::mt19937 rng_;
  struct Doubt {
    long seq = 0;  // 0: the last save did not fail
    int row = 0;
    int version = 0;
    std::string day;
  };
  Doubt doubt_;
  long seq_ = 0;
  int day_ = 0;
  int connects_ = 0;
  bool journalOk_ = true;
};

std::vector<int> ParseRows(const std::string& text) {
  std::vector<int> rows;
  for (size_t start = 0; start <= text.size();) {
    size_t comma = text.find(',', start);
    if (comma == std::string::npos) comma = text.size();
    const int r = std::atoi(text.substr(start, comma - start).c_str());
    if (r >= 0 && r < kSharedRows) rows.push_back(r);
    start = comma + 1;
  }
  return rows;
}

}  // namespace
}  // namespace korva::test::soak

int main(int argc, char** argv) {
  using namespace korva::test::soak;
  // A writer never outlives the test that started it.
  const pid_t parent = ::getppid();
  if (::prctl(PR_SET_PDEATHSIG, SIGKILL) != 0 || ::getppid() != parent) return 5;
  if (argc != 8) {
    std::fprintf(stderr, "usage: %s SITE-TEXT TAG JOURNAL START-FILE GUARD ROWS SEED\n", argv[0]);
    return 1;
  }
  const std::vector<int> rows = ParseRows(argv[6]);
  const std::string guard = argv[5];
  if (rows.empty() || (guard != "guarded" && guard != "unguarded")) {
    std::fprintf(stderr, "bad rows or guard: %s %s\n", argv[6], argv[5]);
    return 1;
  }
  Journal journal(argv[3]);
  if (!journal.ok()) {
    std::perror(argv[3]);
    return 2;
  }
  korva::DataDbPath = korva::MasterDbPath = argv[1];
  Writer writer(argv[2], journal, guard == "guarded", rows,
                static_cast<unsigned>(std::strtoul(argv[7], nullptr, 10)));
  return writer.Run(argv[4]);
}
