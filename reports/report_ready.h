// What a report needs before anything is asked: the report sub-menu's
// entries and korva-cli report check it alike.
#pragma once

#include "common/screen_router.h"

namespace korva::reports {

// What the report sub-menu's entry `report` needs before it asks anything:
// for the construction, attendance and completion reports the trades table
// with its report columns (an older master gets them, after a backup), and
// for the attendance report at least one trade on its items, else
// "初期設定にて出面報告書の集計項目に職種を設定してください". False after
// the message.
[[nodiscard]] bool CheckReady(ScreenId report);
// Trades with a cell in the attendance report; 0 when they cannot be read.
long CntDemenSyokushu();

}  // namespace korva::reports
