// Each PC's own last recorded day. The management row 管理情報 holds one
// 最終記録日 for the whole site; with several PCs on one site each PC keeps
// its own in 端末記録日 (keyed by PcName()), so every PC reopens the day it
// last worked on and prints the day it shows. 管理情報 is still written on
// every change, so older readers find the day last worked on by any PC.
#pragma once

#include <string>

#include "data/engine/recordset.h"

namespace korva {

// The management row with this PC's 最終記録日 in place of the site's when
// the PC has one of its own (AppSql::SelKanri).
[[nodiscard]] bool SelKanriOfPc(engine::Recordset& rs);
// Sets 最終記録日 of the management row and of this PC (NULL for "") in one
// transaction (AppSql::UpdKanriLastDate). A site without 端末記録日 (not yet
// upgraded) keeps only the management row's.
[[nodiscard]] bool UpdKanriLastDateOfPc(const std::string& day);

// True when the open site's data lacks 端末記録日 (an older site). False for
// a file opened for reading only.
[[nodiscard]] bool NeedsPcLastDayTable();
// Adds 端末記録日 (with its row version) in one transaction; shows the
// failure and returns false when it could not.
bool AddPcLastDayTable();

}  // namespace korva
