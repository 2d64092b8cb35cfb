// The change counter and change notices of a site on a server: made when a
// site opens without them, and the session set up again after the server
// or the network dropped it.
#pragma once

#include <string>

#include "data/engine/database.h"

namespace korva {

// Gives an open server site its change counter and triggers when it lacks
// them (one transaction; nothing is changed on a site that has them) and
// folds the counter rows of ended sessions. True on a file. False, recorded,
// when the site could not gain them.
[[nodiscard]] bool EnsureSiteChanges(engine::Database& db, const std::string& schema);

// After a lost connection: a new session on the same site, which names its
// PC again and listens again when it listened before. False, recorded,
// while the server cannot be reached.
[[nodiscard]] bool ReconnectSite(engine::Database& db);

}  // namespace korva
