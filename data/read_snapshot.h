// One moment of a site for everything a report run, a search or a chart
// reads: on a server site a REPEATABLE READ READ ONLY transaction on the
// site's session (data and master share it) from construction to
// destruction, so a figure committed by another PC half-way through the
// run is seen by none of its reads, and the run can write nothing.
//
// On an embedded file site nothing is done: one PC works on the files, and
// its single thread cannot write while a report reads. Nothing is done
// either while a transaction is already open on the session (a master
// screen's): the reads then belong to it.
#pragma once

#include "data/app_state.h"
#include "data/engine/database.h"

namespace korva {

class ReadSnapshot {
 public:
  explicit ReadSnapshot(engine::Database& db = DataDb);
  // Ends the transaction it began; a failure recorded before stays the one
  // shown.
  ~ReadSnapshot();
  ReadSnapshot(const ReadSnapshot&) = delete;
  ReadSnapshot& operator=(const ReadSnapshot&) = delete;

  // True when this guard began the snapshot.
  bool Active() const { return began_; }

 private:
  engine::Database& db_;
  bool began_ = false;
};

}  // namespace korva
