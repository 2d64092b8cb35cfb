/*
 * Registers each screen's opener with the menus' router, then fills the typed links that let
 * screens open one another. RegisterScreens ends by calling RegisterScreenLinks, so the links are
 * in place whenever the screens are registered.
 */
#include "main/screens.h"

#include "charts/e020_manday_chart.h"
#include "common/screen_router.h"
#include "instruction/c010_instruction_screen.h"
#include "masters/f020_trades.h"
#include "masters/f030_contractors.h"
#include "masters/f040_work_contents.h"
#include "masters/f050_safety_notes.h"
#include "masters/f060_supplements.h"
#include "reportui/period_reports.h"
#include "search/e010_search.h"
#include "settings/f010_initial_settings.h"
#include "settings/f015_connection.h"
#include "worklog/b010_worklog_screen.h"
#include "worklog/worklog_links.h"

namespace korva {

void RegisterScreens() {
  B010_作業日誌::Register();
  C010_作業指示書::Register();
  E010_検索::Register();
  E020_人工グラフ::Register();
  F010_初期設定::Register();
  F020_職種::Register();
  F030_業者::Register();
  F040_作業内容::Register();
  F060_作業内容補足::Register();
  F050_安全留意点::Register();
  F015_接続先::Register();
  period_reports::Register();
  RegisterScreenLinks();
}

void RegisterScreenLinks() {
  ScreenLinks& links = Links();
  links.dailyInput = worklog::ShowDailyInput;
  links.manDayChart = E020_人工グラフ::Display;
  // The instruction screen shows the main menu again itself when its sheet
  // cannot be built.
  links.instructionSheet = [](int mode, int 棟区分, const std::string& 棟名) {
    (void)C010_作業指示書::Display(mode, 棟区分, 棟名);
    // The link reports success whatever Display returned, so callers take no fallback path of
    // their own.
    return true;
  };
}

}  // namespace korva
