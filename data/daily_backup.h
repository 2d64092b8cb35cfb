// The first-start-of-day backup of the open site: started once the main menu
// shows, it runs beside the screens (StartBackgroundBackup) and tells the
// user once if it failed.
#pragma once

#include <functional>
#include <string>

namespace korva {

// Starts the backup of the open pair in the background when the site has
// none of today yet; nothing when no site is open. `failed` gets the message
// of a failed backup, once per process, on the backup's thread.
void StartDailyBackup(std::function<void(const std::string& message)> failed);

}  // namespace korva
