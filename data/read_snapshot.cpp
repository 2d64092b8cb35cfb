#include "data/read_snapshot.h"

#include "data/engine/errinfo.h"

namespace korva {

ReadSnapshot::ReadSnapshot(engine::Database& db) : db_(db) {
  if (!db_.IsServer() || db_.InTransaction()) return;
  const ErrInfo kept = Err();
  // START opens the transaction itself, so the isolation level is set before
  // any read takes the snapshot. A refusal leaves the reads as they were.
  began_ = db_.Execute("START TRANSACTION ISOLATION LEVEL REPEATABLE READ, READ ONLY");
  SetErr(kept.number, kept.description, kept.source);
}

ReadSnapshot::~ReadSnapshot() {
  if (!began_ || !db_.InTransaction()) return;
  const ErrInfo kept = Err();
  (void)db_.Rollback();  // nothing was written: ending it is all there is
  SetErr(kept.number, kept.description, kept.source);
}

}  // namespace korva
