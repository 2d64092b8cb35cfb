// The soak of a server site, shared by its writer program and its checker:
// which log rows and cells the writers move, which days they race to
// create, and the journal each writer keeps of what it tried and what the
// server acknowledged.
//
// Every update a writer makes adds 1 to exactly one counter cell of a shared
// log row (a cell save of 人工1…3, 大型, 中型 or 小型, or a whole-row save of
// 特殊). So after the run a row's 版 has moved exactly by the sum of its
// counters, and each counter lies between the increments acknowledged and
// those plus the ones left in doubt.
//
// Journal lines (one write and one fdatasync each; a line without its
// newline, cut by a kill, is ignored):
//   I <seq> cell <row> <cell>      intent: add 1 to one cell of a shared row
//   I <seq> row <row> 特殊          intent: the same by a whole-row save
//   I <seq> day <yyyy/mm/dd> <tag> intent: create the day, rows signed <tag>
//   A <seq>   acknowledged: the commit returned
//   C <seq>   conflict: nothing written (the writer re-reads and retries);
//             for a day: it was there already
//   U <seq>   a day's row refused by the log's unique key (a second maker
//             the day's lock let through): nothing written
//   N <seq>   not written: failed before the commit, rolled back
//   F <seq>   failed at the commit or with the connection: in doubt
//   N or K <seq> after F: checked once connected again, not written (N) or
//             written (K, a day found with the writer's rows)
//   S 0       the writer has connected and waits for the start
//   R <n>     the writer lost the site and connected again (n-th time)
// An intent without an outcome (the writer was killed) is in doubt too.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "data/app_sql.h"
#include "data/engine/value.h"

namespace korva::test::soak {

// Now, as milliseconds since the epoch (the start file's end time).
inline int64_t EpochMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// The shared rows: building 1, one day, trades (20, 1) … (20, kSharedRows).
inline constexpr int kBuilding = 1;
inline constexpr const char* kSharedDay = "2026/06/01";
inline constexpr int kSharedKou = 20;
inline constexpr int kSharedRows = 3;
// Cells saved one at a time, and the cell a whole-row save moves.
inline const std::array<std::string, 6> kCells = {"人工1", "人工2", "人工3",
                                                  "大型",  "中型",  "小型"};
inline const std::string kRowCell = "特殊";

// The days the writers race to create: kDays days from 2026/07/01, each of
// kDayTrades rows, trades (30, 1) … (30, kDayTrades), every row's 業者名 the
// creating writer's tag.
inline constexpr int kDays = 400;
inline constexpr int kDayKou = 30;
inline constexpr int kDayTrades = 3;

inline std::string CreatedDay(int k) {
  return engine::Date{2026, 7, 1}.AddDays(k).ToSlashText();
}

// A counter cell of a log row, in whole units.
inline int64_t CellValue(const AppSql::NisshiRow& r, const std::string& cell) {
  for (int n = 1; n <= 3; ++n)
    if (cell == "人工" + std::to_string(n)) return r.入力[n - 1].人工.Raw() / 10000;
  if (cell == "特殊") return r.特殊;
  if (cell == "大型") return r.大型;
  if (cell == "中型") return r.中型;
  if (cell == "小型") return r.小型;
  return -1;
}

inline void SetCell(AppSql::NisshiRow& r, const std::string& cell, int64_t v) {
  for (int n = 1; n <= 3; ++n)
    if (cell == "人工" + std::to_string(n)) r.入力[n - 1].人工 = engine::Currency::FromUnits(v);
  if (cell == "特殊") r.特殊 = static_cast<int>(v);
  if (cell == "大型") r.大型 = static_cast<int>(v);
  if (cell == "中型") r.中型 = static_cast<int>(v);
  if (cell == "小型") r.小型 = static_cast<int>(v);
}

// The journal of one writer process, appended line by line, each line on
// the disk before the call returns.
class Journal {
 public:
  explicit Journal(const std::string& path)
      : fd_(::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644)) {}
  ~Journal() {
    if (fd_ >= 0) ::close(fd_);
  }
  Journal(const Journal&) = delete;
  Journal& operator=(const Journal&) = delete;
  bool ok() const { return fd_ >= 0; }

  bool Intent(long seq, const std::string& kind, const std::string& a, const std::string& b) {
    return Line("I " + std::to_string(seq) + " " + kind + " " + a + " " + b);
  }
  bool Outcome(long seq, char status) {
    return Line(std::string(1, status) + " " + std::to_string(seq));
  }
  bool Started() { return Line("S 0"); }
  bool Reconnected(int n) { return Line("R " + std::to_string(n)); }

 private:
  bool Line(std::string text) {
    text += '\n';
    return ::write(fd_, text.data(), text.size()) == static_cast<ssize_t>(text.size()) &&
           ::fdatasync(fd_) == 0;
  }
  int fd_;
};

// One intent read back with its last outcome ('A', 'C', 'U', 'N', 'F', 'K', or 0
// when the journal ends before one).
struct Entry {
  long seq = 0;
  std::string kind;  // cell, row, day
  std::string a, b;  // row and cell, or day and tag
  char status = 0;
  bool InDoubt() const { return status == 'F' || status == 0; }
  bool Written() const { return status == 'A' || status == 'K'; }
};

// A journal read back: its intents in order, whether the writer connected,
// how often it connected again, and how many writes it tried and had
// acknowledged after the first time it did.
struct JournalRead {
  std::vector<Entry> entries;
  bool started = false;
  int reconnects = 0;
  int triedAfterReconnect = 0;
  int ackedAfterReconnect = 0;
};

inline JournalRead ReadJournal(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream all;
  all << in.rdbuf();
  JournalRead read;
  std::vector<Entry>& entries = read.entries;
  std::map<long, size_t> bySeq;
  const std::string text = all.str();
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    std::istringstream words(text.substr(start, end - start));
    std::string tag;
    Entry e;
    if (!(words >> tag >> e.seq)) continue;
    if (tag == "S") {
      read.started = true;
    } else if (tag == "R") {
      ++read.reconnects;
    } else if (tag == "I" && (words >> e.kind >> e.a >> e.b)) {
      bySeq[e.seq] = entries.size();
      read.triedAfterReconnect += read.reconnects > 0;
      entries.push_back(e);
    } else if (tag.size() == 1 && bySeq.count(e.seq)) {
      entries[bySeq[e.seq]].status = tag[0];
      read.ackedAfterReconnect += tag == "A" && read.reconnects > 0;
    }
  }
  return read;
}

}  // namespace korva::test::soak
