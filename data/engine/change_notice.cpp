/*
 * Reads and matches the change notices a server site sends to its listeners. ParseChangeNotice
 * splits the tab-separated text into a ChangeNotice: the table, a building list or "*", a day list
 * or "*", and the writer's PC. A watcher then calls Touches to decide whether a notice affects the
 * building's day it shows. `own` is left false here.
 */
#include "data/engine/change_notice.h"

#include <algorithm>
#include <cstdlib>

namespace korva::engine {

namespace {

// Cuts text at every separator and keeps empty pieces: "1,,2" gives "1", "", "2" and "1," gives
// "1", "". An empty text gives no pieces at all, so an empty day field becomes an empty list.
std::vector<std::string> Split(const std::string& text, char sep) {
  std::vector<std::string> out;
  if (text.empty()) return out;
  size_t b = 0;
  for (;;) {
    size_t e = text.find(sep, b);
    out.push_back(text.substr(b, e == std::string::npos ? std::string::npos : e - b));
    if (e == std::string::npos) return out;
    b = e + 1;
  }
}

}  // namespace

std::string ChangeChannel(const std::string& schema) {
  return "korva." + schema;
}

bool ChangeNotice::Touches(int building, const std::string& day) const {
  // Building 0 on the caller's side matches any notice. A notice whose day list is empty and not
  // "*" matches no day.
  const bool buildingHit =
      allBuildings || building == 0 ||
      std::find(buildings.begin(), buildings.end(), building) != buildings.end();
  if (!buildingHit) return false;
  return allDays || std::find(days.begin(), days.end(), day) != days.end();
}

bool ParseChangeNotice(const std::string& text, ChangeNotice& out) {
  // table, buildings, days, then the PC (which may hold anything but a line
  // of its own).
  size_t a = text.find('\t');
  // Each later tab is searched only if the one before it was found, so a text with fewer than
  // three tabs stops with c at npos.
  size_t b = a == std::string::npos ? a : text.find('\t', a + 1);
  size_t c = b == std::string::npos ? b : text.find('\t', b + 1);
  // An empty table name (a leading tab) is also refused. On any refusal `out` is left untouched,
  // because the notice is built in `n` and moved only at the end.
  if (c == std::string::npos || a == 0) return false;
  ChangeNotice n;
  n.table = text.substr(0, a);
  // Example: "shifts\t1,2\t*\tPC-7" gives table "shifts", buildings {1,2}, allDays and pc "PC-7".
  // A building that is not a number reads as 0 through atoi.
  const std::string buildings = text.substr(a + 1, b - a - 1);
  const std::string days = text.substr(b + 1, c - b - 1);
  n.pc = text.substr(c + 1);
  n.allBuildings = buildings == "*";
  if (!n.allBuildings)
    for (const std::string& s : Split(buildings, ','))
      n.buildings.push_back(std::atoi(s.c_str()));
  n.allDays = days == "*";
  if (!n.allDays) n.days = Split(days, ',');
  out = std::move(n);
  return true;
}

}  // namespace korva::engine
