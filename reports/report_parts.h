// Small pieces several reports use while they fill: the listed-trades
// condition of the format a report prints, a figure that prints blank
// when it is 0, and the project line of a sheet.
#pragma once

#include <string>
#include <vector>

#include "common/tou.h"
#include "data/app_sql.h"
#include "data/engine/value.h"

namespace korva::reports {

// The listed-trades condition of the format a report prints. `screenRule`:
// only the first 64 trades and the day-information row count as listed, as
// on the work log screen (the 65th format row prints as "完了工事");
// otherwise every format trade does.
AppSql::SyoshikiJoken FormatJoken(const std::vector<AppSql::SyoshikiCode>& codes, bool screenRule);

// A figure, or nothing when it is 0.
engine::Value NonZero(const engine::Value& v);

// The project line of a sheet: the project name with the building's name
// behind it, or the project name alone for the whole site (code 0, which
// the period dialog offers as "すべての棟／工区を合算").
std::string ProjectTitle(const std::string& 工事名称, const Tou& tou);

// "<name><n>": the numbered columns of a log record ("階1" to "階4").
std::string Numbered(const char* name, int n);

// Moves to the first record with the trade's own work type and trade code;
// on a miss the cursor is back on the first record.
bool FindTrade(engine::Recordset& rs, int 工種CD, int 職種CD);

}  // namespace korva::reports
