// Process-wide state of the data store: the two database paths and their
// open handles in one workspace. Opened at start-up (OpenDB) and replaced
// only by the settings and connection screens.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "data/engine/database.h"

namespace korva {

extern std::string DataDbPath;
extern std::string MasterDbPath;
extern engine::Workspace DbWorkspace;
extern engine::Database DataDb;
extern engine::Database MasterDb;

}  // namespace korva

namespace korva {

// The trades of the site's work-log format as (工種CD, 職種CD) pairs, set
// when the format is read; the trades outside it are totalled as 完了工事.
extern std::vector<std::pair<int, int>> SyoshikiJoken;

}  // namespace korva
