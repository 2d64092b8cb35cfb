/*
 * Defines the shared work log globals; NippouEntered starts false.
 */
#include "worklog/worklog_state.h"

namespace korva {

std::string LastRecordDay;
bool NippouEntered = false;

}  // namespace korva
