/*
 * Launches the background backup of the open data and master files and forwards its first failure
 * to the caller.
 */
#include "data/daily_backup.h"

#include <atomic>
#include <utility>

#include "data/app_state.h"
#include "data/site_backup.h"

namespace korva {

void StartDailyBackup(std::function<void(const std::string& message)> failed) {
  if (!DataDb.IsOpen() || !MasterDb.IsOpen()) return;
  static std::atomic<bool> told{false};
  StartBackgroundBackup(DataDbPath, MasterDbPath,
                        [failed = std::move(failed)](bool ok, const std::string& message) {
                          // The exchange lets only one failure per process reach the callback.
                          if (ok || told.exchange(true) || !failed) return;
                          failed(message);
                        });
}

}  // namespace korva
