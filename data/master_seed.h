// The starter rows of a blank master database: work types, trades, the
// work-log format, floors, units, instruction phrases, supplements, safety
// and quality notes.
#pragma once

#include <string>
#include <vector>

#include "data/engine/database.h"

namespace korva {

struct SeedTrade {
  int 工種CD;
  int 職種CD;
  const char* 職種名;
};

const std::vector<std::pair<int, std::string>>& SeedWorkTypes();
const std::vector<SeedTrade>& SeedTrades();

[[nodiscard]] bool SeedMaster(engine::Database& db, bool legacyTrades);

}  // namespace korva
