// Process-wide values of the work log that several screens share.
#pragma once

#include <string>

namespace korva {

// The last recorded day ("yyyy/mm/dd"): read from 管理情報 when the work
// log opens, set to the day of the main works dialog when it opens.
extern std::string LastRecordDay;
// Set when a daily report input was confirmed; cleared when the work log
// opens and when the day's main works are confirmed.
extern bool NippouEntered;

}  // namespace korva
