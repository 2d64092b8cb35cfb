// Process-wide state of the data store: the two database paths and their
// open handles in one workspace. Opened at start-up (OpenDB) and replaced
// only by the settings and connection screens.
#pragma once

#include <string>

#include "data/engine/database.h"

namespace korva {

extern std::string DataDbPath;
extern std::string MasterDbPath;
extern engine::Workspace DbWorkspace;
extern engine::Database DataDb;
extern engine::Database MasterDb;

}  // namespace korva
