/*
 * Defines the process-wide database paths, shared workspace and two open handles.
 */
#include "data/app_state.h"

namespace korva {

std::string DataDbPath;
std::string MasterDbPath;
engine::Workspace DbWorkspace;
engine::Database DataDb;
engine::Database MasterDb;

}  // namespace korva
