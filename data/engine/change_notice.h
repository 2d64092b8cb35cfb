// What a server site tells its listening PCs after each statement that
// changed rows: the table, the buildings and days touched and the PC that
// wrote. The site's triggers send one notice per statement on the site's
// channel; a session reads them with Database::PollNotifications.
//
// The notice's text is tab-separated: table, buildings ("1,2"; "*" every
// building or a table without buildings), days ("2024/05/31,2024/06/01";
// "*" every day: a table without days, a TRUNCATE, or too many days to
// list; "" only rows without a day), then the writer's PC name (the rest of
// the text, "" when the session named none).
#pragma once

#include <string>
#include <vector>

namespace korva::engine {

// The table of a site's schema holding its change counter: one row per
// server session that wrote (pid, n); the counter is the sum of n.
inline constexpr const char* kSiteChangeTable = "site_changes";

// The channel of a site's notices: "korva." followed by its schema.
std::string ChangeChannel(const std::string& schema);

struct ChangeNotice {
  std::string table;
  bool allBuildings = true;
  std::vector<int> buildings;
  bool allDays = true;
  std::vector<std::string> days;  // "yyyy/mm/dd"
  std::string pc;                 // the writer's PC, "" when unknown
  bool own = false;               // written by this very session

  // True when the notice may change what is shown of the building's day
  // ("yyyy/mm/dd"); building 0 stands for every building.
  bool Touches(int building, const std::string& day) const;
};

// Reads a notice's text; false (nothing read) when it is not one.
bool ParseChangeNotice(const std::string& text, ChangeNotice& out);

}  // namespace korva::engine
