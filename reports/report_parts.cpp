/*
 * Small helpers the reports call while they fill: a format's listed-trades condition, figures left
 * blank when they are 0, the project line, numbered field names and a search for a trade's record.
 */
#include "reports/report_parts.h"

namespace korva::reports {

AppSql::SyoshikiJoken FormatJoken(const std::vector<AppSql::SyoshikiCode>& codes, bool screenRule) {
  AppSql::SyoshikiJoken joken;
  for (size_t i = 0; i < codes.size(); ++i) {
    const auto& c = codes[i];
    if (c.職種CD == 0) continue;
    // With screenRule, entries from index 64 on drop out unless they are the day-information trade
    // (11, 65); entries with 職種CD 0 are never listed under either rule.
    if (screenRule && !(i < 64 || (c.工種CD == 11 && c.職種CD == 65))) continue;
    joken.emplace_back(c.工種CD, c.職種CD);
  }
  return joken;
}

engine::Value NonZero(const engine::Value& v) {
  // Compared as a real number, so a 0 of any numeric kind comes back as Null and any other value
  // comes back unchanged.
  return v.AsReal() != 0 ? v : engine::Value();
}

std::string ProjectTitle(const std::string& 工事名称, const Tou& tou) {
  if (tou.棟区分 == 0 || tou.棟名.empty()) return 工事名称;
  return 工事名称 + " " + tou.棟名;
}

std::string Numbered(const char* name, int n) {
  return name + std::to_string(n);
}

bool FindTrade(engine::Recordset& rs, int 工種CD, int 職種CD) {
  for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext())
    if (rs.Long("工種CD") == 工種CD && rs.Long("職種CD") == 職種CD) return true;
  // Rewinds on a miss, so the caller's next read starts at the first record.
  rs.MoveFirst();
  return false;
}

}  // namespace korva::reports
