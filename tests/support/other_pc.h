// A second PC on the open site, for tests that play two PCs in one process:
// its own connection to the same data (file or server), named "事務所2".
// Do(fn) runs fn with DataDb switched to that connection, so fn writes
// through the same AppSql functions the other PC's screens use.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "common/services.h"

#include "data/app_state.h"
#include "data/engine/database.h"
#include "data/pc_identity.h"

namespace korva::test {

class OtherPc {
 public:
  static constexpr const char* kName = "事務所2";

  // Opens the connection with `open` (the fixture's way to reach its site
  // again) as the PC named kName.
  template <class Opener>
  [[nodiscard]] bool Open(Opener&& open) {
    SetPcName(kName);
    const bool ok = std::forward<Opener>(open)(db_) && TellSession(db_);
    SetPcName("");
    return ok;
  }
  ~OtherPc() { db_.Close(); }

  template <class Fn>
  void Do(Fn&& fn) {
    SetPcName(kName);
    DataDb.Swap(db_);
    std::forward<Fn>(fn)();
    DataDb.Swap(db_);
    SetPcName("");
  }

 private:
  engine::Database db_;
};

// The items of a conflict request as "field: current / typed" lines, to
// compare at once.
inline std::vector<std::string> Items(const ConflictRequest& request) {
  std::vector<std::string> out;
  for (const ConflictItem& i : request.items)
    out.push_back(i.field + ": " + i.current + " / " + i.typed);
  return out;
}

}  // namespace korva::test
